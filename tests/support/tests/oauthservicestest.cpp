/*
 * Drives the loopback OAuth 1 and OAuth 2 services through real HTTP requests and compares the
 * statuses, bodies and redirects that come back. On the client side, Protocol lists the oauth_
 * parameters, AuthorizationFor signs them and Send delivers the request and collects the answer.
 * That signer uses the service's own rule, so it can't show the rule to be right; the RFC example
 * and the python3-oauthlib run do that. Each test that speaks HTTP starts its own service, so
 * tokens and nonces don't leak between tests. Within a test the order of requests matters, because
 * nonces, codes and refresh tokens are used up.
 */
#include <QtTest>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QUrlQuery>
#include <tests/support/httpclient.h>
#include <tests/support/oauth/loopbackoauth1service.h>
#include <tests/support/oauth/loopbackoauth2service.h>

using namespace Velnor::TestSupport;

namespace
{
	using Params_t = LoopbackOAuth1Service::Params_t;

	// Status_ is 0 when no HTTP answer came, since toInt () of a missing attribute gives 0. A
	// failed connection or a timeout therefore shows up as a status mismatch in the test.
	struct Reply
	{
		int Status_ = 0;
		QByteArray Body_;
		QByteArray Location_;
	};

	// Redirects are not followed: the test reads where they lead.
	Reply Send (const QByteArray& method, const QUrl& url, const QByteArray& body = {},
			const QList<QPair<QByteArray, QByteArray>>& headers = {})
	{
		QNetworkAccessManager nam;
		QNetworkRequest request { url };
		request.setAttribute (QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
		// AuthorizationFor assumes the same content type when it signs a form. The two must agree,
		// or the form's fields would be signed on one side only.
		if (method == "POST")
			request.setHeader (QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
		for (const auto& header : headers)
			request.setRawHeader (header.first, header.second);
		// Anything but POST goes out as GET, and its body is dropped.
		const auto reply = method == "POST" ? nam.post (request, body) : nam.get (request);
		// The wait runs the event loop, which the request needs to make progress. A reply that has
		// already finished won't emit the signal again, so waiting for it would cost the full 30
		// seconds.
		QSignalSpy finished { reply, &QNetworkReply::finished };
		if (!reply->isFinished ())
			finished.wait (30000);
		Reply result
		{
			reply->attribute (QNetworkRequest::HttpStatusCodeAttribute).toInt (),
			reply->readAll (),
			reply->rawHeader ("Location")
		};
		// The status, body and header have been copied into result by now; nothing may read the
		// reply after this.
		delete reply;
		return result;
	}

	// Leaves only letters, digits and - . _ ~ as they are, which is the encoding OAuth 1 asks for:
	// "p&w" becomes "p%26w" and a space becomes "%20", not "+".
	QByteArray Enc (const QByteArray& value)
	{
		return value.toPercentEncoding ();
	}

	/** Signs a request as a consumer would, with the service's own rule, and gives its
	 * Authorization header.
	 */
	QByteArray AuthorizationFor (const QByteArray& method, const QUrl& url, Params_t oauth, const QByteArray& form,
			const QByteArray& consumerSecret, const QByteArray& tokenSecret)
	{
		// Rebuilds the request as the server will receive it, so that CollectParameters finds the
		// same query and form fields on both sides. The target keeps only path and query, such as
		// "/items?a=1&a=0".
		LoopbackHttpServer::Request request;
		request.Method_ = method;
		request.Target_ = url.toEncoded (QUrl::RemoveScheme | QUrl::RemoveAuthority);
		request.Body_ = form;
		if (!form.isEmpty ())
			request.Headers_.append (qMakePair (QByteArray { "Content-Type" }, QByteArray { "application/x-www-form-urlencoded" }));
		Params_t params;
		LoopbackOAuth1Service::CollectParameters (request, params);
		// Taken before oauth_signature is appended to oauth: a signature can't cover itself. The
		// realm stays out as well, as it is only written into the header text.
		params += oauth;
		// The query is cut off here because its pairs already take part through params; leaving it
		// in would count them twice.
		const auto& baseUri = url.toEncoded (QUrl::RemoveQuery | QUrl::RemoveFragment);
		oauth.append ({ "oauth_signature", LoopbackOAuth1Service::SignHmacSha1 (
				LoopbackOAuth1Service::BaseString (method, baseUri, params), consumerSecret, tokenSecret) });

		QByteArray header = "OAuth realm=\"loopback\"";
		for (const auto& param : oauth)
			header += ", " + param.first + "=\"" + Enc (param.second) + '"';
		return header;
	}

	// The order of the entries matters: refusals () removes the nonce by index 3 and changes the
	// signature method by index 1. The timestamp is the same for all requests, so only the nonce
	// tells them apart. An empty token leaves oauth_token out, for requests made before there is
	// one.
	Params_t Protocol (const QByteArray& token, const QByteArray& nonce)
	{
		Params_t params
		{
			{ "oauth_consumer_key", "consumer" },
			{ "oauth_signature_method", "HMAC-SHA1" },
			{ "oauth_timestamp", "1700000000" },
			{ "oauth_nonce", nonce },
			{ "oauth_version", "1.0" },
		};
		if (!token.isEmpty ())
			params.append ({ "oauth_token", token });
		return params;
	}

	// A body that isn't a JSON object gives an empty object. Lookups in it yield empty strings and
	// zeros, so the comparisons fail instead of crashing.
	QJsonObject Json (const QByteArray& body)
	{
		return QJsonDocument::fromJson (body).object ();
	}
}

// Qt Test runs each private slot as a test. A slot ending in _data supplies rows to the slot of
// the same name without the suffix, which runs once for each row.
class OAuthServicesTest : public QObject
{
	Q_OBJECT
private slots:
	// The example of RFC 5849, section 3.4.1: repeated names, a form body, encoded names.
	void baseStringOfTheRfcExample ()
	{
		LoopbackHttpServer::Request request;
		request.Method_ = "POST";
		request.Target_ = "/request?b5=%3D%253D&a3=a&c%40=&a2=r%20b";
		// The realm and oauth_signature are in this header but must not appear in the base string
		// expected below.
		request.Headers_ =
		{
			{ "Host", "example.com" },
			{ "Content-Type", "application/x-www-form-urlencoded" },
			{ "Authorization", "OAuth realm=\"Example\", oauth_consumer_key=\"9djdj82h48djs9d2\", "
					"oauth_token=\"kkg2d1bg8f75shh5\", oauth_signature_method=\"HMAC-SHA1\", "
					"oauth_timestamp=\"137131201\", oauth_nonce=\"7d8f3e4a\", "
					"oauth_signature=\"djosJKDKJSD8743243%2Fjdk33klY%3D\"" },
		};
		// "c2" has no "=" and must count as an empty value. The "+" in "2+q" is a space, which is
		// encoded once as a value and again as part of the base string: "2 q", "2%20q", "2%2520q".
		request.Body_ = "c2&a3=2+q";

		Params_t params;
		QVERIFY (LoopbackOAuth1Service::CollectParameters (request, params));
		// The lower-case method must come out as POST. Pairs are sorted by name and then by value,
		// so "a3=2%20q" stands before "a3=a" although the query came first in the request.
		const auto& base = LoopbackOAuth1Service::BaseString ("post", "http://example.com/request", params);
		QCOMPARE (base, "POST&http%3A%2F%2Fexample.com%2Frequest&a2%3Dr%2520b%26a3%3D2%2520q%26a3%3Da%26"
				"b5%3D%253D%25253D%26c%2540%3D%26c2%3D%26oauth_consumer_key%3D9djdj82h48djs9d2%26"
				"oauth_nonce%3D7d8f3e4a%26oauth_signature_method%3DHMAC-SHA1%26oauth_timestamp%3D137131201%26"
				"oauth_token%3Dkkg2d1bg8f75shh5");
		// The value python3-oauthlib gives for these secrets.
		QCOMPARE (LoopbackOAuth1Service::SignHmacSha1 (base, "j49sk3j29djd", "dh893hdasih9"), "r6/TJjbCOr97/+UU0NsvSne7s5g=");

		// A protocol parameter sent twice.
		request.Target_ += "&oauth_nonce=again";
		QVERIFY (!LoopbackOAuth1Service::CollectParameters (request, params));
	}

	void oauthlibConsumer_data ()
	{
		// Where the consumer puts the oauth_ parameters; the value is handed to the Python program
		// as its last argument.
		QTest::addColumn<QString> ("place");
		QTest::newRow ("Authorization header") << "header";
		QTest::newRow ("query") << "query";
		QTest::newRow ("form body") << "body";
	}

	// The whole flow signed by python3-oauthlib; a wrong consumer secret gets 401.
	void oauthlibConsumer ()
	{
		QFETCH (QString, place);
		// The space and the "&" are there to need escaping. The HMAC key joins the two secrets
		// with "&", so the one inside the consumer secret has to become "%26" to stay apart from
		// the joint.
		LoopbackOAuth1Service service { "consumer key", "consumer&secret" };
		QVERIFY (service.Start ());

		QByteArray out;
		const auto& base = service.GetServer ().GetUrl ({}).toString ();
		const auto code = RunProgram ("/usr/bin/python3",
				{ VELNOR_OAUTH1_PEER, base, "consumer key", "consumer&secret", place }, &out);
		QCOMPARE (code, 0);
		// If the program prints anything but one JSON object, the result is empty and the next
		// check shows its raw output.
		const auto& result = Json (out);
		QVERIFY2 (!result.isEmpty (), out.constData ());

		QCOMPARE (result ["request_token"].toInt (), 200);
		QCOMPARE (result ["authorize"].toInt (), 200);
		QCOMPARE (result ["callback"].toArray (), (QJsonArray { 302, "/done", "1", true }));
		QCOMPARE (result ["access_token"].toInt (), 200);
		QCOMPARE (result ["api_get"].toArray ().at (0).toInt (), 200);
		QVERIFY (result ["api_get"].toArray ().at (1).toString ().startsWith ("authorized access-"));
		QCOMPARE (result ["api_post"].toArray ().at (0).toInt (), 200);
		QCOMPARE (result ["wrong_secret"].toArray (), (QJsonArray { 401, "oauth_problem=signature_invalid" }));
		// The list holds just the problem from the deliberate wrong secret, so no other step was
		// refused along the way.
		QCOMPARE (service.GetProblems (), (QList<QByteArray> { "signature_invalid" }));
	}

	void refusals ()
	{
		LoopbackOAuth1Service service { "consumer", "secret" };
		QVERIFY (service.Start ());
		// Issued directly, without the request token and authorization steps, because only access
		// to the resources is tested here.
		const auto& access = service.IssueAccessToken ();
		// The repeated name is out of order on purpose: for the signature a=0 has to sort before
		// a=1.
		const auto& url = service.GetApiUrl ("/items?a=1&a=0");

		auto call = [&] (const QByteArray& authorization, const QUrl& target)
		{
			return Send ("GET", target, {}, { { "Authorization", authorization } });
		};
		const auto& good = AuthorizationFor ("GET", url, Protocol (access.Token_, "n1"), {}, "secret", access.Secret_);
		QCOMPARE (call (good, url).Status_, 200);
		// Once only.
		QCOMPARE (call (good, url).Body_, "oauth_problem=nonce_used");

		struct Case
		{
			QByteArray Authorization_;
			QUrl Url_;
			int Status_;
			QByteArray Problem_;
		};
		// The header is signed for a=1&a=0 but sent with a=1&a=2, so the service must notice that
		// the query changed.
		auto tampered = url;
		tampered.setQuery ("a=1&a=2");
		auto withoutNonce = Protocol (access.Token_, "n4");
		// Index 3 is oauth_nonce in the list that Protocol returns.
		withoutNonce.removeAt (3);
		auto otherMethod = Protocol (access.Token_, "n7");
		otherMethod [1].second = "PLAINTEXT";
		// Each header is made with a nonce of its own; a reused one could be refused as nonce_used
		// and hide the problem under test. A missing parameter or an unsupported method gives 400,
		// while a bad signature or an unknown token gives 401.
		const QList<Case> cases
		{
			{ AuthorizationFor ("GET", url, Protocol (access.Token_, "n2"), {}, "wrong", access.Secret_), url, 401, "signature_invalid" },
			{ AuthorizationFor ("GET", url, Protocol (access.Token_, "n3"), {}, "secret", "wrong"), url, 401, "signature_invalid" },
			{ AuthorizationFor ("GET", url, Protocol (access.Token_, "n5"), {}, "secret", access.Secret_), tampered, 401, "signature_invalid" },
			{ AuthorizationFor ("GET", url, withoutNonce, {}, "secret", access.Secret_), url, 400, "parameter_absent" },
			{ AuthorizationFor ("GET", url, Protocol ("unknown", "n6"), {}, "secret", access.Secret_), url, 401, "token_rejected" },
			{ AuthorizationFor ("GET", url, otherMethod, {}, "secret", access.Secret_), url, 400, "signature_method_rejected" },
		};
		for (const auto& item : cases)
		{
			const auto& reply = call (item.Authorization_, item.Url_);
			QCOMPARE (reply.Status_, item.Status_);
			QCOMPARE (reply.Body_, "oauth_problem=" + item.Problem_);
		}
		// The header already carries a nonce and the query now adds a second. The signed query was
		// a=1&a=0, so a signature check would fail with 401; the 400 shows that the duplicate is
		// found first.
		auto twice = url;
		twice.setQuery ("a=1&oauth_nonce=n9");
		QCOMPARE (call (good, twice).Status_, 400);
	}

	// xAuth: the consumer's own signature, the user's name and password for the check.
	void xAuth ()
	{
		// Send has no TLS settings of its own, so the test certificate must be trusted before the
		// first request is made.
		LoopbackHttpServer::TrustTestCertificate ();
		LoopbackOAuth1Service service { "consumer", "secret", LoopbackHttpServer::Transport::Tls };
		QVERIFY (service.Start ());
		const auto& url = service.GetAccessTokenUrl ();
		// The token secret is always empty here, as the consumer signs with its own secret alone.
		// The form is passed twice, once to be signed and once to be sent, and the two must be
		// identical.
		const auto exchange = [&] (const QByteArray& form, const QByteArray& nonce, const QByteArray& token = {})
		{
			return Send ("POST", url, form,
					{ { "Authorization", AuthorizationFor ("POST", url, Protocol (token, nonce), form, "secret", {}) } });
		};

		// The password is "p&w"; an unescaped "&" would end the field after "p". The check below
		// sees the decoded text.
		const QByteArray good = "x_auth_mode=client_auth&x_auth_username=alice&x_auth_password=p%26w";
		// Until a check is set, even a correct name and password are refused.
		QCOMPARE (exchange (good, "n0").Body_, QByteArray { "oauth_problem=permission_denied" });

		service.SetXAuthCheck ([] (const QByteArray& username, const QByteArray& password)
				{
					return username == "alice" && password == "p&w";
				});
		const auto& granted = exchange (good, "n1");
		QCOMPARE (granted.Status_, 200);
		const QUrlQuery pair { QString::fromLatin1 (granted.Body_) };
		const auto& token = pair.queryItemValue ("oauth_token").toLatin1 ();
		QVERIFY2 (token.startsWith ("access-"), granted.Body_.constData ());

		// The token it gave opens the resources.
		const auto& api = service.GetApiUrl ("/items");
		const auto& apiAuth = AuthorizationFor ("GET", api, Protocol (token, "n2"), {}, "secret",
				pair.queryItemValue ("oauth_token_secret").toLatin1 ());
		QCOMPARE (Send ("GET", api, {}, { { "Authorization", apiAuth } }).Body_, "authorized " + token);

		// The requests are sent while this list is being built, and the loop after it only
		// compares. The last one repeats the form that was accepted above but adds an access
		// token, which is what gets it refused.
		const QList<QPair<Reply, QByteArray>> refused
		{
			{ exchange ("x_auth_mode=client_auth&x_auth_username=alice&x_auth_password=wrong", "n3"), "permission_denied" },
			{ exchange ("x_auth_mode=reverse_auth", "n4"), "parameter_rejected" },
			{ exchange (good, "n5", token), "parameter_rejected" },
		};
		for (const auto& [reply, problem] : refused)
			QCOMPARE (reply.Body_, "oauth_problem=" + problem);

		// This check accepts anyone and the form is the good one, so plain HTTP is the only reason
		// left for the refusal.
		LoopbackOAuth1Service plain { "consumer", "secret" };
		plain.SetXAuthCheck ([] (const QByteArray&, const QByteArray&) { return true; });
		QVERIFY (plain.Start ());
		const auto& plainUrl = plain.GetAccessTokenUrl ();
		const auto& plainReply = Send ("POST", plainUrl, good,
				{ { "Authorization", AuthorizationFor ("POST", plainUrl, Protocol ({}, "n6"), good, "secret", {}) } });
		QCOMPARE (plainReply.Status_, 400);
		QCOMPARE (plainReply.Body_, QByteArray { "oauth_problem=ssl_required" });
	}

	void oauth2CodeAndRefresh ()
	{
		// The address has a query of its own, so the service must add code and state to "app=1"
		// rather than replace it. Nothing has to listen there, since Send stops at the redirect.
		const QUrl redirect { "http://127.0.0.1:9/back?app=1" };
		LoopbackOAuth2Service service { "client", "s3cret", redirect };
		QVERIFY (service.Start ());

		auto authorize = service.GetAuthorizeUrl ();
		authorize.setQuery ("response_type=code&client_id=client&scope=read%20write&state=xyz&redirect_uri=" +
				Enc (redirect.toEncoded ()));
		const auto& back = Send ("GET", authorize);
		QCOMPARE (back.Status_, 302);
		const QUrl location { QString::fromLatin1 (back.Location_) };
		QCOMPARE (location.toString (QUrl::RemoveQuery), "http://127.0.0.1:9/back");
		const QUrlQuery query { location };
		QCOMPARE (query.queryItemValue ("app"), "1");
		QCOMPARE (query.queryItemValue ("state"), "xyz");
		const auto& code = query.queryItemValue ("code").toLatin1 ();
		QVERIFY (!code.isEmpty ());

		// The redirect address is repeated because OAuth 2 requires the one given at the code
		// exchange to match the one used for authorization.
		const auto& exchange = "grant_type=authorization_code&code=" + code + "&redirect_uri=" + Enc (redirect.toEncoded ());
		const QByteArray basic = "Basic " + QByteArray { "client:s3cret" }.toBase64 ();
		// Comes before the good exchange on purpose: a client that fails to authenticate must not
		// use up the code, which has to work on the next line.
		QCOMPARE (Send ("POST", service.GetTokenUrl (), exchange, { { "Authorization", "Basic " + QByteArray { "client:bad" }.toBase64 () } }).Status_, 401);
		const auto& granted = Send ("POST", service.GetTokenUrl (), exchange, { { "Authorization", basic } });
		QCOMPARE (granted.Status_, 200);
		const auto& first = Json (granted.Body_);
		QCOMPARE (first ["token_type"].toString (), "bearer");
		QCOMPARE (first ["expires_in"].toInt (), 3600);
		QCOMPARE (first ["scope"].toString (), "read write");
		const auto& access = first ["access_token"].toString ().toLatin1 ();
		const auto& refresh = first ["refresh_token"].toString ().toLatin1 ();
		QVERIFY (!access.isEmpty () && !refresh.isEmpty ());

		// A code goes once.
		const auto& again = Send ("POST", service.GetTokenUrl (), exchange, { { "Authorization", basic } });
		QCOMPARE (again.Status_, 400);
		QCOMPARE (Json (again.Body_) ["error"].toString (), "invalid_grant");

		const auto& api = service.GetApiUrl ("/me");
		QCOMPARE (Send ("GET", api, {}, { { "Authorization", "Bearer " + access } }).Status_, 200);

		// The refresh, with the client's credentials in the form this time.
		const auto& refreshForm = "grant_type=refresh_token&client_id=client&client_secret=s3cret&refresh_token=" + refresh;
		const auto& refreshed = Send ("POST", service.GetTokenUrl (), refreshForm);
		QCOMPARE (refreshed.Status_, 200);
		const auto& second = Json (refreshed.Body_);
		const auto& newAccess = second ["access_token"].toString ().toLatin1 ();
		QVERIFY (!newAccess.isEmpty () && newAccess != access);
		QVERIFY (!second ["refresh_token"].toString ().isEmpty ());
		// The refresh form names no scope, so the service has to carry over the one granted with
		// the code.
		QCOMPARE (second ["scope"].toString (), "read write");

		QCOMPARE (Send ("GET", api, {}, { { "Authorization", "Bearer " + newAccess } }).Status_, 200);
		// A refresh ends the old access token at once, although its 3600 seconds aren't over.
		QCOMPARE (Send ("GET", api, {}, { { "Authorization", "Bearer " + access } }).Status_, 401);
		QVERIFY (!service.IsAccessTokenValid (access));
		// The same form still holds the first refresh token, which the refresh has replaced. A
		// client must therefore keep the new one from each answer.
		const auto& stale = Send ("POST", service.GetTokenUrl (), refreshForm);
		QCOMPARE (stale.Status_, 400);
		QCOMPARE (Json (stale.Body_) ["error"].toString (), "invalid_grant");
	}

	void oauth2Authorize_data ()
	{
		QTest::addColumn<QByteArray> ("query");
		QTest::addColumn<bool> ("denied");
		QTest::addColumn<int> ("status");
		QTest::addColumn<QByteArray> ("location");

		const QByteArray redirect = "&redirect_uri=http%3A%2F%2F127.0.0.1%3A9%2Fblank.html";
		// Token answers go into the fragment after "#". A state that was sent empty is still
		// echoed as "state=", while the rows that send none get none back.
		QTest::newRow ("token") << "response_type=token&client_id=client&state=" + redirect << false << 302
				<< QByteArray { "http://127.0.0.1:9/blank.html#access_token=T&token_type=bearer&expires_in=3600&user_id=5&state=" };
		QTest::newRow ("refused") << "response_type=token&client_id=client&state=s" + redirect << true << 302
				<< QByteArray { "http://127.0.0.1:9/blank.html#error=access_denied&state=s" };
		// With the code type the error goes into the query after "?", not into the fragment.
		QTest::newRow ("refused code") << "response_type=code&client_id=client" + redirect << true << 302
				<< QByteArray { "http://127.0.0.1:9/blank.html?error=access_denied" };
		QTest::newRow ("unknown response type") << "response_type=magic&client_id=client" + redirect << false << 302
				<< QByteArray { "http://127.0.0.1:9/blank.html?error=unsupported_response_type" };
		// With an unknown client or an address that isn't the registered one, the service must
		// answer 400 itself and give no Location, or it would send the browser to an address it
		// can't vouch for.
		QTest::newRow ("unknown client") << "response_type=token&client_id=other" + redirect << false << 400 << QByteArray {};
		QTest::newRow ("other redirect") << QByteArray { "response_type=token&client_id=client&redirect_uri=http%3A%2F%2F127.0.0.1%3A9%2Fevil" }
				<< false << 400 << QByteArray {};
	}

	void oauth2Authorize ()
	{
		QFETCH (QByteArray, query);
		QFETCH (bool, denied);
		QFETCH (int, status);
		QFETCH (QByteArray, location);

		LoopbackOAuth2Service service { "client", "s3cret", QUrl { "http://127.0.0.1:9/blank.html" } };
		QVERIFY (service.Start ());
		// The fixed token and the extra field make the whole Location predictable, so it can be
		// compared as one string; user_id=5 lands between expires_in and state.
		service.SetAccessToken ("T");
		service.SetExtraFields ({ { "user_id", "5" } });
		service.SetDenied (denied);
		auto url = service.GetAuthorizeUrl ();
		url.setQuery (query);
		const auto& reply = Send ("GET", url);
		QCOMPARE (reply.Status_, status);
		QCOMPARE (reply.Location_, location);
	}

	void oauth2CodeShownWithoutRedirect ()
	{
		// With an empty redirect address the code is shown on a page for the user to copy, so
		// authorization answers 200 instead of 302.
		LoopbackOAuth2Service service { "client", "s3cret", QUrl {} };
		service.SetPaths ("/1/oauth2/authorize", "/1/oauth2/token");
		QVERIFY (service.Start ());
		QVERIFY (service.GetAuthorizeUrl ().path () == "/1/oauth2/authorize");

		auto authorize = service.GetAuthorizeUrl ();
		authorize.setQuery ("client_id=client&response_type=code");
		const auto& page = Send ("GET", authorize);
		QCOMPARE (page.Status_, 200);
		// 16 is the length of the marker <code id="code">, which moves start to the first
		// character of the code.
		const auto start = page.Body_.indexOf ("<code id=\"code\">") + 16;
		const auto& code = page.Body_.mid (start, page.Body_.indexOf ("</code>") - start);
		QVERIFY (!code.isEmpty ());

		// The old paths are gone.
		QCOMPARE (Send ("POST", service.GetServer ().GetUrl ("/token"), "grant_type=x").Status_, 404);

		const auto& form = "code=" + Enc (code) + "&client_id=client&client_secret=s3cret&grant_type=authorization_code";
		const auto& granted = Send ("POST", service.GetTokenUrl (), form);
		QCOMPARE (granted.Status_, 200);
		QVERIFY (service.IsAccessTokenValid (Json (granted.Body_) ["access_token"].toString ().toLatin1 ()));
		// The POST to the old /token path above got 404 and was not kept, so only the real
		// exchange counts.
		QCOMPARE (service.GetTokenForms ().size (), 1);
		QCOMPARE (LoopbackOAuth2Service::FieldValue (service.GetTokenForms ().first (), "code"), code);

		// Scripted answers go first, in order; the forms are still kept.
		service.ScriptTokenAnswers ({ { 200, "first", {} }, { 500, "second", {} } });
		QCOMPARE (Send ("POST", service.GetTokenUrl (), "code=a").Body_, QByteArray { "first" });
		QCOMPARE (Send ("POST", service.GetTokenUrl (), "code=b").Status_, 500);
		// Both scripted answers are used up, so the normal checks are back, and a form without
		// client credentials gets 401.
		QCOMPARE (Send ("POST", service.GetTokenUrl (), "code=c").Status_, 401);
		QCOMPARE (service.GetTokenForms ().size (), 4);
		// Index 0 is the real exchange, so "code=a" is at 1 and "code=b" at 2.
		QCOMPARE (LoopbackOAuth2Service::FieldValue (service.GetTokenForms ().at (2), "code"), QByteArray { "b" });

		service.SetDenied (true);
		const auto& refused = Send ("GET", authorize);
		QCOMPARE (refused.Status_, 200);
		QVERIFY (refused.Body_.contains ("access_denied"));
	}

	void oauth2DecodeForm_data ()
	{
		QTest::addColumn<QByteArray> ("body");
		QTest::addColumn<LoopbackOAuth2Service::Fields_t> ("fields");

		QTest::newRow ("plain") << QByteArray { "a=1&b=2" } << LoopbackOAuth2Service::Fields_t { { "a", "1" }, { "b", "2" } };
		// The body must be split at "&" and "=" before it is decoded; the other way round, this
		// value would fall apart like the one in the next row.
		QTest::newRow ("encoded delimiters") << QByteArray { "code=a%26b%2Bc%3Dd" } << LoopbackOAuth2Service::Fields_t { { "code", "a&b+c=d" } };
		QTest::newRow ("raw delimiters") << QByteArray { "code=a&b+c=d" } << LoopbackOAuth2Service::Fields_t { { "code", "a" }, { "b c", "d" } };
		// Empty pairs are skipped, and a name without "=" gets an empty value just like "y=".
		QTest::newRow ("no value, empty pairs") << QByteArray { "&x&&y=" } << LoopbackOAuth2Service::Fields_t { { "x", "" }, { "y", "" } };
		QTest::newRow ("UTF-8") << QByteArray { "n=%C3%BC" } << LoopbackOAuth2Service::Fields_t { { "n", "\xc3\xbc" } };
	}

	void oauth2DecodeForm ()
	{
		QFETCH (QByteArray, body);
		QFETCH (LoopbackOAuth2Service::Fields_t, fields);
		QCOMPARE (LoopbackOAuth2Service::DecodeForm (body), fields);
	}
};

// A QCoreApplication is enough: the network code needs an event loop but no display.
QTEST_GUILESS_MAIN (OAuthServicesTest)
#include "oauthservicestest.moc"
