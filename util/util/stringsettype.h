#pragma once

#include "utilconfig.h"

namespace Velnor::Util
{
	/** Registers QSet<QString> with Qt's stream operators, so settings can store it.
	 *
	 * The type's functions then lie in this library, which stays loaded while the
	 * settings cache holds such a set, never in a plug-in that may be unloaded first.
	 */
	UTIL_API void RegisterStringSetType ();
}
