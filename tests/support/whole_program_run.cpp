#include "support/whole_program_run.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <exception>
#include <memory>
#include <string_view>

#include "catalogs/name_catalogs.h"
#include "console/screen_keyboard.h"
#include "driver/main_program.h"
#include "driver/save_chooser.h"
#include "editors/character_lookup.h"
#include "save_builder/save_builder.h"
#include "savefile/file_system.h"
#include "savefile/save_file.h"
#include "savefile/structure_scan.h"
#include "support/memory_file_system.h"
#include "support/scoped_use.h"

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

// Asked at every key: by its one character rather than through the library's
// comparison, which this file, built without the sanitizers, cannot inline
// (see ValuesFit).
bool IsYes(const KeyText& key) {
  return key.size() == 1 && (*key.data() == 'Y' || *key.data() == 'y');
}

std::string Printable(const KeyText& key) {
  if (IsExtended(key)) return "scan " + std::to_string(ScanCode(key));
  if (key.empty()) return "none";
  const auto code = static_cast<unsigned char>(key[0]);
  return code >= 32 && code < 127 ? key : "code " + std::to_string(code);
}

// --- Where each save writes ---------------------------------------------------

// Which save a "Y" answered.
enum class Save { kNone, kMap, kCities, kResources, kSpells, kUnit, kArtifact };

// The resource editor and the spell editor ask the same question; the
// resource screen's first label tells them apart.
Save SaveAsked(const VirtualConsole& console) {
  const std::string name = ScreenName(console);
  if (name == "save question: map") return Save::kMap;
  if (name == "save question: cities") return Save::kCities;
  if (name == "save question: unit") return Save::kUnit;
  if (name == "save question: artifact") return Save::kArtifact;
  if (name == "save question: resources or spells") {
    return console.TextAt(5, 30, 4) == "Ale:" ? Save::kResources : Save::kSpells;
  }
  return Save::kNone;
}

constexpr FilePos kMapCells = 16384;
constexpr int kVisible = 255;
constexpr int kFirstArtifactByte = 161;  // artifact number 1 + 160
constexpr FilePos kArtifactWindow = 2000;

// The player's name, which the resource and spell blocks hang from.
bool IsNameCharacter(int byte) {
  return (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || byte == '_' ||
         byte == '-' || byte == '\'' || byte == ' ';
}

int ByteOf(const std::vector<std::uint8_t>& bytes, std::int64_t p) {
  return p >= 1 && p <= static_cast<std::int64_t>(bytes.size()) ? bytes[p - 1] : 0;
}

// Where the name scan may put its start: the first character of a run of
// name characters, the byte that ended a run of two or more (when no name
// came after it), or either end of its range. A block written a byte before
// or after its name hangs from none of them.
bool MayBeNameAnchor(const std::vector<std::uint8_t>& bytes, std::int64_t anchor) {
  const SaveLayout& layout = Layout();
  const std::int64_t first = std::int64_t{layout.LsPlrPos} + 7;
  const std::int64_t last = std::int64_t{layout.LsRegPos} + 1;
  if (anchor < first || anchor > last) return false;
  if (anchor == first || anchor == last) return true;
  const bool nameBefore = IsNameCharacter(ByteOf(bytes, anchor - 1));
  if (IsNameCharacter(ByteOf(bytes, anchor))) return !nameBefore;
  return nameBefore && anchor - 2 >= first && IsNameCharacter(ByteOf(bytes, anchor - 2));
}

void AddCityPositions(std::vector<std::int64_t>& positions) {
  for (int f = 1; f <= kFaiths; ++f) {
    for (int b = 1; b <= 3; ++b) {
      positions.push_back(BuildingTrainingPos(f, b));
      positions.push_back(std::int64_t{BuildingTrainingPos(f, b)} + 1);
      positions.push_back(BuildingLevelPos(f, b));
    }
    positions.push_back(BuildingLevelPos(f, 4));
  }
  for (int f = 1; f <= kFaiths; ++f) {
    const std::int64_t c = CityRecordPos(f);
    for (std::int64_t offset : {144, 156, 157, 224, 292, 360, 428}) positions.push_back(c + offset);
  }
}

// The positions a save writes, in its order, worked out from the layout, the
// current character or the first write (for the blocks before a name); empty,
// and why set, when the writes cannot be the save's. Into a buffer kept from
// save to save: the map's would be an allocation too large to be cheap.
void SavePositions(Save save, std::span<const ByteWrite> writes,
                   const std::vector<std::uint8_t>& bytes, std::string& why,
                   std::vector<std::int64_t>& positions) {
  positions.clear();
  const std::int64_t first = writes.front().position;
  switch (save) {
    case Save::kMap:  // its cells are worked out where they are checked
      break;
    case Save::kCities:
      AddCityPositions(positions);
      break;
    case Save::kResources:
      if (!MayBeNameAnchor(bytes, first + 103)) why = "the resources hang from no name";
      for (int k = 0; k < 4; ++k) {
        positions.push_back(first + 12 * k);
        positions.push_back(first + 12 * k + 1);
      }
      break;
    case Save::kSpells:
      if (!MayBeNameAnchor(bytes, first + 40)) why = "the spells hang from no name";
      for (int k = 0; k < 20; ++k) positions.push_back(first + k);
      break;
    case Save::kUnit: {
      const std::int64_t n = CurrentCharacter();
      positions = {n - kExperienceBefore, n - kExperienceBefore + 1, n - kClassCodeBefore,
                   n - kHitPointsBefore};
      break;
    }
    case Save::kArtifact: {
      const std::int64_t n = CurrentCharacter();
      if (first < n || first >= n + kArtifactWindow) why = "the artifact lies beyond its window";
      if (ByteOf(bytes, first) < kFirstArtifactByte) why = "no artifact stood where it was written";
      positions = {first};
      break;
    }
    case Save::kNone:
      why = "no save was asked for";
      break;
  }
  if (!why.empty()) positions.clear();
}

// Whether the values are those the save must write wherever it writes.
bool ValuesFit(Save save, std::span<const ByteWrite> writes) {
  const int least = save == Save::kMap        ? kVisible
                    : save == Save::kArtifact ? kFirstArtifactByte
                                              : 0;
  // The fuzz build leaves this file without the address checks, so the C++
  // library's accessors, which keep theirs, are calls here rather than inlined:
  // the loops over a save's writes go by pointer.
  const ByteWrite* const end = writes.data() + writes.size();
  for (const ByteWrite* write = writes.data(); write != end; ++write) {
    if (write->value < least || write->value > 255) return false;
  }
  return true;
}

// --- The game directories -----------------------------------------------------

// The game directories of recent runs, each a file system in memory with
// its directories made and its files in place, kept for the runs that name
// their files alike: libFuzzer runs many mutations of one input in a row,
// which mostly change its keys. A run that finds its directory (the same
// forms, the same names in the same order) only renews the files that hold
// other bytes, were written, changed by the other program or patched
// otherwise, and so allocates nothing: with the address sanitizer a fresh
// allocation of a whole save costs as much as a short run, and a run that
// takes more memory than it frees is run a second time by libFuzzer's leak
// check. Any other run makes its directory anew, in place of the one a run
// used longest ago, or of one whose file the other program removed.
class GameDirectories {
 public:
  // The path of each of the setup's files, kept by its directory for the
  // run; none for one whose name repeats an earlier one's.
  MemoryFileSystem& SetUp(const GameSetup& setup, std::vector<const std::string*>& paths) {
    // Before any file's expected bytes are pointed at.
    if (originals_.size() < setup.files.size()) originals_.resize(setup.files.size());
    Directory& directory = Find(setup);
    current_ = &directory;
    for (Placed& placed : directory.placed) {
      Renew(directory.files, placed, setup.files[placed.slot]);
    }
    paths.assign(setup.files.size(), nullptr);
    for (const Placed& placed : directory.placed) paths[placed.slot] = &placed.path;
    return directory.files;
  }

  // After the run: a file that was written or that the other program touched
  // is renewed before the next run takes it, only where it was written when
  // nothing else changed it; a directory one of whose files was removed
  // serves no other run.
  void Touched(std::size_t slot, bool changedOutside, bool removed) {
    for (Placed& placed : current_->placed) {
      if (placed.slot != slot) continue;
      placed.clean = false;
      placed.onlyWritten = !changedOutside;
    }
    if (removed) current_->broken = true;
  }

  // A file's bytes as read back to be compared, kept from run to run.
  std::vector<std::uint8_t>& ReadBack() { return readBack_; }

  // What file i of the run held when it was set up, in a buffer kept for it
  // from run to run.
  std::vector<std::uint8_t>& Original(const GameFile& file, std::size_t i) {
    std::vector<std::uint8_t>& bytes = originals_.at(i);
    CopyInto(bytes, file.bytes);
    for (const ByteWrite& patch : file.patches) {
      if (patch.position >= 1 && static_cast<std::size_t>(patch.position) <= bytes.size()) {
        bytes[static_cast<std::size_t>(patch.position) - 1] =
            static_cast<std::uint8_t>(patch.value);
      }
    }
    return bytes;
  }

 private:
  // Enough for the few setups that a stretch of fuzzing keeps coming back to,
  // few enough that their files fit in memory many times over.
  static constexpr std::size_t kKept = 32;
  // A file this large is a save or most of one, and worth keeping storage for.
  static constexpr std::size_t kLargeFile = 64 * 1024;
  static constexpr std::size_t kSpare = 8;  // more than a directory's large files

  // A file or directory of the save directory, with what it was last renewed to.
  struct Placed {
    std::size_t slot = 0;  // among the setup's files
    std::string name;
    std::string path;
    bool directory = false;
    std::span<const std::uint8_t> bytes;
    std::vector<ByteWrite> patches;
    bool clean = false;        // holds its bytes with its patches and nothing else
    bool onlyWritten = false;  // or those with nothing but its logged writes
  };

  struct Directory {
    // The large files take their storage from `spare` while it lasts.
    Directory(const GameSetup& setup, std::vector<std::vector<std::uint8_t>>& spare)
        : files(RootOf(setup.currentDirectory)),
          saveForm(setup.saveDirectory),
          currentForm(setup.currentDirectory) {
      const std::string current = files.CurrentDirectory();
      const std::string parent = current.ends_with('/') ? current : current + "/";
      const std::vector<std::string> names = SaveDirectoryNames(setup.saveDirectory);
      for (const std::string& name : names) files.AddDirectory(parent + name);
      const std::string saves = parent + names.back() + "/";
      for (std::size_t i = 0; i < setup.files.size(); ++i) {
        if (Repeats(setup, i)) continue;
        const GameFile& file = setup.files[i];
        Placed& placed = this->placed.emplace_back();
        placed.slot = i;
        placed.name = file.name;
        placed.path = saves + file.name;
        placed.directory = file.directory;
        if (file.directory) {
          files.AddDirectory(placed.path);
        } else {
          files.WriteFile(placed.path, file.bytes.size() >= kLargeFile
                                           ? TakeSpare(spare)
                                           : std::vector<std::uint8_t>());
        }
      }
    }

    // Whether the setup's files stand here as they must, the same names in
    // the same order, none of them removed.
    bool Serves(const GameSetup& setup) const {
      if (broken || saveForm != setup.saveDirectory || currentForm != setup.currentDirectory) {
        return false;
      }
      std::size_t k = 0;
      for (std::size_t i = 0; i < setup.files.size(); ++i) {
        if (Repeats(setup, i)) continue;
        if (k == placed.size()) return false;
        const Placed& here = placed[k++];
        const GameFile& file = setup.files[i];
        if (here.slot != i || here.name != file.name || here.directory != file.directory) {
          return false;
        }
      }
      return k == placed.size();
    }

    MemoryFileSystem files;
    SaveDirectoryForm saveForm;
    CurrentDirectoryForm currentForm;
    std::vector<Placed> placed;  // in the order the directory lists them
    bool broken = false;         // one of its files was removed
    std::uint64_t lastUsed = 0;
  };

  static std::string RootOf(CurrentDirectoryForm where) {
    switch (where) {
      case CurrentDirectoryForm::kRoot:
        return "/";
      case CurrentDirectoryForm::kLong:
        return "/home/player/games/" + std::string(70, 'l') + "/game";
      case CurrentDirectoryForm::kUsual:
        break;
    }
    return "/home/player/game";
  }

  // The directories made under the current directory; the files go into the last.
  static std::vector<std::string> SaveDirectoryNames(SaveDirectoryForm form) {
    switch (form) {
      case SaveDirectoryForm::kOtherCase:
        return {"SaveGame"};
      case SaveDirectoryForm::kTwoOtherCases:
        return {"SaveGame", "savegame"};
      case SaveDirectoryForm::kBesideOtherCase:
        return {"savegame", "SAVEGAME"};
      case SaveDirectoryForm::kNone:
        return {"GAMEDATA"};  // not where the program looks
      case SaveDirectoryForm::kSaveGame:
        break;
    }
    return {"SAVEGAME"};
  }

  // Whether file i's name repeats an earlier one's: it is left out.
  static bool Repeats(const GameSetup& setup, std::size_t i) {
    for (std::size_t k = 0; k < i; ++k) {
      if (setup.files[k].name == setup.files[i].name) return true;
    }
    return false;
  }

  Directory& Find(const GameSetup& setup) {
    ++clock_;
    for (const std::unique_ptr<Directory>& directory : directories_) {
      if (directory->Serves(setup)) {
        directory->lastUsed = clock_;
        return *directory;
      }
    }
    std::unique_ptr<Directory>* replaced = nullptr;
    if (directories_.size() < kKept) {
      replaced = &directories_.emplace_back();
    } else {
      // A broken directory counts as used before any other.
      replaced = &*std::min_element(
          directories_.begin(), directories_.end(), [](const auto& left, const auto& right) {
            return (left->broken ? 0 : left->lastUsed) < (right->broken ? 0 : right->lastUsed);
          });
    }
    if (*replaced) GiveUpStorage(**replaced);
    replaced->reset();
    *replaced = std::make_unique<Directory>(setup, spare_);
    (*replaced)->lastUsed = clock_;
    return **replaced;
  }

  static std::vector<std::uint8_t> TakeSpare(std::vector<std::vector<std::uint8_t>>& spare) {
    if (spare.empty()) return {};
    std::vector<std::uint8_t> bytes = std::move(spare.back());
    spare.pop_back();
    bytes.clear();
    return bytes;
  }

  // The storage of the large files of a directory about to go, for those of
  // the next one. Under the address sanitizer each new whole save is a fresh
  // mapping, its pages faulted in one by one, and a run that takes more than
  // it frees is run again by libFuzzer to look for a leak.
  void GiveUpStorage(Directory& directory) {
    for (const Placed& placed : directory.placed) {
      if (placed.directory || placed.bytes.size() < kLargeFile || spare_.size() == kSpare ||
          !directory.files.IsFile(placed.path)) {
        continue;
      }
      spare_.push_back(directory.files.TakeBytes(placed.path));
    }
  }

  static void Renew(MemoryFileSystem& files, Placed& placed, const GameFile& file) {
    const bool sameBytes =
        placed.bytes.data() == file.bytes.data() && placed.bytes.size() == file.bytes.size();
    const bool samePatches = placed.patches == file.patches;
    if (placed.directory || (placed.clean && sameBytes && samePatches)) return;
    // The patches go on again in both cases: a write may have covered one.
    if (placed.onlyWritten && sameBytes && samePatches) {
      files.RenewWritten(placed.path, file.bytes);
    } else {
      files.Renew(placed.path, file.bytes);
    }
    for (const ByteWrite& patch : file.patches) {
      if (patch.position >= 1 && static_cast<std::size_t>(patch.position) <= file.bytes.size()) {
        files.Overwrite(placed.path, static_cast<std::size_t>(patch.position) - 1,
                        static_cast<std::uint8_t>(patch.value));
      }
    }
    placed.bytes = file.bytes;
    placed.patches = file.patches;
    placed.clean = true;
  }

  std::vector<std::unique_ptr<Directory>> directories_;
  Directory* current_ = nullptr;
  std::uint64_t clock_ = 0;
  std::vector<std::vector<std::uint8_t>> originals_;
  std::vector<std::uint8_t> readBack_;
  std::vector<std::vector<std::uint8_t>> spare_;  // see GiveUpStorage
};

GameDirectories& Directories() {
  static GameDirectories directories;
  return directories;
}

void ForgetEverything() {
  CloseSaveFile();
  ResetLayout();
  ForgetSaveFiles();
  SetAbortFlag(false);
}

// --- The checks ------------------------------------------------------------------

// One file of a run, as the checks follow it. What the file must hold is
// worked out only once something was written to it or the other program
// changed it: until then the in-memory file holds its first bytes by its own
// make, since only a write, which its log shows, can change them.
struct Followed {
  // None: not in the directory (a repeated name, a directory).
  const std::string* path = nullptr;
  const GameFile* file = nullptr;
  std::size_t index = 0;
  std::vector<std::uint8_t>* expected = nullptr;  // the first bytes with every change applied
  std::size_t logSeen = 0;
  bool compared = false;           // with nothing changed since
  bool changedOutside = false;     // by the other program
  std::unique_ptr<OpenFile> kept;  // a file removed, still held to look at
};

std::vector<std::uint8_t>& ExpectedOf(Followed& followed) {
  if (!followed.expected) {
    followed.expected = &Directories().Original(*followed.file, followed.index);
  }
  return *followed.expected;
}

// A virtual console that, at every key read, takes in the writes made since
// the previous one and checks them against the save that the key before
// answered; and that lets the other program change the files when it is time.
class CheckingConsole : public VirtualConsole {
 public:
  CheckingConsole(const std::vector<KeyText>& script, const GameSetup& setup,
                  MemoryFileSystem& files, std::vector<Followed>& followed,
                  std::vector<std::uint8_t>& readBack, const RunOptions& options,
                  WholeProgramRun& run)
      : VirtualConsole(script),
        setup_(setup),
        files_(files),
        followed_(followed),
        now_(readBack),
        options_(options),
        run_(run),
        writesSeen_(files.WritesMade()) {}

  KeyText PollKey() override {
    TakeInWrites();
    MakeOutsideChanges();
    if (options_.countScreens) ++run_.screensSeen[ScreenName(*this)];
    const KeyText key = VirtualConsole::PollKey();
    ++run_.keysRead;
    lastKey_ = key;
    answered_ = IsYes(key) ? SaveAsked(*this) : Save::kNone;
    return key;
  }

  void Finish() {
    TakeInWrites();
    for (Followed& file : followed_) {
      if (!file.compared) CompareWithExpected(file);
    }
  }

 private:
  void Fault(std::string what) { run_.faults.push_back(std::move(what)); }

  // The writes since the last key, from each file's log, which only grows.
  void TakeInWrites() {
    if (files_.WritesMade() == writesSeen_) return;
    const std::size_t made = files_.WritesMade() - writesSeen_;
    writesSeen_ = files_.WritesMade();
    std::size_t found = 0;
    for (Followed& file : followed_) {
      if (file.path && !file.kept) found += TakeInWrites(file);
    }
    if (found < made) Fault("a write went into a file that is no longer in the directory");
    run_.bytesWritten += made;
  }

  std::size_t TakeInWrites(Followed& file) {
    const std::vector<ByteWrite>& log = files_.Writes(*file.path);
    if (log.size() == file.logSeen) return 0;
    const std::span<const ByteWrite> fresh(log.data() + file.logSeen, log.size() - file.logSeen);
    if (answered_ == Save::kNone) {
      Fault("a write followed the key \"" + Printable(lastKey_) +
            "\"; the program waits now on the " + ScreenName(*this) + " screen");
    } else if (*file.path != SavePath()) {
      Fault("a save went into " + *file.path + " while " + SavePath() + " was open");
    } else {
      CheckSave(fresh, ExpectedOf(file), files_.WritesSynced(*file.path) == log.size());
    }
    Apply(fresh, ExpectedOf(file));
    file.logSeen = log.size();
    CompareWithExpected(file);
    return fresh.size();
  }

  void CheckSave(std::span<const ByteWrite> writes, const std::vector<std::uint8_t>& before,
                 bool synced) {
    const std::size_t planned = CheckPositions(writes, before);
    if (planned == 0) return;
    if (!ValuesFit(answered_, writes)) Fault("a save wrote a value it never writes");
    const std::string told = Row(kPromptRow);
    if (writes.size() < planned) {
      const std::string cut = "The save was cut short: " + std::to_string(writes.size()) + " of " +
                              std::to_string(planned) + " bytes";
      if (!told.starts_with(cut)) Fault("a save cut short was not told as such: " + Trimmed(told));
    } else if (!synced && !told.starts_with("Cannot sync ")) {
      Fault("a save ended without syncing its last byte, and did not say so");
    }
  }

  // Whether the writes stand where the save writes, in its order: how many
  // bytes the save writes in all, or 0 when they are not its writes. The map's
  // cells are worked out one by one rather than listed.
  std::size_t CheckPositions(std::span<const ByteWrite> writes,
                             const std::vector<std::uint8_t>& before) {
    static std::vector<std::int64_t> positions;
    std::string why;
    if (answered_ != Save::kMap) SavePositions(answered_, writes, before, why, positions);
    if (!why.empty()) {
      Fault(why);
      return 0;
    }
    const std::size_t planned = answered_ == Save::kMap ? kMapCells : positions.size();
    if (writes.size() > planned) {
      Fault(std::to_string(writes.size()) + " bytes written where the save has " +
            std::to_string(planned));
      return 0;
    }
    const std::int64_t mapStart = std::int64_t{Layout().LsSprPos} - 4 * kMapCells;
    const ByteWrite* const write = writes.data();  // by pointer: see ValuesFit
    const std::int64_t* const listed = positions.data();
    const std::size_t count = writes.size();
    for (std::size_t i = 0; i < count; ++i) {
      const std::int64_t meant =
          answered_ == Save::kMap ? mapStart + 4 * static_cast<std::int64_t>(i) : listed[i];
      if (write[i].position != meant) {
        Fault("a save wrote at " + std::to_string(write[i].position) + " where it should at " +
              std::to_string(meant));
        break;
      }
    }
    return planned;
  }

  void Apply(std::span<const ByteWrite> writes, std::vector<std::uint8_t>& bytes) {
    std::uint8_t* const into = bytes.data();  // by pointer: see ValuesFit
    const std::size_t size = bytes.size();
    const ByteWrite* const end = writes.data() + writes.size();
    for (const ByteWrite* write = writes.data(); write != end; ++write) {
      if (write->position < 1 || static_cast<std::size_t>(write->position) > size) {
        Fault("a write at " + std::to_string(write->position) + " lies outside the file");
        continue;
      }
      into[static_cast<std::size_t>(write->position) - 1] = static_cast<std::uint8_t>(write->value);
    }
  }

  // The file's bytes now, read into a buffer kept for that.
  void CompareWithExpected(Followed& file) {
    if (!file.path || !file.expected) return;
    file.compared = true;
    std::unique_ptr<OpenFile> opened;
    OpenFile* handle = file.kept.get();
    if (!handle) {
      FileError error;
      opened = files_.Open(*file.path, error);
      handle = opened.get();
    }
    FileStatus status;
    FileError error;
    const std::vector<std::uint8_t>& expected = *file.expected;
    if (!handle || !handle->Status(status, error)) {
      Fault(*file.path + " cannot be looked at");
      return;
    }
    if (static_cast<std::size_t>(status.length) != expected.size()) {
      Fault(*file.path + " changed its length from " + std::to_string(expected.size()) + " to " +
            std::to_string(status.length));
      return;
    }
    now_.resize(expected.size());
    handle->ReadAt(0, now_, error);
    if (now_.empty() || std::memcmp(now_.data(), expected.data(), now_.size()) == 0) return;
    const auto [mine, theirs] = std::mismatch(expected.begin(), expected.end(), now_.begin());
    Fault(*file.path + " changed at " + std::to_string(mine - expected.begin() + 1) +
          " without a logged write");
  }

  void MakeOutsideChanges() {
    for (const OutsideChange& change : setup_.changes) {
      if (change.beforeKey != run_.keysRead || change.file >= followed_.size()) continue;
      Followed& file = followed_[change.file];
      if (!file.path || file.kept) continue;
      std::vector<std::uint8_t>& bytes = ExpectedOf(file);
      file.compared = false;
      file.changedOutside = true;
      switch (change.kind) {
        case OutsideChange::Kind::kByte: {
          if (change.position < 1 || static_cast<std::size_t>(change.position) > bytes.size())
            break;
          const auto at = static_cast<std::size_t>(change.position) - 1;
          bytes[at] = static_cast<std::uint8_t>(change.value);
          files_.Overwrite(*file.path, at, bytes[at]);
          break;
        }
        case OutsideChange::Kind::kLength:
          if (change.position < 0 || change.position > 2 * L::kLength) break;
          bytes.resize(static_cast<std::size_t>(change.position), 0);
          files_.Resize(*file.path, bytes.size());
          break;
        case OutsideChange::Kind::kRemove: {
          FileError error;
          file.kept = files_.Open(*file.path, error);
          files_.Remove(*file.path);
          break;
        }
      }
    }
  }

  const GameSetup& setup_;
  MemoryFileSystem& files_;
  std::vector<Followed>& followed_;
  std::vector<std::uint8_t>& now_;
  const RunOptions& options_;
  WholeProgramRun& run_;
  std::size_t writesSeen_;  // the file system's count at the last key
  KeyText lastKey_;
  Save answered_ = Save::kNone;
};

// --- The base saves ---------------------------------------------------------------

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

WholeProgramRun RunWholeProgram(const GameSetup& setup, const std::vector<KeyText>& script,
                                const RunOptions& options) {
  WholeProgramRun run;
  ForgetEverything();
  GameDirectories& directories = Directories();
  std::vector<const std::string*> paths;
  MemoryFileSystem& memory = directories.SetUp(setup, paths);
  std::vector<Followed> followed(setup.files.size());
  for (std::size_t i = 0; i < followed.size(); ++i) {
    if (setup.files[i].directory) continue;
    followed[i].path = paths[i];
    followed[i].file = &setup.files[i];
    followed[i].index = i;
  }
  // The failing file system stands between only where a fault is armed: it
  // costs a call more on every byte of a save.
  FailingFileSystem failing(memory);
  for (const FileFault& fault : setup.faults)
    failing.FailNext(fault.operation, fault.error, fault.nth);
  const ScopedFileSystem filesInUse(setup.faults.empty() ? static_cast<FileSystem&>(memory)
                                                         : failing);
  CheckingConsole console(script, setup, memory, followed, directories.ReadBack(), options, run);
  const ScopedConsole consoleInUse(console);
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
    if (!console.IsBlank()) run.faults.push_back("the program ended on an uncleared screen");
    if (SaveFileIsOpen()) run.faults.push_back("the program ended with the file open");
  }
  if (options.keepFirstFile && !followed.empty() && followed[0].file) {
    run.after = ExpectedOf(followed[0]);
  }
  ForgetEverything();
  for (const Followed& file : followed) {
    if (file.path && (file.expected || !memory.Writes(*file.path).empty())) {
      directories.Touched(file.index, file.changedOutside, file.kept != nullptr);
    }
  }
  return run;
}

WholeProgramRun RunWholeProgram(const std::vector<std::uint8_t>& save,
                                const std::vector<KeyText>& script, const std::string& name) {
  GameSetup setup;
  setup.files.push_back({.name = name, .bytes = save, .patches = {}});
  return RunWholeProgram(setup, script);
}

std::string ScreenName(const VirtualConsole& console) {
  // Rows 21 to 25 as one text, a row a line.
  constexpr std::size_t kLine = kScreenColumns + 1;
  std::string prompt;
  prompt.reserve(kLine * (kScreenRows - kFirstPromptRow + 1));
  for (int row = kFirstPromptRow; row <= kScreenRows; ++row) {
    prompt += console.Row(row);
    prompt += '\n';
  }
  for (const PromptName& known : kPromptNames) {
    const std::size_t at = prompt.find(known.text);
    if (at == std::string::npos) continue;
    if (known.name != "message") return std::string(known.name);
    // The message stands on the row above the pause.
    const std::size_t line = at / kLine;
    if (line == 0) continue;
    return "message: " + Trimmed(prompt.substr((line - 1) * kLine, kScreenColumns));
  }
  return "other: " + Trimmed(prompt.substr((kPromptRow - kFirstPromptRow) * kLine, kScreenColumns));
}

bool IsSaveQuestion(const std::string& screenName) {
  return screenName.starts_with("save question");
}

}  // namespace savedit::test
