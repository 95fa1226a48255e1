#include "editors/spell_editor.h"

#include <array>
#include <string>
#include <vector>

#include "catalogs/name_catalogs.h"
#include "console/screen_keyboard.h"
#include "editors/file_work.h"
#include "editors/resource_editor.h"
#include "savefile/save_file.h"

namespace savedit {

namespace {

constexpr int kSpellFaiths = 8;
constexpr int kDeath = 6;
constexpr int kFire = 8;
constexpr int kBlockBytes = 20;
constexpr FilePos kBlockOffset = -41;  // byte k at NameAnchor - 41 + k
constexpr int kBitsPerByte = 8;

// How many flags each faith has in the block, in block order.
constexpr std::array<int, kSpellFaiths> kSpellsOfFaith{20, 20, 20, 20, 20, 21, 20, 19};

constexpr int kFaithColumn = 5;
constexpr int kRowsPerColumn = 10;
constexpr int kScreenRowOffset = 3;  // row r of the page stands on screen row r + 3
constexpr int kTwentyFirstRow = 14;
constexpr std::size_t kTrailingBlanks = 15;

struct SpellCursor {
  int column = 1;
  int row = 1;
};

using SpellFlags = std::array<std::array<bool, kSpellRows>, kSpellFaiths>;
using SpellBlock = std::array<int, kBlockBytes>;

// The editor's working state while its screen is up.
struct SpellPage {
  SpellFlags flags{};
  int faith = 1;
  SpellCursor cursor;
  SpellCursor previous;
};

bool& Flag(SpellFlags& flags, int f, int s) {
  return flags.at(f - 1).at(s - 1);
}
bool Known(const SpellFlags& flags, int f, int s) {
  return flags.at(f - 1).at(s - 1);
}

int SpellsOf(int f) {
  return kSpellsOfFaith.at(f - 1);
}

// The number of the flag of spell s of faith f, 1..160.
int FlagNumber(int f, int s) {
  int before = 0;
  for (int g = 1; g < f; ++g) before += SpellsOf(g);
  return before + s;
}

FilePos BlockBytePos(FilePos anchor, int k) {
  return anchor + kBlockOffset + k;
}

SpellFlags ReadSpellFlags(FilePos anchor) {
  SpellBlock block{};
  for (int k = 1; k <= kBlockBytes; ++k) block[k - 1] = ReadByteAt(BlockBytePos(anchor, k));
  SpellFlags flags{};
  for (int f = 1; f <= kSpellFaiths; ++f) {
    for (int s = 1; s <= SpellsOf(f); ++s) {
      const int n = FlagNumber(f, s) - 1;
      Flag(flags, f, s) = (block[n / kBitsPerByte] >> (n % kBitsPerByte) & 1) != 0;
    }
  }
  return flags;
}

// Spells beyond a faith's own count ("A" sets them too) play no part.
SpellBlock BuildSpellBlock(const SpellFlags& flags) {
  SpellBlock block{};
  for (int f = 1; f <= kSpellFaiths; ++f) {
    for (int s = 1; s <= SpellsOf(f); ++s) {
      const int n = FlagNumber(f, s) - 1;
      if (Known(flags, f, s)) block[n / kBitsPerByte] |= 1 << (n % kBitsPerByte);
    }
  }
  return block;
}

// The name, and blanks behind it that are highlighted with it.
void PrintSpell(int row, int column, std::string_view name, std::size_t blanks, bool known) {
  if (known) SetTextColours(HighlightColours);
  PrintPadded(row, column, name, name.size() + blanks);
  if (known) SetTextColours(NormalColours);
}

int NameColumn(int column) {
  return column == 1 ? 20 : 45;
}
int MarkerColumn(int column) {
  return column == 1 ? 18 : 43;
}

// The blanks behind each name wipe out the names of the faith shown before.
void DrawFaithPage(const SpellPage& page) {
  const int f = page.faith;
  for (int g = 1; g <= kSpellFaiths; ++g) {
    const std::string& name = SpellFaithName(g);
    PrintPadded(g + kScreenRowOffset, kFaithColumn, name, name.size() + kTrailingBlanks);
  }
  PrintHighlighted(f + kScreenRowOffset, kFaithColumn, SpellFaithName(f));
  for (int r = 1; r <= kRowsPerColumn; ++r) {
    const int row = r + kScreenRowOffset;
    PrintSpell(row, NameColumn(1), SpellName(f, r), kTrailingBlanks, Known(page.flags, f, r));
    if (f == kFire && r == kRowsPerColumn) {
      PrintPadded(row, NameColumn(2), "", 32);
    } else {
      const int s = r + kRowsPerColumn;
      PrintSpell(row, NameColumn(2), SpellName(f, s), kTrailingBlanks, Known(page.flags, f, s));
    }
  }
  if (f == kDeath) {
    PrintSpell(kTwentyFirstRow, NameColumn(2), SpellName(f, 21), kTrailingBlanks,
               Known(page.flags, f, 21));
  } else {
    PrintPadded(kTwentyFirstRow, NameColumn(2), "", 30);
  }
}

// After a move the cursor may stand one step off the faith's spells (row 0,
// row 11, column 0 or 3); the rules are tried once, in this order.
void BringOntoSpell(SpellCursor& c, int f) {
  const int lastRowOfColumn2 = f == kFire ? 9 : f == kDeath ? 11 : 10;
  if (c.row < 1) {
    if (c.column == 1) {
      c = {2, lastRowOfColumn2};
    } else if (c.column == 2) {
      c = {1, 10};
    }
  } else if (f == kFire) {
    if (c.column == 1 && c.row > 10) {
      c = {2, 1};
    } else if (c.column != 1 && c.row > 9) {
      c = {1, 1};
    }
  } else if (c.row > 10) {
    const bool onDeathsTwentyFirst = f == kDeath && c.column == 2 && c.row == 11;
    if (!onDeathsTwentyFirst) c = c.column == 2 ? SpellCursor{1, 1} : SpellCursor{2, 1};
  }
  c.column = Wrapped(c.column, 2);
}

void PlaceCursor(SpellPage& page) {
  BringOntoSpell(page.cursor, page.faith);
  PrintAt(page.previous.row + kScreenRowOffset, MarkerColumn(page.previous.column), " ");
  PrintAt(page.cursor.row + kScreenRowOffset, MarkerColumn(page.cursor.column), ">");
}

int SpellUnderCursor(const SpellPage& page) {
  return kRowsPerColumn * (page.cursor.column - 1) + page.cursor.row;
}

void ToggleSpell(SpellPage& page) {
  const int s = SpellUnderCursor(page);
  bool& known = Flag(page.flags, page.faith, s);
  known = !known;
  PrintSpell(page.cursor.row + kScreenRowOffset, NameColumn(page.cursor.column),
             SpellName(page.faith, s), 0, known);
}

void SetWholeFaith(SpellPage& page, bool known) {
  for (int s = 1; s <= kSpellRows; ++s) Flag(page.flags, page.faith, s) = known;
  DrawFaithPage(page);
}

// The arrows move the cursor, Page Up and Page Down turn to the faith before
// or after, wrapping round the eight.
void ActOnExtendedKey(SpellPage& page, int scanCode) {
  switch (scanCode) {
    case kScanUp:
      --page.cursor.row;
      break;
    case kScanDown:
      ++page.cursor.row;
      break;
    case kScanLeft:
      --page.cursor.column;
      break;
    case kScanRight:
      ++page.cursor.column;
      break;
    case kScanPageUp:
      page.faith = Wrapped(page.faith - 1, kSpellFaiths);
      DrawFaithPage(page);
      break;
    case kScanPageDown:
      page.faith = Wrapped(page.faith + 1, kSpellFaiths);
      DrawFaithPage(page);
      break;
    default:
      return;
  }
  PlaceCursor(page);
}

// Reads keys until the user saves (true) or leaves (false, the AbortFlag set).
bool EditSpellFlags(SpellPage& page) {
  for (;;) {
    const KeyText key = WaitKey();
    page.previous = page.cursor;
    if (IsExtended(key)) {
      ActOnExtendedKey(page, ScanCode(key));
      continue;
    }
    switch (key[0]) {
      case ' ':
        ToggleSpell(page);
        PlaceCursor(page);
        break;
      case 'A':
      case 'D':
        SetWholeFaith(page, key[0] == 'A');
        PlaceCursor(page);
        break;
      case 'S':
      case kEnter:
        return true;
      case 'X':
      case kEscape:
        SetAbortFlag(true);
        return false;
      default:
        break;
    }
  }
}

void DrawSpellScreen() {
  PrintPathInFrame(2, 2, "Editing ", SavePath());
  PrintAt(kPromptRow, 2, "Use <UpPg>/<DnPg> to change faith and 'arrow keys' to select spell.");
  PrintAt(kPromptRow + 1, 2,
          "Use <Space> to toggle a spell,'A' to select all and 'D' to deselect all.");
  PrintAt(kPromptRow + 2, 2, "Press 'S' to save and 'X' to exit");
}

// Every byte of the block is written, changed or not.
void SaveSpells(FilePos anchor, const SpellFlags& flags) {
  if (!AskYesNo("Do you want to save changes? (Y/N)")) return;
  const SpellBlock block = BuildSpellBlock(flags);
  std::vector<ByteWrite> writes;
  for (int k = 1; k <= kBlockBytes; ++k) AddByte(writes, BlockBytePos(anchor, k), block[k - 1]);
  SaveChanges(writes);
}

}  // namespace

void EditSpells() {
  const FilePos anchor = FindNameAnchor("Cannot find spells by first method.");
  if (anchor == 0) return;
  DrawScreenFrame();
  DrawSpellScreen();
  SpellPage page;
  page.flags = ReadSpellFlags(anchor);
  DrawFaithPage(page);
  PlaceCursor(page);
  if (EditSpellFlags(page)) SaveSpells(anchor, page.flags);
}

}  // namespace savedit
