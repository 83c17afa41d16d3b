# Every test runs headless and isolated: cmake/run-isolated.sh gives it its own temporary
# HOME, XDG config/data/cache directories and runtime directory, and removes them afterwards.
set(VELNOR_TEST_RUNNER ${PROJECT_SOURCE_DIR}/cmake/run-isolated.sh)
set(VELNOR_TEST_ENVIRONMENT
  "QT_QPA_PLATFORM=offscreen"
  "ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:strict_string_checks=1:detect_stack_use_after_return=1"
  "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/cmake/lsan.supp:print_suppressions=0"
  "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1"
  "VELNOR_SOURCE_DIR=${PROJECT_SOURCE_DIR}"
  "VELNOR_BINARY_DIR=${PROJECT_BINARY_DIR}")

# velnor_add_isolated_test(<name> COMMAND <cmd> [args...] [TIMEOUT <s>] [LABELS ...])
function(velnor_add_isolated_test name)
  cmake_parse_arguments(T "" "TIMEOUT" "COMMAND;LABELS" ${ARGN})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  add_test(NAME ${name} COMMAND ${VELNOR_TEST_RUNNER} ${T_COMMAND})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "${VELNOR_TEST_ENVIRONMENT}"
    TIMEOUT ${T_TIMEOUT}
    LABELS "${T_LABELS}")
endfunction()

# velnor_add_test(<name> SOURCES ... [LIBS ...] [TIMEOUT <s>])
# A QtTest executable built into <build>/tests and run isolated by CTest.
function(velnor_add_test name)
  cmake_parse_arguments(T "" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE Qt5::Test velnor-interfaces ${T_LIBS})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/tests)
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  velnor_add_isolated_test(${name} COMMAND $<TARGET_FILE:${name}> TIMEOUT ${T_TIMEOUT} LABELS unit)
endfunction()
