#pragma once

#include "qmlconfig.h"

namespace Velnor::Util
{
	/** Makes widgets draw with the raster engine only and QML views render their scene
	 * graph in software, so that no window loads the OpenGL stack.
	 *
	 * Call it before the application object is made.
	 */
	UTIL_QML_API void UseRasterGraphics ();
}
