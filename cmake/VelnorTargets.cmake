include(GenerateExportHeader)

# velnor_check_arguments(<prefix> [REQUIRED <keyword>...] [FILES <keyword>...])
# Used right after cmake_parse_arguments(<prefix> ...) in a function: an unknown argument or
# a missing (or empty) required keyword is a configure error. An unknown keyword after a list
# lands in that list: the lists named in FILES (files and targets, never upper case) must
# hold no upper-case word. Keywords without values are let through, so that wrappers can
# pass on empty lists.
macro(velnor_check_arguments prefix)
  cmake_parse_arguments(_velnor_check "" "" "REQUIRED;FILES" ${ARGN})
  if(${prefix}_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "${CMAKE_CURRENT_FUNCTION}: unknown arguments: ${${prefix}_UNPARSED_ARGUMENTS}")
  endif()
  foreach(_velnor_keyword ${_velnor_check_FILES})
    foreach(_velnor_value ${${prefix}_${_velnor_keyword}})
      if(_velnor_value MATCHES "^[A-Z][A-Z0-9_]*$")
        message(FATAL_ERROR "${CMAKE_CURRENT_FUNCTION}: unknown argument ${_velnor_value} (in ${_velnor_keyword})")
      endif()
    endforeach()
  endforeach()
  foreach(_velnor_keyword ${_velnor_check_REQUIRED})
    if("${${prefix}_${_velnor_keyword}}" STREQUAL "")
      message(FATAL_ERROR "${CMAKE_CURRENT_FUNCTION}: ${_velnor_keyword} is required")
    endif()
  endforeach()
endmacro()

# Export headers are generated under <build>/include, mirroring the source tree, and are
# installed beside the library's own headers.
set(VELNOR_GENERATED_INCLUDE_DIR ${PROJECT_BINARY_DIR}/include)

# velnor_add_library(<target> EXPORT_MACRO <macro> EXPORT_HEADER <file>
#                    SOURCES ... [PUBLIC_LIBS ...] [PRIVATE_LIBS ...])
# A shared utility library of the system. Its symbols are hidden unless marked with
# EXPORT_MACRO, defined in the generated EXPORT_HEADER (e.g. UTIL_SLL_API in sllconfig.h).
# The library's headers include that file by its bare name, as they find it beside them once
# installed; in the build tree every export header's directory is on the include path of
# velnor-interfaces, so the generated file is found from anywhere, by either spelling
# ("sllconfig.h" or <util/sll/sllconfig.h>). Headers are installed under
# include/velnor/<path relative to the source root>.
function(velnor_add_library target)
  cmake_parse_arguments(L "" "EXPORT_MACRO;EXPORT_HEADER" "SOURCES;PUBLIC_LIBS;PRIVATE_LIBS" ${ARGN})
  velnor_check_arguments(L REQUIRED EXPORT_MACRO EXPORT_HEADER SOURCES
    FILES SOURCES PUBLIC_LIBS PRIVATE_LIBS)

  get_property(headers GLOBAL PROPERTY VELNOR_EXPORT_HEADERS)
  if(L_EXPORT_HEADER IN_LIST headers)
    message(FATAL_ERROR "velnor_add_library(${target}): export header ${L_EXPORT_HEADER} is taken")
  endif()
  set_property(GLOBAL APPEND PROPERTY VELNOR_EXPORT_HEADERS ${L_EXPORT_HEADER})

  file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  set(export_dir ${VELNOR_GENERATED_INCLUDE_DIR}/${rel})
  set(export_header ${export_dir}/${L_EXPORT_HEADER})

  add_library(${target} SHARED ${L_SOURCES} ${export_header})
  # The export header brings <QtGlobal> along, so that a header including only it has Qt's types.
  set(qt_global "#include <QtGlobal>")
  generate_export_header(${target}
    EXPORT_MACRO_NAME ${L_EXPORT_MACRO}
    EXPORT_FILE_NAME ${export_header}
    CUSTOM_CONTENT_FROM_VARIABLE qt_global)
  target_include_directories(${target} PUBLIC
    $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}>
    $<INSTALL_INTERFACE:${VELNOR_INSTALL_INCLUDEDIR}>)
  target_include_directories(velnor-interfaces INTERFACE $<BUILD_INTERFACE:${export_dir}>)
  target_link_libraries(${target} PUBLIC velnor-interfaces ${L_PUBLIC_LIBS} PRIVATE ${L_PRIVATE_LIBS})
  # Hidden by default: what a library offers is marked with its export macro, so that
  # plug-ins (built hidden as well) link against it.
  set_target_properties(${target} PROPERTIES VERSION ${PROJECT_VERSION} SOVERSION ${PROJECT_VERSION_MAJOR}
    CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  install(TARGETS ${target} LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
  install(DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/ DESTINATION ${VELNOR_INSTALL_INCLUDEDIR}/${rel}
          FILES_MATCHING PATTERN "*.h" PATTERN "tests" EXCLUDE)
  install(FILES ${export_header} DESTINATION ${VELNOR_INSTALL_INCLUDEDIR}/${rel})
endfunction()

# velnor_add_plugin(<name> SOURCES ...
#                   [LIBS ...] [DEFINES ...] [RESOURCES <qrc>...] [TRANSLATIONS <ts>...]
#                   [FILE_NAME <file name>] [OUTPUT_DIRECTORY <dir>] [NO_INSTALL])
# A plug-in module, libvelnor_<name>.so (libvelnor_<FILE_NAME>.so when given), built into
# the build's plugins/bin (or OUTPUT_DIRECTORY) and installed into the program's plug-in
# directory unless NO_INSTALL is given. Targets:
#   velnor_<name>          the module;
#   velnor_<name>_objects  its code (sources, resources, translations) as an object library,
#                          with LIBS as public dependencies: a test of the plug-in links it
#                          (velnor_add_test(... LIBS velnor_<name>_objects)) and gets the
#                          plug-in's classes without loading the module. One plug-in's
#                          objects per test: each carries the plug-in's entry points.
# Code is built with hidden visibility; static libraries linked in export nothing from the
# module (--exclude-libs), since the program loads plug-ins with their symbols global.
# TRANSLATIONS are .ts files named velnor_<name>_<locale>.ts; their .qm files are built into
# the plug-in's resources, where the translator looks first. DEFINES are private compile
# definitions of the plug-in's code.
function(velnor_add_plugin name)
  cmake_parse_arguments(P "NO_INSTALL" "FILE_NAME;OUTPUT_DIRECTORY"
    "SOURCES;LIBS;DEFINES;RESOURCES;TRANSLATIONS" ${ARGN})
  velnor_check_arguments(P REQUIRED SOURCES FILES SOURCES LIBS RESOURCES TRANSLATIONS)
  if(NOT P_FILE_NAME)
    set(P_FILE_NAME ${name})
  endif()
  if(NOT P_OUTPUT_DIRECTORY)
    set(P_OUTPUT_DIRECTORY ${VELNOR_PLUGIN_OUTPUT_DIRECTORY})
  endif()
  set(target velnor_${name})
  set(objects ${target}_objects)

  set(translations)
  if(P_TRANSLATIONS)
    find_package(Qt5 5.15 REQUIRED COMPONENTS LinguistTools)
    set(qm_dir ${CMAKE_CURRENT_BINARY_DIR}/${target}_translations)
    set_source_files_properties(${P_TRANSLATIONS} PROPERTIES OUTPUT_LOCATION ${qm_dir})
    qt5_add_translation(qm_files ${P_TRANSLATIONS})
    set(entries)
    foreach(qm ${qm_files})
      get_filename_component(qm_name ${qm} NAME)
      string(APPEND entries "<file>${qm_name}</file>")
    endforeach()
    file(CONFIGURE OUTPUT ${qm_dir}/translations.qrc
      CONTENT "<RCC><qresource prefix=\"/\">${entries}</qresource></RCC>\n")
    qt5_add_resources(translations ${qm_dir}/translations.qrc OPTIONS -name ${target}_translations)
  endif()

  add_library(${objects} OBJECT ${P_SOURCES} ${P_RESOURCES} ${translations})
  target_link_libraries(${objects} PUBLIC velnor-interfaces ${P_LIBS})
  target_include_directories(${objects} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR} ${PROJECT_SOURCE_DIR})
  target_compile_definitions(${objects} PRIVATE ${P_DEFINES})
  set_target_properties(${objects} PROPERTIES
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)

  add_library(${target} MODULE)
  target_link_libraries(${target} PRIVATE ${objects})
  target_link_options(${target} PRIVATE LINKER:--exclude-libs,ALL)
  set_target_properties(${target} PROPERTIES
    LINKER_LANGUAGE CXX
    PREFIX "lib"
    OUTPUT_NAME velnor_${P_FILE_NAME}
    LIBRARY_OUTPUT_DIRECTORY ${P_OUTPUT_DIRECTORY}
    INSTALL_RPATH "${VELNOR_PLUGIN_INSTALL_RPATH}")
  if(NOT P_NO_INSTALL)
    install(TARGETS ${target} LIBRARY DESTINATION ${VELNOR_INSTALL_PLUGINDIR})
  endif()
endfunction()
