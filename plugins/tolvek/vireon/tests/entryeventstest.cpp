// The times of the last events per entry and the rates their ages give, on a clock the
// test moves; the tick and a new fade-out time announce every recorded entry.
#include <QtTest>
#include <QSignalSpy>
#include <QTimer>
#include "vireonfixture.h"

using namespace Velnor::Tolvek::Vireon;

class EntryEventsTest : public QObject
{
	Q_OBJECT

	std::unique_ptr<XmlSettingsManager> Settings_;
	// Declared before Events_, which gets its time through Fn (), so the clock outlives the
	// manager when the members are destroyed.
	Test::ManualClock Clock_;
	std::unique_ptr<EntryEventsManager> Events_;

	// Gives the entries named by the signals so far and empties the spy, so the next call sees
	// just the later ones. Sorting makes the order of the signals irrelevant. Duplicates stay in,
	// so an entry announced twice fails the comparison.
	QList<QByteArray> Announced (QSignalSpy& spy)
	{
		QList<QByteArray> result;
		for (const auto& args : spy)
			result << args.value (0).toByteArray ();
		spy.clear ();
		std::sort (result.begin (), result.end ());
		return result;
	}
private slots:
	void initTestCase ()
	{
		Test::SetApplicationNames ();
	}

	void init ()
	{
		Settings_ = std::make_unique<XmlSettingsManager> ();
		Clock_ = {};
		Events_ = std::make_unique<EntryEventsManager> (*Settings_, Clock_.Fn ());
	}

	void cleanup ()
	{
		// The manager was built on *Settings_, so it goes first. The store is cleared while the
		// settings object still exists.
		Events_.reset ();
		Test::ClearStore (*Settings_);
		Settings_.reset ();
	}

	void rates_data ()
	{
		QTest::addColumn<int> ("fadeout");
		QTest::addColumn<int> ("threshold");
		QTest::addColumn<qint64> ("age");
		QTest::addColumn<double> ("rate");

		// The expected rates follow 1 - age / fade-out time * (1 - threshold / 255), held at 0
		// from below. With 10 minutes and threshold 51 the last factor is 0.8: 300 seconds give 1
		// - 0.5 * 0.8 = 0.6, and 750 seconds give 1 - 1.25 * 0.8 = 0.
		QTest::newRow ("at the event") << 10 << 51 << qint64 { 0 } << 1.0;
		QTest::newRow ("half way to the threshold") << 10 << 51 << qint64 { 300 } << 0.6;
		QTest::newRow ("at the fade-out time: the threshold") << 10 << 51 << qint64 { 600 } << 0.2;
		QTest::newRow ("gone after 12.5 minutes") << 10 << 51 << qint64 { 750 } << 0.0;
		QTest::newRow ("held at 0 later") << 10 << 51 << qint64 { 3600 } << 0.0;
		// Here the factor 1 - 255 / 255 is 0, so the age drops out.
		QTest::newRow ("threshold 255: 1 however old") << 10 << 255 << qint64 { 86400 * 30 } << 1.0;
		QTest::newRow ("threshold 0: 0 at the fade-out time") << 10 << 0 << qint64 { 600 } << 0.0;
		QTest::newRow ("in the future: above 1") << 10 << 51 << qint64 { -300 } << 1.4;
		QTest::newRow ("one minute: half way at 30 seconds") << 1 << 0 << qint64 { 30 } << 0.5;
		// Counting 0 as one minute avoids a division by zero: 30 seconds give 1 - 30 / 60 = 0.5.
		QTest::newRow ("fade-out 0 counts as 1 minute") << 0 << 0 << qint64 { 30 } << 0.5;
		QTest::newRow ("fade-out 0, at the event") << 0 << 0 << qint64 { 0 } << 1.0;
		QTest::newRow ("fade-out below 0 counts as 1 minute") << -5 << 0 << qint64 { 30 } << 0.5;
	}

	void rates ()
	{
		QFETCH (int, fadeout);
		QFETCH (int, threshold);
		QFETCH (qint64, age);
		QFETCH (double, rate);

		Settings_->setProperty ("FadeoutTime", fadeout);
		Settings_->setProperty ("HidingThreshold", threshold);
		Events_->RecordEvent ("bob@example.org", "chat");
		Clock_.Advance (age);

		const auto got = Events_->GetEventRate ("bob@example.org", "chat");
		// Rates such as 0.6 have no exact binary form, hence the tolerance. The 17 digits in the
		// message are enough to tell any two doubles apart.
		QVERIFY2 (qAbs (got - rate) < 1e-12, qPrintable (QString::number (got, 'g', 17)));
	}

	void neverRecorded ()
	{
		Settings_->setProperty ("FadeoutTime", 10);
		Settings_->setProperty ("HidingThreshold", 51);
		Events_->RecordEvent ("bob@example.org", "chat");

		// An unknown entry and an unknown kind of a known entry both give 0, the same as an event
		// that has faded out.
		QCOMPARE (Events_->GetEventRate ("carol", "chat"), 0.0);
		QCOMPARE (Events_->GetEventRate ("bob@example.org", "status"), 0.0);
	}

	// A new event of a kind restarts its fading; other kinds keep theirs.
	void laterEventReplacesTime ()
	{
		Settings_->setProperty ("FadeoutTime", 10);
		Settings_->setProperty ("HidingThreshold", 0);
		Events_->RecordEvent ("bob@example.org", "chat");
		Events_->RecordEvent ("bob@example.org", "status");
		Clock_.Advance (300);
		Events_->RecordEvent ("bob@example.org", "chat");

		// For "status" 300 of 600 seconds have passed, which at threshold 0 leaves 0.5. "chat" was
		// recorded again after the clock moved, so its age is 0.
		QCOMPARE (Events_->GetEventRate ("bob@example.org", "chat"), 1.0);
		QCOMPARE (Events_->GetEventRate ("bob@example.org", "status"), 0.5);
	}

	void recordAnnouncesItsEntry ()
	{
		QSignalSpy spy { Events_.get (), &EntryEventsManager::entryEventRateChanged };
		Events_->RecordEvent ("bob@example.org", "chat");
		QCOMPARE (Announced (spy), QList<QByteArray> { "bob@example.org" });
	}

	// Every recorded entry, each once, also when all its rates are 0.
	void tickAnnouncesEveryEntry ()
	{
		const auto timer = Events_->findChild<QTimer*> ();
		QVERIFY (timer);
		QCOMPARE (timer->interval (), EntryEventsManager::TickInterval);
		QCOMPARE (timer->interval (), 10000);
		QVERIFY (timer->isActive ());

		Settings_->setProperty ("FadeoutTime", 1);
		Settings_->setProperty ("HidingThreshold", 0);
		QSignalSpy spy { Events_.get (), &EntryEventsManager::entryEventRateChanged };
		// Raises the timer's signal by name instead of waiting ten seconds. With nothing recorded
		// yet, the tick has nothing to announce.
		QVERIFY (QMetaObject::invokeMethod (timer, "timeout"));
		QVERIFY (spy.isEmpty ());

		Events_->RecordEvent ("bob@example.org", "chat");
		Events_->RecordEvent ("bob@example.org", "status");
		Events_->RecordEvent ("carol", "chat");
		Clock_.Advance (3600);
		// Recording announces the entry by itself, so those signals are dropped before the tick is
		// checked.
		spy.clear ();

		// The slot is called directly first and through the timer further down, so the second
		// comparison also shows that the timer leads to it. Bob has two kinds recorded and is
		// still announced once.
		QVERIFY (QMetaObject::invokeMethod (Events_.get (), "decayRates"));
		QCOMPARE (Announced (spy), (QList<QByteArray> { "bob@example.org", "carol" }));
		QCOMPARE (Events_->GetEventRate ("carol", "chat"), 0.0);

		QVERIFY (QMetaObject::invokeMethod (timer, "timeout"));
		QCOMPARE (Announced (spy), (QList<QByteArray> { "bob@example.org", "carol" }));
	}

	void fadeoutChangeAnnouncesEveryEntry ()
	{
		Settings_->setProperty ("FadeoutTime", 10);
		Events_->RecordEvent ("bob@example.org", "chat");
		Events_->RecordEvent ("carol", "chat");

		QSignalSpy spy { Events_.get (), &EntryEventsManager::entryEventRateChanged };
		// A new threshold changes the rates as well, but this class does not announce it; the
		// fade-out time below does.
		Settings_->setProperty ("HidingThreshold", 12);
		QVERIFY (spy.isEmpty ());
		Settings_->setProperty ("FadeoutTime", 20);
		QCOMPARE (Announced (spy), (QList<QByteArray> { "bob@example.org", "carol" }));
	}
};

QTEST_MAIN (EntryEventsTest)
#include "entryeventstest.moc"
