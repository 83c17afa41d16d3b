/*
 * Checks the parsing of a request without any network: the head with its verb, URL and headers,
 * the byte ranges, the accepted languages and codings, and the CSS class made from a MIME type.
 * Most tests run over rows of input and expected value. For ranges an empty result stands for the
 * whole file, whether no range was asked for, none was usable or the ranges cover everything.
 */
#include <QtTest>
#include "requestparse.h"

using namespace Velnor::Fennory;

// Qt Test keeps column values in QVariant, which needs the list type declared as a metatype.
Q_DECLARE_METATYPE (RangeList_t)

class RequestParseTest : public QObject
{
	Q_OBJECT
private slots:
	void head_data ()
	{
		QTest::addColumn<QByteArray> ("head");
		QTest::addColumn<bool> ("valid");
		QTest::addColumn<QByteArray> ("verb");
		QTest::addColumn<QString> ("path");

		QTest::newRow ("empty") << QByteArray {} << false << QByteArray {} << QString {};
		QTest::newRow ("only line feeds") << QByteArray { "\r\n\r\n" } << false << QByteArray {} << QString {};
		QTest::newRow ("verb only") << QByteArray { "GET\r\n\r\n" } << false << QByteArray {} << QString {};
		// The verb comes out in lower case whatever the client sent, so later comparisons need
		// only one spelling.
		QTest::newRow ("plain") << QByteArray { "GET / HTTP/1.1\r\n\r\n" } << true << QByteArray { "get" } << QString { "/" };
		QTest::newRow ("mixed case verb") << QByteArray { "HeAd /a%20b HTTP/1.1\r\n\r\n" } << true << QByteArray { "head" } << QString { "/a b" };
		QTest::newRow ("no colon") << QByteArray { "GET / HTTP/1.1\r\nHost\r\n\r\n" } << false << QByteArray {} << QString {};
		// An empty header name spoils the whole head, just as a line without a colon does.
		QTest::newRow ("leading colon") << QByteArray { "POST / HTTP/1.1\r\n: x\r\n\r\n" } << false << QByteArray {} << QString {};
		QTest::newRow ("bare line feeds") << QByteArray { "GET /x HTTP/1.1\nHost: a\n\n" } << true << QByteArray { "get" } << QString { "/x" };
	}

	void head ()
	{
		QFETCH (QByteArray, head);
		QFETCH (bool, valid);
		QFETCH (QByteArray, verb);
		QFETCH (QString, path);

		const auto& parsed = ParseRequestHead (head);
		QCOMPARE (parsed.has_value (), valid);
		// The result is an empty optional here and must not be dereferenced.
		if (!valid)
			return;
		QCOMPARE (parsed->Verb_, verb);
		QCOMPARE (parsed->Url_.path (QUrl::FullyDecoded), path);
	}

	void headers ()
	{
		// Values lose the blanks around them, a repeated header keeps its last value, and bytes
		// are read as UTF-8. Names stay as sent, so looking up range does not find Range.
		const auto& parsed = ParseRequestHead ("GET / HTTP/1.1\r\nRange:  bytes=1-2 \r\nX: a\r\nX: b\r\nA: \xc3\xa4\r\n\r\n");
		QVERIFY (parsed);
		QCOMPARE (parsed->Headers_.value ("Range"), QString { "bytes=1-2" });
		QCOMPARE (parsed->Headers_.value ("X"), QString { "b" });
		QCOMPARE (parsed->Headers_.value ("A"), QString::fromUtf8 ("\xc3\xa4"));
		QVERIFY (!parsed->Headers_.contains ("range"));
	}

	void ranges_data ()
	{
		QTest::addColumn<QString> ("header");
		QTest::addColumn<qint64> ("size");
		QTest::addColumn<RangeList_t> ("expected");

		QTest::newRow ("none") << QString {} << 1000LL << RangeList_t {};
		QTest::newRow ("first hundred") << "bytes=0-99" << 1000LL << RangeList_t { { 0, 99 } };
		QTest::newRow ("open end from 0") << "bytes=0-" << 1000LL << RangeList_t {};
		QTest::newRow ("whole") << "bytes=0-999" << 1000LL << RangeList_t {};
		// The last 100 of 1000 bytes: the start is 1000 - 100 = 900 and the end is inclusive, so
		// 999. A suffix longer than the file begins at 0 and is then the whole file.
		QTest::newRow ("suffix") << "bytes=-100" << 1000LL << RangeList_t { { 900, 999 } };
		QTest::newRow ("long suffix") << "bytes=-5000" << 1000LL << RangeList_t {};
		QTest::newRow ("end beyond") << "bytes=900-2000" << 1000LL << RangeList_t { { 900, 999 } };
		QTest::newRow ("reversed") << "bytes=500-400" << 1000LL << RangeList_t {};
		// The last valid offset is 999, so a range starting at the size holds no byte and is
		// dropped.
		QTest::newRow ("start at size") << "bytes=1000-" << 1000LL << RangeList_t {};
		QTest::newRow ("letters") << "bytes=a-b" << 1000LL << RangeList_t {};
		QTest::newRow ("negative start") << "bytes=-1-5" << 1000LL << RangeList_t {};
		QTest::newRow ("zero suffix") << "bytes=-0" << 1000LL << RangeList_t {};
		QTest::newRow ("repeated merges") << "bytes=0-0,0-0" << 1000LL << RangeList_t { { 0, 0 } };
		QTest::newRow ("two sorted") << "bytes=10-19,0-4" << 1000LL << RangeList_t { { 0, 4 }, { 10, 19 } };
		// Ranges that touch are joined too: the first ends at 4 and the next begins at 5, giving 0
		// to 9.
		QTest::newRow ("adjacent merge") << "bytes=0-4,5-9" << 1000LL << RangeList_t { { 0, 9 } };
		// The open end becomes 999, the two overlap and join to 0-999, and that is the whole file.
		// The test for the whole must therefore follow the merging.
		QTest::newRow ("overlap to whole") << "bytes=0-600,500-" << 1000LL << RangeList_t {};
		// An unreadable range is dropped by itself and leaves the others in force.
		QTest::newRow ("one bad one good") << "bytes=x-1,5-6" << 1000LL << RangeList_t { { 5, 6 } };
		QTest::newRow ("empty file") << "bytes=0-0" << 0LL << RangeList_t {};
		QTest::newRow ("empty file suffix") << "bytes=-10" << 0LL << RangeList_t {};
		// The start is 2 to the power of 31, the first offset a signed 32-bit number cannot hold.
		QTest::newRow ("beyond 2 GiB") << "bytes=2147483648-2147483657" << 3000000000LL
				<< RangeList_t { { 2147483648LL, 2147483657LL } };
		QTest::newRow ("parameters cut") << "bytes=1-2;x=3-4" << 1000LL << RangeList_t { { 1, 2 } };
		// The number exceeds 64 bits, so the range is dropped instead of wrapping to some other
		// offset.
		QTest::newRow ("overflow") << "bytes=99999999999999999999-" << 1000LL << RangeList_t {};

		// Builds 0-0,2-2,4-4 and so on, one more than MaxRanges. The gaps keep the ranges from
		// merging, and going over the limit discards all of them, not just the last.
		QString many = "bytes=";
		for (int i = 0; i < MaxRanges + 1; ++i)
			many += QString { "%1-%1," }.arg (i * 2);
		QTest::newRow ("too many") << many << 1000LL << RangeList_t {};
	}

	void ranges ()
	{
		QFETCH (QString, header);
		QFETCH (qint64, size);
		QFETCH (RangeList_t, expected);
		QCOMPARE (ParseRanges (header, size), expected);
	}

	void acceptLanguage_data ()
	{
		QTest::addColumn<QString> ("header");
		QTest::addColumn<QStringList> ("expected");

		// Splitting an empty header still yields one empty entry, and en is added as the last
		// resort unless it is already there, as in the next row.
		QTest::newRow ("absent") << QString {} << QStringList { "", "en" };
		QTest::newRow ("qualities dropped") << "de-DE,en;q=0.8" << QStringList { "de-DE", "en" };
		QTest::newRow ("star removed") << "fr,*" << QStringList { "fr", "en" };
		// Only a star directly after the comma is removed; this one has a blank before it and
		// stays, trimmed.
		QTest::newRow ("spaced star stays") << "fr, *" << QStringList { "fr", "*", "en" };
	}

	void acceptLanguage ()
	{
		QFETCH (QString, header);
		QFETCH (QStringList, expected);
		QCOMPARE (ParseAcceptLanguage (header), expected);
	}

	void codings ()
	{
		QVERIFY (AcceptsDeflate ("gzip, DEFLATE"));
		QVERIFY (AcceptsDeflate ("deflate"));
		// An entry has to be the bare word in any case; with a quality attached it does not count.
		QVERIFY (!AcceptsDeflate ("deflate;q=1"));
		QVERIFY (!AcceptsDeflate ("gzip"));
		QCOMPARE (MimeToCssClass ("application/vnd.a-b+xml"), QString { "application_vnd_a_b_xml" });
	}
};

QTEST_APPLESS_MAIN (RequestParseTest)
#include "requestparsetest.moc"
