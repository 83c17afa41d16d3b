/*
 * Exercises the window manager with a real fixture plug-in: which window a new tab goes to, moving
 * tabs, closing windows, saved geometry and quitting. The core and the plug-in are set up once;
 * cleanup then brings things back to a single empty window after each test. Open asks the plug-in
 * for a tab and finds the page through the tabAdded signal, while hooks connected by a test can
 * override the choice of window. The last test releases the core, so new tests belong before it.
 */
#include <QtTest>
#include <windows/newtabmenumanager.h>
#include <QToolButton>
#include <QDialog>
#include <QMenu>
#include <QMessageBox>
#include <QPluginLoader>
#include <QPushButton>
#include <QSettings>
#include <QToolBar>
#include <core.h>
#include <interfaces/ihavetabs.h>
#include <pluginmanager/pluginmanager.h>
#include <shell/xmlsettingsmanager.h>
#include <tests/support/modalanswerer.h>
#include <windows/mainwindow.h>
#include <windows/mainwindowmenumanager.h>
#include <windows/maintray.h>
#include <windows/rootwindowsmanager.h>
#include <windows/screeninfo.h>
#include <windows/tabmanager.h>
#include <windows/tabwidget.h>
#include "faketray.h"

using namespace Velnor;

namespace
{
	const QByteArray Plain = "org.Velnor.Fixture.Tabs.Plain";
	// Pages of this class refuse to be removed until the plug-in's releaseSticky is called. The
	// class is also the single-instance one among the two.
	const QByteArray Sticky = "org.Velnor.Fixture.Tabs.Sticky";

	// Two screens of 800 by 600 side by side, so screen 1 starts at x = 800. The available area is
	// 30 pixels lower in height, which shows whether a window was fitted to it or to the whole
	// screen.
	class FakeScreens : public ScreenInfo
	{
	public:
		int Count_ = 2;
		bool Virtual_ = true;

		int GetScreenCount () const override { return Count_; }
		bool IsVirtualDesktop () const override { return Virtual_; }
		QRect GetScreenGeometry (int screen) const override { return { screen * 800, 0, 800, 600 }; }
		QRect GetAvailableGeometry (int screen) const override { return { screen * 800, 0, 800, 570 }; }
	};

	QStringList FixtureLog ()
	{
		// The log is a dynamic property of the application object, so the test and the separately
		// loaded plug-in share it without linking to each other.
		return qApp->property ("velnor.fixture.log").toStringList ();
	}
}

namespace
{
	// The actions of the tab's window menu merged at the top of the View menu, before the
	// window's own entries.
	QList<QAction*> MergedActions (const QMenu& view, QWidget *tab)
	{
		// A tab without a "view" entry gives a count of 0 and so an empty list.
		const auto count = qobject_cast<Velnor::ITabWidget*> (tab)->GetWindowMenus () ["view"].size ();
		return view.actions ().mid (0, count);
	}
}

class RootWindowsTest : public QObject
{
	Q_OBJECT

	RootWindowsManager *RootWM_ = nullptr;
	QObject *Plugin_ = nullptr;

	QWidget* Open (const QByteArray& tabClass)
	{
		// The spy must exist before the request, and the tab must be added before TabOpenRequested
		// returns; otherwise the result is null, as it also is when the adding is cancelled.
		QSignalSpy added { RootWM_, &RootWindowsManager::tabAdded };
		qobject_cast<IHaveTabs*> (Plugin_)->TabOpenRequested (tabClass);
		if (added.isEmpty ())
			return nullptr;
		// The signal's first two arguments are the window's index and the tab's index within it.
		return RootWM_->GetTabWidget (added.last ().at (0).toInt ())->Widget (added.last ().at (1).toInt ());
	}

	int WindowOf (QWidget *page) const
	{
		return RootWM_->GetWindowForTab (qobject_cast<ITabWidget*> (page));
	}

	MainWindow* Window (int index) const
	{
		return static_cast<MainWindow*> (RootWM_->GetMainWindow (index));
	}

	void Flush ()
	{
		// Test functions run outside an event loop that would carry out deleteLater, so pending
		// deletions are delivered by hand, for all objects.
		QCoreApplication::sendPostedEvents (nullptr, QEvent::DeferredDelete);
	}
private slots:
	void initTestCase ()
	{
		auto& core = Core::Instance ();
		RootWM_ = core.GetRootWindowsManager ();
		RootWM_->Initialize ();

		// The loader may go out of scope: destroying a QPluginLoader does not unload the library,
		// so Plugin_ stays valid.
		QPluginLoader loader { VELNOR_FIXTURE_DIR "/libvelnor_tabs.so" };
		Plugin_ = loader.instance ();
		QVERIFY2 (Plugin_, qPrintable (loader.errorString ()));
		// The plug-in is handed over before Init, and the windows exist before both, so that tabs
		// have a place to go.
		core.GetPluginManager ()->AddStaticPlugins ({ Plugin_ });
		core.GetPluginManager ()->Init (false);
		QCOMPARE (RootWM_->GetWindowsCount (), 1);
	}

	void cleanup ()
	{
		// Drops the hooks that tests connected with this object as context; one left behind would
		// steer the next test's tabs.
		RootWM_->disconnect (this);
		// Must come before the removal loop, where sticky pages would otherwise refuse to go.
		QMetaObject::invokeMethod (Plugin_, "releaseSticky");
		// Windows and tabs are walked from the last to the first, so a removal does not shift the
		// indexes still to be visited. Window 0 is emptied but kept.
		for (int w = RootWM_->GetWindowsCount () - 1; w >= 0; --w)
		{
			const auto tw = RootWM_->GetTabWidget (w);
			// A test may have connected a hook that vetoes removing tabs, which would keep the
			// loop below from emptying the window.
			tw->GetQObject ()->disconnect (this);
			for (int i = tw->WidgetCount () - 1; i >= 0; --i)
				qobject_cast<ITabWidget*> (tw->Widget (i))->Remove ();
			if (w)
				RootWM_->WindowCloseRequested (Window (w));
		}
		Flush ();
		// Back to the choice by tab class, which windowChoiceByClass expects.
		XmlSettingsManager::Instance ().setProperty ("WindowSelectionMode", "");
	}

	// The "+" of a window offers the core's New-tab menu once the window has filled its menus.
	void newTabButtonOffersTheNewTabMenu ()
	{
		const auto tw = Window (0)->GetTabWidget ();
		const auto expected = Core::Instance ().GetNewTabMenuManager ()->GetNewTabMenu ();
		// The menu is filled some time after the window is made, so the test waits with a limit of
		// ten seconds instead of checking at once.
		QVERIFY (QTest::qWaitFor ([&] { return tw->GetNewTabMenu () == expected; }, 10000));
		QCOMPARE (tw->GetNewTabButton ()->menu (), expected);
	}

	void fixtureTabs ()
	{
		const auto a = Open (Plain);
		const auto b = Open (Plain);
		QVERIFY (a && b);
		QCOMPARE (WindowOf (a), 0);
		QCOMPARE (WindowOf (b), 0);

		const auto tw = Window (0)->GetTabWidget ();
		const auto tm = RootWM_->GetTabManager (0);
		// The second tab opens in the background: the first stays current and gives the window its
		// title.
		QCOMPARE (tw->CurrentWidget (), a);
		QCOMPARE (Window (0)->windowTitle (), QString { "Plain 1 - Velnor" });

		QMetaObject::invokeMethod (Plugin_, "renameTab", Q_ARG (QWidget*, a), Q_ARG (QString, "Renamed"));
		QCOMPARE (tw->TabText (0), QString { "Renamed" });
		QCOMPARE (Window (0)->windowTitle (), QString { "Renamed - Velnor" });

		QMetaObject::invokeMethod (Plugin_, "reiconTab", Q_ARG (QWidget*, b));
		// The fixture paints its new icon red, so one pixel in the middle is enough to recognize
		// it.
		QCOMPARE (tw->TabIcon (1).pixmap (16, 16).toImage ().pixelColor (8, 8), QColor { Qt::red });

		// With two tabs both directions wrap around: right goes from 0 to 1 and then back to 0,
		// and left from 0 goes to 1.
		tm->rotateRight ();
		QCOMPARE (tw->CurrentWidget (), b);
		tm->rotateRight ();
		QCOMPARE (tw->CurrentWidget (), a);
		tm->rotateLeft ();
		QCOMPARE (tw->CurrentWidget (), b);

		// The current tab's tool bar is shown, its View action merged.
		QCOMPARE (tw->GetShownToolBar (), qobject_cast<ITabWidget*> (b)->GetToolBar ());
		const auto view = Window (0)->GetMenuManager ()->GetSubMenu (MainWindowMenuManager::Role::View);
		QCOMPARE (MergedActions (*view, b), qobject_cast<ITabWidget*> (b)->GetWindowMenus () ["view"]);

		tm->remove (tw->IndexOf (b));
		QCOMPARE (tw->WidgetCount (), 1);
		QCOMPARE (tw->CurrentWidget (), a);
	}

	void windowChoiceHook_data ()
	{
		QTest::addColumn<int> ("value");
		QTest::addColumn<int> ("window");
		QTest::addColumn<int> ("windows");

		QTest::newRow ("existing") << 0 << 0 << 1;
		QTest::newRow ("new") << -1 << 1 << 2;
		QTest::newRow ("below -1") << -7 << 1 << 2;
		// An index past the end is made to exist: starting with window 0 alone, windows 1, 2 and 3
		// are opened, four in total.
		QTest::newRow ("beyond the last") << 3 << 3 << 4;
	}

	void windowChoiceHook ()
	{
		QFETCH (int, value);
		QFETCH (int, window);
		QFETCH (int, windows);

		connect (RootWM_,
				qConstOverload<IHookProxy_ptr, const QWidget*> (&RootWindowsManager::hookGetPreferredWindowIndex),
				this,
				[value] (IHookProxy_ptr proxy, const QWidget*)
				{
					proxy->CancelDefault ();
					proxy->SetReturnValue (value);
				});
		const auto page = Open (Plain);
		QCOMPARE (WindowOf (page), window);
		QCOMPARE (RootWM_->GetWindowsCount (), windows);
	}

	void windowChoiceByClass ()
	{
		const auto plain = Open (Plain);
		QCOMPARE (WindowOf (plain), 0);

		// A class no window holds opens a new window; its next tab joins it.
		const auto sticky = Open (Sticky);
		QCOMPARE (WindowOf (sticky), 1);
		QVERIFY (Window (1)->isVisible ());
		// The new window is marked with the class of the tab it was opened for.
		QCOMPARE (Window (1)->windowRole (), QString { Sticky });

		// The first empty window takes a new tab, whatever the others hold.
		RootWM_->OpenNewWindow ();
		QCOMPARE (WindowOf (Open (Plain)), 2);
		// No window is empty any more, and both 0 and 2 hold a plain tab; the lower index wins.
		QCOMPARE (WindowOf (Open (Plain)), 0);

		// Asking the class alone: a hook's answer is used, below -1 as -1.
		connect (RootWM_,
				qConstOverload<IHookProxy_ptr, QByteArray> (&RootWindowsManager::hookGetPreferredWindowIndex),
				this,
				[] (IHookProxy_ptr proxy, QByteArray)
				{
					proxy->CancelDefault ();
					proxy->SetReturnValue (-3);
				});
		QCOMPARE (RootWM_->GetPreferredWindowIndex (Plain), -1);
	}

	void windowChoiceCurrent_data ()
	{
		QTest::addColumn<int> ("active");
		// Here -2 stands for no hook at all, as -1 and below are answers to be tested.
		QTest::addColumn<int> ("hook");
		QTest::addColumn<int> ("expected");

		// The active window is a dialog and not one of the manager's windows, so the choice falls
		// back to window 0.
		QTest::newRow ("dialog") << -1 << -2 << 0;
		QTest::newRow ("window 1") << 1 << -2 << 1;
		QTest::newRow ("hook") << 1 << 0 << 0;
		// Answers below -1 are brought to -1, the value that asks for a new window.
		QTest::newRow ("hook below -1") << 1 << -9 << -1;
	}

	void windowChoiceCurrent ()
	{
		QFETCH (int, active);
		QFETCH (int, hook);
		QFETCH (int, expected);

		XmlSettingsManager::Instance ().setProperty ("WindowSelectionMode", "current");
		RootWM_->OpenNewWindow ();
		QDialog dialog;
		dialog.show ();
		// Sets Qt's own record of the active window directly, so the rows do not have to wait for
		// a focus change by the user.
		QApplication::setActiveWindow (active < 0 ? static_cast<QWidget*> (&dialog) : Window (active));
		if (hook != -2)
			connect (RootWM_,
					qConstOverload<IHookProxy_ptr> (&RootWindowsManager::hookGetPreferredWindowIndex),
					this,
					[hook] (IHookProxy_ptr proxy)
					{
						proxy->CancelDefault ();
						proxy->SetReturnValue (hook);
					});
		QCOMPARE (RootWM_->GetPreferredWindowIndex (Plain), expected);
	}

	void cancelledAdding ()
	{
		connect (RootWM_,
				&RootWindowsManager::hookTabAdding,
				this,
				[] (IHookProxy_ptr proxy, QWidget*) { proxy->CancelDefault (); });
		// Watches the signal itself, since a cancelled tab must neither be announced nor end up in
		// the tab widget.
		QSignalSpy added { RootWM_, &RootWindowsManager::tabAdded };
		qobject_cast<IHaveTabs*> (Plugin_)->TabOpenRequested (Plain);
		QCOMPARE (added.size (), 0);
		QCOMPARE (Window (0)->GetTabWidget ()->WidgetCount (), 0);
		Flush ();
	}

	void moveToSecondWindow ()
	{
		const auto a = Open (Plain);
		const auto b = Open (Plain);
		// Changes the icon before the move, so that the check afterwards shows that the current
		// icon travels along and not the one the tab started with.
		QMetaObject::invokeMethod (Plugin_, "reiconTab", Q_ARG (QWidget*, b));

		QSignalSpy moving { RootWM_, &RootWindowsManager::tabIsMoving };
		QSignalSpy moved { RootWM_, &RootWindowsManager::tabMoved };
		QAction action;
		// The triggered signal carries neither tab nor window; the slot takes them from the
		// properties of the action that sent it, so it has to be called through a connected
		// action.
		action.setProperty ("TabIndex", 1);
		action.setProperty ("FromWindowIndex", 0);
		connect (&action, &QAction::triggered, RootWM_, &RootWindowsManager::moveTabToNewWindow);
		action.trigger ();

		QCOMPARE (RootWM_->GetWindowsCount (), 2);
		QCOMPARE (WindowOf (b), 1);
		QCOMPARE (moving.size (), 1);
		// From window, to window, and the tab's index in the window it leaves: tab 1 goes from
		// window 0 to window 1.
		QCOMPARE (moving.at (0), (QVariantList { 0, 1, 1 }));
		// The last number is now the index in the new window, where the tab is the first.
		QCOMPARE (moved.at (0), (QVariantList { 0, 1, 0 }));
		const auto tw1 = Window (1)->GetTabWidget ();
		QCOMPARE (tw1->TabText (0), b->objectName ());
		QCOMPARE (tw1->TabIcon (0).pixmap (16, 16).toImage ().pixelColor (8, 8), QColor { Qt::red });

		// Back into window 0 at its end.
		QAction back;
		back.setProperty ("TabIndex", 0);
		back.setProperty ("FromWindowIndex", 1);
		back.setProperty ("ToWindowIndex", 0);
		connect (&back, &QAction::triggered, RootWM_, &RootWindowsManager::moveTabToExistingWindow);
		back.trigger ();
		QCOMPARE (moving.at (1), (QVariantList { 1, 0, 0 }));
		// Tab a still holds index 0 in window 0, so the returning tab is appended at 1.
		QCOMPARE (moved.at (1), (QVariantList { 1, 0, 1 }));
		QCOMPARE (WindowOf (a), 0);
		QCOMPARE (WindowOf (b), 0);
	}

	void cancelledMoveAddsNothing ()
	{
		const auto a = Open (Plain);
		RootWM_->OpenNewWindow ();
		// The hook belongs to the tab widget the tab leaves. The veto has to be noticed before the
		// page is added to the other window, or it would end up in both.
		connect (Window (0)->GetTabWidget (),
				&SeparateTabWidget::hookTabIsRemoving,
				this,
				[] (IHookProxy_ptr proxy, int, int) { proxy->CancelDefault (); });

		QSignalSpy moved { RootWM_, &RootWindowsManager::tabMoved };
		QAction action;
		action.setProperty ("TabIndex", 0);
		action.setProperty ("FromWindowIndex", 0);
		action.setProperty ("ToWindowIndex", 1);
		connect (&action, &QAction::triggered, RootWM_, &RootWindowsManager::moveTabToExistingWindow);
		action.trigger ();

		QCOMPARE (WindowOf (a), 0);
		QCOMPARE (Window (1)->GetTabWidget ()->WidgetCount (), 0);
		QCOMPARE (moved.size (), 0);
		Window (0)->GetTabWidget ()->disconnect (this);
	}

	void closingWindowKeepsRefusingTabs ()
	{
		// In this mode both tabs go to the active window; choosing by class would spread them over
		// two.
		XmlSettingsManager::Instance ().setProperty ("WindowSelectionMode", "current");
		const auto window = static_cast<MainWindow*> (RootWM_->OpenNewWindow ());
		QApplication::setActiveWindow (window);
		const auto plain = Open (Plain);
		// A guarded pointer turns null if the page is destroyed, so the check after the flush
		// shows that the refusing page really survived.
		QPointer<QWidget> sticky = Open (Sticky);
		QCOMPARE (WindowOf (plain), 1);
		QCOMPARE (WindowOf (sticky), 1);

		QSignalSpy removed { RootWM_, &RootWindowsManager::windowRemoved };
		// A tab that refuses to close does not stop the window from closing: it moves to window 0,
		// while the plain tab goes with its window.
		QVERIFY (RootWM_->WindowCloseRequested (window));
		Flush ();
		QCOMPARE (removed.size (), 1);
		QCOMPARE (RootWM_->GetWindowsCount (), 1);
		QVERIFY (sticky);
		QCOMPARE (WindowOf (sticky), 0);
		QVERIFY (FixtureLog ().contains ("tabs:refused:Sticky"));

		// Window 0 never goes.
		QVERIFY (!RootWM_->WindowCloseRequested (Window (0)));
	}

	// The old tab's window menus go also when one tab is left to become current.
	void mergedMenusWithdrawn ()
	{
		XmlSettingsManager::Instance ().setProperty ("SelectionBehavior", "PreviousActive");
		const auto a = Open (Plain);
		const auto b = Open (Plain);
		const auto view = Window (0)->GetMenuManager ()->GetSubMenu (MainWindowMenuManager::Role::View);
		// A copy taken before the tab is removed. Its pointers are only compared afterwards, never
		// followed, as the actions may be gone by then.
		const auto aActions = qobject_cast<ITabWidget*> (a)->GetWindowMenus () ["view"];
		QCOMPARE (MergedActions (*view, a), aActions);

		qobject_cast<ITabWidget*> (a)->Remove ();
		QCOMPARE (Window (0)->GetTabWidget ()->CurrentWidget (), b);
		QCOMPARE (MergedActions (*view, b), qobject_cast<ITabWidget*> (b)->GetWindowMenus () ["view"]);
		for (const auto action : aActions)
			QVERIFY (!view->actions ().contains (action));
		// The shared cleanup resets just the window selection mode, so other settings are put back
		// by the test that changed them.
		XmlSettingsManager::Instance ().setProperty ("SelectionBehavior", "NextIndex");
	}

	void defaultNewTabRaisesOpenSingle_data ()
	{
		QTest::addColumn<bool> ("shortcut");

		QTest::newRow ("new-tab button") << false;
		QTest::newRow ("Ctrl+T") << true;
	}

	// "+" and Ctrl+T raise the open tab of a single-instance default class: no second is asked for.
	void defaultNewTabRaisesOpenSingle ()
	{
		QFETCH (bool, shortcut);

		auto& xsm = XmlSettingsManager::Instance ();
		const auto saved = xsm.property ("DefaultNewTab");
		// The value is the plug-in's id and the tab class, joined by a bar.
		xsm.setProperty ("DefaultNewTab", QString { "org.Velnor.Fixture.Tabs|" } + Sticky);

		const auto sticky = Open (Sticky);
		const auto plain = Open (Plain);
		QVERIFY (sticky && plain);
		const auto tw = Window (0)->GetTabWidget ();
		tw->setCurrentWidget (plain);

		// Emptied because opening the sticky tab above has already been logged, and the check
		// below is about a second request.
		qApp->setProperty ("velnor.fixture.log", {});
		if (shortcut)
			tw->handleNewTabShortcutActivated ();
		else
			tw->GetNewTabAction ()->trigger ();
		QCOMPARE (tw->CurrentWidget (), sticky);
		QVERIFY2 (!FixtureLog ().contains ("tabs:open:" + Sticky), qPrintable (FixtureLog ().join (", ")));

		// Without a tab of the class the default tab is opened.
		xsm.setProperty ("DefaultNewTab", QString { "org.Velnor.Fixture.Tabs|" } + Plain);
		tw->GetNewTabAction ()->trigger ();
		QVERIFY (FixtureLog ().contains ("tabs:open:" + Plain));

		xsm.setProperty ("DefaultNewTab", saved);
	}

	void closeAndQuit ()
	{
		auto& xsm = XmlSettingsManager::Instance ();
		const auto tray = std::make_shared<TestSupport::FakeTray> ();
		// The fake tray reports itself available, so the result does not depend on whether the
		// desktop running the tests has one.
		tray->Available_ = true;
		RootWM_->SetTrayPlatform (tray);
		xsm.setProperty ("ShowTrayIcon", true);
		const auto window = Window (0);
		window->doDelayedInit ();
		window->show ();

		// With a tray icon in use and this setting off, closing hides the window instead of
		// quitting, and activating the icon brings it back.
		xsm.setProperty ("ExitOnClose", false);
		window->close ();
		QVERIFY (!window->isVisible ());
		QVERIFY (!window->IsShown ());
		window->GetTray ()->handleActivated (QSystemTrayIcon::Trigger);
		QVERIFY (window->isVisible ());
		// The activation that belongs to the context menu must not toggle the window.
		window->GetTray ()->handleActivated (QSystemTrayIcon::Context);
		QVERIFY (window->isVisible ());

		xsm.setProperty ("ExitOnClose", true);
		xsm.setProperty ("ConfirmQuit", true);
		QString question;
		// Armed before the close, since the question blocks inside it until a button is clicked.
		TestSupport::AnswerNextModal ([&question] (QWidget *modal)
				{
					const auto box = qobject_cast<QMessageBox*> (modal);
					question = box->text ();
					// Found by its text. Choosing it also switches ConfirmQuit off, so the
					// question is not asked again.
					for (const auto button : box->buttons ())
						if (button->text () == "Always")
							button->click ();
				});
		window->close ();
		QCOMPARE (question, QString { "Do you really want to quit?" });
		QCOMPARE (xsm.property ("ConfirmQuit").toBool (), false);
		// A confirmed quit disables the window. The test enables it again because window 0 is used
		// by the tests that follow.
		QVERIFY (!window->isEnabled ());
		window->setEnabled (true);
		xsm.setProperty ("ExitOnClose", false);
	}

	void savedGeometry ()
	{
		const auto window = static_cast<MainWindow*> (RootWM_->OpenNewWindow ());
		window->resize (900, 640);
		window->move (40, 30);
		window->GetShowStatusBarAction ()->setChecked (false);
		{
			// The quit commits the store the window wrote into.
			QSettings store { "Morvane", "Velnor" };
			window->handleQuit (store);
		}

		QSettings settings { "Morvane", "Velnor" };
		QCOMPARE (settings.value ("geometry/size").toSize (), window->size ());
		QCOMPARE (settings.value ("geometry/pos").toPoint (), window->pos ());
		QCOMPARE (settings.value ("geometry/maximized").toBool (), false);
		QCOMPARE (settings.value ("Window/StatusBarEnabled").toBool (), false);

		// A window opened later starts from what the other one saved: the size and the hidden
		// status bar.
		const auto next = static_cast<MainWindow*> (RootWM_->OpenNewWindow ());
		QCOMPARE (next->size (), QSize (900, 640));
		QVERIFY (!next->GetShowStatusBarAction ()->isChecked ());
		// The store outlives the test, so windows opened later would otherwise still start without
		// a status bar.
		settings.setValue ("Window/StatusBarEnabled", true);
	}

	void desktopScreens_data ()
	{
		QTest::addColumn<bool> ("isVirtual");
		QTest::addColumn<int> ("windows");

		QTest::newRow ("virtual") << true << 2;
		QTest::newRow ("not virtual") << false << 1;
	}

	void desktopScreens ()
	{
		QFETCH (bool, isVirtual);
		QFETCH (int, windows);

		const auto screens = std::make_shared<FakeScreens> ();
		screens->Virtual_ = isVirtual;
		// A separate manager, so the core's windows are left alone. Screens and arguments must be
		// set before Initialize, which decides by them how many windows to open.
		RootWindowsManager rwm;
		rwm.SetScreenInfo (screens);
		rwm.SetArguments ({ "velnor-qt5", "--desktop" });
		// Announced for this row alone, as an expected warning that does not come is a failure
		// too.
		if (!isVirtual)
			QTest::ignoreMessage (QtWarningMsg, QRegularExpression { "non-virtual desktops aren't supported" });
		rwm.Initialize ();

		QCOMPARE (rwm.GetWindowsCount (), windows);
		for (int i = 0; i < windows; ++i)
		{
			const auto window = rwm.GetMainWindow (i);
			QCOMPARE (window->windowFlags () & Qt::FramelessWindowHint, Qt::FramelessWindowHint);
			// One window fills the available area of its screen: window 1 starts at x = 800 and is
			// 800 by 570.
			QCOMPARE (window->geometry (), screens->GetAvailableGeometry (i));
		}

		// A secondary window is framed and reads the saved geometry.
		const auto secondary = rwm.OpenNewWindow ();
		QVERIFY (!(secondary->windowFlags () & Qt::FramelessWindowHint));
		rwm.DestroyWindows ();
	}

	// Pages of a plug-in go after its Release, before its library; the windows stay.
	void quitDestroysPagesBeforeUnload ()
	{
		Open (Plain);
		Open (Plain);
		// Pages destroyed in earlier tests are in the log as well and would spoil the count.
		qApp->setProperty ("velnor.fixture.log", {});
		Core::Instance ().Release ();

		const auto log = FixtureLog ();
		const auto release = log.indexOf ("tabs:release");
		QVERIFY (release >= 0);
		// Counts just the entries after the plug-in's release. A page destroyed too early would be
		// missing here, and one destroyed after the core's Release would not be logged yet, so
		// either way the number would fall below 2.
		QCOMPARE (log.mid (release + 1).filter ("tabs:page:dtor").size (), 2);
		QCOMPARE (RootWM_->GetWindowsCount (), 1);
		QCOMPARE (Window (0)->GetTabWidget ()->WidgetCount (), 0);
	}
};

QTEST_MAIN (RootWindowsTest)
#include "rootwindowstest.moc"
