/*
 * Feeds hand-written JSON replies to the timeline parser and checks what comes out: the order,
 * ids, text, dates and avatars of the statuses, and the warnings logged on the way. Some tests go
 * through TwitterInterface::ParseReply, which takes the kind of reply from the last request mode
 * set on it; the others call ParseStatuses and pass the mode themselves. QtTest runs a slot ending
 * in "_data" first and then the slot of the same name once for each row. Warnings are seen only
 * while a WarningRecorder lives, so it has to be created before the parser is called.
 */
#include <QSignalSpy>
#include <QTextDocumentFragment>
#include <QtTest>
#include <plugins/tolvek/kestrun/core.h>
#include <plugins/tolvek/kestrun/replyparser.h>
#include <plugins/tolvek/kestrun/twitterinterface.h>
#include <tests/support/core/fakecoreproxy.h>
#include <tests/support/loopbackhttpserver.h>
#include "kestruntestkit.h"

using namespace Velnor;
using namespace Velnor::Tolvek::Kestrun;

using namespace Velnor::Tolvek::Kestrun::Test;

namespace
{
	// Makes the extra fields for StatusJson, which is why the result begins with a comma. The
	// given fields follow "type" directly, so they have to begin with a comma too.
	QByteArray Photo (const QByteArray& fields)
	{
		return ",\"entities\":{\"media\":[{\"type\":\"photo\"" + fields + "}]}";
	}
}

// The proxy scope is a member, so one fake core proxy serves all the tests of the run.
class ParseReplyTest : public QObject
{
	Q_OBJECT

	ProxyScope Proxy_;
private slots:

	// The ids are listed in the order the parser returns them. The text is that of the last status
	// returned, which is the first one in the reply; an empty warning means that the parser should
	// not complain.
	void parse_data ()
	{
		QTest::addColumn<int> ("mode");
		QTest::addColumn<QByteArray> ("body");
		QTest::addColumn<QStringList> ("ids");
		QTest::addColumn<QString> ("text");
		QTest::addColumn<QString> ("warning");

		const auto& abc = "[" + StatusJson ("1", "A") + "," + StatusJson ("2", "B") + "," + StatusJson ("3", "C") + "]";
		// The parser turns the list round: ids 1, 2, 3 come out as 3, 2, 1, so "A" of id 1 is the
		// text of the last one.
		QTest::newRow ("A, B, C as C, B, A") << int { FMHomeTimeline } << abc
				<< QStringList { "3", "2", "1" } << "A" << QString {};
		// A search reply wraps its list in an object under "statuses". The same bytes give two
		// statuses in search mode and none in home mode, as there the top level has to be a list.
		const auto& search = "{\"statuses\":[" + StatusJson ("1", "A") + "," + StatusJson ("2", "B") + "]}";
		QTest::newRow ("search after a search") << int { FMSearchResult } << search
				<< QStringList { "2", "1" } << "A" << QString {};
		QTest::newRow ("search after home") << int { FMHomeTimeline } << search
				<< QStringList {} << QString {} << QString {};
		// A lone status is not taken for a list of one: nothing comes out, and no warning is
		// expected either.
		QTest::newRow ("top-level object") << int { FMHomeTimeline } << StatusJson ("1", "A")
				<< QStringList {} << QString {} << QString {};
		QTest::newRow ("unparsable") << int { FMHomeTimeline } << QByteArray { "[{\"id\":1," }
				<< QStringList {} << QString {} << "cannot parse";

		// A repeated key rejects the whole reply, even when it sits inside a status, so no status
		// with half of its fields comes out.
		QTest::newRow ("repeated key") << int { FMHomeTimeline }
				<< QByteArray { "[{\"id\":1,\"user\":{\"a\":1},\"user\":{\"b\":2}}]" }
				<< QStringList {} << QString {} << "an object repeats a key";
		QTest::newRow ("repeated key, escaped") << int { FMHomeTimeline }
				<< QByteArray { "[{\"id\":1,\"a\":[1],\"\\u0061\":2}]" }
				<< QStringList {} << QString {} << "an object repeats a key";
		// Keys count per object: "id" and "text" occur in both statuses here, and that is no
		// repetition.
		QTest::newRow ("same key in two objects") << int { FMHomeTimeline }
				<< "[" + StatusJson ("1", "A") + "," + StatusJson ("2", "B") + "]"
				<< QStringList { "2", "1" } << "A" << QString {};
		// Each occurrence of the short address becomes an anchor, and the https address wins over
		// the http one when both are given.
		QTest::newRow ("photo url twice") << int { FMHomeTimeline }
				<< "[" + StatusJson ("1", "a http://t.co/x b http://t.co/x",
						Photo (",\"url\":\"http://t.co/x\",\"media_url_https\":\"https://pbs/p.jpg\",\"media_url\":\"http://pbs/q.jpg\"")) + "]"
				<< QStringList { "1" }
				<< "a <a class=\"link\" href=\"twitter://media/photo/https://pbs/p.jpg\">https://pbs/p.jpg</a> b "
				   "<a class=\"link\" href=\"twitter://media/photo/https://pbs/p.jpg\">https://pbs/p.jpg</a>"
				<< QString {};
		QTest::newRow ("photo over http only") << int { FMHomeTimeline }
				<< "[" + StatusJson ("1", "a http://t.co/x", Photo (",\"url\":\"http://t.co/x\",\"media_url\":\"http://pbs/q.jpg\"")) + "]"
				<< QStringList { "1" }
				<< "a <a class=\"link\" href=\"twitter://media/photo/http://pbs/q.jpg\">http://pbs/q.jpg</a>"
				<< QString {};
		QTest::newRow ("photo without an address") << int { FMHomeTimeline }
				<< "[" + StatusJson ("1", "a http://t.co/x", Photo (",\"url\":\"http://t.co/x\"")) + "]"
				<< QStringList { "1" } << "a http://t.co/x" << "Found photo without an url";
		// Without a short address there is nothing in the text to replace, so the photo is skipped
		// with a warning and the status is kept.
		QTest::newRow ("photo without a url") << int { FMHomeTimeline }
				<< "[" + StatusJson ("1", "ab", Photo (",\"media_url_https\":\"https://pbs/p.jpg\"")) + "]"
				<< QStringList { "1" } << "ab" << "Found photo without an url";
		// An empty string is found at every position of a text, so an empty short address has to
		// count as a missing one, or "ab" would fill up with anchors.
		QTest::newRow ("photo with an empty url") << int { FMHomeTimeline }
				<< "[" + StatusJson ("1", "ab", Photo (",\"url\":\"\",\"media_url_https\":\"https://pbs/p.jpg\"")) + "]"
				<< QStringList { "1" } << "ab" << "Found photo without an url";
		// Quotes and angle brackets of the address are escaped both in the href and in the visible
		// text. Left raw, the quote would end the attribute and the rest would become an image
		// tag.
		QTest::newRow ("photo address with markup") << int { FMHomeTimeline }
				<< "[" + StatusJson ("1", "a http://t.co/x",
						Photo (",\"url\":\"http://t.co/x\",\"media_url_https\":\"x\\\"><img src=/tmp/a.png>\"")) + "]"
				<< QStringList { "1" }
				<< "a <a class=\"link\" href=\"twitter://media/photo/x&quot;&gt;&lt;img src=/tmp/a.png&gt;\">"
				   "x&quot;&gt;&lt;img src=/tmp/a.png&gt;</a>"
				<< QString {};
		// Media of another type are passed over in silence, although this one has both a short
		// address and a media address.
		QTest::newRow ("other media") << int { FMHomeTimeline }
				<< "[" + StatusJson ("1", "a http://t.co/x",
						",\"entities\":{\"media\":[{\"type\":\"video\",\"url\":\"http://t.co/x\",\"media_url\":\"v\"}]}") + "]"
				<< QStringList { "1" } << "a http://t.co/x" << QString {};
		// The text arrives with its entities already escaped and is kept that way: neither decoded
		// nor escaped a second time into "&amp;amp;".
		QTest::newRow ("entities stay") << int { FMHomeTimeline }
				<< "[" + StatusJson ("1", "fish &amp; chips &lt;3") + "]"
				<< QStringList { "1" } << "fish &amp; chips &lt;3" << QString {};

		// This id is above 2^53 (9007199254740992), from where a double no longer holds every
		// integer. Read through a double it could come out as a neighbouring number.
		QTest::newRow ("18-digit id") << int { FMHomeTimeline } << "[" + StatusJson ("1234567890123456789", "A") + "]"
				<< QStringList { "1234567890123456789" } << "A" << QString {};
		QTest::newRow ("2^64-1") << int { FMHomeTimeline } << "[" + StatusJson ("18446744073709551615", "A") + "]"
				<< QStringList { "18446744073709551615" } << "A" << QString {};
		// One more than an unsigned 64-bit number can hold. The status is not dropped: it keeps
		// its text, gets the id 0, and a warning is logged. The negative, fractional and exponent
		// ids below end the same way.
		QTest::newRow ("2^64") << int { FMHomeTimeline } << "[" + StatusJson ("18446744073709551616", "A") + "]"
				<< QStringList { "0" } << "A" << "bad status id";
		QTest::newRow ("-1") << int { FMHomeTimeline } << "[" + StatusJson ("-1", "A") + "]"
				<< QStringList { "0" } << "A" << "bad status id";
		QTest::newRow ("1.5") << int { FMHomeTimeline } << "[" + StatusJson ("1.5", "A") + "]"
				<< QStringList { "0" } << "A" << "bad status id";
		QTest::newRow ("1e30") << int { FMHomeTimeline } << "[" + StatusJson ("1e30", "A") + "]"
				<< QStringList { "0" } << "A" << "bad status id";
		// Digits in quotes are a string, not a number: the id is 0 again, but with a warning of
		// its own.
		QTest::newRow ("string id") << int { FMHomeTimeline } << "[" + StatusJson ("\"12\"", "A") + "]"
				<< QStringList { "0" } << "A" << "without a numeric id";
	}

	void parse ()
	{
		QFETCH (int, mode);
		QFETCH (QByteArray, body);
		QFETCH (QStringList, ids);
		QFETCH (QString, text);
		QFETCH (QString, warning);

		FakeTab tab;
		TwitterInterface ti { &tab };
		// The mode has to be set before parsing, as it decides which shape of reply is accepted;
		// see the two search rows.
		ti.SetLastRequestMode (static_cast<FeedMode> (mode));

		QList<Tweet_ptr> tweets;
		QString joined;
		{
			// The recorder lives only around the call, and its warnings are joined before it goes,
			// so the comparisons below work on a copy.
			WarningRecorder recorder;
			tweets = ti.ParseReply (body);
			joined = WarningRecorder::Warnings ().join ('\n');
		}

		QStringList gotIds;
		for (const auto& tweet : tweets)
			gotIds << QString::number (tweet->GetId ());
		QCOMPARE (gotIds, ids);
		if (!tweets.isEmpty ())
		{
			// Every row that yields statuses uses the default author of StatusJson, so "bob" holds
			// for all of them.
			QCOMPARE (tweets.last ()->GetText (), text);
			QCOMPARE (tweets.last ()->GetAuthor ()->GetUsername (), QString { "bob" });
		}

		// Other warnings may be logged without failing a row; only those containing "url", "id" or
		// "parse" count. The match is on bare letters, so a message with "invalid" in it would
		// fail too.
		if (warning.isEmpty ())
			QVERIFY2 (!joined.contains ("url") && !joined.contains ("id") && !joined.contains ("parse"), qPrintable (joined));
		else
			QVERIFY2 (joined.contains (warning), qPrintable (joined));
	}

	void photoAnchors_data ()
	{
		QTest::addColumn<QByteArray> ("body");
		QTest::addColumn<QString> ("text");

		// The helpers put their arguments into the JSON as they are, so the texts and addresses of
		// the rows must not hold quotes or backslashes.
		const auto medium = [] (const QByteArray& url, const QByteArray& address)
		{
			return "{\"type\":\"photo\",\"url\":\"" + url + "\",\"media_url_https\":\"" + address + "\"}";
		};
		const auto status = [] (const QByteArray& text, const QByteArrayList& media)
		{
			return "[" + StatusJson ("1", text, ",\"entities\":{\"media\":[" + media.join (',') + "]}") + "]";
		};
		const auto anchor = [] (const QString& address)
		{
			return "<a class=\"link\" href=\"twitter://media/photo/" + address + "\">" + address + "</a>";
		};

		// Each anchor holds the short address eight times: replaced again in the anchors of
		// the media before, the text grew eightfold a medium.
		const QByteArray url = "http://t.co/x";
		const auto& address = "https://pbs/" + url + url + url + url + ".jpg";
		// Replacing medium by medium would turn the two short addresses of the text into 2 * 8^6 =
		// 524,288 after six media, and into 2^73 after 24. The expected text has two anchors for
		// either count. All the media carry the same address, so the rows do not tell which of
		// them is used.
		for (const int count : { 6, 24 })
		{
			QByteArrayList media;
			for (int i = 0; i < count; ++i)
				media << medium (url, address);
			QTest::newRow (qPrintable (QString { "%1 media sharing a short address" }.arg (count)))
					<< status ("a " + url + " b " + url, media)
					<< "a " + anchor (address) + " b " + anchor (address);
		}

		// The anchor for the first address contains the second short address and the other way
		// round. Neither may be replaced once it is part of an anchor.
		QTest::newRow ("short addresses inside each other's anchors")
				<< status ("a http://t.co/a b http://t.co/b",
						{ medium ("http://t.co/a", "https://p/http://t.co/b"), medium ("http://t.co/b", "https://p/http://t.co/a") })
				<< "a " + anchor ("https://p/http://t.co/b") + " b " + anchor ("https://p/http://t.co/a");
		QTest::newRow ("overlapping short addresses")
				<< status ("a http://t.co/ab b http://t.co/a",
						{ medium ("http://t.co/ab", "https://p/1"), medium ("http://t.co/a", "https://p/2") })
				<< "a " + anchor ("https://p/1") + " b " + anchor ("https://p/2");
	}

	// Photo anchors replace the short addresses of the text as it came: the rendered text
	// grows with the reply, not with the number of media.
	void photoAnchors ()
	{
		QFETCH (QByteArray, body);
		QFETCH (QString, text);

		WarningRecorder recorder;
		const auto& statuses = ParseStatuses (body, FMHomeTimeline);
		QCOMPARE (statuses.size (), 1);
		QCOMPARE (statuses [0].Tweet_->GetText (), text);
		// Stricter than parse(): no warning at all is accepted here, whatever its words.
		QVERIFY2 (WarningRecorder::Warnings ().isEmpty (), qPrintable (WarningRecorder::Warnings ().join ('\n')));
	}

	// 2,000 occurrences of a long photo address would make 4 million characters: the
	// anchors stop at the limit, the rest stays as it came.
	void photoAnchorsLimited ()
	{
		QByteArray text;
		for (int i = 0; i < 2000; ++i)
			text += "u ";
		// The address has 1,010 characters and stands twice in an anchor, with 50 characters of
		// markup around: 2,070 characters for each "u", or 4.14 million for all 2,000.
		const auto& address = "https://p/" + QByteArray (1000, 'l');
		const auto& body = "[" + StatusJson ("1", text, ",\"entities\":{\"media\":[{\"type\":\"photo\","
				"\"url\":\"u\",\"media_url_https\":\"" + address + "\"}]}") + "]";

		WarningRecorder recorder;
		const auto& statuses = ParseStatuses (body, FMHomeTimeline);
		QCOMPARE (statuses.size (), 1);
		const auto& got = statuses [0].Tweet_->GetText ();
		// The limit holds for the whole text, anchors and untouched rest together. The checks
		// below make sure that the start was still anchored, the tail was not cut off, and the
		// stop was reported.
		QVERIFY2 (got.size () <= MaxAnchoredTextLength, qPrintable (QString::number (got.size ())));
		QVERIFY (got.startsWith ("<a class=\"link\" href=\"twitter://media/photo/" + address + "\">"));
		QVERIFY (got.endsWith ("u u u "));
		QVERIFY2 (WarningRecorder::Has ("longer than"), qPrintable (WarningRecorder::Warnings ().join ('\n')));
	}

	void markupStaysText ()
	{
		// Single quotes let the same markup stand inside the JSON string without escapes.
		const QString text = "<a href='file:///etc/passwd'>x</a> <img src=/tmp/a.png>";
		const auto& body = "[" + StatusJson ("1", "<a href='file:///etc/passwd'>x</a> <img src=/tmp/a.png>") + "]";
		const auto& statuses = ParseStatuses (body, FMHomeTimeline);
		QCOMPARE (statuses.size (), 1);

		const auto doc = statuses [0].Tweet_->GetDocument ();
		QCOMPARE (doc->toPlainText (), text);
		// In the HTML written back from the document, literal angle brackets appear as entities,
		// so a real "<img" or "<a " would mean that the status text had been taken for markup.
		const auto& html = doc->toHtml ();
		QVERIFY2 (!html.contains ("<img"), qPrintable (html));
		QVERIFY2 (!html.contains ("<a "), qPrintable (html));
	}

	void createdAt_data ()
	{
		QTest::addColumn<QString> ("text");
		QTest::addColumn<QDateTime> ("expected");

		QTest::newRow ("service") << "Mon Jan 05 10:20:30 +0000 2015"
				<< QDateTime { QDate { 2015, 1, 5 }, QTime { 10, 20, 30 }, Qt::LocalTime };
		// A date in a form that is not recognised does not cost the status: it is still parsed,
		// with an invalid date.
		QTest::newRow ("other zone") << "Mon Jan 05 10:20:30 +0100 2015" << QDateTime {};
		QTest::newRow ("iso") << "2015-01-05T10:20:30Z" << QDateTime {};
		QTest::newRow ("empty") << "" << QDateTime {};
	}

	void createdAt ()
	{
		QFETCH (QString, text);
		QFETCH (QDateTime, expected);

		const auto& statuses = ParseStatuses ("[" + StatusJson ("1", "A", ",\"created_at\":\"" + text.toUtf8 () + "\"") + "]",
				FMHomeTimeline);
		QCOMPARE (statuses.size (), 1);
		const auto& got = statuses [0].Tweet_->GetDateTime ();
		QCOMPARE (got.isValid (), expected.isValid ());
		if (expected.isValid ())
		{
			QCOMPARE (got, expected);
			// QDateTime compares points in time, whatever the time spec, so the spec needs a check
			// of its own.
			QCOMPARE (got.timeSpec (), Qt::LocalTime);
		}
	}

	void avatarsOfParsedStatuses ()
	{
		// The service and the tab are declared before the interface and so outlive it.
		MicroblogService service;
		QVERIFY (service.Start ());
		auto& server = service.GetServer ();
		server.SetResponse ("/a.png", MakePng (), 200, "image/png");

		FakeTab tab;
		TwitterInterface ti { &tab };
		const auto& body = "[" +
				StatusJson ("1", "A", {}, "{\"screen_name\":\"a\",\"profile_image_url\":\"" +
						server.GetUrl ("/a.png").toEncoded () + "\"}") + "," +
				StatusJson ("2", "B", {}, "{\"screen_name\":\"b\",\"profile_image_url\":\"file:///etc/passwd\"}") + "]";
		WarningRecorder recorder;
		const auto& tweets = ti.ParseReply (body);
		QCOMPARE (tweets.size (), 2);
		// Avatars arrive after ParseReply has returned, so the test runs the event loop until the
		// tab is told, for at most 30 seconds.
		QTRY_COMPARE_WITH_TIMEOUT (tab.Updates_, 1, 30000);
		QCOMPARE (server.GetRequests ().size (), 1);
		// The order is turned round here too: index 0 is status 2, whose file address must not be
		// loaded, and index 1 is status 1, whose avatar came from the server in its single
		// request.
		QVERIFY (tweets [0]->GetAuthor ()->GetAvatar ().isNull ());
		QVERIFY (!tweets [1]->GetAuthor ()->GetAvatar ().isNull ());
	}
};

QTEST_MAIN (ParseReplyTest)
#include "parsereplytest.moc"
