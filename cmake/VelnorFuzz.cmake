# velnor_add_fuzzer(<name> SOURCES ... [LIBS ...] [ASAN_OPTIONS <options>])
# With clang the target is a libFuzzer binary; otherwise it links a small driver that
# runs each input file once. Either way CTest replays corpus/ of the calling directory, as the
# test fuzz_<name>_replay; <name> is the name of that directory. ASAN_OPTIONS are added to
# the replay's sanitizer options.
function(velnor_add_fuzzer name)
  cmake_parse_arguments(F "" "ASAN_OPTIONS" "SOURCES;LIBS" ${ARGN})
  velnor_check_arguments(F REQUIRED SOURCES FILES SOURCES LIBS)
  set(target fuzz_${name})
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    add_executable(${target} ${F_SOURCES})
    target_compile_options(${target} PRIVATE -fsanitize=fuzzer)
    target_link_options(${target} PRIVATE -fsanitize=fuzzer)
  else()
    add_executable(${target} ${F_SOURCES} ${PROJECT_SOURCE_DIR}/fuzz/replay_main.cpp)
  endif()
  target_link_libraries(${target} PRIVATE velnor-interfaces ${F_LIBS})
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/fuzz)
  if(VELNOR_TESTS)
    velnor_add_isolated_test(replay
      COMMAND $<TARGET_FILE:${target}> -runs=0 ${CMAKE_CURRENT_SOURCE_DIR}/corpus
      ASAN_OPTIONS "${F_ASAN_OPTIONS}"
      LABELS fuzz)
  endif()
endfunction()
