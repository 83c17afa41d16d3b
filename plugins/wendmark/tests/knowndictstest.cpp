/*
 * Checks how KnownDictsManager finds dictionaries, reports them in its model and keeps the enabled
 * languages in step with the settings. Empty files are enough for most cases, because the manager
 * goes by file names and never opens a dictionary. DictFixture gives each case its own settings
 * store and directories; Make then builds the manager, so files wanted in its first scan must
 * exist before that call.
 */
#include <QtTest>
#include <QLocale>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QStringListModel>
#include "dictfixture.h"

using namespace Velnor::Wendmark;
using namespace Velnor::Wendmark::Test;

namespace
{
	void Touch (const QString& path)
	{
		QFile file { path };
		// A failure here is recorded, but it returns from this helper only and the calling test
		// runs on.
		QVERIFY (file.open (QIODevice::WriteOnly));
	}

	// One column's texts from top to bottom, so a test can compare a whole column at once.
	QStringList Column (const QStandardItemModel *model, int column)
	{
		QStringList result;
		for (int row = 0; row < model->rowCount (); ++row)
			result << model->item (row, column)->text ();
		return result;
	}
}

class KnownDictsTest : public QObject
{
	Q_OBJECT
private slots:
	void initTestCase ()
	{
		QCoreApplication::setOrganizationName ("Velnor");
	}

	void userDirectoryWins ()
	{
		DictFixture fx { { "en_US" } };
		Touch (fx.Local_ + "en_US.dic");
		// en_US is now in the user directory and in the last system directory. It must show up
		// once, with the user directory's path.
		auto& mgr = fx.Make ({ fx.System_, SystemDicts });

		QCOMPARE (Column (mgr.GetModel (), 0).count ("en_US"), 1);
		QCOMPARE (mgr.GetDictPath ("en_US"), fx.Local_ + "en_US");
		QCOMPARE (mgr.GetModel ()->findItems ("en_US").first ()->checkState (), Qt::Checked);
	}

	void hyphenationSkippedNativeNames ()
	{
		DictFixture fx { {} };
		Touch (fx.System_ + "hyph_de_DE.dic");
		Touch (fx.System_ + "de_DE.dic");
		auto& mgr = fx.Make ();
		const auto model = mgr.GetModel ();

		// The hyphenation file lies beside the dictionary and has the same extension, yet gives no
		// row.
		QCOMPARE (Column (model, 0), QStringList { "de_DE" });
		QCOMPARE (model->item (0, 1)->text (), QLocale { "de_DE" }.nativeLanguageName ());
		QCOMPARE (model->item (0, 2)->text (), QLocale { "de_DE" }.nativeCountryName ());
		// The literal backs up the comparison with QLocale, which would also hold if both sides
		// gave the same wrong name.
		QCOMPARE (model->item (0, 1)->text (), QString { "Deutsch" });
		QCOMPARE (model->item (0, 0)->checkState (), Qt::Unchecked);
		QVERIFY (model->item (0, 0)->isCheckable ());
		for (int column = 0; column < 3; ++column)
			QVERIFY (!model->item (0, column)->isEditable ());
		QCOMPARE (model->headerData (0, Qt::Horizontal).toString (), QString { "Locale" });
		QCOMPARE (model->headerData (2, Qt::Horizontal).toString (), QString { "Country" });
	}

	void copiedDictionaryAppears ()
	{
		DictFixture fx { {} };
		auto& mgr = fx.Make ();
		QCOMPARE (mgr.GetModel ()->rowCount (), 0);

		QVERIFY (CopyDict ("en_US", fx.Local_));
		// The watcher reports through the event loop, so the row appears some time after the copy.
		// The macro keeps processing events and returns as soon as the column matches; the 30
		// seconds are just the upper limit.
		QTRY_COMPARE_WITH_TIMEOUT (Column (mgr.GetModel (), 0), QStringList { "en_US" }, 30000);
		QCOMPARE (mgr.GetDictPath ("en_US"), fx.Local_ + "en_US");
	}

	void uncheckingUpdatesSettings ()
	{
		DictFixture fx { { "en_US", "de_DE" }, "de_DE" };
		Touch (fx.Local_ + "en_US.dic");
		Touch (fx.Local_ + "de_DE.dic");
		auto& mgr = fx.Make ();
		// Created after the manager, so it counts just the signals caused by the two changes
		// below.
		QSignalSpy spy { &mgr, &KnownDictsManager::languagesChanged };

		mgr.GetModel ()->findItems ("de_DE").first ()->setCheckState (Qt::Unchecked);
		QCOMPARE (fx.Settings_->property ("EnabledLanguages").toStringList (), QStringList { "en_US" });
		QCOMPARE (mgr.GetEnabledModel ()->stringList (), QStringList { "en_US" });
		// One click gives exactly one signal, and it arrives without waiting.
		QCOMPARE (spy.size (), 1);
		QCOMPARE (spy.at (0).at (0).toStringList (), QStringList { "en_US" });

		// The item is looked up afresh by its text, then ticked again.
		mgr.GetModel ()->findItems ("de_DE").first ()->setCheckState (Qt::Checked);
		// de_DE returns at the end of the enabled list, so the model shows en_US, de_DE. The
		// signal checked below carries de_DE, en_US, because it puts the primary language first.
		QCOMPARE (mgr.GetEnabledModel ()->stringList (), (QStringList { "en_US", "de_DE" }));
		QCOMPARE (spy.size (), 2);
		QCOMPARE (spy.at (1).at (0).toStringList (), (QStringList { "de_DE", "en_US" }));
	}

	// The rows cover a primary at position 1, which moves to the front, one that isn't in the list
	// and an empty one; the last two leave the order as it is.
	void primaryFirst_data ()
	{
		QTest::addColumn<QStringList> ("enabled");
		QTest::addColumn<QString> ("primary");
		QTest::addColumn<QStringList> ("expected");

		QTest::newRow ("enabled primary") << QStringList { "en_GB", "de_DE" } << "de_DE" << QStringList { "de_DE", "en_GB" };
		QTest::newRow ("primary not enabled") << QStringList { "en_GB", "de_DE" } << "fr_FR" << QStringList { "en_GB", "de_DE" };
		QTest::newRow ("no primary") << QStringList { "en_GB", "de_DE" } << "" << QStringList { "en_GB", "de_DE" };
	}

	void primaryFirst ()
	{
		QFETCH (QStringList, enabled);
		QFETCH (QString, primary);
		QFETCH (QStringList, expected);

		DictFixture fx { enabled, primary };
		QCOMPARE (fx.Make ().GetLanguages (), expected);
	}

	void primaryChangeReemits ()
	{
		DictFixture fx { { "en_GB", "de_DE" } };
		auto& mgr = fx.Make ();
		QSignalSpy spy { &mgr, &KnownDictsManager::languagesChanged };
		// The change goes through the settings, as it would from the page, and not through a
		// method of the manager.
		fx.Settings_->setProperty ("PrimaryLanguage", "de_DE");
		QTRY_COMPARE (spy.size (), 1);
		QCOMPARE (spy.at (0).at (0).toStringList (), (QStringList { "de_DE", "en_GB" }));
	}

	void freshStoreEnablesLocaleTwice ()
	{
		qputenv ("LANG", "en_GB.UTF-8");
		// The third argument keeps the fixture from storing anything, so the manager falls back on
		// its default list: the locale's name followed by en_GB.
		DictFixture fx { {}, {}, true };
		auto& mgr = fx.Make ();
		QCOMPARE (mgr.GetLanguages (), (QStringList { "en_GB", "en_GB" }));
		// The default list can also be read back from the settings afterwards.
		QCOMPARE (fx.Settings_->property ("EnabledLanguages").toStringList (), (QStringList { "en_GB", "en_GB" }));
	}
};

QTEST_MAIN (KnownDictsTest)
#include "knowndictstest.moc"
