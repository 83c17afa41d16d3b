// When a played track counts: the registry's timer and stops with its clock, into the
// session of an account.
#include <QtTest>
#include <plugins/tollamer/authmanager.h>
#include "tollamerfixture.h"

using namespace Velnor;
using namespace Velnor::Tollamer;

// Drives a registry with one logged-in account and reads what counted from that account's session.
// No test sits out a play length: Wait moves the harness clock and FireTimer raises the timeout by
// hand. The service holds its submission answers back, so counted tracks stay visible as in flight
// or queued. The rules rows are small scripts of play, wait, stop and fire steps.
class PlayTimeTest : public QObject
{
	Q_OBJECT

	std::unique_ptr<Test::Harness> H_;
	// Built on objects that H_ owns, so it has to be destroyed before H_; cleanup resets them in
	// that order.
	std::unique_ptr<AuthManager> Registry_;
	SingleAccAuth *Session_ = nullptr;

	// The submissions the session took: the one in flight, then the queued ones.
	QStringList Submitted () const
	{
		QStringList result;
		if (Session_->GetInFlight ().IsPresent ())
			result << Describe (Session_->GetInFlight ());
		for (const auto& item : Session_->GetQueue ())
			result << Describe (item);
		return result;
	}

	static QString Describe (const TrackSubmission& item)
	{
		return item.Info_.Title_ + ":" + QString::number (item.Info_.Length_);
	}

	void Play (const QString& title, int length)
	{
		Registry_->NowPlaying (Test::Track (title, length));
	}

	void Wait (int seconds)
	{
		H_->Clock_ = H_->Clock_.addSecs (seconds);
	}

	void FireTimer ()
	{
		const auto timer = Registry_->findChild<QTimer*> ();
		// A failed check leaves this helper alone, and the calling test runs on to its own
		// comparison.
		QVERIFY (timer && timer->isActive ());
		// Stopped first so that the real expiry cannot deliver a second timeout for the same
		// track.
		timer->stop ();
		QVERIFY (QMetaObject::invokeMethod (timer, "timeout"));
	}
private slots:
	void init ()
	{
		H_ = std::make_unique<Test::Harness> ();
		H_->Config_.FailedSubmitDelayMs_ = 60000;
		H_->AddUser ("alice", "pw");
		// Every submission stays in flight.
		for (int i = 0; i < 4; ++i)
			H_->Service_.QueueSubmissionAnswer ({ "OK\n", false, 60000 });
		Registry_ = std::make_unique<AuthManager> (H_->Proxy_, *H_->Catalogue_, H_->Config_, *H_->Keeper_);
		Registry_->handleAccountAdded (H_->Service_.GetHandshakeUrl (), "alice");
		Session_ = Registry_->GetSession (H_->Service_.GetHandshakeUrl (), "alice");
		QVERIFY (Session_);
		// Now-playing requests need a session id, so the /np counts in timers depend on this
		// handshake being done.
		QTRY_VERIFY_WITH_TIMEOUT (!Session_->GetSessionId ().isEmpty (), 30000);
	}

	void cleanup ()
	{
		Registry_.reset ();
		H_.reset ();
	}

	// The delay is half the length, capped at four minutes: 478 s gives 239000 ms, 481 s would
	// give 240500 and is cut to 240000. Rows with -1 schedule nothing.
	void timers_data ()
	{
		QTest::addColumn<int> ("length");
		QTest::addColumn<int> ("delay");
		QTest::addColumn<bool> ("announced");

		QTest::newRow ("29") << 29 << -1 << false;
		QTest::newRow ("30") << 30 << 15000 << true;
		QTest::newRow ("478") << 478 << 239000 << true;
		QTest::newRow ("480") << 480 << 240000 << true;
		QTest::newRow ("481") << 481 << 240000 << true;
		QTest::newRow ("3600") << 3600 << 240000 << true;
		// A length of 0 is announced but has no half to wait for, so the clock decides at the next
		// stop or track.
		QTest::newRow ("unknown") << 0 << -1 << true;
		QTest::newRow ("negative") << -10 << -1 << false;
	}

	void timers ()
	{
		QFETCH (int, length);
		QFETCH (int, delay);
		QFETCH (bool, announced);

		Play ("track", length);
		QCOMPARE (Registry_->GetSubmitDelay (), delay);
		QCOMPARE (H_->CountRequests ("/np"), announced ? 1 : 0);
		QCOMPARE (Registry_->GetCurrent ().IsPresent (), announced);
		if (delay > 0)
		{
			FireTimer ();
			QCOMPARE (Submitted (), QStringList { "track:" + QString::number (length) });
		}
	}

	void rules_data ()
	{
		QTest::addColumn<QString> ("script");
		QTest::addColumn<QStringList> ("submitted");

		QTest::newRow ("unknown stopped at 30") << "play u 0; wait 30; stop" << QStringList {};
		// More than 30 seconds are needed, and the time played becomes the length.
		QTest::newRow ("unknown stopped at 31") << "play u 0; wait 31; stop" << QStringList { "u:31" };
		QTest::newRow ("unknown, next at 40") << "play u 0; wait 40; play k 300" << QStringList { "u:40" };
		QTest::newRow ("two stops") << "play u 0; wait 31; stop; wait 5; stop" << QStringList { "u:31" };
		QTest::newRow ("stop before any track") << "stop" << QStringList {};
		QTest::newRow ("short after unknown, settled") << "play u 0; wait 35; play s 29"
				<< QStringList { "u:35" };
		// The 29-second track does not take over as current, so u runs on: 10 + 30 gives 40.
		QTest::newRow ("short after unknown, keeps counting") << "play u 0; wait 10; play s 29; wait 30; stop"
				<< QStringList { "u:40" };
		QTest::newRow ("known, stopped before half") << "play k 300; wait 100; stop" << QStringList {};
		// Playing l replaces the timer of k, so the one fired belongs to l.
		QTest::newRow ("known, next before half") << "play k 300; wait 100; play l 300; fire"
				<< QStringList { "l:300" };
		QTest::newRow ("known, then stopped twice") << "play k 300; fire; stop; stop" << QStringList { "k:300" };
	}

	void rules ()
	{
		QFETCH (QString, script);
		QFETCH (QStringList, submitted);

		for (const auto& step : script.split ("; "))
		{
			const auto& words = step.split (' ');
			if (words.at (0) == "play")
				Play (words.at (1), words.at (2).toInt ());
			else if (words.at (0) == "wait")
				Wait (words.at (1).toInt ());
			else if (words.at (0) == "stop")
				Registry_->PlaybackStopped ();
			else if (words.at (0) == "fire")
				FireTimer ();
		}
		QCOMPARE (Submitted (), submitted);
	}

	void noAccount ()
	{
		Registry_->handleAccountRemoved (H_->Service_.GetHandshakeUrl (), "alice");
		QCOMPARE (Registry_->GetSessionCount (), 0);
		// Counted after init's handshake, so the final comparison covers just the steps below.
		const auto before = H_->Nam_.Requests_.size ();
		Play ("alone", 100);
		QCOMPARE (Registry_->GetSubmitDelay (), 50000);
		FireTimer ();
		Wait (40);
		Play ("unknown", 0);
		Wait (40);
		Registry_->PlaybackStopped ();
		QCOMPARE (H_->Nam_.Requests_.size (), before);
	}
};

QTEST_MAIN (PlayTimeTest)
#include "playtimetest.moc"
