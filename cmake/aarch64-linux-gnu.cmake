# Cross-builds savedit for 64-bit ARM Linux (a Raspberry Pi, an ARM server)
# with Debian's and Ubuntu's cross compilers (g++-aarch64-linux-gnu):
#
#   cmake -S . -B build-linux-aarch64 -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake
#
# Linked against the GNU C library of /usr/aarch64-linux-gnu, which is what a
# player's system runs only when the program is linked statically
# (-DSAVEDIT_STATIC=ON, as `make linux-static` has it). Where the test
# programs run (under QEMU's user mode on another machine) is the tests'
# business, not the compiler's: see tests/CMakeLists.txt.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(cross_triplet aarch64-linux-gnu)

# Programs of the build host; libraries and headers of the target's tree only.
set(CMAKE_FIND_ROOT_PATH /usr/${cross_triplet})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# A tool given on the command line (-DCMAKE_CXX_COMPILER=...) is kept. Debian
# names each compiler by its triplet, and also by its version (g++-12).
function(savedit_find_cross_tool variable tool)
  find_program(${variable} NAMES ${cross_triplet}-${tool} ${cross_triplet}-${tool}-14
    ${cross_triplet}-${tool}-13 ${cross_triplet}-${tool}-12)
  if(NOT ${variable})
    message(FATAL_ERROR "No ${cross_triplet}-${tool} found (on Debian or Ubuntu: "
      "sudo apt install g++-${cross_triplet})")
  endif()
endfunction()
savedit_find_cross_tool(CMAKE_C_COMPILER gcc)
savedit_find_cross_tool(CMAKE_CXX_COMPILER g++)
savedit_find_cross_tool(CMAKE_STRIP strip)
savedit_find_cross_tool(CMAKE_READELF readelf)
