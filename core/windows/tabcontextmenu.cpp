/*
 * Builds a tab's context menu from the page's own actions, moves to other windows, cloning and the
 * shared tab bar actions. Each action made here or taken from the tab bar is stamped with the page
 * as a guarded pointer, from which the page is found again when it fires. Moves then ask the
 * windows for the page's present place, while cloning goes through the owner plug-in's tab
 * recovery.
 */
#include "windows/tabcontextmenu.h"
#include <util/util/signature.h>
#include <QAction>
#include <QDebug>
#include <QMenu>
#include <QTabWidget>
#include <interfaces/ihavetabs.h>
#include <interfaces/irecoverabletab.h>
#include <xsd/basesettingsmanager.h>

namespace Velnor
{
	namespace
	{
		const char *PageProperty = "TabPage";

		void AddTabBarActions (QMenu *menu, const QList<QPointer<QAction>>& actions, QWidget *page, int index)
		{
			// The menu doesn't take ownership of these actions, so they outlive it and the next
			// menu stamps them anew. One deleted in the meantime reads as null and is left out.
			for (const auto& action : actions)
				if (action)
				{
					// Shared by every menu: they tell their receivers the page of this one.
					action->setProperty ("TabIndex", index);
					action->setProperty (PageProperty, QVariant::fromValue (QPointer<QObject> { page }));
					menu->addAction (action);
				}
				else
					qWarning () << VELNOR_FUNC_INFO << "detected null pointer";
		}
	}

	TabContextMenu::TabContextMenu (TabMenuWindows *windows, Util::BaseSettingsManager *settings, QObject *parent)
	: QObject { parent }
	, Windows_ { windows }
	, Settings_ { settings }
	{
	}

	QMenu* TabContextMenu::GetTabMenu (QTabWidget *tabs, int index, QWidget *window,
			const QList<QPointer<QAction>>& tabBarActions)
	{
		return GetTabMenu (tabs->widget (index), tabs->tabText (index), index, window, tabBarActions);
	}

	QMenu* TabContextMenu::GetTabMenu (QWidget *page, const QString& tabText, int index, QWidget *window,
			const QList<QPointer<QAction>>& tabBarActions)
	{
		const auto menu = new QMenu;
		const auto tab = qobject_cast<ITabWidget*> (page);

		// The page's actions go straight into the menu or under a submenu titled with the tab's
		// text. Without settings they are left out.
		if (tab && Settings_ && Settings_->property ("ShowPluginMenuInTabs").toBool ())
		{
			const auto& actions = tab->GetTabMenuActions ();
			if (Settings_->property ("ShowPluginMenuInTabsAsSubmenu").toBool ())
				menu->addMenu (tabText)->addActions (actions);
			else
				menu->addActions (actions);
			if (!actions.isEmpty ())
				menu->addSeparator ();
		}

		// Stays -1 without windows, so the loop below, which needs a count above 1, doesn't run.
		const auto windowIndex = Windows_ ? Windows_->GetWindowIndex (window) : -1;

		const auto moveMenu = menu->addMenu (tr ("Move tab to"));
		const auto toNew = MakePageAction (moveMenu, tr ("New window"), page, index);
		toNew->setProperty ("FromWindowIndex", windowIndex);
		connect (toNew,
				&QAction::triggered,
				this,
				[this, toNew]
				{
					// FromWindowIndex was taken when the menu was built, so the move uses the
					// location found now. A valid location also implies that Windows_ is not null.
					const auto& loc = Relocate (toNew);
					if (loc.Tab_ >= 0)
						Windows_->MoveTabToNewWindow (loc.Tab_, loc.Window_);
				});

		const auto count = Windows_ ? Windows_->GetWindowsCount () : 0;
		if (count > 1)
		{
			moveMenu->addSeparator ();
			// The texts count from 1 and the property from 0: with three windows and the tab in
			// the second, the entries read "To window 1" and "To window 3" and carry 0 and 2.
			for (int j = 0; j < count; ++j)
			{
				if (j == windowIndex)
					continue;
				const auto target = Windows_->GetWindow (j);
				const auto toExisting = MakePageAction (moveMenu,
						tr ("To window %1 (%2)").arg (j + 1).arg (target ? target->windowTitle () : QString {}),
						page, index);
				toExisting->setProperty ("FromWindowIndex", windowIndex);
				toExisting->setProperty ("ToWindowIndex", j);
				connect (toExisting,
						&QAction::triggered,
						this,
						[this, toExisting, targetPtr = QPointer<QWidget> { target }]
						{
							const auto& loc = Relocate (toExisting);
							if (loc.Tab_ < 0 || !targetPtr)
								return;
							// The target is remembered as a window, not as j. If window 0 of three
							// closes while the menu is open, a target built as 2 is now found at
							// 1. The tab may also have reached that window already, and then
							// nothing is moved.
							const auto to = Windows_->GetWindowIndex (targetPtr);
							if (to >= 0 && to != loc.Window_)
								Windows_->MoveTabToExistingWindow (loc.Tab_, loc.Window_, to);
						});
			}
		}

		if (IsCloneable (page))
		{
			const auto clone = MakePageAction (menu, tr ("Clone tab"), page, index);
			clone->setProperty ("ActionIcon", "tab-duplicate");
			connect (clone,
					&QAction::triggered,
					[clone] { CloneTab (GetPage (clone)); });
		}

		AddTabBarActions (menu, tabBarActions, page, index);
		return menu;
	}

	QWidget* TabContextMenu::GetPage (const QAction *action)
	{
		if (!action)
			return nullptr;
		// The guarded pointer turns null when the page is destroyed, so an action kept longer than
		// its page yields null and not a dangling pointer.
		const auto& page = action->property (PageProperty).value<QPointer<QObject>> ();
		return qobject_cast<QWidget*> (page.data ());
	}

	TabLocation TabContextMenu::Relocate (const QAction *action) const
	{
		const auto page = GetPage (action);
		if (!page || !Windows_)
		{
			qWarning () << VELNOR_FUNC_INFO
					<< "the tab of"
					<< action
					<< "is gone";
			return {};
		}

		const auto& loc = Windows_->Locate (page);
		if (loc.Tab_ < 0 || loc.Window_ < 0)
		{
			qWarning () << VELNOR_FUNC_INFO
					<< page
					<< "is in no window";
			return {};
		}
		return loc;
	}

	// A copy needs a page that can describe its state and a class that can be opened on request
	// and allows more than one tab. The owner's support for recovery is checked later, in
	// CloneTab.
	bool TabContextMenu::IsCloneable (QWidget *page)
	{
		const auto tab = qobject_cast<ITabWidget*> (page);
		if (!tab || !qobject_cast<IRecoverableTab*> (page))
			return false;
		const auto features = tab->GetTabClassInfo ().Features_;
		return (features & OpenOnRequest) && !(features & SingleInstance);
	}

	void TabContextMenu::CloneTab (QWidget *page)
	{
		const auto irt = qobject_cast<IRecoverableTab*> (page);
		const auto tab = qobject_cast<ITabWidget*> (page);
		const auto ihrt = tab ? qobject_cast<IHaveRecoverableTabs*> (tab->GetOwnerPlugin ()) : nullptr;
		if (!page || !irt || !ihrt)
		{
			qWarning () << VELNOR_FUNC_INFO
					<< "something required is null:"
					<< page
					<< irt
					<< ihrt;
			return;
		}

		// The copy is made as if one saved tab were restored: the page's recover data plus its
		// dynamic properties named "SessionData/...". Other dynamic properties are not carried
		// over.
		TabRecoverInfo info { irt->GetTabRecoverData (), {} };
		for (const auto& name : page->dynamicPropertyNames ())
			if (name.startsWith ("SessionData/"))
				info.Properties_.append ({ name, page->property (name) });

		ihrt->RecoverTabs ({ info });
	}

	// The action belongs to the menu and goes with it, and so do the connections made from it.
	QAction* TabContextMenu::MakePageAction (QMenu *menu, const QString& text, QWidget *page, int index)
	{
		const auto action = menu->addAction (text);
		action->setProperty ("TabIndex", index);
		action->setProperty (PageProperty, QVariant::fromValue (QPointer<QObject> { page }));
		return action;
	}
}
