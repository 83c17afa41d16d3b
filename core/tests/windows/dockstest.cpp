#include <QtTest>
#include <QDockWidget>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QToolBar>
#include <core.h>
#include <interfaces/core/imwproxy.h>
#include <interfaces/interfaceids.h>
#include <plugins/coreinstanceobject.h>
#include <plugins/coreplugin2manager.h>
#include <tests/support/core/fakehostplugin.h>
#include <tests/support/core/faketabsplugin.h>
#include <tests/support/flushdeletes.h>
#include <windows/dockmanager.h>
#include <windows/docktoolbarmanager.h>
#include <windows/mainwindow.h>
#include <windows/mainwindowmenumanager.h>
#include <windows/rootwindowsmanager.h>
#include <windows/tabwidget.h>

using namespace Velnor;
using namespace Velnor::TestSupport;

namespace
{
	/** A sub-plug-in of the core that watches the dock hooks and may cancel them. */
	class DockHooks : public FakeHostPlugin
	{
		Q_OBJECT
	public:
		struct Call
		{
			QMainWindow *Window_;
			QObject *Object_;
			Qt::DockWidgetArea Area_;
		};
		QList<Call> Adding_;
		QList<Call> Removing_;
		QList<Call> BarShown_;
		QList<QDockWidget*> ViewToggled_;
		bool CancelBar_ = false;
		bool CancelView_ = false;

		using FakeHostPlugin::FakeHostPlugin;

		void Clear ()
		{
			Adding_.clear ();
			Removing_.clear ();
			BarShown_.clear ();
			ViewToggled_.clear ();
			CancelBar_ = false;
			CancelView_ = false;
		}
	public slots:
		void hookAddingDockAction (Velnor::IHookProxy_ptr proxy, QMainWindow *window,
				QAction *action, Qt::DockWidgetArea area)
		{
			// Cancelling changes nothing here.
			proxy->CancelDefault ();
			Adding_.append ({ window, action, area });
		}

		void hookRemovingDockAction (Velnor::IHookProxy_ptr proxy, QMainWindow *window,
				QAction *action, Qt::DockWidgetArea area)
		{
			proxy->CancelDefault ();
			Removing_.append ({ window, action, area });
		}

		void hookDockBarWillBeShown (Velnor::IHookProxy_ptr proxy, QMainWindow *window,
				QToolBar *bar, Qt::DockWidgetArea area)
		{
			BarShown_.append ({ window, bar, area });
			if (CancelBar_)
				proxy->CancelDefault ();
		}

		void hookDockWidgetActionVisToggled (Velnor::IHookProxy_ptr proxy, QMainWindow*,
				QDockWidget *dock, bool)
		{
			ViewToggled_ << dock;
			if (CancelView_)
				proxy->CancelDefault ();
		}
	};

	const QByteArray TabClass = "org.Velnor.Test.Docks";
}

class DocksTest : public QObject
{
	Q_OBJECT

	RootWindowsManager *RootWM_ = nullptr;
	DockManager *Docks_ = nullptr;
	FakeTabsPlugin Owner_ { "org.Velnor.Test.DockTabs", "Dock tabs" };
	DockHooks Hooks_ { "org.Velnor.Test.DockHooks" };
	QList<QPointer<QDockWidget>> MadeDocks_;
	QList<QPointer<FakeTab>> MadeTabs_;
	int Preferred_ = -1;

	MainWindow* Window (int index) const
	{
		return static_cast<MainWindow*> (RootWM_->GetMainWindow (index));
	}

	QToolBar* Bar (int window, Qt::DockWidgetArea area) const
	{
		return Window (window)->GetDockToolbar (area);
	}

	QMenu* View (int window) const
	{
		return Window (window)->GetMenuManager ()->GetSubMenu (MainWindowMenuManager::Role::View);
	}

	FakeTab* OpenTab (const QString& name)
	{
		const auto tab = new FakeTab { MakeTabClass (TabClass, name), &Owner_ };
		tab->setObjectName (name);
		MadeTabs_ << tab;
		RootWM_->add (name, tab);
		return tab;
	}

	void MakeCurrent (QWidget *tab)
	{
		RootWM_->bringToFront (tab);
		Settle ();
	}

	// The docks are added through the proxy of window 0, whichever window is preferred.
	QDockWidget* AddDock (const QString& title, Qt::DockWidgetArea area, QWidget *tab = nullptr)
	{
		const auto dock = new QDockWidget { title };
		dock->setObjectName (title);
		dock->setWidget (new QLabel { title });
		MadeDocks_ << dock;
		const auto proxy = RootWM_->GetMWProxy (0);
		proxy->AddDockWidget (area, dock);
		if (tab)
			proxy->AssociateDockWidget (dock, tab);
		Settle ();
		return dock;
	}

	static void Settle ()
	{
		QTest::qWait (20);
	}

	static QStringList Visible (const QList<QDockWidget*>& docks)
	{
		QStringList result;
		for (const auto dock : docks)
			if (dock->isVisible ())
				result << dock->objectName ();
		return result;
	}

	static QStringList Titles (const QToolBar *bar)
	{
		QStringList result;
		for (const auto action : bar->actions ())
			result << action->text ();
		return result;
	}
private slots:
	void initTestCase ()
	{
		auto& core = Core::Instance ();
		RootWM_ = core.GetRootWindowsManager ();
		Docks_ = core.GetDockManager ();
		RootWM_->Initialize ();
		Window (0)->showMain ();

		Hooks_.Classes_ = { VELNOR_PLUGINCLASS_CORE };
		core.GetCoreInstanceObject ()->GetCorePlugin2Manager ()->AddPlugin (&Hooks_);

		// The window for new docks is chosen by the test.
		connect (RootWM_,
				qOverload<IHookProxy_ptr> (&RootWindowsManager::hookGetPreferredWindowIndex),
				this,
				[this] (IHookProxy_ptr proxy)
				{
					if (Preferred_ < 0)
						return;
					proxy->CancelDefault ();
					proxy->SetReturnValue (Preferred_);
				});
	}

	// At quit the windows go while the application is there, with the docks still in them.
	void cleanupTestCase ()
	{
		RootWM_->OpenNewWindow ();
		const auto a = OpenTab ("A");
		QList<QPointer<QDockWidget>> docks;
		for (const auto window : { 0, 1 })
		{
			Preferred_ = window;
			docks << AddDock ("Free", Qt::LeftDockWidgetArea) << AddDock ("A's", Qt::LeftDockWidgetArea, a);
		}
		MadeDocks_.clear ();

		RootWM_->DestroyWindows ();
		for (const auto& dock : docks)
			QVERIFY (!dock);
		QVERIFY (Docks_->GetClosedDocks ().isEmpty ());
	}

	void cleanup ()
	{
		for (const auto& dock : MadeDocks_)
			delete dock;
		MadeDocks_.clear ();
		for (const auto& tab : MadeTabs_)
			if (tab)
			{
				RootWM_->remove (tab);
				delete tab;
			}
		MadeTabs_.clear ();
		for (int w = RootWM_->GetWindowsCount () - 1; w > 0; --w)
			RootWM_->WindowCloseRequested (Window (w));
		FlushDeletes ();
		Preferred_ = -1;
		Hooks_.Clear ();
		QVERIFY (Docks_->GetClosedDocks ().isEmpty ());
		QVERIFY (Docks_->GetWindowDocks (Window (0)).isEmpty ());
	}

	// The docks of one side take turns: the current tab's dock is the one shown.
	void docksFollowTheCurrentTab_data ()
	{
		QTest::addColumn<int> ("unboundArea");
		QTest::addColumn<QStringList> ("withA");
		QTest::addColumn<QStringList> ("withB");

		QTest::newRow ("unbound on the other side") << static_cast<int> (Qt::LeftDockWidgetArea)
				<< QStringList { "A's", "Free" } << QStringList { "B's", "Free" };
		QTest::newRow ("unbound on the same side") << static_cast<int> (Qt::RightDockWidgetArea)
				<< QStringList { "A's" } << QStringList { "B's" };
	}

	void docksFollowTheCurrentTab ()
	{
		QFETCH (int, unboundArea);
		QFETCH (QStringList, withA);
		QFETCH (QStringList, withB);

		const auto a = OpenTab ("A");
		const auto b = OpenTab ("B");
		const auto free = AddDock ("Free", static_cast<Qt::DockWidgetArea> (unboundArea));
		const auto ofA = AddDock ("A's", Qt::RightDockWidgetArea, a);
		const auto ofB = AddDock ("B's", Qt::RightDockWidgetArea, b);
		const QList<QDockWidget*> all { ofA, ofB, free };

		MakeCurrent (a);
		QCOMPARE (Visible (all), withA);
		MakeCurrent (b);
		QCOMPARE (Visible (all), withB);
		MakeCurrent (a);
		QCOMPARE (Visible (all), withA);

		// Only the shown tab's dock is on the right tool bar, after the unbound one.
		const auto right = Bar (0, Qt::RightDockWidgetArea);
		const auto expected = unboundArea == Qt::RightDockWidgetArea ?
				QStringList { "Free", "A's" } :
				QStringList { "A's" };
		QCOMPARE (Titles (right), expected);
		QCOMPARE (right->isVisible (), expected.size () > 1);
		QVERIFY (Docks_->GetClosedDocks ().isEmpty ());
	}

	// A show queued by a removal does not bring back a dock whose tab has stopped being current.
	void queuedShowSparesADockOfAnotherTab ()
	{
		const auto a = OpenTab ("A");
		const auto c = OpenTab ("C");
		MakeCurrent (a);
		const auto free = AddDock ("Free", Qt::RightDockWidgetArea);
		const auto ofA = AddDock ("A's", Qt::RightDockWidgetArea, a);
		const auto left = AddDock ("Left", Qt::LeftDockWidgetArea);
		QCOMPARE (Visible ({ free, ofA }), QStringList { "A's" });

		// Each side is to show its last dock, A's on the right; before that happens C becomes current.
		delete left;
		RootWM_->bringToFront (c);
		Settle ();
		QCOMPARE (Visible ({ free, ofA }), QStringList { "Free" });
		QCOMPARE (Titles (Bar (0, Qt::RightDockWidgetArea)), QStringList { "Free" });
	}

	// A dock closed by the user stays closed across tab changes until its action is checked.
	void closedDockStaysClosed ()
	{
		const auto a = OpenTab ("A");
		const auto b = OpenTab ("B");
		MakeCurrent (a);
		const auto ofA = AddDock ("A's", Qt::LeftDockWidgetArea, a);
		QVERIFY (ofA->isVisible ());

		ofA->close ();
		QVERIFY (Docks_->GetClosedDocks ().contains (ofA));
		MakeCurrent (b);
		MakeCurrent (a);
		QVERIFY (!ofA->isVisible ());
		QVERIFY (!Bar (0, Qt::LeftDockWidgetArea)->actions ().contains (ofA->toggleViewAction ()));

		// Checked again from the View menu.
		QVERIFY (View (0)->actions ().contains (ofA->toggleViewAction ()));
		ofA->toggleViewAction ()->trigger ();
		Settle ();
		QVERIFY (ofA->isVisible ());
		QVERIFY (!Docks_->GetClosedDocks ().contains (ofA));
		QVERIFY (Bar (0, Qt::LeftDockWidgetArea)->actions ().contains (ofA->toggleViewAction ()));

		// Shown by a plug-in, hidden by it: closed as well.
		RootWM_->GetMWProxy (0)->SetDockWidgetVisibility (ofA, false);
		QVERIFY (Docks_->GetClosedDocks ().contains (ofA));
		MakeCurrent (b);
		MakeCurrent (a);
		QVERIFY (!ofA->isVisible ());
		RootWM_->GetMWProxy (0)->SetDockWidgetVisibility (ofA, true);
		QVERIFY (ofA->isVisible ());
		QVERIFY (Docks_->GetClosedDocks ().isEmpty ());
	}

	void dockOfATabInNoWindowIsHidden ()
	{
		FakeTab loose { MakeTabClass (TabClass, "Loose"), &Owner_ };
		const auto dock = AddDock ("Loose's", Qt::LeftDockWidgetArea);
		QVERIFY (dock->isVisible ());
		RootWM_->GetMWProxy (0)->AssociateDockWidget (dock, &loose);
		QVERIFY (!dock->isVisible ());
		QVERIFY (!Docks_->GetClosedDocks ().contains (dock));
	}

	// A bound dock goes with its tab to the same side of the other window, and as wide.
	void docksMoveWithTheirTab ()
	{
		const auto a = OpenTab ("A");
		OpenTab ("B");
		MakeCurrent (a);
		const auto ofA = AddDock ("A's", Qt::LeftDockWidgetArea, a);
		const auto free = AddDock ("Free", Qt::RightDockWidgetArea);
		const auto minWidth = ofA->minimumWidth ();
		const auto maxWidth = ofA->maximumWidth ();
		Window (0)->resizeDocks ({ ofA }, { 300 }, Qt::Horizontal);
		Settle ();
		QCOMPARE (ofA->width (), 300);

		RootWM_->MoveTabToNewWindow (RootWM_->GetTabWidget (0)->IndexOf (a), 0);
		Settle ();
		QCOMPARE (RootWM_->GetWindowForTab (a), 1);
		QCOMPARE (ofA->window (), Window (1));
		QCOMPARE (Window (1)->dockWidgetArea (ofA), Qt::LeftDockWidgetArea);
		QVERIFY (ofA->isVisible ());
		QCOMPARE (ofA->width (), 300);
		QCOMPARE (Docks_->GetWindowDocks (Window (1)), QSet<QDockWidget*> { ofA });
		QVERIFY (Bar (1, Qt::LeftDockWidgetArea)->actions ().contains (ofA->toggleViewAction ()));
		QVERIFY (!Bar (0, Qt::LeftDockWidgetArea)->actions ().contains (ofA->toggleViewAction ()));

		// Once the layout has settled the dock may be resized again.
		QCOMPARE (ofA->minimumWidth (), minWidth);
		QCOMPARE (ofA->maximumWidth (), maxWidth);
		Window (1)->resizeDocks ({ ofA }, { 200 }, Qt::Horizontal);
		Settle ();
		QCOMPARE (ofA->width (), 200);

		QCOMPARE (free->window (), Window (0));
		QVERIFY (free->isVisible ());
	}

	// A dock bound to a tab of another window than the preferred one goes to its tab.
	void boundDockJoinsItsTabsWindow ()
	{
		const auto a = OpenTab ("A");
		const auto b = OpenTab ("B");
		OpenTab ("X");
		RootWM_->MoveTabToNewWindow (RootWM_->GetTabWidget (0)->IndexOf (a), 0);
		RootWM_->MoveTabToExistingWindow (RootWM_->GetTabWidget (0)->IndexOf (b), 0, 1);
		QCOMPARE (RootWM_->GetWindowForTab (b), 1);
		MakeCurrent (a);

		Preferred_ = 0;
		const auto ofA = AddDock ("A's", Qt::RightDockWidgetArea, a);
		QCOMPARE (ofA->window (), Window (1));
		QCOMPARE (Window (1)->dockWidgetArea (ofA), Qt::RightDockWidgetArea);
		QVERIFY (ofA->isVisible ());
		QVERIFY (Bar (1, Qt::RightDockWidgetArea)->actions ().contains (ofA->toggleViewAction ()));
		QVERIFY (!Bar (0, Qt::RightDockWidgetArea)->actions ().contains (ofA->toggleViewAction ()));

		MakeCurrent (b);
		QVERIFY (!ofA->isVisible ());
		MakeCurrent (a);
		QVERIFY (ofA->isVisible ());
	}

	// A dock that was never hidden keeps the width the layout gives it.
	void newDockKeepsItsLayoutWidth ()
	{
		QDockWidget plain { "Plain" };
		plain.setWidget (new QLabel { "Plain" });
		Window (0)->addDockWidget (Qt::LeftDockWidgetArea, &plain);
		Settle ();
		const auto dock = AddDock ("Fresh", Qt::LeftDockWidgetArea);
		QCOMPARE (dock->minimumWidth (), plain.minimumWidth ());
		QCOMPARE (dock->maximumWidth (), plain.maximumWidth ());
		QCOMPARE (dock->width (), plain.width ());
		Window (0)->removeDockWidget (&plain);
	}

	// Closing a window moves its docks to window 0, to the same side; none is lost.
	void closingAWindowKeepsItsDocks_data ()
	{
		QTest::addColumn<int> ("area");
		QTest::addColumn<bool> ("floating");

		QTest::newRow ("left") << static_cast<int> (Qt::LeftDockWidgetArea) << false;
		QTest::newRow ("bottom") << static_cast<int> (Qt::BottomDockWidgetArea) << false;
		QTest::newRow ("floating") << static_cast<int> (Qt::RightDockWidgetArea) << true;
	}

	void closingAWindowKeepsItsDocks ()
	{
		QFETCH (int, area);
		QFETCH (bool, floating);

		RootWM_->OpenNewWindow ();
		Preferred_ = 1;
		const auto other = AddDock ("Other", Qt::TopDockWidgetArea);
		const QPointer<QDockWidget> dock = AddDock ("Moved", static_cast<Qt::DockWidgetArea> (area));
		QCOMPARE (dock->window (), Window (1));
		if (floating)
		{
			dock->setFloating (true);
			Settle ();
		}

		RootWM_->WindowCloseRequested (Window (1));
		FlushDeletes ();
		QCOMPARE (RootWM_->GetWindowsCount (), 1);
		QVERIFY (dock);
		QVERIFY (other);
		QCOMPARE (dock->parentWidget (), Window (0));
		QCOMPARE (Window (0)->dockWidgetArea (dock), static_cast<Qt::DockWidgetArea> (area));
		QCOMPARE (Docks_->GetWindowDocks (Window (0)), (QSet<QDockWidget*> { dock, other }));
		QCOMPARE (Window (0)->dockWidgetArea (other), Qt::TopDockWidgetArea);

		// They were shown, and the user closed neither.
		QVERIFY (dock->isVisible ());
		QVERIFY (other->isVisible ());
		QVERIFY (Bar (0, static_cast<Qt::DockWidgetArea> (area))->actions ().contains (dock->toggleViewAction ()));
	}

	// The tool bar of a side is shown from two actions on, unless a plug-in objects.
	void toolbarShownFromTwoDocks_data ()
	{
		QTest::addColumn<bool> ("cancel");

		QTest::newRow ("shown") << false;
		QTest::newRow ("cancelled") << true;
	}

	void toolbarShownFromTwoDocks ()
	{
		QFETCH (bool, cancel);
		Hooks_.CancelBar_ = cancel;

		const auto right = Bar (0, Qt::RightDockWidgetArea);
		const auto first = AddDock ("First", Qt::RightDockWidgetArea);
		QCOMPARE (Titles (right), QStringList { "First" });
		QVERIFY (!right->isVisible ());
		QVERIFY (Hooks_.BarShown_.isEmpty ());
		QCOMPARE (Hooks_.Adding_.size (), 1);
		QCOMPARE (Hooks_.Adding_ [0].Window_, Window (0));
		QCOMPARE (Hooks_.Adding_ [0].Object_, first->toggleViewAction ());
		QCOMPARE (Hooks_.Adding_ [0].Area_, Qt::RightDockWidgetArea);

		const auto second = AddDock ("Second", Qt::RightDockWidgetArea);
		QCOMPARE (Titles (right), (QStringList { "First", "Second" }));
		QCOMPARE (right->isVisible (), !cancel);
		QCOMPARE (Hooks_.BarShown_.size (), 1);
		QCOMPARE (Hooks_.BarShown_ [0].Object_, right);
		QCOMPARE (Hooks_.BarShown_ [0].Area_, Qt::RightDockWidgetArea);

		// The buttons show icons only, whatever the window's style.
		QCOMPARE (right->toolButtonStyle (), Qt::ToolButtonIconOnly);
		QVERIFY (!right->isMovable ());
		QVERIFY (!right->isFloatable ());

		// The last one added is the one shown.
		QCOMPARE (Visible ({ first, second }), QStringList { "Second" });

		// Removing the last-but-one action hides the tool bar again.
		Hooks_.Removing_.clear ();
		const auto secondAction = second->toggleViewAction ();
		delete second;
		QCOMPARE (Titles (right), QStringList { "First" });
		QVERIFY (!right->isVisible ());
		QCOMPARE (Hooks_.Removing_.size (), 1);
		QCOMPARE (Hooks_.Removing_ [0].Object_, secondAction);
		QCOMPARE (Hooks_.Removing_ [0].Area_, Qt::RightDockWidgetArea);

		// The side's remaining dock comes back.
		Settle ();
		QVERIFY (first->isVisible ());
	}

	// Checking a dock's action hides the other docks of its side; they are not closed.
	void checkingADockHidesItsNeighbours ()
	{
		const auto first = AddDock ("First", Qt::LeftDockWidgetArea);
		const auto second = AddDock ("Second", Qt::LeftDockWidgetArea);
		const auto bottom = AddDock ("Bottom", Qt::BottomDockWidgetArea);
		QCOMPARE (Visible ({ first, second, bottom }), (QStringList { "Second", "Bottom" }));

		first->toggleViewAction ()->trigger ();
		Settle ();
		QCOMPARE (Visible ({ first, second, bottom }), (QStringList { "First", "Bottom" }));
		QVERIFY (Docks_->GetClosedDocks ().isEmpty ());
	}

	// After any removal each side shows the dock of its last action that is not closed.
	void removalShowsEachSidesLastDock ()
	{
		const auto left = AddDock ("Left", Qt::LeftDockWidgetArea);
		AddDock ("Left 2", Qt::LeftDockWidgetArea);
		const auto r1 = AddDock ("R1", Qt::RightDockWidgetArea);
		const auto r2 = AddDock ("R2", Qt::RightDockWidgetArea);
		const auto r3 = AddDock ("R3", Qt::RightDockWidgetArea);
		r1->toggleViewAction ()->trigger ();
		Settle ();
		QCOMPARE (Visible ({ r1, r2, r3 }), QStringList { "R1" });

		delete left;
		Settle ();
		QCOMPARE (Visible ({ r1, r2, r3 }), QStringList { "R3" });

		// A closed dock is passed over.
		r3->close ();
		r2->toggleViewAction ()->trigger ();
		r1->toggleViewAction ()->trigger ();
		Settle ();
		delete MadeDocks_ [1];
		Settle ();
		QCOMPARE (Visible ({ r1, r2, r3 }), QStringList { "R2" });
	}

	// A floating dock leaves the tool bars; docked again it joins the tool bar of its new side.
	void floatingDocksLeaveTheToolbars ()
	{
		const auto dock = AddDock ("Floater", Qt::RightDockWidgetArea);
		const auto action = dock->toggleViewAction ();
		QVERIFY (Bar (0, Qt::RightDockWidgetArea)->actions ().contains (action));

		dock->setFloating (true);
		Settle ();
		for (const auto area : { Qt::LeftDockWidgetArea, Qt::RightDockWidgetArea,
					Qt::TopDockWidgetArea, Qt::BottomDockWidgetArea })
			QVERIFY (!Bar (0, area)->actions ().contains (action));

		dock->setFloating (false);
		Settle ();
		QVERIFY (Bar (0, Qt::RightDockWidgetArea)->actions ().contains (action));

		Window (0)->addDockWidget (Qt::BottomDockWidgetArea, dock);
		Settle ();
		QVERIFY (Bar (0, Qt::BottomDockWidgetArea)->actions ().contains (action));
		QVERIFY (!Bar (0, Qt::RightDockWidgetArea)->actions ().contains (action));
	}

	void addingTwiceWarnsAndEmitsNothing ()
	{
		const auto dock = AddDock ("Twice", Qt::TopDockWidgetArea);
		Hooks_.Clear ();
		QTest::ignoreMessage (QtWarningMsg, QRegularExpression { "double-adding.*\"Twice\"" });
		Docks_->GetToolbarManager (Window (0))->AddDock (dock, Qt::TopDockWidgetArea);
		QVERIFY (Hooks_.Adding_.isEmpty ());
		QCOMPARE (Titles (Bar (0, Qt::TopDockWidgetArea)), QStringList { "Twice" });

		// No tool bar for no area.
		Docks_->GetToolbarManager (Window (0))->AddDock (dock, Qt::NoDockWidgetArea);
		QVERIFY (Hooks_.Adding_.isEmpty ());
	}

	// A plug-in may keep a dock's action out of the View menu, or in it.
	void viewActionHook ()
	{
		Hooks_.CancelView_ = true;
		const auto kept = AddDock ("Kept out", Qt::LeftDockWidgetArea);
		QCOMPARE (Hooks_.ViewToggled_, QList<QDockWidget*> { kept });
		QVERIFY (!View (0)->actions ().contains (kept->toggleViewAction ()));
		QVERIFY (kept->isVisible ());

		Hooks_.CancelView_ = false;
		const auto listed = AddDock ("Listed", Qt::RightDockWidgetArea);
		QVERIFY (View (0)->actions ().contains (listed->toggleViewAction ()));

		Hooks_.CancelView_ = true;
		RootWM_->GetMWProxy (0)->SetViewActionVisibility (listed, false);
		QVERIFY (View (0)->actions ().contains (listed->toggleViewAction ()));
		Hooks_.CancelView_ = false;
		RootWM_->GetMWProxy (0)->SetViewActionVisibility (listed, false);
		QVERIFY (!View (0)->actions ().contains (listed->toggleViewAction ()));
		QVERIFY (listed->isVisible ());
	}

	void unknownTogglerWarns ()
	{
		QAction stranger;
		connect (&stranger, SIGNAL (triggered (bool)), Docks_, SLOT (handleDockToggled (bool)));
		QTest::ignoreMessage (QtWarningMsg, QRegularExpression { "handleDockToggled.*unknown toggler" });
		stranger.trigger ();
		QVERIFY (Docks_->GetClosedDocks ().isEmpty ());
	}
};

QTEST_MAIN (DocksTest)
#include "dockstest.moc"
