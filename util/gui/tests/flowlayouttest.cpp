/*
 * Checks how a flow layout breaks items into lines, sizes itself, picks its spacing and hands
 * items back. Items of a known size are added, the layout is given a rectangle, and the geometry
 * stored in the items is compared with positions worked out by hand. Most layouts here stand alone
 * without a widget, so fonts and real controls have no say in the numbers.
 */
#include <QtTest>
#include <QWidget>
#include <QWidgetItem>
#include <util/gui/flowlayout.h>

using namespace Velnor;

namespace
{
	/** A layout item of a fixed size. */
	class FixedItem : public QLayoutItem
	{
		const QSize Size_;
		QRect Geometry_;
	public:
		explicit FixedItem (const QSize& size)
		: Size_ { size }
		{
		}

		QSize sizeHint () const override { return Size_; }
		// Half of the hint, so that sizes () can tell which of the two the layout has used.
		QSize minimumSize () const override { return Size_ / 2; }
		QSize maximumSize () const override { return Size_; }
		Qt::Orientations expandingDirections () const override { return {}; }
		void setGeometry (const QRect& rect) override { Geometry_ = rect; }
		QRect geometry () const override { return Geometry_; }
		bool isEmpty () const override { return false; }
	};

	// The layout takes ownership of the item; the returned pointer is for looking at it while the
	// layout still holds it.
	FixedItem* Add (Util::FlowLayout& layout, int width, int height = 20)
	{
		const auto item = new FixedItem { { width, height } };
		layout.addItem (item);
		return item;
	}
}

class FlowLayoutTest : public QObject
{
	Q_OBJECT
private slots:
	void wraps_data ();
	void wraps ();
	void wideItemAlone ();
	void emptyLayout ();
	void sizes ();
	void spacingFromWidgetStyle ();
	void itemAccess ();
};

void FlowLayoutTest::wraps_data ()
{
	QTest::addColumn<int> ("width");
	QTest::addColumn<int> ("thirdX");
	QTest::addColumn<int> ("thirdY");
	QTest::addColumn<int> ("height");

	// Three items of 50 with gaps of 10 end at 170. A width of 170 is still too narrow: the third
	// item moves to y = 20 + 5 = 25 and the height becomes 45. One pixel more keeps it on the
	// first line at x = 120.
	QTest::newRow ("third ends on the last column") << 170 << 0 << 25 << 45;
	QTest::newRow ("three fit") << 171 << 120 << 0 << 20;
}

void FlowLayoutTest::wraps ()
{
	QFETCH (int, width);
	QFETCH (int, thirdX);
	QFETCH (int, thirdY);
	QFETCH (int, height);

	Util::FlowLayout layout { 0, 10, 5 };
	Add (layout, 50);
	const auto second = Add (layout, 50);
	const auto third = Add (layout, 50);

	QCOMPARE (layout.heightForWidth (width), height);
	// Asking for the height is a dry run and must not move the items.
	QCOMPARE (third->geometry (), QRect {});

	layout.setGeometry ({ 0, 0, width, 100 });
	QCOMPARE (second->geometry (), QRect (60, 0, 50, 20));
	QCOMPARE (third->geometry ().topLeft (), QPoint (thirdX, thirdY));
}

void FlowLayoutTest::wideItemAlone ()
{
	Util::FlowLayout layout { 0, 10, 5 };
	const auto first = Add (layout, 30);
	const auto wide = Add (layout, 500, 40);
	const auto last = Add (layout, 30);
	layout.setGeometry ({ 0, 0, 200, 200 });
	QCOMPARE (first->geometry (), QRect (0, 0, 30, 20));
	// The wide item does not fit after the first, so it starts a line at 20 + 5 = 25. It keeps its
	// width of 500 although the layout has just 200, and the last item follows at 25 + 40 + 5 =
	// 70.
	QCOMPARE (wide->geometry (), QRect (0, 25, 500, 40));
	QCOMPARE (last->geometry (), QRect (0, 70, 30, 20));
}

void FlowLayoutTest::emptyLayout ()
{
	Util::FlowLayout layout { 5, 10, 10 };
	// With no items only the margins remain, 5 above and 5 below.
	QCOMPARE (layout.heightForWidth (100), 10);
	QVERIFY (layout.hasHeightForWidth ());
	QCOMPARE (layout.expandingDirections (), Qt::Orientations {});
}

void FlowLayoutTest::sizes ()
{
	Util::FlowLayout layout { 3, 10, 10 };
	Add (layout, 40, 10);
	Add (layout, 20, 30);
	// The minimum sizes are 20x5 and 10x15. The larger value is taken on each axis, giving 20x15,
	// plus a margin of 3 on both sides.
	QCOMPARE (layout.minimumSize (), QSize (20 + 6, 15 + 6));
	QCOMPARE (layout.sizeHint (), layout.minimumSize ());
}

void FlowLayoutTest::spacingFromWidgetStyle ()
{
	QWidget widget;
	// A spacing of -1 leaves the choice to the style of the parent widget.
	const auto layout = new Util::FlowLayout { &widget, 0, -1, -1 };
	QCOMPARE (layout->horizontalSpacing (),
			widget.style ()->pixelMetric (QStyle::PM_LayoutHorizontalSpacing, nullptr, &widget));
	QCOMPARE (layout->verticalSpacing (),
			widget.style ()->pixelMetric (QStyle::PM_LayoutVerticalSpacing, nullptr, &widget));

	// Without a parent widget the getter keeps returning -1, and the gap is instead the
	// application style's spacing between two push buttons.
	Util::FlowLayout loose { 0, -1, -1 };
	QCOMPARE (loose.horizontalSpacing (), -1);
	Add (loose, 50);
	const auto second = Add (loose, 50);
	loose.setGeometry ({ 0, 0, 400, 100 });
	const auto gap = QApplication::style ()->layoutSpacing (QSizePolicy::PushButton, QSizePolicy::PushButton, Qt::Horizontal);
	QCOMPARE (second->geometry ().x (), 50 + gap);
}

void FlowLayoutTest::itemAccess ()
{
	Util::FlowLayout layout;
	const auto item = Add (layout, 10);
	QCOMPARE (layout.count (), 1);
	QCOMPARE (layout.itemAt (0), item);
	QVERIFY (!layout.itemAt (1));
	QVERIFY (!layout.takeAt (-1));
	// takeAt gives up ownership, so the test has to delete the item itself.
	std::unique_ptr<QLayoutItem> taken { layout.takeAt (0) };
	QCOMPARE (taken.get (), item);
	QCOMPARE (layout.count (), 0);
}

QTEST_MAIN (FlowLayoutTest)
#include "flowlayouttest.moc"
