/*
 * Drives SeparateTabWidget, alone and under a TabManager, with stub pages, and checks indexes,
 * texts and toolbar parents. The tab bar is expected to hold one tab more than there are pages,
 * the pseudo-tab at its end, so its count is one above WidgetCount. Settings live in the
 * process-wide XmlSettingsManager, so a test that depends on one sets it first. Local pages are
 * declared after the widget and therefore die before it, which is why tests take them out at the
 * end.
 */
#include <memory>
#include <vector>
#include <QtTest>
#include <QToolBar>
#include <interfaces/ihavetabs.h>
#include <shell/xmlsettingsmanager.h>
#include <util/xpc/defaulthookproxy.h>
#include <windows/tabbar.h>
#include <windows/tabmanager.h>
#include <windows/tabwidget.h>

using namespace Velnor;

namespace
{
	// Stub tab with its toolbar, menus and removal count as public fields: a test sets what the
	// widget gets to see and reads back what was asked of the page.
	class Page : public QWidget
			   , public ITabWidget
	{
		Q_OBJECT
		Q_INTERFACES (Velnor::ITabWidget)
	public:
		QToolBar *ToolBar_ = nullptr;
		QMap<QString, QList<QAction*>> Menus_;
		int Removes_ = 0;

		TabClassInfo GetTabClassInfo () const override
		{
			return { "test.page", "Page", {}, {}, 0, OpenOnRequest };
		}
		QObject* GetOwnerPlugin () const override { return nullptr; }
		// Only counts the request and leaves the tab where it is, like a plug-in that ignores it;
		// managerRotatesAndCloses relies on that.
		void Remove () override { ++Removes_; }
		QToolBar* GetToolBar () const override { return ToolBar_; }
		QMap<QString, QList<QAction*>> GetWindowMenus () const override { return Menus_; }
	};

	// Fits both hookTabIsRemoving and hookTabSetText, which pass a proxy and two ints. The ints
	// are ignored because the default is cancelled whatever the tab.
	void Cancel (IHookProxy_ptr proxy, int, int)
	{
		proxy->CancelDefault ();
	}
}

class TabWidgetTest : public QObject
{
	Q_OBJECT
private slots:
	void addingAndInserting ()
	{
		SeparateTabWidget tw;
		Page a, b, c, d;
		QCOMPARE (tw.AddTab (&a, "A"), 0);
		QCOMPARE (tw.GetTabBar ()->count (), 2);
		QCOMPARE (tw.CurrentIndex (), 0);
		// A page already held and a null page are both refused with -1 and add nothing: the bar
		// count of 5 below is four pages plus the pseudo-tab.
		QCOMPARE (tw.AddTab (&a, "A"), -1);
		QCOMPARE (tw.AddTab (nullptr, "none"), -1);

		tw.AddTab (&b, "B");
		tw.AddTab (&c, "C");
		// Index 100 lies past the end and is expected to be cut to 3, the place after A, B and C
		// but before the pseudo-tab.
		QCOMPARE (tw.InsertTab (100, &d, "D"), 3);
		QCOMPARE (tw.GetTabBar ()->count (), 5);
		QCOMPARE (tw.Widget (3), &d);
		QCOMPARE (tw.Widget (7), nullptr);
		QCOMPARE (tw.TabText (7), QString {});

		// Four pages take 0 to 3, so 4 is the pseudo-tab and the selection has to fall back to
		// page 3.
		tw.setCurrentTab (4);
		QCOMPARE (tw.CurrentIndex (), 3);
		QCOMPARE (tw.CurrentWidget (), &d);

		// Runs backwards so that a removal does not shift the indexes still to be visited.
		for (int i = 3; i >= 0; --i)
			tw.RemoveTab (i);
	}

	void removingPicksTheNextTab_data ()
	{
		QTest::addColumn<QString> ("behaviour");
		QTest::addColumn<int> ("current");
		QTest::addColumn<int> ("removed");
		QTest::addColumn<QString> ("expected");

		// C is current and closes with nothing behind it, so even NextIndex has to turn back to B.
		QTest::newRow ("next, last") << "NextIndex" << 2 << 2 << "B";
		// A has no tab before it, so PreviousIndex has to move on to B.
		QTest::newRow ("previous, first") << "PreviousIndex" << 0 << 0 << "B";
		// Closing A must leave C selected although its index drops from 2 to 1.
		QTest::newRow ("other tab") << "NextIndex" << 2 << 0 << "C";
	}

	void removingPicksTheNextTab ()
	{
		QFETCH (QString, behaviour);
		QFETCH (int, current);
		QFETCH (int, removed);
		QFETCH (QString, expected);

		XmlSettingsManager::Instance ().setProperty ("SelectionBehavior", behaviour);
		SeparateTabWidget tw;
		Page a, b, c;
		a.setObjectName ("A");
		b.setObjectName ("B");
		c.setObjectName ("C");
		tw.AddTab (&a, "A");
		tw.AddTab (&b, "B");
		tw.AddTab (&c, "C");
		tw.setCurrentTab (current);
		tw.RemoveTab (removed);
		QCOMPARE (tw.CurrentWidget ()->objectName (), expected);
		// IndexOf has to give exactly 0 here; -1 for an unknown page is non-zero and fails the
		// check as well.
		QVERIFY (!tw.IndexOf (tw.Widget (0)));
		while (tw.WidgetCount ())
			tw.RemoveTab (0);
	}

	void removingHookCancels ()
	{
		SeparateTabWidget tw;
		Page a;
		tw.AddTab (&a, "A");
		connect (&tw, &SeparateTabWidget::hookTabIsRemoving, &Cancel);
		tw.RemoveTab (0);
		QCOMPARE (tw.WidgetCount (), 1);
		QCOMPARE (tw.TabText (0), QString { "A" });
		QCOMPARE (a.parentWidget () != nullptr, true);
		// The null receiver and method drop every connection of this signal, so the same RemoveTab
		// call now goes through and the page loses its parent.
		disconnect (&tw, &SeparateTabWidget::hookTabIsRemoving, nullptr, nullptr);
		tw.RemoveTab (0);
		QCOMPARE (a.parentWidget (), nullptr);
	}

	void texts ()
	{
		SeparateTabWidget tw;
		Page a;
		tw.AddTab (&a, "A");
		tw.SetTabText (0, "Tom & Jerry");
		// Qt reads a single & in a tab label as a shortcut mark, so the bar holds it doubled while
		// TabText and the tooltip keep the plain text.
		QCOMPARE (tw.GetTabBar ()->tabText (0), QString { "Tom && Jerry" });
		QCOMPARE (tw.TabToolTip (0), QString { "Tom & Jerry" });
		QCOMPARE (tw.TabText (0), QString { "Tom & Jerry" });

		// An empty text blanks the label on the bar only; TabText goes on giving the last real
		// text.
		tw.SetTabText (0, {});
		QCOMPARE (tw.GetTabBar ()->tabText (0), QString {});
		QCOMPARE (tw.TabText (0), QString { "Tom & Jerry" });

		connect (&tw, &SeparateTabWidget::hookTabSetText, &Cancel);
		tw.SetTabText (0, "Other");
		QCOMPARE (tw.TabText (0), QString { "Tom & Jerry" });
		tw.RemoveTab (0);
	}

	// The shown-bar record goes with its tab; an unrecorded bar keeps its parent.
	void toolBarKeepsItsOwner ()
	{
		SeparateTabWidget tw;
		TabManager tm { &tw, nullptr, nullptr, &tw };
		Page a, b;
		a.ToolBar_ = new QToolBar { &a };
		b.ToolBar_ = new QToolBar { &b };
		tw.AddTab (&a, "A");
		tw.AddTab (&b, "B");
		tw.setCurrentTab (1);
		QCOMPARE (tw.GetShownToolBar (), b.ToolBar_);
		// A shown bar is a child of the tab widget. It has to return to its page on hiding, since
		// a Qt parent deletes its children and the bar would otherwise die with the wrong owner.
		QCOMPARE (b.ToolBar_->parentWidget (), &tw);

		tw.RemoveTab (1);
		QCOMPARE (b.ToolBar_->parentWidget (), &b);
		QCOMPARE (tw.GetShownToolBar (), a.ToolBar_);

		tw.setCurrentTab (0);
		const auto shown = tw.GetShownToolBar ();
		tw.HideTabToolBar (shown);
		QCOMPARE (shown->parentWidget (), &a);
		// Without a record nothing re-parents it.
		tw.HideTabToolBar (shown);
		QCOMPARE (shown->parentWidget (), &a);
		tw.RemoveTab (0);
		QCOMPARE (a.ToolBar_->parentWidget (), &a);
		QCOMPARE (tw.GetShownToolBar (), nullptr);
	}

	// Every way onto the pseudo-tab lands on the last tab; its bar still goes back to its page.
	void toolBarOwnerAfterThePseudoTab_data ()
	{
		QTest::addColumn<QString> ("trigger");

		QTest::newRow ("wheel") << "wheel";
		QTest::newRow ("arrow key") << "arrow key";
		QTest::newRow ("setCurrentTab (WidgetCount ())") << "setCurrentTab";
		QTest::newRow ("closing the last tab, no previous") << "close";
	}

	void toolBarOwnerAfterThePseudoTab ()
	{
		QFETCH (QString, trigger);

		XmlSettingsManager::Instance ().setProperty ("SelectionBehavior", "PreviousActive");
		SeparateTabWidget tw;
		TabManager tm { &tw, nullptr, nullptr, &tw };
		// The vector may grow while the tab widget holds raw page pointers, so each page has its
		// own allocation that never moves.
		std::vector<std::unique_ptr<Page>> pages;
		for (const auto name : { "A", "B", "C", "D" })
		{
			pages.push_back (std::make_unique<Page> ());
			pages.back ()->setObjectName (name);
			pages.back ()->ToolBar_ = new QToolBar { pages.back ().get () };
			tw.AddTab (pages.back ().get (), name);
		}
		tw.resize (600, 300);
		tw.show ();
		QVERIFY (QTest::qWaitForWindowExposed (&tw));

		const auto bar = tw.GetTabBar ();
		tw.setCurrentTab (3);
		if (trigger == "wheel")
		{
			// An angle delta of -120 is one notch, which in a QTabBar steps to the next tab: from
			// D at 3 to the pseudo-tab at 4.
			QWheelEvent wheel { bar->rect ().center (), bar->mapToGlobal (bar->rect ().center ()),
					{}, { 0, -120 }, Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false };
			QApplication::sendEvent (bar, &wheel);
		}
		else if (trigger == "arrow key")
			QTest::keyClick (bar, Qt::Key_Right);
		else if (trigger == "setCurrentTab")
			tw.setCurrentTab (tw.WidgetCount ());
		else
		{
			// A goes, and with it D's previous tab; then the current last tab D closes.
			tw.RemoveTab (0);
			// With A gone, B, C and D sit at 0 to 2, so index 2 is D.
			tw.RemoveTab (2);
		}

		const auto last = tw.Widget (tw.WidgetCount () - 1);
		QCOMPARE (tw.CurrentWidget (), last);
		QCOMPARE (tw.GetShownToolBar (), static_cast<Page*> (last)->ToolBar_);

		// Leaving the last tab must hand its bar back. The loop covers closed pages too, such as A
		// and D in the "close" row, because the vector still owns them.
		tw.setCurrentTab (0);
		for (const auto& page : pages)
			if (page.get () != tw.CurrentWidget ())
				QCOMPARE (page->ToolBar_->parentWidget (), page.get ());
		QCOMPARE (tw.GetShownToolBar (), static_cast<Page*> (tw.CurrentWidget ())->ToolBar_);

		while (tw.WidgetCount ())
			tw.RemoveTab (0);
		for (const auto& page : pages)
			QCOMPARE (page->ToolBar_->parentWidget (), page.get ());
	}

	void pageDestroyedUnderTheWidget ()
	{
		SeparateTabWidget tw;
		TabManager tm { &tw, nullptr, nullptr, &tw };
		// On the heap so that it can be deleted while still a tab; the widget and the manager both
		// have to forget it without a remove call.
		const auto a = new Page;
		Page b;
		tm.add ("A", a);
		tm.add ("B", &b);
		delete a;
		QCOMPARE (tw.WidgetCount (), 1);
		QCOMPARE (tw.GetTabBar ()->count (), 2);
		QCOMPARE (tw.TabText (0), QString { "B" });
		QCOMPARE (tm.GetTabNames (), QStringList { "B" });
		tm.remove (&b);
	}

	void managerRotatesAndCloses ()
	{
		XmlSettingsManager::Instance ().setProperty ("OpenTabNext", false);
		SeparateTabWidget tw;
		TabManager tm { &tw, nullptr, nullptr, &tw };
		Page pages [5];
		for (int i = 0; i < 5; ++i)
			tm.add (QString::number (i), &pages [i]);

		// Rotation wraps among the five pages, 4 to 0 and back to 4, and never stops on the
		// pseudo-tab at 5.
		tw.setCurrentTab (4);
		tm.rotateRight ();
		QCOMPARE (tw.CurrentIndex (), 0);
		tm.rotateLeft ();
		QCOMPARE (tw.CurrentIndex (), 4);

		// A middle click asks the tab, which stays when its plug-in ignores it.
		const auto bar = tw.GetTabBar ();
		bar->resize (800, 30);
		QTest::mouseClick (bar, Qt::MiddleButton, {}, bar->tabRect (1).center ());
		QCOMPARE (pages [1].Removes_, 1);
		QCOMPARE (tw.WidgetCount (), 5);

		for (auto& page : pages)
			tm.remove (&page);
		QCOMPARE (tm.GetTabNames (), QStringList {});
	}

	void openTabNext ()
	{
		XmlSettingsManager::Instance ().setProperty ("OpenTabNext", true);
		SeparateTabWidget tw;
		TabManager tm { &tw, nullptr, nullptr, &tw };
		Page a, b, c, d;
		tm.add ("A", &a);
		QCOMPARE (tm.GetTabNames (), QStringList { "A" });
		QCOMPARE (tw.IndexOf (&a), 0);
		tm.remove (&a);

		// Off while the row A, B, C is built, so that its order does not hang on which tab is
		// current.
		XmlSettingsManager::Instance ().setProperty ("OpenTabNext", false);
		tm.add ("A", &a);
		tm.add ("B", &b);
		tm.add ("C", &c);
		XmlSettingsManager::Instance ().setProperty ("OpenTabNext", true);
		// With B current at 1, D has to go in at 2, pushing C to 3, and must not take the
		// selection from B.
		tw.setCurrentTab (1);
		tm.add ("D", &d);
		QCOMPARE (tm.GetTabNames (), (QStringList { "A", "B", "D", "C" }));
		QCOMPARE (tw.IndexOf (&d), 2);
		QCOMPARE (tw.CurrentIndex (), 1);
		for (auto page : { &a, &b, &c, &d })
			tm.remove (page);
		// The setting outlives this test's widgets, so it is switched off again here.
		XmlSettingsManager::Instance ().setProperty ("OpenTabNext", false);
	}
};

QTEST_MAIN (TabWidgetTest)
#include "tabwidgettest.moc"
