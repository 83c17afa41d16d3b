#pragma once

#include "utilconfig.h"

namespace Velnor::Util
{
	/** Registers Entity with Qt's meta-type system under "Velnor::Entity" and
	 * "Entity", and its stream operators for "Velnor::Entity".
	 *
	 * The application calls it once at start; later calls do nothing more.
	 */
	UTIL_API void RegisterEntityMetaType ();
}
