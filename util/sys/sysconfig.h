/*
 * Marks symbols as exported in the library's own build, imported elsewhere.
 */
#pragma once

#include <QtGlobal>

#if defined (velnor_util_sys_qt5_EXPORTS)
#  define UTIL_SYS_API Q_DECL_EXPORT
#else
#  define UTIL_SYS_API Q_DECL_IMPORT
#endif
