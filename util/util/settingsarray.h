#pragma once

#include <QList>
#include "utilconfig.h"

class QSettings;
class QString;

namespace Velnor::Util
{
	/** The entries of the array `array` in the current group of `settings` that the store
	 * holds, as indices for QSettings::setArrayIndex (), in ascending order.
	 *
	 * Only the numbered entries present are walked, whatever the stored "size" says, so a
	 * damaged count costs nothing: entries past a valid size are left out (as QSettings
	 * does), and a size that is missing or not a non-negative number counts every
	 * numbered entry present, with one warning. The current group is left as it was.
	 */
	UTIL_API QList<int> GetStoredArrayIndices (QSettings& settings, const QString& array);
}
