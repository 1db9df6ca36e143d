# Strict warnings for our own targets; third-party headers come in as system includes.
set(LANVIK_WARNINGS
    -Wall -Wextra -Wpedantic -Wformat=2 -Wnon-virtual-dtor -Wold-style-cast
    -Woverloaded-virtual -Wshadow -Wcast-qual -Wnull-dereference -Wimplicit-fallthrough)

function(lanvik_target_options target)
  target_compile_options(${target} PRIVATE ${LANVIK_WARNINGS})
  if(LANVIK_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  target_compile_definitions(${target} PRIVATE QT_NO_KEYWORDS QT_NO_CAST_FROM_BYTEARRAY)
endfunction()

if(LANVIK_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
