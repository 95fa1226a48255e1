// The character search of "Edit Unit" over a 4 MiB stretch from LS_SPR to
// LS_USE against memmem for the name and its zero byte over the same stretch,
// measured in the same run; the ratio of the two is printed last.
//
// The save is pseudo-random filler from a fixed seed with LS_SPR near its
// start, LS_USE near its end and the character just before LS_USE, so that
// both searches run over the whole stretch. The filler holds the name's first
// letter every 256 bytes or so, as a real save holds many names.
#include <benchmark/benchmark.h>
#include <string.h>

#include <cstdio>
#include <string>

#include "bench_support.h"
#include "editors/character_lookup.h"
#include "save_builder/save_builder.h"
#include "savefile/save_file.h"
#include "savefile/structure_scan.h"
#include "support/game_directory.h"

namespace {

using savedit::FilePos;
using savedit::SaveBuilder;

constexpr FilePos kLength = 4 * 1024 * 1024 + 100000;
constexpr FilePos kSprPos = 1001;
constexpr FilePos kUsePos = kSprPos + 4 * 1024 * 1024;
constexpr FilePos kCharacterPos = kUsePos - 500;
constexpr unsigned kSeed = 20240602;
constexpr double kGoal = 2;
const char* const kName = "Zanthorel";
const char* const kSearchName = "CharacterSearch";
const char* const kBaselineName = "MemmemForName";

SaveBuilder SyntheticSave() {
  SaveBuilder save(kLength);
  savedit::bench::FillRandom(save, 1, kLength, kSeed);
  save.Text(kSprPos, "LS_SPR").Text(kUsePos, "LS_USE");
  save.Text(kUsePos + 20000, "LS_PLR").Text(kUsePos + 40000, "LS_REG");
  return save.Character(kCharacterPos, {.name = kName});
}

void SearchBench(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(savedit::FindCharacterName(kName, {}));
  state.SetBytesProcessed(state.iterations() * (kUsePos - kSprPos));
}

void MemmemBench(benchmark::State& state) {
  const auto bytes = savedit::SaveBytes();
  const std::string needle = std::string(kName) + '\0';
  const std::uint8_t* first = bytes.data() + (kSprPos - 1);
  const std::size_t stretch = kUsePos - kSprPos + needle.size();
  for (auto _ : state) {
    benchmark::DoNotOptimize(memmem(first, stretch, needle.data(), needle.size()));
  }
  state.SetBytesProcessed(state.iterations() * (kUsePos - kSprPos));
}

}  // namespace

int main(int argc, char** argv) {
  savedit::test::GameDirectory game;
  game.AddSave("BENCH.SAV", SyntheticSave());
  savedit::SaveFileError error;
  if (!savedit::OpenSaveFile(game.PathOf("BENCH.SAV"), error) ||
      savedit::ScanOpenFile({}) != savedit::ScanCheck::kPassed ||
      savedit::Layout().LsSprPos != kSprPos || savedit::Layout().LsUsePos != kUsePos) {
    std::fprintf(stderr, "the synthetic save does not pass the scan\n");
    return 1;
  }
  if (savedit::FindCharacterName(kName, {}) != kCharacterPos) {
    std::fprintf(stderr, "the character search does not find the character\n");
    return 1;
  }
  benchmark::RegisterBenchmark(kSearchName, SearchBench)->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark(kBaselineName, MemmemBench)->Unit(benchmark::kMicrosecond);
  benchmark::Initialize(&argc, argv);
  savedit::bench::RatioReporter reporter(
      {{kSearchName, kBaselineName, "Character search / memmem over 4 MiB", kGoal}});
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const bool met = reporter.PrintRatios();
  benchmark::Shutdown();
  savedit::CloseSaveFile();
  return met ? 0 : 1;
}
