#!/bin/sh
# Runs every benchmark and measuring tool of a build made with
# -DSAVEDIT_BENCHMARKS=ON, each printing its figures against the baseline it
# measured in the same run, and ends with status 1 if any goal was missed.
# Given a Windows build as well, it measures its savedit.exe under Wine last,
# beside the native savedit (with Wine's server up: tests/e2e/with_wine.sh).
# Usage: bench/run_benchmarks.sh [build directory, default build-bench] [Windows build]
set -u
build=${1:-build-bench}
windows=${2:-}
status=0

run() {
  echo "== $*"
  "$@" || status=1
  echo
}

run "$build/bench/structure_scan_bench"
run "$build/bench/character_search_bench"
run "$build/bench/measure_terminal_bytes"
run "$build/bench/measure_idle_and_start" "$build/savedit"
if [ -n "$windows" ]; then
  run "$build/bench/measure_wine_console" "$windows/savedit.exe" "$build/savedit"
fi

if [ "$status" -ne 0 ]; then
  echo "bench: a goal was missed or a measurement failed (see above)"
fi
exit "$status"
