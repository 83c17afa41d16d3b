#include "windows/tabwidgetmenus.h"
#include <QMenu>
#include <QToolButton>
#include "core.h"
#include "pluginmanager/pluginmanager.h"
#include "shell/xmlsettingsmanager.h"
#include "windows/defaultnewtab.h"
#include "windows/mainwindow.h"
#include "windows/newtabmenumanager.h"
#include "windows/rootwindowsmanager.h"
#include "windows/tabcontextmenu.h"
#include "windows/tabwidget.h"

namespace Velnor
{
	QMenu* MakeTabContextMenu (SeparateTabWidget *widget, int index)
	{
		const auto rootWM = Core::Instance ().GetRootWindowsManager ();
		if (index >= 0 && rootWM && widget->Widget (index))
		{
			QList<QPointer<QAction>> barActions;
			for (const auto action : widget->GetTabBarActions ())
				barActions << action;
			return rootWM->GetTabContextMenu ()->GetTabMenu (widget->Widget (index), widget->TabText (index),
					index, widget->GetMainWindow (), barActions);
		}

		const auto menu = new QMenu;
		for (const auto action : widget->GetTabBarActions ())
			if (action)
			{
				action->setProperty ("TabIndex", index);
				menu->addAction (action);
			}
		return menu;
	}

	void SetupNewTabButton (SeparateTabWidget *widget, QToolButton *button)
	{
		button->setAutoRaise (true);
		button->setDefaultAction (widget->GetNewTabAction ());
		button->setText ("+");
	}

	void AddDefaultTab (SeparateTabWidget *widget)
	{
		const auto& setting = XmlSettingsManager::Instance ().property ("DefaultNewTab").toString ().toLatin1 ();
		const auto rootWM = Core::Instance ().GetRootWindowsManager ();
		const auto raiseOpen = [rootWM] (QObject *plugin, const QByteArray& tabClass)
		{
			const auto page = rootWM ? rootWM->FindTab (plugin, tabClass) : nullptr;
			if (page)
				rootWM->bringToFront (page);
			return page != nullptr;
		};
		if (OpenDefaultNewTab (setting, Core::Instance ().GetPluginManager (), widget->CurrentWidget (), raiseOpen))
			return;
		if (const auto menu = widget->GetNewTabMenu ())
			menu->popup (QCursor::pos ());
	}

	void CloneTab (SeparateTabWidget *widget, int index)
	{
		TabContextMenu::CloneTab (widget->Widget (index));
	}

	void FillNewTabMenus (SeparateTabWidget *widget)
	{
		if (const auto manager = Core::Instance ().GetNewTabMenuManager ())
			widget->SetNewTabMenu (manager->GetNewTabMenu ());
	}
}
