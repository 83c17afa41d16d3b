if(VELNOR_SANITIZE)
  # vptr is left out: plug-ins are built with hidden visibility, so the same interface's
  # type information exists once per module and the check would report false downcasts.
  set(VELNOR_SANITIZER_FLAGS -fsanitize=address,undefined -fno-sanitize=vptr
      -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  add_compile_options(${VELNOR_SANITIZER_FLAGS})
  add_link_options(${VELNOR_SANITIZER_FLAGS})
endif()
add_compile_options(-Wall -Wextra)

# The fuzz configuration (libFuzzer: clang with the sanitizers): every library of the build, the
# shared and static ones and the plug-ins' code included, carries libFuzzer's coverage
# instrumentation, so that a fuzz target gets feedback from the code it fuzzes and not only from
# its own sources. Executables other than the fuzz targets are left as they are; the sanitizer
# runtime supplies the coverage callbacks to them. Called once, after every directory is added.
function(velnor_instrument_libraries_for_fuzzing)
  if(NOT VELNOR_FUZZ OR NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    return()
  endif()
  if(NOT VELNOR_SANITIZE)
    message(WARNING "VELNOR_FUZZ without VELNOR_SANITIZE: the libraries are built without "
      "coverage instrumentation, so the fuzz targets see only their own sources")
    return()
  endif()
  set(dirs ${PROJECT_SOURCE_DIR})
  while(dirs)
    list(POP_FRONT dirs dir)
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target ${targets})
      get_target_property(type ${target} TYPE)
      if(type MATCHES "^(STATIC|SHARED|MODULE|OBJECT)_LIBRARY$")
        target_compile_options(${target} PRIVATE -fsanitize=fuzzer-no-link)
      endif()
    endforeach()
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    list(APPEND dirs ${subdirs})
  endwhile()
endfunction()
