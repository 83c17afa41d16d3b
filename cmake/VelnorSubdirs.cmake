# velnor_add_all_subdirectories(): adds every directory below the calling one, in name order;
# each of them must have a CMakeLists.txt (a directory without one is a configure error, never
# skipped). For directories that hold one item each: plug-ins, benchmarks, fuzz targets.
function(velnor_add_all_subdirectories)
  file(GLOB children CONFIGURE_DEPENDS LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}
       ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(child ${children})
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${child})
      if(NOT EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt)
        message(FATAL_ERROR "${CMAKE_CURRENT_SOURCE_DIR}/${child} has no CMakeLists.txt")
      endif()
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()
