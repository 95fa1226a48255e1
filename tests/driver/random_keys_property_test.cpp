// The whole program under random keys, over saves of different structure: it
// never crashes, never writes outside the file or changes its length, and
// writes only after a "Y" to a save question. The seed is fixed, so every run
// of the test drives the same scripts.
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "save_builder/save_builder.h"
#include "support/game_directory.h"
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
        "artifact list", "artifact replacement", "spell editor", "save question: Show Map",
        "save question: Edit Cities", "save question: Edit Resources", "save question: Edit Unit",
        "save question: Edit Artifacts", "save question: Edit Spells"}) {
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
  EXPECT_EQ(refused.screensSeen.at("save question: Show Map"), 1);
}

// More setups than the harness keeps directories for: each new directory
// takes the storage of an older one's save, which held other bytes of the
// same length (three saves in turn, so that the one 32 setups back is never
// the same), and must hold its own save and nothing of the older one's.
TEST(RandomKeysProperty, ADirectoryMadeInPlaceOfAnotherHoldsOnlyItsOwnSave) {
  constexpr std::size_t kSameLength[] = {0, 2, 3};  // built on the standard save
  for (int k = 1; k <= 40; ++k) {
    const BaseSave& base = BaseSaves().at(kSameLength[k % 3]);
    GameSetup setup;
    setup.files.push_back(
        {.name = "STORAGE" + std::to_string(k) + ".SAV", .bytes = base.bytes, .patches = {}});
    const WholeProgramRun run = RunWholeProgram(setup, {Enter(), Enter(), Key('y')});
    ASSERT_TRUE(run.faults.empty()) << "setup " << k << ": " << run.faults[0];
    ASSERT_EQ(run.bytesWritten, 16384u) << "setup " << k;
  }
}

// A directory run again holds its save as it was set up: what a save wrote
// is put back, the patches among it too, and so is what the other program
// changed (a byte, or the file cut and lengthened again) and a patch that the
// next run no longer has. The other program's change before the first key
// makes a run compare the whole file at its end.
TEST(RandomKeysProperty, ADirectoryRunAgainHoldsItsSaveAsSetUp) {
  const FilePos mapStart = L::kSprPos - 65536;
  // Two under the map save's writes, one away from them.
  const std::vector<ByteWrite> patches{{mapStart, 7}, {mapStart + 1, 9}, {5, 0x33}};
  const std::vector<std::uint8_t>& save = BaseSaves().at(0).bytes;
  GameSetup setup;
  setup.files.push_back({.name = "GAME1.SAV", .bytes = save, .patches = patches});
  const WholeProgramRun saved = RunWholeProgram(setup, {Enter(), Enter(), Key('y')});
  ASSERT_TRUE(saved.faults.empty()) << saved.faults[0];
  ASSERT_EQ(saved.bytesWritten, 16384u);

  using Kind = OutsideChange::Kind;
  const auto change = [](Kind kind, std::int64_t position) {
    return OutsideChange{
        .beforeKey = 0, .kind = kind, .file = 0, .position = position, .value = 0x5A};
  };
  const std::vector<OutsideChange> cutAndLengthened{change(Kind::kLength, 100),
                                                    change(Kind::kLength, std::ssize(save))};
  struct Again {
    const char* what;
    std::vector<OutsideChange> changes;
    std::vector<ByteWrite> patches;
  };
  const std::vector<Again> runs{
      {"other patch", {change(Kind::kByte, 1)}, {{mapStart + 2, 5}}},
      {"byte 1", {change(Kind::kByte, 1)}, patches},
      {"byte 2", {change(Kind::kByte, 2)}, patches},
      {"cut", cutAndLengthened, patches},
      {"after the cut", {change(Kind::kByte, 1)}, patches},
  };
  for (const Again& again : runs) {
    setup.files[0].patches = again.patches;
    setup.changes = again.changes;
    const WholeProgramRun looked = RunWholeProgram(setup, {Enter(), Enter(), Key('N'), Key('X')});
    EXPECT_TRUE(looked.faults.empty()) << again.what << ": " << looked.faults[0];
    EXPECT_EQ(looked.bytesWritten, 0u);
  }
}

// Failing file operations and another program at work, each in the middle
// of a save: the program tells what happened and the run keeps every promise,
// the checks of a save cut short, unsynced or refused among them.
struct TroubleCase {
  const char* what;
  std::vector<FileFault> faults;
  std::vector<OutsideChange> changes;
  bool map = false;  // the map's save instead of the resources'
  std::string told;
  std::size_t written;
};

void PrintTo(const TroubleCase& c, std::ostream* out) {
  *out << c.what;
}

class SaveInTrouble : public testing::TestWithParam<TroubleCase> {};

TEST_P(SaveInTrouble, IsToldAndKeepsEveryPromise) {
  const TroubleCase& c = GetParam();
  GameSetup setup;
  setup.files.push_back({.name = "GAME1.SAV", .bytes = BaseSaves().at(0).bytes, .patches = {}});
  setup.faults = c.faults;
  setup.changes = c.changes;
  // Ale 1234, or the map, then "Y" (key 9 or 2) and a key for the message.
  const std::vector<KeyText> resources =
      Keys({{Enter(), Down(), Down(), Enter()}, Typed("1234"), {Enter(), Key('Y'), Key(' ')}});
  const std::vector<KeyText> map{Enter(), Enter(), Key('Y'), Key(' ')};

  const WholeProgramRun run = RunWholeProgram(setup, c.map ? map : resources);

  EXPECT_TRUE(run.faults.empty()) << run.faults[0];
  EXPECT_EQ(run.bytesWritten, c.written);
  EXPECT_EQ(run.screensSeen.count("message: " + c.told), 1u) << c.told;
}

const std::string kPath = std::string(kMemoryGameRoot) + "/SAVEGAME/GAME1.SAV";

INSTANTIATE_TEST_SUITE_P(
    Troubles, SaveInTrouble,
    testing::Values(
        TroubleCase{"AWriteFails",
                    {{FileOperation::kWrite, ENOSPC, 3}},
                    {},
                    false,
                    "The save was cut short: 2 of 8 bytes written: No space left on device",
                    2},
        TroubleCase{"AMapWriteFails",
                    {{FileOperation::kWrite, EIO, 2304}},
                    {},
                    true,
                    "The save was cut short: 2303 of 16384 bytes written: Input/output error",
                    2303},
        TroubleCase{"TheSyncFails",
                    {{FileOperation::kSync, EIO, 1}},
                    {},
                    false,
                    "Cannot sync " + kPath + ": Input/output error",
                    8},
        TroubleCase{
            "AnotherProgramChangesAByte",
            {},
            {{.beforeKey = 9, .kind = OutsideChange::Kind::kByte, .position = 5, .value = 1}},
            false,
            "Nothing was saved: the file was changed by another program",
            0},
        TroubleCase{"AnotherProgramCutsTheFile",
                    {},
                    {{.beforeKey = 9, .kind = OutsideChange::Kind::kLength, .position = 1000}},
                    false,
                    "Nothing was saved: the file has changed its length",
                    0},
        TroubleCase{"AnotherProgramRemovesTheFile",
                    {},
                    {{.beforeKey = 9, .kind = OutsideChange::Kind::kRemove}},
                    false,
                    "Nothing was saved: the file has been deleted",
                    0}),
    [](const auto& info) { return std::string(info.param.what); });

}  // namespace
}  // namespace savedit::test
