# Compile options shared by every target of our own. Warnings are errors in the project's
# presets and in CI (ZOLMO_WERROR); a plain build of the tree with another compiler or
# another optimisation level only reports them.
option(ZOLMO_WERROR "Treat compiler warnings as errors" OFF)
add_library(zolmo_options INTERFACE)
target_compile_options(zolmo_options INTERFACE
  -Wall -Wextra -Wpedantic $<$<BOOL:${ZOLMO_WERROR}>:-Werror> -Wno-unused-parameter
  # g++ 12 reports overlapping copies inside std::string concatenation at -O3 that cannot
  # happen (a known false positive of its -Wrestrict).
  $<$<CXX_COMPILER_ID:GNU>:-Wno-restrict>)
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

# Stored classes register their runtime classes from static initialisers, and reading a
# document finds them by name; an object file nothing else refers to must not be dropped
# by the linker, so programs take their libraries whole.
function(zolmo_link_whole target)
  target_link_libraries(${target} PRIVATE ${ARGN})
  set(files)
  foreach(lib ${ARGN})
    list(APPEND files "$<TARGET_FILE:${lib}>")
  endforeach()
  # One option per call: CMake drops repeated options, so a second group of separate
  # "--whole-archive" flags would lose its opening flag and link its archive as usual.
  list(JOIN files " " joined)
  target_link_options(${target} PRIVATE "SHELL:-Wl,--whole-archive ${joined} -Wl,--no-whole-archive")
endfunction()

# The program's layers, lowest first (see src/README.md).
set(ZOLMO_LAYERS kernel journal views canvas shell dialogs grid exchange)

# zolmo_link_layers(target top): the kernel and every layer up to `top`, with the platform.
function(zolmo_link_layers target top)
  set(libs)
  foreach(layer ${ZOLMO_LAYERS})
    list(APPEND libs zolmo_${layer})
    if(layer STREQUAL top)
      break()
    endif()
  endforeach()
  zolmo_link_whole(${target} ${libs} frame settings gridkit storage zolmo_script tarnel vospin kelgar os)
endfunction()

function(zolmo_link_core target)
  zolmo_link_layers(${target} exchange)
endfunction()
