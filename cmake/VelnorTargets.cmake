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

# Where the plug-in modules of tests are built.
set(VELNOR_FIXTURE_DIR ${PROJECT_BINARY_DIR}/tests/fixtures/plugins)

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

# The symbols through which the program loads a plug-in module: Qt's instance and metadata
# functions and the API level (VELNOR_EXPORT_API_LEVELS in interfaces/apilevel.h). A module
# exports these and nothing else.
set(VELNOR_PLUGIN_ENTRY_POINTS qt_plugin_instance qt_plugin_query_metadata GetAPILevels)
# The linker's version script of every module: the entry points global, all else local (what
# hidden visibility cannot hide too, such as instances of the standard library's templates).
set(VELNOR_PLUGIN_VERSION_SCRIPT ${PROJECT_BINARY_DIR}/velnor-plugin.map)
list(JOIN VELNOR_PLUGIN_ENTRY_POINTS ";\n    " _velnor_entry_lines)
file(CONFIGURE OUTPUT ${VELNOR_PLUGIN_VERSION_SCRIPT}
  CONTENT "{\n  global:\n    ${_velnor_entry_lines};\n  local:\n    *;\n};\n")

# velnor_add_plugin_code(<name> SOURCES ... [LIBS ...] [DEFINES ...] [RESOURCES <qrc>...]
#                        [TRANSLATIONS <ts>...])
# The code of the plug-in <name>: velnor_add_plugin below makes it beside the module. Called
# on its own only for a plug-in whose root object is not written yet.
#   velnor_<name>_code  the plug-in's code as a static library, with LIBS as its public
#                       dependencies and its resources and translations: the plug-in's tests,
#                       fuzz targets, helper programs and benchmarks link it and get the
#                       plug-in's classes without loading the module. It is compiled with
#                       hidden visibility, and its entry points are local, so that one program
#                       may link the code of several plug-ins.
# TRANSLATIONS are .ts files named velnor_<name>_<locale>.ts; their .qm files are built into
# the plug-in's resources, where the translator looks first. DEFINES are private compile
# definitions of the plug-in's code.
function(velnor_add_plugin_code name)
  cmake_parse_arguments(P "" "" "SOURCES;LIBS;DEFINES;RESOURCES;TRANSLATIONS" ${ARGN})
  velnor_check_arguments(P REQUIRED SOURCES FILES SOURCES LIBS RESOURCES TRANSLATIONS)
  set(target velnor_${name})
  set(code ${target}_code)

  set(translations)
  if(P_TRANSLATIONS)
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

  add_library(${code} STATIC ${P_SOURCES})
  target_link_libraries(${code} PUBLIC velnor-interfaces ${P_LIBS})
  target_include_directories(${code} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR} ${PROJECT_SOURCE_DIR})
  target_compile_definitions(${code} PRIVATE ${P_DEFINES})
  set_target_properties(${code} PROPERTIES
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
  # The entry points are made local in the archive only: the module is made of the objects.
  set(localize)
  foreach(symbol ${VELNOR_PLUGIN_ENTRY_POINTS})
    list(APPEND localize --localize-symbol=${symbol})
  endforeach()
  add_custom_command(TARGET ${code} POST_BUILD
    COMMAND ${CMAKE_OBJCOPY} ${localize} $<TARGET_FILE:${code}>
    VERBATIM)

  # Resources register themselves when loaded and nothing refers to them, so they are
  # objects that every program linking the code gets whole.
  if(P_RESOURCES OR translations)
    add_library(${target}_resources OBJECT ${P_RESOURCES} ${translations})
    target_link_libraries(${target}_resources PRIVATE Qt5::Core)
    set_target_properties(${target}_resources PROPERTIES
      CXX_VISIBILITY_PRESET hidden
      VISIBILITY_INLINES_HIDDEN ON)
    target_link_libraries(${code} INTERFACE $<TARGET_OBJECTS:${target}_resources>)
  endif()
endfunction()

# velnor_add_plugin(<name> SOURCES ...
#                   [LIBS ...] [DEFINES ...] [RESOURCES <qrc>...] [TRANSLATIONS <ts>...]
#                   [FILE_NAME <file name>] [OUTPUT_DIRECTORY <dir>] [NO_INSTALL]
#                   [PART_SOURCES ... [PART_LIBS ...]])
# A plug-in module, libvelnor_<name>.so (libvelnor_<FILE_NAME>.so when given), built into
# the build's plugins/bin (or OUTPUT_DIRECTORY) and installed into the program's plug-in
# directory unless NO_INSTALL is given. A NO_INSTALL module is a test fixture: it goes to
# tests/fixtures/plugins, never beside the program's plug-ins. Targets:
#   velnor_<name>       the module, made of the objects of
#   velnor_<name>_code  the plug-in's code (velnor_add_plugin_code above), which is what the
#                       plug-in's tests, fuzz targets, helper programs and benchmarks link.
#   velnor_<name>_part  with PART_SOURCES: the code that needs PART_LIBS, heavy dependencies (a
#                       web engine, say), as the shared library libvelnor-<name>-part.so
#                       ("_" written "-") beside the program's libraries. The module does not
#                       link it but loads it when the plug-in is initialised, by the file name
#                       its code gets as VELNOR_PLUGIN_PART (Util::ResolveInLibraryDir), so
#                       that the program's check of every module maps none of PART_LIBS. Its
#                       symbols are visible: the plug-in's tests link it beside the code.
# The program loads plug-ins with their symbols global, so a module exports its entry points
# only: static libraries linked in export nothing from it (--exclude-libs), and its version
# script makes everything but the entry points local. cmake/tests checks every module of the
# build.
function(velnor_add_plugin name)
  cmake_parse_arguments(P "NO_INSTALL" "FILE_NAME;OUTPUT_DIRECTORY"
    "SOURCES;LIBS;DEFINES;RESOURCES;TRANSLATIONS;PART_SOURCES;PART_LIBS" ${ARGN})
  velnor_check_arguments(P REQUIRED SOURCES
    FILES SOURCES LIBS RESOURCES TRANSLATIONS PART_SOURCES PART_LIBS)
  if(NOT P_FILE_NAME)
    set(P_FILE_NAME ${name})
  endif()
  if(NOT P_OUTPUT_DIRECTORY AND P_NO_INSTALL)
    set(P_OUTPUT_DIRECTORY ${VELNOR_FIXTURE_DIR})
  elseif(NOT P_OUTPUT_DIRECTORY)
    set(P_OUTPUT_DIRECTORY ${VELNOR_PLUGIN_OUTPUT_DIRECTORY})
  endif()
  set(target velnor_${name})
  set(code ${target}_code)
  if(P_PART_SOURCES)
    set(part ${target}_part)
    string(REPLACE "_" "-" part_name velnor-${name}-part)
    add_library(${part} SHARED ${P_PART_SOURCES})
    target_link_libraries(${part} PUBLIC velnor-interfaces ${P_PART_LIBS})
    target_include_directories(${part} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR} ${PROJECT_SOURCE_DIR})
    target_link_options(${part} PRIVATE LINKER:--exclude-libs,ALL)
    set_target_properties(${part} PROPERTIES OUTPUT_NAME ${part_name})
    list(APPEND P_DEFINES VELNOR_PLUGIN_PART="lib${part_name}.so")
    if(NOT P_NO_INSTALL)
      install(TARGETS ${part} LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
    endif()
  endif()
  velnor_add_plugin_code(${name}
    SOURCES ${P_SOURCES}
    LIBS ${P_LIBS}
    DEFINES ${P_DEFINES}
    RESOURCES ${P_RESOURCES}
    TRANSLATIONS ${P_TRANSLATIONS})

  add_library(${target} MODULE $<TARGET_OBJECTS:${code}>)
  target_link_libraries(${target} PRIVATE ${code})
  target_link_options(${target} PRIVATE
    LINKER:--exclude-libs,ALL
    LINKER:--version-script=${VELNOR_PLUGIN_VERSION_SCRIPT})
  set_target_properties(${target} PROPERTIES
    LINK_DEPENDS ${VELNOR_PLUGIN_VERSION_SCRIPT}
    LINKER_LANGUAGE CXX
    PREFIX "lib"
    OUTPUT_NAME velnor_${P_FILE_NAME}
    LIBRARY_OUTPUT_DIRECTORY ${P_OUTPUT_DIRECTORY}
    INSTALL_RPATH "${VELNOR_PLUGIN_INSTALL_RPATH}")
  set_property(GLOBAL APPEND PROPERTY VELNOR_PLUGIN_MODULES ${target})
  if(P_PART_SOURCES)
    add_dependencies(${target} ${part})
  endif()
  if(NOT P_NO_INSTALL)
    install(TARGETS ${target} LIBRARY DESTINATION ${VELNOR_INSTALL_PLUGINDIR})
  endif()
endfunction()

# velnor_add_bench(<name> SOURCES ... [LIBS ...] [DEFINES ...] [DRIVEN])
# The benchmark executable bench_<name>, built into <build>/bench, linked with Google
# Benchmark; DRIVEN is for a program that a script of the benchmark drives (a server under
# load, say), which has a main of its own and is not linked with it.
function(velnor_add_bench name)
  cmake_parse_arguments(B "DRIVEN" "" "SOURCES;LIBS;DEFINES" ${ARGN})
  velnor_check_arguments(B REQUIRED SOURCES FILES SOURCES LIBS)
  set(target bench_${name})
  add_executable(${target} ${B_SOURCES})
  target_link_libraries(${target} PRIVATE velnor-interfaces ${B_LIBS})
  if(NOT B_DRIVEN)
    target_link_libraries(${target} PRIVATE benchmark::benchmark)
  endif()
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_definitions(${target} PRIVATE ${B_DEFINES})
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bench)
endfunction()
