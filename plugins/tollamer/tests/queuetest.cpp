// The queue of waiting tracks in the settings store: what a quit leaves, what the next start
// loads, and the entries it cannot use.
#include <QtTest>
#include <tests/support/messagerecorder.h>
#include "tollamerfixture.h"

using namespace Velnor;
using namespace Velnor::Tollamer;
using Answer = TestSupport::LoopbackScrobblerService::Answer;

namespace
{
	// QSettings takes slashes as group separators, so the address spreads over several nested
	// groups. The session must build the same path, or the tests would read and write elsewhere.
	QString Group (const QUrl& url, const QString& login)
	{
		return "Queues/" + url.toString () + "/" + login;
	}

	void WriteItem (QSettings& settings, const QString& title, const QDateTime& ts)
	{
		settings.setValue ("Artist", "Artist");
		settings.setValue ("Album", "Album");
		settings.setValue ("Title", title);
		// Without a valid time the key is left out altogether, which makes the entry one that
		// loading cannot use.
		if (ts.isValid ())
			settings.setValue ("TS", ts);
		settings.setValue ("Length", 100);
		settings.setValue ("Track", 1);
	}

	QStringList Titles (const QList<TrackSubmission>& queue)
	{
		QStringList result;
		for (const auto& item : queue)
			result << item.Info_.Title_;
		return result;
	}
}

// Destroying a session and making another for the same account stands for a quit and a new start.
// Around that the tests read or write the store directly and compare it with the queue a session
// loads when it is made. Handshake answers held for a minute keep that queue from being sent while
// it is checked.
class QueueTest : public QObject
{
	Q_OBJECT

	std::unique_ptr<Test::Harness> H_;

	// "item0", "item1"... as the account's stored queue, at the clock's time.
	void StoreItems (int count) const
	{
		const auto settings = Test::OpenStore ();
		settings->beginGroup (Group (H_->Service_.GetHandshakeUrl (), "alice"));
		// With no size given, endArray writes the Items/size entry from the highest index used;
		// damagedCount then overwrites it.
		settings->beginWriteArray ("Items");
		for (int i = 0; i < count; ++i)
		{
			settings->setArrayIndex (i);
			WriteItem (*settings, "item" + QString::number (i), H_->Clock_);
		}
		settings->endArray ();
	}

	// Gives the account's store as one line, the record in flight first with "last:" before its
	// title, then the items: "last:item0 item1 item2".
	QString Stored () const
	{
		const auto settings = Test::OpenStore ();
		settings->beginGroup (Group (H_->Service_.GetHandshakeUrl (), "alice"));
		QStringList result;
		settings->beginGroup ("LastSubmit");
		// The time tells a real record from an empty one, as a success leaves the group without
		// keys.
		if (settings->contains ("TS"))
			result << "last:" + settings->value ("Title").toString ();
		settings->endGroup ();
		const auto size = settings->beginReadArray ("Items");
		for (int i = 0; i < size; ++i)
		{
			settings->setArrayIndex (i);
			result << settings->value ("Title").toString ();
		}
		settings->endArray ();
		return result.join (' ');
	}
private slots:
	void init ()
	{
		H_ = std::make_unique<Test::Harness> ();
		// Both delays are longer than the 30-second waits, so no timed retry or follow-up send
		// changes the queue during a test.
		H_->Config_.FailedSubmitDelayMs_ = 60000;
		H_->Config_.SubmitDelayMs_ = 60000;
		H_->AddUser ("alice", "pw");
	}

	void cleanup ()
	{
		H_.reset ();
	}

	// Quit while a submission is on its way, with tracks waiting: nothing is lost, and the
	// next start sends the one in flight first.
	void quitDuringASubmission ()
	{
		{
			const auto session = H_->MakeSession ("alice");
			// "direct" has to find a session, or it would be queued instead of posted.
			QTRY_VERIFY_WITH_TIMEOUT (!session->GetSessionId ().isEmpty (), 30000);
			H_->Service_.QueueSubmissionAnswer ({ "OK\n", false, 60000 });
			session->Submit ({ Test::Track ("direct"), H_->Clock_ });
			QTRY_COMPARE_WITH_TIMEOUT (H_->Service_.Submissions_.size (), 1, 30000);
			// Stored when posted, not only once another track waits.
			QCOMPARE (Stored (), QString { "last:direct" });
			session->Submit ({ Test::Track ("waiting"), H_->Clock_ });
			QCOMPARE (Stored (), QString { "last:direct waiting" });
		}

		const auto session = H_->MakeSession ("alice");
		// Checked before the event loop runs again, so the new session has not yet sent the head.
		QCOMPARE (Titles (session->GetQueue ()), (QStringList { "direct", "waiting" }));
		QVERIFY (!session->GetInFlight ().IsPresent ());
	}

	// A head taken by a rotation moves from the items to the record in flight.
	void rotatedHeadInFlight ()
	{
		// Has to come before MakeSession, because a session loads its queue when it is made.
		StoreItems (3);
		H_->Service_.QueueSubmissionAnswer ({ "OK\n", false, 60000 });
		const auto session = H_->MakeSession ("alice");
		QTRY_COMPARE_WITH_TIMEOUT (H_->Service_.Submissions_.size (), 1, 30000);
		QCOMPARE (Stored (), QString { "last:item0 item1 item2" });
	}

	void loading_data ()
	{
		QTest::addColumn<bool> ("lastHasTime");
		QTest::addColumn<QStringList> ("items");
		QTest::addColumn<QStringList> ("queue");
		QTest::addColumn<int> ("warnings");

		QTest::newRow ("in flight, then the items") << true << QStringList { "a", "b" }
				<< QStringList { "last", "a", "b" } << 0;
		// A record in flight without a time is passed over silently, while an untimed item, as in
		// the next row, costs a warning.
		QTest::newRow ("in flight without a time") << false << QStringList { "a", "b" }
				<< QStringList { "a", "b" } << 0;
		QTest::newRow ("an item without a time") << true << QStringList { "a", "-untimed", "b" }
				<< QStringList { "last", "a", "b" } << 1;
		QTest::newRow ("nothing") << false << QStringList {} << QStringList {} << 0;
	}

	void loading ()
	{
		QFETCH (bool, lastHasTime);
		QFETCH (QStringList, items);
		QFETCH (QStringList, queue);
		QFETCH (int, warnings);

		{
			auto settings = Test::OpenStore ();
			settings->beginGroup (Group (H_->Service_.GetHandshakeUrl (), "alice"));
			settings->beginGroup ("LastSubmit");
			WriteItem (*settings, "last", lastHasTime ? H_->Clock_ : QDateTime {});
			settings->endGroup ();
			settings->beginWriteArray ("Items");
			for (int i = 0; i < items.size (); ++i)
			{
				settings->setArrayIndex (i);
				// The leading "-" marks an entry to be written without its time.
				const auto untimed = items.at (i).startsWith ('-');
				WriteItem (*settings, items.at (i), untimed ? QDateTime {} : H_->Clock_);
			}
			settings->endArray ();
		}

		for (int i = 0; i < warnings; ++i)
			QTest::ignoreMessage (QtWarningMsg, QRegularExpression { "without a valid time" });
		// No handshake answer yet: the queue stays as loaded.
		H_->Service_.QueueHandshakeAnswer ({ "OK\nsid\n", false, 60000 });
		const auto session = H_->MakeSession ("alice");
		QCOMPARE (Titles (session->GetQueue ()), queue);
		for (const auto& item : session->GetQueue ())
			QVERIFY (item.IsPresent ());
	}

	void damagedCount_data ()
	{
		QTest::addColumn<QString> ("size");
		QTest::addColumn<int> ("countWarnings");

		// Reads as a valid int, hence no warning, but a loop over that many entries would not end
		// in reasonable time.
		QTest::newRow ("largest count") << "2147483647" << 0;
		QTest::newRow ("count far above the entries") << "200000" << 0;
		QTest::newRow ("not a count") << "abc" << 1;
	}

	// Only the entries the store holds are read, whatever the count says.
	void damagedCount ()
	{
		QFETCH (QString, size);
		QFETCH (int, countWarnings);

		StoreItems (3);
		// Comes after StoreItems, whose endArray writes the true count of 3.
		Test::OpenStore ()->setValue (Group (H_->Service_.GetHandshakeUrl (), "alice") + "/Items/size", size);

		// A recorder, not ignoreMessage, because the rows also check that a warning is absent. It
		// must be in place before the session loads.
		TestSupport::WarningRecorder warnings;
		H_->Service_.QueueHandshakeAnswer ({ "OK\nsid\n", false, 60000 });
		const auto session = H_->MakeSession ("alice");
		QCOMPARE (Titles (session->GetQueue ()), (QStringList { "item0", "item1", "item2" }));
		QCOMPARE (warnings.Containing ("without a valid time").size (), 0);
		QCOMPARE (warnings.Containing ("is not a count").size (), countWarnings);

		// The next save stores the queue as it is.
		session->Submit ({ Test::Track ("item3"), H_->Clock_ });
		QCOMPARE (Stored (), QString { "item0 item1 item2 item3" });
	}

	void fiveHundredTracks ()
	{
		const auto title = [] (int i) { return "t" + QString::number (i); };
		{
			// 499 from an earlier run, one more now: all 500 saved.
			auto settings = Test::OpenStore ();
			settings->beginGroup (Group (H_->Service_.GetHandshakeUrl (), "alice"));
			settings->beginWriteArray ("Items");
			for (int i = 0; i < 499; ++i)
			{
				settings->setArrayIndex (i);
				// One second apart, so the final loop can tell each entry's time and place.
				WriteItem (*settings, title (i), H_->Clock_.addSecs (i));
			}
			settings->endArray ();
		}
		{
			H_->Service_.QueueHandshakeAnswer ({ "OK\nsid\n", false, 60000 });
			const auto session = H_->MakeSession ("alice");
			QCOMPARE (session->GetQueue ().size (), 499);
			session->Submit ({ Test::Track (title (499)), H_->Clock_.addSecs (499) });
			QCOMPARE (session->GetQueue ().size (), 500);
		}

		// A queued answer serves one handshake, so the second session needs its own to hold its
		// queue still.
		H_->Service_.QueueHandshakeAnswer ({ "OK\nsid\n", false, 60000 });
		const auto session = H_->MakeSession ("alice");
		const auto& queue = session->GetQueue ();
		QCOMPARE (queue.size (), 500);
		for (int i = 0; i < 500; ++i)
		{
			QCOMPARE (queue.at (i).Info_.Title_, title (i));
			QCOMPARE (queue.at (i).Timestamp_, H_->Clock_.addSecs (i));
		}
		QCOMPARE (queue.at (0).Info_.TrackNumber_, 1);
		// The last entry has the fixture's default length of 200, not WriteItem's 100: it came
		// through Submit and a save.
		QCOMPARE (queue.at (499).Info_.Length_, 200);
	}

	void successLeavesAnEmptyRecord ()
	{
		H_->Config_.SubmitDelayMs_ = 10;
		const auto session = H_->MakeSession ("alice");
		QTRY_VERIFY_WITH_TIMEOUT (!session->GetSessionId ().isEmpty (), 30000);
		session->Submit ({ Test::Track ("done"), H_->Clock_ });
		QTRY_VERIFY_WITH_TIMEOUT (!session->GetInFlight ().IsPresent (), 30000);

		const auto settings = Test::OpenStore ();
		settings->beginGroup (Group (H_->Service_.GetHandshakeUrl (), "alice"));
		settings->beginGroup ("LastSubmit");
		QVERIFY (settings->childKeys ().isEmpty ());
		settings->endGroup ();
		QCOMPARE (settings->value ("Items/size").toInt (), 0);
		// A missing size would also read as 0 above, so its presence is checked apart.
		QVERIFY (settings->contains ("Items/size"));
	}
};

QTEST_MAIN (QueueTest)
#include "queuetest.moc"
