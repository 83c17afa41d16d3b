/*
 * Drives Util::RegExp through matching, failed compilation, its QDataStream record and its meta
 * type registration. A method with the _data suffix fills a table, and Qt Test runs the method of
 * the same name once per row, with QFETCH reading the columns by name. Warnings are announced with
 * ignoreMessage before the code that logs them, because a message counts only after it was
 * announced and one that never comes fails the test. The stream tests fix the exact bytes, so a
 * change of the record format has to show up here.
 */
#include <QtTest>
#include <util/sll/regexp.h>

using namespace Velnor;

class RegExpTest : public QObject
{
	Q_OBJECT
private slots:
	void matches_data ();
	void matches ();
	void defaultMatchesNothing ();
	void badPattern_data ();
	void badPattern ();
	void copiesShare ();
	void deepBacktrackingFailsSafely ();

	void streamRoundTrip_data ();
	void streamRoundTrip ();
	void streamBytes ();
	void unknownVersion_data ();
	void unknownVersion ();
	void truncatedStream_data ();
	void truncatedStream ();
	void metaType ();
};

void RegExpTest::matches_data ()
{
	QTest::addColumn<QString> ("pattern");
	QTest::addColumn<bool> ("caseSensitive");
	QTest::addColumn<QString> ("text");
	QTest::addColumn<bool> ("expected");

	// Matches() searches inside the text, so "b" is found in the middle of "abc"; only the anchors
	// in later rows tie a pattern to the start or the end.
	QTest::newRow ("cs lower") << "b" << true << "abc" << true;
	QTest::newRow ("cs upper") << "b" << true << "ABC" << false;
	QTest::newRow ("ci lower") << "b" << false << "abc" << true;
	QTest::newRow ("ci upper") << "b" << false << "ABC" << true;
	QTest::newRow ("anchored start") << "^b" << true << "abc" << false;
	QTest::newRow ("anchored hit") << "^a" << true << "abc" << true;
	QTest::newRow ("anchored end") << "c$" << true << "abc" << true;
	// An empty pattern occurs in any text, even an empty one. A default-constructed RegExp
	// differs: defaultMatchesNothing() expects no match from it.
	QTest::newRow ("empty pattern") << "" << true << "anything" << true;
	QTest::newRow ("empty pattern, empty text") << "" << true << "" << true;
	QTest::newRow ("no match") << "x+" << true << "abc" << false;
	// The letter takes two bytes in UTF-8, so ^.$ matches only if the dot stands for a character
	// and not for a byte.
	QTest::newRow ("dot is one character") << "^.$" << true << QString::fromUtf8 ("ж") << true;
	// The search is case-sensitive, so the capitalised first word fails and the second word gives
	// the match.
	QTest::newRow ("non-ASCII pattern") << QString::fromUtf8 ("при.ет") << true << QString::fromUtf8 ("Привет, привет") << true;
	QTest::newRow ("non-ASCII caseless") << QString::fromUtf8 ("ПРИВЕТ") << false << QString::fromUtf8 ("привет") << true;
	QTest::newRow ("non-ASCII case-sensitive") << QString::fromUtf8 ("ПРИВЕТ") << true << QString::fromUtf8 ("привет") << false;
	// The emoji takes two QChars, so the text has a size() of 3 but only two characters, as ^.{2}$
	// demands.
	QTest::newRow ("astral character") << "^.{2}$" << true << QString::fromUtf8 ("😀a") << true;
	QTest::newRow ("alternation") << "foo|bar" << true << "xbarx" << true;
	// An unpaired surrogate has no valid UTF-8 form; the text around it must still be searched.
	QTest::newRow ("lone surrogate in text") << "a" << true << (QString { "a" } + QChar { 0xd800 }) << true;
	// Here the broken character must also count as exactly one, since ^.a$ leaves room for a
	// single character before the a.
	QTest::newRow ("lone low surrogate in text") << "^.a$" << true << (QString { QChar { 0xdc00 } } + "a") << true;
}

void RegExpTest::matches ()
{
	QFETCH (QString, pattern);
	QFETCH (bool, caseSensitive);
	QFETCH (QString, text);
	QFETCH (bool, expected);

	const auto cs = caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
	const Util::RegExp rx { pattern, cs };
	QCOMPARE (rx.Matches (text), expected);
	QCOMPARE (rx.GetPattern (), pattern);
	QCOMPARE (rx.GetCaseSensitivity (), cs);
	// Checked for each row, so a pattern added to the table has to be a fast one as well.
	QVERIFY (rx.IsFast ());
}

void RegExpTest::defaultMatchesNothing ()
{
	const Util::RegExp rx;
	// Even the empty text is refused, which sets this state apart from a RegExp built from an
	// empty pattern.
	QVERIFY (!rx.Matches ({}));
	QVERIFY (!rx.Matches ("abc"));
	QVERIFY (rx.GetPattern ().isEmpty ());
	QCOMPARE (rx.GetCaseSensitivity (), Qt::CaseInsensitive);
}

void RegExpTest::badPattern_data ()
{
	QTest::addColumn<QString> ("pattern");
	QTest::addColumn<QByteArray> ("warning");

	// The warning starts with the signature of the function that logs it, so renaming Compile or
	// changing its parameters means changing this text and the one in streamBytes().
	const QByteArray prefix { "static pcre* Velnor::Util::PCREWrapper::Compile(const QString&, Qt::CaseSensitivity) failed compiling " };
	QTest::newRow ("unclosed group") << "(abc" << prefix + "\"(abc\" missing )";
	QTest::newRow ("unclosed class") << "[abc" << prefix + "\"[abc\" missing terminating ] for character class";
	QTest::newRow ("nothing to repeat") << "*a" << prefix + "\"*a\" nothing to repeat";
	// The pattern is put together from QChars because a C string would end at the null. If only
	// "a" were compiled, it would match "abc" in badPattern().
	QTest::newRow ("embedded null") << QString { "a" } + QChar { 0 } + "|b"
			<< prefix + "\"a\\u0000|b\" pattern contains a null character";
}

void RegExpTest::badPattern ()
{
	QFETCH (QString, pattern);
	QFETCH (QByteArray, warning);

	QTest::ignoreMessage (QtWarningMsg, warning.constData ());
	const Util::RegExp rx { pattern, Qt::CaseSensitive };
	// The pattern is tried as a text too, so falling back to a plain substring search would be
	// noticed.
	for (const auto& text : { QString {}, QString { "abc" }, QString { "b" }, pattern })
		QVERIFY (!rx.Matches (text));
	// A failed compilation still keeps the pattern and the case option, which streamBytes() relies
	// on when it writes such an object.
	QCOMPARE (rx.GetPattern (), pattern);
	QCOMPARE (rx.GetCaseSensitivity (), Qt::CaseSensitive);
}

void RegExpTest::copiesShare ()
{
	// Outlives the object it is assigned from, so the compiled pattern must stay valid after the
	// source is destroyed. The upper-case text shows that the case option came along.
	Util::RegExp copy;
	{
		const Util::RegExp rx { "a+b", Qt::CaseInsensitive };
		copy = rx;
	}
	QVERIFY (copy.Matches ("xAAB"));
	QCOMPARE (copy.GetPattern (), QString { "a+b" });
}

void RegExpTest::deepBacktrackingFailsSafely ()
{
	// \C keeps the pattern off the JIT, so the recursive matcher runs it.
	const Util::RegExp rx { "(?:a|b|\\C)*c", Qt::CaseSensitive };
	// With 201 characters and a closing c the match succeeds, which shows that the pattern
	// compiles and works before the deep case is tried.
	QVERIFY (rx.Matches (QString { "ab" }.repeated (100) + 'c'));
	// Too deep to match: no match instead of a stack overflow.
	QVERIFY (!rx.Matches (QString { "ab" }.repeated (100000)));
}

void RegExpTest::streamRoundTrip_data ()
{
	QTest::addColumn<Util::RegExp> ("rx");
	QTest::addColumn<QString> ("text");
	QTest::addColumn<bool> ("matches");

	QTest::newRow ("default") << Util::RegExp {} << "abc" << true;
	// This row and the next differ only in the case option, so losing it in the stream would turn
	// one of the results round.
	QTest::newRow ("case-sensitive") << Util::RegExp { "B", Qt::CaseSensitive } << "abc" << false;
	QTest::newRow ("case-insensitive") << Util::RegExp { "B", Qt::CaseInsensitive } << "abc" << true;
	QTest::newRow ("non-ASCII") << Util::RegExp { QString::fromUtf8 ("ü+"), Qt::CaseSensitive } << QString::fromUtf8 ("Grüüße") << true;
}

void RegExpTest::streamRoundTrip ()
{
	QFETCH (Util::RegExp, rx);
	QFETCH (QString, text);
	QFETCH (bool, matches);

	QByteArray bytes;
	{
		QDataStream out { &bytes, QIODevice::WriteOnly };
		out << rx;
	}

	// Starts with a pattern that no row uses, so a read that left the object alone would fail the
	// comparison.
	Util::RegExp read { "previous", Qt::CaseSensitive };
	QDataStream in { bytes };
	in >> read;
	QCOMPARE (in.status (), QDataStream::Ok);
	// The reader has to consume exactly what the writer produced, or values that follow in the
	// same stream would be misread.
	QVERIFY (in.atEnd ());
	QCOMPARE (read.GetPattern (), rx.GetPattern ());
	QCOMPARE (read.GetCaseSensitivity (), rx.GetCaseSensitivity ());
	// A default one reads back as an empty pattern, which occurs in every text.
	QCOMPARE (read.Matches (text), matches);
}

void RegExpTest::streamBytes ()
{
	QByteArray bytes;
	{
		QDataStream out { &bytes, QIODevice::WriteOnly };
		out << Util::RegExp { "b", Qt::CaseSensitive }
				<< Util::RegExp { "b", Qt::CaseInsensitive };
	}
	// Each record is a version byte 01, the pattern as a QString (byte length 00000002, then 0062
	// for b in big-endian UTF-16), and a case byte, 01 for sensitive and 00 for insensitive.
	QCOMPARE (bytes.toHex (), QByteArray { "0100000002006201" "0100000002006200" });

	// A pattern that does not compile keeps its text in the stream and fails again on reading.
	const char * const failed = "static pcre* Velnor::Util::PCREWrapper::Compile(const QString&, Qt::CaseSensitivity) failed compiling \"(\" missing )";
	QTest::ignoreMessage (QtWarningMsg, failed);
	const Util::RegExp bad { "(", Qt::CaseSensitive };
	bytes.clear ();
	{
		QDataStream out { &bytes, QIODevice::WriteOnly };
		out << bad;
	}
	// One ignoreMessage call covers one message, and reading compiles the pattern a second time.
	QTest::ignoreMessage (QtWarningMsg, failed);
	Util::RegExp read;
	QDataStream in { bytes };
	in >> read;
	QCOMPARE (read.GetPattern (), QString { "(" });
	QVERIFY (!read.Matches ("("));
}

void RegExpTest::unknownVersion_data ()
{
	QTest::addColumn<QByteArray> ("hex");
	QTest::addColumn<QString> ("message");

	// The rows are the valid record for "b" with only the first byte changed.
	QTest::newRow ("zero") << QByteArray { "0000000002006201" } << "unknown version 0";
	QTest::newRow ("two") << QByteArray { "0200000002006201" } << "unknown version 2";
	// The version byte is unsigned, so ff is reported as 255 and not as -1.
	QTest::newRow ("negative") << QByteArray { "ff00000002006201" } << "unknown version 255";
}

void RegExpTest::unknownVersion ()
{
	QFETCH (QByteArray, hex);
	QFETCH (QString, message);

	QTest::ignoreMessage (QtWarningMsg, ("QDataStream& operator>>(QDataStream&, Velnor::Util::RegExp&) " + message).toUtf8 ().constData ());
	// A failed read must leave the target as it was, including its compiled pattern, hence the
	// match against "keeper" at the end.
	Util::RegExp rx { "keep", Qt::CaseSensitive };
	QDataStream in { QByteArray::fromHex (hex) };
	in >> rx;
	// The rest of the record is not read as anything else.
	QCOMPARE (in.status (), QDataStream::ReadCorruptData);
	QCOMPARE (rx.GetPattern (), QString { "keep" });
	QCOMPARE (rx.GetCaseSensitivity (), Qt::CaseSensitive);
	QVERIFY (rx.Matches ("keeper"));
}

void RegExpTest::truncatedStream_data ()
{
	QTest::addColumn<QByteArray> ("hex");

	// The rows break the record off at different places, and each one has to give the same
	// warning.
	QTest::newRow ("empty") << QByteArray {};
	QTest::newRow ("version only") << QByteArray { "01" };
	// The length announces 4 bytes of pattern, but only one follows.
	QTest::newRow ("short pattern") << QByteArray { "010000000400" };
	// The length claims 0xfffffff0 bytes while three follow, so it cannot be taken as the amount
	// of data present.
	QTest::newRow ("huge length") << QByteArray { "01fffffff0006201" };
	// The pattern is complete here; only the final byte is absent, and the target must still not
	// take over the new pattern.
	QTest::newRow ("no case byte") << QByteArray { "01000000020062" };
}

void RegExpTest::truncatedStream ()
{
	QFETCH (QByteArray, hex);

	QTest::ignoreMessage (QtWarningMsg, "QDataStream& operator>>(QDataStream&, Velnor::Util::RegExp&) truncated stream");
	Util::RegExp rx { "keep", Qt::CaseInsensitive };
	QDataStream in { QByteArray::fromHex (hex) };
	in >> rx;
	QVERIFY (in.status () != QDataStream::Ok);
	QCOMPARE (rx.GetPattern (), QString { "keep" });
	QCOMPARE (rx.GetCaseSensitivity (), Qt::CaseInsensitive);
}

void RegExpTest::metaType ()
{
	// Lookup by name compares strings, so both spellings of the type need to be registered and
	// have to lead to the same id.
	const auto id = QMetaType::type ("Velnor::Util::RegExp");
	QVERIFY (id != QMetaType::UnknownType);
	QCOMPARE (QMetaType::type ("Util::RegExp"), id);
	QCOMPARE (qMetaTypeId<Util::RegExp> (), id);

	// QVariant streaming goes through the registered stream operators.
	const auto var = QVariant::fromValue (Util::RegExp { "a.c", Qt::CaseSensitive });
	QByteArray bytes;
	{
		QDataStream out { &bytes, QIODevice::WriteOnly };
		// For a user type QVariant writes the type name before the value, and reading uses that
		// name to find the type again.
		out << var;
	}
	QVariant read;
	QDataStream in { bytes };
	in >> read;
	QCOMPARE (read.userType (), id);
	const auto rx = read.value<Util::RegExp> ();
	QCOMPARE (rx.GetPattern (), QString { "a.c" });
	QVERIFY (rx.Matches ("xabcx"));
}

// No widgets are involved, so a QCoreApplication is enough.
QTEST_GUILESS_MAIN (RegExpTest)
#include "regexptest.moc"
