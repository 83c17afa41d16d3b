#pragma once

#include "sysconfig.h"

namespace Velnor::Util
{
	/** Makes a write that fails (a peer that went away, a file-size limit) fail with an error
	 * instead of ending the process: SIGPIPE and SIGXFSZ are ignored.
	 *
	 * The program calls it first thing in main, before any thread starts, so that every
	 * thread inherits it.
	 */
	UTIL_SYS_API void IgnoreFailedWriteSignals ();
}
