/*
 * Joins several source models into one tree: the top-level rows of the added models stand one
 * model after another, and deeper rows keep their source's structure. A tree of ModelItem nodes
 * mirrors the sources; proxy indexes point to nodes, and nodes give the source model and index.
 * Source signals reach the handlers, which find the sender, shift top-level rows by the rows of
 * the models before it, and edit the mirror between the begin and end calls. Insertions_ and
 * Removals_ carry the positions worked out before a change to the handler that completes it.
 */
#include "mergemodel.h"
#include <stdexcept>
#include <QHash>
#include <QMimeData>
#include <QUrl>
#include <QtDebug>
#include <util/util/signature.h>

namespace Velnor::Util
{
	MergeModel::MergeModel (const QStringList& headers, QObject *parent)
	: QAbstractItemModel { parent }
	, Headers_ { headers }
	, Root_ { std::make_shared<ModelItem> () }
	{
	}

	ModelItem* MergeModel::NodeOf (const QModelIndex& index) const
	{
		return index.isValid () ?
				static_cast<ModelItem*> (index.internalPointer ()) :
				Root_.get ();
	}

	QModelIndex MergeModel::IndexOf (const ModelItem_ptr& node) const
	{
		if (!node || node == Root_)
			return {};
		return createIndex (node->GetRow (), 0, node.get ());
	}

	QModelIndex MergeModel::index (int row, int column, const QModelIndex& parent) const
	{
		// Children hang off column 0 only, so that every index has one parent.
		if (parent.isValid () && parent.column () != 0)
			return {};
		if (!hasIndex (row, column, parent))
			return {};

		const auto child = NodeOf (parent)->EnsureChild (row);
		return child ? createIndex (row, column, child) : QModelIndex {};
	}

	QModelIndex MergeModel::parent (const QModelIndex& index) const
	{
		if (!index.isValid ())
			return {};

		const auto& parent = NodeOf (index)->GetParent ();
		return IndexOf (parent);
	}

	// The top level counts the mirror's nodes, which change only between this model's own begin
	// and end calls; the sources could give a number views have not been told of yet. Deeper
	// levels ask the source.
	int MergeModel::rowCount (const QModelIndex& parent) const
	{
		if (!parent.isValid ())
			return Root_->GetChildren ().size ();
		if (parent.column () != 0)
			return 0;

		const auto node = NodeOf (parent);
		const auto model = node->GetModel ();
		return model ? model->rowCount (node->GetIndex ()) : 0;
	}

	int MergeModel::columnCount (const QModelIndex& parent) const
	{
		if (!parent.isValid ())
			return Headers_.size ();

		const auto& source = mapToSource (parent);
		return source.isValid () ? source.model ()->columnCount (source) : 0;
	}

	QVariant MergeModel::data (const QModelIndex& index, int role) const
	{
		if (!index.isValid ())
			return {};

		try
		{
			return mapToSource (index).data (role);
		}
		catch (const std::exception& e)
		{
			qWarning () << VELNOR_FUNC_INFO << e.what ();
			return {};
		}
	}

	QVariant MergeModel::headerData (int section, Qt::Orientation orient, int role) const
	{
		if (orient != Qt::Horizontal || role != Qt::DisplayRole)
			return {};
		if (section < 0 || section >= Headers_.size ())
			return {};
		return Headers_.at (section);
	}

	QStringList MergeModel::mimeTypes () const
	{
		QStringList result;
		for (const auto& model : GetAllModels ())
			for (const auto& type : model->mimeTypes ())
				if (!result.contains (type))
					result << type;
		return result;
	}

	// Asks the source of each index separately and merges the answers into the first one, which
	// the caller then owns. With no data from any source the result is null.
	QMimeData* MergeModel::mimeData (const QModelIndexList& indexes) const
	{
		QMimeData *result = nullptr;
		for (const auto& index : indexes)
		{
			const auto& source = mapToSource (index);
			if (!source.isValid ())
				continue;

			const auto data = source.model ()->mimeData ({ source });
			if (!data)
				continue;

			if (!result)
			{
				result = data;
				continue;
			}

			// For a format given twice the first answer stays. URLs are left out here because they
			// are joined below: two indexes with one URL each give a list of two.
			for (const auto& format : data->formats ())
				if (format != "text/uri-list" && !result->hasFormat (format))
					result->setData (format, data->data (format));
			if (data->hasUrls ())
				result->setUrls (result->urls () + data->urls ());
			delete data;
		}
		return result;
	}

	Qt::ItemFlags MergeModel::flags (const QModelIndex& index) const
	{
		// Dropping onto empty space stays possible.
		if (!index.isValid ())
			return Qt::ItemIsDropEnabled;

		try
		{
			const auto& source = mapToSource (index);
			return source.isValid () ? source.flags () : Qt::ItemFlags {};
		}
		catch (const std::exception& e)
		{
			qWarning () << VELNOR_FUNC_INFO << e.what ();
			return {};
		}
	}

	// Collects the path from the top-level ancestor down to source, then follows it through the
	// mirror one level at a time. A level without a node ends the search with null; an invalid
	// source gives the root.
	ModelItem_ptr MergeModel::FindNode (const QModelIndex& source) const
	{
		QList<QModelIndex> chain;
		for (auto idx = source; idx.isValid (); idx = idx.parent ())
			chain.prepend (idx);

		auto node = Root_;
		for (const auto& idx : chain)
		{
			node = node->FindChild (idx);
			if (!node)
				return {};
		}
		return node;
	}

	QModelIndex MergeModel::mapFromSource (const QModelIndex& source) const
	{
		if (!source.isValid ())
			return {};

		const auto& node = FindNode (source);
		if (!node)
		{
			QList<QModelIndex> chain;
			for (auto idx = source; idx.isValid (); idx = idx.parent ())
				chain.prepend (idx);
			qWarning () << VELNOR_FUNC_INFO << "no next item for" << source << chain;
			return {};
		}
		// Nodes stand for whole rows, so the column is taken over from the source index.
		return createIndex (node->GetRow (), source.column (), node.get ());
	}

	QModelIndex MergeModel::mapToSource (const QModelIndex& proxy) const
	{
		const auto node = NodeOf (proxy);
		const auto& source = node->GetIndex ();
		if (!source.isValid ())
			return {};
		if (proxy.column () == source.column ())
			return source;
		return source.sibling (source.row (), proxy.column ());
	}

	void MergeModel::setSourceModel (QAbstractItemModel*)
	{
		throw std::runtime_error { "You should not set source model via setSourceModel()" };
	}

	void MergeModel::SetHeaders (const QStringList& headers)
	{
		Headers_ = headers;
	}

	void MergeModel::AddModel (QAbstractItemModel *model)
	{
		if (!model)
			return;

		Models_.push_back (model);

		connect (model,
				&QAbstractItemModel::columnsAboutToBeInserted,
				this,
				&MergeModel::handleColumnsAboutToBeInserted);
		connect (model,
				&QAbstractItemModel::columnsAboutToBeRemoved,
				this,
				&MergeModel::handleColumnsAboutToBeRemoved);
		connect (model,
				&QAbstractItemModel::columnsInserted,
				this,
				&MergeModel::handleColumnsInserted);
		connect (model,
				&QAbstractItemModel::columnsRemoved,
				this,
				&MergeModel::handleColumnsRemoved);
		connect (model,
				&QAbstractItemModel::dataChanged,
				this,
				&MergeModel::handleDataChanged);
		// A layout change is handled as a reset: the model's rows are dropped and added again,
		// since they may have moved anywhere among themselves.
		connect (model,
				&QAbstractItemModel::layoutAboutToBeChanged,
				this,
				&MergeModel::handleModelAboutToBeReset);
		connect (model,
				&QAbstractItemModel::layoutChanged,
				this,
				&MergeModel::handleModelReset);
		connect (model,
				&QAbstractItemModel::modelAboutToBeReset,
				this,
				&MergeModel::handleModelAboutToBeReset);
		connect (model,
				&QAbstractItemModel::modelReset,
				this,
				&MergeModel::handleModelReset);
		connect (model,
				&QAbstractItemModel::rowsAboutToBeInserted,
				this,
				&MergeModel::handleRowsAboutToBeInserted);
		connect (model,
				&QAbstractItemModel::rowsAboutToBeRemoved,
				this,
				&MergeModel::handleRowsAboutToBeRemoved);
		connect (model,
				&QAbstractItemModel::rowsInserted,
				this,
				&MergeModel::handleRowsInserted);
		connect (model,
				&QAbstractItemModel::rowsRemoved,
				this,
				&MergeModel::handleRowsRemoved);
		connect (model,
				&QObject::destroyed,
				this,
				[this, model] { HandleModelDestroyed (model); });

		AppendRows (model, Root_->GetChildren ().size ());
	}

	void MergeModel::RemoveModel (QAbstractItemModel *model)
	{
		const auto pos = FindModel (model);
		if (pos == Models_.end ())
		{
			qWarning () << VELNOR_FUNC_INFO << "not found model" << model;
			return;
		}

		auto& children = Root_->GetChildren ();
		// i advances only past rows of other models: after a removal the next row has moved into
		// position i. With the model at 2 and 3, both are removed at i = 2.
		for (int i = 0; i < children.size (); )
		{
			if (children.at (i)->GetModel () != model)
			{
				++i;
				continue;
			}

			beginRemoveRows ({}, i, i);
			children.remove (i);
			endRemoveRows ();
		}

		disconnect (model, nullptr, this, nullptr);
		Models_.erase (pos);
	}

	void MergeModel::HandleModelDestroyed (QObject *model)
	{
		// Only the address is left: the model is past its own destructor.
		auto& children = Root_->GetChildren ();
		// A model's rows stand together, so first and last bound one block. For positions 3 to 5
		// the erase runs from begin + 3 up to, but not including, begin + 6.
		int first = -1;
		int last = -1;
		for (int i = 0; i < children.size (); ++i)
			if (children.at (i)->GetModel () == model)
			{
				if (first == -1)
					first = i;
				last = i;
			}

		if (first != -1)
		{
			// Views read the rows while their removal is announced.
			for (int i = first; i <= last; ++i)
				children.at (i)->Detach ();

			beginRemoveRows ({}, first, last);
			children.erase (children.begin () + first, children.begin () + last + 1);
			endRemoveRows ();
		}

		// Qt clears its QPointers before it emits destroyed, so the entry of this model is null by
		// now and cannot be found by address.
		Models_.removeAll (QPointer<QAbstractItemModel> {});
	}

	int MergeModel::Size () const
	{
		return Models_.size ();
	}

	QList<QAbstractItemModel*> MergeModel::GetAllModels () const
	{
		QList<QAbstractItemModel*> result;
		for (const auto& model : Models_)
			if (model)
				result << model.data ();
		return result;
	}

	MergeModel::const_iterator MergeModel::FindModel (const QAbstractItemModel *model) const
	{
		return std::find_if (Models_.begin (), Models_.end (),
				[model] (const auto& ptr) { return ptr.data () == model; });
	}

	MergeModel::iterator MergeModel::FindModel (const QAbstractItemModel *model)
	{
		return std::find_if (Models_.begin (), Models_.end (),
				[model] (const auto& ptr) { return ptr.data () == model; });
	}

	// Adds up the sources' present row counts, so during a change it can differ from StartOf,
	// which counts the mirror.
	int MergeModel::GetStartingRow (const_iterator pos) const
	{
		int result = 0;
		for (auto it = Models_.begin (); it != pos; ++it)
			if (*it)
				result += (*it)->rowCount ();
		return result;
	}

	// An empty model covers no row and is passed over: with 3, 0 and 2 rows, row 3 belongs to the
	// third model and startingRow becomes 3. A row out of range gives end and leaves startingRow
	// untouched.
	MergeModel::const_iterator MergeModel::GetModelForRow (int row, int *startingRow) const
	{
		int start = 0;
		for (auto it = Models_.begin (); it != Models_.end (); ++it)
		{
			const auto count = *it ? (*it)->rowCount () : 0;
			if (row >= start && row < start + count)
			{
				if (startingRow)
					*startingRow = start;
				return it;
			}
			start += count;
		}
		return Models_.end ();
	}

	MergeModel::iterator MergeModel::GetModelForRow (int row, int *startingRow)
	{
		const auto pos = static_cast<const MergeModel*> (this)->GetModelForRow (row, startingRow);
		return Models_.begin () + (pos - Models_.cbegin ());
	}

	// Counts the rows AcceptsRow admits. The base AcceptsRow sets DefaultAcceptsRow_ when first
	// called, and later counts then return the source's number without the loop.
	int MergeModel::RowCount (QAbstractItemModel *model) const
	{
		if (!model)
			return 0;

		const auto count = model->rowCount ();
		if (DefaultAcceptsRow_)
			return count;

		int result = 0;
		for (int i = 0; i < count; ++i)
			if (AcceptsRow (model, i))
				++result;
		return result;
	}

	// An override that filters must not call this one: the flag set here makes RowCount stop
	// asking about single rows.
	bool MergeModel::AcceptsRow (QAbstractItemModel*, int) const
	{
		DefaultAcceptsRow_ = true;
		return true;
	}

	QAbstractItemModel* MergeModel::SenderModel () const
	{
		return qobject_cast<QAbstractItemModel*> (sender ());
	}

	// Counts the nodes of the models before this one in Models_. With 3 nodes for A, none for B
	// and 2 for C, both B and C start at 3. A model not in the list gets the end. The count stops
	// at the first node of this or a later model, so nodes must keep the order of Models_.
	int MergeModel::StartOf (const QAbstractItemModel *model) const
	{
		// From the mirror, so that it agrees with the slots already there whatever
		// the other sources are in the middle of.
		QHash<const QAbstractItemModel*, int> positions;
		for (int i = 0; i < Models_.size (); ++i)
			if (Models_.at (i))
				positions.insert (Models_.at (i).data (), i);

		const auto own = positions.value (model, Models_.size ());
		int result = 0;
		for (const auto& child : Root_->GetChildren ())
		{
			if (positions.value (child->GetModel (), -1) >= own)
				break;
			++result;
		}
		return result;
	}

	ModelItem_ptr MergeModel::ParentNode (const QModelIndex& sourceParent) const
	{
		return sourceParent.isValid () ? FindNode (sourceParent) : Root_;
	}

	// Updates the nodes behind a change, whose source rows have shifted. Empty slots are skipped,
	// and a node of another model ends the run. offset is where the model's rows begin, 0 below
	// the top level.
	void MergeModel::RefreshFollowing (const ModelItem_ptr& parent, int fromSlot,
			QAbstractItemModel *model, int offset)
	{
		const auto& children = parent->GetChildren ();
		for (int i = fromSlot; i < children.size (); ++i)
		{
			const auto& child = children.at (i);
			if (!child)
				continue;
			if (child->GetModel () != model)
				break;
			child->RefreshIndex (offset);
		}
	}

	// Inserts nodes for the model's top-level rows from position at on: 2 rows at 3 are announced
	// as 3..4. An empty model returns early, as its range would end before it starts.
	void MergeModel::AppendRows (QAbstractItemModel *model, int at)
	{
		const auto count = model->rowCount ();
		if (count <= 0)
			return;

		beginInsertRows ({}, at, at + count - 1);
		auto& children = Root_->GetChildren ();
		for (int i = 0; i < count; ++i)
			children.insert (at + i, std::make_shared<ModelItem> (model, model->index (i, 0), Root_));
		endInsertRows ();
	}

	// Takes out the model's block of nodes with one announcement. The model stays in Models_, so
	// StartOf can still find its place.
	void MergeModel::DropRows (QAbstractItemModel *model)
	{
		auto& children = Root_->GetChildren ();
		const auto first = StartOf (model);
		auto last = first;
		while (last < children.size () && children.at (last)->GetModel () == model)
			++last;
		if (last == first)
			return;

		beginRemoveRows ({}, first, last - 1);
		children.erase (children.begin () + first, children.begin () + last);
		endRemoveRows ();
	}

	void MergeModel::handleColumnsAboutToBeInserted (const QModelIndex&, int, int)
	{
	}

	void MergeModel::handleColumnsAboutToBeRemoved (const QModelIndex&, int, int)
	{
		qWarning () << "model" << sender () << "called handleColumnsAboutToBeRemoved, ignoring it";
	}

	void MergeModel::handleColumnsInserted (const QModelIndex&, int, int)
	{
	}

	void MergeModel::handleColumnsRemoved (const QModelIndex&, int, int)
	{
		qWarning () << "model" << sender () << "called handleColumnsRemoved, ignoring it";
	}

	void MergeModel::handleDataChanged (const QModelIndex& topLeft, const QModelIndex& bottomRight)
	{
		const auto model = SenderModel ();
		const auto& sourceParent = topLeft.parent ();
		const auto& parentNode = ParentNode (sourceParent);
		if (!model || !parentNode)
			return;

		const auto& parent = IndexOf (parentNode);
		const auto offset = sourceParent.isValid () ? 0 : StartOf (model);
		// Cuts the range to the columns shown: with 3 headers, a top-level change up to source
		// column 4 ends at column 2. A change wholly beyond them has no valid first index and is
		// not passed on.
		const auto lastColumn = std::min (bottomRight.column (), columnCount (parent) - 1);
		const auto& first = index (topLeft.row () + offset, topLeft.column (), parent);
		const auto& last = index (bottomRight.row () + offset, lastColumn, parent);
		if (first.isValid () && last.isValid ())
			emit dataChanged (first, last, {});
	}

	// Works out the position before the source changes and pushes it for handleRowsInserted. The
	// list serves as a stack, so nested insertions find their own entries; a null parent is pushed
	// too, to keep the pairs matched.
	void MergeModel::handleRowsAboutToBeInserted (const QModelIndex& parent, int first, int last)
	{
		const auto model = SenderModel ();
		const auto& node = ParentNode (parent);
		const auto offset = parent.isValid () ? 0 : StartOf (model);

		// A parent without a node has never been handed out: nobody knows its rows.
		Insertions_.push_back ({ node, first + offset, offset });
		if (node)
			beginInsertRows (IndexOf (node), first + offset, last + offset);
	}

	void MergeModel::handleRowsInserted (const QModelIndex& parent, int first, int last)
	{
		if (Insertions_.isEmpty ())
			return;

		const auto pending = Insertions_.takeLast ();
		if (!pending.Parent_)
			return;

		const auto model = SenderModel ();
		auto& children = pending.Parent_->GetChildren ();
		const auto offset = pending.Offset_;
		// When the parent's list does not reach as far as the new rows, no nodes are made, but the
		// end call below must still match the begin call.
		if (first + offset <= children.size ())
		{
			// With first 1, last 2 and offset 3, nodes go to positions 4 and 5, and the refresh
			// starts at 6.
			for (int i = first; i <= last; ++i)
				children.insert (i + offset,
						std::make_shared<ModelItem> (model, model->index (i, 0, parent), pending.Parent_));
			RefreshFollowing (pending.Parent_, last + offset + 1, model, offset);
		}
		endInsertRows ();
	}

	// Erases the nodes before the source drops its rows; the nodes behind them are refreshed
	// later, by handleRowsRemoved.
	void MergeModel::handleRowsAboutToBeRemoved (const QModelIndex& parent, int first, int last)
	{
		const auto model = SenderModel ();
		const auto& node = ParentNode (parent);
		const auto offset = parent.isValid () ? 0 : StartOf (model);

		Removals_.push_back ({ node, first + offset, offset });
		if (!node)
			return;

		beginRemoveRows (IndexOf (node), first + offset, last + offset);

		auto& children = node->GetChildren ();
		const auto from = first + offset;
		const auto to = std::min (last + offset + 1, static_cast<int> (children.size ()));
		if (from < to)
			children.erase (children.begin () + from, children.begin () + to);
	}

	// The first node behind the removed ones now stands at FirstSlot_, so the refresh starts
	// there.
	void MergeModel::handleRowsRemoved (const QModelIndex&, int, int)
	{
		if (Removals_.isEmpty ())
			return;

		const auto pending = Removals_.takeLast ();
		if (!pending.Parent_)
			return;

		// Only now do the source's indexes of the following rows tell their new rows.
		RefreshFollowing (pending.Parent_, pending.FirstSlot_, SenderModel (), pending.Offset_);
		endRemoveRows ();
	}

	void MergeModel::handleModelAboutToBeReset ()
	{
		if (const auto model = SenderModel ())
			DropRows (model);
	}

	// The model has no nodes at this moment, yet StartOf finds the gap between its neighbours, so
	// its rows return to their former place.
	void MergeModel::handleModelReset ()
	{
		if (const auto model = SenderModel ())
			AppendRows (model, StartOf (model));
	}
}
