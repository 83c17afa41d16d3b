// Shows the quark in the fake quark host as a user sees it, for screenshots under Xvfb:
//   quarkshot idle     the quark waiting for a drop
//   quarkshot drag     a text dragged over it past the hover time-out
//   quarkshot dialog   the choice of a filter for a dropped text
//   quarkshot menu     the menu of filters of a drop that hovered long enough
// It prints "shown" once the window is up and quits after VELNOR_LOOK_SECONDS (default 20).
#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QQuickView>
#include <QTimer>
#include <QWidget>
#include <QtDebug>
#include <plugins/lumbrick/plugin.h>
#include <util/qml/rastergraphics.h>
#include <tests/support/core/fakecoreproxy.h>
#include <tests/support/core/fakepluginsmanager.h>
#include <tests/support/quark/fakequarkhost.h>
#include "filterfixture.h"

using namespace Velnor;

int main (int argc, char **argv)
{
	Util::UseRasterGraphics ();
	QApplication app { argc, argv };
	const auto& mode = app.arguments ().value (1, "idle");

	TestSupport::FakeQuarkHost::InstallDocument ("lumbrick/LumbrickQuark.qml");

	const auto proxy = TestSupport::FakeCoreProxy::Make ();
	Lumbrick::Tests::FilterFixture upload { "org.Velnor.Tests.Upload", "A upload", "Upload", { "Pastebin", "Image host" } };
	Lumbrick::Tests::FilterFixture search { "org.Velnor.Tests.Search", "B search", "Search", { "Web search" } };
	proxy->GetFakePluginsManager ()->AddPlugin (&upload);
	proxy->GetFakePluginsManager ()->AddPlugin (&search);

	Lumbrick::Plugin plugin;
	plugin.Init (proxy);
	TestSupport::FakeQuarkHost host;
	if (!host.Load (*plugin.GetComponents ().value (0)))
	{
		qWarning () << host.GetErrorsText ();
		return 1;
	}
	const auto view = host.GetView ();
	view->setTitle ("Quark host");
	view->setPosition (200, 150);
	view->show ();

	QMimeData data;
	data.setText ("A few words to pass on");
	const QPoint centre { view->width () / 2, view->height () / 2 };
	const auto dropAt = mode == "menu" ? 2300 : 400;
	QTimer::singleShot (300, [&]
			{
				if (mode == "idle")
					return;
				QCursor::setPos (view->mapToGlobal (centre));
				QDragEnterEvent enter { centre, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier };
				QCoreApplication::sendEvent (view, &enter);
			});
	// The quark hands the drop on: at once the dialog, after the hover time-out the menu.
	if (mode == "dialog" || mode == "menu")
		QTimer::singleShot (dropAt, [&]
				{
					QDropEvent drop { centre, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier };
					QCoreApplication::sendEvent (view, &drop);
				});

	QTextStream { stdout } << "shown" << Qt::endl;
	const auto seconds = qEnvironmentVariableIsSet ("VELNOR_LOOK_SECONDS") ?
			qEnvironmentVariableIntValue ("VELNOR_LOOK_SECONDS") : 20;
	QTimer::singleShot (seconds * 1000, &app, &QApplication::quit);
	// A modal dialog or menu runs its own loop: leave it, then the application's.
	QTimer::singleShot (seconds * 1000, [] { if (const auto w = QApplication::activeModalWidget ()) w->close (); });
	QTimer::singleShot (seconds * 1000, [] { if (const auto w = QApplication::activePopupWidget ()) w->close (); });
	return app.exec ();
}
