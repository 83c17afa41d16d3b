#pragma once

#include <QList>
#include "guiconfig.h"

class QTreeView;

namespace Velnor::Util
{
	/** Sizes the columns of the view to their contents when the view is first shown:
	 * before, it has laid out no rows, and fitting then gives the header's width only.
	 * Rows expanded by then count too. A view shown without rows is fitted when its
	 * first rows arrive. Later the user's widths stay.
	 */
	UTIL_GUI_API void FitColumnsOnFirstShow (QTreeView *view, const QList<int>& columns);
}
