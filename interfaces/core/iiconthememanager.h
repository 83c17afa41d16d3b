/*
 * Abstract interface that looks up icons by name and accepts actions, objects and callbacks for
 * the icon engine.
 */
#pragma once

#include <functional>
#include <QIcon>
#include <QList>
#include <QString>
#include <QtPlugin>
#include <interfaces/interfaceids.h>

class QAction;
class QObject;

namespace Velnor
{
	/** The icon theme engine: icons by name from the current icon set.
	 */
	class IIconThemeManager
	{
	public:
		virtual ~IIconThemeManager () {}

		virtual QIcon GetIcon (const QString& on, const QString& off = {}) = 0;

		virtual void UpdateIconset (const QList<QAction*>& actions) = 0;

		virtual void ManageWidget (QObject* widget) = 0;

		/* The interface has no call to withdraw a handler, so its captures must stay valid while
		   it can be called. */
		virtual void RegisterChangeHandler (const std::function<void ()>& handler) = 0;
	};
}

Q_DECLARE_INTERFACE (Velnor::IIconThemeManager, VELNOR_IID_IICONTHEMEMANAGER)
