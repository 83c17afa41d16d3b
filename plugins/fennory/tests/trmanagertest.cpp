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
	constexpr auto Forbidden = "Access forbidden. You could return to the <a href='/'>root</a> of this server.";
}

class TrManagerTest : public QObject
{
	Q_OBJECT

	QStringList Loads_;
	int Destroyed_ = 0;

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
		QTest::newRow ("upper case kept") << "RU" << "RU";
		QTest::newRow ("empty") << "" << "";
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
		QCOMPARE (Loads_, (QStringList { "", "en" }));
	}

	void cachedPerThread ()
	{
		TrManager manager { MakeLoader () };
		QCOMPARE (Translate (manager, "de-DE,en;q=0.8", "Size"), QString::fromUtf8 ("Größe"));
		QCOMPARE (Loads_, QStringList { "de" });

		Translate (manager, "de-DE,en;q=0.8", "Size");
		QCOMPARE (Loads_, QStringList { "de" });

		Translate (manager, "fr", "Size");
		QCOMPARE (Loads_, (QStringList { "de", "fr", "en" }));

		std::thread { [&] { Translate (manager, "de", "Size"); } }.join ();
		QCOMPARE (Loads_.count ("de"), 2);
	}

	void markupKept ()
	{
		TrManager manager { MakeLoader () };
		const auto& text = Translate (manager, "de", Forbidden);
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
		stop = true;
		worker.join ();
	}
};

QTEST_MAIN (TrManagerTest)
#include "trmanagertest.moc"
