#pragma once

#include <QString>
#include "xsdconfig.h"

class QSettings;

namespace Velnor
{
namespace Util
{
	/** Writes what the settings object holds to its store and checks the result. A
	 * failed write is a warning naming the file, given once per file until a write to it
	 * succeeds again.
	 *
	 * @return whether the store was written.
	 */
	XSD_API bool CommitSettings (QSettings& settings);
}
}
