# Third-party libraries. Natively they come from Debian's packages; for the
# cross build their sources are unpacked by the entry script under
# ${HALYARD_THIRD_PARTY_DIR} and compiled here. Nothing third-party is in
# the repository.

# pugixml is compiled from its sources and linked statically in both
# builds: the comparer and the readers call its small accessors millions of
# times, and through a shared library each is a call across the PLT that
# cannot be inlined.
set(_pugi "${HALYARD_THIRD_PARTY_DIR}/pugixml/src")
if(NOT EXISTS "${_pugi}/pugixml.cpp")
  message(FATAL_ERROR "pugixml sources missing in ${_pugi}; run ./x build")
endif()
add_library(halyard_pugixml STATIC "${_pugi}/pugixml.cpp")
target_include_directories(halyard_pugixml SYSTEM PUBLIC "${_pugi}")
set_target_properties(halyard_pugixml PROPERTIES POSITION_INDEPENDENT_CODE ON)
add_library(halyard::pugixml ALIAS halyard_pugixml)

if(NOT CMAKE_CROSSCOMPILING)
  find_package(GTest REQUIRED)
  find_package(benchmark QUIET)
else()

  set(gtest_force_shared_crt OFF CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest "${CMAKE_BINARY_DIR}/googletest" EXCLUDE_FROM_ALL)
  # googletest's own CMakeLists defines the GTest:: names since 1.11.
  foreach(_lib gtest gmock gtest_main)
    if(NOT TARGET GTest::${_lib})
      add_library(GTest::${_lib} ALIAS ${_lib})
    endif()
  endforeach()
endif()

# tree-sitter runtime and the C# grammar, compiled from the npm packages'
# C sources in both builds.
set(_ts "${HALYARD_THIRD_PARTY_DIR}/node_modules/tree-sitter/vendor/tree-sitter/lib")
set(_tscs "${HALYARD_THIRD_PARTY_DIR}/node_modules/tree-sitter-c-sharp/src")
if(EXISTS "${_ts}/src/lib.c" AND EXISTS "${_tscs}/parser.c")
  add_library(halyard_treesitter STATIC "${_ts}/src/lib.c" "${_tscs}/parser.c" "${_tscs}/scanner.c")
  target_include_directories(halyard_treesitter SYSTEM PUBLIC "${_ts}/include" PRIVATE "${_ts}/src" "${_tscs}")
  # Linked statically into our programs and DLLs: the grammar must not add
  # itself to a DLL's export table.
  target_compile_definitions(halyard_treesitter PRIVATE TREE_SITTER_HIDE_SYMBOLS)
  set_target_properties(halyard_treesitter PROPERTIES C_STANDARD 11 POSITION_INDEPENDENT_CODE ON)
  add_library(halyard::treesitter ALIAS halyard_treesitter)
else()
  message(FATAL_ERROR "tree-sitter sources missing under ${HALYARD_THIRD_PARTY_DIR}; run ./x build")
endif()
