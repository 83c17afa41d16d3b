/*
 * Checks the helpers that keep a rectangle inside an area and those that blend colours. The
 * fitting cases run from a table against a fixed area, and one more case uses the real primary
 * screen. The colour cases mix red and blue with uneven weights, so that mixed-up arguments would
 * show. Blending is tested first on single colours and then on a widget's palette.
 */
#include <QtTest>
#include <QScreen>
#include <QWidget>
#include <util/gui/geometry.h>
#include <util/gui/palette.h>

using namespace Velnor;

class GeometryTest : public QObject
{
	Q_OBJECT
private slots:
	void fitRect_data ();
	void fitRect ();
	void fitRectScreen ();
	void tintColors ();
	void tintPalette ();
};

void GeometryTest::fitRect_data ()
{
	QTest::addColumn<QPoint> ("pos");
	QTest::addColumn<QSize> ("size");
	QTest::addColumn<bool> ("noOverlap");
	QTest::addColumn<QPoint> ("shift");
	QTest::addColumn<QPoint> ("result");

	// The area is 1000 pixels wide, so a 100 pixel rectangle at 950 is moved back to 900.
	QTest::newRow ("right overflow") << QPoint { 950, 700 } << QSize { 100, 100 } << false << QPoint {} << QPoint { 900, 700 };
	// With no overlap wanted, the rectangle goes to the other side of the point: 950 - 100 = 850.
	QTest::newRow ("right overflow, no overlap") << QPoint { 950, 700 } << QSize { 100, 100 } << true << QPoint {} << QPoint { 850, 700 };
	// The shift is subtracted from the corrected coordinate, here 0 - 5 = -5; y fits and stays as
	// it is.
	QTest::newRow ("left overflow with shift") << QPoint { -20, 10 } << QSize { 50, 50 } << false << QPoint { 5, 5 } << QPoint { -5, 10 };
	QTest::newRow ("fits") << QPoint { 10, 10 } << QSize { 50, 50 } << true << QPoint { 5, 5 } << QPoint { 10, 10 };
	// When both axes overflow, only y jumps across the point, 780 - 100 = 680, while x is just
	// pulled in to 900.
	QTest::newRow ("corner, no overlap") << QPoint { 980, 780 } << QSize { 100, 100 } << true << QPoint {} << QPoint { 900, 680 };
	QTest::newRow ("bottom only") << QPoint { 100, 780 } << QSize { 100, 100 } << false << QPoint { 3, 3 } << QPoint { 100, 697 };
}

void GeometryTest::fitRect ()
{
	QFETCH (QPoint, pos);
	QFETCH (QSize, size);
	QFETCH (bool, noOverlap);
	QFETCH (QPoint, shift);
	QFETCH (QPoint, result);

	// QRect takes the bottom right point as inside, so this is exactly 1000x800.
	const QRect geometry { QPoint { 0, 0 }, QPoint { 999, 799 } };
	QCOMPARE (Util::FitRect (pos, size, geometry, noOverlap ? Util::NoOverlap : Util::NoFlags, shift), result);
}

void GeometryTest::fitRectScreen ()
{
	const auto& screen = QGuiApplication::primaryScreen ()->geometry ();
	const auto& corner = screen.bottomRight ();
	// The corner is itself the last pixel of the screen, so a 10 pixel rectangle ending there
	// starts 9 pixels before it.
	QCOMPARE (Util::FitRectScreen (corner, { 10, 10 }), corner - QPoint (9, 9));
}

void GeometryTest::tintColors ()
{
	const auto& color = Util::TintColors (Qt::red, Qt::blue, 0.25);
	// Colours keep 16 bits a component.
	QVERIFY (std::abs (color.redF () - 0.25) < 1e-4);
	QCOMPARE (color.green (), 0);
	QVERIFY (std::abs (color.blueF () - 0.75) < 1e-4);
	QCOMPARE (color.alpha (), 255);

	QColor translucent { 0, 0, 0, 10 };
	// The result is opaque even when both inputs are nearly transparent.
	QCOMPARE (Util::TintColors (translucent, translucent, 0.5).alpha (), 255);
}

void GeometryTest::tintPalette ()
{
	QWidget widget;
	auto palette = widget.palette ();
	palette.setColor (QPalette::Base, Qt::red);
	// Only the current group's colour is blended.
	palette.setColor (QPalette::Disabled, QPalette::Base, Qt::green);
	palette.setColor (QPalette::Text, Qt::black);
	widget.setPalette (palette);

	// A quarter of the palette's red, three quarters of the blue: swapped, it would be the other way round.
	Util::TintPalette (&widget, Qt::blue, 0.25, { QPalette::Base });
	// The disabled group started out green. Finding no green in it shows that the blend of the
	// current group's red was written to the three groups alike.
	for (const auto group : { QPalette::Active, QPalette::Inactive, QPalette::Disabled })
	{
		const auto& color = widget.palette ().color (group, QPalette::Base);
		QVERIFY2 (std::abs (color.redF () - 0.25) < 1e-4, qPrintable (color.name ()));
		QCOMPARE (color.green (), 0);
		QVERIFY2 (std::abs (color.blueF () - 0.75) < 1e-4, qPrintable (color.name ()));
		QCOMPARE (color.alpha (), 255);
	}
	// Roles that are not in the list keep their colour.
	QCOMPARE (widget.palette ().color (QPalette::Text), QColor { Qt::black });
}

QTEST_MAIN (GeometryTest)
#include "geometrytest.moc"
