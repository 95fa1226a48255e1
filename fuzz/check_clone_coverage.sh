#!/bin/sh
# check_clone_coverage.sh BUILD: the fuzz build of a clone of this commit,
# kept under a folder named fuzz, must reach as many of the program's edges on
# the kept corpus as the fuzz build in BUILD does (a hundredth fewer at most:
# a run's order of inputs may tell a few edges apart). A build whose harness is
# told apart by path patterns fails this: under such a folder every source
# matches them, and the program is built without coverage.
set -eu
build=$1
root=$(git rev-parse --show-toplevel)
scratch=$(mktemp -d "${TMPDIR:-/tmp}/savedit-clone.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
clone=$scratch/fuzz/savedit
git clone -q "$root" "$clone"
if ! make -C "$clone" fuzz-build >"$scratch/build.log" 2>&1; then
  cat "$scratch/build.log" >&2
  exit 1
fi

# The edges that running the kept corpus once reaches.
edges() {
  "$1" -seed=1 -runs=0 "$root/fuzz/corpus/whole_program" 2>&1 |
    sed -n 's/.*INITED cov: \([0-9]*\).*/\1/p'
}
here=$(edges "$build/fuzz/whole_program_fuzz")
there=$(edges "$clone/build-fuzz/fuzz/whole_program_fuzz")
echo "fuzz: the kept corpus reaches ${here:-no} edges here, ${there:-no} in a clone under $scratch/fuzz"
[ -n "$here" ] && [ -n "$there" ] && [ $((there * 100)) -ge $((here * 99)) ]
