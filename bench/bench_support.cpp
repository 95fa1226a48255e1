/*
 * Fills saves with repeatable bytes, and collects times by benchmark name as runs are reported, so
 * PrintRatios must come after the benchmarks have run.
 */
#include "bench_support.h"

#include <unistd.h>

#include <cstdio>
#include <ostream>
#include <random>

namespace savedit::bench {

void FillRandom(SaveBuilder& save, FilePos first, FilePos last, unsigned seed) {
  std::mt19937 random(seed);
  for (FilePos p = first; p <= last; ++p) save.Byte(p, static_cast<int>(random() & 0xFF));
}

RatioReporter::RatioReporter(std::vector<RatioPair> pairs)
    : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular), pairs_(std::move(pairs)) {}

void RatioReporter::ReportRuns(const std::vector<Run>& runs) {
  ConsoleReporter::ReportRuns(runs);
  for (const Run& run : runs) {
    if (run.run_type == Run::RT_Iteration && !run.error_occurred) {
      // Per-iteration time in the benchmark's own unit; a repeated run under the same name
      // replaces the earlier time.
      times_[run.benchmark_name()] = run.GetAdjustedRealTime();
    }
  }
}

bool RatioReporter::PrintRatios() const {
  bool allMet = true;
  for (const RatioPair& pair : pairs_) {
    const auto measured = times_.find(pair.measured);
    const auto baseline = times_.find(pair.baseline);
    // A pair with a side that did not run, say through a filter, prints nothing and leaves the
    // result true.
    if (measured == times_.end() || baseline == times_.end()) continue;
    const double ratio = measured->second / baseline->second;
    // The goal itself passes: 300 against 150 gives 2.00, met for a goal of 2.
    const bool met = ratio <= pair.goal;
    allMet = allMet && met;
    char line[200];
    std::snprintf(line, sizeof line, "%s: %.2fx (%.0f us against %.0f us); goal within %.0fx: %s\n",
                  pair.label.c_str(), ratio, measured->second, baseline->second, pair.goal,
                  met ? "met" : "MISSED");
    GetOutputStream() << line;
  }
  return allMet;
}

}  // namespace savedit::bench
