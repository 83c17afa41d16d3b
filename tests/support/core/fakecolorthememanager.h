#pragma once

#include <QHash>
#include <QObject>
#include <QPair>
#include <interfaces/core/icolorthememanager.h>

namespace Velnor::TestSupport
{
	/** A colour theme of colours set by section and key; unset ones are
	 * invalid. SetTheme () replaces them and emits themeChanged (); every read
	 * is counted.
	 */
	class FakeColorThemeManager : public QObject
							, public IColorThemeManager
	{
		Q_OBJECT
		Q_INTERFACES (Velnor::IColorThemeManager)

		QHash<QPair<QString, QString>, QColor> Colors_;
	public:
		int Reads_ = 0;

		void SetColor (const QString& section, const QString& key, const QColor& color);
		void SetTheme (const QHash<QPair<QString, QString>, QColor>& colors);

		QColor GetQMLColor (const QString& section, const QString& key) override;
		QObject* GetQObject () override;
	signals:
		void themeChanged () override;
	};
}
