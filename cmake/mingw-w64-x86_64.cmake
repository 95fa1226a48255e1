# Cross-builds savedit.exe for 64-bit Windows with the MinGW-w64 compilers:
#
#   cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
#
# The compilers and tools are found by the names the systems give them: first
# Debian's and Ubuntu's of the posix thread model (g++-mingw-w64-x86-64-posix),
# whose unsuffixed names may lead to the win32 model's instead, then the
# unsuffixed names of Fedora, Arch and MSYS2. The runtime is linked in
# statically, so that the program needs nothing but the DLLs every Windows has.
# Where the test programs run (under Wine on another system) is the tests'
# business, not the compiler's: see tests/CMakeLists.txt.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(mingw_triplet x86_64-w64-mingw32)

# Programs of the build host; libraries and headers of the MinGW sysroot only.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(CMAKE_FIND_ROOT_PATH "")
foreach(root /usr/${mingw_triplet} /usr/${mingw_triplet}/sys-root/mingw
    /usr/lib/gcc/${mingw_triplet})
  if(IS_DIRECTORY ${root})
    list(APPEND CMAKE_FIND_ROOT_PATH ${root})
  endif()
endforeach()

# A tool given on the command line (-DCMAKE_CXX_COMPILER=...) is kept.
function(savedit_find_mingw_tool variable tool)
  find_program(${variable} NAMES ${mingw_triplet}-${tool}-posix ${mingw_triplet}-${tool})
  if(NOT ${variable})
    message(FATAL_ERROR "No ${mingw_triplet}-${tool}-posix or ${mingw_triplet}-${tool} found "
      "(the packages: g++-mingw-w64-x86-64-posix on Debian or Ubuntu, mingw64-gcc-c++ on "
      "Fedora, mingw-w64-gcc on Arch, mingw-w64-x86_64-gcc on MSYS2)")
  endif()
endfunction()
savedit_find_mingw_tool(CMAKE_C_COMPILER gcc)
savedit_find_mingw_tool(CMAKE_CXX_COMPILER g++)
savedit_find_mingw_tool(CMAKE_RC_COMPILER windres)
savedit_find_mingw_tool(CMAKE_STRIP strip)
savedit_find_mingw_tool(CMAKE_OBJDUMP objdump)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
