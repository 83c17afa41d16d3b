/*
 * Tests the helpers built on signals, timers and deferred deletion: SlotClosure with its policies,
 * DelayedExecutor and QueueManager. Closures are driven by a local Emitter and watched through a
 * QPointer, which becomes null when the closure is deleted. Pending deletions are either flushed
 * explicitly or awaited by the QTRY macros, which spin the event loop. Timing tests use a
 * monotonic clock and lower bounds slightly below the nominal interval, because a busy machine
 * delays timers by an unknown amount.
 */
#include <memory>
#include <QtTest>
#include <util/sll/slotclosure.h>
#include <util/sll/delayedexecutor.h>
#include <util/sll/queuemanager.h>

using namespace Velnor;

namespace
{
	// It has two signals so that one closure can be connected to both and be deleted after either.
	class Emitter : public QObject
	{
		Q_OBJECT
	signals:
		void fired ();
		void failed ();
	};

	// deleteLater () only posts an event. Sending the events of that type with a null receiver
	// carries out the pending deletions of all objects in this thread, without running timers.
	void ProcessDeferredDeletes ()
	{
		QCoreApplication::sendPostedEvents (nullptr, QEvent::DeferredDelete);
	}
}

class EventLoopTest : public QObject
{
	Q_OBJECT
private slots:
	void noDeleteRunsUntilParentGoes ();
	void deleteLaterRunsTwiceInOnePass ();
	void deleteLaterIgnoresSecondSignalAfterLoop ();
	void deleteLaterRunsFromTimer ();
	void choiceRunsUntilYes ();
	void closureGoesWithParent ();

	void executorRunsAfterConstructor ();
	void executorWaitsTimeoutAndDeletes ();

	void queueFirstJobWaitsInterval ();
	void queueRunsInsideScheduleWhenDue ();
	void queueWaitsRemainder ();
	void queueZeroIntervalRunsAtOnce ();
	void queueHighPriorityGoesFirst ();
	void queueSkipsJobOfDeletedDependent ();
	void queuePauseAndResume ();
	void queueClearDropsPending ();
	void queueJobSchedulingJobKeepsInterval ();
	void queueNestedLoopRunsNoSecondJob ();
	void queueDestroyedDropsJobs ();
};

void EventLoopTest::noDeleteRunsUntilParentGoes ()
{
	Emitter sender;
	auto parent = new QObject;
	int runs = 0;
	QPointer<Util::SlotClosureBase> closure = new Util::SlotClosure<Util::NoDeletePolicy>
	{
		[&runs] { ++runs; },
		&sender,
		SIGNAL (fired ()),
		parent
	};

	// Flushing after every signal would expose a policy that deletes: the count would stop at 1.
	for (int i = 0; i < 3; ++i)
	{
		emit sender.fired ();
		ProcessDeferredDeletes ();
	}
	QCOMPARE (runs, 3);
	QVERIFY (closure);

	// The closure belongs to parent and not to the sender, so the sender outlives it and its next
	// signal finds no receiver.
	delete parent;
	QVERIFY (!closure);
	emit sender.fired ();
	QCOMPARE (runs, 3);
}

void EventLoopTest::deleteLaterRunsTwiceInOnePass ()
{
	Emitter sender;
	int runs = 0;
	QPointer<Util::SlotClosureBase> closure = new Util::SlotClosure<Util::DeleteLaterPolicy>
	{
		[&runs] { ++runs; },
		&sender,
		SIGNAL (fired ()),
		&sender
	};

	emit sender.fired ();
	// The first run has only posted the deletion, so the closure is still connected and runs
	// again. Requesting the deletion twice is harmless in Qt.
	emit sender.fired ();
	QCOMPARE (runs, 2);
	QVERIFY (closure);

	ProcessDeferredDeletes ();
	QVERIFY (!closure);
	emit sender.fired ();
	QCOMPARE (runs, 2);
}

void EventLoopTest::deleteLaterIgnoresSecondSignalAfterLoop ()
{
	Emitter sender;
	QStringList runs;
	const auto closure = new Util::SlotClosure<Util::DeleteLaterPolicy>
	{
		[&runs] { runs << "run"; },
		&sender,
		SIGNAL (fired ()),
		&sender
	};
	// With both signals leading to the same closure, the first one to arrive uses it up and a
	// later one does nothing.
	connect (&sender,
			SIGNAL (failed ()),
			closure,
			SLOT (run ()));
	QPointer<QObject> guard { closure };

	emit sender.failed ();
	QTRY_VERIFY (!guard);
	emit sender.fired ();
	QCOMPARE (runs, QStringList { "run" });
}

void EventLoopTest::deleteLaterRunsFromTimer ()
{
	Emitter sender;
	int runs = 0;
	const auto closure = new Util::SlotClosure<Util::DeleteLaterPolicy>
	{
		[&runs] { ++runs; },
		&sender,
		SIGNAL (fired ()),
		&sender
	};
	QPointer<QObject> guard { closure };
	// The timer calls the slot run () directly; the signal given to the constructor is never
	// emitted here.
	QTimer::singleShot (10, closure, SLOT (run ()));

	QTRY_COMPARE (runs, 1);
	QTRY_VERIFY (!guard);
}

void EventLoopTest::choiceRunsUntilYes ()
{
	using Util::ChoiceDeletePolicy;

	Emitter sender;
	// The post-increment below reads answers 0, 1 and 2 in turn. A fourth run would index past the
	// end, so the closure has to be gone after Yes.
	QList<ChoiceDeletePolicy::Delete> answers { ChoiceDeletePolicy::Delete::No, ChoiceDeletePolicy::Delete::No, ChoiceDeletePolicy::Delete::Yes };
	int runs = 0;
	QPointer<Util::SlotClosureBase> closure = new Util::SlotClosure<ChoiceDeletePolicy>
	{
		[&] { return answers.at (runs++); },
		&sender,
		SIGNAL (fired ()),
		&sender
	};

	for (int i = 0; i < 2; ++i)
	{
		emit sender.fired ();
		ProcessDeferredDeletes ();
		QVERIFY (closure);
	}

	emit sender.fired ();
	QCOMPARE (runs, 3);
	ProcessDeferredDeletes ();
	QVERIFY (!closure);

	emit sender.fired ();
	QCOMPARE (runs, 3);
}

void EventLoopTest::closureGoesWithParent ()
{
	Emitter sender;
	auto parent = new QObject;
	int runs = 0;
	QPointer<Util::SlotClosureBase> closure = new Util::SlotClosure<Util::DeleteLaterPolicy>
	{
		[&runs] { ++runs; },
		&sender,
		SIGNAL (fired ()),
		parent
	};
	delete parent;
	QVERIFY (!closure);
	emit sender.fired ();
	QCOMPARE (runs, 0);
}

void EventLoopTest::executorRunsAfterConstructor ()
{
	bool ran = false;
	// Even a timeout of 0 goes through the event loop, so the code after the constructor runs
	// first.
	new Util::DelayedExecutor { [&ran] { ran = true; }, 0 };
	QVERIFY (!ran);
	QTRY_VERIFY (ran);
}

void EventLoopTest::executorWaitsTimeoutAndDeletes ()
{
	// The token lives in the action, so it goes when the executor does.
	auto token = std::make_shared<int> (0);
	std::weak_ptr<int> weak { token };

	QElapsedTimer timer;
	timer.start ();
	qint64 ranAfter = -1;
	new Util::DelayedExecutor { [token = std::move (token), &ranAfter, &timer] { ranAfter = timer.elapsed (); }, 100 };
	QTest::qWait (50);
	// Unless the wait itself overran the delay, the action has not run yet.
	if (timer.elapsed () < 90)
		QCOMPARE (ranAfter, -1);
	QTRY_VERIFY (ranAfter >= 0);
	QVERIFY2 (ranAfter >= 95, QByteArray::number (ranAfter));

	QTRY_VERIFY (weak.expired ());
}

void EventLoopTest::queueFirstJobWaitsInterval ()
{
	Util::QueueManager queue { 200 };
	QElapsedTimer timer;
	timer.start ();
	qint64 ranAfter = -1;
	// No job has run yet, so the elapsed time counts as 0 and the timer is started for the full
	// 200 ms.
	queue.Schedule ([&] { ranAfter = timer.elapsed (); });
	QCOMPARE (ranAfter, -1);
	QTRY_VERIFY (ranAfter >= 0);
	QVERIFY2 (ranAfter >= 190, QByteArray::number (ranAfter));
}

void EventLoopTest::queueRunsInsideScheduleWhenDue ()
{
	Util::QueueManager queue { 100 };
	int runs = 0;
	queue.Schedule ([&runs] { ++runs; });
	QTRY_COMPARE (runs, 1);

	QTest::qWait (150);
	// At least 150 ms have passed since the last run, more than the 100 ms interval, so Schedule
	// () runs the job before returning.
	queue.Schedule ([&runs] { ++runs; });
	QCOMPARE (runs, 2);
}

void EventLoopTest::queueWaitsRemainder ()
{
	// A busy machine may overrun the half interval the test waits, or wake the queue late:
	// such a round says nothing, and another is tried.
	const int interval = 1000;
	qint64 lateBy = -1;
	for (int round = 0; round < 20; ++round)
	{
		Util::QueueManager queue { interval };
		QElapsedTimer sinceRun;
		// The job starts this clock, and the queue starts its own right after the job returns, so
		// the two nearly agree.
		queue.Schedule ([&sinceRun] { sinceRun.start (); });
		QTRY_VERIFY (sinceRun.isValid ());

		QTest::qWait (interval / 2);
		const auto scheduledAfter = sinceRun.elapsed ();
		if (scheduledAfter >= interval - 50)
			continue;
		qint64 ranAfter = -1;
		queue.Schedule ([&] { ranAfter = sinceRun.elapsed (); });
		QCOMPARE (ranAfter, -1);
		QTRY_VERIFY_WITH_TIMEOUT (ranAfter >= 0, 5000);
		// Scheduled at 500 ms, the job is expected near 1000 ms. A full interval counted anew
		// would end near 1500, beyond the limit of 500 + 1000 - 200 = 1300 below.
		QVERIFY2 (ranAfter >= interval - 10, QByteArray::number (ranAfter));
		// The remainder, not a second full interval from the second Schedule.
		if (ranAfter < scheduledAfter + interval - 200)
			return;
		lateBy = ranAfter - scheduledAfter;
	}
	// lateBy is still -1 only if every round was skipped before its second Schedule (); otherwise
	// a job did run, and too late each time.
	QVERIFY2 (lateBy < 0, "ran a whole interval after the second Schedule in every round: " + QByteArray::number (lateBy));
	QSKIP ("the machine was too busy in every round: each wait overran the interval");
}

void EventLoopTest::queueZeroIntervalRunsAtOnce ()
{
	Util::QueueManager queue { 0 };
	int runs = 0;
	// With an interval of 0 the check 0 >= 0 holds even before the first run, so neither job needs
	// the event loop.
	queue.Schedule ([&runs] { ++runs; });
	queue.Schedule ([&runs] { ++runs; });
	QCOMPARE (runs, 2);
}

void EventLoopTest::queueHighPriorityGoesFirst ()
{
	Util::QueueManager queue { 20 };
	QStringList order;
	queue.Schedule ([&order] { order << "a"; });
	queue.Schedule ([&order] { order << "b"; });
	// Each high-priority job is put at the front, so the queue grows from a, b to h1, a, b and
	// then h2, h1, a, b: the latest one runs first.
	queue.Schedule ([&order] { order << "h1"; }, nullptr, Util::QueuePriority::High);
	queue.Schedule ([&order] { order << "h2"; }, nullptr, Util::QueuePriority::High);
	// The value 2 names no priority; Schedule () tests only for High, so this job is appended like
	// a normal one.
	queue.Schedule ([&order] { order << "c"; }, nullptr, static_cast<Util::QueuePriority> (2));

	QTRY_COMPARE (order.size (), 5);
	QCOMPARE (order, (QStringList { "h2", "h1", "a", "b", "c" }));
}

void EventLoopTest::queueSkipsJobOfDeletedDependent ()
{
	// The long interval keeps the timer out of the test, leaving the direct exec () as the only
	// thing that runs jobs.
	Util::QueueManager queue { 10000 };
	QStringList order;
	auto dependent = new QObject;
	QObject alive;
	queue.Schedule ([&order] { order << "gone"; }, dependent);
	queue.Schedule ([&order] { order << "alive"; }, &alive);
	queue.Schedule ([&order] { order << "next"; });
	delete dependent;

	// A skipped job doesn't use up the turn: the same call drops "gone", runs "alive" and stops,
	// leaving "next" queued.
	queue.exec ();
	QCOMPARE (order, QStringList { "alive" });
}

void EventLoopTest::queuePauseAndResume ()
{
	Util::QueueManager queue { 50 };
	QElapsedTimer timer;
	QList<qint64> runTimes;
	const auto record = [&] { runTimes << timer.elapsed (); };
	queue.Schedule (record);
	queue.Pause ();
	QVERIFY (queue.IsPaused ());

	// Scheduling while paused may start the timer; its time-out must not run anything.
	queue.Schedule (record);
	// Even a direct call runs nothing while paused, and both jobs stay in the queue.
	queue.exec ();
	QTest::qWait (200);
	QVERIFY (runTimes.isEmpty ());

	timer.start ();
	// Resume () runs nothing itself but starts a full interval; the first job then starts the
	// timer for the second.
	queue.Resume ();
	QVERIFY (!queue.IsPaused ());
	QVERIFY (runTimes.isEmpty ());
	QTRY_COMPARE (runTimes.size (), 2);
	// Each job keeps its interval, however late the loop gets to it.
	QVERIFY2 (runTimes [0] >= 45, QByteArray::number (runTimes [0]));
	QVERIFY2 (runTimes [1] - runTimes [0] >= 45, QByteArray::number (runTimes [1] - runTimes [0]));
}

void EventLoopTest::queueClearDropsPending ()
{
	Util::QueueManager queue { 50 };
	int runs = 0;
	queue.Schedule ([&runs] { ++runs; });
	queue.Schedule ([&runs] { ++runs; });
	// Clear () leaves the timer running, so it later fires on an empty queue and does nothing.
	queue.Clear ();
	QTest::qWait (150);
	QCOMPARE (runs, 0);

	// The queue holds one job again, which is the condition for Schedule () to start the timer.
	queue.Schedule ([&runs] { ++runs; });
	QTRY_COMPARE (runs, 1);
}

void EventLoopTest::queueJobSchedulingJobKeepsInterval ()
{
	Util::QueueManager queue { 200 };
	QElapsedTimer sinceFirst;
	qint64 secondAfter = -1;
	bool warmedUp = false;
	queue.Schedule ([&warmedUp] { warmedUp = true; });
	QTRY_VERIFY (warmedUp);
	QTest::qWait (250);

	bool insideFirst = false;
	queue.Schedule ([&]
			{
				insideFirst = true;
				// The outer job is still running, so this call only appends. The timer is started
				// once the outer job has returned.
				queue.Schedule ([&] { secondAfter = sinceFirst.elapsed (); });
				insideFirst = false;
				// Started last, the clock measures from about the moment at which the queue
				// records the end of the job.
				sinceFirst.start ();
			});
	// The first job was due and ran inside Schedule, the second one waits.
	QVERIFY (sinceFirst.isValid ());
	QCOMPARE (secondAfter, -1);
	QTRY_VERIFY (secondAfter >= 0);
	QVERIFY2 (secondAfter >= 190, QByteArray::number (secondAfter));
	QVERIFY (!insideFirst);
}

void EventLoopTest::queueNestedLoopRunsNoSecondJob ()
{
	// A job that spins an event loop (a modal dialog, say) while other code
	// schedules more work: that work waits until the job has returned.
	Util::QueueManager queue { 20 };
	QStringList order;
	queue.Schedule ([&]
			{
				order << "a-begin";
				// This fires inside the nested loop of qWait (), while the outer job is still
				// marked as running.
				QTimer::singleShot (10, [&]
						{
							queue.Schedule ([&order] { order << "b"; });
							queue.Schedule ([&order] { order << "c"; });
						});
				// The wait far exceeds the 20 ms interval, so a queue ignoring its running job
				// would have time to put "b" before "a-end".
				QTest::qWait (150);
				order << "a-end";
			});
	QTRY_COMPARE (order.size (), 4);
	QCOMPARE (order, (QStringList { "a-begin", "a-end", "b", "c" }));
}

void EventLoopTest::queueDestroyedDropsJobs ()
{
	auto token = std::make_shared<int> (0);
	std::weak_ptr<int> weak { token };
	int runs = 0;
	{
		Util::QueueManager queue { 20 };
		queue.Schedule ([token = std::move (token), &runs] { ++runs; });
		QVERIFY (!weak.expired ());
	}
	// Destroying the queue destroys its pending jobs with their captures, and its child timer with
	// them.
	QVERIFY (weak.expired ());
	QTest::qWait (60);
	QCOMPARE (runs, 0);
}

// No test here needs widgets, so an application object without a GUI is enough.
QTEST_GUILESS_MAIN (EventLoopTest)
#include "eventlooptest.moc"
