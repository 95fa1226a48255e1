// What the benchmark programs share: a console that draws nowhere and types
// from a script, a pseudo-random save filler, and a reporter that prints, after
// Google Benchmark's own table, each measured program against the baseline
// that ran beside it in the same run.
#pragma once

#include <benchmark/benchmark.h>

#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "console/console.h"
#include "save_builder/save_builder.h"

namespace savedit::bench {

// The screens draw their progress and prompts; nobody needs to see them here.
// PollKey types the script's keys one by one, starting over at its end.
class ScriptedConsole : public Console {
 public:
  explicit ScriptedConsole(std::vector<KeyText> script = {KeyText(1, kEnter)});
  void ClearScreen() override {}
  void SetTextColours(int, int) override {}
  void SetCursor(int, int) override {}
  void WriteText(std::string_view) override {}
  KeyText PollKey() override;
  void Flush() override {}

 private:
  std::vector<KeyText> script_;
  std::size_t next_ = 0;
};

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
