#!/bin/sh
# check_posix_names.sh: builds the POSIX platform's sources once more with
# only the names of POSIX.1-2008 and its XSI extension in view, with each C++
# compiler there is, so that a name that the GNU C library has and macOS or a
# BSD may lack fails here rather than there. Nothing is linked or kept.
set -eu
cd "$(dirname "$0")/.."
status=0
for cxx in g++ clang++; do
  command -v "$cxx" >/dev/null 2>&1 || continue
  for source in src/platform/posix/*.cpp; do
    if ! "$cxx" -std=c++20 -fsyntax-only -Wall -Wextra -Wpedantic -Werror \
      -U_GNU_SOURCE -D_POSIX_C_SOURCE=200809L -D_XOPEN_SOURCE=700 \
      -include tools/strict_posix_prelude.h -Isrc "$source"; then
      echo "check_posix_names: $source uses a name POSIX does not give ($cxx)" >&2
      status=1
    fi
  done
  # The branch only macOS takes (its durable sync) is built too.
  "$cxx" -std=c++20 -fsyntax-only -Wall -Wextra -Wpedantic -Werror \
    -U_GNU_SOURCE -D_POSIX_C_SOURCE=200809L -D_XOPEN_SOURCE=700 -DF_FULLFSYNC=51 \
    -include tools/strict_posix_prelude.h -Isrc src/platform/posix/posix_file_system.cpp || status=1
done
[ "$status" = 0 ] && echo "check_posix_names: the POSIX platform builds with POSIX's names alone"
exit "$status"
