# The build version string: release, commits since it, and the commit,
# as in "0.6.70-123-gabcdef0". Releases are tagged "v<release>"; before the first tag
# every commit counts. Outside a git checkout the count is 0 and the hash zeros.
set(VELNOR_VERSION_STRING "${PROJECT_VERSION}-0-g0000000")
if(GIT_FOUND AND EXISTS ${PROJECT_SOURCE_DIR}/.git)
  execute_process(COMMAND ${GIT_EXECUTABLE} describe --tags --long --abbrev=7 --match "v[0-9]*"
                  WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                  OUTPUT_VARIABLE described OUTPUT_STRIP_TRAILING_WHITESPACE
                  RESULT_VARIABLE describe_failed ERROR_QUIET)
  if(NOT describe_failed AND described MATCHES "^v([0-9]+\\.[0-9]+\\.[0-9]+-[0-9]+-g[0-9a-f]+)$")
    set(VELNOR_VERSION_STRING "${CMAKE_MATCH_1}")
  else()
    execute_process(COMMAND ${GIT_EXECUTABLE} rev-list --count HEAD
                    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                    OUTPUT_VARIABLE count OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    execute_process(COMMAND ${GIT_EXECUTABLE} rev-parse --short=7 HEAD
                    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                    OUTPUT_VARIABLE hash OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    if(count MATCHES "^[0-9]+$" AND hash MATCHES "^[0-9a-f]+$")
      set(VELNOR_VERSION_STRING "${PROJECT_VERSION}-${count}-g${hash}")
    endif()
  endif()
endif()
message(STATUS "Velnor version: ${VELNOR_VERSION_STRING}")
