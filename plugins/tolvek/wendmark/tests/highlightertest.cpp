/*
 * Checks which words get the misspelling underline and how often the checker is asked about them.
 * Apart from the look of the format itself, the tests fill a Document, attach a Highlighter with a
 * ScriptedChecker, and compare the ranges that Marked reads from the layout and the words the
 * checker recorded. The first pass over a document is waited for with QTRY_COMPARE; a later edit
 * is highlighted within the edit, so QCOMPARE can follow it directly.
 */
#include <QtTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <plugins/tolvek/wendmark/highlighter.h>
#include "scriptedchecker.h"

using namespace Velnor;
using namespace Velnor::Tolvek::Wendmark;
using Velnor::Tolvek::Wendmark::Test::ScriptedChecker;

namespace
{
	using Range = QPair<int, int>;

	// The underlined ranges of the first block, each checked for the misspelling format.
	QList<Range> Marked (const QTextDocument& doc)
	{
		QList<Range> result;
		for (const auto& range : doc.firstBlock ().layout ()->formats ())
		{
			// A range in another format is left out, not reported, so a wrong colour or underline
			// style shows up as a missing range.
			if (range.format.underlineStyle () != QTextCharFormat::SpellCheckUnderline ||
					range.format.underlineColor () != QColor { Qt::red })
				continue;
			result << Range { range.start, range.length };
		}
		return result;
	}

	// A document as an editor has it: with a layout, without which edits are not
	// announced to the highlighter.
	struct Document : QTextDocument
	{
		Document ()
		{
			// QTextDocument creates its default layout on the first call, so the call alone is
			// enough.
			documentLayout ();
		}
	};

	// Distinct words of letters only, of the given length.
	QStringList MakeWords (int count, int length)
	{
		QStringList result;
		for (int i = 0; i < count; ++i)
		{
			QString word;
			// Writes i in base 26, lowest digit first, padded with 'a': 27 with length 6 gives
			// "bbaaaa". The words stay distinct while count is at most 26 to the power of length.
			for (int n = i, k = 0; k < length; ++k, n /= 26)
				word += QChar ('a' + n % 26);
			result << word;
		}
		return result;
	}
}

Q_DECLARE_METATYPE (QList<Range>)

class HighlighterTest : public QObject
{
	Q_OBJECT
private slots:
	void format ()
	{
		const auto& format = Highlighter::MisspelledFormat ();
		QCOMPARE (format.underlineColor (), QColor { Qt::red });
		QCOMPARE (format.underlineStyle (), QTextCharFormat::SpellCheckUnderline);
		// A set colour or weight would change the look of the text itself, not just underline it.
		QVERIFY (!format.hasProperty (QTextFormat::ForegroundBrush));
		QVERIFY (!format.hasProperty (QTextFormat::FontWeight));
	}

	void marks_data ()
	{
		QTest::addColumn<QString> ("text");
		QTest::addColumn<QStringList> ("rejected");
		QTest::addColumn<QList<Range>> ("marked");
		QTest::addColumn<QStringList> ("asked");

		QTest::newRow ("teh teh") << "teh teh" << QStringList { "teh" }
				<< QList<Range> { { 0, 3 }, { 4, 3 } } << QStringList { "teh" };
		// The checker would reject "x" and "y", yet they are neither asked nor marked: one-letter
		// words are skipped.
		QTest::newRow ("one letter") << "x teh y" << QStringList { "x", "y", "teh" }
				<< QList<Range> { { 2, 3 } } << QStringList { "teh" };
		// "oth" also occurs inside "other", at 1; only the whole word at 6 may be marked.
		QTest::newRow ("other oth") << "other oth" << QStringList { "oth" }
				<< QList<Range> { { 6, 3 } } << QStringList { "other", "oth" };
		QTest::newRow ("oth other") << "oth other oth" << QStringList { "oth" }
				<< QList<Range> { { 0, 3 }, { 10, 3 } } << QStringList { "oth", "other" };
		// The apostrophe ends the word, and the "t" after it is a single letter, so only "don" is
		// asked.
		QTest::newRow ("don't") << "don't" << QStringList { "don" }
				<< QList<Range> { { 0, 3 } } << QStringList { "don" };
		QTest::newRow ("spaces and punctuation") << "  teh,  wrld!" << QStringList { "teh", "wrld" }
				<< QList<Range> { { 2, 3 }, { 8, 4 } } << QStringList { "teh", "wrld" };
		QTest::newRow ("digits and underscore") << "a_b 42x" << QStringList { "a_b", "42x" }
				<< QList<Range> { { 0, 3 }, { 4, 3 } } << QStringList { "a_b", "42x" };
		// Ranges count UTF-16 units, not UTF-8 bytes: seven letters and a space put the second
		// word at 8.
		QTest::newRow ("umlaut") << QString::fromUtf8 ("Mädchen Mädhcen") << QStringList { QString::fromUtf8 ("Mädhcen") }
				<< QList<Range> { { 8, 7 } } << QStringList { QString::fromUtf8 ("Mädchen"), QString::fromUtf8 ("Mädhcen") };
	}

	void marks ()
	{
		QFETCH (QString, text);
		QFETCH (QStringList, rejected);
		QFETCH (QList<Range>, marked);
		QFETCH (QStringList, asked);

		const auto checker = std::make_shared<ScriptedChecker> ();
		checker->Rejected_ = QSet<QString> { rejected.begin (), rejected.end () };
		Document doc;
		doc.setPlainText (text);
		new Highlighter { checker, &doc };

		// Each row expects at least one range, so the wait cannot succeed before the first pass
		// has run; only then is Asked_ complete.
		QTRY_COMPARE (Marked (doc), marked);
		QCOMPARE (checker->Asked_, asked);
	}

	// A verdict is asked once per highlighter; another editor asks again.
	void askedOncePerTab ()
	{
		const auto checker = std::make_shared<ScriptedChecker> ();
		checker->Rejected_ = { "teh" };
		Document first;
		first.setPlainText ("teh cat\nteh dog teh");
		new Highlighter { checker, &first };
		QTRY_COMPARE (checker->Asked_.size (), 3);
		// The first block becomes "xteh cat". Only "xteh" is a new word; "cat" is answered from
		// the cache.
		QTextCursor { &first }.insertText ("x");
		QCOMPARE (checker->Asked_, (QStringList { "teh", "cat", "dog", "xteh" }));

		Document second;
		second.setPlainText ("teh");
		new Highlighter { checker, &second };
		QTRY_COMPARE (checker->Asked_.count ("teh"), 2);
	}

	// After a key stroke the block is highlighted again from its cached verdicts,
	// unless their words no longer fit the cache.
	void cacheOverKeyStroke_data ()
	{
		QTest::addColumn<int> ("wordLength");
		QTest::addColumn<bool> ("fits");
		QTest::newRow ("5,000 words of 6 letters") << 6 << true;
		QTest::newRow ("5,000 words of 12 letters") << 12 << false;
	}

	void cacheOverKeyStroke ()
	{
		QFETCH (int, wordLength);
		QFETCH (bool, fits);

		const auto checker = std::make_shared<ScriptedChecker> ();
		checker->RejectAll_ = true;
		Document doc;
		const auto& words = MakeWords (5000, wordLength);
		doc.setPlainText (words.join (' '));
		new Highlighter { checker, &doc };
		QTRY_COMPARE (Marked (doc).size (), 5000);
		QCOMPARE (checker->Asked_, words);
		checker->Asked_.clear ();

		QTextCursor cursor { &doc };
		cursor.movePosition (QTextCursor::End);
		// The space leaves the last word as it was, and "z" is too short to be asked or marked, so
		// the count stays at 5,000 even with RejectAll_.
		cursor.insertText (" z");
		QCOMPARE (Marked (doc).size (), 5000);
		if (fits)
			QCOMPARE (checker->Asked_, QStringList {});
		else
			// 60,000 letters: each word was pushed out by the words after it.
			QCOMPARE (checker->Asked_, words);
	}
};

QTEST_MAIN (HighlighterTest)
#include "highlightertest.moc"
