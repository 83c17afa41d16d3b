/*
 * Tests the plot item through its setters and signals, through QML and through the pixels it
 * paints. The direct rendering tests call RenderPicture () and then check the image, the extents
 * or the QwtPlot found among the application's widgets; the last test goes through a real window
 * and a grab. Points is the shared input, with its peak in the middle. The QML type is registered
 * once before the tests, and main () picks the scene graph backend before it makes the
 * application.
 */
#include <cmath>
#include <QtTest>
#include <QApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItemGrabResult>
#include <QQuickWindow>
#include <qwt_plot.h>
#include <qwt_scale_div.h>
#include <util/qml/plotitem.h>

using namespace Velnor;

namespace
{
	// Reaches the item's inner plot from outside. It returns the first match, so only one plot
	// should be alive; null means that none has been made.
	QwtPlot* FindPlot ()
	{
		for (const auto widget : QApplication::allWidgets ())
			if (const auto plot = qobject_cast<QwtPlot*> (widget))
				return plot;
		return nullptr;
	}

	// Pixels whose colour is the curve's: red well above green and blue.
	int CurvePixels (const QImage& image)
	{
		int result = 0;
		const auto& converted = image.convertToFormat (QImage::Format_ARGB32);
		for (int y = 0; y < converted.height (); ++y)
			for (int x = 0; x < converted.width (); ++x)
			{
				const QColor color { converted.pixel (x, y) };
				// Red is compared with blue, so greys drop out: white gives 0, #FF4B10 gives 255 -
				// 16 = 239, and its 30 percent fill over white still gives about 72.
				if (color.alpha () && color.red () - color.blue () > 40)
					++result;
			}
		return result;
	}

	const QList<QPointF> Points { { 0, 1 }, { 1, 3 }, { 2, 2 } };
}

class PlotItemTest : public QObject
{
	Q_OBJECT
private slots:
	void initTestCase ();
	void defaults ();
	void settersNotifyOnChange ();
	void pointsTolerance ();
	void multipoints ();
	void loadsInQml ();
	void rendersDefaultCurve ();
	void extentsAfterPainting ();
	void paintingLeavesNoItems ();
	void drawnInWindow ();
};

void PlotItemTest::initTestCase ()
{
	qRegisterMetaType<QList<QPointF>> ("QList<QPointF>");
	// The module, version and type name must match the import in loadsInQml ().
	qmlRegisterType<Util::PlotItem> ("org.VN.common", 1, 0, "Plot");
}

void PlotItemTest::defaults ()
{
	Util::PlotItem item;
	QVERIFY (item.flags () & QQuickItem::ItemHasContents);
	QCOMPARE (item.GetMinXValue (), -1.0);
	QCOMPARE (item.GetMaxYValue (), -1.0);
	QCOMPARE (item.GetAlpha (), 0.3);
	QCOMPARE (item.GetColor (), QColor { "#FF4B10" });
	QVERIFY (!item.GetBackground ().isValid ());
	QVERIFY (!item.GetGridLinesColor ().isValid ());
	QCOMPARE (item.GetMultipoints ().toList ().size (), 0);
	QCOMPARE (item.GetXExtent (), 0);
	QCOMPARE (item.GetYExtent (), 0);
}

void PlotItemTest::settersNotifyOnChange ()
{
	Util::PlotItem item;
	QSignalSpy minX { &item, &Util::PlotItem::minXValueChanged };
	// -1 is already the default, so this is no change.
	item.SetMinXValue (-1);
	QCOMPARE (minX.size (), 0);
	item.SetMinXValue (2);
	item.SetMinXValue (2);
	QCOMPARE (minX.size (), 1);
	// NaN equals nothing, not even itself, so both calls count as changes: 1 + 2 = 3.
	item.SetMinXValue (std::nan (""));
	item.SetMinXValue (std::nan (""));
	QCOMPARE (minX.size (), 3);

	QSignalSpy color { &item, &Util::PlotItem::colorChanged };
	// The default colour in other letter case: QColor compares the values, not the text.
	item.SetColor (QColor { "#ff4b10" });
	QCOMPARE (color.size (), 0);
	item.SetColor (Qt::blue);
	QCOMPARE (color.size (), 1);

	QSignalSpy title { &item, &Util::PlotItem::plotTitleChanged };
	item.SetPlotTitle ("T");
	item.SetPlotTitle ("T");
	QCOMPARE (title.size (), 1);

	QSignalSpy alpha { &item, &Util::PlotItem::alphaChanged };
	// Unlike the setters above, this one emits on each call, even when 0.3 stays 0.3.
	item.SetAlpha (0.3);
	item.SetAlpha (0.3);
	QCOMPARE (alpha.size (), 2);
}

void PlotItemTest::pointsTolerance ()
{
	Util::PlotItem item;
	item.SetPoints (Points);

	QSignalSpy spy { &item, &Util::PlotItem::pointsChanged };
	auto close = Points;
	// On a value of 3 this shift is about 3e-14 of it and counts as equal. The later shift of
	// 1e-10, about 3e-11 of it, counts as a change.
	close [1].ry () += 1e-13;
	item.SetPoints (close);
	QCOMPARE (spy.size (), 0);

	close [1].ry () += 1e-10;
	item.SetPoints (close);
	QCOMPARE (spy.size (), 1);

	item.SetPoints (close.mid (1));
	QCOMPARE (spy.size (), 2);
}

void PlotItemTest::multipoints ()
{
	Util::PlotItem item;
	QSignalSpy spy { &item, &Util::PlotItem::multipointsChanged };

	// The second entry has no points and the third has a point for a colour. Both are dropped, so
	// the first and the last remain.
	const QVariantList list
	{
		QVariantMap { { "color", "#00ff00" }, { "points", QVariant::fromValue (Points) } },
		QVariantMap { { "color", "blue" } },
		QVariantMap { { "color", QVariant::fromValue (QPointF {}) }, { "points", QVariant::fromValue (Points) } },
		QVariantMap { { "color", "red" }, { "points", QVariant::fromValue (Points.mid (1)) } },
	};
	// Each rejected entry logs two warnings, so the pair is expected twice, and it must be
	// announced before the setter runs.
	for (int i = 0; i < 2; ++i)
	{
		QTest::ignoreMessage (QtWarningMsg, QRegularExpression { "^void Velnor::Util::PlotItem::SetMultipoints\\(const QVariant&\\) invalid map QMap\\(" });
		QTest::ignoreMessage (QtWarningMsg, "void Velnor::Util::PlotItem::SetMultipoints(const QVariant&) ignoring this point");
	}
	item.SetMultipoints (list);
	QCOMPARE (spy.size (), 1);

	const auto& stored = item.GetMultipoints ().toList ();
	QCOMPARE (stored.size (), 2);
	// Colours come in as strings and are stored as QColor values.
	QCOMPARE (stored.at (0).toMap () ["color"].value<QColor> (), QColor { Qt::green });
	QCOMPARE (stored.at (1).toMap () ["points"].value<QList<QPointF>> (), Points.mid (1));

	// The stored form must be accepted as input and stay the same; the signal fires again although
	// the content is equal.
	item.SetMultipoints (item.GetMultipoints ());
	QCOMPARE (item.GetMultipoints (), QVariant { stored });
	QCOMPARE (spy.size (), 2);
}

void PlotItemTest::loadsInQml ()
{
	QQmlEngine engine;
	QQmlComponent component { &engine };
	component.setData (R"(
			import QtQuick 2.0
			import org.VN.common 1.0
			Plot {
				width: 100; height: 60
				color: "steelblue"
				plotTitle: "Load"
				leftAxisEnabled: true
				points: [Qt.point (0, 1), Qt.point (1, 3)]
				multipoints: [{ color: "red", points: [Qt.point (0, 1), Qt.point (1, 3)] }]
			})", {});
	QVERIFY2 (component.isReady (), qPrintable (component.errorString ()));

	std::unique_ptr<QObject> object { component.create () };
	const auto plot = qobject_cast<Util::PlotItem*> (object.get ());
	QVERIFY (plot);
	QCOMPARE (plot->GetColor (), QColor { "steelblue" });
	QCOMPARE (plot->GetPlotTitle (), QString { "Load" });
	QVERIFY (plot->GetLeftAxisEnabled ());
	// The QML array of Qt.point () values has to arrive as a QList<QPointF>, here and inside each
	// multipoints entry.
	QCOMPARE (plot->GetPoints (), Points.mid (0, 2));
	const auto& series = plot->GetMultipoints ().toList ();
	QCOMPARE (series.size (), 1);
	QCOMPARE (series.at (0).toMap () ["points"].value<QList<QPointF>> (), Points.mid (0, 2));

	object->setProperty ("points", QVariant::fromValue (Points));
	QCOMPARE (plot->GetPoints (), Points);
}

void PlotItemTest::rendersDefaultCurve ()
{
	Util::PlotItem item;
	item.setSize ({ 120, 80 });
	item.SetPoints (Points);

	const auto& picture = item.RenderPicture ();
	QCOMPARE (picture.size (), QSize (120, 80));
	// A floor, not a measure: of 120 x 80 = 9600 pixels over 500 must carry the curve's colour,
	// while a plain grey picture gives 0.
	QVERIFY (CurvePixels (picture) > 500);

	// Below the curve's peak the area is filled at 30 percent over the background.
	const auto& argb = picture.convertToFormat (QImage::Format_ARGB32);
	// (10, 5) lies near the top left, above the curve; (60, 75) lies near the bottom, under the
	// peak.
	const QColor background { argb.pixel (10, 5) };
	const QColor fill { argb.pixel (60, 75) };
	const QColor curve { "#FF4B10" };
	// For blue over white this gives 0.3 * 16 + 0.7 * 255 = 183.3. The tolerance of 3 in each
	// channel leaves room for rounding.
	const auto blend = [] (int c, int bg) { return 0.3 * c + 0.7 * bg; };
	QVERIFY2 (std::abs (fill.red () - blend (curve.red (), background.red ())) <= 3 &&
			std::abs (fill.green () - blend (curve.green (), background.green ())) <= 3 &&
			std::abs (fill.blue () - blend (curve.blue (), background.blue ())) <= 3,
			qPrintable (fill.name () + " over " + background.name ()));
	QCOMPARE (item.GetXExtent (), 0);
	QCOMPARE (item.GetYExtent (), 0);

	const auto plot = FindPlot ();
	QVERIFY (plot);
	// Without limits the axis follows the data, whose largest x is 2.
	QCOMPARE (plot->axisScaleDiv (QwtPlot::xBottom).upperBound (), 2.0);
	QVERIFY (!plot->axisEnabled (QwtPlot::yLeft));

	// Explicit limits replace the scaling by data. The pointer found above stays usable, because
	// the item renders with the same plot again.
	item.SetMinXValue (0);
	item.SetMaxXValue (10);
	item.RenderPicture ();
	QCOMPARE (plot->axisScaleDiv (QwtPlot::xBottom).upperBound (), 10.0);
}

void PlotItemTest::extentsAfterPainting ()
{
	Util::PlotItem item;
	item.setSize ({ 200, 120 });
	item.SetPoints (Points);
	item.RenderPicture ();

	// Made after a first render, so that it counts only what the axis and the title change.
	QSignalSpy spy { &item, &Util::PlotItem::extentsChanged };
	item.SetLeftAxisEnabled (true);
	item.SetPlotTitle ("Title");
	// Setters alone don't move the extents; the next render works them out and emits once, and a
	// further render with the same layout emits nothing.
	QCOMPARE (spy.size (), 0);

	item.RenderPicture ();
	QCOMPARE (spy.size (), 1);
	QVERIFY (item.GetXExtent () > 0);
	QVERIFY (item.GetYExtent () > 0);

	item.RenderPicture ();
	QCOMPARE (spy.size (), 1);
}

void PlotItemTest::paintingLeavesNoItems ()
{
	Util::PlotItem item;
	item.setSize ({ 100, 100 });
	item.SetYGridEnabled (true);
	item.SetMultipoints (QVariantList
		{
			QVariantMap { { "color", "#00ff00" }, { "points", QVariant::fromValue (Points) } },
			QVariantMap { { "color", "#0000ff" }, { "points", QVariant::fromValue (Points) } },
		});
	// Rendering repeatedly would pile up any curve or grid that stays attached to the plot.
	for (int i = 0; i < 3; ++i)
		item.RenderPicture ();

	const auto plot = FindPlot ();
	QVERIFY (plot);
	QVERIFY (plot->itemList ().isEmpty ());
}

void PlotItemTest::drawnInWindow ()
{
	QQuickWindow window;
	window.resize (160, 100);
	// The content item becomes the parent and deletes the item together with the window.
	const auto item = new Util::PlotItem { window.contentItem () };
	item->setSize ({ 160, 100 });
	item->SetPoints (Points);
	window.show ();
	QVERIFY (QTest::qWaitForWindowExposed (&window));

	// The grab is done in a later frame, so a spy made right after this call still catches ready;
	// the image must not be read before that.
	const auto grab = item->grabToImage ();
	QVERIFY (grab);
	QSignalSpy ready { grab.get (), &QQuickItemGrabResult::ready };
	QVERIFY (ready.wait ());
	QVERIFY (CurvePixels (grab->image ()) > 500);
}

int main (int argc, char **argv)
{
	// Offscreen has no OpenGL: the scene graph renders in software, in the GUI thread.
	QQuickWindow::setSceneGraphBackend (QSGRendererInterface::Software);
	// The plot is a widget, so a QGuiApplication wouldn't do.
	QApplication app { argc, argv };
	PlotItemTest test;
	return QTest::qExec (&test, argc, argv);
}

#include "plotitemtest.moc"
