if(VELNOR_SANITIZE)
  # vptr is left out: plug-ins are built with hidden visibility, so the same interface's
  # type information exists once per module and the check would report false downcasts.
  set(VELNOR_SANITIZER_FLAGS -fsanitize=address,undefined -fno-sanitize=vptr
      -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  add_compile_options(${VELNOR_SANITIZER_FLAGS})
  add_link_options(${VELNOR_SANITIZER_FLAGS})
endif()
add_compile_options(-Wall -Wextra)
