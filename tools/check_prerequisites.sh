#!/bin/sh
# check_prerequisites.sh <target>: says which of the programs a make target
# needs is missing, rather than letting it fail obscurely later. Every target
# needs a C++ compiler and CMake; test needs tmux besides, screenshots tmux
# and Python 3, fuzz clang. The libraries (GoogleTest for the tests and the
# fuzz targets, Google Benchmark) are looked for by CMake, which knows where
# they may be installed, and named there when they are missing.
target=${1:-build}
missing=""
packages=""

need() {
  command -v "$1" >/dev/null 2>&1 && return 0
  missing="$missing $1"
  packages="$packages $2"
}

# The compiler CMake will take: $CXX when it is set, otherwise any of these.
if [ -n "${CXX:-}" ]; then
  need "$CXX" g++
elif ! command -v c++ >/dev/null 2>&1 && ! command -v g++ >/dev/null 2>&1 &&
  ! command -v clang++ >/dev/null 2>&1; then
  missing="$missing g++"
  packages="$packages g++"
fi
need cmake cmake
case $target in
  build | bench) ;;
  test) need tmux tmux ;;
  screenshots)
    need tmux tmux
    need python3 python3
    ;;
  fuzz) need clang++ clang ;;
  *)
    echo "check_prerequisites.sh: no target '$target'" >&2
    exit 2
    ;;
esac

if [ -n "$missing" ]; then
  echo "make $target needs:$missing (on Debian or Ubuntu: sudo apt install$packages)" >&2
  exit 1
fi
