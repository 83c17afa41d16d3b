/*
 * Checks that a plot in a QML window is painted by the render thread while its QwtPlot widget
 * stays in the GUI thread. RecordingPlot stands in for the plain item in QML: it notes the current
 * thread, then paints as usual. A message handler keeps a copy of everything logged, so that
 * complaints about threads can be searched for at the end. The two mutexes guard the set of
 * threads and the message list, which several threads may touch.
 */
#include <dlfcn.h>
#include <QtTest>
#include <QApplication>
#include <QMutex>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickView>
#include <QThread>
#include <qwt_plot.h>
#include <util/qml/plotitem.h>

// Runs under an X server with the scene graph's threaded render loop, which calls paint ()
// of painted items in its render thread.

using namespace Velnor;

namespace
{
	QMutex ThreadsLock;
	QSet<QThread*> PaintThreads;

	class RecordingPlot : public Util::PlotItem
	{
	public:
		using PlotItem::PlotItem;

		void paint (QPainter *painter) override
		{
			{
				// Released before the real painting starts, so the GUI thread can read the set
				// meanwhile.
				QMutexLocker locker { &ThreadsLock };
				PaintThreads << QThread::currentThread ();
			}
			PlotItem::paint (painter);
		}
	};

	QMutex MessagesLock;
	QStringList Messages;
	QtMessageHandler PreviousHandler = nullptr;

	void RecordMessage (QtMsgType type, const QMessageLogContext& context, const QString& message)
	{
		{
			QMutexLocker locker { &MessagesLock };
			Messages << message;
		}
		PreviousHandler (type, context, message);
	}

	int CurvePixels (const QImage& image, QRgb wanted)
	{
		int result = 0;
		const auto& converted = image.convertToFormat (QImage::Format_RGB32);
		for (int y = 0; y < converted.height (); ++y)
			for (int x = 0; x < converted.width (); ++x)
			{
				const QColor color { converted.pixel (x, y) };
				const QColor target { wanted };
				// Each channel may be off by up to 39, which takes in smoothed edges: with blue
				// wanted, (30, 30, 230) counts and white doesn't.
				if (std::abs (color.red () - target.red ()) < 40 &&
						std::abs (color.green () - target.green ()) < 40 &&
						std::abs (color.blue () - target.blue ()) < 40)
					++result;
			}
		return result;
	}
}

class PlotThreadedTest : public QObject
{
	Q_OBJECT
private slots:
	void paintsInRenderThreadWithWidgetsInGuiThread ();
};

void PlotThreadedTest::paintsInRenderThreadWithWidgetsInGuiThread ()
{
	qmlRegisterType<RecordingPlot> ("org.VN.common", 1, 0, "Plot");
	PreviousHandler = qInstallMessageHandler (RecordMessage);

	QQuickView view;
	view.setResizeMode (QQuickView::SizeRootObjectToView);
	view.resize (240, 140);
	const auto dir = QDir::home ();
	QFile file { dir.filePath ("plot.qml") };
	QVERIFY (file.open (QIODevice::WriteOnly));
	file.write (R"(
			import QtQuick 2.0
			import org.VN.common 1.0
			Rectangle {
				color: "white"
				Plot {
					objectName: "plot"
					anchors.fill: parent
					color: "#0000ff"
					alpha: 1.0
					background: "white"
					leftAxisEnabled: true
					yGridEnabled: true
					plotTitle: "Threads"
				}
			})");
	// Closed first, so that the text is on disk when the view loads it.
	file.close ();
	view.setSource (QUrl::fromLocalFile (file.fileName ()));
	QCOMPARE (view.status (), QQuickView::Ready);

	const auto plot = view.rootObject ()->findChild<Util::PlotItem*> ("plot");
	QVERIFY (plot);
	plot->SetPoints ({ { 0, 1 }, { 1, 3 }, { 2, 2 } });

	view.show ();
	QVERIFY (QTest::qWaitForWindowExposed (&view));
	// Guards the test's premise: the software backend would paint in the GUI thread.
	QCOMPARE (view.rendererInterface ()->graphicsApi (), QSGRendererInterface::OpenGL);

	QTRY_VERIFY (!PaintThreads.isEmpty ());
	{
		QMutexLocker locker { &ThreadsLock };
		QVERIFY2 (!PaintThreads.contains (qApp->thread ()), "the render loop painted in the GUI thread");
	}
	// The enabled left axis takes up room, so a positive extent shows that a picture was really
	// made.
	QTRY_VERIFY (plot->GetXExtent () > 0);

	// Repaint with other data: the picture is made anew in the GUI thread.
	plot->SetPoints ({ { 0, 3 }, { 1, 1 }, { 2, 3 } });
	// With alpha 1.0 the fill is plain #0000ff, so it can be matched against a fixed colour.
	QTRY_VERIFY (CurvePixels (view.grabWindow (), qRgb (0, 0, 255)) > 2000);

	bool foundPlot = false;
	for (const auto widget : QApplication::allWidgets ())
	{
		// A widget made inside paint () would belong to the render thread and fail here.
		QCOMPARE (widget->thread (), qApp->thread ());
		foundPlot = foundPlot || qobject_cast<QwtPlot*> (widget);
	}
	QVERIFY (foundPlot);

	// Restored before the lock is taken: RecordMessage () locks the same non-recursive mutex, so a
	// message logged from here on would deadlock.
	qInstallMessageHandler (PreviousHandler);
	QMutexLocker locker { &MessagesLock };
	for (const auto& message : Messages)
		QVERIFY2 (!message.contains ("thread", Qt::CaseInsensitive), qPrintable (message));
}

int main (int argc, char **argv)
{
	// Mesa unloads its driver at exit, and what the driver keeps till then would be reported
	// as leaks of an unknown module; kept loaded, the driver is named and suppressed.
	for (const auto driver : { "swrast_dri.so", "kms_swrast_dri.so" })
		dlopen ((QByteArray { VELNOR_DRI_DIR "/" } + driver).constData (), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);

	// Qt reads this when it creates the render loop, so it must be set before the first view.
	qputenv ("QSG_RENDER_LOOP", "threaded");
	QApplication app { argc, argv };
	PlotThreadedTest test;
	return QTest::qExec (&test, argc, argv);
}

#include "plotthreadedtest.moc"
