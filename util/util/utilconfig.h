/*
 * Makes UTIL_API export symbols while the library itself is built and import them elsewhere.
 */
#pragma once

#include <QtGlobal>

#if defined (velnor_util_qt5_EXPORTS)
#  define UTIL_API Q_DECL_EXPORT
#else
#  define UTIL_API Q_DECL_IMPORT
#endif
