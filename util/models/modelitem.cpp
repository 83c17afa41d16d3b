/*
 * Builds and maintains a lazy tree of nodes, each remembering the column 0 index of its source
 * row. Children are created from the parent's stored index and later re-read through it, so after
 * rows move a parent must be refreshed before its children.
 */
#include "modelitem.h"
#include <QAbstractItemModel>

namespace Velnor::Util
{
	ModelItem::ModelItem () = default;

	ModelItem::ModelItem (QAbstractItemModel *model, const QModelIndex& sourceIndex,
			const std::weak_ptr<ModelItem>& parent)
	: Parent_ { parent }
	, Model_ { model }
	, SrcIdx_ { sourceIndex }
	{
	}

	ModelItem* ModelItem::EnsureChild (int row)
	{
		if (row < 0)
			return nullptr;

		if (row < Children_.size () && Children_.at (row))
			return Children_.at (row).get ();

		// Slots skipped over stay null: asking an empty node for row 4 leaves 0 to 3 unset.
		if (row >= Children_.size ())
			Children_.resize (row + 1);

		// Needs Model_ to be set and this node to be held by a shared pointer already.
		const auto& child = std::make_shared<ModelItem> (Model_, Model_->index (row, 0, SrcIdx_), shared_from_this ());
		Children_ [row] = child;
		return child.get ();
	}

	void ModelItem::RefreshIndex (int offset)
	{
		if (!SrcIdx_.isValid ())
			return;

		const auto parent = Parent_.lock ();
		if (!parent)
			return;
		// Slot 5 with offset 3 re-reads source row 2.
		SrcIdx_ = Model_->index (GetRow () - offset, 0, parent->SrcIdx_);
	}

	ModelItem_ptr ModelItem::FindChild (QModelIndex index) const
	{
		// Children store column 0 indexes, so another column would never match.
		if (index.column ())
			index = index.sibling (index.row (), 0);

		for (const auto& child : Children_)
			if (child && child->SrcIdx_ == index)
				return child;
		return {};
	}

	void ModelItem::Detach ()
	{
		Model_ = nullptr;
		SrcIdx_ = {};
		for (const auto& child : Children_)
			if (child)
				child->Detach ();
	}

	const QModelIndex& ModelItem::GetIndex () const
	{
		return SrcIdx_;
	}

	QAbstractItemModel* ModelItem::GetModel () const
	{
		return Model_;
	}

	ModelItem_ptr ModelItem::GetParent () const
	{
		return Parent_.lock ();
	}

	QVector<ModelItem_ptr>& ModelItem::GetChildren ()
	{
		return Children_;
	}

	const QVector<ModelItem_ptr>& ModelItem::GetChildren () const
	{
		return Children_;
	}

	int ModelItem::GetRow () const
	{
		const auto parent = Parent_.lock ();
		if (!parent)
			return -1;

		const auto& siblings = parent->Children_;
		for (int i = 0; i < siblings.size (); ++i)
			if (siblings.at (i).get () == this)
				return i;
		return -1;
	}
}
