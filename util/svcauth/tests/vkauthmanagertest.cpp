/*
 * Runs VkAuthManager against two local servers: one plays the authorisation and API server, the
 * other owns the blank page that the final redirect points to. Make() builds a manager on these
 * addresses; GetAuthKey() then requests /authorize, and a redirect to the blank page with a token
 * in its fragment yields the key, while a login page brings up a window. Tests follow this through
 * signals, the recorded requests and the visible windows. init() rebuilds the fixture for each
 * test, and Now_ is the clock handed to the manager, so expiry is tested without waiting.
 */
#include <optional>
#include <vector>
#include <QNetworkCookie>
#include <interfaces/priority.h>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTimer>
#include <QUrlQuery>
#include <QWebView>
#include <QRandomGenerator>
#include <QtTest>
#include <util/svcauth/vkauthmanager.h>
#include <xsd/namedsettingsmanager.h>
#include <tests/support/core/fakecoreproxy.h>
#include <tests/support/core/fakeentitymanager.h>
#include <tests/support/loopbackhttpserver.h>
#include <tests/support/oauth/loopbackoauth2service.h>

using namespace Velnor;
using namespace Velnor::Util::SvcAuth;
using Velnor::TestSupport::LoopbackHttpServer;
using Velnor::TestSupport::LoopbackOAuth2Service;

namespace
{
	// Location may be relative or absolute and is sent as given; Set-Cookie is left out when there
	// is no cookie.
	LoopbackHttpServer::Response Redirect (const QByteArray& location, const QByteArray& cookie = {})
	{
		LoopbackHttpServer::Response response { 302, {}, { { "Location", location } } };
		if (!cookie.isEmpty ())
			response.Headers_.append ({ "Set-Cookie", cookie });
		return response;
	}

	const QByteArray LoginPage = "<html><body><form action='/login'>login</form></body></html>";

	// The login window is found among the application's top-level widgets. Hidden views are
	// skipped, so a closed window awaiting deletion does not count.
	QList<QWebView*> LoginViews ()
	{
		QList<QWebView*> result;
		for (const auto widget : QApplication::topLevelWidgets ())
			if (const auto view = qobject_cast<QWebView*> (widget); view && view->isVisible ())
				result << view;
		return result;
	}
}

class VkAuthManagerTest : public QObject
{
	Q_OBJECT

	// The VK authorisation server, and the server it runs on for scripted answers.
	std::unique_ptr<LoopbackOAuth2Service> VK_;
	// Points into VK_ and owns nothing; it is valid from init() until cleanup() destroys VK_.
	LoopbackHttpServer *Service_ = nullptr;
	std::unique_ptr<LoopbackHttpServer> Blank_;
	std::shared_ptr<TestSupport::FakeCoreProxy> Proxy_;
	std::unique_ptr<Util::NamedSettingsManager> CoreSettings_;
	std::unique_ptr<Util::QueueManager> Queue_;
	QDateTime Now_;

	// An empty fragment leaves out the # as well, which gives missingToken() its plain blank page
	// address.
	QByteArray BlankUrl (const QByteArray& fragment) const
	{
		return Blank_->GetUrl ("/blank.html").toEncoded () + (fragment.isEmpty () ? "" : "#" + fragment);
	}

	// Dated a year ahead of the real clock, not of Now_, so the cookie has not expired. Its name
	// and value are what ServeAuthorize() looks for to treat a request as signed in.
	QByteArray SessionCookie () const
	{
		return "remixsid=abc; expires=" +
				QDateTime::currentDateTimeUtc ().addYears (1).toString (Qt::RFC2822Date).toLatin1 () +
				"; domain=127.0.0.1; path=/";
	}

	// The clock function reads Now_ at each call, so a test can move time after the manager was
	// made. It captures the fixture, and the queue manager is passed as a raw pointer, so Queue_
	// must be replaced before this call and not after it.
	std::unique_ptr<VkAuthManager> Make (const QByteArray& cookies = {}, bool withQueue = true)
	{
		VkEndpoints endpoints;
		endpoints.Authorize_ = Service_->GetUrl ("/authorize");
		endpoints.Api_ = Service_->GetUrl ("/");
		endpoints.BlankPage_ = Blank_->GetUrl ("/blank.html");
		return std::make_unique<VkAuthManager> ("ctx", "4242", QStringList { "friends", "audio" },
				cookies, Proxy_, withQueue ? Queue_.get () : nullptr, nullptr,
				endpoints, [this] { return Now_; });
	}

	// Signs in with the cookie, else shows the login page; a negative lifetime is left out.
	void ServeAuthorize (const QByteArray& token = "T1", int expiresIn = 86400)
	{
		VK_->SetAccessToken (token);
		VK_->SetExpiresIn (expiresIn);
		VK_->SetExtraFields ({ { "user_id", "5" } });
		VK_->SetSignedIn ([] (const LoopbackHttpServer::Request& req) { return req.GetHeader ("Cookie").contains ("remixsid=abc"); },
				LoginPage);
	}

	// Compares the start of the target, so "/authorize" counts requests with any query, while a
	// longer prefix picks out one of them.
	int CountRequests (const QByteArray& prefix) const
	{
		int count = 0;
		for (const auto& req : Service_->GetRequests ())
			if (req.Target_.startsWith (prefix))
				++count;
		return count;
	}

	// Searches the children by type alone, so a further QTimer below the manager could be returned
	// instead of the retry timer.
	QTimer* RetryTimer (VkAuthManager& mgr)
	{
		return mgr.findChild<QTimer*> ();
	}
private slots:
	void initTestCase ()
	{
		// The authorisation server uses TLS, so its test certificate has to be accepted before any
		// test connects.
		LoopbackHttpServer::TrustTestCertificate ();
	}

	void init ()
	{
		// This server starts first because its address is the redirect address given to the
		// authorisation server.
		Blank_ = std::make_unique<LoopbackHttpServer> ();
		QVERIFY (Blank_->Start ());
		VK_ = std::make_unique<LoopbackOAuth2Service> ("4242", QByteArray {}, Blank_->GetUrl ("/blank.html"),
				LoopbackHttpServer::Transport::Tls);
		QVERIFY (VK_->Start ());
		Service_ = &VK_->GetServer ();
		Blank_->SetResponse ("/blank.html", "", 200, "text/html");

		Proxy_ = TestSupport::FakeCoreProxy::Make ();
		Proxy_->GetFakeEntityManager ()->Dispatch_ = false;
		// The random suffix keeps a TrackVK value set by one test away from the settings name of
		// another.
		CoreSettings_ = std::make_unique<Util::NamedSettingsManager> ("VkTest" + QString::number (QRandomGenerator::global ()->generate ()));
		Proxy_->SettingsManager_ = CoreSettings_.get ();
		Queue_ = std::make_unique<Util::QueueManager> (20);
		Now_ = QDateTime { { 2026, 1, 1 }, { 12, 0 } };
	}

	void cleanup ()
	{
		// A test that fails or ends with an open window leaves it behind, and the next test would
		// count it.
		for (const auto view : LoginViews ())
			delete view;
		// Users go before what they use: Proxy_ holds a raw pointer to CoreSettings_, so it is
		// released first. The managers are locals of the tests and are already gone.
		Queue_.reset ();
		Proxy_.reset ();
		CoreSettings_.reset ();
		Service_ = nullptr;
		VK_.reset ();
		Blank_.reset ();
	}

	void authorizeUrl ()
	{
		ServeAuthorize ();
		const auto mgr = Make (SessionCookie ());
		mgr->GetAuthKey ();
		QTRY_COMPARE (CountRequests ("/authorize"), 1);

		const auto& target = Service_->GetRequests ().first ().Target_;
		const auto& redirect = QUrl::toPercentEncoding (Blank_->GetUrl ("/blank.html").toString ());
		// Compares the whole target, which fixes the order of the parameters, the percent-encoding
		// of the redirect address and the plain comma between scopes.
		QCOMPARE (target, "/authorize?redirect_uri=" + redirect +
				"&response_type=token&state=&client_id=4242&scope=friends,audio");
	}

	// Stored cookies log in without a window; queued requests get the key in order, one at a time.
	void silentReloginReleasesQueues ()
	{
		ServeAuthorize ();
		const auto mgr = Make (SessionCookie ());
		// The cookies alone count as an earlier login, but without a key the manager is not yet
		// authenticated.
		QVERIFY (mgr->HadAuthentication ());
		QVERIFY (!mgr->IsAuthenticated ());

		QList<QPair<QString, QString>> calls;
		QList<qint64> times;
		QElapsedTimer timer;
		timer.start ();
		auto record = [&] (const QString& name)
		{
			return [&, name] (const QString& key) { calls.append ({ name, key }); times << timer.elapsed (); };
		};
		// The high-priority request stands second on purpose, so that its running first can only
		// come from the priority.
		VkAuthManager::PrioRequestQueue_t prio
		{
			{ record ("p1"), Util::QueuePriority::Normal },
			{ record ("p2"), Util::QueuePriority::High },
			{ record ("p3"), Util::QueuePriority::Normal },
		};
		VkAuthManager::RequestQueue_t plain { record ("q1"), record ("q2") };
		const auto prioGuard = mgr->ManageQueue (&prio);
		const auto plainGuard = mgr->ManageQueue (&plain);
		QVERIFY (prioGuard.IsArmed ());

		QSignalSpy keys { mgr.get (), &VkAuthManager::gotAuthKey };
		QSignalSpy just { mgr.get (), &VkAuthManager::justAuthenticated };
		mgr->GetAuthKey ();
		// The second call comes while the first request is under way; it must add neither a
		// request nor a second signal.
		mgr->GetAuthKey ();
		QTRY_COMPARE (keys.size (), 1);
		QCOMPARE (keys.at (0).at (0).toString (), "T1");
		QCOMPARE (just.size (), 1);
		QCOMPARE (CountRequests ("/authorize"), 1);
		QVERIFY (LoginViews ().isEmpty ());
		// The manager's queues are emptied at the release, although the requests themselves run
		// later, one by one.
		QVERIFY (prio.isEmpty () && plain.isEmpty ());

		QTRY_COMPARE (calls.size (), 5);
		// The queue manager puts the high-priority job before those waiting.
		QCOMPARE (calls.at (0).first, "p2");
		QCOMPARE (calls.at (1).first, "p1");
		QCOMPARE (calls.at (2).first, "p3");
		QCOMPARE (calls.at (3).first, "q1");
		QCOMPARE (calls.at (4).first, "q2");
		for (int i = 0; i < calls.size (); ++i)
		{
			QCOMPARE (calls.at (i).second, "T1");
			// The queue manager was made with 20 in init(); 15 ms leaves some room for timer
			// inaccuracy.
			if (i)
				QVERIFY (times.at (i) - times.at (i - 1) >= 15);
		}

		// Key expiry by the clock.
		QVERIFY (mgr->IsAuthenticated ());
		// The key lives 86400 seconds: after 86399 it is still valid, and one second more ends it.
		Now_ = Now_.addSecs (86399);
		QVERIFY (mgr->IsAuthenticated ());
		Now_ = Now_.addSecs (1);
		QVERIFY (!mgr->IsAuthenticated ());

		// With the key expired, the same call goes back to the server instead of reusing it.
		mgr->GetAuthKey ();
		QTRY_COMPARE (keys.size (), 2);
		QCOMPARE (CountRequests ("/authorize"), 2);
	}

	void neverExpires_data ()
	{
		QTest::addColumn<int> ("expiresIn");
		QTest::newRow ("zero") << 0;
		// A negative lifetime makes ServeAuthorize() leave the field out, so a missing lifetime
		// and a zero one are held to the same result.
		QTest::newRow ("none") << -1;
	}

	void neverExpires ()
	{
		QFETCH (int, expiresIn);
		ServeAuthorize ("K", expiresIn);
		const auto mgr = Make (SessionCookie ());
		QSignalSpy keys { mgr.get (), &VkAuthManager::gotAuthKey };
		mgr->GetAuthKey ();
		QTRY_COMPARE (keys.size (), 1);
		Now_ = Now_.addYears (10);
		QVERIFY (mgr->IsAuthenticated ());
	}

	void relativeLocation ()
	{
		// The first Location has only a path and must be resolved against the request's address;
		// the second is absolute and ends at the blank page.
		Service_->SetResponse ("/authorize", Redirect ("/step2?x=1"));
		Service_->SetResponse ("/step2", Redirect (BlankUrl ("access_token=REL")));
		const auto mgr = Make ();
		QSignalSpy keys { mgr.get (), &VkAuthManager::gotAuthKey };
		mgr->GetAuthKey ();
		QTRY_COMPARE (keys.size (), 1);
		QCOMPARE (keys.at (0).at (0).toString (), "REL");
		QCOMPARE (CountRequests ("/step2?x=1"), 1);
		QVERIFY (LoginViews ().isEmpty ());
	}

	void redirectLoopIsCapped ()
	{
		Service_->SetResponse ("/authorize", Redirect ("/authorize"));
		const auto mgr = Make ();
		QSignalSpy canceled { mgr.get (), &VkAuthManager::authCanceled };
		// The message is matched by an expression because only part of its text matters here.
		QTest::ignoreMessage (QtWarningMsg, QRegularExpression { "too many redirects" });
		mgr->GetAuthKey ();
		QTRY_COMPARE_WITH_TIMEOUT (canceled.size (), 1, 20000);
		// Gives a twelfth request the time to show up before they are counted.
		QTest::qWait (100);
		// The first request and ten followed redirects make 11; the next redirect is refused.
		QCOMPARE (CountRequests ("/authorize"), 11);
		QVERIFY (LoginViews ().isEmpty ());

		// Nothing stays in flight.
		Service_->ClearRequests ();
		QTest::ignoreMessage (QtWarningMsg, QRegularExpression { "too many redirects" });
		mgr->GetAuthKey ();
		QTRY_COMPARE_WITH_TIMEOUT (canceled.size (), 2, 20000);
	}

	void missingToken_data ()
	{
		QTest::addColumn<QByteArray> ("fragment");
		QTest::newRow ("no fragment") << QByteArray {};
		QTest::newRow ("error fragment") << QByteArray { "error=access_denied" };
		// An empty token is no key, even when a lifetime comes with it.
		QTest::newRow ("empty token") << QByteArray { "access_token=&expires_in=5" };
	}

	void missingToken ()
	{
		QFETCH (QByteArray, fragment);
		Service_->SetResponse ("/authorize", Redirect (BlankUrl (fragment)));
		const auto mgr = Make ();
		// QFAIL marks the test as failed if the request is ever run; without a key it has to stay
		// in its queue.
		VkAuthManager::RequestQueue_t plain { [] (const QString&) { QFAIL ("released"); } };
		const auto guard = mgr->ManageQueue (&plain);

		QSignalSpy keys { mgr.get (), &VkAuthManager::gotAuthKey };
		QSignalSpy just { mgr.get (), &VkAuthManager::justAuthenticated };
		QSignalSpy canceled { mgr.get (), &VkAuthManager::authCanceled };
		QTest::ignoreMessage (QtWarningMsg, QRegularExpression { "no access token" });
		mgr->GetAuthKey ();
		QTRY_COMPARE (canceled.size (), 1);
		// Released requests would run through the queue manager with a delay, so the checks for
		// nothing happening need a wait first.
		QTest::qWait (100);
		QCOMPARE (keys.size (), 0);
		QCOMPARE (just.size (), 0);
		QCOMPARE (plain.size (), 1);
		QVERIFY (!mgr->IsAuthenticated ());
	}

	// A "/blank.html" elsewhere than the redirect address gives no key.
	void foreignBlankPage ()
	{
		// Only the path equals that of the redirect address; the server is another one, so
		// comparing paths alone would accept this token.
		Service_->SetResponse ("/authorize", Redirect (Service_->GetUrl ("/blank.html").toEncoded () + "#access_token=EVIL"));
		Service_->SetResponse ("/blank.html", "<html></html>", 200, "text/html");
		const auto mgr = Make ();
		QSignalSpy keys { mgr.get (), &VkAuthManager::gotAuthKey };
		mgr->GetAuthKey ();
		QTRY_COMPARE (CountRequests ("/blank.html"), 1);
		// The redirect is followed like any other page, and as it gives no key, the user gets the
		// login window.
		QTRY_COMPARE (LoginViews ().size (), 1);
		QCOMPARE (keys.size (), 0);
	}

	void loginWindow ()
	{
		ServeAuthorize ();
		// The login answer carries T2, while /authorize gives T1, so the key shows which way it
		// came. It also sets the session cookie.
		Service_->SetResponse ("/login", Redirect (BlankUrl ("access_token=T2&expires_in=100"), SessionCookie ()));
		const auto mgr = Make ();
		QVERIFY (!mgr->HadAuthentication ());
		QSignalSpy keys { mgr.get (), &VkAuthManager::gotAuthKey };
		QSignalSpy cookies { mgr.get (), &VkAuthManager::cookiesChanged };

		mgr->GetAuthKey ();
		QTRY_COMPARE (LoginViews ().size (), 1);
		// Turns null when the window is deleted, which is how the test sees that the manager
		// disposed of it.
		const QPointer<QWebView> view = LoginViews ().first ();
		QCOMPARE (view->windowTitle (), "VK authentication for ctx");
		QCOMPARE (view->size (), (QSize { 800, 600 }));
		// Waits for the window's first page, so that the load below does not cut into that
		// navigation.
		QTRY_VERIFY_WITH_TIMEOUT (view->url ().path () == "/authorize", 10000);

		// The user signs in.
		view->load (Service_->GetUrl ("/login"));
		QTRY_COMPARE_WITH_TIMEOUT (keys.size (), 1, 10000);
		QCOMPARE (keys.at (0).at (0).toString (), "T2");
		QCOMPARE (cookies.size (), 1);
		QVERIFY (cookies.at (0).at (0).toByteArray ().contains ("remixsid=abc"));
		QTRY_VERIFY (!view);

		// The stored cookies sign a new manager in silently.
		const auto next = Make (cookies.at (0).at (0).toByteArray ());
		QSignalSpy nextKeys { next.get (), &VkAuthManager::gotAuthKey };
		next->GetAuthKey ();
		QTRY_COMPARE (nextKeys.size (), 1);
		// T1 comes from /authorize, which hands it out only for the session cookie, so the saved
		// cookies did carry the login.
		QCOMPARE (nextKeys.at (0).at (0).toString (), "T1");
	}

	void closedLoginWindow ()
	{
		ServeAuthorize ();
		const auto mgr = Make ();
		VkAuthManager::RequestQueue_t plain { [] (const QString&) {} };
		const auto guard = mgr->ManageQueue (&plain);
		QSignalSpy canceled { mgr.get (), &VkAuthManager::authCanceled };

		mgr->GetAuthKey ();
		QTRY_COMPARE (LoginViews ().size (), 1);
		const QPointer<QWebView> view = LoginViews ().first ();
		// The manager's request, then the window's.
		QTRY_COMPARE (CountRequests ("/authorize"), 2);
		view->close ();
		// Compared without waiting: the cancellation has to be reported while close() is still
		// running.
		QCOMPARE (canceled.size (), 1);
		QTRY_VERIFY (!view);
		// Closing the window does not discard waiting requests; they stay for a later key.
		QCOMPARE (plain.size (), 1);

		// Still in flight: no new request until the owner opens a window.
		mgr->GetAuthKey ();
		QTest::qWait (100);
		QCOMPARE (CountRequests ("/authorize"), 2);
		// Opens a window even though the earlier attempt is still marked as in flight, which
		// GetAuthKey() does not do.
		mgr->reauth ();
		QTRY_COMPARE (LoginViews ().size (), 1);
	}

	void retryAfterNetworkError ()
	{
		// A server error counts as a network failure here, so a retry is scheduled and no window
		// is asked for.
		Service_->SetResponse ("/authorize", "down", 500);
		const auto mgr = Make ();
		QTest::ignoreMessage (QtWarningMsg, QRegularExpression { "InternalServerError" });
		mgr->GetAuthKey ();
		const auto timer = RetryTimer (*mgr);
		QTRY_VERIFY (timer->isActive ());
		// The retry comes after 30 seconds, once; a further failure has to start the timer again.
		QCOMPARE (timer->interval (), 30000);
		QVERIFY (timer->isSingleShot ());
		QCOMPARE (CountRequests ("/authorize"), 1);

		// Asking again stops the timer and requests at once; failing again schedules anew.
		QTest::ignoreMessage (QtWarningMsg, QRegularExpression { "InternalServerError" });
		mgr->GetAuthKey ();
		QVERIFY (!timer->isActive ());
		QTRY_COMPARE (CountRequests ("/authorize"), 2);
		QTRY_VERIFY (timer->isActive ());

		// The timer's request.
		ServeAuthorize ();
		// This answer redirects straight to a key, as the manager has no cookie to be signed in
		// with.
		Service_->SetResponse ("/authorize", Redirect (BlankUrl ("access_token=LATE")));
		QSignalSpy keys { mgr.get (), &VkAuthManager::gotAuthKey };
		// Calls the slot by name instead of waiting 30 seconds. The name is looked up at run time,
		// so renaming the slot breaks this line without a compile error.
		QVERIFY (QMetaObject::invokeMethod (mgr.get (), "execScheduledRequest"));
		QTRY_COMPARE (keys.size (), 1);
		QCOMPARE (keys.at (0).at (0).toString (), "LATE");
	}

	void errorPages ()
	{
		int authorizeCalls = 0;
		// Answers by call number: the first /authorize leads to error 2 through a relative
		// address, the second to error 5 through an absolute one. The error pages themselves give
		// 404, so the code has to be read from the address.
		Service_->SetHandler ([&] (const LoopbackHttpServer::Request& req)
				{
					if (!req.Target_.startsWith ("/authorize"))
						return LoopbackHttpServer::Response { 404, "no", {} };
					if (++authorizeCalls == 1)
						return Redirect ("/error?err=2");
					if (authorizeCalls == 2)
						return Redirect (Service_->GetUrl ("/error?err=5").toEncoded ());
					return LoopbackHttpServer::Response { 404, "no", {} };
				});
		const auto mgr = Make (SessionCookie ());
		QTest::ignoreMessage (QtWarningMsg, QRegularExpression { "got error 2" });
		QTest::ignoreMessage (QtWarningMsg, QRegularExpression { "got error 5" });
		mgr->GetAuthKey ();
		QTRY_COMPARE (Proxy_->GetFakeEntityManager ()->HandleCalls_.size (), 1);

		// err 2 dropped the cookies and asked again at once.
		QCOMPARE (authorizeCalls, 2);
		QVERIFY (Service_->GetRequests ().at (0).GetHeader ("Cookie").contains ("remixsid"));
		QVERIFY (!Service_->GetRequests ().at (1).GetHeader ("Cookie").contains ("remixsid"));
		QVERIFY (!mgr->HadAuthentication ());

		const auto& e = Proxy_->GetFakeEntityManager ()->HandleCalls_.first ().Entity_;
		QCOMPARE (e.Mime_, "x-velnor/notification");
		QCOMPARE (e.Payload_.toString (), "VK");
		QCOMPARE (e.Additional_ ["Text"].toString (),
				"VK authentication for ctx failed because of error 5. Report upstream please.");
		QCOMPARE (e.Additional_ ["Priority"].toInt (), static_cast<int> (Velnor::PriorityCritical));
		// Error 5 ends the attempt: a third request or a login window would show up during this
		// wait.
		QTest::qWait (100);
		QCOMPARE (authorizeCalls, 2);
		QVERIFY (LoginViews ().isEmpty ());
	}

	void silentMode ()
	{
		ServeAuthorize ();
		const auto mgr = Make (SessionCookie ());
		VkAuthManager::RequestQueue_t plain { [] (const QString&) { QFAIL ("released"); } };
		auto guard = mgr->ManageQueue (&plain);
		// Set after the queue was registered, since it is the dropping of registered queues that
		// is checked.
		mgr->SetSilentMode (true);
		QSignalSpy keys { mgr.get (), &VkAuthManager::gotAuthKey };
		mgr->GetAuthKey ();
		QTest::qWait (100);
		QCOMPARE (Service_->GetRequests ().size (), 0);
		QCOMPARE (keys.size (), 0);

		// The queue was forgotten: a key no longer releases it, and the guard does nothing.
		mgr->SetSilentMode (false);
		mgr->GetAuthKey ();
		QTRY_COMPARE (keys.size (), 1);
		QTest::qWait (100);
		QCOMPARE (plain.size (), 1);
		{
			// Moving the guard into this block runs its action at the closing brace, while the
			// manager still exists but no longer knows the queue.
			const auto gone = std::move (guard);
		}
	}

	void guardUnregisters ()
	{
		ServeAuthorize ();
		const auto mgr = Make (SessionCookie ());
		VkAuthManager::RequestQueue_t plain { [] (const QString&) { QFAIL ("released"); } };
		{
			// Destroyed at the end of the block, which takes the queue off the manager's list; the
			// key that arrives later must leave the request where it is.
			const auto guard = mgr->ManageQueue (&plain);
		}
		QSignalSpy keys { mgr.get (), &VkAuthManager::gotAuthKey };
		mgr->GetAuthKey ();
		QTRY_COMPARE (keys.size (), 1);
		QTest::qWait (100);
		QCOMPARE (plain.size (), 1);
	}

	void noQueueManager ()
	{
		// The false passes a null queue manager, so nothing could run the requests. The guard
		// comes back unarmed and the reason is logged.
		const auto mgr = Make ({}, false);
		VkAuthManager::RequestQueue_t plain;
		QTest::ignoreMessage (QtWarningMsg, QRegularExpression { "cannot manage request queue if queue manager wasn't set" });
		QVERIFY (!mgr->ManageQueue (&plain).IsArmed ());
	}

	void trackVisit_data ()
	{
		QTest::addColumn<bool> ("track");
		QTest::newRow ("off") << false;
		QTest::newRow ("on") << true;
	}

	void trackVisit ()
	{
		QFETCH (bool, track);
		CoreSettings_->setProperty ("TrackVK", track);
		ServeAuthorize ();
		const auto mgr = Make (SessionCookie ());
		QSignalSpy keys { mgr.get (), &VkAuthManager::gotAuthKey };
		mgr->GetAuthKey ();
		QTRY_COMPARE (keys.size (), 1);
		// The key is still valid, so the signal comes within the call and the next line can
		// compare without waiting.
		mgr->GetAuthKey ();
		QCOMPARE (keys.size (), 2);
		QTest::qWait (200);
		// Two releases took place, yet with tracking on only one visit is reported.
		QCOMPARE (CountRequests ("/method/stats.trackVisitor?access_token=T1"), track ? 1 : 0);

		// Turned on later, the next release reports.
		CoreSettings_->setProperty ("TrackVK", true);
		mgr->GetAuthKey ();
		// In the "on" row the count is already 1 and must not have grown; in the "off" row this is
		// the first report.
		QTRY_COMPARE (CountRequests ("/method/stats.trackVisitor"), 1);
	}

	void updateScope ()
	{
		ServeAuthorize ();
		const auto mgr = Make (SessionCookie ());
		QSignalSpy keys { mgr.get (), &VkAuthManager::gotAuthKey };
		mgr->GetAuthKey ();
		QTRY_COMPARE (keys.size (), 1);

		// The scope is the one from Make(), so the key is kept.
		mgr->UpdateScope ({ "friends", "audio" });
		QVERIFY (mgr->IsAuthenticated ());
		// A different scope drops the key but not the cookies, so the next login can still be
		// silent.
		mgr->UpdateScope ({ "wall" });
		QVERIFY (!mgr->IsAuthenticated ());
		QVERIFY (mgr->HadAuthentication ());
		QTest::qWait (50);
		// Changing the scope sends nothing by itself; the new scope goes out with the next
		// GetAuthKey().
		QCOMPARE (CountRequests ("/authorize"), 1);

		mgr->GetAuthKey ();
		QTRY_COMPARE (keys.size (), 2);
		QVERIFY (Service_->GetRequests ().last ().Target_.endsWith ("&scope=wall"));
	}

	// A guard kept past its manager does nothing once the manager is gone.
	void guardOutlivesManager ()
	{
		VkAuthManager::RequestQueue_t first;
		auto mgr = Make ();
		auto guard = mgr->ManageQueue (&first);
		// Leaves the guard armed, with an action that belongs to a destroyed manager.
		mgr.reset ();

		int released = 0;
		VkAuthManager::RequestQueue_t second { [&released] (const QString&) { ++released; } };
		mgr = Make ();
		// Assigning to an armed guard runs its old action first, so this is where the action meets
		// the missing manager. The new registration must then work as usual.
		guard = mgr->ManageQueue (&second);
		QVERIFY (guard.IsArmed ());

		// Hands the final address to the manager directly, so no request is needed to get a key.
		QVERIFY (mgr->CheckReply (QUrl::fromEncoded (BlankUrl ("access_token=T1"))));
		QTRY_COMPARE (released, 1);
	}

	// Requests that run at once may register and drop queues during the release.
	void queuesChangeDuringRelease ()
	{
		// Replaced before Make(), because the manager keeps working with the queue manager it was
		// given there.
		Queue_ = std::make_unique<Util::QueueManager> (0);
		const auto mgr = Make ();

		QStringList calls;
		std::vector<std::unique_ptr<VkAuthManager::RequestQueue_t>> addedPlain;
		std::vector<std::unique_ptr<VkAuthManager::PrioRequestQueue_t>> addedPrio;
		// Keeps the new queues registered. It is declared after them, so it is destroyed before
		// them and the guards unregister queues that still exist.
		std::vector<VkAuthManager::ScheduleGuard_t> addedGuards;
		// Enough new queues for a list to grow.
		auto addQueues = [&] (auto& queues)
		{
			for (int i = 0; i < 64; ++i)
			{
				// The element type is taken from the vector passed in, so one lambda serves both
				// plain and priority queues.
				queues.push_back (std::make_unique<typename std::decay_t<decltype (queues)>::value_type::element_type> ());
				addedGuards.push_back (mgr->ManageQueue (queues.back ().get ()));
			}
		};

		auto dropped = std::make_unique<VkAuthManager::RequestQueue_t> ();
		dropped->append ([&calls] (const QString&) { calls << "dropped"; });
		// An optional lets the callback end the guard's life at a chosen moment.
		std::optional<VkAuthManager::ScheduleGuard_t> droppedGuard;

		VkAuthManager::PrioRequestQueue_t prio
		{
			{
				[&] (const QString&)
				{
					calls << "p1";
					addQueues (addedPrio);
				},
				Util::QueuePriority::Normal
			},
			{ [&] (const QString&) { calls << "p2"; }, Util::QueuePriority::Normal },
		};
		VkAuthManager::RequestQueue_t plain
		{
			[&] (const QString&)
			{
				calls << "q1";
				addQueues (addedPlain);
				// The guard goes before the queue; the other way round the manager would for a
				// moment hold a pointer to a deleted queue.
				droppedGuard.reset ();
				dropped.reset ();
			},
			[&] (const QString&) { calls << "q2"; },
		};

		const auto prioGuard = mgr->ManageQueue (&prio);
		const auto plainGuard = mgr->ManageQueue (&plain);
		// Registered last, so this queue is still waiting when q1 from the queue before it removes
		// it.
		droppedGuard.emplace (mgr->ManageQueue (dropped.get ()));

		QVERIFY (mgr->CheckReply (QUrl::fromEncoded (BlankUrl ("access_token=T1"))));
		// Priority queues are released before plain ones, requests added later do not disturb
		// those still to come, and "dropped" never runs.
		QTRY_COMPARE (calls, (QStringList { "p1", "p2", "q1", "q2" }));
		QVERIFY (!dropped);
		QVERIFY (prio.isEmpty () && plain.isEmpty ());
	}
};

// The login window is a QWebView, so a full QApplication is needed here.
QTEST_MAIN (VkAuthManagerTest)
#include "vkauthmanagertest.moc"
