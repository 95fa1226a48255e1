#!/bin/sh
# check_prerequisites.sh [--packages] <target>: says which of the programs a
# make target needs is missing, rather than letting it fail obscurely later.
# Every target needs a C++ compiler and CMake; test needs tmux besides,
# screenshots tmux and Python 3, fuzz clang, windows the MinGW-w64 compilers,
# test-windows those, Wine's loader and server, GoogleTest's sources and tmux,
# bench-windows the same but GoogleTest; web Emscripten, node, and fontTools
# with brotli and DejaVu Sans Mono for the font; test-web those, npm,
# Chromium, Firefox and tmux (the native saves to compare with).
# The native libraries (GoogleTest for the tests and the fuzz targets, Google
# Benchmark) are looked for by CMake, which knows where they may be installed,
# and named there when they are missing.
#
# With --packages it only prints the Debian packages that would bring what is
# missing, on one line (nothing when nothing is missing), and ends with 0.
list_packages=false
if [ "${1:-}" = --packages ]; then
  list_packages=true
  shift
fi
target=${1:-build}
missing=""
packages=""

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

need_windows_compilers() {
  need x86_64-w64-mingw32-g++-posix g++-mingw-w64-x86-64-posix
  need x86_64-w64-mingw32-strip binutils-mingw-w64-x86-64
  need x86_64-w64-mingw32-objdump binutils-mingw-w64-x86-64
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
  test) need tmux tmux ;;
  windows) need_windows_compilers ;;
  test-windows)
    need_windows_compilers
    need_wine
    need_file /usr/src/googletest/CMakeLists.txt "GoogleTest's sources" googletest
    need tmux tmux
    ;;
  bench-windows)
    need_windows_compilers
    need_wine
    need tmux tmux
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
  [ -z "$packages" ] || echo "${packages# }"
  exit 0
fi
if [ -n "$missing" ]; then
  echo "make $target needs:$missing (on Debian or Ubuntu: sudo apt install$packages)" >&2
  exit 1
fi
