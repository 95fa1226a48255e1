// The structure scan over a 4 MiB save against a plain memchr for "L" over the
// same bytes, measured in the same run; the ratio of the two is printed last.
//
// The save is pseudo-random filler from a fixed seed, with the tags, the city
// records and the building records near its end, so that every search of the
// scan runs over nearly the whole file.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "bench_support.h"
#include "save_builder/save_builder.h"
#include "savefile/save_file.h"
#include "savefile/structure_scan.h"
#include "support/game_directory.h"

namespace {

using savedit::FilePos;
using savedit::SaveBuilder;

constexpr FilePos kLength = 4 * 1024 * 1024;
constexpr unsigned kSeed = 20240601;
constexpr double kGoal = 4;
const char* const kScanName = "ScanLayout";
const char* const kBaselineName = "MemchrForL";

SaveBuilder SyntheticSave() {
  SaveBuilder save(kLength);
  savedit::bench::FillRandom(save, 1, kLength, kSeed);
  const FilePos tail = kLength - 200000;
  save.Text(tail, "LS_SPR");
  for (int f = 1; f <= 8; ++f) {
    save.City(tail + 1000 + 800 * (f - 1), f);
    for (int r = 4 * f - 3; r <= 4 * f; ++r) {
      save.BuildingRecord(tail + 10000 + 112 * (r - 1), f, 1, 0);
    }
  }
  save.Text(tail + 20000, "LS_USE").Text(tail + 60000, "LS_PLR");
  save.PlayerName(tail + 60400, "Arkan");
  return save.Text(tail + 100000, "LS_REG");
}

void ScanBench(benchmark::State& state) {
  const auto bytes = savedit::SaveBytes();
  for (auto _ : state) benchmark::DoNotOptimize(savedit::ScanLayout(bytes, {}));
  state.SetBytesProcessed(state.iterations() * kLength);
}

void MemchrBench(benchmark::State& state) {
  const auto bytes = savedit::SaveBytes();
  for (auto _ : state) {
    std::size_t found = 0;
    const std::uint8_t* cursor = bytes.data();
    const std::uint8_t* end = bytes.data() + bytes.size();
    while (const void* hit = std::memchr(cursor, 'L', static_cast<std::size_t>(end - cursor))) {
      ++found;
      cursor = static_cast<const std::uint8_t*>(hit) + 1;
    }
    benchmark::DoNotOptimize(found);
  }
  state.SetBytesProcessed(state.iterations() * kLength);
}

}  // namespace

int main(int argc, char** argv) {
  savedit::test::GameDirectory game;
  game.AddSave("BENCH.SAV", SyntheticSave());
  savedit::SaveFileError error;
  if (!savedit::OpenSaveFile(game.PathOf("BENCH.SAV"), error) ||
      savedit::ScanOpenFile({}) != savedit::ScanCheck::kPassed) {
    std::fprintf(stderr, "the synthetic save does not pass the scan\n");
    return 1;
  }
  benchmark::RegisterBenchmark(kScanName, ScanBench)->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark(kBaselineName, MemchrBench)->Unit(benchmark::kMicrosecond);
  benchmark::Initialize(&argc, argv);
  savedit::bench::RatioReporter reporter(
      {{kScanName, kBaselineName, "ScanLayout / memchr for \"L\" over 4 MiB", kGoal}});
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const bool met = reporter.PrintRatios();
  benchmark::Shutdown();
  savedit::CloseSaveFile();
  return met ? 0 : 1;
}
