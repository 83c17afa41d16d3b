#include "windows/mainwindowmenumanager.h"
#include <QMenu>

namespace Velnor
{
	MainWindowMenuManager::MainWindowMenuManager (QObject *parent)
	: QObject { parent }
	, Menu_ { new QMenu }
	, MenuView_ { new QMenu { tr ("View"), Menu_ } }
	, MenuTools_ { new QMenu { tr ("Tools"), Menu_ } }
	{
		Menu_->addMenu (MenuView_);
		Menu_->addMenu (MenuTools_);
	}

	MainWindowMenuManager::~MainWindowMenuManager ()
	{
		delete Menu_;
	}

	QMenu* MainWindowMenuManager::GetMenu () const
	{
		return Menu_;
	}

	QMenu* MainWindowMenuManager::GetSubMenu (const QString& name) const
	{
		if (name == "view")
			return MenuView_;
		if (name == "tools")
			return MenuTools_;
		return nullptr;
	}

	void MainWindowMenuManager::AddMenus (const QMap<QString, QList<QAction*>>& menus)
	{
		for (auto it = menus.begin (); it != menus.end (); ++it)
			if (const auto menu = GetSubMenu (it.key ()))
				menu->addActions (it.value ());
	}

	void MainWindowMenuManager::RemoveMenus (const QMap<QString, QList<QAction*>>& menus)
	{
		for (auto it = menus.begin (); it != menus.end (); ++it)
			if (const auto menu = GetSubMenu (it.key ()))
				for (const auto action : it.value ())
					menu->removeAction (action);
	}

	void MainWindowMenuManager::FillToolMenu ()
	{
	}
}
