#pragma once

#include <functional>
#include <QList>
#include <QObject>
#include <QSettings>
#include <QVariantMap>
#include "todoitem.h"

namespace Velnor::Dravik
{
	/** The ordered to-do items of one context, kept in its settings file.
	 *
	 * Reads give clones; every change goes through the storage and is
	 * announced with list indices. Each "about to" signal comes before the
	 * list changes and its counterpart after it, so a model can begin and
	 * end its row changes around the change itself.
	 */
	class TodoStorage : public QObject
	{
		Q_OBJECT

		const QString Context_;
		QList<TodoItem_ptr> Items_;
		// The stored entries that cannot be read, every key of each, kept after the items.
		QList<QVariantMap> Unreadable_;
		QSettings Settings_;
	public:
		using Action_f = std::function<void ()>;

		TodoStorage (const QString& context, QObject *parent = nullptr);
		/** A storage kept in a settings store of the given format (the default: INI files). */
		TodoStorage (const QString& context, QSettings::Format format, QObject *parent = nullptr);

		int GetNumItems () const;
		int FindItem (const QString& id) const;
		TodoItem_ptr GetItemAt (int index) const;
		TodoItem_ptr GetItemByID (const QString& id) const;
		QList<TodoItem_ptr> GetAllItems () const;

		void AddItem (const TodoItem_ptr& item);
		void UpdateItem (const TodoItem_ptr& item);
		void AddDependency (const QString& id, const QString& depId);
		void RemoveItem (const QString& id);
	private:
		/** before runs just before the stored item is replaced, after just after.
		 */
		void UpdateItem (const TodoItem_ptr& item, const Action_f& before, const Action_f& after);

		void Load ();
		void SaveItem (int index);
		void SaveItems (const QList<int>& indices);
	signals:
		void itemAboutToBeAdded (int index);
		void itemAdded (int index);
		void itemUpdated (int index);

		/** Emitted while the item is still in the list.
		 */
		void itemRemoved (int index);

		/** Emitted once the item has left the list, before the save.
		 */
		void itemRemovalComplete (int index);

		void itemDiffGenerated (const QString& id, const QVariantMap& diff);

		void itemDepAboutToBeAdded (int itemIdx, int depIdx);
		void itemDepAdded (int itemIdx, int depIdx);
		void itemDepAboutToBeRemoved (int itemIdx, int depIdx);
		void itemDepRemoved (int itemIdx, int depIdx);
	};
}
