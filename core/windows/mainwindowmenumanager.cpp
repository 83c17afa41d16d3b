/*
 * Builds one window's main menu from the actions it is given and keeps a watched sub-menu disabled
 * while it has no visible entry besides separators. The constructor fills the menu, then installs
 * this object as an event filter on the sub-menus and on the main menu. From then on Qt's action
 * events drive the enabled state, so AddMenus, RemoveMenus and FillToolMenu only have to change
 * the actions.
 */
#include "windows/mainwindowmenumanager.h"
#include <algorithm>
#include <QAction>
#include <QActionEvent>
#include <QMenu>
#include <interfaces/core/iiconthememanager.h>
#include <interfaces/core/ipluginsmanager.h>
#include <interfaces/iactionsexporter.h>

namespace Velnor
{
	namespace
	{
		// An empty menu gives false, and so does one with only separators or hidden actions. A
		// visible but disabled action still counts as an entry.
		bool HasEntries (const QMenu *menu)
		{
			const auto& actions = menu->actions ();
			return std::any_of (actions.begin (), actions.end (),
					[] (const QAction *action) { return action->isVisible () && !action->isSeparator (); });
		}

		void UpdateSubMenuAction (QMenu *menu)
		{
			menu->menuAction ()->setEnabled (HasEntries (menu));
		}
	}

	MainWindowMenuManager::MainWindowMenuManager (const MainMenuActions& actions, QMenu *newTabMenu,
			IIconThemeManager *icons, QObject *parent)
	: QObject { parent }
	, Icons_ { icons }
	, Menu_ { std::make_shared<QMenu> () }
	, MenuView_ { new QMenu { tr ("View"), Menu_.get () } }
	, MenuTools_ { new QMenu { tr ("Tools"), Menu_.get () } }
	{
		// Null members are skipped, so a caller may leave out actions it doesn't have.
		const auto add = [this] (QAction *action)
		{
			if (action)
				Menu_->addAction (action);
		};

		add (actions.NewWindow_);
		if (newTabMenu)
			Menu_->addMenu (newTabMenu);
		Menu_->addSeparator ();
		add (actions.AddTask_);
		Menu_->addSeparator ();
		Menu_->addMenu (MenuTools_);
		Menu_->addMenu (MenuView_);
		Menu_->addSeparator ();
		add (actions.Settings_);
		Menu_->addSeparator ();
		add (actions.AboutVelnor_);
		Menu_->addSeparator ();
		add (actions.Restart_);
		add (actions.Quit_);

		// The separator is the first action here and AddMenus inserts before the first action, so
		// merged View entries land above it and the window's own stay below.
		MenuView_->addSeparator ();
		if (actions.ShowStatusBar_)
			MenuView_->addAction (actions.ShowStatusBar_);
		if (actions.FullscreenMode_)
			MenuView_->addAction (actions.FullscreenMode_);

		// These sub-menus got their first entries before a filter watched them, so WatchSubMenu
		// also works out their state now.
		for (const auto action : Menu_->actions ())
			if (const auto menu = action->menu ())
				WatchSubMenu (menu);
		Menu_->installEventFilter (this);
	}

	MainWindowMenuManager::~MainWindowMenuManager ()
	{
		// The menus go after this object's own part: they must not call it then.
		Menu_->removeEventFilter (this);
		for (const auto menu : Menu_->findChildren<QMenu*> ())
			menu->removeEventFilter (this);
	}

	QMenu* MainWindowMenuManager::GetMenu () const
	{
		return Menu_.get ();
	}

	QMenu* MainWindowMenuManager::GetSubMenu (Role role) const
	{
		switch (role)
		{
		case Role::Tools:
			return MenuTools_;
		case Role::View:
			return MenuView_;
		}
		return nullptr;
	}

	bool MainWindowMenuManager::eventFilter (QObject *object, QEvent *event)
	{
		const auto type = event->type ();
		// Hiding or showing an action arrives as ActionChanged, so it matters as much as adding or
		// removing one.
		if (type != QEvent::ActionAdded && type != QEvent::ActionRemoved && type != QEvent::ActionChanged)
			return false;

		// Only the main menu and its sub-menus are watched.
		const auto menu = static_cast<QMenu*> (object);
		// Enabling a sub-menu's action sends ActionChanged to the main menu. Only additions are
		// acted on there, so an update doesn't set off another.
		if (menu != Menu_.get ())
			UpdateSubMenuAction (menu);
		else if (type == QEvent::ActionAdded)
			if (const auto subMenu = static_cast<QActionEvent*> (event)->action ()->menu ())
				WatchSubMenu (subMenu);
		// False lets the menu go on to process the event itself.
		return false;
	}

	void MainWindowMenuManager::WatchSubMenu (QMenu *menu)
	{
		UpdateSubMenuAction (menu);
		// Installing again only moves the filter to the front.
		menu->installEventFilter (this);
	}

	// The title must match exactly, and the first match wins.
	QMenu* MainWindowMenuManager::FindSubMenu (const QString& text) const
	{
		for (const auto action : Menu_->actions ())
			if (action->menu () && action->text () == text)
				return action->menu ();
		return nullptr;
	}

	void MainWindowMenuManager::AddMenus (const QMap<QString, QList<QAction*>>& menus)
	{
		for (auto it = menus.begin (); it != menus.end (); ++it)
		{
			const auto& key = it.key ();
			const auto target = key == "view" ?
					MenuView_ :
					key == "tools" ? MenuTools_ : FindSubMenu (key);

			if (target)
			{
				// The group goes in front in its own order: x, y merged into a, b gives x, y, a,
				// b.
				const auto& existing = target->actions ();
				if (existing.isEmpty ())
					target->addActions (it.value ());
				else
					target->insertActions (existing.first (), it.value ());
			}
			else
			{
				const auto menu = new QMenu { key, Menu_.get () };
				// Filled before it is inserted: the insertion raises ActionAdded, and eventFilter
				// then judges the menu by these entries.
				menu->addActions (it.value ());
				Menu_->insertMenu (MenuTools_->menuAction (), menu);
			}

			if (Icons_)
				Icons_->UpdateIconset (it.value ());
		}
	}

	// For a key other than "view" and "tools" the whole sub-menu leaves the main menu, whichever
	// actions the list names.
	void MainWindowMenuManager::RemoveMenus (const QMap<QString, QList<QAction*>>& menus)
	{
		for (auto it = menus.begin (); it != menus.end (); ++it)
		{
			const auto& key = it.key ();
			if (key == "view" || key == "tools")
			{
				const auto menu = key == "view" ? MenuView_ : MenuTools_;
				for (const auto action : it.value ())
					menu->removeAction (action);
			}
			else if (const auto menu = FindSubMenu (key))
				Menu_->removeAction (menu->menuAction ());
		}
	}

	void MainWindowMenuManager::FillToolMenu (IPluginsManager *pm)
	{
		if (!pm)
			return;

		for (const auto plugin : pm->GetAllPlugins ())
		{
			const auto iae = qobject_cast<IActionsExporter*> (plugin);
			if (!iae)
				continue;

			const auto& actions = iae->GetActions (ActionsEmbedPlace::ToolsMenu);
			if (Icons_)
				Icons_->UpdateIconset (actions);
			// Checked before the separator is added, so a plug-in without Tools actions leaves no
			// empty group.
			if (actions.isEmpty ())
				continue;

			MenuTools_->addSeparator ();
			MenuTools_->addActions (actions);
		}
	}
}
