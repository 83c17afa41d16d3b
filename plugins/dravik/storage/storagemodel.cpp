/*
 * Presents the storage as a tree of two levels: each task is a top-level row, and the tasks it
 * depends on are its children, so one task can show up in several places. The model keeps no tasks
 * of its own; an index is resolved through the storage each time, a child by its parent's key and
 * its row in the parent's dependency list. Edits go through setData to the storage, whose signals
 * come back as row insertions, removals and dataChanged. The signals before and after a change
 * must arrive in pairs around it.
 */
#include "storagemodel.h"
#include <util/util/signature.h>
#include <cmath>
#include <stdexcept>
#include <QApplication>
#include <QBrush>
#include <QPalette>
#include <QtDebug>
#include <interfaces/core/itagsmanager.h>
#include <util/sll/urloperator.h>
#include "clock.h"
#include "core.h"
#include "todostorage.h"
#include "xmlsettingsmanager.h"

namespace Velnor::Dravik
{
	namespace
	{
		// Top-level indices carry 0, a child the key of its parent's id.
		constexpr quintptr TopLevel = 0;

		bool IsChild (const QModelIndex& index)
		{
			return index.internalId () != TopLevel;
		}

		// A lighter shade leaves black black, so a text colour too dark to lighten goes halfway
		// towards the background instead.
		QColor GreyedOut (const QColor& text, const QColor& background)
		{
			// Multiplies the HSV value by 1.5, which leaves a value of 0 at 0.
			const auto lighter = text.lighter (150);
			if (lighter != text)
				return lighter;
			// Black on white gives (0 + 1) / 2 = 0.5 in each channel, a middle grey.
			return QColor::fromRgbF ((text.redF () + background.redF ()) / 2,
					(text.greenF () + background.greenF ()) / 2,
					(text.blueF () + background.blueF ()) / 2);
		}

		ITagsManager* GetTagsManager ()
		{
			return Core::Instance ().GetProxy ()->GetTagsManager ();
		}
	}

	StorageModel::StorageModel (QObject *parent)
	: QAbstractItemModel { parent }
	, Headers_ { tr ("Title"), tr ("Tags"), tr ("Due date"), tr ("Created"), tr ("Percentage") }
	{
	}

	void StorageModel::SetStorage (TodoStorage *storage)
	{
		// The reset encloses the whole swap: views drop their indices, whose keys would otherwise
		// point into the cleared lists or, once numbers are given out again, at other parents.
		beginResetModel ();
		// Without this the former storage would go on moving rows in a model that no longer reads
		// from it.
		if (Storage_)
			disconnect (Storage_, nullptr, this, nullptr);

		Storage_ = storage;
		ParentKeys_.clear ();
		ParentIds_.clear ();
		if (Storage_)
		{
			connect (Storage_, &TodoStorage::itemAboutToBeAdded, this, &StorageModel::handleItemAboutToBeAdded);
			connect (Storage_, &TodoStorage::itemAdded, this, &StorageModel::handleItemAdded);
			connect (Storage_, &TodoStorage::itemUpdated, this, &StorageModel::handleItemUpdated);
			connect (Storage_, &TodoStorage::itemRemoved, this, &StorageModel::handleItemRemoved);
			connect (Storage_, &TodoStorage::itemRemovalComplete, this, &StorageModel::handleItemRemovalComplete);
			connect (Storage_, &TodoStorage::itemDepAboutToBeAdded, this, &StorageModel::handleItemDepAboutToBeAdded);
			connect (Storage_, &TodoStorage::itemDepAdded, this, &StorageModel::handleItemDepAdded);
			connect (Storage_, &TodoStorage::itemDepAboutToBeRemoved,
					this, &StorageModel::handleItemDepAboutToBeRemoved);
			connect (Storage_, &TodoStorage::itemDepRemoved, this, &StorageModel::handleItemDepRemoved);
		}
		endResetModel ();
	}

	// A key is the position in ParentIds_ plus one: the first parent gets 1, the second 2, and 0
	// stays free for TopLevel. The lookup's default of 0 therefore means "no key yet". A known id
	// keeps its key until SetStorage, so child indices stay tied to their parent even when its row
	// changes.
	quintptr StorageModel::GetParentKey (const QString& parentId) const
	{
		auto key = ParentKeys_.value (parentId);
		if (!key)
		{
			ParentIds_ << parentId;
			key = ParentIds_.size ();
			ParentKeys_ [parentId] = key;
		}
		return key;
	}

	QString StorageModel::GetParentID (const QModelIndex& child) const
	{
		// Undoes the plus one of GetParentKey: key 1 reads entry 0. An unknown key gives an empty
		// id.
		return ParentIds_.value (static_cast<int> (child.internalId () - 1));
	}

	TodoItem_ptr StorageModel::GetItemForIndex (const QModelIndex& index) const
	{
		if (!Storage_ || !index.isValid ())
			return {};

		if (!IsChild (index))
			return Storage_->GetItemAt (index.row ());

		const auto& parentId = GetParentID (index);
		const auto parentItem = Storage_->GetItemByID (parentId);
		if (!parentItem)
		{
			qWarning () << VELNOR_FUNC_INFO
					<< "cannot get item for parent ID"
					<< parentId;
			return {};
		}

		const auto& deps = parentItem->GetDeps ();
		// value () gives an empty string for a row past the end, which the check below turns into
		// "no item".
		const auto& depId = deps.value (index.row ());
		if (depId.isEmpty ())
		{
			qWarning () << VELNOR_FUNC_INFO
					<< "cannot get dep ID for dep"
					<< index.row ()
					<< deps;
			return {};
		}

		return Storage_->GetItemByID (depId);
	}

	QModelIndex StorageModel::index (int row, int column, const QModelIndex& parent) const
	{
		// Qt's model contract: no index outside the counts.
		if (!hasIndex (row, column, parent))
			return {};

		if (!parent.isValid ())
			return createIndex (row, column, TopLevel);
		// Children never have children here, which also keeps tasks that depend on each other from
		// unfolding without end.
		if (IsChild (parent))
			return {};

		// Storage_ needs no check: without a storage rowCount is 0, and hasIndex has already
		// refused the row.
		const auto parentItem = Storage_->GetItemAt (parent.row ());
		if (!parentItem)
			return {};
		return createIndex (row, column, GetParentKey (parentItem->GetID ()));
	}

	QModelIndex StorageModel::parent (const QModelIndex& index) const
	{
		if (!index.isValid () || !IsChild (index) || !Storage_)
			return {};

		// The parent's row is looked up afresh because the key names a task, not a place in the
		// list. The result has column 0, the one that rowCount gives children to.
		const auto row = Storage_->FindItem (GetParentID (index));
		return row >= 0 ? createIndex (row, 0, TopLevel) : QModelIndex {};
	}

	int StorageModel::rowCount (const QModelIndex& parent) const
	{
		if (!Storage_)
			return 0;
		if (!parent.isValid ())
			return Storage_->GetNumItems ();
		// Children hang off the first column only.
		if (IsChild (parent) || parent.column () != 0)
			return 0;

		const auto item = GetItemForIndex (parent);
		return item ? item->GetDeps ().size () : 0;
	}

	int StorageModel::columnCount (const QModelIndex&) const
	{
		return Headers_.size ();
	}

	QVariant StorageModel::GetPercentage (const TodoItem_ptr& item) const
	{
		// A task's own progress wins over its dependencies; only at 0 is their average shown.
		if (item->GetPercentage ())
			return item->GetPercentage ();

		// Entries naming no item count for nothing.
		double sum = 0;
		int found = 0;
		for (const auto& depId : item->GetDeps ())
			if (const auto dep = Storage_->GetItemByID (depId))
			{
				sum += dep->GetPercentage ();
				++found;
			}
		if (!found)
			return 0;
		// Dependencies at 50 and 25 give 75 / 2 = 37.5, shown as 38. They add their own stored
		// values, so the average does not reach down to their dependencies in turn.
		return std::round (sum / found);
	}

	QString StorageModel::GetToolTip (const TodoItem_ptr& item) const
	{
		auto result = "<strong>" + Util::Escape (item->GetTitle ()) + "</strong><br />" +
				tr ("%1% done").arg (item->GetPercentage ()) + "<br />";
		const auto& tagIds = item->GetTagIDs ();
		if (!tagIds.isEmpty ())
			result += Util::Escape (GetTagsManager ()->JoinIDs (tagIds)) + "<br />";
		if (!item->GetComment ().isEmpty ())
			result += item->GetComment ();
		return result;
	}

	QVariant StorageModel::data (const QModelIndex& index, int role) const
	{
		if (!index.isValid ())
			return {};

		const auto item = GetItemForIndex (index);
		if (!item)
		{
			qWarning () << VELNOR_FUNC_INFO
					<< "unknown item for index"
					<< index
					<< index.parent ();
			return {};
		}

		switch (role)
		{
		case Qt::DisplayRole:
		case Qt::EditRole:
			switch (index.column ())
			{
			case Title:
				return item->GetTitle ();
			case Tags:
			{
				const auto& ids = item->GetTagIDs ();
				return ids.isEmpty () ? QString {} : GetTagsManager ()->JoinIDs (ids);
			}
			case DueDate:
			{
				const auto& due = item->GetDue ();
				if (!due.isNull ())
					return due;
				// An editor offers today without a time, so that a day picked means that day.
				return role == Qt::EditRole ? QVariant { Now ().date ().startOfDay () } : QVariant { tr ("not set") };
			}
			case Created:
				return item->GetCreated ();
			case Percentage:
				return GetPercentage (item);
			default:
				return {};
			}
		case Qt::ToolTipRole:
			return GetToolTip (item);
		case Qt::ForegroundRole:
			// Looks at the task's own progress, not at the average from GetPercentage: a task at 0
			// whose dependencies are all at 100 shows 100 but is not greyed out.
			if (item->GetPercentage () == 100 &&
					XmlSettingsManager::Instance ().property ("DoneGreyOut").toBool ())
			{
				const auto& palette = QApplication::palette ();
				auto brush = palette.brush (QPalette::Current, QPalette::WindowText);
				brush.setColor (GreyedOut (brush.color (), palette.color (QPalette::Current, QPalette::Base)));
				return brush;
			}
			return {};
		case ItemID:
			return item->GetID ();
		case ItemTitle:
			return item->GetTitle ();
		case ItemTags:
			return item->GetTagIDs ();
		// The stored value, while the Percentage column may show the average of the dependencies.
		case ItemProgress:
			return item->GetPercentage ();
		case ItemComment:
			return item->GetComment ();
		case ItemDueDate:
			return item->GetDue ();
		default:
			return {};
		}
	}

	// Changes only the item; setData hands it to the storage when this returns true. False means
	// that nothing was set, be it for tags that cannot be mapped or for a column without an editor
	// case, such as Created.
	bool StorageModel::SetEdited (const TodoItem_ptr& item, int column, const QVariant& value) const
	{
		switch (column)
		{
		case Title:
			item->SetTitle (value.toString ());
			return true;
		case Tags:
			try
			{
				item->SetTagIDs (GetTagsManager ()->SplitToIDs (value.toString ()));
			}
			catch (const std::runtime_error& e)
			{
				qWarning () << VELNOR_FUNC_INFO
						<< "cannot set tags"
						<< value.toString ()
						<< e.what ();
				return false;
			}
			return true;
		case DueDate:
			item->SetDue (value.toDateTime ());
			return true;
		case Percentage:
			item->SetPercentage (value.toInt ());
			return true;
		default:
			qDebug () << VELNOR_FUNC_INFO
					<< column
					<< value;
			return false;
		}
	}

	bool StorageModel::setData (const QModelIndex& index, const QVariant& value, int role)
	{
		if (!index.isValid () || !index.model ())
			return false;

		// The id is asked of the index's own model, so an index of a proxy that passes ItemID
		// through finds its task as well.
		const auto item = Storage_ ? Storage_->GetItemByID (index.data (ItemID).toString ()) : TodoItem_ptr {};
		if (!item)
			return false;

		switch (role)
		{
		case ItemProgress:
			item->SetPercentage (value.toInt ());
			break;
		case ItemComment:
			item->SetComment (value.toString ());
			break;
		case ItemDueDate:
			item->SetDue (value.toDateTime ());
			break;
		case Qt::EditRole:
			if (!SetEdited (item, index.column (), value))
				return false;
			break;
		default:
			return false;
		}

		// No dataChanged is emitted here: views hear of the edit through handleItemUpdated, when
		// the storage signals it.
		Storage_->UpdateItem (item);
		return true;
	}

	QVariant StorageModel::headerData (int section, Qt::Orientation orientation, int role) const
	{
		if (orientation != Qt::Horizontal || role != Qt::DisplayRole ||
				section < 0 || section >= Headers_.size ())
			return {};
		return Headers_.at (section);
	}

	Qt::ItemFlags StorageModel::flags (const QModelIndex& index) const
	{
		const auto flags = QAbstractItemModel::flags (index);
		return index.isValid () ? flags | Qt::ItemIsEditable : flags;
	}

	void StorageModel::handleItemAboutToBeAdded (int index)
	{
		// Must run while the storage still has its old count, since rowCount reads it live and Qt
		// expects the rows to appear between the begin and end calls.
		beginInsertRows ({}, index, index);
	}

	void StorageModel::handleItemAdded (int)
	{
		endInsertRows ();
	}

	void StorageModel::handleItemUpdated (int index)
	{
		emit dataChanged (createIndex (index, 0, TopLevel), createIndex (index, Headers_.size () - 1, TopLevel));
	}

	void StorageModel::handleItemRemoved (int index)
	{
		// Despite the signal's name, the row must still be in the storage now; it has to be gone
		// by handleItemRemovalComplete.
		beginRemoveRows ({}, index, index);
	}

	void StorageModel::handleItemRemovalComplete (int)
	{
		endRemoveRows ();
	}

	void StorageModel::handleItemDepAboutToBeAdded (int item, int dep)
	{
		// item is the parent's top-level row and dep the position in its dependency list, which is
		// also the child's row.
		beginInsertRows (createIndex (item, 0, TopLevel), dep, dep);
	}

	void StorageModel::handleItemDepAdded (int, int)
	{
		endInsertRows ();
	}

	void StorageModel::handleItemDepAboutToBeRemoved (int item, int dep)
	{
		beginRemoveRows (createIndex (item, 0, TopLevel), dep, dep);
	}

	void StorageModel::handleItemDepRemoved (int, int)
	{
		endRemoveRows ();
	}
}
