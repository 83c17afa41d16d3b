// Shows what the browser extensions draw, for screenshots: "speeddial" opens a tab of the
// fake browser over a history of loopback pages and waits for their thumbnails; "night"
// opens a loopback page in night mode. Prints "ready" once it is drawn and runs until killed.
#include <cstdio>
#include <QAction>
#include <QApplication>
#include <QTimer>
#include <QWebView>
#include <tests/support/core/fakecoreproxy.h>
#include <tests/support/loopbackhttpserver.h>
#include <tests/support/mirvast/fakehistorystore.h>
#include <tests/support/mirvast/fakemirvasthostplugin.h>
#include <plugins/mirvast/hulvane/plugin.h>
#include <plugins/mirvast/hulvane/viewsmanager.h>
#include "imagecache.h"
#include "plugin.h"

using namespace Velnor;
using TestSupport::LoopbackHttpServer;

namespace
{
	// Nine colours for pages 0 to 8, so no two of them look alike; a higher number would start
	// again from the first.
	const QStringList Colours { "#e74c3c", "#3498db", "#2ecc71", "#f1c40f", "#9b59b6", "#1abc9c", "#e67e22", "#34495e", "#ecf0f1" };

	QByteArray Page (int i)
	{
		return QString { "<html><head><title>Page %1</title></head>"
				"<body style='background: %2; font-family: sans-serif'><h1 style='font-size: 120px'>Page %1</h1>"
				"<p style='font-size: 40px'>Lorem ipsum dolor sit amet, consectetur adipiscing elit.</p></body></html>" }
				.arg (i).arg (Colours.value (i % Colours.size ())).toUtf8 ();
	}

	void Ready ()
	{
		std::printf ("ready\n");
		// Output to a pipe is buffered, so without the flush a waiting script would not see the
		// line while the program keeps running.
		std::fflush (stdout);
	}
}

int main (int argc, char **argv)
{
	QApplication app { argc, argv };
	// Differs from the organisation name in the tests, so files and settings that Qt places by
	// these names stay apart from theirs.
	QCoreApplication::setOrganizationName ("VelnorShots");
	QCoreApplication::setApplicationName ("shots");
	// Without an argument the speed dial is shown; a value other than "speeddial" leads to the
	// night-mode page.
	const auto mode = app.arguments ().value (1, "speeddial");

	LoopbackHttpServer server;
	if (!server.Start ())
		return 1;
	// The root page is needed for the site entry: the addresses in the history share one host, so
	// their top site is the server's root.
	server.SetResponse ("/", LoopbackHttpServer::HtmlPage (200, Page (0)));
	for (int i = 1; i <= 8; ++i)
		server.SetResponse ("/p" + QByteArray::number (i), LoopbackHttpServer::HtmlPage (200, Page (i)));
	server.SetResponse ("/article", LoopbackHttpServer::HtmlPage (200,
			"<html><body style='background: white; color: #222; font-family: serif; margin: 40px'>"
			"<h1>An article</h1><p style='font-size: 22px'>Night mode paints bright pages with inverted "
			"colours: this white page with dark text is shown dark with light text.</p>"
			"<p style='font-size: 22px; color: #1565c0'>A blue link colour turns orange.</p></body></html>"));

	const auto proxy = TestSupport::FakeCoreProxy::Make ();
	Mirvast::Tessit::Plugin tessit;
	// Init comes before the plug-in joins the host, as its hook ignores views while the speed dial
	// does not exist.
	tessit.Init (proxy);
	Mirvast::HULVANE::Plugin hulvane;
	hulvane.Init (proxy);
	// Declared after both plug-ins and therefore destroyed before them.
	TestSupport::FakeMirvastHostPlugin host { "org.Velnor.Shots.Mirvast" };
	host.AddPlugin (&tessit);
	host.AddPlugin (&hulvane);

	if (mode == "speeddial")
	{
		Mirvast::History_t items;
		// Page 1 gets eight visits, 1 to 8 days old, and page 8 a single one from yesterday. The
		// scores fall from ln 9!, about 12.8, to ln 2, about 0.69, which fixes the order on the
		// screen. Eight pages are also the number the history page needs before it is shown at
		// all.
		for (int i = 1; i <= 8; ++i)
			for (int v = 0; v < 9 - i; ++v)
				items.append ({ QString { "Page %1 — a loopback page with a long title" }.arg (i),
						QDateTime::currentDateTime ().addDays (-v - 1),
						server.GetUrl ("/p" + QString::number (i)).toString () });
		host.GetHistory ()->SetItems (items);

		int snapshots = 0;
		QObject::connect (tessit.GetImageCache (),
				&Mirvast::Tessit::ImageCache::gotSnapshot,
				[&snapshots] { if (++snapshots == 9) QTimer::singleShot (500, &Ready); });
		const auto tab = host.OpenTab ();
		tab->setGeometry (20, 20, 1240, 740);
	}
	else
	{
		const auto tab = host.OpenTab (server.GetUrl ("/article"));
		tab->setGeometry (20, 20, 1000, 600);
		const auto view = TestSupport::FakeMirvastHostPlugin::GetView (tab);
		hulvane.GetViewsManager ()->GetAction (view)->setChecked (true);
		// Connected before app.exec: the page comes over the network, so its load cannot finish
		// until events are processed. The half second leaves time for painting.
		QObject::connect (view, &QWebView::loadFinished, [] { QTimer::singleShot (500, &Ready); });
	}
	return app.exec ();
}
