#pragma once

#include <QString>
#include "sysconfig.h"

namespace Velnor::Util
{
	/** The function of a library that lies beside the program's own libraries (the
	 * directory of this one), for code whose dependencies a library should map only once
	 * it is used. The library is loaded at the first call and stays loaded.
	 *
	 * @return The function, or null if the library or the function is missing; error then
	 * says why.
	 */
	UTIL_SYS_API QFunctionPointer ResolveInLibraryDir (const QString& fileName,
			const char *function, QString *error = nullptr);
}
