/*
 * Checks the checker's verdicts and suggestions against the installed hunspell program, with both
 * sides reading the same system dictionaries. A generated word list goes through "hunspell -l" for
 * the verdicts. The words that both sides reject then go through "hunspell -a", whose answers are
 * compared with the checker's by index. That pairing needs exactly one answer per word, so the
 * sizes are checked before the lists are walked.
 */
#include <QtTest>
#include <QProcess>
#include "checker.h"
#include "dictfixture.h"
#include "referencewords.h"

using namespace Velnor::Wendmark;
using namespace Velnor::Wendmark::Test;

namespace
{
	QByteArray RunHunspell (const QStringList& args, const QByteArray& input)
	{
		QProcess proc;
		proc.start ("hunspell", args);
		// A program that does not start gives empty output, the same as a run that finds no
		// misspelling, so callers have to check how much came back.
		if (!proc.waitForStarted (60000))
			return {};
		proc.write (input);
		// Hunspell reads until the end of its input; with the channel left open it would wait for
		// more words until the timeout below.
		proc.closeWriteChannel ();
		proc.waitForFinished (600000);
		return proc.readAllStandardOutput ();
	}

	QSet<QString> Misspelled (const QString& language, const QStringList& words)
	{
		const auto& out = RunHunspell ({ "-d", SystemDicts + language, "-i", "UTF-8", "-l" },
				words.join ('\n').toUtf8 () + '\n');
		const auto& lines = QString::fromUtf8 (out).split ('\n', Qt::SkipEmptyParts);
		return { lines.begin (), lines.end () };
	}

	/** The suggestions of "hunspell -a" for each word, in order. */
	QList<QStringList> Suggestions (const QString& language, const QStringList& words)
	{
		QByteArray input;
		// The "^" makes hunspell take the rest of the line as text, so no word is read as a
		// command of its pipe mode.
		for (const auto& word : words)
			input += "^" + word.toUtf8 () + '\n';
		const auto& out = QString::fromUtf8 (RunHunspell ({ "-d", SystemDicts + language, "-i", "UTF-8", "-a" }, input));

		QList<QStringList> result;
		// "& helo 2 1: hello, help" gives the list "hello", "help". A word that is accepted or has
		// no suggestions adds an empty list, which keeps the result in step with the words; the
		// banner and blank lines add nothing.
		for (const auto& line : out.split ('\n'))
			if (line.startsWith ("& "))
				result << line.section (": ", 1).split (", ");
			else if (line.startsWith ("# ") || line.startsWith ('*') || line.startsWith ('+') || line.startsWith ('-'))
				result << QStringList {};
		return result;
	}
}

namespace
{
	bool IsOrderedSubset (const QStringList& part, const QStringList& whole)
	{
		int pos = 0;
		for (const auto& item : part)
		{
			// The search resumes after the last match, so order counts: "a", "c" is found in "a",
			// "b", "c", but "c", "a" is not.
			pos = whole.indexOf (item, pos);
			if (pos < 0)
				return false;
			++pos;
		}
		return true;
	}
}

class ReferenceTest : public QObject
{
	Q_OBJECT
private slots:
	void initTestCase ()
	{
		QCoreApplication::setOrganizationName ("Velnor");
		if (QStandardPaths::findExecutable ("hunspell").isEmpty ())
			QFAIL ("the hunspell program is missing (Debian package hunspell)");
	}

	void agreesWithProgram_data ()
	{
		QTest::addColumn<QString> ("language");
		QTest::newRow ("en_US") << "en_US";
		QTest::newRow ("de_DE") << "de_DE";
	}

	void agreesWithProgram ()
	{
		QFETCH (QString, language);

		const auto& words = MakeWordList (SystemDicts + language + ".dic", 20500);
		// An unreadable dictionary gives an empty list and a small one too few words, and either
		// ends the test here.
		QVERIFY (words.size () >= 20000);
		if (language == "de_DE")
		{
			QVERIFY (std::any_of (words.begin (), words.end (), [] (const QString& w) { return w.contains (u'ß'); }));
			QVERIFY (std::any_of (words.begin (), words.end (), [] (const QString& w) { return w.contains (u'ü'); }));
		}

		DictFixture fx { { language } };
		auto& mgr = fx.Make ({ SystemDicts });
		Checker checker { &mgr };

		const auto& misspelled = Misspelled (language, words);
		// Empty output from a failed run would otherwise pass for a verdict that every word is
		// correct.
		QVERIFY (misspelled.size () > 1000);

		QStringList disagreements;
		QStringList wrong;
		for (const auto& word : words)
		{
			const bool correct = !misspelled.contains (word);
			if (checker.IsCorrect (word) != correct)
				disagreements << word;
			else if (!correct)
				wrong << word;
		}
		QVERIFY2 (disagreements.isEmpty (), qPrintable (disagreements.mid (0, 20).join (' ')));

		// Hunspell stops each of its slower suggestion phases after a fixed CPU time, so under
		// the sanitizers or a loaded machine a list may come out shorter: the program's list
		// with the items of a cut phase left out, in the same order. Every other difference fails.
		const auto& sample = wrong.mid (0, 800);
		QVERIFY (sample.size () >= 800);
		const auto& reference = Suggestions (language, sample);
		QCOMPARE (reference.size (), sample.size ());

		int equal = 0;
		int shorter = 0;
		for (int i = 0; i < sample.size (); ++i)
		{
			// Only the program's first ten suggestions count; a longer list from the checker is
			// neither equal nor shorter and fails.
			const auto& expected = reference [i].mid (0, 10);
			const auto& actual = checker.GetSuggestions (sample [i]);
			if (actual == expected)
				++equal;
			else
			{
				QVERIFY2 (actual.size () < expected.size () && IsOrderedSubset (actual, expected),
						qPrintable (sample [i] + ": " + actual.join (',') + " / " + expected.join (',')));
				++shorter;
			}
		}
		qInfo () << language << "suggestions equal for" << equal << "of" << sample.size ()
				<< "words, cut short by the time limit for" << shorter;
		// An empty list is an ordered subset of any other, so without this floor a checker that
		// suggests nothing would pass.
		QVERIFY (equal > 500);
	}
};

QTEST_MAIN (ReferenceTest)
#include "referencetest.moc"
