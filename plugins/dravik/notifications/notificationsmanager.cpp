#include "notificationsmanager.h"
#include <interfaces/pz/constants.h>
#include <interfaces/pz/entityfields.h>
#include <util/xpc/util.h>
#include "storage/clock.h"
#include "timerseam.h"
#include "storage/todostorage.h"

namespace Velnor::Dravik
{
	NotificationsManager::NotificationsManager (TodoStorage *storage, std::unique_ptr<TimerSeam> timer)
	: QObject { storage }
	, Storage_ { storage }
	, Timer_ { timer ? std::move (timer) : std::make_unique<QtTimerSeam> (this) }
	{
		Timer_->SetTimeoutHandler ([this] { handleTimer (); });

		// A new task can only be nearer than the one aimed at: the others are not looked at again.
		connect (Storage_, &TodoStorage::itemAdded, this, &NotificationsManager::handleItemAdded);
		connect (Storage_, &TodoStorage::itemUpdated, this, &NotificationsManager::readjustTimer);
		// Once the removed task has left the list, so that it is not chosen again.
		connect (Storage_, &TodoStorage::itemRemovalComplete, this, &NotificationsManager::readjustTimer);

		readjustTimer ();
	}

	NotificationsManager::~NotificationsManager () = default;

	void NotificationsManager::readjustTimer ()
	{
		DueItem_.reset ();
		Timer_->Stop ();

		QDateTime nearest;
		const auto& now = Now ();
		for (int i = 0, size = Storage_->GetNumItems (); i < size; ++i)
		{
			const auto item = Storage_->GetItemAt (i);
			const auto& due = item->GetDue ();
			if (nearest.isValid () && due >= nearest)
				continue;
			if (due.isValid () && now < due)
			{
				nearest = due;
				DueItem_ = item;
			}
		}

		if (DueItem_)
			Aim (now);
	}

	void NotificationsManager::handleItemAdded (int index)
	{
		const auto item = Storage_->GetItemAt (index);
		if (!item)
			return;

		// As the full walk would choose: a later due time, or an equal one of a task
		// further down the list, keeps the one aimed at.
		const auto& due = item->GetDue ();
		const auto& now = Now ();
		if (!due.isValid () || now >= due || (DueItem_ && DueItem_->GetDue () <= due))
			return;

		Timer_->Stop ();
		DueItem_ = item;
		Aim (now);
	}

	void NotificationsManager::Aim (const QDateTime& now)
	{
		const auto secs = now.secsTo (DueItem_->GetDue ());
		if (secs <= MaxTimerSecs)
			Timer_->Start (static_cast<int> (secs) * 1000);
		else
			Timer_->CallLater (RecheckMsecs, this, [this] { readjustTimer (); });
	}

	void NotificationsManager::handleTimer ()
	{
		if (!DueItem_)
			return;

		const auto& text = tr ("%1 is due now!").arg (DueItem_->GetTitle ());
		auto e = Util::MakeNotification ("Dravik", text, PriorityInfo);
		e.Additional_ [PZ::EntityKeySenderID] = "org.Velnor.Dravik";
		e.Additional_ [PZ::EntityKeyEventCategory] = PZ::CategoryOrganizer;
		e.Additional_ [PZ::EntityKeyEventID] = "org.VN.Plugins.Dravik.EventDue/" + DueItem_->GetID ();
		e.Additional_ [PZ::EntityKeyVisualPath] = QStringList { DueItem_->GetTitle () };
		e.Additional_ [PZ::EntityKeyEventType] = PZ::TypeOrganizerEventDue;
		e.Additional_ [PZ::EntityKeyFullText] = text;
		e.Additional_ [PZ::EntityKeyExtendedText] = text;
		e.Additional_ [PZ::EntityKeyCount] = 1;
		emit gotEntity (e);

		Timer_->CallLater (AfterNotifyMsecs, this, [this] { readjustTimer (); });
	}
}
