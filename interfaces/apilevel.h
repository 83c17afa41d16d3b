#pragma once

#include <QtGlobal>

namespace Velnor
{
	/** The plug-in API level of this build: a library whose GetAPILevels export
	 * returns anything else is not loaded.
	 */
	constexpr quint64 CurrentAPILevel = 20;
}

/** The name of the C function every plug-in library exports. */
#define VELNOR_API_LEVELS_FUNCTION GetAPILevels

namespace Velnor
{
	/** VELNOR_API_LEVELS_FUNCTION as the loader resolves it. */
	constexpr auto APILevelsSymbol = QT_STRINGIFY (VELNOR_API_LEVELS_FUNCTION);
}

/** Emits the API level export of a plug-in library with the given level;
 * written once in the library's root object source, outside any namespace.
 */
#define VELNOR_EXPORT_API_LEVELS_AS(level) \
	extern "C" Q_DECL_EXPORT quint64 VELNOR_API_LEVELS_FUNCTION () \
	{ \
		return (level); \
	}

/** Emits the API level export of a plug-in library built against these headers. */
#define VELNOR_EXPORT_API_LEVELS() VELNOR_EXPORT_API_LEVELS_AS (Velnor::CurrentAPILevel)
