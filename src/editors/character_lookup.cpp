#include "editors/character_lookup.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>

#include "catalogs/name_catalogs.h"
#include "console/screen_keyboard.h"
#include "editors/file_work.h"
#include "savefile/structure_scan.h"

namespace savedit {

namespace {

constexpr int kNameRow = kPromptRow;
constexpr int kNameColumn = 25;

std::string characterName;
FilePos currentCharacter = 0;
UnitValues unitValues;

std::string TrimBlanks(const std::string& text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The name stands whole at index i of the copy: every byte equal, then the
// zero byte. Past the end of the file every byte reads as 0.
bool NameStandsAt(FileBytes bytes, std::size_t i, std::string_view name) {
  const std::size_t inFile = std::min(name.size(), bytes.size() - i);
  if (std::memcmp(bytes.data() + i, name.data(), inFile) != 0) return false;
  if (name.find_first_not_of('\0', inFile) != std::string_view::npos) return false;
  const std::size_t end = i + name.size();
  return end >= bytes.size() || bytes[end] == 0;
}

// Positions first to last of one piece of the search; memchr
// passes over every position whose byte cannot start the name.
FilePos SearchStretch(FileBytes bytes, std::string_view name, std::int64_t first,
                      std::int64_t last) {
  const std::uint8_t* cursor = bytes.data() + (first - 1);
  const std::uint8_t* end = bytes.data() + last;
  while (cursor < end) {
    const void* hit = std::memchr(cursor, name[0], static_cast<std::size_t>(end - cursor));
    if (hit == nullptr) return 0;
    cursor = static_cast<const std::uint8_t*>(hit);
    const auto i = static_cast<std::size_t>(cursor - bytes.data());
    if (NameStandsAt(bytes, i, name)) return static_cast<FilePos>(i + 1);
    ++cursor;
  }
  return 0;
}

// The class code's place in the class table; 115 stands for faith 2, rank 3.
bool FindClass(int classCode, UnitValues& values) {
  if (classCode == kBalkothClassCode) {
    values.faith = 2;
    values.classRank = 3;
    return true;
  }
  for (int f = 1; f <= kFaiths; ++f) {
    for (int c = 1; c <= kClassRanks; ++c) {
      if (ClassCode(f, c) == classCode) {
        values.faith = f;
        values.classRank = c;
        return true;
      }
    }
  }
  return false;
}

}  // namespace

void LookUpCharacter() {
  SetAbortFlag(false);
  currentCharacter = 0;
  characterName = AskCharacterName();
  if (characterName.empty()) {
    SetAbortFlag(true);
    return;
  }
  currentCharacter = SearchWithProgress(characterName, [](const ProgressStep& step) {
    return FindCharacterName(characterName, step);
  });
}

FilePos FindCharacterName(std::string_view name, const ProgressStep& step) {
  const SaveLayout& layout = Layout();
  if (layout.LsSprPos == 0 || layout.LsUsePos == 0) return 0;
  const FileBytes bytes = SaveBytes();
  const std::int64_t last = std::min<std::int64_t>(layout.LsUsePos, std::ssize(bytes));
  return SearchForward(
      layout.LsSprPos, last,
      [&](std::int64_t first, std::int64_t end) { return SearchStretch(bytes, name, first, end); },
      step);
}

// The buffer fills from the right; typed bytes are code page 437 already, and
// any of them, ESC and control characters included, is drawn as its glyph.
std::string AskCharacterName() {
  std::string buffer(kCharacterNameLength, ' ');
  DrawScreenFrame();
  PrintAt(kNameRow, 1, "Enter character name");
  PrintAt(kNameRow + 1, 1, "Search is case sensitive and requires the entire name.");
  for (;;) {
    PrintHighlighted(kNameRow, kNameColumn, buffer);
    const KeyText key = NextKey();
    // The buffer shifts in place: a key typed costs no new text.
    if (IsOrdinary(key, kBackspace)) {
      buffer.pop_back();
      buffer.insert(buffer.begin(), ' ');
    } else if (IsOrdinary(key, 'X') || IsOrdinary(key, 'x')) {
      return "";
    } else if (IsOrdinary(key, kEnter)) {
      return TrimBlanks(buffer);
    } else if (!IsExtended(key)) {
      buffer.erase(buffer.begin());
      buffer += key;
    }
  }
}

void CheckCharacter() {
  SetAbortFlag(false);
  const FilePos n = currentCharacter;
  // A name this near the start has no room for its unit record in front of it.
  if (n - kClassCodeBefore < 1) {
    ShowMessage("This does not appear to be a valid character.");
    return;
  }
  unitValues.experience = ReadWordAt(n - kExperienceBefore);
  unitValues.hitPoints = static_cast<std::int16_t>(ReadByteAt(n - kHitPointsBefore));
  if (!FindClass(ReadByteAt(n - kClassCodeBefore), unitValues)) {
    ShowMessage("This does not appear to be a valid character.");
    return;
  }
  SetAbortFlag(true);
}

FilePos CurrentCharacter() {
  return currentCharacter;
}
const std::string& CharacterName() {
  return characterName;
}
UnitValues& CurrentUnitValues() {
  return unitValues;
}

}  // namespace savedit
