#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QtPlugin>
#include <interfaces/interfaceids.h>

class QAction;

namespace Velnor
{
	/** Where exported actions are embedded.
	 */
	enum class ActionsEmbedPlace
	{
		ToolsMenu = 0,
		CommonContextMenu = 1,
		QuickLaunch = 2,
		LCTray = 3,
		TrayMenu = 4
	};

	/** Implemented by plug-ins that offer actions to the core's menus.
	 */
	class IActionsExporter
	{
	public:
		virtual ~IActionsExporter () {}

		virtual QList<QAction*> GetActions (ActionsEmbedPlace place) const = 0;

		virtual QMap<QString, QList<QAction*>> GetMenuActions () const
		{
			return {};
		}
	};
}

Q_DECLARE_INTERFACE (Velnor::IActionsExporter, VELNOR_IID_IACTIONSEXPORTER)
