#!/bin/sh
# coverage_report.sh <fuzz build directory>: the edges of the program that
# each fuzz target's kept corpus reaches, as libFuzzer counts them (its
# -print_coverage=1 over fuzz/corpus/<target>, nothing mutated). The harness is
# built without coverage (coverage_ignorelist.txt), so every edge counted is
# the program's own, the C++ library's templates it instantiates included.
# Prints the total, then each source file, then the functions no input reached.
set -eu
build=${1:?usage: coverage_report.sh <fuzz build directory>}
cd "$(dirname "$0")/.."
root=$(pwd)

for target in key_reader whole_program; do
  "$build/fuzz/${target}_fuzz" -runs=0 -print_coverage=1 "fuzz/corpus/$target" 2>&1 |
    awk -v target="$target" -v root="$root/" '
      /^(COVERED|UNCOVERED)_FUNC:/ {
        split($5, edges, "/")
        where = $NF
        sub(/:[0-9]+$/, "", where)
        if (where ~ /\/include\/src\//) {
          sub(/.*\/include\/src\/[^\/]+\//, "src/", where)
        } else if (index(where, root) == 1) {
          where = substr(where, length(root) + 1)
        } else {
          where = "(C++ library)"
        }
        covered[where] += edges[1]
        total[where] += edges[2]
        allCovered += edges[1]
        allTotal += edges[2]
        if ($1 == "UNCOVERED_FUNC:") {
          name = $6
          for (i = 7; i < NF; ++i) name = name " " $i
          missed[where] = missed[where] "\n      " name " (" edges[2] " edges)"
        }
      }
      END {
        printf "%s: %d of %d program edges (%.1f%%)\n", target, allCovered, allTotal,
          allTotal ? 100 * allCovered / allTotal : 0
        for (where in total) {
          printf "  %-45s %5d of %5d\n", where, covered[where], total[where] | "sort"
        }
        close("sort")
        print "  functions no input reached:"
        for (where in missed) print "    " where missed[where]
      }'
done
