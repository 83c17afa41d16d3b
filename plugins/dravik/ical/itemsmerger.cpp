#include "itemsmerger.h"
#include <QHash>
#include <QSet>
#include <QtDebug>
#include <util/util/signature.h>
#include "storage/todostorage.h"

namespace Velnor::Dravik
{
	namespace
	{
		// The current tasks by id and by title (the first of a title), and the ids the
		// storage holds, so that each imported task is matched without a walk.
		class Matcher
		{
			QHash<QString, TodoItem_ptr> ByID_;
			QHash<QString, TodoItem_ptr> ByTitle_;
			QSet<QString> StoredIDs_;
		public:
			explicit Matcher (const QList<TodoItem_ptr>& current)
			{
				for (const auto& item : current)
				{
					ByID_.insert (item->GetID (), item);
					if (!ByTitle_.contains (item->GetTitle ()))
						ByTitle_.insert (item->GetTitle (), item);
					StoredIDs_.insert (item->GetID ());
				}
			}

			TodoItem_ptr FindMatch (const TodoItem_ptr& item, bool& byId) const
			{
				if (const auto& match = ByID_.value (item->GetID ()))
				{
					byId = true;
					return match;
				}
				byId = false;
				return ByTitle_.value (item->GetTitle ());
			}

			void Add (TodoStorage& storage, const TodoItem_ptr& item)
			{
				if (StoredIDs_.contains (item->GetID ()))
				{
					qWarning () << VELNOR_FUNC_INFO
							<< "skipping an id added already"
							<< item->GetID ();
					return;
				}
				StoredIDs_.insert (item->GetID ());
				storage.AddItem (item);
			}
		};

		// The file carries no dependencies: the current task keeps its own.
		void Rewrite (TodoStorage& storage, const TodoItem_ptr& current, const TodoItem_ptr& item)
		{
			// The storage keeps the pointer it is given: it must not be the snapshot's.
			const auto updated = current->Clone ();
			updated->CopyFrom (item);
			updated->SetDeps (current->GetDeps ());
			storage.UpdateItem (updated);
		}
	}

	void MergeItems (TodoStorage& storage, const QList<TodoItem_ptr>& imported, const MergeOptions& options)
	{
		Matcher matcher { storage.GetAllItems () };
		for (const auto& item : imported)
		{
			bool byId = false;
			const auto& match = matcher.FindMatch (item, byId);
			if (!match)
				matcher.Add (storage, item);
			else if (!byId && options.SameTitle_ == MergeOptions::LeaveDistinct)
				matcher.Add (storage, item);
			else if (options.Priority_ == MergeOptions::Imported)
				Rewrite (storage, match, item);
		}
	}
}
