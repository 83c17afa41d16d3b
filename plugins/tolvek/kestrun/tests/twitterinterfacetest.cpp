#include <functional>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUrlQuery>
#include <QtTest>
#include <interfaces/structures.h>
#include <plugins/tolvek/kestrun/core.h>
#include <plugins/tolvek/kestrun/twitterinterface.h>
#include <plugins/tolvek/kestrun/xmlsettingsmanager.h>
#include <tests/support/core/fakecoreproxy.h>
#include <tests/support/core/fakeentitymanager.h>
#include <tests/support/loopbackhttpserver.h>
#include "kestruntestkit.h"

using namespace Velnor;
using namespace Velnor::Tolvek::Kestrun;
using namespace Velnor::Tolvek::Kestrun::Test;
using Server = TestSupport::LoopbackHttpServer;
using Action_f = std::function<void (TwitterInterface&)>;
Q_DECLARE_METATYPE (Action_f)

namespace
{
	const QStringList& Warnings = WarningRecorder::Warnings ();

	bool HasWarning (const QString& part)
	{
		return WarningRecorder::Has (part);
	}

	QUrlQuery FormQuery (const QByteArray& form)
	{
		auto text = QString::fromLatin1 (form);
		text.replace ('+', ' ');
		return QUrlQuery { text };
	}

	// The request's query and form parameters, "name=value", sorted.
	QStringList Params (const Server::Request& request)
	{
		QStringList result;
		const auto qpos = request.Target_.indexOf ('?');
		QList<QPair<QString, QString>> items;
		if (qpos >= 0)
			items += FormQuery (request.Target_.mid (qpos + 1)).queryItems (QUrl::FullyDecoded);
		items += FormQuery (request.Body_).queryItems (QUrl::FullyDecoded);
		for (const auto& [name, value] : items)
			result << name + "=" + value;
		result.sort ();
		return result;
	}

	QByteArray Path (const Server::Request& request)
	{
		const auto qpos = request.Target_.indexOf ('?');
		return qpos >= 0 ? request.Target_.left (qpos) : request.Target_;
	}

	const QString ConsumerKey = "ckey";
	const QString ConsumerSecret = "csecret&+";
	const QString AccessToken = "atoken";
	const QString AccessSecret = "asecret";
	const QString TempToken = "ttoken";
	const QString TempSecret = "tsecret";
	const QString Verifier = "verifier 1";
}

class TwitterInterfaceTest : public QObject
{
	Q_OBJECT

	TestSupport::FakeCoreProxy_ptr Proxy_;
	std::unique_ptr<Server> Server_;
	int TempTokenStatus_ = 200;
	int AccessTokenStatus_ = 200;
	// What the peer verifies: method, uri, header, body and the two secrets.
	QJsonArray Signed_;

	Server::Response Answer (const Server::Request& request)
	{
		const auto& path = Path (request);
		auto secretFor = [&] () -> QString
		{
			if (path == "/oauth/request_token")
				return {};
			if (path == "/oauth/access_token")
				return TempSecret;
			return AccessSecret;
		};
		if (path != "/oauth/authorize")
			Signed_.append (QJsonObject {
					{ "method", QString::fromLatin1 (request.Method_) },
					{ "uri", Server_->GetUrl (QString::fromLatin1 (request.Target_)).toString (QUrl::FullyEncoded) },
					{ "authorization", QString::fromLatin1 (request.GetHeader ("Authorization")) },
					{ "body", QString::fromLatin1 (request.Body_) },
					{ "client_secret", ConsumerSecret },
					{ "token_secret", secretFor () }
				});

		if (path == "/oauth/request_token")
			return { TempTokenStatus_, "oauth_token=" + TempToken.toLatin1 () +
					"&oauth_token_secret=" + TempSecret.toLatin1 () + "&oauth_callback_confirmed=true", {} };
		if (path == "/oauth/authorize")
		{
			const auto& header = Signed_.isEmpty () ? QString {} : Signed_.first ().toObject () ["authorization"].toString ();
			const auto start = header.indexOf ("oauth_callback=\"") + 16;
			const auto& callback = QUrl::fromPercentEncoding (header.mid (start, header.indexOf ('"', start) - start).toLatin1 ());
			const auto& location = callback + "?oauth_token=" + TempToken + "&oauth_verifier=" +
					QString::fromLatin1 (QUrl::toPercentEncoding (Verifier));
			return { 302, {}, { { "Location", location.toLatin1 () } } };
		}
		if (path == "/oauth/access_token")
			return { AccessTokenStatus_, "oauth_token=" + AccessToken.toLatin1 () +
					"&oauth_token_secret=" + AccessSecret.toLatin1 (), {} };
		return { 200, "[]", { { "Content-Type", "application/json" } } };
	}

	void VerifyWithPeer ()
	{
		QTemporaryDir dir;
		QFile file { dir.filePath ("requests.json") };
		QVERIFY (file.open (QIODevice::WriteOnly));
		file.write (QJsonDocument { Signed_ }.toJson ());
		file.close ();

		QProcess peer;
		peer.start ("/usr/bin/python3", { VELNOR_OAUTH_PEER, file.fileName () });
		QVERIFY (peer.waitForFinished (60000));
		const auto& output = peer.readAllStandardOutput () + peer.readAllStandardError ();
		QVERIFY2 (peer.exitCode () == 0, output.constData ());
		QCOMPARE (output.count ("ok "), Signed_.size ());
	}
private slots:
	void initTestCase ()
	{
		Server::TrustTestCertificate ();
		Proxy_ = TestSupport::FakeCoreProxy::Make ();
		Proxy_->GetFakeEntityManager ()->Dispatch_ = false;
		Core::Instance ().SetProxy (Proxy_);

		auto& xsm = XmlSettingsManager::Instance ();
		xsm.setProperty ("consumer_key", ConsumerKey);
		xsm.setProperty ("consumer_key_secret", ConsumerSecret);
	}

	void init ()
	{
		Server_ = std::make_unique<Server> (Server::Transport::Tls);
		QVERIFY (Server_->Start ());
		Server_->SetHandler ([this] (const Server::Request& r) { return Answer (r); });
		XmlSettingsManager::Instance ().setProperty ("api_host", "127.0.0.1:" + QString::number (Server_->GetPort ()));
		TempTokenStatus_ = 200;
		AccessTokenStatus_ = 200;
		Signed_ = {};
		Proxy_->GetFakeEntityManager ()->HandleCalls_.clear ();
	}

	void cleanupTestCase ()
	{
		Core::Instance ().SetProxy ({});
	}

	void defaultHosts ()
	{
		auto& xsm = XmlSettingsManager::Instance ();
		const auto& saved = xsm.property ("api_host");
		xsm.setProperty ("api_host", QVariant {});
		QCOMPARE (xsm.GetApiHost (), QString { "api.twitter.com" });
		QCOMPARE (xsm.GetWebHost (), QString { "twitter.com" });
		QCOMPARE (TwitterInterface::MakeApiUrl ("/1.1/x.json").toString (), QString { "https://api.twitter.com/1.1/x.json" });
		xsm.setProperty ("api_host", saved);
	}

	void requests_data ()
	{
		QTest::addColumn<Action_f> ("action");
		QTest::addColumn<QByteArray> ("method");
		QTest::addColumn<QByteArray> ("path");
		QTest::addColumn<QStringList> ("params");

		const auto params = [] (std::initializer_list<QPair<QString, QString>> list)
		{
			KQOAuthParameters result;
			for (const auto& [k, v] : list)
				result.insert (k, v);
			return result;
		};

		QTest::newRow ("home, both counts")
				<< Action_f { [=] (auto& ti) { ti.request (params ({ { "count", "20" } }), FMHomeTimeline); } }
				<< QByteArray { "GET" } << QByteArray { "/1.1/statuses/home_timeline.json" }
				<< QStringList { "count=20", "count=50", "include_entities=true" };
		QTest::newRow ("user timeline, no count")
				<< Action_f { [=] (auto& ti) { ti.request (params ({ { "screen_name", "bob" } }), FMUserTimeline); } }
				<< QByteArray { "GET" } << QByteArray { "/1.1/statuses/user_timeline.json" }
				<< QStringList { "include_entities=true", "screen_name=bob" };
		QTest::newRow ("search")
				<< Action_f { [=] (auto& ti) { ti.request (params ({ { "q", "#a b" } }), FMSearchResult); } }
				<< QByteArray { "GET" } << QByteArray { "/1.1/search/tweets.json" }
				<< QStringList { "count=50", "include_entities=true", "q=#a b" };
		QTest::newRow ("favourites")
				<< Action_f { [=] (auto& ti) { ti.request ({}, FMFavorites); } }
				<< QByteArray { "GET" } << QByteArray { "/1.1/favorites/list.json" }
				<< QStringList { "count=50", "include_entities=true" };
		QTest::newRow ("update, non-ASCII and reserved")
				<< Action_f { [] (auto& ti) { ti.SendTweet (QString::fromUtf8 ("Grüße & a=b + c ✓")); } }
				<< QByteArray { "POST" } << QByteArray { "/1.1/statuses/update.json" }
				<< QStringList { QString::fromUtf8 ("status=Grüße & a=b + c ✓") };
		QTest::newRow ("retweet id 0")
				<< Action_f { [] (auto& ti) { ti.Retweet (0); } }
				<< QByteArray { "POST" } << QByteArray { "/1.1/statuses/retweet/0.json" }
				<< QStringList { "id=0" };
		QTest::newRow ("retweet big id")
				<< Action_f { [] (auto& ti) { ti.Retweet (18446744073709551615ULL); } }
				<< QByteArray { "POST" } << QByteArray { "/1.1/statuses/retweet/18446744073709551615.json" }
				<< QStringList { "id=18446744073709551615" };
		QTest::newRow ("reply")
				<< Action_f { [] (auto& ti) { ti.Reply (1234567890123456789ULL, "@bob yes"); } }
				<< QByteArray { "POST" } << QByteArray { "/1.1/statuses/update.json" }
				<< QStringList { "in_reply_to_status_id=1234567890123456789", "status=@bob yes" };
		QTest::newRow ("spam user id 0")
				<< Action_f { [] (auto& ti) { ti.ReportSpam ("bob", 0); } }
				<< QByteArray { "POST" } << QByteArray { "/1.1/report_spam.json" }
				<< QStringList { "screen_name=bob", "user_id=0" };
		QTest::newRow ("delete")
				<< Action_f { [] (auto& ti) { ti.DeleteTweet (7); } }
				<< QByteArray { "POST" } << QByteArray { "/1.1/statuses/destroy/7.json" }
				<< QStringList { "id=7" };
		QTest::newRow ("favourite")
				<< Action_f { [] (auto& ti) { ti.MakeFavorite (8); } }
				<< QByteArray { "POST" } << QByteArray { "/1.1/favorites/create.json" }
				<< QStringList { "id=8" };
		QTest::newRow ("unfavourite")
				<< Action_f { [] (auto& ti) { ti.DeleteFavorite (9); } }
				<< QByteArray { "POST" } << QByteArray { "/1.1/favorites/destroy.json" }
				<< QStringList { "id=9" };
		QTest::newRow ("direct")
				<< Action_f { [] (auto& ti) { ti.SignedRequest (TRDirect, "GET", {}); } }
				<< QByteArray { "GET" } << QByteArray { "/1.1/direct_messages.json" }
				<< QStringList {};
	}

	void requests ()
	{
		QFETCH (Action_f, action);
		QFETCH (QByteArray, method);
		QFETCH (QByteArray, path);
		QFETCH (QStringList, params);

		FakeTab tab;
		TwitterInterface ti { &tab };
		ti.Login (AccessToken, AccessSecret);
		QSignalSpy ready { &ti, &TwitterInterface::tweetsReady };
		action (ti);
		QTRY_COMPARE_WITH_TIMEOUT (ready.size (), 1, 30000);

		const auto& requests = Server_->GetRequests ();
		QCOMPARE (requests.size (), 1);
		QCOMPARE (requests [0].Method_, method);
		QCOMPARE (Path (requests [0]), path);
		QCOMPARE (Params (requests [0]), params);
		QVERIFY (requests [0].GetHeader ("Authorization").contains ("oauth_token=\"atoken\""));

		VerifyWithPeer ();
	}

	void overlappingRequests ()
	{
		FakeTab tab;
		TwitterInterface ti { &tab };
		ti.Login (AccessToken, AccessSecret);
		QSignalSpy ready { &ti, &TwitterInterface::tweetsReady };
		ti.request ({}, FMHomeTimeline);
		ti.MakeFavorite (1);
		ti.SendTweet ("x");
		QTRY_COMPARE_WITH_TIMEOUT (ready.size (), 3, 30000);
		QCOMPARE (Server_->GetRequests ().size (), 3);
	}

	void nothingSent_data ()
	{
		QTest::addColumn<bool> ("login");
		QTest::addColumn<Action_f> ("action");
		QTest::addColumn<QString> ("warning");
		QTest::addColumn<int> ("mode");

		QTest::newRow ("mode 4") << true
				<< Action_f { [] (auto& ti) { ti.request ({}, static_cast<FeedMode> (4)); } }
				<< "Unknown request" << static_cast<int> (FMSearchResult);
		QTest::newRow ("mode 1") << true
				<< Action_f { [] (auto& ti) { ti.request ({}, static_cast<FeedMode> (1)); } }
				<< "Unknown request" << static_cast<int> (FMSearchResult);
		QTest::newRow ("kind 1") << true
				<< Action_f { [] (auto& ti) { ti.SignedRequest (static_cast<TwitterRequest> (1), "GET", {}); } }
				<< QString {} << static_cast<int> (FMSearchResult);
		QTest::newRow ("kind 13") << true
				<< Action_f { [] (auto& ti) { ti.SignedRequest (static_cast<TwitterRequest> (13), "GET", {}); } }
				<< QString {} << static_cast<int> (FMSearchResult);
		QTest::newRow ("no tokens, timeline") << false
				<< Action_f { [] (auto& ti) { ti.request ({}, FMFavorites); } }
				<< "No access tokens. Aborting." << static_cast<int> (FMFavorites);
		QTest::newRow ("no tokens, update") << false
				<< Action_f { [] (auto& ti) { ti.SendTweet ("x"); } }
				<< "No access tokens. Aborting." << static_cast<int> (FMSearchResult);
		QTest::newRow ("no tokens, retweet") << false
				<< Action_f { [] (auto& ti) { ti.Retweet (1); } }
				<< "No access tokens. Aborting." << static_cast<int> (FMSearchResult);
	}

	void nothingSent ()
	{
		QFETCH (bool, login);
		QFETCH (Action_f, action);
		QFETCH (QString, warning);
		QFETCH (int, mode);

		FakeTab tab;
		TwitterInterface ti { &tab };
		ti.SetLastRequestMode (FMSearchResult);
		if (login)
			ti.Login (AccessToken, AccessSecret);

		QNetworkAccessManager *nam = Proxy_->GetNetworkAccessManager ();
		{
			WarningRecorder recorder;
			action (ti);
			QCOMPARE (nam->findChildren<QNetworkReply*> ().size (), 0);
			if (warning.isEmpty ())
				QVERIFY (Warnings.isEmpty ());
			else
				QVERIFY2 (HasWarning (warning), qPrintable (Warnings.join ('\n')));
		}
		QCOMPARE (static_cast<int> (ti.GetLastRequestMode ()), mode);
		QCoreApplication::processEvents ();
		QCOMPARE (Server_->GetRequests ().size (), 0);
	}

	void authorization ()
	{
		FakeTab tab;
		TwitterInterface ti { &tab };
		QSignalSpy authorized { &ti, &TwitterInterface::authorized };
		ti.GetAccess ();

		auto& calls = Proxy_->GetFakeEntityManager ()->HandleCalls_;
		QTRY_COMPARE_WITH_TIMEOUT (calls.size (), 1, 30000);
		const auto& entity = calls [0].Entity_;
		QCOMPARE (entity.Parameters_, TaskParameters { UserAction | HandleOnly });
		QVERIFY (!calls [0].Desired_);
		const auto& page = entity.Payload_.toUrl ();
		QCOMPARE (page.path (), QString { "/oauth/authorize" });
		QCOMPARE (QUrlQuery { page }.queryItemValue ("oauth_token"), TempToken);

		// The browser: the page redirects to the loopback callback.
		QNetworkAccessManager browser;
		const auto pageReply = browser.get (QNetworkRequest { page });
		QTRY_VERIFY_WITH_TIMEOUT (pageReply->isFinished (), 30000);
		const auto& callback = pageReply->header (QNetworkRequest::LocationHeader).toUrl ();
		QCOMPARE (callback.host (), QString { "127.0.0.1" });

		// A forged callback first: another token gets 400 and changes nothing.
		auto forged = callback;
		forged.setQuery ("oauth_token=forged&oauth_verifier=evil");
		const auto forgedReply = browser.get (QNetworkRequest { forged });
		QTRY_VERIFY_WITH_TIMEOUT (forgedReply->isFinished (), 30000);
		QCOMPARE (forgedReply->attribute (QNetworkRequest::HttpStatusCodeAttribute).toInt (), 400);
		QCoreApplication::processEvents ();
		QCOMPARE (authorized.size (), 0);

		const auto callbackReply = browser.get (QNetworkRequest { callback });
		QTRY_VERIFY_WITH_TIMEOUT (callbackReply->isFinished (), 30000);
		QCOMPARE (callbackReply->attribute (QNetworkRequest::HttpStatusCodeAttribute).toInt (), 200);

		QTRY_COMPARE_WITH_TIMEOUT (authorized.size (), 1, 30000);
		QCOMPARE (authorized [0] [0].toString (), AccessToken);
		QCOMPARE (authorized [0] [1].toString (), AccessSecret);

		// The same callback again is refused: the temporary token is used up.
		const auto replayReply = browser.get (QNetworkRequest { callback });
		QTRY_VERIFY_WITH_TIMEOUT (replayReply->isFinished (), 30000);
		QCOMPARE (replayReply->attribute (QNetworkRequest::HttpStatusCodeAttribute).toInt (), 400);

		// The access token request carries the verifier.
		const auto& requests = Server_->GetRequests ();
		QCOMPARE (Path (requests.last ()), QByteArray { "/oauth/access_token" });
		QVERIFY (requests.last ().GetHeader ("Authorization").contains ("oauth_verifier=\"verifier%201\""));
		VerifyWithPeer ();

		// Signed requests now go out with the new pair.
		QSignalSpy ready { &ti, &TwitterInterface::tweetsReady };
		ti.request ({}, FMHomeTimeline);
		QTRY_COMPARE_WITH_TIMEOUT (ready.size (), 1, 30000);
		QVERIFY (Server_->GetRequests ().last ().GetHeader ("Authorization").contains ("oauth_token=\"atoken\""));
	}

	void temporaryTokenError ()
	{
		TempTokenStatus_ = 401;
		FakeTab tab;
		TwitterInterface ti { &tab };
		QSignalSpy authorized { &ti, &TwitterInterface::authorized };
		WarningRecorder recorder;
		ti.GetAccess ();
		QTRY_VERIFY_WITH_TIMEOUT (HasWarning ("KQOAuthManager error: "), 30000);
		QCoreApplication::processEvents ();
		QCOMPARE (Proxy_->GetFakeEntityManager ()->HandleCalls_.size (), 0);
		QCOMPARE (authorized.size (), 0);
		QCOMPARE (Server_->GetRequests ().size (), 1);
	}

	void accessTokenError ()
	{
		AccessTokenStatus_ = 401;
		FakeTab tab;
		TwitterInterface ti { &tab };
		QSignalSpy authorized { &ti, &TwitterInterface::authorized };
		WarningRecorder recorder;
		ti.GetAccess ();

		auto& calls = Proxy_->GetFakeEntityManager ()->HandleCalls_;
		QTRY_COMPARE_WITH_TIMEOUT (calls.size (), 1, 30000);
		QNetworkAccessManager browser;
		const auto pageReply = browser.get (QNetworkRequest { calls [0].Entity_.Payload_.toUrl () });
		QTRY_VERIFY_WITH_TIMEOUT (pageReply->isFinished (), 30000);
		const auto callbackReply = browser.get (QNetworkRequest { pageReply->header (QNetworkRequest::LocationHeader).toUrl () });
		QTRY_VERIFY_WITH_TIMEOUT (callbackReply->isFinished (), 30000);

		QTRY_VERIFY_WITH_TIMEOUT (HasWarning ("Authorization error"), 30000);
		QCOMPARE (authorized.size (), 0);
		for (const auto& w : Warnings)
			QVERIFY2 (!w.contains (AccessSecret) && !w.contains (TempSecret), qPrintable (w));
	}
};

QTEST_MAIN (TwitterInterfaceTest)
#include "twitterinterfacetest.moc"
