/*
 * Drives the interface to the microblog against a local service and examines the requests that
 * arrive there. The request tests log in with a pair issued in init (), run one action, wait for
 * its signal and compare the recorded method, path, parameters and signature. The authorization
 * tests go the whole way from a temporary token over the page handed to the entity manager and the
 * callback to the access pair. One proxy serves the whole run, while the service is new for each
 * test. After each test, cleanup () compares the service's complaints with ExpectedProblems_, so a
 * test that provokes a refusal has to name it there.
 */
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
#include <plugins/tolvek/kestrun/oauth/oauthmanager.h>
#include <plugins/tolvek/kestrun/twitterinterface.h>
#include <plugins/tolvek/kestrun/xmlsettingsmanager.h>
#include <tests/support/core/fakecoreproxy.h>
#include <tests/support/core/fakeentitymanager.h>
#include <tests/support/loopbackhttpserver.h>
#include <tests/support/oauth/loopbackoauth1service.h>
#include "kestruntestkit.h"

using namespace Velnor;
using namespace Velnor::Tolvek::Kestrun;
using namespace Velnor::Tolvek::Kestrun::Test;
using Server = TestSupport::LoopbackHttpServer;
using Action_f = std::function<void (TwitterInterface&)>;
// Test tables keep their values in QVariant, so the function type must be declared as a metatype,
// at global scope and before its first use in a column.
Q_DECLARE_METATYPE (Action_f)

namespace
{
	// Bound once to the live list, so it shows whatever has been recorded at the moment it is
	// read.
	const QStringList& Warnings = WarningRecorder::Warnings ();

	bool HasWarning (const QString& part)
	{
		return WarningRecorder::Has (part);
	}

	QByteArray Path (const Server::Request& request)
	{
		return request.GetPath ();
	}
}

// The proxy is set up once because Core is a singleton that holds it through the whole run. The
// service and the access pair are replaced before each test and each data row, so recorded
// requests never carry over.
class TwitterInterfaceTest : public QObject
{
	Q_OBJECT

	TestSupport::FakeCoreProxy_ptr Proxy_;
	std::unique_ptr<MicroblogService> Service_;
	QString AccessToken_;
	QString AccessSecret_;
	// The refusals a test provokes; every other request must pass the service's checks.
	QList<QByteArray> ExpectedProblems_;

	// oauthlib checks the signatures of the recorded requests, independently of our signer.
	void VerifyWithPeer (const QList<Server::Request>& requests)
	{
		// The usual case: the requests are signed with the pair that init () obtained.
		VerifyWithPeer (requests, AccessSecret_);
	}

	// The secret is a parameter because a request made before there is any token is signed with an
	// empty one.
	void VerifyWithPeer (const QList<Server::Request>& requests, const QString& tokenSecret)
	{
		// A signature covers the method, the address and the parameters, so the peer gets them as
		// they were recorded. The address stays fully encoded, since decoding it would change the
		// signed text.
		QJsonArray entries;
		for (const auto& request : requests)
			entries.append (QJsonObject {
					{ "method", QString::fromLatin1 (request.Method_) },
					{ "uri", Service_->GetServer ().GetUrl (QString::fromLatin1 (request.Target_)).toString (QUrl::FullyEncoded) },
					{ "authorization", QString::fromLatin1 (request.GetHeader ("Authorization")) },
					{ "body", QString::fromLatin1 (request.Body_) },
					{ "client_secret", QString::fromUtf8 (MicroblogService::ConsumerSecret) },
					{ "token_secret", tokenSecret }
				});

		// The directory and the file in it are removed when the function returns, so the peer has
		// to finish before that.
		QTemporaryDir dir;
		QFile file { dir.filePath ("requests.json") };
		QVERIFY (file.open (QIODevice::WriteOnly));
		file.write (QJsonDocument { entries }.toJson ());
		// Closing flushes the file; otherwise the peer could read it incomplete.
		file.close ();

		QProcess peer;
		peer.start ("/usr/bin/python3", { VELNOR_OAUTH_PEER, file.fileName () });
		QVERIFY (peer.waitForFinished (60000));
		// Both streams are joined, so the failure message below shows what the peer said, wherever
		// it printed it.
		const auto& output = peer.readAllStandardOutput () + peer.readAllStandardError ();
		QVERIFY2 (peer.exitCode () == 0, output.constData ());
		// Exit code 0 alone is not enough: there must be one "ok " for each request, so a peer
		// that skipped some of them fails the test.
		QCOMPARE (output.count ("ok "), entries.size ());
	}
private slots:
	void initTestCase ()
	{
		Proxy_ = TestSupport::FakeCoreProxy::Make ();
		Proxy_->GetFakeEntityManager ()->Dispatch_ = false;
		Core::Instance ().SetProxy (Proxy_);
	}

	void init ()
	{
		Service_ = std::make_unique<MicroblogService> ();
		QVERIFY (Service_->Start ());
		// Issues a pair directly, so the request tests needn't go through the authorization first.
		const auto& pair = Service_->Get ().IssueAccessToken ();
		AccessToken_ = QString::fromLatin1 (pair.Token_);
		AccessSecret_ = QString::fromLatin1 (pair.Secret_);
		// The proxy outlives a test, so the entities handled in the last one have to be dropped
		// here.
		Proxy_->GetFakeEntityManager ()->HandleCalls_.clear ();
		ExpectedProblems_.clear ();
	}

	void cleanup ()
	{
		// An unexpected complaint fails a test whose own checks all passed, and so does an
		// expected one that never came.
		QCOMPARE (Service_->Get ().GetProblems (), ExpectedProblems_);
	}

	void cleanupTestCase ()
	{
		// Core outlives this object, so it must not keep the proxy.
		Core::Instance ().SetProxy ({});
	}

	void defaultHosts ()
	{
		auto& xsm = XmlSettingsManager::Instance ();
		const auto& savedApi = xsm.property ("api_host");
		const auto& savedWeb = xsm.property ("web_host");
		// Setting an invalid QVariant removes a dynamic property, so the getters below have to
		// fall back on their defaults.
		xsm.setProperty ("api_host", QVariant {});
		xsm.setProperty ("web_host", QVariant {});
		QCOMPARE (xsm.GetApiHost (), QString { "api.twitter.com" });
		QCOMPARE (xsm.GetWebHost (), QString { "twitter.com" });
		QCOMPARE (TwitterInterface::MakeApiUrl ("/1.1/x.json").toString (), QString { "https://api.twitter.com/1.1/x.json" });
		// The settings are shared by all tests, which need the earlier hosts again.
		xsm.setProperty ("api_host", savedApi);
		xsm.setProperty ("web_host", savedWeb);
	}

	// The last column lists the decoded parameters as "key=value", sorted by key. A key may occur
	// twice, so the comparison also catches one parameter too many.
	void requests_data ()
	{
		QTest::addColumn<Action_f> ("action");
		QTest::addColumn<QByteArray> ("method");
		QTest::addColumn<QByteArray> ("path");
		QTest::addColumn<QStringList> ("params");

		// The rows capture this helper by copy, because their actions run only after this function
		// has returned.
		const auto params = [] (std::initializer_list<QPair<QString, QString>> list)
		{
			KQOAuthParameters result;
			for (const auto& [k, v] : list)
				result.insert (k, v);
			return result;
		};

		// The caller's count doesn't replace the default one: 20 and 50 are both sent, and both
		// have to be covered by the signature.
		QTest::newRow ("home, both counts")
				<< Action_f { [=] (auto& ti) { ti.request (params ({ { "count", "20" } }), FMHomeTimeline); } }
				<< QByteArray { "GET" } << QByteArray { "/1.1/statuses/home_timeline.json" }
				<< QStringList { "count=20", "count=50", "include_entities=true" };
		// Unlike the other timelines here, this one gets no default count.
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
		// Spaces, &, = and + have a meaning in a form body, and the other letters take several
		// bytes in UTF-8. A slip in the encoding would change the text or spoil the signature.
		QTest::newRow ("update, non-ASCII and reserved")
				<< Action_f { [] (auto& ti) { ti.SendTweet (QString::fromUtf8 ("Grüße & a=b + c ✓")); } }
				<< QByteArray { "POST" } << QByteArray { "/1.1/statuses/update.json" }
				<< QStringList { QString::fromUtf8 ("status=Grüße & a=b + c ✓") };
		// Zero is an id like others here: it has to be sent and not taken for a missing value.
		QTest::newRow ("retweet id 0")
				<< Action_f { [] (auto& ti) { ti.Retweet (0); } }
				<< QByteArray { "POST" } << QByteArray { "/1.1/statuses/retweet/0.json" }
				<< QStringList { "id=0" };
		// The largest 64-bit value, 2^64 - 1. Passed through a signed type it would come out as
		// -1.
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
		// This request is made through SignedRequest () itself and gets no default parameters.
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
		ti.Login (AccessToken_, AccessSecret_);
		// The spy has to exist before the action, so that no signal is missed.
		QSignalSpy ready { &ti, &TwitterInterface::tweetsReady };
		action (ti);
		// Posts end with this signal too, so one wait serves all the rows. Once it has come, the
		// request has been answered and is in the server's record.
		QTRY_COMPARE_WITH_TIMEOUT (ready.size (), 1, 30000);

		const auto& requests = Service_->GetServer ().GetRequests ();
		QCOMPARE (requests.size (), 1);
		QCOMPARE (requests [0].Method_, method);
		QCOMPARE (Path (requests [0]), path);
		QCOMPARE (RequestParams (requests [0]), params);
		QVERIFY (requests [0].GetHeader ("Authorization").contains ("oauth_token=\"" + AccessToken_.toLatin1 () + "\""));

		VerifyWithPeer (requests);
	}

	// The three requests start without a return to the event loop in between, so they overlap.
	// Starting one must not drop or replace another: each has to bring its own signal.
	void overlappingRequests ()
	{
		FakeTab tab;
		TwitterInterface ti { &tab };
		ti.Login (AccessToken_, AccessSecret_);
		QSignalSpy ready { &ti, &TwitterInterface::tweetsReady };
		ti.request ({}, FMHomeTimeline);
		ti.MakeFavorite (1);
		ti.SendTweet ("x");
		QTRY_COMPARE_WITH_TIMEOUT (ready.size (), 3, 30000);
		QCOMPARE (Service_->GetServer ().GetRequests ().size (), 3);
	}

	// The last column is the mode the interface must report afterwards. Each row starts from
	// FMSearchResult, so another value means that the call has changed it.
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
		// For an unknown kind of request, unlike an unknown mode, no warning is expected; the
		// empty string stands for that.
		QTest::newRow ("kind 1") << true
				<< Action_f { [] (auto& ti) { ti.SignedRequest (static_cast<TwitterRequest> (1), "GET", {}); } }
				<< QString {} << static_cast<int> (FMSearchResult);
		QTest::newRow ("kind 13") << true
				<< Action_f { [] (auto& ti) { ti.SignedRequest (static_cast<TwitterRequest> (13), "GET", {}); } }
				<< QString {} << static_cast<int> (FMSearchResult);
		// The mode changes although nothing is sent: request () notes a known mode even when the
		// tokens are missing. The updates below leave it alone.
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
			ti.Login (AccessToken_, AccessSecret_);

		QNetworkAccessManager *nam = Proxy_->GetNetworkAccessManager ();
		{
			WarningRecorder recorder;
			action (ti);
			// A started request is a child of the manager at once, so this count needs no waiting.
			// The server's own record is checked later, after a round of events.
			QCOMPARE (nam->findChildren<QNetworkReply*> ().size (), 0);
			if (warning.isEmpty ())
				QVERIFY (Warnings.isEmpty ());
			else
				QVERIFY2 (HasWarning (warning), qPrintable (Warnings.join ('\n')));
		}
		QCOMPARE (static_cast<int> (ti.GetLastRequestMode ()), mode);
		QCoreApplication::processEvents ();
		QCOMPARE (Service_->GetServer ().GetRequests ().size (), 0);
	}

	void authorization ()
	{
		FakeTab tab;
		TwitterInterface ti { &tab };
		QSignalSpy authorized { &ti, &TwitterInterface::authorized };
		ti.GetAccess ();

		auto& calls = Proxy_->GetFakeEntityManager ()->HandleCalls_;
		// The temporary token comes over the network first, and only then is the page handed over,
		// so the call has to be waited for.
		QTRY_COMPARE_WITH_TIMEOUT (calls.size (), 1, 30000);
		const auto& entity = calls [0].Entity_;
		QCOMPARE (entity.Parameters_, TaskParameters { UserAction | HandleOnly });
		QVERIFY (!calls [0].Desired_);
		const auto& page = entity.Payload_.toUrl ();
		QCOMPARE (page.path (), QString { "/oauth/authorize" });
		// The token in the page's address ties the later callback to this login.
		const auto& requestToken = QUrlQuery { page }.queryItemValue ("oauth_token");
		QVERIFY (requestToken.startsWith ("request-"));

		// The user allows access; the service redirects to the loopback callback.
		const auto& callback = Service_->Allow (page);
		QCOMPARE (callback.host (), QString { "127.0.0.1" });
		QCOMPARE (QUrlQuery { callback }.queryItemValue ("oauth_token"), requestToken);

		// A forged callback first: another token gets 400 and changes nothing.
		QNetworkAccessManager browser;
		// Only the query is changed, so the forged request reaches the same local listener as the
		// real one.
		auto forged = callback;
		forged.setQuery ("oauth_token=forged&oauth_verifier=evil");
		const auto forgedReply = browser.get (QNetworkRequest { forged });
		QTRY_VERIFY_WITH_TIMEOUT (forgedReply->isFinished (), 30000);
		QCOMPARE (forgedReply->attribute (QNetworkRequest::HttpStatusCodeAttribute).toInt (), 400);
		// Gives a wrongly started exchange the chance to show before the signal is counted.
		QCoreApplication::processEvents ();
		QCOMPARE (authorized.size (), 0);

		// The real callback must still work, so the forged one may neither close the listener nor
		// use up the token.
		const auto callbackReply = browser.get (QNetworkRequest { callback });
		QTRY_VERIFY_WITH_TIMEOUT (callbackReply->isFinished (), 30000);
		QCOMPARE (callbackReply->attribute (QNetworkRequest::HttpStatusCodeAttribute).toInt (), 200);

		QTRY_COMPARE_WITH_TIMEOUT (authorized.size (), 1, 30000);
		// The signal carries the token first and its secret second.
		const auto& token = authorized [0] [0].toString ();
		QVERIFY (token.startsWith ("access-"));
		QVERIFY (authorized [0] [1].toString ().startsWith ("access-secret-"));

		// The same callback again is refused: the temporary token is used up.
		const auto replayReply = browser.get (QNetworkRequest { callback });
		QTRY_VERIFY_WITH_TIMEOUT (replayReply->isFinished (), 30000);
		QCOMPARE (replayReply->attribute (QNetworkRequest::HttpStatusCodeAttribute).toInt (), 400);

		// The access token request carried the verifier.
		const auto& exchanges = Service_->GetRequests ("/oauth/access_token");
		// One exchange in all: neither the forged callback nor the repeated one led to another.
		QCOMPARE (exchanges.size (), 1);
		QVERIFY (exchanges [0].GetHeader ("Authorization").contains ("oauth_verifier=\"verifier-"));

		// Signed requests now go out with the new pair, which the service accepts.
		QSignalSpy ready { &ti, &TwitterInterface::tweetsReady };
		ti.request ({}, FMHomeTimeline);
		QTRY_COMPARE_WITH_TIMEOUT (ready.size (), 1, 30000);
		const auto& timeline = Service_->GetRequests ("/1.1/statuses/home_timeline.json");
		QCOMPARE (timeline.size (), 1);
		QVERIFY (timeline [0].GetHeader ("Authorization").contains ("oauth_token=\"" + token.toLatin1 () + "\""));
	}

	void temporaryTokenError ()
	{
		// The service does not know the application's secret: 401.
		auto& xsm = XmlSettingsManager::Instance ();
		// GetAccess () signs with the keys that the interface took when it was made. The wrong
		// secret is therefore needed only around the constructor and is put right before anything
		// can fail, so later tests find good settings.
		xsm.setProperty ("consumer_key_secret", "wrong");
		FakeTab tab;
		TwitterInterface ti { &tab };
		xsm.setProperty ("consumer_key_secret", QString::fromUtf8 (MicroblogService::ConsumerSecret));
		QSignalSpy authorized { &ti, &TwitterInterface::authorized };
		WarningRecorder recorder;
		ti.GetAccess ();
		QTRY_VERIFY_WITH_TIMEOUT (HasWarning ("KQOAuthManager error: "), 30000);
		QCoreApplication::processEvents ();
		// Without a temporary token there is no page to open, and the single request below shows
		// that the failed one isn't repeated.
		QCOMPARE (Proxy_->GetFakeEntityManager ()->HandleCalls_.size (), 0);
		QCOMPARE (authorized.size (), 0);
		QCOMPARE (Service_->GetServer ().GetRequests ().size (), 1);
		// The service notes the bad signature, and cleanup () would fail the test if it weren't
		// expected.
		ExpectedProblems_ = { "signature_invalid" };
	}

	// xAuth: one POST for the access pair, signed by the application alone with its keys as
	// the settings hold them when the login starts.
	void xAuthLogin ()
	{
		QList<QPair<QByteArray, QByteArray>> credentials;
		// Accepts any login and keeps what was sent, so the test can look at the name and the
		// password.
		Service_->Get ().SetXAuthCheck ([&credentials] (const QByteArray& username, const QByteArray& password)
				{
					credentials.append ({ username, password });
					return true;
				});

		auto& xsm = XmlSettingsManager::Instance ();
		// The interface is made while the settings hold a stale key, and the right one is set
		// before the login. The login can succeed only if it reads the key at its start.
		xsm.setProperty ("consumer_key", "stale key");
		FakeTab tab;
		TwitterInterface ti { &tab };
		xsm.setProperty ("consumer_key", QString::fromUtf8 (MicroblogService::ConsumerKey));

		QSignalSpy authorized { &ti, &TwitterInterface::authorized };
		ti.XAuthLogin ();
		QTRY_COMPARE_WITH_TIMEOUT (authorized.size (), 1, 30000);
		const auto& token = authorized [0] [0].toString ();
		QVERIFY (token.startsWith ("access-"));
		QVERIFY (authorized [0] [1].toString ().startsWith ("access-secret-"));
		// The service was asked exactly once, with an empty name and an empty password: the only
		// parameter sent is the mode checked below.
		QCOMPARE (credentials, (QList<QPair<QByteArray, QByteArray>> { { {}, {} } }));

		const auto& exchanges = Service_->GetRequests ("/oauth/access_token");
		QCOMPARE (exchanges.size (), 1);
		QCOMPARE (exchanges [0].Method_, QByteArray { "POST" });
		QCOMPARE (RequestParams (exchanges [0]), QStringList { "x_auth_mode=client_auth" });
		const auto& authorization = exchanges [0].GetHeader ("Authorization");
		// There is no temporary token in this exchange, so neither a token nor a verifier may
		// appear in the header.
		QVERIFY2 (!authorization.contains ("oauth_token=") && !authorization.contains ("oauth_verifier="),
				authorization.constData ());
		// With no token yet, the token's part of the signing key is empty.
		VerifyWithPeer (exchanges, {});

		// The pair is the user's: it signs what follows (here from an interface made with
		// the keys as they are now).
		TwitterInterface next { &tab };
		next.Login (token, authorized [0] [1].toString ());
		QSignalSpy ready { &next, &TwitterInterface::tweetsReady };
		next.request ({}, FMHomeTimeline);
		QTRY_COMPARE_WITH_TIMEOUT (ready.size (), 1, 30000);
		const auto& timeline = Service_->GetRequests ("/1.1/statuses/home_timeline.json");
		QCOMPARE (timeline.size (), 1);
		QVERIFY (timeline [0].GetHeader ("Authorization").contains ("oauth_token=\"" + token.toLatin1 () + "\""));
	}

	void xAuthRefused ()
	{
		Service_->Get ().SetXAuthCheck ([] (const QByteArray&, const QByteArray&) { return false; });
		FakeTab tab;
		TwitterInterface ti { &tab };
		QSignalSpy authorized { &ti, &TwitterInterface::authorized };
		WarningRecorder recorder;
		ti.XAuthLogin ();
		// A refused login gives no signal, so the warning is the only thing to wait for.
		QTRY_VERIFY_WITH_TIMEOUT (HasWarning ("Authorization error"), 30000);
		QCOMPARE (authorized.size (), 0);
		// The refusal is final: the login is not tried a second time.
		QCOMPARE (Service_->GetRequests ("/oauth/access_token").size (), 1);
		ExpectedProblems_ = { "permission_denied" };
	}

	// An address other than https gets no request: the service's plain twin hears nothing.
	void xAuthOverHttpsOnly ()
	{
		// This second service would accept any login, so an empty record there can only mean that
		// nothing was sent.
		TestSupport::LoopbackOAuth1Service plain { MicroblogService::ConsumerKey, MicroblogService::ConsumerSecret };
		plain.SetXAuthCheck ([] (const QByteArray&, const QByteArray&) { return true; });
		QVERIFY (plain.Start ());

		OAuthManager manager { Proxy_->GetNetworkAccessManager () };
		QSignalSpy received { &manager, &OAuthManager::accessTokenReceived };
		WarningRecorder recorder;
		manager.GetXAuthAccessToken (plain.GetAccessTokenUrl (),
				QString::fromUtf8 (MicroblogService::ConsumerKey), QString::fromUtf8 (MicroblogService::ConsumerSecret));
		// There is no wait here: the refusal has to be reported before the call returns.
		QCOMPARE (received.size (), 1);
		// Failure comes through the same signal as success, with both strings empty, so a receiver
		// has to look at the error or the values.
		QCOMPARE (received [0], (QVariantList { QString {}, QString {} }));
		QVERIFY (manager.GetLastError () != OAuthManager::Error::NoError);
		QVERIFY2 (HasWarning ("https only"), qPrintable (Warnings.join ('\n')));
		QCoreApplication::processEvents ();
		QCOMPARE (plain.GetServer ().GetRequests ().size (), 0);
	}

	void accessTokenError ()
	{
		FakeTab tab;
		TwitterInterface ti { &tab };
		QSignalSpy authorized { &ti, &TwitterInterface::authorized };
		WarningRecorder recorder;
		ti.GetAccess ();

		auto& calls = Proxy_->GetFakeEntityManager ()->HandleCalls_;
		QTRY_COMPARE_WITH_TIMEOUT (calls.size (), 1, 30000);
		auto callback = Service_->Allow (calls [0].Entity_.Payload_.toUrl ());
		QUrlQuery query { callback };
		// The replacement below makes sense only if the service did give a verifier.
		QVERIFY (query.hasQueryItem ("oauth_verifier"));
		// The right token with a verifier the service did not give: the exchange is refused.
		query.removeQueryItem ("oauth_verifier");
		// The token is still the right one, so the local listener takes the callback and passes
		// the verifier on. It is the service that refuses it.
		query.addQueryItem ("oauth_verifier", "guessed");
		callback.setQuery (query);
		QNetworkAccessManager browser;
		const auto callbackReply = browser.get (QNetworkRequest { callback });
		QTRY_VERIFY_WITH_TIMEOUT (callbackReply->isFinished (), 30000);

		QTRY_VERIFY_WITH_TIMEOUT (HasWarning ("Authorization error"), 30000);
		QCOMPARE (authorized.size (), 0);
		// The service's token secrets have "secret-" in them, as in "access-secret-", so no
		// warning may contain that text: a failed login must not write a secret to the log.
		for (const auto& w : Warnings)
			QVERIFY2 (!w.contains ("secret-"), qPrintable (w));
		ExpectedProblems_ = { "verifier_invalid" };
	}
};

// Network replies and the waiting macros need an event loop, which the application object made by
// this macro provides.
QTEST_MAIN (TwitterInterfaceTest)
#include "twitterinterfacetest.moc"
