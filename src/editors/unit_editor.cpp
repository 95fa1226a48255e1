/*
 * Lets the user change one character's faith, class, experience and hit points, and writes them
 * back after a confirmation. EditUnit alternates between Redraw and RunColumn, which handles keys
 * in the active column until an Outcome asks for a redraw, a save or an exit. Faith and class
 * choices stay in a Selection until the user saves, while the two number fields edit the shared
 * CurrentUnitValues directly. EditUnit itself writes nothing to the file; WriteBackUnit does that
 * from the values EditUnit left, so it belongs after a saved edit.
 */
#include "editors/unit_editor.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "catalogs/name_catalogs.h"
#include "console/screen_keyboard.h"
#include "console/value_fields.h"
#include "editors/character_lookup.h"
#include "editors/file_work.h"
#include "savefile/save_file.h"

namespace savedit {

namespace {

// Entry r of the faith and class lists stands on row kListRow + r.
constexpr int kListRow = 10;
constexpr int kFaithMarkerColumn = 9;
constexpr int kFaithColumn = 10;
constexpr int kClassMarkerColumn = 24;
constexpr int kClassColumn = 25;
// The value fields share the row of the first list entry: ListRow(1) is also 11.
constexpr int kValueRow = 11;
constexpr int kExperienceMarkerColumn = 46;
constexpr int kExperienceColumn = 47;
constexpr int kExperienceWidth = 5;
constexpr int kMostExperience = 32000;
constexpr int kHitPointsMarkerColumn = 64;
constexpr int kHitPointsColumn = 65;
constexpr int kHitPointsWidth = 3;
constexpr int kMostHitPoints = 255;
// The blanks behind a class name wipe out a longer name of the faith shown
// before; they stop short of the experience marker, which shares row 11.
constexpr std::size_t kClassCellWidth = kExperienceMarkerColumn - kClassColumn;

// In screen order from left to right. Left and Right walk these as a ring, so Right from the hit
// points returns to the faiths.
enum Column { kFaithList = 1, kClassList, kExperienceField, kHitPointsField };

// Faith and class rank count from 1. The previous pair holds what was selected before the last key
// in the lists, so that Redraw can wipe the old marker and highlight.
struct Selection {
  int faith;
  int classRank;
  int previousFaith;
  int previousClassRank;
  int column = kFaithList;
};

enum class Outcome { kRedraw, kSave, kLeave };

int ListRow(int entry) {
  return kListRow + entry;
}

// The class name with ten blanks behind it, cut at the experience marker.
void PrintClassCell(int f, int r) {
  const std::string& name = ClassName(f, r);
  // The cell is at most 46 - 25 = 21 wide: a name of 8 characters takes 18 columns, one of 14
  // would take 24 and is held to 21.
  PrintPadded(ListRow(r), kClassColumn, name, std::min(name.size() + 10, kClassCellWidth));
}

// Drawn once per edit. Redraw leaves rows 4 and 5 alone, so they keep showing the faith and class
// the character had on opening.
void DrawFixedTexts(const UnitValues& values) {
  PrintAt(2, 5, "File Name:");
  PrintPathInFrame(2, 25, "", SavePath());
  PrintAt(3, 5, "Character Name:");
  PrintAt(3, 25, CharacterName());
  PrintAt(4, 5, "Faith:");
  PrintAt(4, 25, FaithName(values.faith));
  PrintAt(5, 5, "Character Class:");
  PrintAt(5, 25, ClassName(values.faith, values.classRank));
  PrintAt(9, 10, "Faiths");
  PrintAt(9, 25, "Class");
  PrintAt(9, 47, "Experience");
  PrintAt(9, 65, "Current HPs");
  for (int f = 1; f <= kFaiths; ++f) PrintAt(ListRow(f), kFaithColumn, FaithName(f));
}

void Redraw(const Selection& s, const UnitValues& values) {
  for (int r = 1; r <= kClassRanks; ++r) {
    PrintAt(ListRow(r), kClassMarkerColumn, " ");
    PrintClassCell(s.faith, r);
  }
  PrintAt(kValueRow, kExperienceColumn,
          RightAlign(NumberText(values.experience), kExperienceWidth));
  PrintAt(kValueRow, kHitPointsColumn, RightAlign(NumberText(values.hitPoints), kHitPointsWidth));
  // Old markers go before the new one is drawn, because after a sideways move both stand on the
  // same row.
  PrintAt(ListRow(s.previousFaith), kFaithMarkerColumn, " ");
  PrintAt(ListRow(s.previousClassRank), kClassMarkerColumn, " ");
  PrintAt(kValueRow, kExperienceMarkerColumn, " ");
  PrintAt(kValueRow, kHitPointsMarkerColumn, " ");
  ClearPromptLines();
  PrintAt(kPromptRow, 1, "Use up, down, right, and left arrorws to select fields.");
  PrintAt(kPromptRow + 1, 1, "Press <Enter> to save or <ESC> to exit.");
  if (s.column == kFaithList) {
    PrintHighlighted(ListRow(s.faith), kFaithMarkerColumn, ">");
    // Takes the highlight off the faith just left. If the faith did not change, SelectInLists
    // highlights it again straight away.
    PrintAt(ListRow(s.previousFaith), kFaithColumn, FaithName(s.previousFaith));
  } else if (s.column == kClassList) {
    PrintHighlighted(ListRow(s.classRank), kClassMarkerColumn, ">");
  }
}

// The faith and class lists: arrows move the selection or the column.
Outcome SelectInLists(Selection& s) {
  for (;;) {
    PrintHighlighted(ListRow(s.faith), kFaithColumn, FaithName(s.faith));
    SetTextColours(HighlightColours);
    PrintClassCell(s.faith, s.classRank);
    SetTextColours(NormalColours);
    const KeyText key = NextKey();
    if (IsOrdinary(key, kEnter)) return Outcome::kSave;
    if (IsOrdinary(key, kEscape)) {
      SetAbortFlag(true);
      return Outcome::kLeave;
    }
    if (!IsExtended(key)) continue;
    // Must be noted before the move: going from faith 3 to 4 leaves 3 here, and Redraw then clears
    // row 13.
    s.previousFaith = s.faith;
    s.previousClassRank = s.classRank;
    const bool inFaiths = s.column == kFaithList;
    switch (ScanCode(key)) {
      case kScanUp:
      case kScanDown: {
        const int step = ScanCode(key) == kScanUp ? -1 : 1;
        if (inFaiths) {
          // The class rank stays as it is, so the same row of the new faith's class list becomes
          // the chosen one.
          s.faith = Wrapped(s.faith + step, kFaiths);
        } else {
          s.classRank = Wrapped(s.classRank + step, kClassRanks);
        }
        return Outcome::kRedraw;
      }
      case kScanLeft:
        s.column = inFaiths ? kHitPointsField : kFaithList;
        return Outcome::kRedraw;
      case kScanRight:
        s.column = inFaiths ? kClassList : kExperienceField;
        return Outcome::kRedraw;
      default:
        break;
    }
  }
}

// A value column: where its marker and field stand, its bounds, and the
// columns its Left and Right exits lead to.
struct ValueColumn {
  int markerColumn;
  int fieldColumn;
  std::int32_t upper;
  int width;
  int leftColumn;
  int rightColumn;
};
constexpr ValueColumn kExperience{kExperienceMarkerColumn, kExperienceColumn, kMostExperience,
                                  kExperienceWidth,        kClassList,        kHitPointsField};
constexpr ValueColumn kHitPoints{kHitPointsMarkerColumn, kHitPointsColumn, kMostHitPoints,
                                 kHitPointsWidth,        kExperienceField, kFaithList};

// The type of the value picks the overload: experience is 32 bits wide and needs the long field,
// hit points are 16 bits wide.
FieldExit EditField(const ValueColumn& c, std::int32_t& value) {
  return EditLongField(kValueRow, c.fieldColumn, value, 0, c.upper, c.width);
}
FieldExit EditField(const ValueColumn& c, std::int16_t& value) {
  return EditIntegerField(kValueRow, c.fieldColumn, value, 0, c.upper, c.width);
}

// An exit the screen does not act on starts the field again.
template <typename Value>
Outcome EditValue(Selection& s, const ValueColumn& c, Value& value) {
  for (;;) {
    PrintHighlighted(kValueRow, c.markerColumn, ">");
    // Redraw has just printed every class name plain, so the chosen one is highlighted again here.
    // The faith keeps its highlight, since Redraw reprints a faith name only in the faith column.
    PrintHighlighted(ListRow(s.classRank), kClassColumn, ClassName(s.faith, s.classRank));
    const FieldExit exit = EditField(c, value);
    if (exit == 'R' || exit == 'L') {
      s.column = exit == 'R' ? c.rightColumn : c.leftColumn;
      return Outcome::kRedraw;
    }
    // Tested before the AbortFlag, so the save key counts as a save even when the flag is set.
    if (exit == 'S') return Outcome::kSave;
    if (AbortFlag()) return Outcome::kLeave;
  }
}

Outcome RunColumn(Selection& s, UnitValues& values) {
  switch (s.column) {
    case kExperienceField:
      return EditValue(s, kExperience, values.experience);
    case kHitPointsField:
      return EditValue(s, kHitPoints, values.hitPoints);
    default:
      return SelectInLists(s);
  }
}

// The character named "Balkoth" keeps the class of its own whatever is chosen.
int ClassCodeToWrite(const UnitValues& values) {
  if (CharacterName() == "Balkoth") return kBalkothClassCode;
  return ClassCode(values.faith, values.classRank);
}

}  // namespace

void EditUnit() {
  // A flag still set from earlier would make EditValue take an unhandled field exit for ESC.
  SetAbortFlag(false);
  UnitValues& values = CurrentUnitValues();
  DrawScreenFrame();
  DrawFixedTexts(values);
  Selection s{values.faith, values.classRank, values.faith, values.classRank};
  for (;;) {
    Redraw(s, values);
    const Outcome outcome = RunColumn(s, values);
    if (outcome == Outcome::kLeave) return;
    if (outcome == Outcome::kSave) {
      // Only a save carries the chosen faith and class over; leaving drops them with the
      // Selection.
      values.faith = s.faith;
      values.classRank = s.classRank;
      return;
    }
  }
}

// All three positions are counted back from the current character's position, and the changes go
// out in one SaveChanges call. Answering no writes nothing.
void WriteBackUnit() {
  if (!AskYesNo("Are you sure you want to save? (Y/N)")) return;
  const UnitValues& values = CurrentUnitValues();
  const FilePos n = CurrentCharacter();
  // An experience read as negative and left alone goes back as the bytes it
  // was read from: AddWord writes a negative word's two's-complement bytes.
  std::vector<ByteWrite> writes;
  AddWord(writes, n - kExperienceBefore, values.experience);
  AddByte(writes, n - kClassCodeBefore, ClassCodeToWrite(values));
  // The field's upper bound of 255 keeps an edited value within this single byte.
  AddByte(writes, n - kHitPointsBefore, values.hitPoints);
  // SaveChanges has already shown its own error, so a failed save skips the closing note.
  if (!SaveChanges(writes)) return;
  PrintAt(kPromptRow + 1, 1, "Not all changes will take place until after first battle.");
  PressAnyKey(kPromptRow + 2, 1);
}

}  // namespace savedit
