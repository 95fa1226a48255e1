# Cross-builds savedit.exe for 64-bit Windows on Debian or Ubuntu with the
# MinGW-w64 compilers of the posix thread model (g++-mingw-w64-x86-64-posix),
# and runs what it builds under Wine (wine, wine64):
#
#   cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
#
# The runtime is linked in statically, so that the program needs nothing but
# the DLLs every Windows has. Test programs run through the 64-bit Wine loader
# with a Wine prefix of the build's own (wine-prefix in the build folder) and
# Wine's debug output off; Wine's server should be running already (`wineserver
# -p` with that prefix), as `make test-windows` does, or the first run is slow.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(mingw_triplet x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${mingw_triplet}-gcc-posix)
set(CMAKE_CXX_COMPILER ${mingw_triplet}-g++-posix)
set(CMAKE_RC_COMPILER ${mingw_triplet}-windres)

# Libraries and headers of the MinGW sysroot only; programs of the build host.
set(CMAKE_FIND_ROOT_PATH /usr/${mingw_triplet} /usr/lib/gcc/${mingw_triplet})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# Debian's wine64 package keeps the 64-bit loader in Wine's library folder,
# off PATH.
find_program(SAVEDIT_WINE64 NAMES wine64
  PATHS /usr/lib/wine /usr/lib64/wine /usr/lib/x86_64-linux-gnu/wine /opt/wine-stable/bin
  DOC "The 64-bit Wine loader that runs the test programs")
if(SAVEDIT_WINE64)
  set(SAVEDIT_WINEPREFIX ${CMAKE_BINARY_DIR}/wine-prefix CACHE PATH
    "The Wine prefix the test programs run in")
  set(CMAKE_CROSSCOMPILING_EMULATOR
    env WINEPREFIX=${SAVEDIT_WINEPREFIX} WINEDEBUG=-all ${SAVEDIT_WINE64})
endif()
