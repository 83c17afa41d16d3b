/*
 * Tests the translator cache against real catalogs, through a loader that records every requested
 * key and counts destroyed translators. Comparing the recorded keys before and after a call shows
 * whether it was served from the cache or loaded again. The helpers feed a raw language header
 * through the parser into the manager, much as a request would. Both records are shared by all
 * tests and reset before each one.
 */
#include <thread>
#include <QtTest>
#include <QTranslator>
#include <util/util/translator.h>
#include "requestparse.h"
#include "trmanager.h"

using namespace Velnor::Fennory;

namespace
{
	constexpr auto Context = "Velnor::Fennory::RequestHandler";
	// Source texts double as lookup keys, so this must match the catalog entry character for
	// character.
	constexpr auto Forbidden = "Access forbidden. You could return to the <a href='/'>root</a> of this server.";
}

class TrManagerTest : public QObject
{
	Q_OBJECT

	QStringList Loads_;
	int Destroyed_ = 0;

	// The lambda captures this, so a manager must not outlive the test object. The manager calls
	// it with its lock held, so workers can append to the list without a lock of their own. The
	// direct connection counts in whichever thread deletes the translator, before the delete
	// returns.
	TrManager::Loader_f MakeLoader ()
	{
		return [this] (const QString& key)
		{
			Loads_ << key;
			const auto translator = Velnor::Util::LoadTranslator ("fennory", key, "velnor", "velnor");
			if (translator)
				connect (translator,
						&QObject::destroyed,
						this,
						[this] { ++Destroyed_; },
						Qt::DirectConnection);
			return translator;
		};
	}

	QString Translate (TrManager& manager, const QString& header, const char *source)
	{
		return manager.Translate (ParseAcceptLanguage (header), Context, source);
	}
private slots:
	// Qt Test runs this before every test function and data row; it also discards deletions
	// counted when the previous test's manager was destroyed.
	void init ()
	{
		Loads_.clear ();
		Destroyed_ = 0;
	}

	void keys_data ()
	{
		QTest::addColumn<QString> ("locale");
		QTest::addColumn<QString> ("key");

		QTest::newRow ("region cut") << "de-DE" << "de";
		QTest::newRow ("russian") << "ru" << "ru_RU";
		// The Russian special case compares case-sensitively, so "RU" is not expanded.
		QTest::newRow ("upper case kept") << "RU" << "RU";
		QTest::newRow ("empty") << "" << "";
	}

	void languageKeys_data ()
	{
		QTest::addColumn<QString> ("key");
		QTest::addColumn<bool> ("language");

		QTest::newRow ("de") << "de" << true;
		QTest::newRow ("upper case") << "RU" << true;
		QTest::newRow ("russian") << "ru_RU" << true;
		QTest::newRow ("empty") << "" << false;
		QTest::newRow ("one letter") << "d" << false;
		QTest::newRow ("digits") << "12" << false;
		QTest::newRow ("star") << "*" << false;
		// Two characters that Unicode counts as letters, but the first lies outside ASCII.
		QTest::newRow ("non-ASCII") << QString::fromUtf8 ("\u00e9e") << false;
		QTest::newRow ("path") << "./" << false;
	}

	void languageKeys ()
	{
		QFETCH (QString, key);
		QFETCH (bool, language);
		QCOMPARE (TrManager::IsLanguageKey (key), language);
	}

	void keys ()
	{
		QFETCH (QString, locale);
		QFETCH (QString, key);
		QCOMPARE (TrManager::GetKey (locale), key);
	}

	void sourceWithoutHeader ()
	{
		TrManager manager { MakeLoader () };
		QCOMPARE (Translate (manager, {}, "Listing of %1"), QString { "Listing of %1" });
		// The empty locale is no language code: only "en" is looked up.
		QCOMPARE (Loads_, QStringList { "en" });
	}

	// Made-up keys cost no file probes unless shaped as a language code, and their
	// misses stay bounded; a real language still translates afterwards.
	void junkKeysBounded ()
	{
		TrManager manager { MakeLoader () };
		// For i = 1234 the keys are "12", "x4" and two non-ASCII characters; all fail the shape
		// check, leaving "en" as the only load.
		for (int i = 0; i < 5000; ++i)
			Translate (manager, QString { "%1,x%2,\u00e9%3" }.arg (i).arg (i % 10).arg (QChar (0x100 + i)), "Size");
		QCOMPARE (Loads_, QStringList { "en" });

		const QString letters { "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ" };
		// 26 first letters times 52 second ones give 1352 distinct, well-shaped keys, enough to
		// put the limit on misses under load.
		for (int a = 0; a < 26; ++a)
			for (const auto b : letters)
				Translate (manager, letters [a] + QString { b }, "Size");
		QVERIFY (Loads_.size () > 1000);
		QVERIFY2 (manager.GetCachedCount () <= TrManager::MaxCachedMisses + 1,
				qPrintable (QString::number (manager.GetCachedCount ())));

		QCOMPARE (Translate (manager, "de-DE", "Size"), QString::fromUtf8 ("Größe"));
	}

	void cachedPerThread ()
	{
		TrManager manager { MakeLoader () };
		// German supplies the text, so "en" is never reached.
		QCOMPARE (Translate (manager, "de-DE,en;q=0.8", "Size"), QString::fromUtf8 ("Größe"));
		QCOMPARE (Loads_, QStringList { "de" });

		Translate (manager, "de-DE,en;q=0.8", "Size");
		QCOMPARE (Loads_, QStringList { "de" });

		Translate (manager, "fr", "Size");
		QCOMPARE (Loads_, (QStringList { "de", "fr", "en" }));

		// The worker has a map of its own, so "de" is loaded a second time.
		std::thread { [&] { Translate (manager, "de", "Size"); } }.join ();
		QCOMPARE (Loads_.count ("de"), 2);
	}

	void markupKept ()
	{
		TrManager manager { MakeLoader () };
		const auto& text = Translate (manager, "de", Forbidden);
		// A failed lookup returns the source, so a different text proves that the catalog entry
		// was found.
		QVERIFY (text != Forbidden);
		QVERIFY (text.contains ("<a href='/'>"));
	}

	void purgeDeletesWorkerTranslators ()
	{
		TrManager manager { MakeLoader () };
		std::thread { [&] { Translate (manager, "de", "Name"); } }.join ();
		QCOMPARE (Loads_, QStringList { "de" });

		// The worker has no event loop: its translators go at once or never.
		manager.purge ();
		QCOMPARE (Destroyed_, 1);

		// Even if the system reuses the first worker's thread id, the purge has emptied the cache
		// and "de" must load again.
		std::thread { [&] { Translate (manager, "de", "Name"); } }.join ();
		QCOMPARE (Loads_, (QStringList { "de", "de" }));
	}

	void purgeWhileTranslating ()
	{
		TrManager manager { MakeLoader () };
		std::atomic<bool> stop { false };
		std::thread worker
		{
			[&]
			{
				// Each purge forces a reload, yet no call may fall back to the English source.
				while (!stop)
					if (Translate (manager, "de", "Created") != "Erstellt")
						qFatal ("lost translation");
			}
		};
		for (int i = 0; i < 200; ++i)
		{
			manager.purge ();
			QThread::usleep (100);
		}
		// Must come before the join, which would otherwise wait forever.
		stop = true;
		worker.join ();
	}
};

QTEST_MAIN (TrManagerTest)
#include "trmanagertest.moc"
