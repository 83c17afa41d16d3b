/*
 * Builds the storage, the tree model and the notifier of a context and joins them. Model and
 * notifier are given the same storage, which therefore has to be constructed before the notifier.
 */
#include "todomanager.h"
#include "notifications/notificationsmanager.h"
#include "storage/storagemodel.h"
#include "notifications/timerseam.h"
#include "storage/todostorage.h"

namespace Velnor::Dravik
{
	TodoManager::TodoManager (const QString& context, QObject *parent, std::unique_ptr<TimerSeam> timer)
	: QObject { parent }
	, Context_ { context }
	, Storage_ { new TodoStorage { context, this } }
	, Model_ { new StorageModel { this } }
	// The notifier is the storage's child: it goes before the storage does.
	, Notifications_ { new NotificationsManager { Storage_, std::move (timer) } }
	{
		Model_->SetStorage (Storage_);

		// Signal to signal: an entity from the notifier is emitted again without a slot between.
		connect (Notifications_,
				&NotificationsManager::gotEntity,
				this,
				&TodoManager::gotEntity);
	}

	TodoStorage* TodoManager::GetTodoStorage () const
	{
		return Storage_;
	}

	StorageModel* TodoManager::GetTodoModel () const
	{
		return Model_;
	}
}
