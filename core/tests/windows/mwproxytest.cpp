/*
 * Checks the per-window proxies of a real root windows manager by their effect on two open
 * windows. The windows are made once in initTestCase and shared by the tests that follow, so
 * widgets lent to them are detached or destroyed before a test ends. A hook connected during the
 * setup answers the manager's question about the preferred window with Preferred_, which the dock
 * test sets for its rows.
 */
#include <QtTest>
#include <QDockWidget>
#include <QLabel>
#include <QMenu>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>
#include <core.h>
#include <interfaces/core/imwproxy.h>
#include <interfaces/interfaceids.h>
#include <plugins/coreproxy.h>
#include <tests/support/flushdeletes.h>
#include <windows/dockmanager.h>
#include <windows/mainwindow.h>
#include <windows/mainwindowmenumanager.h>
#include <windows/mwproxy.h>
#include <windows/rootwindowsmanager.h>
#include <windows/tabwidget.h>

using namespace Velnor;

class MWProxyTest : public QObject
{
	Q_OBJECT

	RootWindowsManager *RootWM_ = nullptr;
	// Read by the hook at the moment it is asked, so a test changes the answer by assigning here,
	// without connecting again.
	int Preferred_ = -1;

	MainWindow* Window (int index) const
	{
		// The manager hands out a more general pointer; the cast relies on its windows being
		// MainWindow objects.
		return static_cast<MainWindow*> (RootWM_->GetMainWindow (index));
	}

	QMenu* View (int window) const
	{
		return Window (window)->GetMenuManager ()->GetSubMenu (MainWindowMenuManager::Role::View);
	}
private slots:
	void initTestCase ()
	{
		RootWM_ = Core::Instance ().GetRootWindowsManager ();
		RootWM_->Initialize ();
		Window (0)->showMain ();
		// Initialize has already made window 0, so this one gets index 1. The tests count on
		// exactly these two.
		RootWM_->OpenNewWindow ();

		connect (RootWM_,
				qOverload<IHookProxy_ptr> (&RootWindowsManager::hookGetPreferredWindowIndex),
				this,
				[this] (IHookProxy_ptr proxy)
				{
					// Without the cancellation the manager would go on to choose a window itself
					// and the return value would not count.
					proxy->CancelDefault ();
					proxy->SetReturnValue (Preferred_);
				});
	}

	void cleanupTestCase ()
	{
		RootWM_->DestroyWindows ();
	}

	void everyWindowHasItsProxy ()
	{
		const auto first = RootWM_->GetMWProxy (0);
		const auto second = RootWM_->GetMWProxy (1);
		QVERIFY (first && second && first != second);
		// One past the last window and one before the first: both must give null, not a
		// neighbour's proxy.
		QCOMPARE (RootWM_->GetMWProxy (2), nullptr);
		QCOMPARE (RootWM_->GetMWProxy (-1), nullptr);
		QCOMPARE (RootWM_->GetMWProxyObject (1)->GetMainWindow (), Window (1));

		// Plug-ins reach it through their core proxy and by interface casts.
		CoreProxy proxy;
		QCOMPARE (proxy.GetRootWindowsManager ()->GetMWProxy (1), second);
		const auto object = RootWM_->GetMWProxyObject (1);
		QCOMPARE (qobject_cast<IMWProxy*> (object), second);
		// qt_metacast returns a void pointer already adjusted to the interface, so a static cast
		// from it is right even where the interface lies at another address than the QObject.
		QCOMPARE (static_cast<IMWProxy*> (object->qt_metacast (VELNOR_IID_IMWPROXY)), second);
		QCOMPARE (static_cast<IMWProxy*> (object->qt_metacast ("IMWProxy")), second);
	}

	// A dock goes to the preferred window, whichever window's proxy is asked.
	void docksGoToThePreferredWindow_data ()
	{
		QTest::addColumn<int> ("proxy");
		QTest::addColumn<int> ("preferred");

		QTest::newRow ("other window's proxy") << 0 << 1;
		QTest::newRow ("own proxy") << 1 << 1;
		QTest::newRow ("back to the first") << 1 << 0;
	}

	void docksGoToThePreferredWindow ()
	{
		QFETCH (int, proxy);
		QFETCH (int, preferred);
		// Has to be set before AddDockWidget, which makes the manager ask the hook.
		Preferred_ = preferred;

		// Lives on the stack: its destructor takes it out of the window, so the next row starts
		// without it.
		QDockWidget dock { "Dock" };
		RootWM_->GetMWProxy (proxy)->AddDockWidget (Qt::LeftDockWidgetArea, &dock);
		QCOMPARE (dock.parentWidget (), Window (preferred));
		QCOMPARE (Window (preferred)->dockWidgetArea (&dock), Qt::LeftDockWidgetArea);
		QVERIFY (View (preferred)->actions ().contains (dock.toggleViewAction ()));
		// With two windows, 1 - preferred is the other one: 1 gives 0 and 0 gives 1.
		QVERIFY (!View (1 - preferred)->actions ().contains (dock.toggleViewAction ()));
		QVERIFY (Core::Instance ().GetDockManager ()->GetWindowDocks (Window (preferred)).contains (&dock));

		const QKeySequence sequence { "Ctrl+Shift+D" };
		// Goes through the proxy that did not add the dock. In the row "own proxy" the dock is
		// added by proxy 1 and the shortcut set by proxy 0.
		RootWM_->GetMWProxy (1 - proxy)->SetViewActionShortcut (&dock, sequence);
		QCOMPARE (dock.toggleViewAction ()->shortcut (), sequence);
	}

	void sideWidgets ()
	{
		const auto proxy = RootWM_->GetMWProxy (0);
		const auto splitter = Window (0)->GetMainSplitter ();
		QLabel first { "first" }, second { "second" }, right { "right" }, reserved { "reserved" };
		proxy->AddSideWidget (&first, IMWProxy::AreaLeft);
		proxy->AddSideWidget (&second, IMWProxy::AreaLeft);
		proxy->AddSideWidget (&right, IMWProxy::AreaRight);
		// Must be announced before the call that warns; the test also fails if the warning never
		// comes.
		QTest::ignoreMessage (QtWarningMsg, QRegularExpression { "AddSideWidget.*not implemented yet" });
		proxy->AddSideWidget (&reserved, IMWProxy::AreaReserved);
		proxy->AddSideWidget (&reserved, static_cast<IMWProxy::WidgetArea> (7));

		// Three labels and the tab widget. A left widget goes in at index 0, so the second pushes
		// the first to 1 and the tab widget to 2, while the right one is appended at 3.
		QCOMPARE (splitter->count (), 4);
		QCOMPARE (splitter->widget (0), &second);
		QCOMPARE (splitter->widget (1), &first);
		QCOMPARE (splitter->widget (2), Window (0)->GetTabWidget ());
		QCOMPARE (splitter->widget (3), &right);
		QCOMPARE (reserved.parentWidget (), nullptr);

		// Leaves the splitter with the tab widget alone again.
		for (const auto widget : { &first, &second, &right })
			widget->setParent (nullptr);
	}

	void toolbars ()
	{
		QToolBar bar { "Bar" };
		RootWM_->GetMWProxy (1)->AddToolbar (&bar, Qt::BottomToolBarArea);
		QCOMPARE (bar.parentWidget (), Window (1));
		QCOMPARE (Window (1)->toolBarArea (&bar), Qt::BottomToolBarArea);
		// Removing takes the bar out of the layout and hides it but keeps the window as its
		// parent, hence the separate setParent.
		Window (1)->removeToolBar (&bar);
		bar.setParent (nullptr);
	}

	void windowVisibility ()
	{
		const auto proxy = RootWM_->GetMWProxy (1);
		const auto window = Window (1);
		QVERIFY (window->isVisible ());

		proxy->ToggleVisibility ();
		QVERIFY (!window->isVisible ());
		proxy->ToggleVisibility ();
		QVERIFY (window->isVisible ());

		// Qt counts a minimized window as visible, so isVisible alone would pass even if ShowMain
		// did nothing; isMinimized is the check that matters.
		window->showMinimized ();
		proxy->ShowMain ();
		QVERIFY (window->isVisible ());
		QVERIFY (!window->isMinimized ());
	}

	void mainMenu ()
	{
		const auto proxy = RootWM_->GetMWProxy (1);
		const auto menu = proxy->GetMainMenu ();
		QCOMPARE (menu, Window (1)->GetMenuManager ()->GetMenu ());

		QToolButton *button = nullptr;
		// The button is recognized by the menu it carries, as it has no accessor here.
		for (const auto candidate : Window (1)->findChildren<QToolButton*> ())
			if (candidate->menu () == menu)
				button = candidate;
		QVERIFY (button);
		QVERIFY (button->isVisible ());
		proxy->HideMainMenu ();
		// Polls while events are processed, so the button may also disappear a little after the
		// call.
		QTRY_VERIFY (!button->isVisible ());
		// The other window keeps its button.
		QVERIFY (RootWM_->GetMWProxy (0)->GetMainMenu () != menu);
	}
};

// Supplies a main function with a QApplication, which the widgets need. The moc file is included
// below because the class with Q_OBJECT is defined in this source file.
QTEST_MAIN (MWProxyTest)
#include "mwproxytest.moc"
