# A build runs in place: the program in <build>/bin, shared libraries in <build>/lib,
# plug-in modules in <build>/bin/plugins/bin.
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
set(CMAKE_LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/lib)
set(CMAKE_ARCHIVE_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/lib)
set(VELNOR_PLUGIN_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin/plugins/bin)

set(VELNOR_INSTALL_APPDIR ${CMAKE_INSTALL_LIBDIR}/velnor)
set(VELNOR_INSTALL_PLUGINDIR ${VELNOR_INSTALL_APPDIR}/plugins/bin)
set(VELNOR_INSTALL_INCLUDEDIR ${CMAKE_INSTALL_INCLUDEDIR}/velnor)

# Built binaries find the libraries of the build; installed ones find those of the prefix
# relative to themselves, wherever the prefix is (libraries in lib/, the program in
# lib/velnor/, plug-ins in lib/velnor/plugins/bin/).
set(CMAKE_BUILD_RPATH "${CMAKE_BINARY_DIR}/lib")
set(CMAKE_INSTALL_RPATH "$ORIGIN")
set(VELNOR_PROGRAM_INSTALL_RPATH "$ORIGIN/..")
set(VELNOR_PLUGIN_INSTALL_RPATH "$ORIGIN/../../..")
