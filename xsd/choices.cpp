/*
 * Matches a stored value to a row of a choice list, and supplies a substitute value for a list
 * that lacks it.
 */
#include "choices.h"
#include <QAbstractItemModel>

namespace Velnor
{
namespace Util
{
	namespace
	{
		int FindInRole (const QAbstractItemModel& model, int role, const QVariant& value)
		{
			// Searches the first column and stops at the first hit. An empty model yields no hit,
			// hence -1.
			const auto& found = model.match (model.index (0, 0), role, value, 1,
					Qt::MatchExactly | Qt::MatchCaseSensitive);
			return found.isEmpty () ? -1 : found.first ().row ();
		}
	}

	int FindChoice (const QAbstractItemModel& model, const QVariant& value)
	{
		// Data wins over text: with rows One (data 2) and 2 (data 1), the value 2 selects the
		// first row.
		const auto row = FindInRole (model, Qt::UserRole, value);
		if (row != -1 || value.toString ().isNull ())
			return row;
		return FindInRole (model, Qt::DisplayRole, value.toString ());
	}

	QVariant GetFallbackChoice (const QAbstractItemModel& model)
	{
		// A combo box given a model shows its first enabled row.
		for (int row = 0, count = model.rowCount (); row < count; ++row)
		{
			const auto& index = model.index (row, 0);
			if (!(index.flags () & Qt::ItemIsEnabled))
				continue;

			const auto& data = index.data (Qt::UserRole);
			return data.isNull () ? index.data (Qt::DisplayRole).toString () : data;
		}
		return {};
	}
}
}
