#include "windows/mainwindowmenumanager.h"
#include <QAction>
#include <QMenu>
#include <interfaces/core/iiconthememanager.h>
#include <interfaces/core/ipluginsmanager.h>
#include <interfaces/iactionsexporter.h>

namespace Velnor
{
	MainWindowMenuManager::MainWindowMenuManager (const MainMenuActions& actions, QMenu *newTabMenu,
			IIconThemeManager *icons, QObject *parent)
	: QObject { parent }
	, Icons_ { icons }
	, Menu_ { std::make_shared<QMenu> () }
	, MenuView_ { new QMenu { tr ("View"), Menu_.get () } }
	, MenuTools_ { new QMenu { tr ("Tools"), Menu_.get () } }
	{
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

		MenuView_->addSeparator ();
		if (actions.ShowStatusBar_)
			MenuView_->addAction (actions.ShowStatusBar_);
		if (actions.FullscreenMode_)
			MenuView_->addAction (actions.FullscreenMode_);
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
				const auto& existing = target->actions ();
				if (existing.isEmpty ())
					target->addActions (it.value ());
				else
					target->insertActions (existing.first (), it.value ());
			}
			else
			{
				const auto menu = new QMenu { key, Menu_.get () };
				menu->addActions (it.value ());
				Menu_->insertMenu (MenuTools_->menuAction (), menu);
			}

			if (Icons_)
				Icons_->UpdateIconset (it.value ());
		}
	}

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
			if (actions.isEmpty ())
				continue;

			MenuTools_->addSeparator ();
			MenuTools_->addActions (actions);
		}
	}
}
