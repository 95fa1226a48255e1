#include "driver/save_chooser.h"

#include <algorithm>
#include <cctype>
#include <iterator>

#include "console/cp437.h"
#include "console/screen_keyboard.h"
#include "savefile/file_system.h"

namespace savedit {

namespace {

constexpr int kColumnEntries = 18;
constexpr int kLeftColumn = 5;
constexpr int kRightColumn = 46;
constexpr int kMessageColumn = 5;
constexpr std::string_view kNameCut = "..";

// Set by every listing, even one that finds nothing, while the two below change together, so a
// listed name always goes with the directory it came from.
std::string saveDirectory;
std::string fileListDirectory;
std::vector<std::string> fileList;

std::string FindSaveDirectory(const std::string& current);
bool ComesAfter(const std::string& left, const std::string& right);
std::vector<std::string> NamesToShow();
std::string NameToShow(const std::string& shown, std::size_t room);
void PrintEntry(const std::vector<std::string>& shown, int entry, bool highlighted);
int AfterArrow(int selected, int scanCode, int count);

}  // namespace

int ListSaveFiles() {
  PrintAt(kPromptRow, kMessageColumn, "Searching for files.");
  saveDirectory = FindSaveDirectory(Files().CurrentDirectory());
  std::vector<std::string> found = Files().RegularFiles(saveDirectory, kMostFiles);
  if (found.empty()) {
    constexpr std::string_view kNoFiles = "I could find no files in ";
    // Both end columns count, hence the + 1: on a screen of 80 columns, 76 cells remain from
    // column 5, and the 25 characters of text leave 51 for the path.
    const std::size_t room = kScreenColumns - kMessageColumn + 1 - kNoFiles.size();
    PrintAt(kPromptRow, kMessageColumn, std::string(kNoFiles) + PathToShow(saveDirectory, room));
    PressAnyKey(kPromptRow + 1, kMessageColumn);
    return 0;
  }
  fileList = std::move(found);
  fileListDirectory = saveDirectory;
  return static_cast<int>(fileList.size());
}

void SortFileNames() {
  const std::size_t count = fileList.size();
  // Each pass carries the greatest remaining name to the end, so pass i can stop i places short,
  // which also keeps j + 1 inside the list.
  for (std::size_t i = 1; i < count; ++i) {
    for (std::size_t j = 0; j < count - i; ++j) {
      if (ComesAfter(fileList[j], fileList[j + 1])) std::swap(fileList[j], fileList[j + 1]);
    }
  }
}

std::string FileChooser() {
  SetAbortFlag(false);
  DrawScreenFrame();
  PrintAt(kPromptRow, 1, "Use up, down, right, or left arrows to hilite file.");
  PrintAt(kPromptRow + 1, 1, "Press <Enter> to select or <ESC> to exit.");
  const int count = static_cast<int>(fileList.size());
  if (count == 0) {
    SetAbortFlag(true);
    return {};
  }
  const std::vector<std::string> shown = NamesToShow();
  for (int entry = 1; entry <= count; ++entry) PrintEntry(shown, entry, false);
  int selected = 1;
  int previous = 1;
  for (;;) {
    // The old entry is drawn before the new one: when both are the same, as in the first round,
    // the highlight must be drawn last or it would vanish.
    PrintEntry(shown, previous, false);
    PrintEntry(shown, selected, true);
    const KeyText key = NextKey();
    previous = selected;
    if (IsExtended(key)) {
      selected = AfterArrow(selected, ScanCode(key), count);
      continue;
    }
    // Taken from the list, not from the shown names, which may be shortened and are in another
    // encoding and so could not be opened.
    if (key[0] == kEnter) return fileList[static_cast<std::size_t>(selected) - 1];
    if (key[0] == kEscape) {
      SetAbortFlag(true);
      return {};
    }
  }
}

const std::string& SaveDirectory() {
  return saveDirectory;
}

const std::vector<std::string>& FileList() {
  return fileList;
}

const std::string& FileListDirectory() {
  return fileListDirectory;
}

void ForgetSaveFiles() {
  saveDirectory.clear();
  fileListDirectory.clear();
  fileList.clear();
}

namespace {

bool SameIgnoringCase(std::string_view left, std::string_view right) {
  // Given both ends, std::equal rejects names of different length. The casts matter because
  // toupper is undefined for a negative char.
  return std::equal(left.begin(), left.end(), right.begin(), right.end(), [](char a, char b) {
    return std::toupper(static_cast<unsigned char>(a)) ==
           std::toupper(static_cast<unsigned char>(b));
  });
}

// SAVEGAME itself, or else the one subdirectory named so in another case.
std::string FindSaveDirectory(const std::string& current) {
  const char separator = Files().PathSeparator();
  // An empty current directory has no path above SAVEGAME (the browser's
  // files held in memory): the save directory is then "SAVEGAME/".
  const bool bare = current.empty() || current.ends_with(separator);
  const std::string parent = bare ? current : current + separator;
  constexpr std::string_view kSaveGame = "SAVEGAME";
  const std::vector<std::string> subdirectories = Files().Subdirectories(parent);
  std::string name(kSaveGame);
  if (std::find(subdirectories.begin(), subdirectories.end(), name) == subdirectories.end()) {
    std::vector<std::string> likeIt;
    std::copy_if(subdirectories.begin(), subdirectories.end(), std::back_inserter(likeIt),
                 [&](const std::string& each) { return SameIgnoringCase(each, kSaveGame); });
    if (likeIt.size() == 1) name = likeIt.front();
  }
  return parent + name + separator;
}

// Asks whether right sorts before left, so equal names give false and are not swapped. Compared
// unsigned, bytes from 128 up come after ASCII.
bool ComesAfter(const std::string& left, const std::string& right) {
  return std::lexicographical_compare(
      right.begin(), right.end(), left.begin(), left.end(),
      [](char a, char b) { return static_cast<unsigned char>(a) < static_cast<unsigned char>(b); });
}

// A name that does not fit keeps its start and its end, which is where names
// of one campaign differ ("Campaign agains..turn 100.SAV").
std::string NameToShow(const std::string& shown, std::size_t room) {
  if (shown.size() <= room) return shown;
  if (room <= kNameCut.size()) return shown.substr(0, room);
  // For a room of 41, 39 characters are kept: 20 from the start and 19 from the end, with the two
  // dots between them.
  const std::size_t kept = room - kNameCut.size();
  const std::size_t end = kept / 2;
  return shown.substr(0, kept - end) + std::string(kNameCut) + shown.substr(shown.size() - end);
}

bool InLeftColumn(int entry) {
  return entry <= kColumnEntries;
}

int ColumnOf(int entry) {
  return InLeftColumn(entry) ? kLeftColumn : kRightColumn;
}

// A left name may run up to the right name of its row, or to the frame where
// that row has none; a right name up to the frame.
std::size_t RoomOf(int entry) {
  // In a list of 20, entry 2 shares its row with entry 20 and gets 46 - 5 = 41 cells, while entry
  // 3 has no neighbour and may run up to the frame.
  const bool neighbour =
      InLeftColumn(entry) && entry + kColumnEntries <= static_cast<int>(fileList.size());
  const int end = neighbour ? kRightColumn : kScreenColumns;
  return static_cast<std::size_t>(end - ColumnOf(entry));
}

// Each name as code page 437 glyphs, cut to the room of its place: made once
// for the whole chooser rather than at every key that moves the highlight.
std::vector<std::string> NamesToShow() {
  std::vector<std::string> shown;
  shown.reserve(fileList.size());
  for (std::size_t i = 0; i < fileList.size(); ++i) {
    // Converted before it is cut, so that the room counts glyphs and no multi-byte character is
    // split.
    shown.push_back(NameToShow(Utf8ToCp437(fileList[i]), RoomOf(static_cast<int>(i) + 1)));
  }
  return shown;
}

void PrintEntry(const std::vector<std::string>& shown, int entry, bool highlighted) {
  // Entries 1 and 19 both land on row 2, entries 18 and 36 on row 19.
  const int row = InLeftColumn(entry) ? entry + 1 : entry - kColumnEntries + 1;
  const std::string& name = shown[static_cast<std::size_t>(entry) - 1];
  if (highlighted) {
    PrintHighlighted(row, ColumnOf(entry), name);
  } else {
    PrintAt(row, ColumnOf(entry), name);
  }
}

// Up and Down wrap round the list; Right and Left jump a column and stop at its ends.
int AfterArrow(int selected, int scanCode, int count) {
  switch (scanCode) {
    case kScanUp:
      return Wrapped(selected - 1, count);
    case kScanDown:
      return Wrapped(selected + 1, count);
    case kScanRight:
      // Right from 5 in a list of 20 stops at 20, and Left from there gives 2, so the two do not
      // always undo each other.
      return std::min(selected + kColumnEntries, count);
    case kScanLeft:
      return std::max(selected - kColumnEntries, 1);
    default:
      return selected;
  }
}

}  // namespace

}  // namespace savedit
