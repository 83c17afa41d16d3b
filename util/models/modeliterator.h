#pragma once

#include <QModelIndex>
#include "modelsconfig.h"

class QAbstractItemModel;

namespace Velnor::Util
{
	/** A random-access iterator over the cells of a model under one parent: down the rows of
	 * a column or across the columns of a row. Bounds are not checked.
	 */
	class UTIL_MODELS_API ModelIterator
	{
	public:
		enum class Direction
		{
			Rows,
			Columns
		};
	private:
		QAbstractItemModel *Model_;
		QModelIndex Parent_;
		int Row_;
		int Col_;
		Direction Dir_;
	public:
		ModelIterator (QAbstractItemModel *model, int row, int col,
				Direction dir = Direction::Rows, const QModelIndex& parent = {});

		QModelIndex operator* () const;

		int GetRow () const;
		int GetCol () const;

		int& GetIncrementable ();
		int GetIncrementable () const;

		ModelIterator& operator++ ();
		ModelIterator operator++ (int);
		ModelIterator& operator-- ();
		ModelIterator operator-- (int);
		ModelIterator& operator+= (int n);
		ModelIterator& operator-= (int n);

		int operator- (const ModelIterator& other) const;

		friend UTIL_MODELS_API bool operator== (const ModelIterator&, const ModelIterator&);
	};

	UTIL_MODELS_API bool operator== (const ModelIterator& left, const ModelIterator& right);
	UTIL_MODELS_API bool operator!= (const ModelIterator& left, const ModelIterator& right);
}
