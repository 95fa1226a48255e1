#include "editors/resource_editor.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "console/screen_keyboard.h"
#include "console/value_fields.h"
#include "editors/file_work.h"
#include "savefile/structure_scan.h"

namespace savedit {

namespace {

// The first name is looked for behind the six-byte tag and the byte after it.
constexpr FilePos kFirstNameOffset = 7;
constexpr std::size_t kShortestName = 2;

constexpr int kResources = 4;
constexpr FilePos kFirstResourceOffset = -103;
constexpr FilePos kResourceSpacing = 12;
constexpr std::array<const char*, kResources> kLabels{"Ale:", "Fame:", "Gold:", "Crystals:"};

constexpr int kFirstResourceRow = 5;
constexpr int kLabelColumn = 30;
constexpr int kFieldColumn = 45;
constexpr int kValueColumn = 50;
constexpr int kFieldWidth = 5;
constexpr int kMostResource = 32000;

// What the question around a name leaves of row 23 for the name itself, so
// that "(Y/N)" always stays in sight.
constexpr std::size_t kLongestShownName = kScreenColumns - 33;

using Resources = std::array<std::int16_t, kResources>;

// Looked up rather than worked out: the name scan tests every byte of the
// player chunk that comes before the name.
constexpr std::array<bool, 256> kNameCharacters = [] {
  std::array<bool, 256> name{};
  for (int byte = 0; byte < 256; ++byte) {
    name[static_cast<std::size_t>(byte)] = (byte >= 'A' && byte <= 'Z') ||
                                           (byte >= 'a' && byte <= 'z') || byte == '_' ||
                                           byte == '-' || byte == '\'' || byte == ' ';
  }
  return name;
}();

bool IsNameCharacter(int byte) {
  return kNameCharacters[static_cast<std::size_t>(byte) & 0xFF];
}

// The byte at anchor + offset, 0 outside the file; worked out in 64 bits so
// that a name within a few bytes of 2^31 cannot overflow a position.
int ByteNear(FilePos anchor, int offset) {
  const std::int64_t p = std::int64_t{anchor} + offset;
  return p >= 1 && p <= SaveFileLength() ? ReadByteAt(static_cast<FilePos>(p)) : 0;
}

FilePos Behind(const NameRun& run) {
  return run.start + static_cast<FilePos>(run.text.size());
}

bool UserOwns(const NameRun& run) {
  PrintAt(kPromptRow + 1, 1,
          "Is " + run.text.substr(0, kLongestShownName) + " one of your characters? (Y/N)");
  return AnsweredYes();
}

FilePos ResourcePos(FilePos anchor, int k) {
  return anchor + kFirstResourceOffset + kResourceSpacing * (k - 1);
}

int ResourceRow(int k) {
  return kFirstResourceRow + k - 1;
}

Resources ReadResources(FilePos anchor) {
  Resources values{};
  for (int k = 1; k <= kResources; ++k) {
    values[k - 1] = static_cast<std::int16_t>(ReadWordAt(ResourcePos(anchor, k)));
  }
  return values;
}

void DrawResourceScreen() {
  PrintPathInFrame(2, 2, "Editing ", SavePath());
  for (int k = 1; k <= kResources; ++k) PrintAt(ResourceRow(k), kLabelColumn, kLabels[k - 1]);
  PrintAt(kPromptRow, 1, "Use up or down arrows to select field.");
  PrintAt(kPromptRow + 1, 1, "Press <Enter> to save or <ESC> to exit.");
  PrintAt(kPromptRow + 2, 1, "Numbers over 9999 do not always display properly.");
}

// Runs the fields until the user saves (true) or leaves with ESC (false). The
// save key is tested before the AbortFlag, so Enter still leads to the save
// question after an ESC that the field's bounds held off.
bool EditResourceValues(Resources& values) {
  int current = 1;
  for (;;) {
    for (int k = 1; k <= kResources; ++k) {
      ShowInteger(ResourceRow(k), kValueColumn, values[k - 1], false);
    }
    const FieldExit exit = EditIntegerField(ResourceRow(current), kFieldColumn, values[current - 1],
                                            0, kMostResource, kFieldWidth);
    if (exit == 'S') return true;
    if (AbortFlag()) return false;
    if (exit == 'U') current = Wrapped(current - 1, kResources);
    if (exit == 'D') current = Wrapped(current + 1, kResources);
  }
}

// A value read as negative and never edited goes back as the two bytes it was
// read from: AddWord writes a negative word's two's-complement bytes.
void SaveResources(FilePos anchor, const Resources& values) {
  if (!AskYesNo("Do you want to save changes? (Y/N)")) return;
  std::vector<ByteWrite> writes;
  for (int k = 1; k <= kResources; ++k) AddWord(writes, ResourcePos(anchor, k), values[k - 1]);
  SaveChanges(writes);
}

}  // namespace

// Over the copy itself, a run of name characters at a time. Past the file's
// end every byte reads as 0, which no name holds: the position behind the
// file ends a run as any other byte would.
NameRun NameScan(FilePos start) {
  NameRun run{"", start, false};
  const std::span<const std::uint8_t> bytes = SaveBytes();
  const std::int64_t end = Layout().LsRegPos;
  const std::int64_t inFile = std::clamp<std::int64_t>(end, 0, std::ssize(bytes));
  const auto isName = [](std::uint8_t byte) { return IsNameCharacter(byte); };
  const auto last = bytes.begin() + inFile;
  auto at = bytes.begin() + std::clamp<std::int64_t>(std::int64_t{start} - 1, 0, inFile);
  while (at < last) {
    const auto name = std::find_if(at, last, isName);
    if (name == last) break;
    at = std::find_if_not(name, last, isName);
    run.start = static_cast<FilePos>(name - bytes.begin() + 1);
    run.text.assign(name, at);
    if (at == last && inFile == end) return run;  // it reaches the end of the range
    if (run.text.size() >= kShortestName) {
      run.closed = true;
      return run;
    }
    run.text.clear();
  }
  return run;
}

bool SignatureTest(FilePos anchor) {
  return ByteNear(anchor, -280) == 0 && ByteNear(anchor, -276) == 0 && ByteNear(anchor, 35) == 1 &&
         ByteNear(anchor, 39) == 1;
}

FilePos FindNameAnchor(std::string_view firstMethodMessage) {
  const NameRun first = NameScan(Layout().LsPlrPos + kFirstNameOffset);
  if (first.text.size() < kShortestName) {
    ShowMessage("Unable to find resources.");
    return 0;
  }
  if (SignatureTest(first.start)) return first.start;
  const NameRun second = NameScan(Behind(first));
  if (SignatureTest(second.start)) return second.start;
  ClearPromptLines();
  PrintAt(kPromptRow, 1, firstMethodMessage);
  if (UserOwns(second)) return second.start;
  // Only a name that a non-name byte closes is offered third.
  const NameRun third = NameScan(Behind(second));
  if (third.closed) {
    ClearPromptLines();
    if (UserOwns(third)) return third.start;
  }
  ShowMessage("Cannot find resources.");
  return 0;
}

void EditResources() {
  const FilePos anchor = FindNameAnchor("Cannot find resources by first method.");
  if (anchor == 0) return;
  DrawScreenFrame();
  Resources values = ReadResources(anchor);
  DrawResourceScreen();
  if (EditResourceValues(values)) SaveResources(anchor, values);
}

}  // namespace savedit
