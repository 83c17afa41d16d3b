/*
 * Checks when the notifications manager aims its timer and what it emits when the timer fires.
 * Tasks are added, changed or removed through the storage, and the manager re-aims in response;
 * the test then reads the recorded timer state and the collected entities. The clock and the timer
 * are independent, so advancing the clock fires nothing and a test has to call Fire or RunLater
 * itself. The last test uses the real clock and a real timer instead.
 */
#include <memory>
#include <time.h>
#include <QtTest>
#include <QSettings>
#include <interfaces/priority.h>
#include <interfaces/pz/constants.h>
#include <interfaces/pz/entityfields.h>
#include <plugins/dravik/notifications/notificationsmanager.h>
#include <plugins/dravik/storage/todostorage.h>
#include "dravikfixture.h"
#include "manualtimerseam.h"

using namespace Velnor;
using namespace Velnor::Dravik;
using namespace Velnor::Dravik::Test;

namespace
{
	const QString Context = "NotifyTest";
}

class NotificationsTest : public QObject
{
	Q_OBJECT

	std::unique_ptr<ProxyGuard> Proxy_;
	std::unique_ptr<FixedClock> Clock_;
	std::unique_ptr<TodoStorage> Storage_;
	std::shared_ptr<ManualTimerSeam::State> Timer_;
	// Owned by the storage as its QObject child, so resetting Storage_ deletes it.
	NotificationsManager *Manager_ = nullptr;
	QList<Entity> Entities_;

	QString Add (const QString& title, qint64 dueInMsecs, int percentage = 0)
	{
		const auto item = std::make_shared<TodoItem> ();
		item->SetTitle (title);
		// Zero stands for no due date, so a task due at this very moment needs an offset of 1 and
		// a clock advanced by 1.
		if (dueInMsecs)
			item->SetDue (Clock_->Now ().addMSecs (dueInMsecs));
		item->SetPercentage (percentage);
		Storage_->AddItem (item);
		return item->GetID ();
	}

	void StartManager ()
	{
		Manager_ = new NotificationsManager { Storage_.get (), std::make_unique<ManualTimerSeam> (Timer_) };
		connect (Manager_, &NotificationsManager::gotEntity, this, [this] (const Entity& e) { Entities_ << e; });
	}
private slots:
	void initTestCase ();
	void init ();
	void cleanup ();
	void dueInTwoSeconds ();
	void equalDueTimes ();
	void dueInThreeDays ();
	void earlierDueReaims ();
	void doneStillNotified ();
	void pastOrNoDueNever ();
	void armedTaskRemoved ();
	void savedTasksSeenAtStart ();
	void realClockNotifiesOnce ();
};

void NotificationsTest::initTestCase ()
{
	SetApplicationNames ();
}

void NotificationsTest::init ()
{
	// Cleared before the storage opens, so that tasks saved by an earlier test are not read back.
	QSettings { QSettings::IniFormat, QSettings::UserScope, "Morvane", "Velnor_Dravik_" + Context }.clear ();
	Proxy_ = std::make_unique<ProxyGuard> ();
	Clock_ = std::make_unique<FixedClock> (QDateTime { { 2026, 6, 1 }, { 9, 0, 0, 300 } });
	Storage_ = std::make_unique<TodoStorage> (Context);
	Timer_ = std::make_shared<ManualTimerSeam::State> ();
	Entities_.clear ();
	// That test needs a saved task before any manager exists, so it starts the manager itself.
	if (QByteArray { QTest::currentTestFunction () } != "savedTasksSeenAtStart")
		StartManager ();
}

void NotificationsTest::cleanup ()
{
	// The storage goes first and takes the manager with it while the clock and the proxy still
	// exist.
	Storage_.reset ();
	Manager_ = nullptr;
	Clock_.reset ();
	Proxy_.reset ();
}

void NotificationsTest::dueInTwoSeconds ()
{
	const auto id = Add ("Call Bob", 2000);
	QVERIFY (Timer_->Active_);
	QCOMPARE (Timer_->Msecs_, 2000);
	QVERIFY (Timer_->Later_.isEmpty ());
	QVERIFY (Entities_.isEmpty ());

	Clock_->Advance (2000);
	Timer_->Fire ();
	QCOMPARE (Entities_.size (), 1);
	const auto& e = Entities_.first ();
	QCOMPARE (e.Mime_, "x-velnor/notification");
	QCOMPARE (e.Payload_, QVariant { "Dravik" });
	QCOMPARE (e.Parameters_, TaskParameters { DontAsk | HandleOnly });
	const QString text = "Call Bob is due now!";
	const QVariantMap expected
	{
		{ "Text", text },
		{ "Priority", int { PriorityInfo } },
		{ PZ::EntityKeySenderID, "org.Velnor.Dravik" },
		{ PZ::EntityKeyEventCategory, "org.VN.Pealstone.Organizer" },
		{ PZ::EntityKeyEventID, "org.VN.Plugins.Dravik.EventDue/" + id },
		{ PZ::EntityKeyVisualPath, QStringList { "Call Bob" } },
		{ PZ::EntityKeyEventType, "org.VN.Pealstone.Organizer.EventDue" },
		{ PZ::EntityKeyFullText, text },
		{ PZ::EntityKeyExtendedText, text },
		{ PZ::EntityKeyCount, 1 }
	};
	QCOMPARE (e.Additional_, expected);

	// After a notification the next look is put off by 1100 ms. By then the task is 1100 ms
	// overdue, so the timer stays idle and the task is not notified again.
	QCOMPARE (Timer_->Later_.size (), 1);
	QCOMPARE (Timer_->Later_ [0].Msecs_, 1100);
	Clock_->Advance (1100);
	Timer_->RunLater ();
	QVERIFY (!Timer_->Active_);
	QCOMPARE (Entities_.size (), 1);
}

void NotificationsTest::equalDueTimes ()
{
	const auto first = Add ("first", 5000);
	Add ("second", 5000);
	Add ("later", 9000);
	QCOMPARE (Timer_->Msecs_, 5000);

	Clock_->Advance (5000);
	Timer_->Fire ();
	Clock_->Advance (1100);
	Timer_->RunLater ();
	// Only the first of two equal due times is notified: at the delayed look, 6100 ms in, the
	// second is already past. The third is then 9000 - 6100 = 2900 ms ahead, which is cut to whole
	// seconds, 2000.
	QCOMPARE (Entities_.size (), 1);
	QVERIFY (Entities_ [0].Additional_ [PZ::EntityKeyEventID].toString ().endsWith (first));
	QVERIFY (Timer_->Active_);
	QCOMPARE (Timer_->Msecs_, 2000);
}

void NotificationsTest::dueInThreeDays ()
{
	Add ("far", 3LL * 24 * 3600 * 1000);
	// Three days are 259200000 ms, above the limit of 214748364, so the manager only queues
	// another look at the limit.
	QVERIFY (!Timer_->Active_);
	QCOMPARE (Timer_->Later_.size (), 1);
	QCOMPARE (Timer_->Later_ [0].Msecs_, 214748364);

	// Just inside the limit the timer is armed.
	Add ("near", 214748LL * 1000 + 999);
	// The due time is 214748999 ms ahead, which is itself above the limit, but cut to whole
	// seconds it is 214748000 and fits.
	QVERIFY (Timer_->Active_);
	QCOMPARE (Timer_->Msecs_, 214748000);
}

void NotificationsTest::earlierDueReaims ()
{
	const auto id = Add ("task", 100000);
	QCOMPARE (Timer_->Msecs_, 100000);

	auto item = Storage_->GetItemByID (id);
	item->SetDue (Clock_->Now ().addMSecs (10500));
	Storage_->UpdateItem (item);
	QVERIFY (Timer_->Active_);
	// 10500 ms ahead, cut to whole seconds.
	QCOMPARE (Timer_->Msecs_, 10000);
}

void NotificationsTest::doneStillNotified ()
{
	Add ("done", 3000, 100);
	QCOMPARE (Timer_->Msecs_, 3000);
	// The clock has not moved, so the armed task is notified because the timer fired, whatever the
	// time is. Being 100 percent done does not hold it back either.
	Timer_->Fire ();
	QCOMPARE (Entities_.size (), 1);
}

void NotificationsTest::pastOrNoDueNever ()
{
	Add ("past", -1000);
	Add ("none", 0);
	Add ("now", 1);
	Clock_->Advance (1);
	// Called by hand, as moving the clock alone triggers no look. The last task is now due exactly
	// at the current time and counts as past.
	Manager_->readjustTimer ();
	QVERIFY (!Timer_->Active_);
	QVERIFY (Timer_->Later_.isEmpty ());
	QVERIFY (Entities_.isEmpty ());
}

void NotificationsTest::armedTaskRemoved ()
{
	const auto id = Add ("armed", 5000);
	QVERIFY (Timer_->Active_);
	Storage_->RemoveItem (id);
	QVERIFY (!Timer_->Active_);
	QVERIFY (Entities_.isEmpty ());

	const auto other = Add ("other", 7000);
	Add ("gone", 4000);
	QCOMPARE (Timer_->Msecs_, 4000);
	// With "armed" gone, "other" is at index 0 and "gone" at 1. Removing the task the timer is
	// aimed at moves the aim to the next one.
	Storage_->RemoveItem (Storage_->GetItemAt (1)->GetID ());
	QCOMPARE (Timer_->Msecs_, 7000);
	Timer_->Fire ();
	QCOMPARE (Entities_.size (), 1);
	QVERIFY (Entities_ [0].Additional_ [PZ::EntityKeyEventID].toString ().endsWith (other));
}

void NotificationsTest::savedTasksSeenAtStart ()
{
	Add ("saved", 60000);
	// Closed before it is opened again, so the task can only come from the saved settings.
	Storage_.reset ();
	Storage_ = std::make_unique<TodoStorage> (Context);
	StartManager ();
	QVERIFY (Timer_->Active_);
	QCOMPARE (Timer_->Msecs_, 60000);
	QCOMPARE (Manager_->parent (), Storage_.get ());
}

void NotificationsTest::realClockNotifiesOnce ()
{
	// Drops the storage and manager that init made, then the pinned clock, so that the real time
	// applies from here on.
	Storage_.reset ();
	Clock_.reset ();
	QSettings { QSettings::IniFormat, QSettings::UserScope, "Morvane", "Velnor_Dravik_" + Context }.clear ();
	Storage_ = std::make_unique<TodoStorage> (Context);
	// Given no seam, the manager uses a timer of its own.
	const auto manager = new NotificationsManager { Storage_.get () };
	int notified = 0;
	connect (manager, &NotificationsManager::gotEntity, this, [&notified] { ++notified; });

	// Started between .3 and .7 s past a second of the monotonic clock, a coarse
	// timer of 19 s fires at the whole second before, so early that the look
	// 1.1 s later still finds the task ahead and notifies it again.
	for (;;)
	{
		timespec ts {};
		clock_gettime (CLOCK_MONOTONIC, &ts);
		const auto msec = ts.tv_nsec / 1000000;
		if (msec >= 300 && msec < 700)
			break;
		QTest::qSleep (5);
	}

	const auto item = std::make_shared<TodoItem> ();
	item->SetTitle ("soon");
	// 19900 ms is cut to whole seconds, which gives the 19 s timer described above.
	item->SetDue (QDateTime::currentDateTime ().addMSecs (19900));
	Storage_->AddItem (item);

	QVERIFY (QTest::qWaitFor ([&notified] { return notified > 0; }, 25000));
	// Long enough for the look 1100 ms after the notification, and for a second notification about
	// a second later, to show up.
	QTest::qWait (2500);
	QCOMPARE (notified, 1);
}

// No widgets here, so a QCoreApplication and its event loop are enough.
QTEST_GUILESS_MAIN (NotificationsTest)
#include "notificationstest.moc"
