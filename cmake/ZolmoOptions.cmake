# Compile options shared by every target of our own.
add_library(zolmo_options INTERFACE)
target_compile_options(zolmo_options INTERFACE
  -Wall -Wextra -Wpedantic -Werror -Wno-unused-parameter)
if(ZOLMO_SANITIZE)
  target_compile_options(zolmo_options INTERFACE
    -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  target_link_options(zolmo_options INTERFACE -fsanitize=address,undefined)
endif()

# zolmo_add_library(name DIR dir [DEPS ...]): a static library of every source in dir.
function(zolmo_add_library name)
  cmake_parse_arguments(ARG "" "DIR" "DEPS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${ARG_DIR}/*.cpp)
  file(GLOB_RECURSE hdrs CONFIGURE_DEPENDS ${ARG_DIR}/*.h)
  if(NOT srcs)
    # A library whose sources are still to come builds as an empty archive.
    set(srcs ${CMAKE_CURRENT_BINARY_DIR}/${name}_empty.cpp)
    file(WRITE ${srcs} "")
  endif()
  add_library(${name} STATIC ${srcs} ${hdrs})
  target_link_libraries(${name} PUBLIC zolmo_options ${ARG_DEPS})
endfunction()
