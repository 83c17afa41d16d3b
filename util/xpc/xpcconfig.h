/*
 * Exports the library's symbols while it is being built and imports them elsewhere.
 */
#pragma once

#include <QtGlobal>

#if defined (velnor_util_xpc_qt5_EXPORTS)
#  define UTIL_XPC_API Q_DECL_EXPORT
#else
#  define UTIL_XPC_API Q_DECL_IMPORT
#endif
