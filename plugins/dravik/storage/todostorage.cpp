/*
 * Keeps the ordered items in memory and mirrors them to a settings array, where list index i is
 * stored as group i + 1. The constructor loads the list; after that a change emits its signals
 * around the edit of the list and then writes the entries it touched. Entries that cannot be
 * decoded are held in a second list and stored behind the items. Their place depends on the number
 * of items, so SaveItems writes them again on each call.
 */
#include "todostorage.h"
#include <util/util/settingsarray.h>
#include <util/util/settingsformat.h>
#include <util/util/signature.h>
#include <QCoreApplication>
#include <QtDebug>

namespace Velnor::Dravik
{
	TodoStorage::TodoStorage (const QString& context, QObject *parent)
	: TodoStorage { context, Util::GetIniSettingsFormat (), parent }
	{
	}

	// The store's name is built from the application's names, so QCoreApplication must have them
	// set before a storage is created. A context of "x" adds "_Dravik_x" to the application name.
	TodoStorage::TodoStorage (const QString& context, QSettings::Format format, QObject *parent)
	: QObject { parent }
	, Context_ { context }
	, Settings_ { format, QSettings::UserScope,
			QCoreApplication::organizationName (),
			QCoreApplication::applicationName () + "_Dravik_" + context }
	{
		// Nothing can be connected to this object yet, so the signals Load emits reach no
		// receiver; a model has to read the items already present.
		Load ();
	}

	int TodoStorage::GetNumItems () const
	{
		return Items_.size ();
	}

	// Linear search that stops at the first match, so ids must be unique for lookups to reach the
	// right item.
	int TodoStorage::FindItem (const QString& id) const
	{
		for (int i = 0; i < Items_.size (); ++i)
			if (Items_.at (i)->GetID () == id)
				return i;
		return -1;
	}

	TodoItem_ptr TodoStorage::GetItemAt (int index) const
	{
		if (index < 0 || index >= Items_.size ())
		{
			qWarning () << VELNOR_FUNC_INFO
					<< "index out of range"
					<< index
					<< Items_.size ();
			return {};
		}
		return Items_.at (index)->Clone ();
	}

	TodoItem_ptr TodoStorage::GetItemByID (const QString& id) const
	{
		const auto idx = FindItem (id);
		return idx >= 0 ? Items_.at (idx)->Clone () : TodoItem_ptr {};
	}

	QList<TodoItem_ptr> TodoStorage::GetAllItems () const
	{
		QList<TodoItem_ptr> result;
		for (const auto& item : Items_)
			result << item->Clone ();
		return result;
	}

	void TodoStorage::AddItem (const TodoItem_ptr& item)
	{
		if (!item)
		{
			qWarning () << VELNOR_FUNC_INFO
					<< "null item";
			return;
		}

		// The old size is the new item's index: with 3 items it is 3. The pointer itself is
		// stored, not a clone, so a caller that changes the item later changes the list without a
		// signal.
		const auto index = Items_.size ();
		emit itemAboutToBeAdded (index);
		Items_ << item;
		SaveItem (index);
		emit itemAdded (index);
	}

	void TodoStorage::UpdateItem (const TodoItem_ptr& item)
	{
		UpdateItem (item, {}, {});
	}

	void TodoStorage::UpdateItem (const TodoItem_ptr& item, const Action_f& before, const Action_f& after)
	{
		if (!item)
			return;

		const auto index = FindItem (item->GetID ());
		if (index == -1)
			return;

		// Must come before the replacement, as it compares the new item with the one still stored.
		emit itemDiffGenerated (item->GetID (), item->DiffWith (Items_.at (index)));
		if (before)
			before ();
		// The item is replaced in place, so the indices captured by the callbacks stay right.
		Items_ [index] = item;
		if (after)
			after ();
		emit itemUpdated (index);
		SaveItem (index);
	}

	void TodoStorage::AddDependency (const QString& id, const QString& depId)
	{
		if (depId.isEmpty ())
		{
			qWarning () << VELNOR_FUNC_INFO
					<< "cannot add an empty dep ID";
			return;
		}

		const auto item = GetItemByID (id);
		if (!item)
		{
			qWarning () << VELNOR_FUNC_INFO
					<< "cannot find item"
					<< id;
			return;
		}

		// This is a clone, so the stored item still has its old deps when the "about to" signal
		// goes out.
		item->AddDep (depId);
		const auto itemIdx = FindItem (id);
		// AddDep appends, so the new dep has the last position: 2 when there were two before.
		const auto depIdx = item->GetDeps ().size () - 1;
		UpdateItem (item,
				[=] { emit itemDepAboutToBeAdded (itemIdx, depIdx); },
				[=] { emit itemDepAdded (itemIdx, depIdx); });
	}

	void TodoStorage::RemoveItem (const QString& id)
	{
		const auto idx = FindItem (id);
		if (idx == -1)
			return;

		// Deps naming the item are taken out while it is still in the list. UpdateItem keeps the
		// length and order of the list, so neither i nor idx goes stale.
		for (int i = 0; i < Items_.size (); ++i)
		{
			const auto item = Items_.at (i)->Clone ();
			auto deps = item->GetDeps ();
			const auto pos = deps.indexOf (id);
			if (pos == -1)
				continue;

			deps.removeAt (pos);
			item->SetDeps (deps);
			UpdateItem (item,
					[=] { emit itemDepAboutToBeRemoved (i, pos); },
					[=] { emit itemDepRemoved (i, pos); });
		}

		emit itemRemoved (idx);
		Items_.removeAt (idx);
		emit itemRemovalComplete (idx);

		// The items behind the removed one now have an index one lower, so their entries are
		// written again: removing index 1 of 4 items saves indices 1 and 2. If the last item went,
		// the list is empty, but the call still stores the new size.
		QList<int> moved;
		for (int i = idx; i < Items_.size (); ++i)
			moved << i;
		SaveItems (moved);
	}

	void TodoStorage::Load ()
	{
		Items_.clear ();
		Unreadable_.clear ();

		Settings_.beginGroup ("Items");
		// Only the entries the store holds are walked, whatever size it announces.
		const auto& present = Util::GetStoredArrayIndices (Settings_, "List");
		const auto& storedSize = Settings_.value ("List/size");
		Settings_.beginGroup ("List");

		// Entry i must hold the item at list index i, the unreadable entries following,
		// and the size must count them: else the next save would overwrite an entry.
		bool rewrite = storedSize.isValid () ?
				storedSize.toString () != QString::number (present.size ()) :
				!present.isEmpty ();
		QStringList reasons;
		for (int i = 0; i < present.size (); ++i)
		{
			// QSettings numbers the groups of an array from 1, while the indices here start at 0.
			Settings_.beginGroup (QString::number (present.at (i) + 1));
			rewrite = rewrite || present.at (i) != i;

			QString error;
			if (const auto item = TodoItem::Deserialize (Settings_.value ("Item").toByteArray (), &error))
			{
				// A readable item behind an unreadable entry has to move ahead of it: good, bad,
				// good becomes good, good, bad.
				rewrite = rewrite || !Unreadable_.isEmpty ();
				const auto index = Items_.size ();
				emit itemAboutToBeAdded (index);
				Items_ << item;
				emit itemAdded (index);
			}
			else
			{
				QVariantMap entry;
				for (const auto& key : Settings_.allKeys ())
					entry [key] = Settings_.value (key);
				Unreadable_ << entry;
				reasons << QString { "%1 (%2)" }.arg (present.at (i)).arg (error);
			}
			Settings_.endGroup ();
		}
		Settings_.endGroup ();
		Settings_.endGroup ();

		if (!reasons.isEmpty ())
			qWarning () << VELNOR_FUNC_INFO
					<< "keeping the entries that cannot be read as they are:"
					<< reasons.join (", ").toUtf8 ().constData ();

		// Both groups must be closed by now, since SaveItems opens "Items" itself and would
		// otherwise write to a nested path.
		if (rewrite)
		{
			QList<int> all;
			for (int i = 0; i < Items_.size (); ++i)
				all << i;
			SaveItems (all);
		}
	}

	void TodoStorage::SaveItem (int index)
	{
		SaveItems ({ index });
	}

	void TodoStorage::SaveItems (const QList<int>& indices)
	{
		Settings_.beginGroup ("Items");
		// With 3 items and 2 unreadable entries the size is 5, and the unreadable ones take
		// indices 3 and 4.
		Settings_.beginWriteArray ("List", Items_.size () + Unreadable_.size ());
		for (const auto index : indices)
		{
			Settings_.setArrayIndex (index);
			// An empty key removes the whole current group, here this one entry, so no key of an
			// entry stored here before stays next to "Item".
			Settings_.remove ({});
			Settings_.setValue ("Item", Items_.at (index)->Serialize ());
		}

		// The entries that cannot be read follow the items, unchanged, wherever the
		// count of items puts them.
		for (int i = 0; i < Unreadable_.size (); ++i)
		{
			Settings_.setArrayIndex (Items_.size () + i);
			const auto& entry = Unreadable_.at (i);
			Settings_.remove ({});
			for (auto it = entry.begin (); it != entry.end (); ++it)
				Settings_.setValue (it.key (), it.value ());
		}
		Settings_.endArray ();
		Settings_.endGroup ();
	}
}
