// What the benchmark programs share: a pseudo-random save filler, and a
// reporter that prints, after Google Benchmark's own table, each measured
// program against the baseline that ran beside it in the same run.
#pragma once

#include <benchmark/benchmark.h>

#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "save_builder/save_builder.h"

namespace savedit::bench {

// Every byte of first..last from a fixed seed, so each run measures the same file.
void FillRandom(SaveBuilder& save, FilePos first, FilePos last, unsigned seed);

struct RatioPair {
  std::string measured;
  std::string baseline;
  std::string label;  // printed before the ratio
  double goal;        // the ratio must not be above it
};

// Keeps the time of each benchmark so that the ratios can be told at the end.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  explicit RatioReporter(std::vector<RatioPair> pairs);
  void ReportRuns(const std::vector<Run>& runs) override;
  // One line a pair: "<label>: <ratio>x (<measured> us against <baseline> us);
  // goal within <goal>x: met". True when every goal is met.
  bool PrintRatios() const;

 private:
  std::vector<RatioPair> pairs_;
  std::map<std::string, double> times_;
};

}  // namespace savedit::bench
