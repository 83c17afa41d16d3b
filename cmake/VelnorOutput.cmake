# A build runs in place: the program in <build>/bin, shared libraries in <build>/lib,
# plug-in modules in <build>/bin/plugins/bin.
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
set(CMAKE_LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/lib)
set(CMAKE_ARCHIVE_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/lib)
set(VELNOR_PLUGIN_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin/plugins/bin)

set(VELNOR_INSTALL_APPDIR ${CMAKE_INSTALL_LIBDIR}/velnor)
set(VELNOR_INSTALL_PLUGINDIR ${VELNOR_INSTALL_APPDIR}/plugins/bin)
set(VELNOR_INSTALL_INCLUDEDIR ${CMAKE_INSTALL_INCLUDEDIR}/velnor)

# Built binaries find the libraries of the build; installed ones those of the prefix.
set(CMAKE_BUILD_RPATH_USE_ORIGIN ON)
set(CMAKE_INSTALL_RPATH "${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR}")
set(CMAKE_BUILD_RPATH "${CMAKE_BINARY_DIR}/lib")
