# Every package the build uses is found here, once.
find_package(Qt5 5.15 REQUIRED COMPONENTS Core Gui Widgets Network Xml Sql Script Qml Quick
             QuickWidgets Concurrent WebKit WebKitWidgets LinguistTools)
# The credential store (util/db).
find_package(Qt5Keychain REQUIRED)
if(VELNOR_TESTS)
  # DBus: the tests' private Secret Service (tests/support).
  find_package(Qt5 5.15 REQUIRED COMPONENTS Test DBus)
endif()
find_package(Boost 1.74 REQUIRED COMPONENTS program_options system)
find_package(PkgConfig REQUIRED)
pkg_check_modules(PCRE REQUIRED IMPORTED_TARGET libpcre)
# Hunspell (plugins/wendmark).
pkg_check_modules(HUNSPELL REQUIRED IMPORTED_TARGET hunspell)
# Off-the-Record messaging (plugins/tolvek/vossic).
pkg_check_modules(LIBOTR REQUIRED IMPORTED_TARGET libotr)
pkg_check_modules(LIBGCRYPT REQUIRED IMPORTED_TARGET libgcrypt)
# GStreamer (the media-player filters, plugins/sornel) and uchardet (their tag texts).
pkg_check_modules(GSTREAMER REQUIRED IMPORTED_TARGET gstreamer-1.0)
pkg_check_modules(UCHARDET REQUIRED IMPORTED_TARGET uchardet)
find_package(Threads REQUIRED)
if(VELNOR_BENCH)
  find_package(benchmark REQUIRED)
  # The start-up benchmark waits for the main window's MapNotify (bench/startup).
  find_package(X11 REQUIRED)
  # The chat highlighter's benchmark compares with Sonnet's highlighter (bench/tolvekwendmark).
  find_package(KF5Sonnet REQUIRED COMPONENTS Core Ui)
endif()
# Qwt draws the QML plot; Debian ships it without a CMake package.
find_path(QWT_INCLUDE_DIR qwt_plot.h PATH_SUFFIXES qwt REQUIRED)
find_library(QWT_LIBRARY NAMES qwt-qt5 REQUIRED)
add_library(Velnor::Qwt UNKNOWN IMPORTED)
set_target_properties(Velnor::Qwt PROPERTIES
  IMPORTED_LOCATION ${QWT_LIBRARY}
  INTERFACE_INCLUDE_DIRECTORIES ${QWT_INCLUDE_DIR}
  INTERFACE_LINK_LIBRARIES "Qt5::Widgets")
# The build's version string (cmake/VelnorVersion.cmake).
find_package(Git QUIET)
