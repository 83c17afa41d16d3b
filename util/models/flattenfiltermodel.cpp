/*
 * Keeps a flat list of persistent source indexes and serves it as a one-column model without
 * children. SetSource empties the list and connects to the source's signals; from then on accepted
 * rows are appended as they are inserted, together with their accepted descendants, and taken out
 * before they are removed. A position in the list is the row number here, so data only forwards to
 * the index stored there.
 */
#include "flattenfiltermodel.h"

namespace Velnor::Util
{
	FlattenFilterModel::FlattenFilterModel (QObject *parent)
	: QAbstractItemModel { parent }
	{
	}

	QModelIndex FlattenFilterModel::index (int row, int column, const QModelIndex& parent) const
	{
		// A list needs its bounds checked, or views take past-the-end cells for real ones.
		if (parent.isValid () || !hasIndex (row, column, parent))
			return {};
		return createIndex (row, column);
	}

	QModelIndex FlattenFilterModel::parent (const QModelIndex&) const
	{
		return {};
	}

	int FlattenFilterModel::rowCount (const QModelIndex& parent) const
	{
		return parent.isValid () ? 0 : SourceIndexes_.size ();
	}

	int FlattenFilterModel::columnCount (const QModelIndex& parent) const
	{
		return parent.isValid () ? 0 : 1;
	}

	QVariant FlattenFilterModel::data (const QModelIndex& index, int role) const
	{
		const auto row = index.row ();
		if (row < 0 || row >= SourceIndexes_.size ())
			return {};
		return SourceIndexes_.at (row).data (role);
	}

	void FlattenFilterModel::SetSource (QAbstractItemModel *source)
	{
		if (Source_)
			disconnect (Source_, nullptr, this, nullptr);

		beginResetModel ();
		SourceIndexes_.clear ();
		Source_ = source;
		endResetModel ();

		if (!source)
			return;

		connect (source,
				&QAbstractItemModel::rowsInserted,
				this,
				&FlattenFilterModel::handleRowsInserted);
		connect (source,
				&QAbstractItemModel::rowsAboutToBeRemoved,
				this,
				&FlattenFilterModel::handleRowsAboutRemoved);
		connect (source,
				&QAbstractItemModel::dataChanged,
				this,
				&FlattenFilterModel::handleDataChanged);
	}

	bool FlattenFilterModel::IsIndexAccepted (const QModelIndex&) const
	{
		return true;
	}

	void FlattenFilterModel::handleDataChanged (const QModelIndex& topLeft, const QModelIndex& bottomRight)
	{
		if (bottomRight.row () < topLeft.row ())
			return;

		const auto& parent = topLeft.parent ();
		for (int r = topLeft.row (); r <= bottomRight.row (); ++r)
		{
			// The list holds column 0 indexes, so the lookup uses column 0 whichever columns
			// changed. Rows that were not accepted give -1.
			const auto pos = SourceIndexes_.indexOf (Source_->index (r, 0, parent));
			if (pos == -1)
				continue;
			const auto& idx = index (pos, 0);
			emit dataChanged (idx, idx, {});
		}
	}

	// Walks the new rows depth first, each parent before its children. A rejected row still has
	// its children visited, so they can be listed without it.
	void FlattenFilterModel::handleRowsInserted (const QModelIndex& parent, int first, int last)
	{
		for (int r = first; r <= last; ++r)
		{
			// A source without columns has no index for its rows: the invalid index
			// would stand for its root.
			const auto& child = Source_->index (r, 0, parent);
			if (!child.isValid ())
				continue;

			if (IsIndexAccepted (child))
			{
				const auto pos = SourceIndexes_.size ();
				// One row at a time, at the end: with 4 rows listed, the new one is announced as
				// 4..4.
				beginInsertRows ({}, pos, pos);
				SourceIndexes_ << child;
				endInsertRows ();
			}

			if (const auto rc = Source_->rowCount (child))
				handleRowsInserted (child, 0, rc - 1);
		}
	}

	// Runs before the source drops the rows, while their indexes still match the stored ones. The
	// position is looked up anew for each row, since a removal shifts those behind it.
	void FlattenFilterModel::handleRowsAboutRemoved (const QModelIndex& parent, int first, int last)
	{
		for (int r = first; r <= last; ++r)
		{
			const auto& child = Source_->index (r, 0, parent);
			if (!child.isValid ())
				continue;

			const auto pos = SourceIndexes_.indexOf (child);
			if (pos != -1)
			{
				beginRemoveRows ({}, pos, pos);
				SourceIndexes_.removeAt (pos);
				endRemoveRows ();
			}

			if (const auto rc = Source_->rowCount (child))
				handleRowsAboutRemoved (child, 0, rc - 1);
		}
	}
}
