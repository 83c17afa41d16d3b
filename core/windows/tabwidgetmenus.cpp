/*
 * Builds the context menus of a SeparateTabWidget and carries out its new-tab and clone requests,
 * working through the widget's public methods. The managers are fetched from Core at each call, so
 * nothing is kept between calls. The widget's context menu handler deletes the menu it gets.
 */
#include "windows/tabwidgetmenus.h"
#include <QMenu>
#include <QToolButton>
#include <QtDebug>
#include <util/util/signature.h>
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
		// Widget gives null for the new-tab slot, so that index gets the bar's actions too.
		if (index >= 0 && rootWM && widget->Widget (index))
		{
			QList<QPointer<QAction>> barActions;
			for (const auto action : widget->GetTabBarActions ())
				barActions << action;
			return rootWM->GetTabContextMenu ()->GetTabMenu (widget->Widget (index), widget->TabText (index),
					index, widget->GetMainWindow (), barActions);
		}

		return MakeTabBarActionsMenu (widget, nullptr);
	}

	QMenu* MakeTabBarActionsMenu (SeparateTabWidget *widget, QWidget *parent)
	{
		const auto menu = new QMenu { parent };
		for (const auto action : widget->GetTabBarActions ())
			if (action)
			{
				// The action outlives this menu and may carry an index from elsewhere; -1 is no
				// tab's index.
				action->setProperty ("TabIndex", -1);
				menu->addAction (action);
			}
			else
				qWarning () << VELNOR_FUNC_INFO << "detected null pointer";
		return menu;
	}

	QMenu* MakeNewTabActionsMenu (SeparateTabWidget *widget, QWidget *parent)
	{
		const auto menu = new QMenu { parent };
		// The actions are only borrowed: addActions takes no ownership, so deleting this menu
		// leaves the New-tab menu whole.
		if (const auto newTabs = widget->GetNewTabMenu ())
			menu->addActions (newTabs->actions ());
		return menu;
	}

	void SetupNewTabButton (SeparateTabWidget *widget, QToolButton *button)
	{
		button->setAutoRaise (true);
		button->setDefaultAction (widget->GetNewTabAction ());
		// Has to follow setDefaultAction, which takes the button's text from the action.
		button->setText ("+");
	}

	void AddDefaultTab (SeparateTabWidget *widget)
	{
		const auto& setting = XmlSettingsManager::Instance ().property ("DefaultNewTab").toString ().toLatin1 ();
		const auto rootWM = Core::Instance ().GetRootWindowsManager ();
		// True means that a tab of this class was already open and has been raised.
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
		const auto manager = Core::Instance ().GetNewTabMenuManager ();
		if (!manager)
			return;

		widget->SetNewTabMenu (manager->GetNewTabMenu ());
		// Counting up from 0 keeps the order and puts these ahead of the actions already there: A
		// and B added to X give A, B, X.
		int position = 0;
		for (const auto action : manager->GetAdditionalMenu ()->actions ())
			widget->InsertTabBarAction (position++, action);
	}
}
