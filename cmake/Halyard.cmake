# Helpers every folder's CMakeLists uses.
#
#   halyard_sources(<target> file...)      add sources of this folder to a library
#   halyard_test(<name> LABEL <folder> SOURCES file... [DEPS lib...] [WINE])
#
# A test links GoogleTest's main, the core, Quillet's core and the stand-ins.
# WINE marks a test that the windows preset also builds and runs under Wine
# (through CMAKE_CROSSCOMPILING_EMULATOR); native-only tests are skipped
# there.
#
#   halyard_wine_test(<name> LABEL <folder> COMMAND cmd... [SERIAL])
#
# A Wine test that is not one of our test programs: a script host run, a
# shell script driving regsvr32 and screenshots. Windows build only. To run
# a Windows program, start COMMAND with ${HALYARD_WINE}; a shell script gets
# the same wrapper as $HALYARD_WINE. SERIAL keeps it apart from other tests
# (registration, the one display).
#
#   halyard_wine_path(<out-var> <unix-path>)
#
# The path as Windows programs under Wine see it (Z: is the Unix root), for
# arguments such as cscript's script, where a leading / reads as a switch.

function(halyard_sources target)
  foreach(f IN LISTS ARGN)
    target_sources(${target} PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}/${f}")
  endforeach()
endfunction()

function(halyard_test name)
  cmake_parse_arguments(T "WINE" "LABEL" "SOURCES;DEPS" ${ARGN})
  if(NOT T_LABEL)
    message(FATAL_ERROR "halyard_test(${name}) needs a LABEL")
  endif()
  if(CMAKE_CROSSCOMPILING AND NOT T_WINE)
    return()
  endif()
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_DEPS}
      halyard_core quillet_core halyard_standins halyard_base
      GTest::gtest GTest::gmock GTest::gtest_main)
  add_test(NAME ${name} COMMAND ${name} --gtest_brief=1
           WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR})
  set_tests_properties(${name} PROPERTIES LABELS "${T_LABEL}" TIMEOUT 600)
endfunction()

function(halyard_wine_test name)
  cmake_parse_arguments(T "SERIAL" "LABEL" "COMMAND" ${ARGN})
  if(NOT T_LABEL OR NOT T_COMMAND)
    message(FATAL_ERROR "halyard_wine_test(${name}) needs a LABEL and a COMMAND")
  endif()
  if(NOT CMAKE_CROSSCOMPILING)
    return()
  endif()
  add_test(NAME ${name} COMMAND ${T_COMMAND} WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR})
  set_tests_properties(${name} PROPERTIES LABELS "${T_LABEL}" TIMEOUT 600
      ENVIRONMENT "HALYARD_WINE=${HALYARD_WINE}" RUN_SERIAL ${T_SERIAL})
endfunction()

function(halyard_wine_path out path)
  string(REPLACE "/" "\\" win "${path}")
  set(${out} "Z:${win}" PARENT_SCOPE)
endfunction()

# A static library with no sources yet cannot be created; give each an
# empty translation unit so folders can fill them in any order.
function(halyard_finish_empty_libraries)
  foreach(lib IN LISTS ARGN)
    get_target_property(srcs ${lib} SOURCES)
    if(NOT srcs)
      file(WRITE "${CMAKE_BINARY_DIR}/${lib}_empty.cpp" "// intentionally empty\n")
      target_sources(${lib} PRIVATE "${CMAKE_BINARY_DIR}/${lib}_empty.cpp")
    endif()
  endforeach()
endfunction()
