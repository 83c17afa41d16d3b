/*
 * Checks the cookie jar's filters, its domain rules and the text it saves and loads. The tests put
 * cookies in through setCookiesFromUrl() or Load() and look at what allCookies(), cookiesForUrl()
 * or Save() gives back. Some are driven by tables: a function ending in _data fills the rows, and
 * Qt Test runs the function of the same name once for each row. For the scope of domains Qt's own
 * jar goes through the same steps as the reference.
 */
#include <QtTest>
#include <QNetworkCookie>
#include <util/network/customcookiejar.h>

namespace Velnor::Util
{
	namespace
	{
		// With 0 days the cookie gets no expiry date, which makes it a session cookie.
		QNetworkCookie MakeCookie (const QByteArray& name, const QString& domain, int expiresInDays = 1)
		{
			QNetworkCookie cookie { name, "value" };
			cookie.setDomain (domain);
			cookie.setPath ("/");
			if (expiresInDays)
				cookie.setExpirationDate (QDateTime::currentDateTime ().addDays (expiresInDays));
			return cookie;
		}

		// allCookies() is protected in Qt's jar; the using declaration opens it to the tests.
		struct TestJar : CustomCookieJar
		{
			using CustomCookieJar::allCookies;
		};

		QList<QRegExp> ToRxList (const QStringList& patterns)
		{
			QList<QRegExp> result;
			for (const auto& pattern : patterns)
				result << QRegExp { pattern };
			return result;
		}
	}

	class CookieJarTest : public QObject
	{
		Q_OBJECT
	private slots:
		void exactDomain_data ()
		{
			QTest::addColumn<QString> ("host");
			QTest::addColumn<QString> ("domain");
			QTest::addColumn<bool> ("accepted");

			QTest::newRow ("dotted domain, same host") << "example.com" << ".example.com" << true;
			QTest::newRow ("subdomain host") << "www.example.com" << "example.com" << true;
			// The host ends with the domain's text, but without a dot in between it is a different
			// site. A plain comparison of endings would accept it.
			QTest::newRow ("no dot before match") << "wwwexample.com" << "example.com" << false;
			// A host must not set cookies for a name below its own.
			QTest::newRow ("domain below the host") << "example.com" << "www.example.com" << false;
			QTest::newRow ("no domain") << "example.com" << "" << true;
		}

		void exactDomain ()
		{
			QFETCH (QString, host);
			QFETCH (QString, domain);
			QFETCH (bool, accepted);

			TestJar jar;
			jar.SetExactDomainMatch (true);
			const QUrl url { "http://" + host + "/" };
			jar.setCookiesFromUrl ({ MakeCookie ("name", domain) }, url);
			QCOMPARE (jar.allCookies ().size (), accepted ? 1 : 0);
		}

		void trackingAndLists_data ()
		{
			QTest::addColumn<QByteArray> ("name");
			QTest::addColumn<QStringList> ("whitelist");
			QTest::addColumn<QStringList> ("blacklist");
			QTest::addColumn<bool> ("accepted");

			const QString domain { "example.com" };
			QTest::newRow ("tracking cookie") << QByteArray { "__utma" } << QStringList {} << QStringList {} << false;
			// The tracking filter looks at the start of the name, so the same letters after an "x"
			// do not count.
			QTest::newRow ("__utm later in name") << QByteArray { "x__utma" } << QStringList {} << QStringList {} << true;
			QTest::newRow ("tracking, whitelisted") << QByteArray { "__utmz" } << QStringList { domain } << QStringList {} << true;
			// An unclosed bracket is not a valid expression. Such an entry must not let the
			// tracking cookie through.
			QTest::newRow ("whitelist by pattern text, invalid rx")
					<< QByteArray { "__utmz" } << QStringList { "[" } << QStringList {} << false;
			QTest::newRow ("whitelist by regexp")
					<< QByteArray { "__utmz" } << QStringList { ".*\\.com" } << QStringList {} << true;
			QTest::newRow ("blacklisted") << QByteArray { "id" } << QStringList {} << QStringList { domain } << false;
			// The whitelist gives no protection from the blacklist to a cookie that the tracking
			// filter did not catch.
			QTest::newRow ("passed both filters, on both lists")
					<< QByteArray { "id" } << QStringList { domain } << QStringList { domain } << false;
			// Here the tracking filter catches the name, the whitelist then admits it, and the
			// blacklist no longer matters. Compare the row above.
			QTest::newRow ("tracking, on both lists")
					<< QByteArray { "__utmb" } << QStringList { domain } << QStringList { domain } << true;
		}

		void trackingAndLists ()
		{
			QFETCH (QByteArray, name);
			QFETCH (QStringList, whitelist);
			QFETCH (QStringList, blacklist);
			QFETCH (bool, accepted);

			TestJar jar;
			jar.SetFilterTrackingCookies (true);
			jar.SetWhitelist (ToRxList (whitelist));
			jar.SetBlacklist (ToRxList (blacklist));
			// The cookie names no domain, so "example.com" in the lists can match only through the
			// host of the URL.
			jar.setCookiesFromUrl ({ MakeCookie (name, "") }, QUrl { "http://example.com/" });
			QCOMPARE (jar.allCookies ().size (), accepted ? 1 : 0);
		}

		// Sent by example.com, asked for by the request host; Qt's own jar is the reference.
		void domainScope_data ()
		{
			QTest::addColumn<QByteArray> ("domainAttr");
			QTest::addColumn<QString> ("requestHost");
			QTest::addColumn<bool> ("sent");

			const QList<QPair<const char*, QByteArray>> attrs
			{
				{ "no domain", {} },
				{ "Domain=example.com", "; Domain=example.com" },
				{ "Domain=.example.com", "; Domain=.example.com" },
			};
			// Three attributes and two hosts give six rows. Just one expects nothing: a cookie
			// without a domain belongs to the host that sent it and does not go to a.example.com.
			for (const auto& [name, attr] : attrs)
				for (const auto& host : { QString { "example.com" }, QString { "a.example.com" } })
					QTest::addRow ("%s to %s", name, qPrintable (host))
							<< attr << host << (!attr.isEmpty () || host == "example.com");
		}

		void domainScope ()
		{
			QFETCH (QByteArray, domainAttr);
			QFETCH (QString, requestHost);
			QFETCH (bool, sent);

			// The expiry date is needed for the second half of the test: session cookies are not
			// saved, so the restored jar would be empty.
			const auto& header = "sid=1; Path=/; Expires=" +
					QDateTime::currentDateTimeUtc ().addDays (1).toString (Qt::RFC2822Date).toLatin1 () + domainAttr;
			const auto& cookies = QNetworkCookie::parseCookies (header);
			QCOMPARE (cookies.size (), 1);

			const QUrl origin { "http://example.com/" };
			const QUrl request { "http://" + requestHost + "/" };

			QNetworkCookieJar reference;
			QVERIFY (reference.setCookiesFromUrl (cookies, origin));
			// Checking the reference first shows that the expected value itself agrees with Qt.
			QCOMPARE (reference.cookiesForUrl (request).size (), sent ? 1 : 0);

			TestJar jar;
			QVERIFY (jar.setCookiesFromUrl (cookies, origin));
			QCOMPARE (jar.cookiesForUrl (request).size (), sent ? 1 : 0);

			// The text kept in "cookies.txt" keeps the scope.
			TestJar restored;
			restored.Load (jar.Save ());
			QCOMPARE (restored.cookiesForUrl (request).size (), sent ? 1 : 0);
			QCOMPARE (restored.Save (), jar.Save ());
		}

		void disabled ()
		{
			TestJar jar;
			const QUrl url { "http://example.com/" };
			jar.setCookiesFromUrl ({ MakeCookie ("id", "") }, url);
			// Disabling refuses new cookies and hands out none, but the one already stored stays
			// in the jar and is still saved.
			jar.SetEnabled (false);
			QVERIFY (!jar.setCookiesFromUrl ({ MakeCookie ("other", "") }, url));
			QVERIFY (jar.cookiesForUrl (url).isEmpty ());
			QCOMPARE (jar.allCookies ().size (), 1);
			QVERIFY (!jar.Save ().isEmpty ());
		}

		void saveLoadRoundTrip ()
		{
			TestJar jar;
			const QUrl url { "http://example.com/" };
			QVERIFY (jar.setCookiesFromUrl ({
						MakeCookie ("persistent", ""),
						MakeCookie ("session", "", 0),
						MakeCookie ("__utma", "") },
					url));

			const auto& text = jar.Save ();
			// Three cookies went in; the session cookie is left out and the other two take a line
			// each.
			QCOMPARE (text.count ('\n'), 2);

			TestJar restored;
			restored.Load (text);
			QCOMPARE (restored.allCookies ().size (), 2);
			QCOMPARE (restored.cookiesForUrl (url).size (), 2);
			QCOMPARE (restored.Save (), text);

			// The filter applies to loading as well: of the two saved cookies "__utma" is dropped.
			TestJar filtered;
			filtered.SetFilterTrackingCookies (true);
			filtered.Load (text);
			QCOMPARE (filtered.allCookies ().size (), 1);
			QCOMPARE (filtered.allCookies ().value (0).name (), QByteArray { "persistent" });

			// Loading replaces the contents rather than adding to them, so an empty text clears
			// the jar.
			restored.Load ({});
			QVERIFY (restored.allCookies ().isEmpty ());
		}

		void loadDropsExpiredAndGarbage ()
		{
			auto expired = MakeCookie ("old", ".example.com");
			expired.setExpirationDate (QDateTime::currentDateTime ().addDays (-1));
			// Just the first line may survive. After it come an expired cookie, an empty line, a
			// line without an equals sign and a cookie without an expiry date.
			const auto& text = MakeCookie ("new", ".example.com").toRawForm () + "\n" +
					expired.toRawForm () + "\n\n garbage without equals\n" +
					QNetworkCookie { "nodate", "v" }.toRawForm () + "\n";

			TestJar jar;
			jar.Load (text);
			QCOMPARE (jar.allCookies ().size (), 1);
			QCOMPARE (jar.allCookies ().value (0).name (), QByteArray { "new" });
		}

		void garbageCollection ()
		{
			const auto& persistent = MakeCookie ("dup", ".example.com");
			auto expired = MakeCookie ("old", ".example.com");
			// Still valid when it is loaded, but expired after the wait below.
			expired.setExpirationDate (QDateTime::currentDateTime ().addSecs (1));

			TestJar jar;
			jar.Load (persistent.toRawForm () + "\n" + persistent.toRawForm () + "\n" + expired.toRawForm ());
			jar.setCookiesFromUrl ({ MakeCookie ("session", "", 0) }, QUrl { "http://example.com/" });
			// Loading keeps duplicates: two "dup", one "old" and one "session".
			QCOMPARE (jar.allCookies ().size (), 4);

			QTest::qWait (1100);
			// Collecting drops the expired cookie and one of the duplicates; the session cookie
			// stays although it has no date.
			jar.CollectGarbage ();
			QStringList names;
			for (const auto& cookie : jar.allCookies ())
				names << cookie.name ();
			names.sort ();
			// The extra parentheses keep the preprocessor from splitting the macro's arguments at
			// the comma in the braces.
			QCOMPARE (names, (QStringList { "dup", "session" }));
		}
	};
}

// Runs the tests with a core application and no GUI; qWait() can still process events.
QTEST_GUILESS_MAIN (Velnor::Util::CookieJarTest)
#include "cookiejartest.moc"
