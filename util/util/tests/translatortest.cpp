/*
 * Checks how the locale name is chosen from the stored setting and LANG, and how translation files
 * are found, loaded and installed. initTestCase sets the application identity, copies files into
 * the program's translations directory and registers a resource file; the slots after it depend on
 * all three. The locale tests change the settings store and the environment of the whole process,
 * so each row sets what it needs before calling the code under test. cleanupTestCase removes the
 * copied files again.
 */
#include <QtTest>
#include <QResource>
#include <QSettings>
#include <QTranslator>
#include <util/util/translator.h>

using namespace Velnor;

// Lets QtMsgType be used as the type of the "level" column.
Q_DECLARE_METATYPE (QtMsgType)

namespace
{
	// The names follow prefix, base name and locale: "velnor", "utiltest" and "de_DE" give the
	// first one. The second has a namesake in the resources, which the "resources win" row relies
	// on.
	const QStringList DirFiles { "velnor_utiltest_de_DE.qm", "velnor_both_de_DE.qm" };

	// A null string removes the key, so that the default applies, while other values are stored.
	// The QSettings object is destroyed on return, which writes the change out before the code
	// under test reads it.
	void SetLanguage (const QString& language)
	{
		QSettings settings { QCoreApplication::organizationName (), QCoreApplication::applicationName () };
		if (language.isNull ())
			settings.remove ("Language");
		else
			settings.setValue ("Language", language);
	}

	// Null and empty differ here: QByteArray {} unsets LANG, while QByteArray { "" } sets it to an
	// empty value. The table has a row for each.
	void SetLang (const QByteArray& lang)
	{
		if (lang.isNull ())
			qunsetenv ("LANG");
		else
			qputenv ("LANG", lang);
	}

	QString Translate (QTranslator *transl)
	{
		return transl ? transl->translate ("QObject", "Hello") : QString {};
	}
}

class TranslatorTest : public QObject
{
	Q_OBJECT

	QString TranslationsDir_;
	// Kept because the resource must be unregistered with the path it was registered with.
	QString RccPath_;
private slots:
	void initTestCase ()
	{
		// These two names select the settings store, so they must be set before SetLanguage or
		// GetLocaleName is called.
		QCoreApplication::setOrganizationName ("VelnorTest");
		QCoreApplication::setApplicationName ("translatortest");

		// The program's own "translations" directory, made for the test.
		TranslationsDir_ = QCoreApplication::applicationDirPath () + "/translations";
		QVERIFY (QDir {}.mkpath (TranslationsDir_));
		for (const auto& file : DirFiles)
		{
			// QFile::copy does not overwrite, so a file left by an interrupted run would make the
			// copy fail.
			QFile::remove (TranslationsDir_ + '/' + file);
			QVERIFY (QFile::copy (VELNOR_TEST_TRANSLATIONS "/dir/" + file, TranslationsDir_ + '/' + file));
		}

		// Once registered, the contents appear under ":/", the first place LoadTranslator
		// searches.
		RccPath_ = VELNOR_TEST_TRANSLATIONS "/translatortest.rcc";
		QVERIFY (QResource::registerResource (RccPath_));
	}

	void cleanupTestCase ()
	{
		QResource::unregisterResource (RccPath_);
		for (const auto& file : DirFiles)
			QFile::remove (TranslationsDir_ + '/' + file);
		// rmdir removes just an empty directory, so one that holds other files stays.
		QDir {}.rmdir (TranslationsDir_);
		qunsetenv ("LANG");
	}

	void localeName_data ()
	{
		QTest::addColumn<QString> ("setting");
		QTest::addColumn<QByteArray> ("lang");
		QTest::addColumn<QString> ("expected");

		const auto systemName = QLocale::system ().name ().left (5);

		QTest::newRow ("no setting, no LANG") << QString {} << QByteArray {} << "en_US";
		QTest::newRow ("system, no LANG") << "system" << QByteArray {} << "en_US";
		QTest::newRow ("system, de_DE.UTF-8") << "system" << QByteArray { "de_DE.UTF-8" } << "de_DE";
		QTest::newRow ("system, C") << "system" << QByteArray { "C" } << "en_US";
		// LANG is cut to five characters before it is tested, so this arrives as "C.UTF" and is
		// caught by its "C." start.
		QTest::newRow ("system, C.UTF-8") << "system" << QByteArray { "C.UTF-8" } << "en_US";
		QTest::newRow ("system, POSIX") << "system" << QByteArray { "POSIX" } << "en_US";
		QTest::newRow ("system, empty LANG") << "system" << QByteArray { "" } << "en_US";
		// "de" is not five characters long, so the system locale's name is used instead. If that
		// name had two characters, it would be extended with a country and the expected value
		// would not hold.
		if (systemName.size () != 2)
			QTest::newRow ("system, de") << "system" << QByteArray { "de" } << systemName;
		// The setting wins over LANG, and a two-letter value is extended with the first country Qt
		// lists for the language.
		QTest::newRow ("fr") << "fr" << QByteArray { "de_DE.UTF-8" } << "fr_FR";
		QTest::newRow ("de") << "de" << QByteArray {} << "de_DE";
		QTest::newRow ("unknown language") << "zz" << QByteArray {} << QLocale::c ().name ();
		QTest::newRow ("pt_BR unchanged") << "pt_BR" << QByteArray { "de_DE" } << "pt_BR";
		// The cut to five characters applies to LANG and the system name, not to a value from the
		// settings.
		QTest::newRow ("long value unchanged") << "de_CH.UTF-8" << QByteArray {} << "de_CH.UTF-8";
	}

	void localeName ()
	{
		QFETCH (QString, setting);
		QFETCH (QByteArray, lang);
		QFETCH (QString, expected);

		SetLanguage (setting);
		SetLang (lang);
		QCOMPARE (Util::GetLocaleName (), expected);
		QCOMPARE (Util::GetLanguage (), expected.left (2));
	}

	void internetLocaleName_data ()
	{
		QTest::addColumn<QLocale> ("locale");
		QTest::addColumn<QString> ("expected");

		QTest::newRow ("en_US") << QLocale { QLocale::English, QLocale::UnitedStates } << "en-US";
		QTest::newRow ("de_AT") << QLocale { QLocale::German, QLocale::Austria } << "de-AT";
		QTest::newRow ("C") << QLocale::c () << "C";
	}

	void internetLocaleName ()
	{
		QFETCH (QLocale, locale);
		QFETCH (QString, expected);
		QCOMPARE (Util::GetInternetLocaleName (locale), expected);
	}

	void loadTranslator_data ()
	{
		QTest::addColumn<QString> ("baseName");
		QTest::addColumn<QString> ("locale");
		QTest::addColumn<QString> ("prefix");
		QTest::addColumn<QString> ("expected");

		QTest::newRow ("from the directory") << "utiltest" << "de_DE" << "velnor" << "Hallo (dir)";
		// With no base name the file is velnorutiltest_fr_FR, with a single underscore before the
		// locale.
		QTest::newRow ("empty base name, from resources") << "" << "fr_FR" << "velnorutiltest" << "Bonjour";
		QTest::newRow ("resources win") << "both" << "de_DE" << "velnor" << "both (res)";
		QTest::newRow ("missing") << "missing" << "de_DE" << "velnor" << QString {};
		// The prefix already contains the base name, so this resolves to the same file as the
		// first row.
		QTest::newRow ("same name from the prefix alone") << "" << "de_DE" << "velnor_utiltest" << "Hallo (dir)";
		QTest::newRow ("other locale") << "utiltest" << "fr_FR" << "velnor" << QString {};
	}

	void loadTranslator ()
	{
		QFETCH (QString, baseName);
		QFETCH (QString, locale);
		QFETCH (QString, prefix);
		QFETCH (QString, expected);

		// The caller owns the returned translator. The last argument has no influence on the
		// lookup.
		const std::unique_ptr<QTranslator> transl { Util::LoadTranslator (baseName, locale, prefix, "ignored") };
		// A null expected text stands for "no translator".
		QCOMPARE (transl != nullptr, !expected.isNull ());
		if (transl)
		{
			// A parent would delete the translator as well as the unique_ptr.
			QVERIFY (!transl->parent ());
			QCOMPARE (Translate (transl.get ()), expected);
		}
	}

	// A translation that is not there is normal (the texts are English, and a component may
	// ship none): a debug line. One that is there and cannot be read is a warning.
	void installMissing_data ()
	{
		QTest::addColumn<QString> ("locale");
		QTest::addColumn<QString> ("brokenFile");
		QTest::addColumn<QtMsgType> ("level");
		QTest::addColumn<QString> ("message");

		QTest::newRow ("none for German") << "de_DE" << QString {} << QtDebugMsg << "no translation file for locale";
		QTest::newRow ("none for English") << "en_US" << QString {} << QtDebugMsg << "no translation file for locale";
		QTest::newRow ("a damaged one") << "de_DE" << "velnor_missing_de_DE.qm" << QtWarningMsg << "could not load translation file for locale";
		// For de_AT the lookup is shortened at the underscore to "de", so a damaged file for the
		// language alone counts as present.
		QTest::newRow ("a damaged one of the language") << "de_AT" << "velnor_missing_de.qm" << QtWarningMsg << "could not load translation file for locale";
	}

	void installMissing ()
	{
		QFETCH (QString, locale);
		QFETCH (QString, brokenFile);
		QFETCH (QtMsgType, level);
		QFETCH (QString, message);

		const auto& broken = TranslationsDir_ + '/' + brokenFile;
		if (!brokenFile.isEmpty ())
		{
			// The block closes the file, so its content is on disk before InstallTranslator tries
			// to load it.
			QFile file { broken };
			QVERIFY (file.open (QIODevice::WriteOnly));
			file.write ("not a translation");
		}

		SetLanguage (locale);
		// ignoreMessage also makes the test fail if the message does not come. The tail lists
		// locale, base name, prefix and application name, quoted as QDebug prints strings, and the
		// $ allows nothing after them.
		QTest::ignoreMessage (level, QRegularExpression { "InstallTranslator.* " + message +
				R"( ")" + locale + R"(" "missing" "velnor" "velnor"$)" });
		QVERIFY (!Util::InstallTranslator ("missing", "velnor", "velnor"));
		if (!brokenFile.isEmpty ())
			QVERIFY (QFile::remove (broken));
	}

	void installFound ()
	{
		SetLanguage ("de_DE");
		// Nothing is installed yet, so the source text comes back; this must run before
		// InstallTranslator.
		QCOMPARE (QCoreApplication::translate ("QObject", "Hello"), QString { "Hello" });
		// The translator stays installed until the process exits, so a slot added after this one
		// would see "Hallo (dir)". It must not be deleted here.
		const auto transl = Util::InstallTranslator ("utiltest", "velnor", "velnor");
		QVERIFY (transl);
		QCOMPARE (QCoreApplication::translate ("QObject", "Hello"), QString { "Hallo (dir)" });
	}
};

QTEST_GUILESS_MAIN (TranslatorTest)
#include "translatortest.moc"
