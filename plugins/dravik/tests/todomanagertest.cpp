/*
 * Checks what the to-do manager builds and how signals leave it: it owns a storage and a model, a
 * notifier hangs below the storage, and entities go from the notifier through the manager and, for
 * the default manager, through the core. The time is fixed and the first test's timer is fired by
 * hand, so no test waits for a due date.
 */
#include <memory>
#include <QtTest>
#include <QSettings>
#include <plugins/dravik/core.h>
#include <plugins/dravik/notifications/notificationsmanager.h>
#include <plugins/dravik/storage/storagemodel.h>
#include <plugins/dravik/todomanager.h>
#include <plugins/dravik/storage/todostorage.h>
#include "dravikfixture.h"
#include "manualtimerseam.h"

using namespace Velnor;
using namespace Velnor::Dravik;
using namespace Velnor::Dravik::Test;

namespace
{
	const QString Context = "ManagerTest";

	// Saves through a storage that is gone on return, so a manager made afterwards can only get
	// the task from the settings file.
	void Plant (const QString& title, const QDateTime& due)
	{
		TodoStorage storage { Context };
		const auto item = std::make_shared<TodoItem> ();
		item->SetTitle (title);
		item->SetDue (due);
		storage.AddItem (item);
	}
}

class TodoManagerTest : public QObject
{
	Q_OBJECT

	std::unique_ptr<ProxyGuard> Proxy_;
	std::unique_ptr<FixedClock> Clock_;
private slots:
	void initTestCase ()
	{
		SetApplicationNames ();
	}

	void init ()
	{
		QSettings { QSettings::IniFormat, QSettings::UserScope, "Morvane", "Velnor_Dravik_" + Context }.clear ();
		Proxy_ = std::make_unique<ProxyGuard> ();
		// Must be set before a test plants a task, as due times are counted from this noon.
		Clock_ = std::make_unique<FixedClock> (QDateTime { { 2026, 5, 4 }, { 12, 0, 0 } });
	}

	void cleanup ()
	{
		Clock_.reset ();
		Proxy_.reset ();
	}

	// The saved tasks are loaded, shown and watched from the start.
	void ownsStorageModelAndNotifier ()
	{
		Plant ("Saved", Clock_->Now ().addSecs (30));

		const auto timer = std::make_shared<ManualTimerSeam::State> ();
		QObject owner;
		// The manager takes the timer seam over, while the test keeps the shared state to read the
		// interval and fire it.
		const auto manager = new TodoManager { Context, &owner, std::make_unique<ManualTimerSeam> (timer) };
		QCOMPARE (manager->parent (), &owner);

		const auto storage = manager->GetTodoStorage ();
		const auto model = manager->GetTodoModel ();
		QCOMPARE (storage->parent (), manager);
		// Qualified because the model's own parent, which takes an index, hides the one of
		// QObject.
		QCOMPARE (model->QObject::parent (), manager);
		QCOMPARE (storage->GetNumItems (), 1);
		QCOMPARE (model->rowCount (), 1);
		QCOMPARE (model->index (0, StorageModel::Title).data ().toString (), QString { "Saved" });

		// Direct children only, so this and the next check tell whether the notifier sits under
		// the storage or under the manager.
		const auto notifiers = storage->findChildren<NotificationsManager*> (QString {}, Qt::FindDirectChildrenOnly);
		QCOMPARE (notifiers.size (), 1);
		QVERIFY (manager->findChildren<NotificationsManager*> (QString {}, Qt::FindDirectChildrenOnly).isEmpty ());
		QVERIFY (timer->Active_);
		// The task is due 30 seconds after the fixed time, hence 30 * 1000 milliseconds.
		QCOMPARE (timer->Msecs_, 30000);

		// A task added later is shown at once.
		const auto added = std::make_shared<TodoItem> ();
		added->SetTitle ("Added");
		storage->AddItem (added);
		QCOMPARE (model->rowCount (), 2);

		// The notifier's entity leaves through the manager.
		QSignalSpy entities { manager, &TodoManager::gotEntity };
		timer->Fire ();
		QCOMPARE (entities.size (), 1);
		const auto& entity = entities.at (0).at (0).value<Entity> ();
		QCOMPARE (entity.Mime_, QString { "x-velnor/notification" });
		QCOMPARE (entity.Additional_ ["Text"].toString (), QString { "Saved is due now!" });
	}

	// The plug-in's one manager is that of the context "Default"; Core passes its entities on.
	void coreRelaysDefaultManager ()
	{
		auto& core = Core::Instance ();
		const auto manager = core.GetTodoManager ();
		QVERIFY (manager);
		QCOMPARE (manager, core.GetTodoManager ());
		QCOMPARE (manager->parent (), &core);

		const auto storage = manager->GetTodoStorage ();
		const auto item = std::make_shared<TodoItem> ();
		item->SetTitle ("In the default context");
		storage->AddItem (item);
		// A second storage with the same context reads the task from the settings, which proves
		// both the context's name and that the task was already written.
		QCOMPARE (TodoStorage { "Default" }.GetItemByID (item->GetID ())->GetTitle (), item->GetTitle ());
		// init clears the test's own context but not "Default", so the test takes its task out
		// again.
		storage->RemoveItem (item->GetID ());

		QSignalSpy relayed { &core, &Core::gotEntity };
		Entity entity;
		entity.Mime_ = "x-velnor/notification";
		entity.Payload_ = "Dravik";
		emit manager->gotEntity (entity);
		QCOMPARE (relayed.size (), 1);
		QCOMPARE (relayed.at (0).at (0).value<Entity> ().Payload_.toString (), QString { "Dravik" });
	}
};

QTEST_MAIN (TodoManagerTest)
#include "todomanagertest.moc"
