#include <memory>
#include <QMenu>
#include <QPluginLoader>
#include <QPointer>
#include <QTimer>
#include <QToolBar>
#include <QtTest>
#include <core.h>
#include <interfaces/ihavetabs.h>
#include <plugins/coreinstanceobject.h>
#include <pluginmanager/pluginmanager.h>
#include <shell/xmlsettingsmanager.h>
#include <windows/mainwindow.h>
#include <windows/newtabmenumanager.h>
#include <windows/rootwindowsmanager.h>
#include <windows/settingstab.h>
#include <windows/tabbar.h>
#include <windows/tabwidget.h>

using namespace Velnor;

// The tab row of real windows with the tab fixture and a core sub-plug-in that adds to the tab menus.
namespace
{
	const QByteArray Plain = "org.Velnor.Fixture.Tabs.Plain";
	const QByteArray Dashboard = "org.Velnor.SettingsPane";

	QStringList Texts (const QList<QAction*>& actions)
	{
		QStringList result;
		for (const auto action : actions)
			result << (action ? action->text () : "<null>");
		return result;
	}

	QStringList FixtureLog ()
	{
		return qApp->property ("velnor.fixture.log").toStringList ();
	}

	/** Watches for the next pop-up menu while it lives: records what it showed and closes it. */
	class MenuWatcher
	{
		QTimer Timer_;
	public:
		bool Shown_ = false;
		QStringList Texts_;
		QWidget *Parent_ = nullptr;

		MenuWatcher ()
		{
			Timer_.setInterval (10);
			QObject::connect (&Timer_,
					&QTimer::timeout,
					[this]
					{
						const auto menu = qobject_cast<QMenu*> (QApplication::activePopupWidget ());
						if (!menu || !menu->isVisible ())
							return;
						Timer_.stop ();
						Shown_ = true;
						Texts_ = Texts (menu->actions ());
						Parent_ = menu->parentWidget ();
						menu->close ();
					});
			Timer_.start ();
		}
	};
}

class TabRowTest : public QObject
{
	Q_OBJECT

	RootWindowsManager *RootWM_ = nullptr;
	QObject *Tabs_ = nullptr;

	QWidget* Open (QObject *plugin, const QByteArray& tabClass)
	{
		QSignalSpy added { RootWM_, &RootWindowsManager::tabAdded };
		qobject_cast<IHaveTabs*> (plugin)->TabOpenRequested (tabClass);
		if (added.isEmpty ())
			return nullptr;
		return RootWM_->GetTabWidget (added.last ().at (0).toInt ())->Widget (added.last ().at (1).toInt ());
	}

	MainWindow* Window (int index) const
	{
		return static_cast<MainWindow*> (RootWM_->GetMainWindow (index));
	}

	SeparateTabWidget* TabWidget (int index) const
	{
		return Window (index)->GetTabWidget ();
	}

	QObject* CoreObject () const
	{
		return Core::Instance ().GetCoreInstanceObject ();
	}
private slots:
	void initTestCase ()
	{
		auto& core = Core::Instance ();
		RootWM_ = core.GetRootWindowsManager ();
		RootWM_->Initialize ();

		QObjectList plugins;
		for (const auto name : { "tabs", "tabextras" })
		{
			QPluginLoader loader { QString { VELNOR_FIXTURE_DIR "/libvelnor_%1.so" }.arg (name) };
			const auto plugin = loader.instance ();
			QVERIFY2 (plugin, qPrintable (loader.errorString ()));
			plugins << plugin;
		}
		Tabs_ = plugins.first ();
		core.GetPluginManager ()->AddStaticPlugins (plugins);
		core.GetPluginManager ()->Init (false);
		core.GetNewTabMenuManager ()->AddExportedActions (core.CollectExportedActions ());

		XmlSettingsManager::Instance ().setProperty ("WindowSelectionMode", "");
		Window (0)->resize (1000, 600);
		Window (0)->showMain ();
		QVERIFY (QTest::qWaitForWindowExposed (Window (0)));
		// The window completes its menus a while after it is made.
		QTRY_VERIFY_WITH_TIMEOUT (TabWidget (0)->GetNewTabMenu (), 20000);
	}

	// The windows go while the application is there.
	void cleanupTestCase ()
	{
		Core::Instance ().Release ();
		RootWM_->DestroyWindows ();
	}

	void cleanup ()
	{
		for (int w = RootWM_->GetWindowsCount () - 1; w >= 0; --w)
		{
			const auto tw = TabWidget (w);
			for (int i = tw->WidgetCount () - 1; i >= 0; --i)
				qobject_cast<ITabWidget*> (tw->Widget (i))->Remove ();
			if (w)
				RootWM_->WindowCloseRequested (Window (w));
		}
		QCoreApplication::sendPostedEvents (nullptr, QEvent::DeferredDelete);
	}

	// The Additional menu's entries, the plug-ins' exported actions among them, come first in
	// every tab menu, before the window's own tab actions.
	void additionalActionsLeadTheTabBarActions ()
	{
		const auto& additional = Core::Instance ().GetNewTabMenuManager ()->GetAdditionalMenu ()->actions ();
		QCOMPARE (Texts (additional), (QStringList { "New tab", {}, "Fixture additional" }));

		const auto& barActions = TabWidget (0)->GetTabBarActions ();
		QCOMPARE (barActions.mid (0, additional.size ()), additional);
		QVERIFY (Texts (barActions).contains ("Close tab"));
		QVERIFY (Texts (barActions).contains ("Close all but this"));

		// A window made later gets them as well.
		RootWM_->OpenNewWindow ();
		QTRY_VERIFY_WITH_TIMEOUT (TabWidget (1)->GetNewTabMenu (), 20000);
		QCOMPARE (TabWidget (1)->GetTabBarActions ().mid (0, additional.size ()), additional);
	}

	// A plug-in's tab menu hook comes through the core's hook relay, for every window's tabs.
	void tabMenuHookReachesPlugins ()
	{
		QVERIFY (Open (Tabs_, Plain));
		QVERIFY (Open (Tabs_, Plain));
		RootWM_->OpenNewWindow ();
		RootWM_->MoveTabToExistingWindow (1, 0, 1);
		QCOMPARE (TabWidget (1)->WidgetCount (), 1);

		for (const auto window : { 0, 1 })
		{
			const auto& expected = QString { "Fixture hook: tab 0 of window %1" }.arg (window);
			const std::unique_ptr<QMenu> menu { TabWidget (window)->GetTabMenu (0) };
			QCOMPARE (Texts (menu->actions ()).last (), expected);
			QCOMPARE (FixtureLog ().last (), "tabextras:hook:" + expected);
			QCOMPARE (menu->parentWidget (), nullptr);
		}
	}

	// A right click on a tab opens its menu and makes it the menu's tab; the pseudo-tab offers
	// the New-tab menu, the empty area the tab bar actions, and neither changes the menu's tab.
	void contextMenuRequests_data ()
	{
		QTest::addColumn<QString> ("where");
		QTest::addColumn<QString> ("menu");
		QTest::addColumn<int> ("menuTab");

		QTest::newRow ("real tab") << "tab 1" << "tab menu" << 1;
		QTest::newRow ("pseudo-tab") << "pseudo-tab" << "new-tab menu" << 0;
		QTest::newRow ("empty area") << "empty area" << "tab bar actions" << 0;
		QTest::newRow ("(0, 0)") << "origin" << "none" << 0;
	}

	void contextMenuRequests ()
	{
		QFETCH (QString, where);
		QFETCH (QString, menu);
		QFETCH (int, menuTab);

		QVERIFY (Open (Tabs_, Plain));
		QVERIFY (Open (Tabs_, Plain));
		const auto tw = TabWidget (0);
		const auto bar = tw->GetTabBar ();
		QCOMPARE (tw->WidgetCount (), 2);

		// Tab 0's menu first: the later requests start from there.
		{
			const MenuWatcher first;
			tw->handleContextMenuRequested (bar->tabRect (0).center ());
			QVERIFY (first.Shown_);
			QCOMPARE (tw->GetContextMenuTabIndex (), 0);
		}

		QPoint pos;
		if (where == "tab 1")
			pos = bar->tabRect (1).center ();
		else if (where == "pseudo-tab")
			pos = bar->tabRect (2).center ();
		else if (where == "empty area")
			pos = { bar->width () - 3, bar->height () / 2 };
		QCOMPARE (bar->tabAt (pos), where == "tab 1" ? 1 : where == "pseudo-tab" ? 2 : where == "empty area" ? -1 : bar->tabAt ({}));

		const MenuWatcher seen;
		tw->handleContextMenuRequested (pos);

		QStringList expected;
		QWidget *parent = bar;
		if (menu == "tab menu")
		{
			expected << "Move tab to" << Texts (tw->GetTabBarActions ()) << "Fixture hook: tab 1 of window 0";
			parent = nullptr;
		}
		else if (menu == "new-tab menu")
			expected = Texts (tw->GetNewTabMenu ()->actions ());
		else if (menu == "tab bar actions")
			expected = Texts (tw->GetTabBarActions ());

		if (menu == "none")
		{
			// Ignored at once: nothing was shown when the call came back.
			QVERIFY (!seen.Shown_);
			QVERIFY (!QApplication::activePopupWidget ());
		}
		else
		{
			QVERIFY (seen.Shown_);
			QCOMPARE (seen.Texts_, expected);
			QCOMPARE (seen.Parent_, parent);
		}
		QCOMPARE (tw->GetContextMenuTabIndex (), menuTab);
	}

	// A dashboard shown in a window that closes goes back to no parent with its bar, and shows
	// again in the next window with that bar.
	void dashboardAfterItsWindowClosed ()
	{
		QVERIFY (Open (Tabs_, Plain));
		RootWM_->OpenNewWindow ();
		const auto dashboard = Core::Instance ().GetCoreInstanceObject ()->GetSettingsTab ();
		QCOMPARE (Open (CoreObject (), Dashboard), dashboard);
		QCOMPARE (RootWM_->GetWindowForTab (dashboard), 1);

		const auto tw = TabWidget (1);
		tw->setCurrentTab (tw->WidgetCount ());
		QCOMPARE (tw->CurrentWidget (), dashboard);
		const QPointer<QToolBar> bar { dashboard->GetToolBar () };
		QCOMPARE (tw->GetShownToolBar (), bar.data ());

		const QPointer<MainWindow> closed { Window (1) };
		QVERIFY (RootWM_->WindowCloseRequested (closed));
		QTRY_VERIFY_WITH_TIMEOUT ((QCoreApplication::sendPostedEvents (nullptr, QEvent::DeferredDelete), !closed), 10000);
		QVERIFY (bar);
		QCOMPARE (bar->parentWidget (), nullptr);

		// No window holds a tab of its class: it gets a new one.
		QCOMPARE (Open (CoreObject (), Dashboard), dashboard);
		const auto again = TabWidget (RootWM_->GetWindowForTab (dashboard));
		QCOMPARE (again->CurrentWidget (), dashboard);
		QCOMPARE (again->GetShownToolBar (), bar.data ());
		QCOMPARE (bar->parentWidget (), again);

		dashboard->Remove ();
		QCOMPARE (bar->parentWidget (), nullptr);
	}
};

QTEST_MAIN (TabRowTest)
#include "tabrowtest.moc"
