# Every test runs headless and isolated: cmake/run-isolated.sh gives it its own temporary
# HOME, XDG config/data/cache directories and runtime directory, and removes them afterwards.
set(VELNOR_TEST_RUNNER ${PROJECT_SOURCE_DIR}/cmake/run-isolated.sh)
set(VELNOR_ASAN_OPTIONS "detect_leaks=1:abort_on_error=0:strict_string_checks=1:detect_stack_use_after_return=1")
set(VELNOR_TEST_ENVIRONMENT
  "QT_QPA_PLATFORM=offscreen"
  "ASAN_OPTIONS=${VELNOR_ASAN_OPTIONS}"
  "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/cmake/lsan.supp:print_suppressions=0"
  "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1"
  "VELNOR_SOURCE_DIR=${PROJECT_SOURCE_DIR}"
  "VELNOR_BINARY_DIR=${PROJECT_BINARY_DIR}")

# Test names. Every test (and the executable of a QtTest) is named
#   <prefix>_<what>
# where <prefix> is the directory of its CMakeLists.txt relative to the source root, with every
# "tests" component dropped and "/" turned into "_", and <what> is what it tests (for a
# QtTest, its source file's name without "test.cpp"): util/sll/tests/regexptest.cpp is
# util_sll_regexp, core/tests/shell/programtest.cpp is core_shell_program,
# plugins/tolvek/orvelle/tests/parsertest.cpp is plugins_tolvek_orvelle_parser, and the replay of
# fuzz/<name>/corpus is fuzz_<name>_replay. The functions below take <what> and prepend the
# prefix (a name that already starts with the prefix is taken as it is), so the rule holds by
# construction; "ctest -R '^util_sll_'" runs one directory's tests.

# velnor_test_name(<out> <what>): the name of the test <what> of the calling directory.
function(velnor_test_name out what)
  file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  string(REPLACE "/" ";" parts "${rel}")
  list(REMOVE_ITEM parts tests)
  list(JOIN parts "_" prefix)
  if(NOT what MATCHES "^[A-Za-z0-9_]+$")
    message(FATAL_ERROR "test name \"${what}\": letters, digits and \"_\" only")
  endif()
  if(prefix STREQUAL "" OR what MATCHES "^${prefix}_.")
    set(${out} ${what} PARENT_SCOPE)
  else()
    set(${out} ${prefix}_${what} PARENT_SCOPE)
  endif()
endfunction()

# velnor_add_isolated_test(<what> COMMAND <cmd> [args...] [TIMEOUT <s>] [LABELS ...]
#                          [ASAN_OPTIONS <options>] [PROGRAM] [MODULES <module target>...])
# ASAN_OPTIONS ("name=value:...") are added to the common ones. PROGRAM: the test runs the
# built program (VELNOR_PROGRAM in its environment); MODULES: the plug-in modules it copies
# into the program's sandbox (VELNOR_TEST_MODULES, "<target>=<file>,..."; see
# tests/support/childprocess.h). Both are built before the test.
function(velnor_add_isolated_test what)
  cmake_parse_arguments(T "PROGRAM" "TIMEOUT;ASAN_OPTIONS" "COMMAND;LABELS;MODULES" ${ARGN})
  velnor_check_arguments(T REQUIRED COMMAND FILES MODULES)
  velnor_test_name(name ${what})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  set(environment ${VELNOR_TEST_ENVIRONMENT})
  # A QtTest function may take as long as its whole test (QtTest's own watchdog: 300 s).
  math(EXPR function_timeout "${T_TIMEOUT} * 1000")
  list(APPEND environment "QTEST_FUNCTION_TIMEOUT=${function_timeout}")
  if(T_ASAN_OPTIONS)
    list(FILTER environment EXCLUDE REGEX "^ASAN_OPTIONS=")
    list(APPEND environment "ASAN_OPTIONS=${VELNOR_ASAN_OPTIONS}:${T_ASAN_OPTIONS}")
  endif()
  if(T_PROGRAM)
    list(APPEND environment "VELNOR_PROGRAM=$<TARGET_FILE:velnor-qt5>"
      "VELNOR_SANDBOX_INSTALL=$<TARGET_FILE:velnor-sandbox-install>")
  endif()
  if(T_MODULES)
    set(files)
    foreach(module ${T_MODULES})
      list(APPEND files "${module}=$<TARGET_FILE:${module}>")
    endforeach()
    list(JOIN files "," files)
    list(APPEND environment "VELNOR_TEST_MODULES=${files}")
  endif()
  add_test(NAME ${name} COMMAND ${VELNOR_TEST_RUNNER} ${T_COMMAND})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "${environment}"
    TIMEOUT ${T_TIMEOUT}
    LABELS "${T_LABELS}")
endfunction()

# velnor_add_test(<what> SOURCES ... [LIBS ...] [TIMEOUT <s>] [ASAN_OPTIONS <options>]
#                 [PROGRAM] [MODULES <module target>...])
# A QtTest executable <prefix>_<what>, built into <build>/tests and run isolated by CTest.
# A plug-in's test links the plug-in's code with LIBS velnor_<plug-in>_code. PROGRAM and
# MODULES name the program and the plug-in modules the test runs (velnor_add_isolated_test);
# PROGRAM also gives the test the program's file as VELNOR_PROGRAM.
function(velnor_add_test what)
  cmake_parse_arguments(T "PROGRAM" "TIMEOUT;ASAN_OPTIONS" "SOURCES;LIBS;MODULES" ${ARGN})
  velnor_check_arguments(T REQUIRED SOURCES FILES SOURCES LIBS MODULES)
  velnor_test_name(name ${what})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE Qt5::Test velnor-interfaces ${T_LIBS})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/tests)
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  set(uses)
  if(T_PROGRAM)
    set(uses PROGRAM)
    add_dependencies(${name} velnor-qt5)
    target_compile_definitions(${name} PRIVATE VELNOR_PROGRAM="$<TARGET_FILE:velnor-qt5>")
  endif()
  if(T_MODULES)
    list(APPEND uses MODULES ${T_MODULES})
    add_dependencies(${name} ${T_MODULES})
  endif()
  velnor_add_isolated_test(${name} COMMAND $<TARGET_FILE:${name}> TIMEOUT ${T_TIMEOUT} LABELS unit
    ASAN_OPTIONS "${T_ASAN_OPTIONS}" ${uses})
endfunction()

# velnor_add_test_program(<what> SOURCES ... [LIBS ...] [DEFINES ...] [NO_SANITIZE])
# A program that tests start (a child that runs code in a process of its own, a stand-in for
# a program the code starts), named like a test, <prefix>_<what>, and built into
# <build>/tests/programs; tests name it by $<TARGET_FILE:<prefix>_<what>> and depend on it.
# NO_SANITIZE builds it without the sanitizers, whose signal handlers, alternate stacks and
# open descriptors would stand in the way of what the test looks at.
function(velnor_add_test_program what)
  cmake_parse_arguments(T "NO_SANITIZE" "" "SOURCES;LIBS;DEFINES" ${ARGN})
  velnor_check_arguments(T REQUIRED SOURCES FILES SOURCES LIBS)
  velnor_test_name(name ${what})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_definitions(${name} PRIVATE ${T_DEFINES})
  if(T_NO_SANITIZE)
    target_compile_options(${name} PRIVATE -fno-sanitize=all)
    target_link_options(${name} PRIVATE -fno-sanitize=all)
  endif()
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/tests/programs)
endfunction()
