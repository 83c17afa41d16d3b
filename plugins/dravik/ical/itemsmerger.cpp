#include "itemsmerger.h"
#include <QtDebug>
#include <util/util/signature.h>
#include "todostorage.h"

namespace Velnor::Dravik
{
	namespace
	{
		TodoItem_ptr FindMatch (const QList<TodoItem_ptr>& current, const TodoItem_ptr& item, bool& byId)
		{
			for (const auto& candidate : current)
				if (candidate->GetID () == item->GetID ())
				{
					byId = true;
					return candidate;
				}

			byId = false;
			for (const auto& candidate : current)
				if (candidate->GetTitle () == item->GetTitle ())
					return candidate;
			return {};
		}

		// The file carries no dependencies: the current task keeps its own.
		void Rewrite (TodoStorage& storage, const TodoItem_ptr& current, const TodoItem_ptr& item)
		{
			// The storage keeps the pointer it is given: it must not be the snapshot's.
			const auto updated = current->Clone ();
			updated->CopyFrom (item);
			updated->SetDeps (current->GetDeps ());
			storage.UpdateItem (updated);
		}

		void Add (TodoStorage& storage, const TodoItem_ptr& item)
		{
			if (storage.FindItem (item->GetID ()) != -1)
			{
				qWarning () << VELNOR_FUNC_INFO
						<< "skipping an id added already"
						<< item->GetID ();
				return;
			}
			storage.AddItem (item);
		}
	}

	void MergeItems (TodoStorage& storage, const QList<TodoItem_ptr>& imported, const MergeOptions& options)
	{
		const auto& current = storage.GetAllItems ();
		for (const auto& item : imported)
		{
			bool byId = false;
			const auto& match = FindMatch (current, item, byId);
			if (!match)
				Add (storage, item);
			else if (!byId && options.SameTitle_ == MergeOptions::LeaveDistinct)
				Add (storage, item);
			else if (options.Priority_ == MergeOptions::Imported)
				Rewrite (storage, match, item);
		}
	}
}
