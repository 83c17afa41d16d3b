#pragma once

#include <QColor>
#include <QString>
#include <QtPlugin>
#include <interfaces/interfaceids.h>

class QObject;

namespace Velnor
{
	/** The colour theme engine. The object of GetQObject () emits
	 * themeChanged () after a theme has been applied.
	 */
	class IColorThemeManager
	{
	public:
		virtual ~IColorThemeManager () {}

		virtual QColor GetQMLColor (const QString& section, const QString& key) = 0;

		virtual QObject* GetQObject () = 0;

		virtual void themeChanged () = 0;
	};
}

Q_DECLARE_INTERFACE (Velnor::IColorThemeManager, VELNOR_IID_ICOLORTHEMEMANAGER)
