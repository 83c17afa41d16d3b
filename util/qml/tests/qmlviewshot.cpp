// Shows a QML view the way the program makes its windows (raster widgets, the software
// scene graph), for a screenshot under Xvfb:
//   xvfb-run -a -s '-screen 0 1280x800x24' sh -c 'openbox & sleep 1; build-test/tests/programs/util_qml_qmlviewshot 10 & sleep 5; xwd -root -silent | convert xwd:- shot.png'
// It quits after the given number of seconds (default 10).
#include <QApplication>
#include <QMainWindow>
#include <QQmlEngine>
#include <QQuickWidget>
#include <QTimer>
#include <util/qml/plotitem.h>
#include <util/qml/rastergraphics.h>
#include <util/qml/tooltipitem.h>

int main (int argc, char **argv)
{
	Velnor::Util::UseRasterGraphics ();
	QApplication app { argc, argv };
	qmlRegisterType<Velnor::Util::PlotItem> ("org.VN.common", 1, 0, "Plot");
	qmlRegisterType<Velnor::Util::ToolTipItem> ("org.VN.common", 1, 0, "ToolTip");

	QMainWindow window;
	window.setWindowTitle ("QML view, software scene graph");
	const auto view = new QQuickWidget;
	view->setResizeMode (QQuickWidget::SizeRootObjectToView);
	view->setSource (QUrl { "qrc:/qmlviewshot.qml" });
	window.setCentralWidget (view);
	window.resize (720, 480);
	window.show ();

	QTimer::singleShot ((argc > 1 ? QString { argv [1] }.toInt () : 10) * 1000, &app, &QCoreApplication::quit);
	return app.exec ();
}
