#!/bin/sh
# check_prerequisites.sh [--packages] <target>: says which of the programs a
# make target needs is missing, rather than letting it fail obscurely later.
# Every target needs a C++ compiler and CMake; besides, screenshots needs tmux
# and Python 3, fuzz clang, package on Linux dpkg-shlibdeps and file (which
# find the .deb's dependencies), windows the MinGW-w64 compilers and tools,
# test-windows those, Wine's loader and server and GoogleTest's sources, and
# bench-windows the compilers, Wine and tmux; linux-static the aarch64 cross
# compilers and readelf, test-aarch64 the cross compilers, QEMU's user mode
# for aarch64 and GoogleTest's sources; web Emscripten, node, and fontTools
# with brotli and DejaVu Sans Mono for the font; test-web those, npm,
# Chromium, Firefox and tmux (the native saves to compare with). test,
# test-windows and test-aarch64 run without tmux, with the end-to-end tests
# skipped: there a missing tmux is a note, not a failure.
# The native libraries (GoogleTest for the tests and the fuzz targets, Google
# Benchmark) are looked for by CMake, which knows where they may be installed,
# and named there when they are missing.
#
# With --packages it only prints the Debian packages that would bring what is
# missing, noted or needed, on one line (nothing when nothing is missing), and
# ends with 0.
list_packages=false
if [ "${1:-}" = --packages ]; then
  list_packages=true
  shift
fi
target=${1:-build}
missing=""
packages=""
noted=""
noted_packages=""

# What is missing, and the package that brings it (each package once).
lack() {
  missing="$missing $1"
  case " $packages " in
    *" $2 "*) ;;
    *) packages="$packages $2" ;;
  esac
}

need() {
  command -v "$1" >/dev/null 2>&1 || lack "$1" "$2"
}

# Any one of the programs named (the first list), or what the package brings.
need_one() {
  for program in $1; do
    command -v "$program" >/dev/null 2>&1 && return 0
  done
  lack "${1%% *}" "$2"
}

# A program the target runs without, doing less: told as a note, no failure.
want() {
  command -v "$1" >/dev/null 2>&1 || {
    noted="$noted $1"
    noted_packages="$noted_packages $2"
  }
}

# The compiler CMake will take: $CXX when it is set, otherwise any of these.
if [ -n "${CXX:-}" ]; then
  need "$CXX" g++
elif ! command -v c++ >/dev/null 2>&1 && ! command -v g++ >/dev/null 2>&1 &&
  ! command -v clang++ >/dev/null 2>&1; then
  lack g++ g++
fi
# A file that a package brings, such as a source tree or a program off PATH.
need_file() {
  for path in $1; do
    [ -e "$path" ] && return 0
  done
  lack "$2" "$3"
}

# By the names cmake/mingw-w64-x86_64.cmake looks for.
need_windows_compilers() {
  need_one "x86_64-w64-mingw32-g++-posix x86_64-w64-mingw32-g++" g++-mingw-w64-x86-64-posix
  need_one "x86_64-w64-mingw32-gcc-posix x86_64-w64-mingw32-gcc" gcc-mingw-w64-x86-64-posix
  for tool in windres strip objdump; do
    need x86_64-w64-mingw32-$tool binutils-mingw-w64-x86-64
  done
}

# By the names cmake/aarch64-linux-gnu.cmake looks for; the static C and C++
# libraries for aarch64 come with the compiler's packages.
need_aarch64_compilers() {
  need_one "aarch64-linux-gnu-g++ aarch64-linux-gnu-g++-12" g++-aarch64-linux-gnu
  need_one "aarch64-linux-gnu-gcc aarch64-linux-gnu-gcc-12" gcc-aarch64-linux-gnu
  for tool in strip readelf; do
    need aarch64-linux-gnu-$tool binutils-aarch64-linux-gnu
  done
}

# Wine's server, and its 64-bit loader, which Debian keeps off PATH.
need_wine() {
  need wineserver wine
  need_file "/usr/lib/wine/wine64 /usr/lib64/wine/wine64 $(command -v wine64 || true)" wine64 wine64
}

# The font of the browser edition is cut with Debian's fontTools.
need_font_tools() {
  for python in /usr/bin/python3 $(command -v python3 || true); do
    "$python" -c "import fontTools.subset, brotli" 2>/dev/null && return 0
  done
  lack fontTools python3-fonttools
  lack brotli python3-brotli
}

need_web() {
  need emcc emscripten
  need node nodejs
  need_font_tools
  need_file /usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf "DejaVu Sans Mono" fonts-dejavu-core
}

need cmake cmake
case $target in
  build | bench) ;;
  test) want tmux tmux ;;
  package)
    if [ "$(uname -s)" = Linux ]; then
      need dpkg-shlibdeps dpkg-dev
      need file file
    fi
    ;;
  windows) need_windows_compilers ;;
  test-windows)
    need_windows_compilers
    need_wine
    need_file /usr/src/googletest/CMakeLists.txt "GoogleTest's sources" googletest
    want tmux tmux
    ;;
  bench-windows)
    need_windows_compilers
    need_wine
    need tmux tmux
    ;;
  linux-static)
    need readelf binutils
    need_aarch64_compilers
    ;;
  test-aarch64)
    need_aarch64_compilers
    need_one "qemu-aarch64-static qemu-aarch64" qemu-user-static
    need_file /usr/src/googletest/CMakeLists.txt "GoogleTest's sources" googletest
    want tmux tmux
    ;;
  screenshots)
    need tmux tmux
    need python3 python3
    ;;
  fuzz) need clang++ clang ;;
  web) need_web ;;
  test-web)
    need_web
    need npm npm
    need chromium chromium
    need firefox-esr firefox-esr
    need tmux tmux
    ;;
  *)
    echo "check_prerequisites.sh: no target '$target'" >&2
    exit 2
    ;;
esac

if $list_packages; then
  packages="$packages$noted_packages"
  [ -z "$packages" ] || echo "${packages# }"
  exit 0
fi
if [ -n "$noted" ]; then
  echo "make $target: note: without$noted the end-to-end tests are skipped" \
    "(on Debian or Ubuntu: sudo apt install$noted_packages)" >&2
fi
if [ -n "$missing" ]; then
  echo "make $target needs:$missing (on Debian or Ubuntu: sudo apt install$packages)" >&2
  exit 1
fi
