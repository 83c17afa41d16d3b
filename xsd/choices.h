#pragma once

#include <QVariant>
#include "xsdconfig.h"

class QAbstractItemModel;

namespace Velnor
{
namespace Util
{
	/** The row of a choice list (a combo box's data source) that stands for value:
	 * the row whose data is value, else the row whose text is value; -1 if none.
	 */
	XSD_API int FindChoice (const QAbstractItemModel& model, const QVariant& value);

	/** The value a choice list falls back to when it does not hold the stored one:
	 * its first enabled row's data, else that row's text; invalid for an empty list.
	 */
	XSD_API QVariant GetFallbackChoice (const QAbstractItemModel& model);
}
}
