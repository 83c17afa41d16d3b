/*
 * Exercises the actions a notification carries. A NotificationActionHandler stores itself in the
 * entity's Additional_ map as a shared pointer, so copies of the entity keep it alive, and
 * AddFunction writes the action's name back into the entity passed to the constructor. Functions
 * therefore have to be added before the entity goes to HandleEntity, whose consumer then triggers
 * them by index. Once the last copy is gone the handler is deleted through the event loop, which
 * FlushDeletes stands in for.
 */
#include <QtTest>
#include <util/xpc/notificationactionhandler.h>
#include <util/xpc/util.h>
#include <tests/support/core/fakecoreproxy.h>
#include <tests/support/core/fakeentitymanager.h>
#include <tests/support/core/fakepluginsmanager.h>
#include <tests/support/flushdeletes.h>
#include <tests/support/core/recordingnotificationconsumer.h>

using namespace Velnor;
using TestSupport::FlushDeletes;

namespace
{
	// Gives a null pointer when the entity has no handler. The result is one more owner, so the
	// checks use it only as a temporary to avoid prolonging the handler's life.
	QObject_ptr GetHandlingObject (const Entity& e)
	{
		return e.Additional_.value ("HandlingObject").value<QObject_ptr> ();
	}
}

class NotificationActionTest : public QObject
{
	Q_OBJECT

	std::shared_ptr<TestSupport::FakeCoreProxy> Proxy_;
	std::unique_ptr<TestSupport::RecordingNotificationConsumer> Consumer_;
private slots:
	void init ();
	void cleanup ();

	void handlerTravelsWithEntity ();
	void actionsRunThroughConsumer ();
	void dependentsGuardActions_data ();
	void dependentsGuardActions ();
	void outOfRangeIndexIgnored_data ();
	void outOfRangeIndexIgnored ();
	void existingActionNamesKept ();
	void secondHandlerReplacesFirst ();
	void droppedFromInsideOwnAction ();
};

void NotificationActionTest::init ()
{
	Proxy_ = TestSupport::FakeCoreProxy::Make ();
	Consumer_ = std::make_unique<TestSupport::RecordingNotificationConsumer> ();
	// The plugins manager gets a plain pointer; Consumer_ stays the owner.
	Proxy_->GetFakePluginsManager ()->AddPlugin (Consumer_.get ());
}

void NotificationActionTest::cleanup ()
{
	Consumer_.reset ();
	Proxy_.reset ();
	// Handlers released by the two resets are destroyed here and don't linger into the next test.
	FlushDeletes ();
}

void NotificationActionTest::handlerTravelsWithEntity ()
{
	// A QPointer watches without owning and turns null on deletion.
	QPointer<Util::NotificationActionHandler> handler;
	{
		auto e = Util::MakeNotification ("Title", "Body", PriorityInfo);
		handler = new Util::NotificationActionHandler { e, this };
		// A QObject parent would be a second owner, so the object passed in must not become the
		// parent.
		QVERIFY (!handler->parent ());
		QCOMPARE (handler->metaObject ()->className (), "Velnor::Util::NotificationActionHandler");

		const auto& holder = e.Additional_.value ("HandlingObject");
		QCOMPARE (QMetaType::typeName (holder.userType ()), "QObject_ptr");

		// Copied before the functions are added: it shares the handler but doesn't get the action
		// names.
		const auto copy = e;
		QCOMPARE (GetHandlingObject (copy).get (), handler.data ());
		QCOMPARE (GetHandlingObject (e).get (), handler.data ());

		handler->AddFunction ("Open", [] {});
		handler->AddFunction ("Dismiss", [] {});
		QCOMPARE (e.Additional_.value ("NotificationActions"), (QVariant { QStringList { "Open", "Dismiss" } }));
		QVERIFY (!copy.Additional_.contains ("NotificationActions"));
	}

	// The last copy went away with the scope; the handler follows from the event loop.
	QVERIFY (handler);
	FlushDeletes ();
	QVERIFY (!handler);
}

void NotificationActionTest::actionsRunThroughConsumer ()
{
	QStringList log;
	auto e = Util::MakeNotification ("Title", "Body", PriorityInfo);
	const auto handler = new Util::NotificationActionHandler { e };
	handler->AddFunction ("First", [&log] { log << "first"; });
	handler->AddFunction ("Second", [&log] { log << "second"; });
	QVERIFY (Proxy_->GetEntityManager ()->HandleEntity (e, nullptr));

	QCOMPARE (Consumer_->Entities_.size (), 1);
	QCOMPARE (Consumer_->GetActionNames (0), (QStringList { "First", "Second" }));

	// Index 1 is "Second"; triggering it again later shows that an action can run more than once.
	QVERIFY (Consumer_->TriggerAction (0, 1));
	QVERIFY (Consumer_->TriggerAction (0, 0));
	QVERIFY (Consumer_->TriggerAction (0, 1));
	QCOMPARE (log, (QStringList { "second", "first", "second" }));
}

void NotificationActionTest::dependentsGuardActions_data ()
{
	QTest::addColumn<int> ("dependents");
	QTest::addColumn<int> ("destroyed");
	QTest::addColumn<bool> ("addNull");
	QTest::addColumn<bool> ("runs");

	QTest::newRow ("none") << 0 << 0 << false << true;
	QTest::newRow ("all alive") << 3 << 0 << false << true;
	QTest::newRow ("one of three destroyed") << 3 << 1 << false << false;
	// One live dependent plus a null one: the null counts as already destroyed and blocks the
	// action.
	QTest::newRow ("null dependent") << 1 << 0 << true << false;
}

void NotificationActionTest::dependentsGuardActions ()
{
	QFETCH (int, dependents);
	QFETCH (int, destroyed);
	QFETCH (bool, addNull);
	QFETCH (bool, runs);

	int calls = 0;
	auto e = Util::MakeNotification ("Title", "Body", PriorityInfo);
	const auto handler = new Util::NotificationActionHandler { e };
	handler->AddFunction ("Act", [&calls] { ++calls; });

	// The test owns the dependents, so resetting an entry is what destroys one.
	std::vector<std::unique_ptr<QObject>> objects;
	for (int i = 0; i < dependents; ++i)
	{
		objects.push_back (std::make_unique<QObject> ());
		handler->AddDependentObject (objects.back ().get ());
	}
	if (addNull)
		handler->AddDependentObject (nullptr);
	// Starts at index 1, so with 3 dependents and 1 destroyed the middle one goes; destroyed must
	// stay below dependents.
	for (int i = 0; i < destroyed; ++i)
		objects [i + 1].reset ();

	Proxy_->GetEntityManager ()->HandleEntity (e, nullptr);
	// The trigger still reports success when a dead dependent stops the function, so only calls
	// tells the cases apart.
	QVERIFY (Consumer_->TriggerAction (0, 0));
	QCOMPARE (calls, runs ? 1 : 0);
}

void NotificationActionTest::outOfRangeIndexIgnored_data ()
{
	QTest::addColumn<int> ("index");
	QTest::newRow ("negative") << -1;
	// Two functions are added, so 1 is the last valid index and 2 the first invalid one.
	QTest::newRow ("past the end") << 2;
	QTest::newRow ("far away") << 1000000;
}

void NotificationActionTest::outOfRangeIndexIgnored ()
{
	QFETCH (int, index);

	int calls = 0;
	auto e = Util::MakeNotification ("Title", "Body", PriorityInfo);
	const auto handler = new Util::NotificationActionHandler { e };
	handler->AddFunction ("A", [&calls] { ++calls; });
	handler->AddFunction ("B", [&calls] { ++calls; });

	// Ends with the rejected index and the number of functions, such as "-1 2".
	const auto& message = "void Velnor::Util::NotificationActionHandler::notificationActionTriggered(int) "
			"action index out of range " + QByteArray::number (index) + " 2";
	QTest::ignoreMessage (QtWarningMsg, message.constData ());
	handler->notificationActionTriggered (index);
	QCOMPARE (calls, 0);
}

void NotificationActionTest::existingActionNamesKept ()
{
	QStringList log;
	auto e = Util::MakeNotification ("Title", "Body", PriorityInfo);
	// The entity now lists a name the handler has no function for, so positions differ: "Mine" is
	// 1 in the entity but 0 in the handler.
	e.Additional_ ["NotificationActions"] = QStringList { "Foreign" };

	const auto handler = new Util::NotificationActionHandler { e };
	handler->AddFunction ("Mine", [&log] { log << "mine"; });
	QCOMPARE (e.Additional_.value ("NotificationActions"), (QVariant { QStringList { "Foreign", "Mine" } }));

	// Positions follow the handler's own list.
	handler->notificationActionTriggered (0);
	QCOMPARE (log, QStringList { "mine" });
}

void NotificationActionTest::secondHandlerReplacesFirst ()
{
	auto e = Util::MakeNotification ("Title", "Body", PriorityInfo);
	QPointer<QObject> first = new Util::NotificationActionHandler { e };
	// Keeps the first handler alive once e is given the second.
	auto earlier = e;

	QPointer<QObject> second = new Util::NotificationActionHandler { e };
	QCOMPARE (GetHandlingObject (e).get (), second.data ());
	QCOMPARE (GetHandlingObject (earlier).get (), first.data ());

	// Would delete the first handler if replacing it in e had scheduled that.
	FlushDeletes ();
	QVERIFY (first);

	// Drops the last reference to the first handler; the flush then deletes it.
	earlier = {};
	FlushDeletes ();
	QVERIFY (!first);
	QVERIFY (second);
}

void NotificationActionTest::droppedFromInsideOwnAction ()
{
	bool after = false;
	auto e = Util::MakeNotification ("Title", "Body", PriorityInfo);
	QPointer<Util::NotificationActionHandler> handler = new Util::NotificationActionHandler { e };
	handler->AddFunction ("Close",
			[this, &after]
			{
				// The notification component drops the notification while its action runs.
				Consumer_->Clear ();
				after = true;
			});
	Proxy_->GetEntityManager ()->HandleEntity (e, nullptr);
	// Nothing but the consumer may hold the handler, or Clear() wouldn't release it: the recorded
	// calls and the local entity go first.
	Proxy_->GetFakeEntityManager ()->HandleCalls_.clear ();
	e = {};

	QVERIFY (Consumer_->TriggerAction (0, 0));
	QVERIFY (after);
	// Deletion is deferred, so the handler outlives the function that dropped it.
	QVERIFY (handler);
	FlushDeletes ();
	QVERIFY (!handler);
}

QTEST_GUILESS_MAIN (NotificationActionTest)

#include "notificationactiontest.moc"
