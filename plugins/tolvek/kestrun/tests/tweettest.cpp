/*
 * Checks a status and its author as values and as network clients: text turned into HTML, the
 * order of ids, copies, the QVariant type and avatar downloads. Each slot ending in _data fills a
 * table, and the slot of the same name runs once for each of its rows. The avatar slots reach the
 * network through the proxy held in Proxy_, so a slot that swaps its network manager has to put
 * things back before it ends.
 */
#include <QSignalSpy>
#include <QtTest>
#include <plugins/tolvek/kestrun/core.h>
#include <plugins/tolvek/kestrun/tweet.h>
#include <tests/support/core/fakecoreproxy.h>
#include <tests/support/loopbackhttpserver.h>
#include "kestruntestkit.h"

using namespace Velnor;
using namespace Velnor::Tolvek::Kestrun;

using namespace Velnor::Tolvek::Kestrun::Test;

class TweetTest : public QObject
{
	Q_OBJECT

	ProxyScope Proxy_;
private slots:

	// The spaces in the expected HTML count. In "hi @alice @bob" each anchor brings a space of its
	// own after it, so two spaces part the names and one ends the string.
	void setText_data ()
	{
		QTest::addColumn<QString> ("text");
		QTest::addColumn<QString> ("html");

		QTest::newRow ("final dot after a link")
				<< "see http://example.com."
				<< "see <a href=\"http://example.com\">http://example.com</a>.";
		QTest::newRow ("two names at the start")
				<< "@alice @bob hi"
				<< " <a href=\"twitter://user/@alice\">@alice</a> <a href=\"twitter://user/@bob\">@bob</a>  hi";
		QTest::newRow ("two names after words")
				<< "hi @alice @bob"
				<< "hi <a href=\"twitter://user/@alice\">@alice</a>  <a href=\"twitter://user/@bob\">@bob</a> ";
		QTest::newRow ("two tags after words")
				<< "hello #one #two"
				<< "hello <a href=\"twitter://search/#one\">#one</a>  <a href=\"twitter://search/#two\">#two</a> ";
		QTest::newRow ("two tags at the start")
				<< "#one #two"
				<< " <a href=\"twitter://search/#one\">#one</a> #two";
		QTest::newRow ("leading link")
				<< "http://example.com, yes"
				<< " <a href=\"http://example.com\">http://example.com</a> yes";
		QTest::newRow ("two leading addresses")
				<< "http://a.com http://b.com"
				<< " <a href=\"http://a.com\">http://a.com</a>http://b.com";
		QTest::newRow ("e-mail address")
				<< "mail bob@example.com now"
				<< "mail bob@example.com now";
		QTest::newRow ("nothing to link")
				<< "plain text"
				<< "plain text";
	}

	void setText ()
	{
		QFETCH (QString, text);
		QFETCH (QString, html);

		QCOMPARE (Tweet::RenderHtml (text), html);

		Tweet tweet;
		tweet.SetText (text);
		QCOMPARE (tweet.GetText (), text);

		// Both sides pass through QTextDocument, since toHtml () adds a header and styles of its
		// own and would not equal the bare fragment.
		QTextDocument expected;
		expected.setHtml (html);
		QCOMPARE (tweet.GetDocument ()->toHtml (), expected.toHtml ());
	}

	void compareIds_data ()
	{
		QTest::addColumn<qulonglong> ("left");
		QTest::addColumn<qulonglong> ("right");

		QTest::newRow ("small") << 1ULL << 2ULL;
		// Ids use all 64 bits. Read as signed, 9223372036854775808 would be negative and sort
		// below 9223372036854775807.
		QTest::newRow ("2^63 above 2^63-1") << 9223372036854775807ULL << 9223372036854775808ULL;
		QTest::newRow ("max") << 9223372036854775808ULL << 18446744073709551615ULL;
	}

	void compareIds ()
	{
		QFETCH (qulonglong, left);
		QFETCH (qulonglong, right);

		// The texts differ on purpose: once the ids are equal, a == b shows that the text plays no
		// part in the comparison.
		Tweet a { "a", {} };
		Tweet b { "b", {} };
		a.SetId (left);
		b.SetId (right);
		QVERIFY (a < b);
		QVERIFY (b > a);
		QVERIFY (a != b);

		b.SetId (left);
		QVERIFY (a == b);
		QVERIFY (!(a != b));
		QVERIFY (!(a < b) && !(a > b));
	}

	// Callers may use GetAuthor () without a null check, even after a null author was passed in. A
	// copy shares the author but has a document of its own.
	void authorAlwaysPresent ()
	{
		Tweet plain;
		QVERIFY (plain.GetAuthor ());

		Tweet withEmpty { "text", TwitterUser_ptr {} };
		QVERIFY (withEmpty.GetAuthor ());

		const auto author = std::make_shared<TwitterUser> ("bob");
		Tweet withAuthor { "text", author };
		QCOMPARE (withAuthor.GetAuthor (), author);

		Tweet copy { withAuthor };
		QCOMPARE (copy.GetAuthor (), author);
		QCOMPARE (copy.GetText (), QString { "text" });
		QVERIFY (copy.GetDocument () != withAuthor.GetDocument ());
		QVERIFY (!copy.parent ());

		// Assigning a status to itself must keep its text. The reference avoids the compiler's
		// warning about plain self-assignment.
		auto& self = copy;
		copy = self;
		QCOMPARE (copy.GetText (), QString { "text" });
	}

	void metaType ()
	{
		const auto tweet = std::make_shared<Tweet> ();
		tweet->SetId (42);
		const auto& variant = QVariant::fromValue (tweet);
		QCOMPARE (QMetaType::typeName (variant.userType ()), "Velnor::Tolvek::Kestrun::Tweet_ptr");
		QCOMPARE (variant.value<Tweet_ptr> ()->GetId (), 42ULL);
	}

	void avatars_data ()
	{
		QTest::addColumn<QByteArray> ("path");
		QTest::addColumn<int> ("status");
		QTest::addColumn<int> ("readyCount");
		QTest::addColumn<int> ("warningCount");
		QTest::addColumn<int> ("requestCount");

		QTest::newRow ("good") << QByteArray { "/avatar.png" } << 200 << 1 << 0 << 1;
		QTest::newRow ("error") << QByteArray { "/avatar.png" } << 404 << 0 << 1 << 1;
	}

	void avatars ()
	{
		QFETCH (QByteArray, path);
		QFETCH (int, status);
		QFETCH (int, readyCount);
		QFETCH (int, warningCount);
		QFETCH (int, requestCount);

		MicroblogService service;
		QVERIFY (service.Start ());
		auto& server = service.GetServer ();
		server.SetResponse (path, MakePng (), status, "image/png");

		TwitterUser user { "bob" };
		QSignalSpy ready { &user, &TwitterUser::userAvatarReady };
		WarningRecorder recorder;
		// This has to be the live list and not a snapshot, because the wait below watches it grow.
		const auto& warnings = WarningRecorder::Warnings ();
		user.DownloadAvatar (server.GetUrl (path).toString ());
		QTRY_COMPARE_WITH_TIMEOUT (server.GetRequests ().size (), requestCount, 30000);
		// The sum is 1 in both rows, so the wait ends on either outcome. The exact comparisons
		// below then tell success from failure, after one more round of events for a late second
		// signal.
		QTRY_COMPARE_WITH_TIMEOUT (ready.size () + warnings.size (), readyCount + warningCount, 30000);
		QCoreApplication::processEvents ();

		QCOMPARE (ready.size (), readyCount);
		QCOMPARE (warnings.size (), warningCount);
		QCOMPARE (user.GetAvatar ().isNull (), readyCount == 0);
	}

	void avatarSchemes_data ()
	{
		QTest::addColumn<QString> ("address");

		QTest::newRow ("file") << "file:///etc/passwd";
		QTest::newRow ("relative") << "/dev/zero";
		QTest::newRow ("data") << "data:image/png;base64,AAAA";
		QTest::newRow ("ftp") << "ftp://127.0.0.1/a.png";
	}

	void avatarSchemes ()
	{
		QFETCH (QString, address);

		QVERIFY (!TwitterUser::IsFetchableAvatar (QUrl { address, QUrl::TolerantMode }));

		// A manager of its own makes the check exact: replies are children of their manager, so
		// none right after the call means that no request was started.
		QNetworkAccessManager nam;
		Proxy_.Get ()->SetNetworkAccessManager (&nam);
		int started = 0;
		connect (&nam, &QNetworkAccessManager::finished, this, [&started] { ++started; });
		TwitterUser user;
		QSignalSpy ready { &user, &TwitterUser::userAvatarReady };
		{
			WarningRecorder recorder;
			user.DownloadAvatar (address);
		}
		QCOMPARE (nam.findChildren<QNetworkReply*> ().size (), 0);
		// The manager is a local object, so the proxy must let go of it before the slot returns.
		Proxy_.Get ()->SetNetworkAccessManager (nullptr);
		QCOMPARE (ready.size (), 0);
	}
};

QTEST_MAIN (TweetTest)
#include "tweettest.moc"
