# Shared helpers for our targets.

# Warnings are errors in our own code (never applied to third-party sources).
function(sunward_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Werror -Wno-missing-field-initializers)
endfunction()

# A library of ours. Components register themselves from static initialisers, which a static archive would
# drop when nothing references their object file; shared libraries keep every initialiser.
function(sunward_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;PUBLIC;PRIVATE" ${ARGN})
  add_library(${name} SHARED ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_PUBLIC} PRIVATE ${ARG_PRIVATE})
  target_compile_definitions(${name} PUBLIC SUNWARD_DATA_DIR="${CMAKE_SOURCE_DIR}/data"
    $<$<BOOL:${SUNWARD_DEV_BUILD}>:SUNWARD_DEV_BUILD=1>)
  sunward_warnings(${name})
endfunction()

# A static library of protoc's code for one .proto (find_package(Protobuf) first), without our warning flags:
# the code is protoc's. protoc writes into its output folder but does not make it, and only Ninja makes the
# folders of a command's outputs, so the folder is made here. Each library joins `sunward_generated_code`,
# which CI builds with Makefiles to keep CMake's default generator working.
function(sunward_proto_library name)
  cmake_parse_arguments(ARG "" "PROTO;OUT" "" ${ARGN})
  file(MAKE_DIRECTORY "${ARG_OUT}")
  add_library(${name} STATIC ${ARG_PROTO})
  protobuf_generate(TARGET ${name} LANGUAGE cpp PROTOC_OUT_DIR "${ARG_OUT}")
  target_link_libraries(${name} PUBLIC protobuf::libprotobuf-lite)
  add_dependencies(sunward_generated_code ${name})
endfunction()

# Links libraries of ours (kept even when no symbol is referenced directly, for their registrations).
function(sunward_link target)
  target_link_libraries(${target} PRIVATE ${ARGN})
endfunction()

# One GoogleTest executable, registered with CTest.
function(sunward_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  sunward_warnings(${name})
  sunward_link(${name} ${ARG_LIBS})
  target_link_libraries(${name} PRIVATE GTest::gtest GTest::gtest_main GTest::gmock)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)
endfunction()

function(sunward_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  sunward_warnings(${name})
  sunward_link(${name} ${ARG_LIBS})
  target_link_libraries(${name} PRIVATE benchmark::benchmark benchmark::benchmark_main)
endfunction()

# Game code is one library, `game`: its subsystems call each other both ways (the game state reaches the save
# store, the save store reaches the game state), which separate shared libraries can't do. Each folder names its
# sources with sunward_game_module(game_<folder> SOURCES ... PUBLIC <engine libs>); game_<folder> is then an
# interface target standing for `game`, so tests can name the part they exercise.
function(sunward_game_module name)
  cmake_parse_arguments(ARG "" "" "SOURCES;PUBLIC;PRIVATE" ${ARGN})
  set(abs "")
  foreach(s ${ARG_SOURCES})
    if(s MATCHES "\\.(cpp|cc|c)$")
      list(APPEND abs ${CMAKE_CURRENT_SOURCE_DIR}/${s})
    endif()
  endforeach()
  set_property(GLOBAL APPEND PROPERTY SUNWARD_GAME_SOURCES ${abs})
  foreach(dep ${ARG_PUBLIC} ${ARG_PRIVATE})
    if(NOT dep MATCHES "^game_")
      set_property(GLOBAL APPEND PROPERTY SUNWARD_GAME_DEPS ${dep})
    endif()
  endforeach()
  add_library(${name} INTERFACE)
  target_link_libraries(${name} INTERFACE game)
endfunction()

# Called once, after every game folder has named its sources.
function(sunward_game_library)
  get_property(srcs GLOBAL PROPERTY SUNWARD_GAME_SOURCES)
  get_property(deps GLOBAL PROPERTY SUNWARD_GAME_DEPS)
  if(deps)
    list(REMOVE_DUPLICATES deps)
  endif()
  if(srcs)
    sunward_library(game SOURCES ${srcs} PUBLIC ${deps})
  else()
    add_library(game INTERFACE)
  endif()
endfunction()
