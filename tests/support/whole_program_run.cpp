#include "support/whole_program_run.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <exception>
#include <string_view>

#include "catalogs/name_catalogs.h"
#include "console/screen_keyboard.h"
#include "driver/main_program.h"
#include "driver/save_chooser.h"
#include "save_builder/save_builder.h"
#include "savefile/save_file.h"
#include "savefile/structure_scan.h"
#include "support/game_directory.h"

namespace savedit::test {

namespace {

using L = StandardLayout;

struct PromptName {
  std::string_view text;  // seen anywhere in the prompt area
  std::string_view name;
};

// The save questions first: their "Y" is the only key after which a write may
// happen. Then the screens, each by a help line only it shows.
constexpr std::array<PromptName, 18> kPromptNames{{
    {"Do you want to make the map visible? (Y/N)", "save question: map"},
    {"Are you sure you want to save changes? (Y/N)", "save question: cities"},
    {"Do you want to save changes? (Y/N)", "save question: resources or spells"},
    {"Are you sure you want to save? (Y/N)", "save question: unit"},
    {"Do you want to save the change? (Y/N)", "save question: artifact"},
    {"one of your characters? (Y/N)", "player's name question"},
    {"Press any key to continue", "message"},
    {"Use up, down, right, or left arrows to hilite file.", "chooser"},
    {"Use up or down arrow to make selection and press <enter>.", "main menu"},
    {"Use <PgUp> and <PgDn> to select faith.", "city editor"},
    {"Use up or down arrows to select field.", "resource editor"},
    {"Enter character name", "character name"},
    {"arrorws to select fields.", "unit editor"},
    {"Press <Enter> to select or <ESC> to exit.", "artifact list"},
    {"Press <Enter> to change or <ESC> to exit.", "artifact replacement"},
    {"Press 'S' to save and 'X' to exit", "spell editor"},
    {"Press <ESC> to exit or <S> to save.", "city editor"},
    {"Searching for", "searching"},
}};

constexpr int kFirstPromptRow = 21;  // a few messages stand on row 21

// A message on row 21 stands on the frame's bottom line: the frame is no part of it.
std::string Trimmed(std::string text) {
  constexpr std::string_view kFrameOrBlank = " \xBA\xBB\xBC\xC8\xC9\xCD";
  while (!text.empty() && kFrameOrBlank.find(text.back()) != std::string_view::npos) {
    text.pop_back();
  }
  return text;
}

bool IsYes(const KeyText& key) {
  return key == "Y" || key == "y";
}

// The original bytes with every logged write applied, in order.
class ExpectedFile {
 public:
  explicit ExpectedFile(const std::vector<std::uint8_t>& original) : bytes_(original) {}

  void Apply(const ByteWrite& write, std::vector<std::string>& faults) {
    if (write.position < 1 || static_cast<std::size_t>(write.position) > bytes_.size()) {
      faults.push_back("a write at " + std::to_string(write.position) + " lies outside the file");
      return;
    }
    bytes_[static_cast<std::size_t>(write.position) - 1] = static_cast<std::uint8_t>(write.value);
  }
  void Compare(const std::vector<std::uint8_t>& now, std::vector<std::string>& faults) const {
    if (now.size() != bytes_.size()) {
      faults.push_back("the file's length changed from " + std::to_string(bytes_.size()) + " to " +
                       std::to_string(now.size()));
      return;
    }
    if (std::memcmp(now.data(), bytes_.data(), now.size()) == 0) return;
    const auto [mine, theirs] = std::mismatch(bytes_.begin(), bytes_.end(), now.begin());
    faults.push_back("the file changed at " + std::to_string(mine - bytes_.begin() + 1) +
                     " without a logged write");
  }

 private:
  std::vector<std::uint8_t> bytes_;
};

// A virtual console that, at every key read, takes in the writes made since
// the previous one and checks that they followed a "Y" to a save question.
class CheckingConsole : public VirtualConsole {
 public:
  CheckingConsole(const std::vector<KeyText>& script, const std::vector<std::uint8_t>& original,
                  const MemoryFileSystem& files, std::string path, WholeProgramRun& run)
      : VirtualConsole(script),
        expected_(original),
        files_(files),
        path_(std::move(path)),
        run_(run) {}

  KeyText PollKey() override {
    TakeInWrites();
    lastScreen_ = ScreenName(*this);
    ++run_.screensSeen[lastScreen_];
    lastKey_ = VirtualConsole::PollKey();
    ++run_.keysRead;
    return lastKey_;
  }

  // The writes since the last key read: the file's log only ever grows.
  void TakeInWrites() {
    const std::vector<ByteWrite>& log = files_.Writes(path_);
    if (log.size() == seen_) return;
    if (!(IsYes(lastKey_) && IsSaveQuestion(lastScreen_))) {
      run_.faults.push_back("a write followed the key \"" + Printable(lastKey_) + "\" on the " +
                            (lastScreen_.empty() ? "start" : lastScreen_) + " screen");
    }
    if (files_.WritesSynced(path_) != log.size()) {
      run_.faults.push_back("a save ended without syncing its last byte");
    }
    for (std::size_t i = seen_; i < log.size(); ++i) expected_.Apply(log[i], run_.faults);
    run_.bytesWritten += log.size() - seen_;
    seen_ = log.size();
    expected_.Compare(files_.Bytes(path_), run_.faults);
  }

  void Finish() {
    TakeInWrites();
    run_.after = files_.Bytes(path_);
    expected_.Compare(run_.after, run_.faults);
  }

 private:
  static std::string Printable(const KeyText& key) {
    if (IsExtended(key)) return "scan " + std::to_string(ScanCode(key));
    if (key.empty()) return "none";
    const auto code = static_cast<unsigned char>(key[0]);
    return code >= 32 && code < 127 ? key : "code " + std::to_string(code);
  }

  ExpectedFile expected_;
  const MemoryFileSystem& files_;
  std::string path_;
  WholeProgramRun& run_;
  std::size_t seen_ = 0;
  std::string lastScreen_;
  KeyText lastKey_;
};

bool ScreenIsBlank(const VirtualConsole& console) {
  for (int row = 1; row <= kScreenRows; ++row) {
    if (console.Row(row) != std::string(kScreenColumns, ' ')) return false;
  }
  return true;
}

constexpr FilePos kCharacter = 100001;

// Where the structures of a save built on Standard() stand.
std::vector<FilePos> StandardAnchors() {
  return {L::kSprPos - 65536, L::kSprPos,           L::kUsePos,
          L::kPlrPos,         L::kRegPos,           L::City(1),
          L::City(5),         L::BuildingRecord(1), L::BuildingRecord(17),
          L::kAnchor - 103,   L::kAnchor - 41,      L::kAnchor,
          kCharacter - 52,    kCharacter + 40,      kCharacter + 300};
}

SaveBuilder WithCharacters(SaveBuilder save) {
  BuildCatalogs();
  save.Character(kCharacter, {.name = "Roland", .classCode = 15, .hitPoints = 30});
  save.ArtifactEntry(kCharacter + 40, ArtifactCode(1), true);
  save.ArtifactEntry(kCharacter + 300, ArtifactCode(2), false);
  save.Character(kCharacter + 4000, {.name = "Balkoth", .classCode = kBalkothClassCode});
  return save;
}

BaseSave Complete() {
  SaveBuilder save = WithCharacters(SaveBuilder::Standard());
  save.Resource(1, 500).Resource(3, -2).SpellByte(1, 0xA5).SpellByte(7, 255);
  save.Building(3, 2, 4, 300);
  return {"complete", save.Bytes(), {"Roland", "Balkoth", "Nobody"}, StandardAnchors()};
}

BaseSave TagsOnly() {
  SaveBuilder save;
  save.Text(L::kSprPos, "LS_SPR").Text(L::kUsePos, "LS_USE");
  save.Text(L::kPlrPos, "LS_PLR").Text(L::kRegPos, "LS_REG");
  return {"tags only", save.Bytes(), {"Roland"}, StandardAnchors()};
}

// City 3's record, one building record of faith 5 and the player's signature
// are gone; faith 6 has a second city record.
BaseSave RecordsMissing() {
  SaveBuilder save = WithCharacters(SaveBuilder::Standard());
  save.Byte(L::City(3), 0).Byte(L::BuildingRecord(18), 0);
  save.City(L::City(8) + 780, 6);
  save.Byte(L::kAnchor + 35, 0);
  return {"records missing", save.Bytes(), {"Roland"}, StandardAnchors()};
}

// Faith codes no table holds, in city records, building groups and units.
BaseSave FaithCodesOutOfRange() {
  SaveBuilder save = WithCharacters(SaveBuilder::Standard());
  save.Byte(L::City(2) + 48, 8).Byte(L::City(5) + 48, 200).Byte(L::City(7) + 48, 255);
  save.Byte(L::BuildingRecord(1) + 12, 9).Byte(L::BuildingRecord(13) + 12, 255);
  save.Byte(L::BuildingRecord(22) + 12, 8);
  save.Character(kCharacter + 8000,
                 {.name = "Strange", .classCode = 255, .hitPoints = 255, .experience = -1});
  save.Character(kCharacter + 9000, {.name = "Nought", .classCode = 0, .hitPoints = 0});
  return {
      "faith codes 8 and above", save.Bytes(), {"Strange", "Nought", "Roland"}, StandardAnchors()};
}

// Every structure as near the edges of its range as it can stand: LS_SPR at
// its first position (no room for the map before it), names right behind
// LS_SPR and right before LS_USE, the player's name where its scan begins and
// a second one against LS_REG, and the file ending right after LS_REG.
BaseSave AtTheEdges() {
  constexpr FilePos kSpr = 20;
  constexpr FilePos kUse = 196645;
  constexpr FilePos kPlr = kUse + 6;
  constexpr FilePos kReg = kPlr + 400;
  SaveBuilder save(kReg + 5);
  save.Text(kSpr, "LS_SPR").Text(kUse, "LS_USE").Text(kPlr, "LS_PLR").Text(kReg, "LS_REG");
  const std::string longest(20, 'Q');
  save.Character(kSpr + 60, {.name = "Edge"});
  save.Character(kUse - 21, {.name = longest});
  save.Text(kUse - 60, "U").Byte(kUse - 59, 0);  // a name of one character
  save.PlayerName(kPlr + 7, "Zz");
  save.Text(kReg - 10, "Tail name");
  return {"at the edges",
          save.Bytes(),
          {"Edge", longest, "U", "LS_USE"},
          {1, kSpr, kSpr + 8, kUse - 60, kUse, kPlr, kPlr + 7, kReg - 10, kReg}};
}

}  // namespace

const std::vector<BaseSave>& BaseSaves() {
  static const std::vector<BaseSave> bases{Complete(), TagsOnly(), RecordsMissing(),
                                           FaithCodesOutOfRange(), AtTheEdges()};
  return bases;
}

WholeProgramRun RunWholeProgram(const std::vector<std::uint8_t>& save,
                                const std::vector<KeyText>& script, const std::string& name) {
  WholeProgramRun run;
  GameDirectory directory;
  directory.AddFile(name, save);
  CheckingConsole console(script, save, directory.Memory(), directory.PathOf(name), run);
  UseConsole(console);
  try {
    MainProgram();
    run.endedByItself = true;
  } catch (const ScriptExhausted&) {
    // The keys ran out while the program waited: the run ends here.
  } catch (const std::exception& e) {
    run.faults.push_back(std::string("an exception left the program: ") + e.what());
  }
  console.Finish();
  if (run.endedByItself) {
    if (!ScreenIsBlank(console)) run.faults.push_back("the program ended on an uncleared screen");
    if (SaveFileIsOpen()) run.faults.push_back("the program ended with the file open");
  }
  // The screens must not keep a console that is about to go.
  static VirtualConsole idle;
  UseConsole(idle);
  return run;
}

std::string ScreenName(const VirtualConsole& console) {
  std::string prompt;
  for (int row = kFirstPromptRow; row <= kScreenRows; ++row) prompt += console.Row(row) + "\n";
  for (const PromptName& known : kPromptNames) {
    if (prompt.find(known.text) == std::string::npos) continue;
    if (known.name != "message") return std::string(known.name);
    // The message stands on the row above the pause.
    for (int row = kFirstPromptRow + 1; row <= kScreenRows; ++row) {
      if (console.Row(row).find(known.text) != std::string::npos) {
        return "message: " + Trimmed(console.Row(row - 1));
      }
    }
  }
  return "other: " + Trimmed(console.Row(kPromptRow));
}

bool IsSaveQuestion(const std::string& screenName) {
  return screenName.starts_with("save question");
}

}  // namespace savedit::test
