/*
 * Checks SeparateTabBar alone and inside SeparateTabWidget: how tab widths are shared out, when
 * close buttons show, what the pseudo-tab after the last real tab does, and how drags leave, cross
 * and land on the bar. The drag tests use DragFixture, whose middle page logs each call it gets
 * from the bar. Drag data comes in two kinds, a tab's own with the action "reordering" and foreign
 * data, and most expectations turn on that difference. Hand-made events are sent to the bar, after
 * which the tests compare the tab order, the current tab, the accepted flag and the log.
 */
#include <memory>
#include <QDrag>
#include <QMimeData>
#include <QtTest>
#include <QToolButton>
#include <interfaces/idndtab.h>
#include <interfaces/ihavetabs.h>
#include <windows/tabbar.h>
#include <windows/tabwidget.h>

using namespace Velnor;

namespace
{
	// Data in this format counts as a moved tab only with the value "reordering"; the tests also
	// send "copying", which is treated like foreign data.
	const QString DragAction = "x-velnor/tab-drag-action";
	const QString TabClass = "x-velnor/tab-tabclass";

	// Lacks IDNDTab, so the bar has to manage without any drag data or handling from the page.
	class PlainPage : public QWidget
					, public ITabWidget
	{
		Q_OBJECT
		Q_INTERFACES (Velnor::ITabWidget)
	public:
		TabClassInfo GetTabClassInfo () const override
		{
			return { "test.page", "Page", {}, {}, 0, OpenOnRequest };
		}
		QObject* GetOwnerPlugin () const override { return nullptr; }
		void Remove () override {}
		QToolBar* GetToolBar () const override { return nullptr; }
	};

	/** A page with drag data of its own that records what the bar hands it. */
	class DNDPage : public PlainPage
				  , public IDNDTab
	{
		Q_OBJECT
		Q_INTERFACES (Velnor::IDNDTab)
	public:
		QStringList Calls_;
		// Holds the formats of the latest event only, while Calls_ keeps adding up.
		QStringList SeenFormats_;

		void FillMimeData (QMimeData *data) override
		{
			Calls_ << "fill";
			data->setData ("x-test/page", "page data");
		}

		// QDragEnterEvent derives from QDragMoveEvent, so this one handler serves both, and a mere
		// move is logged as "enter" too.
		void HandleDragEnter (QDragMoveEvent *event) override
		{
			Calls_ << "enter";
			SeenFormats_ = event->mimeData ()->formats ();
			// The page itself accepts the event; over a plain page nobody does this for foreign
			// data.
			event->acceptProposedAction ();
		}

		void HandleDrop (QDropEvent *event) override
		{
			Calls_ << "drop";
			SeenFormats_ = event->mimeData ()->formats ();
			event->acceptProposedAction ();
		}
	};

	/** A shown tab widget with a plain page, a page with drag data and another plain page. */
	struct DragFixture
	{
		SeparateTabWidget Tabs_;
		PlainPage First_;
		DNDPage Dnd_;
		PlainPage Last_;

		DragFixture ()
		{
			// The pages get the indexes 0, 1 and 2, which puts the pseudo-tab at 3.
			Tabs_.AddTab (&First_, "First");
			Tabs_.AddTab (&Dnd_, "Dragged");
			Tabs_.AddTab (&Last_, "Last");
			Tabs_.resize (600, 200);
			Tabs_.show ();
		}

		// The pages are members and not heap objects, so they leave the tab widget before any of
		// them is destroyed.
		~DragFixture ()
		{
			while (Tabs_.WidgetCount ())
				Tabs_.RemoveTab (0);
		}

		SeparateTabBar* Bar () const
		{
			return Tabs_.GetTabBar ();
		}

		// In the bar's own coordinates, as its events need them. Index 3 gives the middle of the
		// pseudo-tab.
		QPoint Center (int index) const
		{
			return Bar ()->tabRect (index).center ();
		}

		// Drag events go straight to the bar: outside a real drag the application routes them nowhere.
		void Deliver (QEvent *event) const
		{
			// event() is protected in the widget classes but public in QObject. The call is
			// virtual, so the bar's own handler still runs.
			static_cast<QObject*> (Bar ())->event (event);
		}
	};

	// The caller keeps the result until the event has been delivered, since the event holds just a
	// raw pointer to it.
	std::unique_ptr<QMimeData> TabDragData (const QByteArray& action = "reordering")
	{
		auto data = std::make_unique<QMimeData> ();
		data->setData (DragAction, action);
		data->setData (TabClass, "test.page");
		return data;
	}

	std::unique_ptr<QMimeData> FileData ()
	{
		auto data = std::make_unique<QMimeData> ();
		// Only the URL matters; the file need not exist.
		data->setUrls ({ QUrl::fromLocalFile ("/tmp/some file.txt") });
		return data;
	}
}

class TabBarTest : public QObject
{
	Q_OBJECT
private slots:
	void fitsWidths_data ()
	{
		QTest::addColumn<QVector<int>> ("wanted");
		QTest::addColumn<int> ("barWidth");
		QTest::addColumn<int> ("pseudoWidth");
		QTest::addColumn<QVector<int>> ("fitted");

		QTest::newRow ("room for all") << QVector<int> (5, 100) << 1000 << 40 << QVector<int> (5, 100);
		// The pseudo-tab's width comes off first: (800 - 40) / 10 = 76 for each tab.
		QTest::newRow ("fair share") << QVector<int> (10, 150) << 800 << 40 << QVector<int> (10, 76);
		// No tab gets more than a quarter of the bar, 1000 / 4 = 250, even with room to spare; the
		// one that wants 50 keeps 50.
		QTest::newRow ("quarter cap") << QVector<int> { 400, 50 } << 1000 << 40 << QVector<int> { 250, 50 };
		// The tab that wants 30 keeps it. The others could share (400 - 40 - 30) / 2 = 165 each,
		// but the quarter cap of 400 / 4 holds them to 100.
		QTest::newRow ("small keep theirs") << QVector<int> { 30, 200, 200 } << 400 << 40 << QVector<int> { 30, 100, 100 };
		QTest::newRow ("no tabs") << QVector<int> {} << 500 << 40 << QVector<int> {};
	}

	void fitsWidths ()
	{
		QFETCH (QVector<int>, wanted);
		QFETCH (int, barWidth);
		QFETCH (int, pseudoWidth);
		QFETCH (QVector<int>, fitted);
		QCOMPARE (SeparateTabBar::FitTabWidths (wanted, barWidth, pseudoWidth), fitted);
	}

	void closeButtonThresholds_data ()
	{
		QTest::addColumn<bool> ("current");
		QTest::addColumn<int> ("width");
		QTest::addColumn<bool> ("shown");

		// With a button 16 wide the limit is 2.5 * 16 = 40, and a tab must be wider than that: 40
		// fails and 41 passes. The current tab shows its button even at 10.
		QTest::newRow ("40 not current") << false << 40 << false;
		QTest::newRow ("40 current") << true << 40 << true;
		QTest::newRow ("41 not current") << false << 41 << true;
		QTest::newRow ("10 current") << true << 10 << true;
	}

	void closeButtonThresholds ()
	{
		QFETCH (bool, current);
		QFETCH (int, width);
		QFETCH (bool, shown);
		QCOMPARE (SeparateTabBar::IsCloseButtonShown (current, width, 16), shown);
	}

	void barAppliesTheThresholds ()
	{
		// The bar is never shown, so isVisible() would be false for every button; the test asks
		// isHidden() instead.
		SeparateTabBar bar;
		bar.resize (200, 30);
		// count() includes the pseudo-tab, so count() - 1 inserts just before it and keeps it
		// last.
		for (int i = 0; i < 6; ++i)
			bar.insertTab (bar.count () - 1, QString { "A rather long tab text %1" }.arg (i));
		const auto side = bar.GetCloseButtonPosition ();
		for (int i = 0; i < 6; ++i)
		{
			const auto button = new QToolButton;
			button->setFixedWidth (16);
			bar.SetTabClosable (i, true, button);
		}
		bar.setCurrentIndex (2);
		bar.toggleCloseButtons ();

		// 200 wide: a share of about 25 each, under 2.5 buttons.
		for (int i = 0; i < 6; ++i)
			QCOMPARE (!bar.tabButton (i, side)->isHidden (), i == 2);
		// Index 6 is the pseudo-tab, which has no close button.
		QCOMPARE (bar.tabButton (6, side), nullptr);
	}

	void pseudoTabClicks ()
	{
		SeparateTabBar bar;
		bar.resize (600, 30);
		bar.insertTab (0, "One");
		bar.setCurrentIndex (0);
		bar.show ();
		QVERIFY (QTest::qWaitForWindowExposed (&bar));

		QSignalSpy add { &bar, &SeparateTabBar::addDefaultTab };
		// With one real tab at index 0 the pseudo-tab is at 1.
		const auto pseudo = bar.tabRect (1).center ();
		QTest::mouseClick (&bar, Qt::LeftButton, {}, pseudo);
		QCOMPARE (add.size (), 1);
		// The click asks for a new tab but must not make the pseudo-tab current.
		QCOMPARE (bar.currentIndex (), 0);

		QTest::mouseClick (&bar, Qt::MiddleButton, {}, pseudo);
		// Still one signal, as the middle button adds nothing.
		QCOMPARE (add.size (), 1);
	}

	// A drag that starts on a tab with a modifier held carries the page's data or the tab's.
	void dragOut_data ()
	{
		QTest::addColumn<int> ("tab");
		QTest::addColumn<int> ("modifiers");
		QTest::addColumn<QStringList> ("formats");
		QTest::addColumn<QStringList> ("pageCalls");

		const QStringList tabFormats { DragAction, TabClass };
		// Shift prefers the page's own data and falls back to the tab's for a plain page, and Alt
		// held with it changes nothing. Ctrl takes the tab's data even if the page has some, so
		// the page is not asked to fill any.
		QTest::newRow ("Shift, page with drag data") << 1 << static_cast<int> (Qt::ShiftModifier)
				<< QStringList { "x-test/page" } << QStringList { "fill" };
		QTest::newRow ("Shift+Alt, page with drag data") << 1 << static_cast<int> (Qt::ShiftModifier | Qt::AltModifier)
				<< QStringList { "x-test/page" } << QStringList { "fill" };
		QTest::newRow ("Ctrl, page with drag data") << 1 << static_cast<int> (Qt::ControlModifier)
				<< tabFormats << QStringList {};
		QTest::newRow ("Shift, plain page") << 0 << static_cast<int> (Qt::ShiftModifier)
				<< tabFormats << QStringList {};
		// Without a modifier the bar moves the tab itself and no QDrag is made.
		QTest::newRow ("no modifier: moved in the bar") << 1 << static_cast<int> (Qt::NoModifier)
				<< QStringList {} << QStringList {};
	}

	void dragOut ()
	{
		QFETCH (int, tab);
		QFETCH (int, modifiers);
		QFETCH (QStringList, formats);
		QFETCH (QStringList, pageCalls);

		DragFixture f;
		QVERIFY (QTest::qWaitForWindowExposed (&f.Tabs_));
		const auto mods = static_cast<Qt::KeyboardModifiers> (modifiers);
		const auto from = f.Center (tab);
		QTest::mousePress (f.Bar (), Qt::LeftButton, mods, from);

		// Moves straight down, past the distance at which a press turns into a drag.
		const auto to = from + QPoint { 0, QApplication::startDragDistance () + 5 };
		// A move reports no button as its cause; the held left button goes in the second argument
		// of the two.
		QMouseEvent move { QEvent::MouseMove, to, f.Bar ()->mapToGlobal (to), Qt::NoButton, Qt::LeftButton, mods };
		QApplication::sendEvent (f.Bar (), &move);

		// The bar's drag is deleted once the event loop runs again.
		const auto drag = f.Bar ()->findChild<QDrag*> ();
		QCOMPARE (f.Dnd_.Calls_, pageCalls);
		if (formats.isEmpty ())
		{
			QVERIFY (!drag);
			// Ends the press before the early return, as the last line of the test does for the
			// other rows.
			QTest::mouseRelease (f.Bar (), Qt::LeftButton, mods, to);
			return;
		}
		QVERIFY (drag);
		// The order counts too, and an extra format would fail the test.
		QCOMPARE (drag->mimeData ()->formats (), formats);
		if (formats.contains (DragAction))
		{
			QCOMPARE (drag->mimeData ()->data (DragAction), QByteArray { "reordering" });
			QCOMPARE (drag->mimeData ()->data (TabClass), QByteArray { "test.page" });
		}
		else
			QCOMPARE (drag->mimeData ()->data ("x-test/page"), QByteArray { "page data" });
		QCOMPARE (drag->supportedActions (), Qt::MoveAction);
		QVERIFY (!drag->pixmap ().isNull ());
		QTest::mouseRelease (f.Bar (), Qt::LeftButton, mods, to);
	}

	// Over a tab, foreign data makes it current and a page with drag data sees the drag.
	void dragOver_data ()
	{
		QTest::addColumn<QString> ("data");
		QTest::addColumn<int> ("over");
		QTest::addColumn<bool> ("enter");
		QTest::addColumn<int> ("current");
		QTest::addColumn<bool> ("accepted");
		QTest::addColumn<QStringList> ("pageCalls");

		// The fixture starts at tab 0, so an expected current tab of 0 means the drag did not
		// switch tabs.
		QTest::newRow ("file over the page with drag data") << "file" << 1 << true << 1 << true << QStringList { "enter" };
		QTest::newRow ("file entering over it") << "file" << 1 << false << 1 << true << QStringList { "enter" };
		// Foreign data switches to the plain page although nobody accepts the event.
		QTest::newRow ("file over a plain page") << "file" << 2 << false << 2 << false << QStringList {};
		// A dragged tab leaves the current tab alone, yet a page with drag handling still gets to
		// see it.
		QTest::newRow ("tab over the page with drag data") << "tab" << 1 << false << 0 << true << QStringList { "enter" };
		QTest::newRow ("tab over a plain page") << "tab" << 2 << false << 0 << true << QStringList {};
		QTest::newRow ("other drag action") << "other action" << 2 << false << 2 << false << QStringList {};
		QTest::newRow ("file over the pseudo-tab") << "file" << 3 << false << 0 << false << QStringList {};
	}

	void dragOver ()
	{
		QFETCH (QString, data);
		QFETCH (int, over);
		QFETCH (bool, enter);
		QFETCH (int, current);
		QFETCH (bool, accepted);
		QFETCH (QStringList, pageCalls);

		DragFixture f;
		QCOMPARE (f.Tabs_.CurrentIndex (), 0);
		const auto mime = data == "file" ? FileData () : TabDragData (data == "tab" ? "reordering" : "copying");
		if (enter)
		{
			QDragEnterEvent event { f.Center (over), Qt::MoveAction | Qt::CopyAction, mime.get (), Qt::LeftButton, {} };
			// Cleared by hand, so that an accepted event at the end is the handlers' doing.
			event.setAccepted (false);
			f.Deliver (&event);
			QCOMPARE (event.isAccepted (), accepted);
		}
		else
		{
			QDragMoveEvent event { f.Center (over), Qt::MoveAction | Qt::CopyAction, mime.get (), Qt::LeftButton, {} };
			event.setAccepted (false);
			f.Deliver (&event);
			QCOMPARE (event.isAccepted (), accepted);
		}
		QCOMPARE (f.Tabs_.CurrentIndex (), current);
		QCOMPARE (f.Dnd_.Calls_, pageCalls);
		if (!pageCalls.isEmpty ())
			QCOMPARE (f.Dnd_.SeenFormats_, mime->formats ());
	}

	// Tab data dropped on another tab moves the pressed tab there; other data goes to the page.
	void drop_data ()
	{
		QTest::addColumn<QString> ("data");
		QTest::addColumn<int> ("pressed");
		QTest::addColumn<int> ("onto");
		QTest::addColumn<QStringList> ("order");
		QTest::addColumn<bool> ("accepted");
		QTest::addColumn<QStringList> ("pageCalls");

		const QStringList unchanged { "First", "Dragged", "Last" };
		// The tab pressed at 0 takes index 2 and the others close up: First, Dragged, Last becomes
		// Dragged, Last, First.
		QTest::newRow ("tab onto another tab") << "tab" << 0 << 2
				<< QStringList { "Dragged", "Last", "First" } << true << QStringList {};
		QTest::newRow ("tab onto itself") << "tab" << 1 << 1 << unchanged << false << QStringList {};
		QTest::newRow ("tab onto the pseudo-tab") << "tab" << 0 << 3 << unchanged << false << QStringList {};
		QTest::newRow ("file onto the page with drag data") << "file" << 0 << 1 << unchanged << true << QStringList { "drop" };
		QTest::newRow ("file onto a plain page") << "file" << 0 << 2 << unchanged << false << QStringList {};
		// With another action the data is not a tab move, so the page gets it just as it gets a
		// file.
		QTest::newRow ("other drag action onto the page") << "other action" << 0 << 1 << unchanged << true << QStringList { "drop" };
	}

	void drop ()
	{
		QFETCH (QString, data);
		QFETCH (int, pressed);
		QFETCH (int, onto);
		QFETCH (QStringList, order);
		QFETCH (bool, accepted);
		QFETCH (QStringList, pageCalls);

		DragFixture f;
		QVERIFY (QTest::qWaitForWindowExposed (&f.Tabs_));
		// The drop data does not say which tab is meant; the bar goes by the tab pressed here,
		// even after the button is released.
		QTest::mousePress (f.Bar (), Qt::LeftButton, Qt::ControlModifier, f.Center (pressed));
		QTest::mouseRelease (f.Bar (), Qt::LeftButton, Qt::ControlModifier, f.Center (pressed));

		// Made after the press and release above, so it counts only what the drop emits.
		QSignalSpy released { f.Bar (), &SeparateTabBar::releasedMouseAfterMove };
		const auto mime = data == "file" ? FileData () : TabDragData (data == "tab" ? "reordering" : "copying");
		QDropEvent event { f.Center (onto), Qt::MoveAction | Qt::CopyAction, mime.get (), Qt::LeftButton, {} };
		event.setAccepted (false);
		f.Deliver (&event);

		QStringList texts;
		for (int i = 0; i < f.Tabs_.WidgetCount (); ++i)
		{
			texts << f.Tabs_.TabText (i);
			// Bar and tab widget each keep the texts, and a move has to change both in the same
			// way.
			QCOMPARE (f.Bar ()->tabText (i), f.Tabs_.TabText (i));
		}
		QCOMPARE (texts, order);
		// The page must travel with its text: it is at index 0 after the move and at 1 when
		// nothing moved.
		QCOMPARE (f.Tabs_.Widget (order.indexOf ("Dragged")), &f.Dnd_);
		QCOMPARE (event.isAccepted (), accepted);
		const QStringList unchanged { "First", "Dragged", "Last" };
		// The signal comes once for a real move and not at all when the order stays.
		QCOMPARE (released.size (), order == unchanged ? 0 : 1);
		QCOMPARE (f.Dnd_.Calls_, pageCalls);
	}
};

QTEST_MAIN (TabBarTest)
#include "tabbartest.moc"
