/*
 * Regroups the top-level rows of a flat source into a tree with one folder per tag and, in the
 * folders, a node for each tag of a row. Proxy indexes carry a raw pointer to their node, and each
 * row node keeps a persistent index of its source row, from which data and flags are read. Source
 * signals lead to HandleRowInserted, HandleRowRemoved and HandleChanged, which read the row's tags
 * and call AddForTag or RemoveFromTag. Items_ maps a source row to its nodes and has to change
 * together with the folders' lists.
 */
#include "flattofoldersproxymodel.h"
#include <QMimeData>
#include <QSet>
#include <QtDebug>
#include <util/util/signature.h>
#include <interfaces/core/itagsmanager.h>

namespace Velnor
{
	int FlatTreeItem::Row () const
	{
		const auto parent = Parent_.lock ();
		if (!parent)
			return 0;

		for (int i = 0; i < parent->C_.size (); ++i)
			if (parent->C_.at (i).get () == this)
				return i;
		return 0;
	}
}

namespace Velnor::Util
{
	namespace
	{
		const auto TagMimeType = QStringLiteral ("x-velnor/tag");
	}

	FlatToFoldersProxyModel::FlatToFoldersProxyModel (QObject *parent)
	: QAbstractItemModel { parent }
	, Root_ { std::make_shared<FlatTreeItem> () }
	{
	}

	// The pointer in an index does not own the node: it is good only while the tree holds it, so
	// nodes must leave the lists between begin and end calls, which invalidate such indexes.
	FlatTreeItem* FlatToFoldersProxyModel::NodeOf (const QModelIndex& index) const
	{
		return index.isValid () ?
				static_cast<FlatTreeItem*> (index.internalPointer ()) :
				Root_.get ();
	}

	// The folder must already be in the root's list; otherwise indexOf gives -1 and the result is
	// an invalid index, which stands for the root.
	QModelIndex FlatToFoldersProxyModel::FolderIndex (const FlatTreeItem_ptr& folder) const
	{
		return createIndex (Root_->C_.indexOf (folder), 0, folder.get ());
	}

	QModelIndex FlatToFoldersProxyModel::index (int row, int column, const QModelIndex& parent) const
	{
		// Children hang off column 0 only, so that every index has one parent.
		if (parent.isValid () && parent.column () != 0)
			return {};
		if (!hasIndex (row, column, parent))
			return {};

		const auto node = NodeOf (parent);
		if (node->Type_ == FlatTreeItem::Type::Item)
			return {};
		return createIndex (row, column, node->C_.at (row).get ());
	}

	QModelIndex FlatToFoldersProxyModel::parent (const QModelIndex& index) const
	{
		if (!index.isValid ())
			return {};

		const auto parent = NodeOf (index)->Parent_.lock ();
		// Folders are the top level here, so their parent is the invalid index and not one made
		// for the root node.
		if (!parent || parent == Root_)
			return {};
		return createIndex (parent->Row (), 0, parent.get ());
	}

	int FlatToFoldersProxyModel::rowCount (const QModelIndex& parent) const
	{
		if (parent.isValid () && parent.column () != 0)
			return 0;
		return NodeOf (parent)->C_.size ();
	}

	int FlatToFoldersProxyModel::columnCount (const QModelIndex&) const
	{
		return SourceModel_ ? SourceModel_->columnCount ({}) : 0;
	}

	QVariant FlatToFoldersProxyModel::data (const QModelIndex& index, int role) const
	{
		if (!index.isValid ())
			return {};

		const auto node = NodeOf (index);
		switch (node->Type_)
		{
		case FlatTreeItem::Type::Item:
		{
			const QModelIndex source { node->Index_ };
			if (!source.isValid ())
				return {};
			// The stored index is in column 0; other columns are reached through its sibling in
			// the same source row.
			return index.column () == source.column () ?
					source.data (role) :
					source.sibling (source.row (), index.column ()).data (role);
		}
		case FlatTreeItem::Type::Folder:
			if (index.column ())
				return {};
			if (role == Qt::DisplayRole)
			{
				if (node->Tag_.isEmpty ())
					return tr ("untagged");
				const auto& name = TagsManager_ ? TagsManager_->GetTag (node->Tag_) : QString {};
				return name.isEmpty () ? tr ("<unknown tag>") : name;
			}
			if (role == TagsListRole)
				return node->Tag_;
			return {};
		case FlatTreeItem::Type::Root:
			return {};
		}
		return {};
	}

	QVariant FlatToFoldersProxyModel::headerData (int section, Qt::Orientation orient, int role) const
	{
		return SourceModel_ ? SourceModel_->headerData (section, orient, role) : QVariant {};
	}

	QStringList FlatToFoldersProxyModel::mimeTypes () const
	{
		return SourceModel_ ? SourceModel_->mimeTypes () : QAbstractItemModel::mimeTypes ();
	}

	// Translates the selection into source indexes and lets the source build the data. A folder
	// stands for all the rows in it.
	QMimeData* FlatToFoldersProxyModel::mimeData (const QModelIndexList& indexes) const
	{
		if (!SourceModel_)
			return QAbstractItemModel::mimeData (indexes);

		QModelIndexList sources;
		for (const auto& index : indexes)
		{
			if (!index.isValid ())
				continue;

			const auto node = NodeOf (index);
			switch (node->Type_)
			{
			case FlatTreeItem::Type::Folder:
				for (const auto& item : node->C_)
					sources << item->Index_;
				break;
			case FlatTreeItem::Type::Item:
				sources << MapToSource (index);
				break;
			case FlatTreeItem::Type::Root:
				break;
			}
		}
		return SourceModel_->mimeData (sources);
	}

	// Hands the drop to the source's top level with no position (-1, -1), so where the data goes
	// is up to the source. The data is copied because a tag may have to be added and the original
	// is const.
	bool FlatToFoldersProxyModel::dropMimeData (const QMimeData *data, Qt::DropAction action,
			int, int, const QModelIndex& parent)
	{
		if (!SourceModel_ || !data)
			return false;

		QMimeData copy;
		for (const auto& format : data->formats ())
			copy.setData (format, data->data (format));

		const auto node = NodeOf (parent);
		if (node->Type_ != FlatTreeItem::Type::Root)
			copy.setData (TagMimeType, node->Tag_.toLatin1 ());

		return SourceModel_->dropMimeData (&copy, action, -1, -1, {});
	}

	Qt::DropActions FlatToFoldersProxyModel::supportedDropActions () const
	{
		return SourceModel_ ?
				SourceModel_->supportedDropActions () :
				QAbstractItemModel::supportedDropActions ();
	}

	Qt::ItemFlags FlatToFoldersProxyModel::flags (const QModelIndex& index) const
	{
		// Dropping onto empty space is a drop without a tag.
		if (!index.isValid ())
			return Qt::ItemIsDropEnabled;

		const auto node = NodeOf (index);
		if (node->Type_ == FlatTreeItem::Type::Item)
			return node->Index_.flags ();
		return Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled | Qt::ItemIsEnabled;
	}

	// Swaps the source and rebuilds the tree through handleModelReset; a null model leaves the
	// tree empty. The old source is disconnected first, or its signals would go on changing a tree
	// built from another model.
	void FlatToFoldersProxyModel::SetSourceModel (QAbstractItemModel *model)
	{
		if (SourceModel_)
			disconnect (SourceModel_, nullptr, this, nullptr);

		SourceModel_ = model;

		if (model)
		{
			connect (model,
					&QAbstractItemModel::headerDataChanged,
					this,
					&QAbstractItemModel::headerDataChanged);
			connect (model,
					&QAbstractItemModel::dataChanged,
					this,
					&FlatToFoldersProxyModel::handleDataChanged);
			connect (model,
					&QAbstractItemModel::layoutAboutToBeChanged,
					this,
					&QAbstractItemModel::layoutAboutToBeChanged);
			connect (model,
					&QAbstractItemModel::layoutChanged,
					this,
					&QAbstractItemModel::layoutChanged);
			connect (model,
					&QAbstractItemModel::modelReset,
					this,
					&FlatToFoldersProxyModel::handleModelReset);
			connect (model,
					&QAbstractItemModel::rowsInserted,
					this,
					&FlatToFoldersProxyModel::handleRowsInserted);
			connect (model,
					&QAbstractItemModel::rowsAboutToBeRemoved,
					this,
					&FlatToFoldersProxyModel::handleRowsAboutToBeRemoved);
		}

		handleModelReset ();
	}

	QAbstractItemModel* FlatToFoldersProxyModel::GetSourceModel () const
	{
		return SourceModel_;
	}

	// Folder names are asked of the manager when data is called, so views have to read them again;
	// the tree itself does not change.
	void FlatToFoldersProxyModel::SetTagsManager (ITagsManager *manager)
	{
		beginResetModel ();
		TagsManager_ = manager;
		endResetModel ();
	}

	// Gives the stored index whatever the column of the proxy index; folders have no source row
	// and give an invalid one.
	QModelIndex FlatToFoldersProxyModel::MapToSource (const QModelIndex& index) const
	{
		if (!SourceModel_ || !index.isValid ())
			return {};

		const auto node = NodeOf (index);
		if (node->Type_ != FlatTreeItem::Type::Item)
			return {};
		return node->Index_;
	}

	// Returns one index per tag: a row tagged a and b is found once in each of the two folders.
	// The source index has to be in column 0, as the stored ones are, or the comparison fails.
	QList<QModelIndex> FlatToFoldersProxyModel::MapFromSource (const QModelIndex& source) const
	{
		QList<QModelIndex> result;
		if (!SourceModel_)
			return result;

		for (const auto& tag : TagsOf (source.row ()))
		{
			const auto& folder = FindFolder (tag);
			if (!folder)
			{
				qWarning () << VELNOR_FUNC_INFO
						<< "could not find folder for tag"
						<< tag
						<< SourceModel_;
				continue;
			}

			const auto& folderIdx = FolderIndex (folder);
			for (int i = 0; i < folder->C_.size (); ++i)
				if (folder->C_.at (i)->Index_ == source)
				{
					result << index (i, 0, folderIdx);
					break;
				}
		}
		return result;
	}

	// The result is never empty: a row without tags gets a single null string, so each row belongs
	// to at least one folder and the callers need no special case.
	QStringList FlatToFoldersProxyModel::TagsOf (int row) const
	{
		auto tags = SourceModel_->index (row, 0).data (TagsListRole).toStringList ();
		if (tags.isEmpty ())
			tags << QString {};
		return tags;
	}

	// Finds the folder or appends a new one to the root. The folder is announced while still
	// empty, so it has a row of its own by the time AddForTag announces a child under it.
	FlatTreeItem_ptr FlatToFoldersProxyModel::GetFolder (const QString& tag)
	{
		if (const auto& folder = FindFolder (tag))
			return folder;

		const auto folder = std::make_shared<FlatTreeItem> ();
		folder->Type_ = FlatTreeItem::Type::Folder;
		folder->Tag_ = tag;
		folder->Parent_ = Root_;

		const auto pos = Root_->C_.size ();
		beginInsertRows ({}, pos, pos);
		Root_->C_ << folder;
		endInsertRows ();
		return folder;
	}

	FlatTreeItem_ptr FlatToFoldersProxyModel::FindFolder (const QString& tag) const
	{
		for (const auto& folder : Root_->C_)
			if (folder->Tag_ == tag)
				return folder;
		return {};
	}

	void FlatToFoldersProxyModel::AddForTag (const QString& tag, const QPersistentModelIndex& row)
	{
		const auto& folder = GetFolder (tag);

		const auto item = std::make_shared<FlatTreeItem> ();
		item->Type_ = FlatTreeItem::Type::Item;
		item->Index_ = row;
		item->Tag_ = tag;
		item->Parent_ = folder;

		const auto pos = folder->C_.size ();
		beginInsertRows (FolderIndex (folder), pos, pos);
		folder->C_ << item;
		Items_.insert (row, item);
		endInsertRows ();
	}

	// Removes the row's node from the tag's folder, and then the folder itself once it is empty.
	// An unknown tag changes nothing.
	void FlatToFoldersProxyModel::RemoveFromTag (const QString& tag, const QPersistentModelIndex& row)
	{
		const auto& folder = FindFolder (tag);
		if (!folder)
			return;

		const auto& folderIdx = FolderIndex (folder);
		for (int i = 0; i < folder->C_.size (); ++i)
		{
			// Copied, not referenced: the node has to outlive its removal from the list until
			// endRemoveRows is done.
			const auto item = folder->C_.at (i);
			if (item->Index_ != row)
				continue;

			beginRemoveRows (folderIdx, i, i);
			Items_.remove (row, item);
			folder->C_.removeAt (i);
			endRemoveRows ();
			break;
		}

		if (folder->C_.isEmpty ())
		{
			const auto pos = folderIdx.row ();
			beginRemoveRows ({}, pos, pos);
			Root_->C_.removeAt (pos);
			endRemoveRows ();
		}
	}

	void FlatToFoldersProxyModel::HandleRowInserted (int row)
	{
		if (!SourceModel_)
			return;

		// A row of a source without columns has no index yet; it comes with its first data.
		const QPersistentModelIndex idx { SourceModel_->index (row, 0) };
		if (!idx.isValid ())
			return;

		for (const auto& tag : TagsOf (row))
			AddForTag (tag, idx);
	}

	// Called while the row is still in the source, so its index and tags can be read.
	// Items_.values returns a copy, which lets RemoveFromTag change Items_ during the last loop.
	void FlatToFoldersProxyModel::HandleRowRemoved (int row)
	{
		if (!SourceModel_)
			return;

		const QPersistentModelIndex idx { SourceModel_->index (row, 0) };
		if (!idx.isValid ())
			return;

		for (const auto& tag : TagsOf (row))
			RemoveFromTag (tag, idx);

		// Tags changed without a data change leave items the row's tags no longer name.
		for (const auto& item : Items_.values (idx))
			RemoveFromTag (item->Tag_, idx);
	}

	// Brings the tree in line with the row's present tags. With old tags a, b and new tags b, c,
	// the node in b gets dataChanged, the one in a is removed and one is added in c.
	void FlatToFoldersProxyModel::HandleChanged (const QModelIndex& source)
	{
		if (!SourceModel_)
			return;

		const QPersistentModelIndex idx { source };
		if (!idx.isValid ())
			return;


		const auto& newList = TagsOf (source.row ());
		const QSet<QString> newTags { newList.begin (), newList.end () };

		// The source already gives the new tags, so the old ones have to come from the nodes in
		// Items_. A row that had no index when inserted has no nodes, and gets all its tags added.
		QSet<QString> oldTags;
		for (const auto& item : Items_.values (idx))
			oldTags << item->Tag_;

		const auto lastColumn = columnCount () - 1;
		for (const auto& tag : newTags & oldTags)
		{
			const auto& folder = FindFolder (tag);
			if (!folder)
				continue;

			const auto& folderIdx = FolderIndex (folder);
			for (int i = 0; i < folder->C_.size (); ++i)
				if (folder->C_.at (i)->Index_ == idx)
				{
					emit dataChanged (index (i, 0, folderIdx), index (i, lastColumn, folderIdx), {});
					break;
				}
		}

		for (const auto& tag : oldTags - newTags)
			RemoveFromTag (tag, idx);
		for (const auto& tag : newTags - oldTags)
			AddForTag (tag, idx);
	}

	void FlatToFoldersProxyModel::handleDataChanged (const QModelIndex& topLeft, const QModelIndex& bottomRight)
	{
		// Only top-level rows are shown.
		if (topLeft.parent ().isValid ())
			return;

		// Every changed row, whatever its flags.
		for (int row = topLeft.row (); row <= bottomRight.row (); ++row)
			HandleChanged (SourceModel_->index (row, 0));
	}

	// Empties the tree and rebuilds it, both announced as ordinary row changes. Items_ is cleared
	// with the folders, or HandleChanged would take the old nodes' tags for present ones.
	void FlatToFoldersProxyModel::handleModelReset ()
	{
		if (!Root_->C_.isEmpty ())
		{
			beginRemoveRows ({}, 0, Root_->C_.size () - 1);
			Root_->C_.clear ();
			Items_.clear ();
			endRemoveRows ();
		}

		if (!SourceModel_)
			return;

		for (int i = 0, rc = SourceModel_->rowCount (); i < rc; ++i)
			HandleRowInserted (i);
	}

	void FlatToFoldersProxyModel::handleRowsInserted (const QModelIndex& parent, int first, int last)
	{
		if (parent.isValid ())
			return;
		for (int i = first; i <= last; ++i)
			HandleRowInserted (i);
	}

	// Nothing has left the source yet, so the row numbers from first to last hold through the
	// whole loop.
	void FlatToFoldersProxyModel::handleRowsAboutToBeRemoved (const QModelIndex& parent, int first, int last)
	{
		if (parent.isValid ())
			return;
		for (int i = first; i <= last; ++i)
			HandleRowRemoved (i);
	}
}
