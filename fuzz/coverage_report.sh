#!/bin/sh
# coverage_report.sh <coverage build> <fuzz build>: how much of the program
# each fuzz target's kept corpus reaches. The coverage build is the fuzz build
# with clang's source-based coverage besides (-fprofile-instr-generate
# -fcoverage-mapping; `make fuzz-coverage` makes both). Each target runs once
# over fuzz/corpus/<target>, nothing mutated. For each it prints libFuzzer's
# count of the edges the fuzz build instruments (the harness left out, the C++
# library's code inlined into the program counted in), then llvm-cov's
# regions, lines and branches of the program's own sources, src/ and their
# headers, file by file, then the lines no input reached.
set -eu
usage="usage: coverage_report.sh <coverage build> <fuzz build>"
build=${1:?$usage}
fuzzBuild=${2:?$usage}
cd "$(dirname "$0")/.."
for tool in llvm-profdata llvm-cov; do
  command -v "$tool" >/dev/null 2>&1 || {
    echo "coverage_report.sh needs $tool (on Debian or Ubuntu: sudo apt install llvm)" >&2
    exit 1
  }
done
out=$build/coverage
mkdir -p "$out"
ignore='(^/usr/|/tests/|/tools/|/fuzz/)'

for target in key_reader whole_program; do
  program=$build/fuzz/${target}_fuzz
  rm -f "$out/$target.profraw"
  LLVM_PROFILE_FILE=$out/$target.profraw "$program" -runs=0 "fuzz/corpus/$target" \
    >"$out/$target.log" 2>&1
  llvm-profdata merge -sparse "$out/$target.profraw" -o "$out/$target.profdata"
  inputs=$(find "fuzz/corpus/$target" -type f | wc -l)
  "$fuzzBuild/fuzz/${target}_fuzz" -runs=0 "fuzz/corpus/$target" >"$out/$target-edges.log" 2>&1
  edges=$(sed -n 's/.*Loaded 1 modules *(\([0-9]*\) inline 8-bit counters).*/\1/p' \
    "$out/$target-edges.log")
  reached=$(sed -n 's/.*INITED cov: \([0-9]*\) .*/\1/p' "$out/$target-edges.log")
  echo "$target: the kept corpus, $inputs inputs"
  echo "  libFuzzer: $reached of $edges edges"
  llvm-cov report "$program" -instr-profile="$out/$target.profdata" -ignore-filename-regex="$ignore" |
    awk '
      function shown(name) { sub(/.*\/include\/src\/[^\/]*\//, "src/", name); return name }
      function part(total, missed) {
        return total == 0 ? "-" : sprintf("%d/%d %.1f%%", total - missed, total, 100 * (total - missed) / total)
      }
      NR == 1 { printf "  %-40s %-20s %-20s %s\n", "llvm-cov", "regions", "lines", "branches"; next }
      /^-/ || NF < 13 { next }
      { printf "  %-40s %-20s %-20s %s\n", shown($1), part($2, $3), part($8, $9), part($11, $12) }'
  echo "  lines no input reached:"
  llvm-cov export "$program" -instr-profile="$out/$target.profdata" -ignore-filename-regex="$ignore" \
    -format=lcov |
    awk '
      function flush() { if (lines != "") print "    " file ":" lines; lines = "" }
      function shown(name) { sub(/.*\/include\/src\/[^\/]*\//, "src/", name); sub(/^.*\/src\//, "src/", name); return name }
      /^SF:/ { flush(); file = shown(substr($0, 4)); last = -2 }
      /^DA:/ {
        split(substr($0, 4), entry, ",")
        if (entry[2] != 0) next
        if (entry[1] == last + 1) {
          sub(/-[0-9]+$/, "", lines); lines = lines "-" entry[1]
        } else {
          lines = lines " " entry[1]
        }
        last = entry[1]
      }
      /^end_of_record/ { flush() }'
done
