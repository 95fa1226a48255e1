// The whole program under random keys, over saves of different structure: it
// never crashes, never writes outside the file or changes its length, and
// writes only after a "Y" to a save question. The seed is fixed, so every run
// of the test drives the same scripts.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "save_builder/save_builder.h"
#include "support/temp_dir.h"
#include "support/whole_program_run.h"

namespace savedit::test {
namespace {

using L = StandardLayout;

constexpr unsigned kSeed = 20261222;
constexpr int kScripts = 2500;

// Keys a player might press, weighted towards those the screens act on.
class ScriptMaker {
 public:
  explicit ScriptMaker(unsigned seed) : random_(seed) {}

  std::vector<KeyText> Make(const BaseSave& base) {
    std::vector<KeyText> keys;
    // Into the chooser's file and the menu, then down to an entry.
    if (Chance(10)) Add(keys, Arrow());
    keys.push_back(Enter());
    AddMenuPath(keys);
    const int segments = Between(4, 40);
    for (int s = 0; s < segments; ++s) AddSegment(keys, base);
    return keys;
  }

 private:
  void AddSegment(std::vector<KeyText>& keys, const BaseSave& base) {
    switch (Between(1, 12)) {
      case 1:
        AddMenuPath(keys);
        break;
      case 2:
        Add(keys, Typed(base.characters[Between(0, static_cast<int>(base.characters.size()) - 1)]));
        keys.push_back(Enter());
        break;
      case 3:
        Add(keys, Typed(std::to_string(Between(-40000, 70000))));
        keys.push_back(Chance(50) ? Enter() : Arrow());
        break;
      case 4:
        keys.push_back(Chance(70) ? Key('Y') : Key('y'));
        break;
      case 5:
      case 6:
      case 7:
        keys.push_back(Arrow());
        break;
      default:
        keys.push_back(AnyKey());
        break;
    }
  }

  // Entries 7 and 8 (a new listing, Exit) come up less often than the editors.
  void AddMenuPath(std::vector<KeyText>& keys) {
    const int entry = Chance(85) ? Between(1, 6) : Between(7, 8);
    for (int d = 1; d < entry; ++d) keys.push_back(Down());
    keys.push_back(Enter());
  }

  KeyText Arrow() {
    const KeyText arrows[] = {Up(), Down(), Left(), Right(), PageUp(), PageDown()};
    return arrows[Between(0, 5)];
  }

  KeyText AnyKey() {
    static const std::string kKeys = "YyNnSsAaDdXx 0123456789-+Q";
    switch (Between(1, 10)) {
      case 1:
        return Enter();
      case 2:
        return Esc();
      case 3:
        return Backspace();
      case 4:
        return ExtendedKey(Chance(50) ? 0 : Between(1, 255));  // Home, F-keys, Alt-keys
      case 5:
        return Key(static_cast<char>(Between(1, 255)));
      default:
        return Key(kKeys[Between(0, static_cast<int>(kKeys.size()) - 1)]);
    }
  }

  static void Add(std::vector<KeyText>& keys, const std::vector<KeyText>& more) {
    keys.insert(keys.end(), more.begin(), more.end());
  }
  static void Add(std::vector<KeyText>& keys, const KeyText& key) { keys.push_back(key); }

  int Between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
  bool Chance(int percent) { return Between(1, 100) <= percent; }

  std::mt19937 random_;
};

std::string Described(const std::vector<KeyText>& keys) {
  std::string text;
  for (const KeyText& key : keys) {
    if (IsExtended(key)) {
      text += "<" + std::to_string(ScanCode(key)) + ">";
    } else if (key[0] >= 32 && key[0] < 127) {
      text += key;
    } else {
      text += "{" + std::to_string(static_cast<unsigned char>(key[0])) + "}";
    }
  }
  return text;
}

TEST(RandomKeysProperty, EveryScriptKeepsTheFileSafe) {
  const std::vector<BaseSave>& bases = BaseSaves();
  ScriptMaker maker(kSeed);
  std::map<std::string, int> screens;
  std::map<std::string, int> scriptsPerBase;
  std::size_t keys = 0;
  std::size_t bytesWritten = 0;
  int endedByThemselves = 0;
  int failedScripts = 0;
  const auto start = std::chrono::steady_clock::now();
  for (int s = 0; s < kScripts; ++s) {
    const BaseSave& base = bases[static_cast<std::size_t>(s) % bases.size()];
    const std::vector<KeyText> script = maker.Make(base);
    const WholeProgramRun run = RunWholeProgram(base.bytes, script);
    ++scriptsPerBase[base.name];
    keys += run.keysRead;
    bytesWritten += run.bytesWritten;
    endedByThemselves += run.endedByItself ? 1 : 0;
    for (const auto& [screen, count] : run.screensSeen) screens[screen] += count;
    if (!run.faults.empty() && ++failedScripts <= 5) {
      ADD_FAILURE() << "script " << s << " on the " << base.name << " save: " << run.faults[0]
                    << "\nkeys: " << Described(script);
    }
  }
  const auto seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

  std::printf("%d scripts, %zu keys read, %d ended by themselves, %zu bytes written, %.1f s\n",
              kScripts, keys, endedByThemselves, bytesWritten, seconds);
  for (const auto& [base, count] : scriptsPerBase)
    std::printf("  save %s: %d\n", base.c_str(), count);
  std::printf("%zu screens reached (key reads on each):\n", screens.size());
  for (const auto& [screen, count] : screens) std::printf("  %6d  %s\n", count, screen.c_str());

  EXPECT_EQ(failedScripts, 0);
  // The scripts must reach the screens that write, and write through them:
  // a property that held only because nothing was ever saved would prove nothing.
  for (const char* screen :
       {"chooser", "main menu", "city editor", "resource editor", "character name", "unit editor",
        "artifact list", "artifact replacement", "spell editor", "save question: map",
        "save question: cities", "save question: resources or spells", "save question: unit",
        "save question: artifact"}) {
    EXPECT_GT(screens[screen], 0) << "never reached: " << screen;
  }
  EXPECT_GT(bytesWritten, 0u);
}

// The checks themselves: a confirmed map reveal writes, a refused one leaves
// every byte as it was, and both keep the promise.
TEST(RandomKeysProperty, HarnessSeesConfirmedWritesAndOnlyThose) {
  const BaseSave& base = BaseSaves().at(0);
  const WholeProgramRun confirmed = RunWholeProgram(base.bytes, {Enter(), Enter(), Key('y')});
  EXPECT_TRUE(confirmed.faults.empty()) << confirmed.faults[0];
  EXPECT_EQ(confirmed.bytesWritten, 16384u);
  EXPECT_EQ(ChangedPositions(base.bytes, confirmed.after).size(), 16384u);
  EXPECT_EQ(confirmed.after[L::kSprPos - 65536 - 1], 255);

  const WholeProgramRun refused =
      RunWholeProgram(base.bytes, {Enter(), Enter(), Key('N'), Key('X')});
  EXPECT_TRUE(refused.faults.empty()) << refused.faults[0];
  EXPECT_TRUE(refused.endedByItself);
  EXPECT_EQ(refused.bytesWritten, 0u);
  EXPECT_EQ(refused.after, base.bytes);
  EXPECT_EQ(refused.screensSeen.at("save question: map"), 1);
}

}  // namespace
}  // namespace savedit::test
