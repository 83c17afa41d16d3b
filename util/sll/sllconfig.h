/*
 * Exports the library's symbols while it is built and imports them elsewhere.
 */
#pragma once

#include <QtGlobal>

#if defined (velnor_util_sll_qt5_EXPORTS)
#  define UTIL_SLL_API Q_DECL_EXPORT
#else
#  define UTIL_SLL_API Q_DECL_IMPORT
#endif
