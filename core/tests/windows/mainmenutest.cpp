/*
 * Checks how MainWindowMenuManager lays out the main menu and keeps it up to date with plug-in
 * actions, with menus added and taken back by name, and with sub-menus that have nothing to
 * choose. Each test builds its own manager, but the actions, NewTab_ and Icons_ are members shared
 * by all the tests and outlive every manager. Menus are compared as lists of texts, so one
 * comparison covers content, order and grouping.
 */
#include <QAction>
#include <QMenu>
#include <QtTest>
#include <interfaces/iactionsexporter.h>
#include <tests/support/core/fakeiconthememanager.h>
#include <tests/support/core/fakepluginsmanager.h>
#include <tests/support/core/faketabsplugin.h>
#include "windows/mainwindowmenumanager.h"

using namespace Velnor;
using namespace Velnor::TestSupport;

namespace
{
	// Offers Tools_ for the Tools menu and an empty list for any other place. The actions stay
	// owned by the test, which fills Tools_ after construction.
	class ExportingPlugin : public FakePlugin
						  , public IActionsExporter
	{
		Q_OBJECT
		Q_INTERFACES (Velnor::IActionsExporter)
	public:
		QList<QAction*> Tools_;

		using FakePlugin::FakePlugin;

		QList<QAction*> GetActions (ActionsEmbedPlace place) const override
		{
			return place == ActionsEmbedPlace::ToolsMenu ? Tools_ : QList<QAction*> {};
		}
	};

	// A separator becomes "-", and a sub-menu shows up under its title, because that is the text
	// of its menu action.
	QStringList Texts (const QMenu *menu)
	{
		QStringList result;
		for (const auto action : menu->actions ())
			result << (action->isSeparator () ? QStringLiteral ("-") : action->text ());
		return result;
	}
}

class MainMenuTest : public QObject
{
	Q_OBJECT

	QAction NewWindow_ { "New window" };
	QAction AddTask_ { "Add task" };
	QAction Settings_ { "Settings" };
	QAction About_ { "About Velnor..." };
	QAction Restart_ { "Restart Velnor..." };
	QAction Quit_ { "Quit" };
	QAction StatusBar_ { "Show status bar" };
	QAction Fullscreen_ { "Fullscreen mode" };
	QMenu NewTab_ { "New tab" };
	FakeIconThemeManager Icons_;

	// The pointers are matched by position and all have the same type, so swapping two would still
	// compile and only show up as wrong menu entries.
	MainMenuActions Actions ()
	{
		return { &NewWindow_, &AddTask_, &Settings_, &About_, &Restart_, &Quit_, &StatusBar_, &Fullscreen_ };
	}
private slots:
	void testLayout ()
	{
		MainWindowMenuManager mgr { Actions (), &NewTab_, &Icons_ };
		QCOMPARE (Texts (mgr.GetMenu ()), (QStringList { "New window", "New tab", "-", "Add task", "-",
				"Tools", "View", "-", "Settings", "-", "About Velnor...", "-", "Restart Velnor...", "Quit" }));
		QCOMPARE (Texts (mgr.GetSubMenu (MainWindowMenuManager::Role::View)),
				(QStringList { "-", "Show status bar", "Fullscreen mode" }));
		// Tools stays empty until FillToolMenu is called.
		QVERIFY (mgr.GetSubMenu (MainWindowMenuManager::Role::Tools)->actions ().isEmpty ());
		// A role without a sub-menu gives null, so callers can tell it from a real menu.
		QCOMPARE (mgr.GetSubMenu (static_cast<MainWindowMenuManager::Role> (7)), nullptr);
	}

	void testToolsFollowPlugins ()
	{
		FakePluginsManager pm;
		ExportingPlugin b { "b", "Bravo" };
		ExportingPlugin a { "a", "Alpha" };
		ExportingPlugin none { "n", "Nothing" };
		FakePlugin plain { "p", "Plain" };
		QAction b1 { "b1" }, a1 { "a1" }, a2 { "a2" };
		b.Tools_ = { &b1 };
		a.Tools_ = { &a1, &a2 };
		for (const auto plugin : std::initializer_list<QObject*> { &b, &a, &none, &plain })
			pm.AddPlugin (plugin);

		MainWindowMenuManager mgr { Actions (), &NewTab_, &Icons_ };
		mgr.FillToolMenu (&pm);
		// Alpha comes first although Bravo was added before it. Each group is led by a separator,
		// while the exporter without actions and the plug-in that exports nothing leave no
		// separator behind.
		QCOMPARE (Texts (mgr.GetSubMenu (MainWindowMenuManager::Role::Tools)),
				(QStringList { "-", "a1", "a2", "-", "b1" }));
		QVERIFY (Icons_.Updated_.contains (&a1));
	}

	void testTabMenus ()
	{
		MainWindowMenuManager mgr { Actions (), &NewTab_, &Icons_ };
		const auto tools = mgr.GetSubMenu (MainWindowMenuManager::Role::Tools);
		const auto view = mgr.GetSubMenu (MainWindowMenuManager::Role::View);
		QAction existing { "existing" };
		// Something already in the menu shows on which side the added actions land.
		tools->addAction (&existing);

		QAction t1 { "t1" }, v1 { "v1" }, e1 { "e1" }, e2 { "e2" };
		// The keys "tools" and "view" reach the built-in sub-menus, while "Edit" matches none and
		// gets a new sub-menu with that title.
		const QMap<QString, QList<QAction*>> first { { "tools", { &t1 } }, { "view", { &v1 } }, { "Edit", { &e1 } } };
		mgr.AddMenus (first);
		QCOMPARE (Texts (tools), (QStringList { "t1", "existing" }));
		QCOMPARE (Texts (view), (QStringList { "v1", "-", "Show status bar", "Fullscreen mode" }));
		// Index 4 is the separator after "Add task". Edit takes index 5, which pushes Tools from 5
		// to 6.
		QCOMPARE (Texts (mgr.GetMenu ()).mid (4, 3), (QStringList { "-", "Edit", "Tools" }));

		// A second call with a known name reuses its sub-menu and puts the newer actions first,
		// hence e2 before e1.
		mgr.AddMenus ({ { "Edit", { &e2 } } });
		QCOMPARE (Texts (mgr.GetMenu ()).count ("Edit"), 1);
		QMenu *edit = nullptr;
		for (const auto action : mgr.GetMenu ()->actions ())
			if (action->text () == "Edit")
				edit = action->menu ();
		QCOMPARE (Texts (edit), (QStringList { "e2", "e1" }));

		// The map lists only e1 for Edit, yet the whole sub-menu goes, with e2 still in it.
		// Built-in sub-menus lose just the listed actions.
		mgr.RemoveMenus (first);
		QCOMPARE (Texts (tools), QStringList { "existing" });
		QCOMPARE (Texts (view), (QStringList { "-", "Show status bar", "Fullscreen mode" }));
		QVERIFY (!Texts (mgr.GetMenu ()).contains ("Edit"));

		// A plain action of the same text is no sub-menu: it stays.
		mgr.RemoveMenus ({ { "Settings", {} } });
		QVERIFY (Texts (mgr.GetMenu ()).contains ("Settings"));
	}

	void emptySubMenusAreDisabled ()
	{
		MainWindowMenuManager mgr { Actions (), &NewTab_, &Icons_ };
		const auto tools = mgr.GetSubMenu (MainWindowMenuManager::Role::Tools);
		const auto enabled = [] (QMenu *menu) { return menu->menuAction ()->isEnabled (); };
		QVERIFY (!enabled (tools));
		// NewTab_ belongs to the test, but the manager disables its menu action too while it is
		// empty.
		QVERIFY (!enabled (&NewTab_));
		QVERIFY (enabled (mgr.GetSubMenu (MainWindowMenuManager::Role::View)));

		// Separators and hidden actions give nothing to choose.
		tools->addSeparator ();
		QAction hidden { "hidden" };
		hidden.setVisible (false);
		tools->addAction (&hidden);
		QVERIFY (!enabled (tools));
		// The action is already in the menu, so the state has to follow a change of visibility and
		// not just adding and removing.
		hidden.setVisible (true);
		QVERIFY (enabled (tools));
		tools->removeAction (&hidden);
		QVERIFY (!enabled (tools));

		FakePluginsManager pm;
		ExportingPlugin plugin { "p", "Plugin" };
		QAction tool { "tool" };
		plugin.Tools_ = { &tool };
		pm.AddPlugin (&plugin);
		mgr.FillToolMenu (&pm);
		QVERIFY (enabled (tools));

		// Sub-menus made later follow the same rule.
		QAction edit { "edit" };
		// An empty list still creates the sub-menu, which starts out disabled.
		mgr.AddMenus ({ { "Edit", {} } });
		QMenu *editMenu = nullptr;
		for (const auto action : mgr.GetMenu ()->actions ())
			if (action->text () == "Edit")
				editMenu = action->menu ();
		QVERIFY (editMenu && !enabled (editMenu));
		// The Edit menu found above is filled in place, so the pointer to it remains valid.
		mgr.AddMenus ({ { "Edit", { &edit } } });
		QVERIFY (enabled (editMenu));

		QMenu extra { "Extra" };
		// Added straight to the main menu and not through AddMenus, this sub-menu is still
		// disabled while empty and enabled by its first action.
		mgr.GetMenu ()->addMenu (&extra);
		QVERIFY (!enabled (&extra));
		extra.addAction (&edit);
		QVERIFY (enabled (&extra));
	}
};

QTEST_MAIN (MainMenuTest)
#include "mainmenutest.moc"
