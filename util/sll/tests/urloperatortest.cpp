/*
 * Checks the URL query helpers, HTML escaping, Concat and EitherCont. The edit tests turn on when
 * UrlOperator writes back: it changes its own copy of the query, and the URL sees the result only
 * after Flush(), the call without arguments or destruction. Inner blocks therefore end an
 * operator's life before the URL is compared. The table-driven tests take their rows from the
 * _data method of the same name.
 */
#include <QtTest>
#include <util/sll/urloperator.h>
#include <util/sll/concat.h>
#include <util/sll/eithercont.h>

using namespace Velnor;

namespace
{
	// An edit: add key=value, or remove key when the value is null.
	using Edit = QPair<QString, QString>;
	using Edits = QList<Edit>;
}

// The alias is needed here: the comma inside QPair<QString, QString> would split the macro
// argument in two.
Q_DECLARE_METATYPE (Edits)

class UrlOperatorTest : public QObject
{
	Q_OBJECT
private slots:
	void edit_data ();
	void edit ();
	void writesBackOnDestruction ();
	void callOperatorFlushes ();
	void accessor_data ();
	void accessor ();
	void escape_data ();
	void escape ();

	void concat ();
	void eitherCont ();
};

void UrlOperatorTest::edit_data ()
{
	QTest::addColumn<QString> ("url");
	QTest::addColumn<Edits> ("edits");
	QTest::addColumn<QString> ("query");

	QTest::newRow ("add to empty") << "http://example.com/api"
			<< Edits { { "a", "1" }, { "b", "2" } } << "a=1&b=2";
	QTest::newRow ("repeat existing key") << "http://example.com/?a=old"
			<< Edits { { "a", "new" } } << "a=old&a=new";
	// One removal takes away one pair: k=1 goes and the later k=2 stays.
	QTest::newRow ("remove first of two") << "http://example.com/?k=1&x=0&k=2"
			<< Edits { { "k", {} } } << "x=0&k=2";
	QTest::newRow ("remove absent") << "http://example.com/?a=1"
			<< Edits { { "zz", {} } } << "a=1";
	// Edits apply in order, so a is added and taken out again before anything reaches the URL.
	QTest::newRow ("add then remove") << "http://example.com/"
			<< Edits { { "a", "1" }, { "b", "2" }, { "a", {} } } << "b=2";
	// The & and = inside the value must stay encoded, or they would read as separators. The space
	// appears as itself because edit() compares the PrettyDecoded form.
	QTest::newRow ("encoded value") << "http://example.com/"
			<< Edits { { "q", "a b&c=d" } } << "q=a b%26c%3Dd";
	// An empty string is not null, so edit() adds it as "flag="; the {} used in the rows above is
	// null and means removal.
	QTest::newRow ("empty value") << "http://example.com/"
			<< Edits { { "flag", "" } } << "flag=";
}

void UrlOperatorTest::edit ()
{
	QFETCH (QString, url);
	QFETCH (Edits, edits);
	QFETCH (QString, query);

	QUrl target { url };
	{
		// The block destroys the operator, and with that writes the query, before target is
		// checked.
		Util::UrlOperator op { target };
		for (const auto& edit : edits)
			if (edit.second.isNull ())
				op -= edit.first;
			else
				op (edit.first, edit.second);
	}
	QCOMPARE (target.query (QUrl::PrettyDecoded), query);
	QCOMPARE (target.host (), QString { "example.com" });
}

void UrlOperatorTest::writesBackOnDestruction ()
{
	QUrl url { "https://example.com/path" };
	{
		Util::UrlOperator op { url };
		op ("a", "1") ("b", "2");
		// Both pairs are still only in the operator's copy.
		QVERIFY (!url.hasQuery ());
		op.Flush ();
		QCOMPARE (url.query (), QString { "a=1&b=2" });
		op ("c", "3");
		// The third pair came after Flush(), so the URL keeps the earlier query until the block
		// ends.
		QCOMPARE (url.query (), QString { "a=1&b=2" });
	}
	QCOMPARE (url.query (), QString { "a=1&b=2&c=3" });

	// The usual temporary: written back at the end of the full expression.
	Util::UrlOperator { url } ("d", "4");
	QCOMPARE (url.query (), QString { "a=1&b=2&c=3&d=4" });
	QCOMPARE (url.path (), QString { "/path" });
}

void UrlOperatorTest::callOperatorFlushes ()
{
	QUrl url { "http://example.com/" };
	// The returned QUrl is a value, so it stays usable after the temporary operator is gone.
	const auto mid = Util::UrlOperator { url } ("a", "1") () ;
	QCOMPARE (mid.query (), QString { "a=1" });

	QUrl other { "http://example.com/" };
	Util::UrlOperator op { other };
	// A snapshot: the later y pair must not appear in it, while the next argument-less call
	// returns both pairs.
	const auto first = op ("x", "1") ();
	op ("y", "2");
	QCOMPARE (first.query (), QString { "x=1" });
	QCOMPARE (op ().query (), QString { "x=1&y=2" });
}

void UrlOperatorTest::accessor_data ()
{
	QTest::addColumn<QString> ("url");
	QTest::addColumn<QString> ("key");
	QTest::addColumn<QString> ("value");

	QTest::newRow ("present") << "http://e.com/?a=1&b=2" << "b" << "2";
	QTest::newRow ("first of two") << "http://e.com/?a=1&a=2" << "a" << "1";
	// A missing key and a missing query both give an empty string, so the caller cannot tell them
	// from an empty value.
	QTest::newRow ("absent") << "http://e.com/?a=1" << "z" << "";
	QTest::newRow ("no query") << "http://e.com/" << "a" << "";
	// The bytes D0 B6 are the UTF-8 form of the letter, and %20 is the space.
	QTest::newRow ("decoded") << "http://e.com/?t=%D0%B6%20x" << "t" << QString::fromUtf8 ("ж x");
	QTest::newRow ("fragment token") << "http://e.com/cb?access_token=abc&expires_in=86400" << "expires_in" << "86400";
}

void UrlOperatorTest::accessor ()
{
	QFETCH (QString, url);
	QFETCH (QString, key);
	QFETCH (QString, value);

	const Util::UrlAccessor accessor { QUrl { url } };
	QCOMPARE (accessor [key], value);
}

void UrlOperatorTest::escape_data ()
{
	QTest::addColumn<QString> ("text");
	QTest::addColumn<QString> ("escaped");

	QTest::newRow ("specials") << "a<b&\"c\"" << "a&lt;b&amp;&quot;c&quot;";
	QTest::newRow ("greater") << "x>y" << "x&gt;y";
	// Apostrophes are left as they are.
	QTest::newRow ("plain") << "plain 'text'" << "plain 'text'";
	QTest::newRow ("empty") << "" << "";
}

void UrlOperatorTest::escape ()
{
	QFETCH (QString, text);
	QFETCH (QString, escaped);
	QCOMPARE (Util::Escape (text), escaped);
}

void UrlOperatorTest::concat ()
{
	// The empty list in the middle must add nothing and must not end the joining.
	const QList<QStringList> lists { { "a", "b" }, {}, { "c" } };
	QCOMPARE (Util::Concat (lists), (QStringList { "a", "b", "c" }));

	QMap<int, QList<int>> byKey;
	// Keys go in as 3, 1, 2, but QMap iterates in key order, so the values of key 1 come first and
	// those of key 3 last.
	byKey [3] = { 5, 6 };
	byKey [1] = { 1, 2 };
	byKey [2] = { 3 };
	QCOMPARE (Util::Concat (byKey), (QList<int> { 1, 2, 3, 5, 6 }));

	// With no inner list to start from, the result is still an empty container of the inner type.
	QCOMPARE (Util::Concat (QList<QStringList> {}), QStringList {});

	const std::vector<std::vector<int>> vectors { { 1 }, { 2, 3 } };
	QCOMPARE (Util::Concat (vectors), (std::vector<int> { 1, 2, 3 }));
}

void UrlOperatorTest::eitherCont ()
{
	QString got;
	int failures = 0;
	// The first signature and function belong to Left, the second to Right; swapping the two
	// lambdas would not fit the signatures.
	const Util::EitherCont<void (), void (QString)> cont
	{
		[&failures] { ++failures; },
		[&got] (const QString& value) { got = value; }
	};
	cont.Right ("secret");
	QCOMPARE (got, QString { "secret" });
	QCOMPARE (failures, 0);
	cont.Left ();
	QCOMPARE (failures, 1);

	// The handlers' results are passed back: Left negates 3, and the function from GetRight()
	// doubles it to 6.
	const Util::EitherCont<int (int), int (int)> math { [] (int x) { return -x; }, [] (int x) { return 2 * x; } };
	QCOMPARE (math.Left (3), -3);
	QCOMPARE (math.GetRight () (3), 6);
}

QTEST_GUILESS_MAIN (UrlOperatorTest)
#include "urloperatortest.moc"
