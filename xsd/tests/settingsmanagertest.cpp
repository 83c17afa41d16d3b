/*
 * Exercises TestSettingsManager, and through it the base class, and NamedSettingsManager: the
 * order of callbacks, init mode, loading from the store and writing on the settings thread. A test
 * sets properties or selects options, then reads the outcome from a log shared by its receivers or
 * from a newly opened QSettings. Writes are asynchronous, so the store is looked at only after a
 * flush, a release or the manager's destruction. HeldBatch stops the settings thread at a known
 * point so that changes pile up behind it; its gate has to be opened before the test waits for
 * that thread, or neither side can go on.
 */
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <QtTest>
#include <QSettings>
#include <QTimerEvent>
#include <xsd/namedsettingsmanager.h>
#include "testsettingsmanager.h"

using Velnor::Test::TestSettingsManager;
using Velnor::Util::BaseSettingsManager;
using Velnor::Util::NamedSettingsManager;

// Both slots append the name to a log that several receivers share, so the order of the log is the
// order of the calls across objects.
class Receiver : public QObject
{
	Q_OBJECT

	const QString Name_;
	// A reference to the test's own list, which has to be declared before the receivers that write
	// to it.
	QStringList& Log_;
public:
	QVariantList Selected_;

	Receiver (const QString& name, QStringList& log)
	: Name_ { name }
	, Log_ { log }
	{
	}
public slots:
	void changed ()
	{
		Log_ << Name_;
	}

	// The value comes as the argument because a selected option is not stored as a property that
	// could be read back; selectCallbacks () checks that.
	void selected (const QVariant& value)
	{
		Log_ << Name_;
		Selected_ << value;
	}
};

/** Holds the settings thread inside a batch of the manager's until Open () is called. */
class HeldBatch
{
	TestSettingsManager& Manager_;
public:
	// The settings thread takes one permit for each settings object it makes for this manager, so
	// release (1) lets exactly one through.
	QSemaphore Gate_;
	// Gets a permit just before the thread blocks on the gate, so acquiring it proves that the
	// thread is inside a batch.
	QSemaphore Entered_;

	// The manager's pointers are plain fields that the settings thread reads, so attach while the
	// manager has nothing waiting to be written, as the tests do.
	explicit HeldBatch (TestSettingsManager& manager)
	: Manager_ { manager }
	{
		Manager_.Gate_ = &Gate_;
		Manager_.Entered_ = &Entered_;
	}

	// Detaches the gate before the semaphores go. The manager is declared first and outlives this
	// object, and its later writes must not block here. Entered_ can stay set, as MakeSettings ()
	// uses it only after finding a gate.
	~HeldBatch ()
	{
		Manager_.Gate_ = nullptr;
	}

	/** Changes name and waits until the settings thread is writing that change. */
	bool Hold (const char *name, const QVariant& value)
	{
		Manager_.setProperty (name, value);
		// The limit of ten seconds turns a thread that never arrives into a failed check instead
		// of a hang.
		return Entered_.tryAcquire (1, 10000);
	}

	void Open ()
	{
		// Many permits and not one: batches that come later make settings objects of their own and
		// must pass without stopping.
		Gate_.release (1000);
	}
};

class SettingsManagerTest : public QObject
{
	Q_OBJECT

	static QVariant Stored (const QString& app, const QString& key)
	{
		// A change is in the store only once the settings thread has written it, hence the flush.
		// The value is then read through a separate QSettings and not from the manager's property.
		BaseSettingsManager::FlushAllPendingWrites ();
		return TestSettingsManager::OpenStore (app)->value (key);
	}
private slots:
	void initTestCase ()
	{
		// The store names in namedManagerStore () rest on these two: "named" for the core and
		// "named_Dravik" for a component.
		QCoreApplication::setOrganizationName ("VelnorTest");
		QCoreApplication::setApplicationName ("named");
	}

	void propertyStoresItsDefault ()
	{
		TestSettingsManager manager { "propdefault" };
		QStringList log;
		Receiver receiver { "r", log };
		manager.RegisterObject ("Answer", &receiver, "changed");

		// Asking for an unset name sets it to the default, and that is a change like any other:
		// the receiver is called and 42 gets to the store.
		QCOMPARE (manager.Property ("Answer", 42).toInt (), 42);
		QCOMPARE (log, QStringList { "r" });
		QCOMPARE (Stored ("propdefault", "Answer").toInt (), 42);

		// Set already: no new change.
		QCOMPARE (manager.Property ("Answer", 7).toInt (), 42);
		QCOMPARE (log.size (), 1);

		// An invalid default sets nothing, so merely asking does not create the property.
		QVERIFY (!manager.Property ("Nothing", {}).isValid ());
		QVERIFY (!manager.dynamicPropertyNames ().contains ("Nothing"));
	}

	void changeCallbacksLastRegisteredFirst ()
	{
		TestSettingsManager manager { "order" };
		QStringList log;
		Receiver first { "first", log };
		Receiver second { "second", log };
		Receiver other { "other", log };
		manager.RegisterObject ("Key", &first, "changed");
		manager.RegisterObject ("Key", &second, "changed");
		// Registering for a list is the same as registering for each name in it. This receiver is
		// the last one for "Key", so it heads the log there, and it is the only one for "Other".
		manager.RegisterObject (QList<QByteArray> { "Other", "Key" }, &other, "changed");

		manager.setProperty ("Key", 1);
		QCOMPARE (log, (QStringList { "other", "second", "first" }));

		log.clear ();
		manager.setProperty ("Other", 1);
		QCOMPARE (log, QStringList { "other" });

		// The same pair twice is called twice.
		log.clear ();
		manager.RegisterObject ("Twice", &first, "changed");
		manager.RegisterObject ("Twice", &first, "changed");
		manager.setProperty ("Twice", true);
		QCOMPARE (log, (QStringList { "first", "first" }));
	}

	void missingSlotIsLoggedAndSkipped ()
	{
		TestSettingsManager manager { "missing" };
		QStringList log;
		Receiver good { "good", log };
		Receiver bad { "bad", log };
		manager.RegisterObject ("Key", &good, "changed");
		manager.RegisterObject ("Key", &bad, "noSuchSlot");

		// The bad slot name passes at registration and is reported at the call, so the message is
		// expected from here on. The bad receiver is registered last and tried first; "good" in
		// the log shows that the failure does not end the round.
		QTest::ignoreMessage (QtWarningMsg,
				QRegularExpression { "could not find method in the metaobject.*noSuchSlot" });
		manager.setProperty ("Key", 1);
		QCOMPARE (log, QStringList { "good" });
	}

	void selectCallbacks ()
	{
		TestSettingsManager manager { "select" };
		QStringList log;
		Receiver first { "first", log };
		Receiver second { "second", log };
		Receiver changeOnly { "changeOnly", log };
		manager.RegisterObject ("Mode", &first, "selected", BaseSettingsManager::SelectEvent);
		manager.RegisterObject ("Mode", &second, "selected",
				BaseSettingsManager::SelectEvent | BaseSettingsManager::ChangeEvent);
		manager.RegisterObject ("Mode", &changeOnly, "changed");

		manager.OptionSelected ("Mode", "fast");
		QCOMPARE (log, (QStringList { "second", "first" }));
		QCOMPARE (first.Selected_, QVariantList { "fast" });
		// Selecting an option is an event only: neither the property nor the store gets a value.
		QVERIFY (!manager.property ("Mode").isValid ());
		QVERIFY (!Stored ("select", "Mode").isValid ());

		// No flag registers nothing.
		log.clear ();
		Receiver none { "none", log };
		manager.RegisterObject ("Mode", &none, "changed", {});
		manager.OptionSelected ("Mode", "slow");
		QCOMPARE (log, (QStringList { "second", "first" }));
	}

	void initModeReportsButDoesNotWrite ()
	{
		TestSettingsManager manager { "initmode" };
		QStringList log;
		Receiver receiver { "r", log };
		manager.RegisterObject ({ "InGuard", "AfterGuard" }, &receiver, "changed");

		{
			const auto guard = manager.EnterInitMode ();
			// The guard holds no object: only its deleter counts.
			QVERIFY (guard.use_count () > 0);
			{
				// The nested call returns an empty pointer with no deleter to run, so leaving this
				// scope does not end init mode: "InGuard" is set after it and is still not
				// written.
				const auto nested = manager.EnterInitMode ();
				QCOMPARE (nested.use_count (), 0);
			}
			manager.setProperty ("InGuard", "x");
		}
		// Init mode holds back the write alone; the registered callback and PropertyChanged () run
		// as usual.
		QCOMPARE (log, QStringList { "r" });
		QVERIFY (manager.Changed_.contains ("InGuard"));
		QVERIFY (!Stored ("initmode", "InGuard").isValid ());

		manager.setProperty ("AfterGuard", "y");
		QCOMPARE (Stored ("initmode", "AfterGuard").toString (), QString { "y" });
	}

	void initLoadsKeys_data ()
	{
		QTest::addColumn<bool> ("loadAll");
		QTest::addColumn<QByteArrayList> ("expected");
		// A key inside a group is loaded only on request, and then its full path, "Group/Inner",
		// is the property name.
		QTest::newRow ("top-level") << false << QByteArrayList { "Top" };
		QTest::newRow ("all") << true << QByteArrayList { "Group/Inner", "Top" };
	}

	void initLoadsKeys ()
	{
		QFETCH (bool, loadAll);
		QFETCH (QByteArrayList, expected);

		const QString app = "loadkeys";
		{
			// Filled before the manager is made, because TestSettingsManager loads in its
			// constructor.
			const auto store = TestSettingsManager::OpenStore (app);
			store->setValue ("Top", 1);
			store->setValue ("Group/Inner", 2);
		}

		QStringList log;
		TestSettingsManager manager { app, loadAll };
		auto names = manager.dynamicPropertyNames ();
		std::sort (names.begin (), names.end ());
		QCOMPARE (names, expected);
		// Loading takes one settings object, made on the manager's own thread; the settings thread
		// has no part in it.
		QCOMPARE (manager.Made_.load (), 1);
		QCOMPARE (manager.MadeOnOtherThreads_.load (), 0);
	}

	void initAnnouncesLoadedValuesOnce ()
	{
		const QString app = "announce";
		{
			const auto store = TestSettingsManager::OpenStore (app);
			store->setValue ("Top", 1);
			store->setValue ("objectName", "named");
		}

		TestSettingsManager manager { app };
		QCOMPARE (manager.property ("Top").toInt (), 1);
		// Loading reports through PropertyChanged () as well. The override is reached because Init
		// () is called from the derived constructor and not from the base one.
		QVERIFY (manager.Changed_.contains ("Top"));
		// A key naming a declared property sets it, not a dynamic one of the same name.
		QCOMPARE (manager.objectName (), QString { "named" });
		QVERIFY (!manager.dynamicPropertyNames ().contains ("objectName"));

		// Loading again updates what is there and adds what is new, each name once.
		TestSettingsManager::OpenStore (app)->setValue ("Top", 5);
		TestSettingsManager::OpenStore (app)->setValue ("New", 7);
		manager.Init ();
		QCOMPARE (manager.property ("Top").toInt (), 5);
		QCOMPARE (manager.property ("New").toInt (), 7);
		const auto& names = manager.dynamicPropertyNames ();
		QCOMPARE (names.count ("Top"), 1);
		QCOMPARE (names.count ("New"), 1);
	}

	void kindsSurviveFreshInit ()
	{
		const QString app = "kinds";
		{
			// The destructor flushes, so the second manager below loads what was really stored.
			TestSettingsManager manager { app };
			manager.setProperty ("Bool", true);
			manager.setProperty ("Int", -17);
			manager.setProperty ("Double", 2.5);
			// In INI-style stores a bare comma separates list entries, so this text shows whether
			// a string comes back as one string.
			manager.setProperty ("String", "text, with comma");
			manager.setProperty ("List", QStringList { "a", "b c" });
		}

		TestSettingsManager manager { app };
		// Each default differs from the stored value, so a value that was not loaded would show up
		// as its default.
		QCOMPARE (manager.Property ("Bool", false).toBool (), true);
		QCOMPARE (manager.Property ("Int", 0).toInt (), -17);
		QCOMPARE (manager.Property ("Double", 0.).toDouble (), 2.5);
		QCOMPARE (manager.Property ("String", {}).toString (), QString { "text, with comma" });
		QCOMPARE (manager.Property ("List", {}).toStringList (), (QStringList { "a", "b c" }));
	}

	void destroyedObjectsAreSkippedAndCleanedUp ()
	{
		TestSettingsManager manager { "cleanup" };
		QStringList log;
		Receiver first { "first", log };
		std::vector<std::unique_ptr<Receiver>> doomed;
		for (int i = 0; i < 10; ++i)
		{
			doomed.push_back (std::make_unique<Receiver> ("doomed", log));
			manager.RegisterObject ({ "Key", "Sel" }, doomed.back ().get (), "selected",
					BaseSettingsManager::ChangeEvent | BaseSettingsManager::SelectEvent);
		}
		Receiver last { "last", log };
		manager.RegisterObject ("Key", &last, "changed");

		// All ten are destroyed while still registered for both names; the calls below have to
		// pass over their entries and still reach the live one.
		doomed.clear ();

		manager.setProperty ("Key", 1);
		manager.OptionSelected ("Sel", 1);
		QCOMPARE (log, QStringList { "last" });

		// After the clean-up the live entries keep their order and nothing dead remains.
		QTest::qWait (250);
		log.clear ();
		// Registered after the clean-up and called before "last": a new entry still goes ahead of
		// those that survived.
		manager.RegisterObject ("Key", &first, "changed");
		manager.setProperty ("Key", 2);
		QCOMPARE (log, (QStringList { "first", "last" }));
	}

	void nonPropertyEventsAreRefused ()
	{
		TestSettingsManager manager { "events" };
		QTimerEvent timer { 1 };
		// sendEvent () returns what the manager's event () returned, so false means that the event
		// was left unhandled.
		QVERIFY (!QCoreApplication::sendEvent (&manager, &timer));
		QEvent user { QEvent::User };
		QVERIFY (!QCoreApplication::sendEvent (&manager, &user));
	}

	void burstIsWrittenAsOneBatch ()
	{
		const QString app = "burst";
		TestSettingsManager manager { app };
		HeldBatch held { manager };

		// The settings thread takes the first change and blocks while writing it.
		QVERIFY (held.Hold ("First", 0));

		TestSettingsManager other { "burstother" };
		// Forgets the object made while loading, so that only those made for the burst are
		// counted.
		other.Made_ = 0;

		const int count = 500;
		for (int i = 0; i < count; ++i)
		{
			// Ten rounds over fifty keys: key k gets k, then 50 + k, up to 450 + k. Only that last
			// value must be in the store, which is count - 50 + k in the check below.
			manager.setProperty ("Key" + QByteArray::number (i % 50), i);
			other.setProperty ("Other", i);
		}

		// The object for "First" was counted before the thread blocked, so clearing the count here
		// leaves only what the next batch makes.
		manager.Made_ = 0;
		held.Open ();
		BaseSettingsManager::FlushAllPendingWrites ();

		// One settings object for the batch in progress, one per manager for the burst.
		QCOMPARE (manager.Made_.load (), 1);
		QCOMPARE (other.Made_.load (), 1);
		QCOMPARE (TestSettingsManager::OpenStore ("burstother")->value ("Other").toInt (), count - 1);
		const auto store = TestSettingsManager::OpenStore (app);
		for (int k = 0; k < 50; ++k)
			QCOMPARE (store->value ("Key" + QString::number (k)).toInt (), count - 50 + k);
	}

	void flushWritesSynchronously ()
	{
		const QString app = "flush";
		TestSettingsManager manager { app };
		HeldBatch held { manager };

		QVERIFY (held.Hold ("A", 1));
		// "A" changes again while its value 1 is being written; the flush must deliver the 2 and
		// not take the key as done.
		manager.setProperty ("A", 2);
		manager.setProperty ("B", "b");

		// Opened before the flush, because this thread is the one holding the gate: a flush that
		// waits for the batch in progress would never return.
		held.Open ();
		manager.FlushPendingWrites ();

		const auto store = TestSettingsManager::OpenStore (app);
		QCOMPARE (store->value ("A").toInt (), 2);
		QCOMPARE (store->value ("B").toString (), QString { "b" });
	}

	void destroyedManagerIsNeverWritten ()
	{
		const QString app = "destroyed";
		TestSettingsManager keeper { "destroyedkeeper" };
		HeldBatch held { keeper };
		QVERIFY (held.Hold ("Hold", 1));

		// The destructor waits for the batch in progress, so open the gate from elsewhere.
		std::thread opener { [&held] { QThread::msleep (100); held.Open (); } };
		{
			TestSettingsManager doomed { app };
			// Without the flush in TestSettingsManager's destructor, the change is still pending
			// when the base class is destroyed. The thread is held in the keeper's batch meanwhile
			// and cannot write it first.
			doomed.FlushOnDestroy_ = false;
			doomed.setProperty ("Lost", 1);
			QTest::ignoreMessage (QtWarningMsg,
					QRegularExpression { "destroyed with unwritten settings.* 1$" });
		}
		// Joined while held still exists, as the other thread uses it by reference.
		opener.join ();

		// Gives any entry left behind for the dead manager its chance to be written, so that the
		// next check would catch it.
		BaseSettingsManager::FlushAllPendingWrites ();
		QVERIFY (!TestSettingsManager::OpenStore (app)->contains ("Lost"));
		QCOMPARE (TestSettingsManager::OpenStore ("destroyedkeeper")->value ("Hold").toInt (), 1);
	}

	void namedManagerStore_data ()
	{
		QTest::addColumn<QString> ("component");
		QTest::addColumn<QString> ("store");
		// An empty component stands for the core, whose store is the application name alone;
		// otherwise an underscore and the component follow.
		QTest::newRow ("core") << QString {} << "named";
		QTest::newRow ("component") << "Dravik" << "named_Dravik";
	}

	void namedManagerStore ()
	{
		QFETCH (QString, component);
		QFETCH (QString, store);

		QCOMPARE (NamedSettingsManager::GetStoreName (component), store);
		{
			// The reference keeps the temporary pointer alive to the end of the block, where the
			// settings object is destroyed before the manager loads.
			const auto& settings = TestSettingsManager::OpenStore (store);
			settings->setValue ("Loaded", "yes");
			settings->setValue ("Group/Inner", 1);
		}
		{
			NamedSettingsManager manager { component };
			QCOMPARE (manager.dynamicPropertyNames (), QByteArrayList { "Loaded" });
			QCOMPARE (manager.GetSettings ()->organizationName (), QString { "VelnorTest" });
			QCOMPARE (manager.GetSettings ()->applicationName (), store);
			// Written by the destructor, with no flush asked for.
			manager.setProperty ("Written", 5);
		}
		QCOMPARE (TestSettingsManager::OpenStore (store)->value ("Written").toInt (), 5);

		// With true as the second argument the grouped key is loaded too, next to the one the
		// first manager wrote.
		NamedSettingsManager all { component, true };
		auto names = all.dynamicPropertyNames ();
		std::sort (names.begin (), names.end ());
		QCOMPARE (names, (QByteArrayList { "Group/Inner", "Loaded", "Written" }));
	}

	void namedManagerDestroyedDuringItsBatch ()
	{
		// A batch writes the managers in the order of their addresses: the keeper first,
		// holding the batch while the named manager's writes wait in it.
		struct Managers
		{
			TestSettingsManager Keeper_ { "namedkeeper" };
			// Optional, so that it can be destroyed at a chosen moment, yet inside the struct,
			// where members lie in the order of their declaration and this one is above the
			// keeper.
			std::optional<NamedSettingsManager> Named_;
		} managers;
		managers.Named_.emplace ("Doomed");
		// The whole test rests on this order: were it reversed, the named manager would be written
		// before the gate stopped the batch.
		QVERIFY (std::less<const void*> {} (&managers.Keeper_, &*managers.Named_));

		HeldBatch held { managers.Keeper_ };
		QVERIFY (held.Hold ("First", 1));
		// Gives the keeper a share in the next batch too, so that the gate stops it again before
		// the named manager's turn.
		managers.Keeper_.setProperty ("Second", 2);
		for (int i = 0; i < 100; ++i)
			managers.Named_->setProperty ("Key", i);

		// Let the first batch through and hold the next one, which has the named manager's.
		held.Gate_.release (1);
		QVERIFY (held.Entered_.tryAcquire (1, 10000));

		// The destructor waits for that batch, so open the gate from elsewhere.
		std::thread opener { [&held] { QThread::msleep (100); held.Open (); } };
		managers.Named_.reset ();
		opener.join ();

		// Destruction in the middle of a batch loses nothing: the last of the hundred values is in
		// the store.
		QCOMPARE (TestSettingsManager::OpenStore ("named_Doomed")->value ("Key").toInt (), 99);
		QCOMPARE (TestSettingsManager::OpenStore ("namedkeeper")->value ("Second").toInt (), 2);
	}

	void releaseWritesEveryProperty ()
	{
		const QString app = "release";
		TestSettingsManager manager { app };
		{
			// A property set in init mode queues no write, so if it is in the store at the end,
			// Release () put it there.
			const auto guard = manager.EnterInitMode ();
			manager.setProperty ("Quiet", "q");
		}
		manager.Release ();
		QCOMPARE (TestSettingsManager::OpenStore (app)->value ("Quiet").toString (), QString { "q" });
	}

	// A key the manager only loaded is another writer's to change: the write at release
	// keeps what that writer stored, and writes what the manager set.
	void releaseKeepsWhatOthersWrote ()
	{
		const QString app = "releaseothers";
		{
			const auto& store = TestSettingsManager::OpenStore (app);
			store->setValue ("Theirs", "loaded");
			store->setValue ("Ours", "loaded");
		}
		TestSettingsManager manager { app };
		QCOMPARE (manager.property ("Theirs").toString (), QString { "loaded" });

		// Changes the store behind the manager's back, whose own property came from the earlier
		// load.
		TestSettingsManager::OpenStore (app)->setValue ("Theirs", "written by another");
		manager.setProperty ("Ours", "set");
		{
			const auto guard = manager.EnterInitMode ();
			// Set in init mode but still set by the manager and not loaded, so the release has to
			// write it.
			manager.setProperty ("Quiet", "q");
		}
		manager.Release ();

		const auto& store = TestSettingsManager::OpenStore (app);
		QCOMPARE (store->value ("Theirs").toString (), QString { "written by another" });
		QCOMPARE (store->value ("Ours").toString (), QString { "set" });
		QCOMPARE (store->value ("Quiet").toString (), QString { "q" });
	}
};

QTEST_GUILESS_MAIN (SettingsManagerTest)
#include "settingsmanagertest.moc"
