#include "editors/character_lookup.h"

#include "catalogs/name_catalogs.h"
#include "console/screen_keyboard.h"
#include "savefile/structure_scan.h"

namespace savedit {

namespace {

constexpr int kNameRow = 22;
constexpr int kNameColumn = 25;
constexpr int kProgressRow = 24;
constexpr FilePos kProgressStep = 50000;

std::string characterName;
FilePos currentCharacter = 0;
UnitValues unitValues;

std::string TrimBlanks(const std::string& text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The name stands whole at p: every byte equal, then the zero byte.
bool NameStandsAt(FilePos p, const std::string& name) {
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (ReadByteAt(p + static_cast<FilePos>(i)) != static_cast<unsigned char>(name[i])) {
      return false;
    }
  }
  return ReadByteAt(p + static_cast<FilePos>(name.size())) == 0;
}

FilePos SearchCharacter(const std::string& name) {
  const SaveLayout& layout = Layout();
  if (layout.LsSprPos == 0 || layout.LsUsePos == 0) return 0;
  std::string progress = "Searching for " + name;
  for (FilePos p = layout.LsSprPos; p <= layout.LsUsePos; ++p) {
    if (p % kProgressStep == 0) {
      progress += '.';
      PrintAt(kProgressRow, 1, progress);
    }
    if (NameStandsAt(p, name)) return p;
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
  currentCharacter = SearchCharacter(characterName);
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
    if (IsOrdinary(key, kBackspace)) {
      buffer = ' ' + buffer.substr(0, kCharacterNameLength - 1);
    } else if (IsOrdinary(key, 'X') || IsOrdinary(key, 'x')) {
      return "";
    } else if (IsOrdinary(key, kEnter)) {
      return TrimBlanks(buffer);
    } else if (!IsExtended(key)) {
      buffer = buffer.substr(1) + key;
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
