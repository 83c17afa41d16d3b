/*
 * Lets top-level rows through and tests the rows below them for the pattern in columns 0 and 1.
 */
#include "shortcuts/smfilterproxymodel.h"

namespace Velnor
{
	bool SMFilterProxyModel::filterAcceptsRow (int row, const QModelIndex& parent) const
	{
		if (!parent.isValid ())
			return true;

		// The pattern is compared as plain text, so the plus in "Ctrl+S" matches itself.
		const auto& pattern = filterRegExp ().pattern ();
		if (pattern.isEmpty ())
			return true;

		const auto source = sourceModel ();
		const auto matches = [&] (int column)
		{
			return source->index (row, column, parent).data ().toString ()
					.contains (pattern, Qt::CaseInsensitive);
		};
		return matches (0) || matches (1);
	}
}
