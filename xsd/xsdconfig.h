/*
 * Makes XSD_API export symbols when velnor_xsd_qt5_EXPORTS is defined, otherwise import them.
 */
#pragma once

#include <QtGlobal>

#if defined (velnor_xsd_qt5_EXPORTS)
#  define XSD_API Q_DECL_EXPORT
#else
#  define XSD_API Q_DECL_IMPORT
#endif
