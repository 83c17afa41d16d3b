/*
 * Walks the cells of a model by keeping a row, a column and a direction, and turning them into an
 * index only on dereference. Stepping and distance go through GetIncrementable, which picks the
 * coordinate that moves, while the other stays fixed.
 */
#include "modeliterator.h"
#include <QAbstractItemModel>
#include <QtDebug>
#include <util/util/signature.h>

namespace Velnor::Util
{
	ModelIterator::ModelIterator (QAbstractItemModel *model, int row, int col,
			Direction dir, const QModelIndex& parent)
	: Model_ { model }
	, Parent_ { parent }
	, Row_ { row }
	, Col_ { col }
	, Dir_ { dir }
	{
	}

	QModelIndex ModelIterator::operator* () const
	{
		// Parent_ is a plain index, so a change in the model's structure can leave the iterator
		// stale.
		return Model_->index (Row_, Col_, Parent_);
	}

	int ModelIterator::GetRow () const
	{
		return Row_;
	}

	int ModelIterator::GetCol () const
	{
		return Col_;
	}

	// Returns a reference, so the stepping operators change the chosen coordinate in place.
	int& ModelIterator::GetIncrementable ()
	{
		switch (Dir_)
		{
		case Direction::Rows:
			return Row_;
		case Direction::Columns:
			return Col_;
		}

		// Reached only with a value outside the enum; rows are then used.
		qWarning () << VELNOR_FUNC_INFO << "unknown direction";
		return Row_;
	}

	int ModelIterator::GetIncrementable () const
	{
		switch (Dir_)
		{
		case Direction::Rows:
			return Row_;
		case Direction::Columns:
			return Col_;
		}

		qWarning () << VELNOR_FUNC_INFO << "unknown direction";
		return Row_;
	}

	ModelIterator& ModelIterator::operator++ ()
	{
		++GetIncrementable ();
		return *this;
	}

	ModelIterator ModelIterator::operator++ (int)
	{
		auto copy = *this;
		++GetIncrementable ();
		return copy;
	}

	ModelIterator& ModelIterator::operator-- ()
	{
		--GetIncrementable ();
		return *this;
	}

	ModelIterator ModelIterator::operator-- (int)
	{
		auto copy = *this;
		--GetIncrementable ();
		return copy;
	}

	ModelIterator& ModelIterator::operator+= (int n)
	{
		GetIncrementable () += n;
		return *this;
	}

	ModelIterator& ModelIterator::operator-= (int n)
	{
		GetIncrementable () -= n;
		return *this;
	}

	int ModelIterator::operator- (const ModelIterator& other) const
	{
		// Meaningful for iterators of one direction under one parent: row 7 minus row 2 gives 5.
		return GetIncrementable () - other.GetIncrementable ();
	}

	bool operator== (const ModelIterator& left, const ModelIterator& right)
	{
		// The direction is left out, so a row iterator and a column iterator on the same cell are
		// equal.
		return left.Model_ == right.Model_ &&
				left.Row_ == right.Row_ &&
				left.Col_ == right.Col_ &&
				left.Parent_ == right.Parent_;
	}

	bool operator!= (const ModelIterator& left, const ModelIterator& right)
	{
		return !(left == right);
	}
}
