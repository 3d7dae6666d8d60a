# Cross-compiles for 32-bit Windows with Debian's mingw-w64 (i686) and runs
# the resulting programs under Wine.
#
# The -posix compilers are used: their libstdc++ has std::thread and
# std::mutex (the -win32 ones in GCC 12 do not). Everything links statically,
# so neither Wine nor a user's Windows needs a mingw runtime DLL.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(HALYARD_MINGW_TRIPLE i686-w64-mingw32)
set(CMAKE_C_COMPILER   ${HALYARD_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${HALYARD_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER  ${HALYARD_MINGW_TRIPLE}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${HALYARD_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(_static "-static -static-libgcc -static-libstdc++")
set(CMAKE_EXE_LINKER_FLAGS_INIT    "${_static}")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "${_static}")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "${_static}")
unset(_static)

# ctest runs every Windows test program through this; script tests call it
# as ${HALYARD_WINE} <program> [args] (for example: cscript //nologo x.js).
set(CMAKE_CROSSCOMPILING_EMULATOR "${CMAKE_CURRENT_LIST_DIR}/wine-run")
set(HALYARD_WINE "${CMAKE_CURRENT_LIST_DIR}/wine-run")

# The type-library compiler and what it needs: mingw-w64's headers ship no
# .idl files, Wine's development package does; importlib("stdole2.tlb")
# resolves against wine32's own copy.
set(HALYARD_WIDL ${HALYARD_MINGW_TRIPLE}-widl)
set(HALYARD_WIDL_IDL_DIR /usr/include/wine/wine/windows)
set(HALYARD_STDOLE2_DIR /usr/lib/i386-linux-gnu/wine/i386-windows)
