/*
 * Runs Checker against the real en_US and de_DE dictionaries, copied into a temporary user
 * directory for each case. A test enables languages through DictFixture, copies the dictionaries,
 * calls Make for the manager and only then builds checkers on it. The cases cover how several
 * languages combine, how learnt words are stored and shared, and what happens when a language is
 * switched off or has no dictionary.
 */
#include <QtTest>
#include <QSettings>
#include <QStandardItemModel>
#include <QStringListModel>
#include "checker.h"
#include "dictfixture.h"

using namespace Velnor::Wendmark;
using namespace Velnor::Wendmark::Test;

class CheckerTest : public QObject
{
	Q_OBJECT
private slots:
	void initTestCase ()
	{
		QCoreApplication::setOrganizationName ("Velnor");
		// The other tests copy these system dictionaries, so their absence is reported here at the
		// start.
		QVERIFY (QFile::exists (SystemDicts + "en_US.dic"));
		QVERIFY (QFile::exists (SystemDicts + "de_DE.dic"));
	}

	void noLanguageAcceptsOnlyLearntWords ()
	{
		DictFixture fx { {} };
		// The dictionary is present but not enabled, so "house" must be rejected all the same.
		CopyDict ("en_US", fx.Local_);
		Checker checker { &fx.Make () };

		QVERIFY (!checker.IsCorrect ("house"));
		QVERIFY (checker.GetSuggestions ("hosue").isEmpty ());
		checker.LearnWord ("velnorish");
		QVERIFY (checker.IsCorrect ("velnorish"));
		QVERIFY (checker.GetSuggestions ("velnorish").isEmpty ());
	}

	// With two languages a word is wrong when both reject it, and the suggestions are the two
	// lists joined, the primary language's first.
	void bothRejectPrimaryFirst ()
	{
		DictFixture fx { { "en_US", "de_DE" }, "de_DE" };
		CopyDict ("en_US", fx.Local_);
		CopyDict ("de_DE", fx.Local_);
		auto& mgr = fx.Make ();
		QCOMPARE (mgr.GetLanguages (), (QStringList { "de_DE", "en_US" }));

		Checker both { &mgr };
		const auto& word = QStringLiteral ("Hauss");
		QVERIFY (!both.IsCorrect (word));

		// Single-language checkers give the expected parts, so the test doesn't depend on the
		// exact words a dictionary version proposes.
		DictFixture deOnly { { "de_DE" } };
		CopyDict ("de_DE", deOnly.Local_);
		Checker german { &deOnly.Make () };
		DictFixture enOnly { { "en_US" } };
		CopyDict ("en_US", enOnly.Local_);
		Checker english { &enOnly.Make () };

		const auto& de = german.GetSuggestions (word);
		const auto& en = english.GetSuggestions (word);
		QVERIFY (!de.isEmpty () && !en.isEmpty ());
		QVERIFY (de.size () <= 10 && en.size () <= 10);
		const auto& all = both.GetSuggestions (word);
		// Order matters here: de_DE is primary, so its list leads although en_US was enabled
		// first. At most 10 from each language makes at most 20 together.
		QCOMPARE (all, de + en);
		QVERIFY (all.size () <= 20);
	}

	void oneAcceptsOtherStillSuggests ()
	{
		DictFixture fx { { "en_US", "de_DE" }, "en_US" };
		CopyDict ("en_US", fx.Local_);
		CopyDict ("de_DE", fx.Local_);
		Checker checker { &fx.Make () };

		// German only: English rejects it and proposes its own words.
		QVERIFY (checker.IsCorrect ("Straße"));
		QVERIFY (checker.IsCorrect ("Mädchen"));
		QVERIFY (checker.IsCorrect ("house"));
		// German accepts the word and adds nothing, so the list can come from English alone and
		// stays within one language's 10.
		const auto& suggestions = checker.GetSuggestions ("Mädchen");
		QVERIFY (!suggestions.isEmpty ());
		QVERIFY (suggestions.size () <= 10);
		// The reverse case: English knows "house", and the suggestions come from German.
		QVERIFY (!checker.GetSuggestions ("house").isEmpty ());
	}

	void learntWordPersistsForLaterCheckers ()
	{
		DictFixture fx { { "en_US" } };
		CopyDict ("en_US", fx.Local_);
		auto& mgr = fx.Make ();

		// Made before the word is learnt, to show that a running checker doesn't pick up words
		// learnt by another.
		auto earlier = std::make_unique<Checker> (&mgr);
		Checker learner { &mgr };
		learner.LearnWord ("Wendmarkish");
		QVERIFY (learner.IsCorrect ("Wendmarkish"));
		QVERIFY (!earlier->IsCorrect ("Wendmarkish"));

		Checker later { &mgr };
		QVERIFY (later.IsCorrect ("Wendmarkish"));

		// Opens the store by its full name, independently of the checker, to pin down where the
		// words are kept and in what type.
		QSettings store { QCoreApplication::organizationName (),
				QCoreApplication::applicationName () + "_Wendmark_LearntWords" };
		QCOMPARE (Checker::GetLearntWordsStoreName (), QCoreApplication::applicationName () + "_Wendmark_LearntWords");
		const auto& stored = store.value ("LearntWords").value<QSet<QString>> ();
		QCOMPARE (stored, QSet<QString> { "Wendmarkish" });

		// A checker made earlier adds its word without losing the others' words.
		earlier->LearnWord ("other");
		// Learning a word writes to the shared store but doesn't refresh this checker's own set.
		QVERIFY (!earlier->IsCorrect ("Wendmarkish"));
		QCOMPARE (QSettings (QCoreApplication::organizationName (), Checker::GetLearntWordsStoreName ())
					.value ("LearntWords").value<QSet<QString>> (),
				(QSet<QString> { "Wendmarkish", "other" }));
		QVERIFY (Checker { &mgr }.IsCorrect ("Wendmarkish"));
	}

	void uncheckingReloadsCheckers ()
	{
		DictFixture fx { { "en_US", "de_DE" }, "de_DE" };
		CopyDict ("en_US", fx.Local_);
		CopyDict ("de_DE", fx.Local_);
		auto& mgr = fx.Make ();
		Checker checker { &mgr };
		QVERIFY (checker.IsCorrect ("Straße"));

		const auto& found = mgr.GetModel ()->findItems ("de_DE");
		QCOMPARE (found.size (), 1);
		// Stands for the user's click: the model's itemChanged leads to languagesChanged and so to
		// the checker. The checks below don't wait, so the reload has to be finished when this
		// call returns.
		found.first ()->setCheckState (Qt::Unchecked);

		QVERIFY (!checker.IsCorrect ("Straße"));
		QVERIFY (checker.IsCorrect ("house"));
		QCOMPARE (fx.Settings_->property ("EnabledLanguages").toStringList (), QStringList { "en_US" });
		QCOMPARE (mgr.GetEnabledModel ()->stringList (), QStringList { "en_US" });
	}

	void cyrillicHomeLoads ()
	{
		// The path below only works where file names are encoded as UTF-8, so that is checked
		// first.
		QCOMPARE (QFile::encodeName ("Дом"), QByteArray { "Дом" });
		DictFixture fx { { "en_US" } };
		const auto& home = fx.Root_.path () + "/Дом/.velnor/data/dicts/myspell/";
		QVERIFY (CopyDict ("en_US", home));

		// A manager of its own, because the fixture's Make would use the fixture's plain user
		// directory.
		KnownDictsManager mgr { *fx.Settings_, home, { fx.System_ } };
		QCOMPARE (mgr.GetDictPath ("en_US"), home + "en_US");
		Checker checker { &mgr };
		QVERIFY (checker.IsCorrect ("house"));
		QVERIFY (!checker.IsCorrect ("hosue"));
	}

	// A language without a known dictionary must not be looked up by its bare name, which would
	// resolve against the working directory. Renamed English files lie there as bait: if they were
	// loaded, "house" would be accepted.
	void missingLanguageIgnoresWorkingDirectory ()
	{
		DictFixture fx { { "xx_YY" } };
		const auto& cwd = fx.Root_.path () + "/cwd/";
		QVERIFY (CopyDict ("en_US", cwd));
		QVERIFY (QFile::rename (cwd + "en_US.aff", cwd + "xx_YY.aff"));
		QVERIFY (QFile::rename (cwd + "en_US.dic", cwd + "xx_YY.dic"));
		const auto old = QDir::currentPath ();
		QDir::setCurrent (cwd);

		auto& mgr = fx.Make ();
		// Also an expectation: the test fails if this warning doesn't come.
		QTest::ignoreMessage (QtWarningMsg, QRegularExpression { "no dictionary for.*xx_YY" });
		Checker checker { &mgr };
		// Restored before the checks, since a failing one returns from the function at once.
		QDir::setCurrent (old);
		QVERIFY (!checker.IsCorrect ("house"));
		QVERIFY (checker.GetSuggestions ("hosue").isEmpty ());
		QVERIFY (mgr.GetDictPath ("xx_YY").isEmpty ());
	}
};

QTEST_MAIN (CheckerTest)
#include "checkertest.moc"
