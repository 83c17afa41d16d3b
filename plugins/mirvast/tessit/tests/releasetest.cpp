#include <thread>
#include <QtTest>
#include <QWebElement>
#include <QWebFrame>
#include <QWebView>
#include <tests/support/core/fakecoreproxy.h>
#include <tests/support/loopbackhttpserver.h>
#include <tests/support/mirvast/fakehistorystore.h>
#include <tests/support/mirvast/fakemirvasthostplugin.h>
#include "customsitesmanager.h"
#include "imagecache.h"
#include "pendingstatistics.h"
#include "plugin.h"
#include "viewhandler.h"
#include "xmlsettingsmanager.h"

using namespace Velnor;
using namespace Velnor::Mirvast;
using namespace Velnor::Mirvast::Tessit;
using TestSupport::FakeMirvastHostPlugin;

/** The plug-in released while a snapshot is pending, a statistics computation
 * runs and its handler waits for it.
 */
class ReleaseTest : public QObject
{
	Q_OBJECT
private slots:
	void releaseWhileWorkIsPending ()
	{
		QCoreApplication::setOrganizationName ("Velnor");
		QCoreApplication::setApplicationName ("velnor");

		TestSupport::LoopbackHttpServer server;
		QVERIFY (server.Start ());
		server.SetResponse ("/slow", TestSupport::LoopbackHttpServer::HtmlPage (200, "<html><body>Slow</body></html>"));

		Plugin plugin;
		plugin.Init (TestSupport::FakeCoreProxy::Make ());
		FakeMirvastHostPlugin host { "org.Velnor.Test.Mirvast" };
		host.AddPlugin (&plugin);
		const auto& snapshotPath = plugin.GetImageCache ()->GetSnapshotPath (server.GetUrl ("/slow"));

		// A static page asks for the snapshot of the loopback page.
		XmlSettingsManager::Instance ().setProperty ("UseStaticList", true);
		plugin.GetCustomSitesManager ()->addRequested ({}, { "Slow", server.GetUrl ("/slow").toString () });
		host.OpenTab ();
		QTRY_VERIFY_WITH_TIMEOUT (!server.GetRequests ().isEmpty (), 60000);

		// A statistics tab whose computation is held in the pool.
		XmlSettingsManager::Instance ().setProperty ("UseStaticList", false);
		History_t items;
		for (int i = 1; i <= 8; ++i)
			items.append ({ "Page", QDateTime::currentDateTime ().addDays (-i), QString { "http://s%1.test/" }.arg (i) });
		const auto history = host.GetHistory ();
		history->SetItems (items);
		history->Block ();
		const auto tab = host.OpenTab ();
		QTRY_COMPARE_WITH_TIMEOUT (history->GetEnteredCount (), 1, 60000);

		// Opened while Release waits (or before it, which proves less but never fails).
		std::thread opener { [history]
				{
					std::this_thread::sleep_for (std::chrono::milliseconds { 300 });
					history->Unblock ();
				} };
		plugin.Release ();
		const auto loadsAtRelease = history->GetLoadCount ();
		opener.join ();
		QCOMPARE (loadsAtRelease, 1);
		// No thread is left in the computation's code (its return and its deletion).
		QCOMPARE (plugin.GetPendingStatistics ()->GetActiveCount (), 0);

		// Past the render delay twice over: no snapshot, no page, the handler gone.
		QTest::qWait (2 * ImageCache::RenderDelayMs);
		QVERIFY (!QFile::exists (snapshotPath));
		const auto view = FakeMirvastHostPlugin::GetView (tab);
		QVERIFY (view->page ()->mainFrame ()->findFirstElement ("th").isNull ());
		QVERIFY (!view->findChild<ViewHandler*> ());
	}
};

QTEST_MAIN (ReleaseTest)
#include "releasetest.moc"
