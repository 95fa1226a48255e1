/*
 * Drives the EditSpells screen with scripted keys against a save built for the test, then checks
 * what was drawn and which bytes were written. A test opens the save first, runs the screen, and
 * reads the recorded writes last. RecordingConsole keeps the screen as it stood when a key was
 * asked for, so AtKey(n) shows the effect of the keys before number n, counted from 0. The 160
 * spell flags fill 20 bytes, lowest bit first, and run on from one faith to the next without
 * padding.
 */
#include "editors/spell_editor.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "catalogs/name_catalogs.h"
#include "console/screen_keyboard.h"
#include "save_builder/save_builder.h"
#include "savefile/save_file.h"
#include "support/opened_save.h"
#include "support/virtual_console_gtest.h"

namespace savedit::test {
namespace {

using L = StandardLayout;
using Cells = std::vector<std::pair<int, int>>;  // (screen row, screen column)

class SpellEditorTest : public testing::Test {
 protected:
  // Runs before each test body, so the catalogs are built by the time RunScreen starts the editor.
  void SetUp() override { BuildCatalogs(); }
};

// The screen opens on faith 1, so f - 1 page-downs lead to page f and ToFaith(1) is empty. f must
// be at least 1, since 0 would turn the count -1 into a huge unsigned size.
std::vector<KeyText> ToFaith(int f) {
  return std::vector<KeyText>(f - 1, PageDown());
}

// The first cells of the spell names that are highlighted.
Cells HighlightedSpells(const VirtualConsole& screen) {
  Cells cells;
  // Spells 1 to 10 stand in the left column from row 4, the rest in the right one; row 14 is
  // needed for a twenty-first. Cells come out row by row, left before right, and expected lists
  // must follow that order.
  for (int row = 4; row <= 14; ++row) {
    for (int column : {20, 45}) {
      if (screen.IsHighlighted(row, column)) cells.emplace_back(row, column);
    }
  }
  return cells;
}

// Every ">" inside the frame.
Cells Markers(const VirtualConsole& screen) {
  Cells cells;
  // Stops at row 20 because the help text in row 22 contains ">" itself, as in "<UpPg>", and would
  // be counted as markers.
  for (int row = 2; row <= 20; ++row) {
    for (int column = 1; column <= 80; ++column) {
      if (screen.At(row, column).glyph == '>') cells.emplace_back(row, column);
    }
  }
  return cells;
}

Cells HighlightedFaiths(const VirtualConsole& screen) {
  Cells cells;
  // Faith f is listed in row f + 3, so the eight faiths take rows 4 to 11.
  for (int row = 4; row <= 11; ++row) {
    if (screen.IsHighlighted(row, 5)) cells.emplace_back(row, 5);
  }
  return cells;
}

// Expected result of one save: the whole block, from k = 1 to 20. The list is 0-based and needs at
// least 20 values, as at() throws on a shorter one.
std::vector<ByteWrite> BlockWrites(const std::vector<int>& bytes) {
  std::vector<ByteWrite> writes;
  for (int k = 1; k <= 20; ++k) writes.push_back({L::SpellByte(k), bytes.at(k - 1)});
  return writes;
}

// k is 1-based. Bytes not named keep what Standard() gives them, and the tests that compare a
// whole block count on that being 0.
SaveBuilder WithSpellBytes(const std::vector<std::pair<int, int>>& bytes) {
  SaveBuilder save = SaveBuilder::Standard();
  for (const auto& [k, value] : bytes) save.SpellByte(k, value);
  return save;
}

TEST_F(SpellEditorTest, OpeningScreen_ShowsAirWithItsKnownSpellAndNoOtherFaithHasOne) {
  OpenedSave opened(WithSpellBytes({{1, 1}}));
  RecordingConsole console(Keys({ToFaith(8), Typed("x")}));

  ASSERT_TRUE(RunScreen(console, EditSpells));

  const VirtualConsole& air = console.AtKey(0);
  EXPECT_TRUE(Shows(air, 2, 2, "Editing " + opened.Path()));
  EXPECT_TRUE(
      Shows(air, 22, 2, "Use <UpPg>/<DnPg> to change faith and 'arrow keys' to select spell."));
  EXPECT_TRUE(Shows(air, 23, 2,
                    "Use <Space> to toggle a spell,'A' to select all and 'D' to deselect all."));
  EXPECT_TRUE(Shows(air, 24, 2, "Press 'S' to save and 'X' to exit"));
  EXPECT_TRUE(Shows(air, 4, 5, "Air "));
  EXPECT_TRUE(Shows(air, 11, 5, "Fire "));
  EXPECT_EQ(HighlightedFaiths(air), (Cells{{4, 5}}));
  EXPECT_TRUE(Shows(air, 4, 20, "Head Wind "));
  EXPECT_TRUE(Shows(air, 13, 45, "Detect Earth "));
  // Air has 20 spells, so the slot used by a twenty-first must be blank.
  EXPECT_TRUE(Shows(air, 14, 45, std::string(30, ' ')));
  EXPECT_EQ(HighlightedSpells(air), (Cells{{4, 20}}));
  EXPECT_EQ(Markers(air), (Cells{{4, 18}}));
  // The seven page-downs are keys 0 to 6, so faith f is on screen when key f - 1 is asked for; for
  // f = 8 that is the moment before "x".
  for (int f = 2; f <= 8; ++f) {
    EXPECT_EQ(HighlightedFaiths(console.AtKey(f - 1)), (Cells{{f + 3, 5}}));
    EXPECT_TRUE(HighlightedSpells(console.AtKey(f - 1)).empty()) << "faith " << f;
  }
  EXPECT_TRUE(AbortFlag());
  EXPECT_TRUE(opened.Writes().empty());
}

// Ties one flag to one screen cell. byte counts from 1 and bit from 0, so the flag's number from 0
// is (byte - 1) * 8 + bit. Byte 13, bit 4 gives 12 * 8 + 4 = 100: five faiths of 20 spells come
// before it, which makes it Death's first.
struct BitCase {
  const char* what;
  int byte;
  int bit;
  int faith;
  int row;
  int column;
  const char* name;
};

// GoogleTest finds this overload by the argument's type and prints the label in failure messages
// instead of the raw bytes of the struct.
void PrintTo(const BitCase& c, std::ostream* out) {
  *out << c.what;
}

class SpellBits : public SpellEditorTest, public testing::WithParamInterface<BitCase> {};

TEST_P(SpellBits, EachBitIsOneSpellOfOneFaith) {
  const BitCase& c = GetParam();
  OpenedSave opened(WithSpellBytes({{c.byte, 1 << c.bit}}));
  RecordingConsole console(Keys({ToFaith(c.faith), Typed("x")}));

  ASSERT_TRUE(RunScreen(console, EditSpells));

  // The last key is "x", so this is the chosen faith's page just before leaving.
  EXPECT_EQ(HighlightedSpells(console.AtLastKey()), (Cells{{c.row, c.column}}));
  EXPECT_TRUE(Shows(console.AtLastKey(), c.row, c.column, c.name));
}

// The cases sit on the seams between faiths. Death has 21 spells (flags 100 to 120), which moves
// Chaos's start to 15 * 8 + 1 = 121. Fire has 19 and ends at 19 * 8 + 7 = 159, the last bit of the
// block.
INSTANTIATE_TEST_SUITE_P(
    Block, SpellBits,
    testing::Values(BitCase{"AirsFirst", 1, 0, 1, 4, 20, "Head Wind"},
                    BitCase{"AirsTwentieth", 3, 3, 1, 13, 45, "Detect Earth"},
                    BitCase{"LifesFirst", 3, 4, 2, 4, 20, "Spirit Arrow"},
                    BitCase{"DeathsFirst", 13, 4, 6, 4, 20, "Curse"},
                    BitCase{"DeathsTwentyFirst", 16, 0, 6, 14, 45, "Teleport Artifact"},
                    BitCase{"ChaossFirst", 16, 1, 7, 4, 20, "Blind Rage"},
                    BitCase{"FiresFirst", 18, 5, 8, 4, 20, "Flame Dart"},
                    BitCase{"FiresNineteenth", 20, 7, 8, 12, 45, "Dispell Magic"}),
    [](const auto& info) { return std::string(info.param.what); });

// Goes through Death, Chaos and Fire in turn because their lists shrink from 21 to 20 to 19
// spells, so each page has to blank a slot that the page before it filled.
TEST_F(SpellEditorTest, FaithPages_WipeTheNamesOfTheFaithShownBefore) {
  OpenedSave opened(SaveBuilder::Standard());
  RecordingConsole console(Keys({ToFaith(6), {PageDown(), PageDown()}, Typed("x")}));

  ASSERT_TRUE(RunScreen(console, EditSpells));

  const VirtualConsole& death = console.AtKey(5);
  EXPECT_TRUE(Shows(death, 14, 45, "Teleport Artifact "));
  EXPECT_TRUE(Shows(death, 13, 20, "Embrace of Golgotha"));
  const VirtualConsole& chaos = console.AtKey(6);
  EXPECT_TRUE(Shows(chaos, 14, 45, std::string(30, ' ')));
  // "Embrace of Golgotha" has 19 characters and "Shimmering Veil" 15, so the four blanks prove
  // that the longer name's tail is gone.
  EXPECT_TRUE(Shows(chaos, 13, 20, "Shimmering Veil    "));
  const VirtualConsole& fire = console.AtKey(7);
  EXPECT_TRUE(Shows(fire, 12, 45, "Dispell Magic "));
  EXPECT_TRUE(Shows(fire, 13, 45, std::string(32, ' ')));
  EXPECT_TRUE(Shows(fire, 13, 20, "Flame Sword "));
}

// The keys start on the page of faith. column (1 or 2) and row (from 1) are places in the spell
// list, not screen cells: row r is drawn in screen row r + 3, with the marker two cells left of
// the name, at 18 or 43.
struct CursorCase {
  const char* what;
  int faith;
  std::vector<KeyText> keys;
  int shownFaith;
  int column;
  int row;
};

void PrintTo(const CursorCase& c, std::ostream* out) {
  *out << c.what;
}

class SpellCursor : public SpellEditorTest, public testing::WithParamInterface<CursorCase> {};

TEST_P(SpellCursor, StaysOnTheSpellsOfTheFaithShown) {
  const CursorCase& c = GetParam();
  OpenedSave opened(SaveBuilder::Standard());
  RecordingConsole console(Keys({ToFaith(c.faith), c.keys, Typed("x")}));

  ASSERT_TRUE(RunScreen(console, EditSpells));

  const VirtualConsole& screen = console.AtLastKey();
  EXPECT_EQ(Markers(screen), (Cells{{c.row + 3, c.column == 1 ? 18 : 43}}));
  EXPECT_EQ(HighlightedFaiths(screen), (Cells{{c.shownFaith + 3, 5}}));
}

const KeyText kHome = ExtendedKey(71);

// The expected moves follow one rule: a place past the end of a column becomes the top of the next
// column. Left or Right from Death's twenty-first aims at left row 11, which does not exist, and
// lands on right row 1. Right from Fire's left row 10 aims at a missing twentieth spell and lands
// on left row 1. Changing the page applies the same rule to the new faith's list.
INSTANTIATE_TEST_SUITE_P(
    Moves, SpellCursor,
    testing::Values(
        CursorCase{"UpFromTheTopOfAir", 1, {Up()}, 1, 2, 10},
        CursorCase{"UpFromTheTopOfDeath", 6, {Up()}, 6, 2, 11},
        CursorCase{"UpFromTheTopOfFire", 8, {Up()}, 8, 2, 9},
        CursorCase{"UpFromTheTopOfTheRightColumn", 1, {Right(), Up()}, 1, 1, 10},
        CursorCase{"DownFromRow10OfTheLeftColumn", 1, {Right(), Up(), Down()}, 1, 2, 1},
        CursorCase{"DownFromTheLastSpell", 1, {Up(), Down()}, 1, 1, 1},
        CursorCase{"DownOntoDeathsTwentyFirst", 6, {Up(), Up(), Down()}, 6, 2, 11},
        CursorCase{"DownFromDeathsTwentyFirst", 6, {Up(), Down()}, 6, 1, 1},
        CursorCase{"LeftFromDeathsTwentyFirst", 6, {Up(), Left()}, 6, 2, 1},
        CursorCase{"RightFromDeathsTwentyFirst", 6, {Up(), Right()}, 6, 2, 1},
        CursorCase{"DownFromFiresLast", 8, {Up(), Down()}, 8, 1, 1},
        CursorCase{"RightFromFiresRow10", 8, {Right(), Up(), Right()}, 8, 1, 1},
        CursorCase{"LeftFromFiresRow10", 8, {Right(), Up(), Left()}, 8, 1, 1},
        CursorCase{"LeftFromTheLeftColumn", 1, {Down(), Left()}, 1, 2, 2},
        CursorCase{"RightFromTheRightColumn", 1, {Down(), Right(), Right()}, 1, 1, 2},
        CursorCase{"PageDownFromDeathsTwentyFirst", 6, {Up(), PageDown()}, 7, 1, 1},
        CursorCase{"PageDownOntoFiresMissingTwentieth", 7, {Up(), PageDown()}, 8, 1, 1},
        CursorCase{"PageDownKeepsASpellTheNextFaithHas", 1, {Down(), Down(), PageDown()}, 2, 1, 3},
        CursorCase{"PageUpFromAir", 1, {PageUp()}, 8, 1, 1},
        CursorCase{"PageDownFromFire", 8, {PageDown()}, 1, 1, 1},
        CursorCase{"OtherKeysAreIgnored", 1, {Key('q'), kHome, Key('5'), Key('\t')}, 1, 1, 1}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(SpellEditorTest, Space_TogglesTheSpellUnderTheCursor_AndSaveWritesAll20BytesInOrder) {
  OpenedSave opened(WithSpellBytes({{1, 0x01}}));
  // Space clears Air's first spell and, one row down, sets its second. PageUp wraps to Fire and
  // keeps row 2; the first Up reaches row 1 and the next wraps to Fire's nineteenth, which the
  // last Space sets.
  RecordingConsole console(
      Keys({{Key(' '), Down(), Key(' '), PageUp(), Up(), Up(), Key(' ')}, Typed("sy")}));

  ASSERT_TRUE(RunScreen(console, EditSpells));

  EXPECT_TRUE(Shows(console.AtKey(1), 4, 20, "Head Wind"));
  EXPECT_TRUE(HighlightedSpells(console.AtKey(1)).empty());
  EXPECT_EQ(HighlightedSpells(console.AtKey(3)), (Cells{{5, 20}}));
  EXPECT_EQ(HighlightedSpells(console.AtKey(7)), (Cells{{12, 45}}));
  EXPECT_TRUE(Shows(console.AtKey(8), 22, 1, "Do you want to save changes? (Y/N)"));
  std::vector<int> expected(20, 0);
  // Byte 1 goes from 0x01 to 0x02, and Fire's nineteenth is bit 7 of byte 20, hence 0x80 below.
  expected[0] = 0x02;
  expected[19] = 0x80;
  EXPECT_EQ(opened.Writes(), BlockWrites(expected));
  // Although 20 bytes are written, just these two differ from the file as built.
  EXPECT_EQ(opened.Changed(), (std::vector<FilePos>{L::SpellByte(1), L::SpellByte(20)}));
}

TEST_F(SpellEditorTest, AAndD_SetAndClearOnlyTheFaithShown) {
  OpenedSave opened(WithSpellBytes({{3, 0xFF}, {4, 0xFF}, {5, 0xFF}, {18, 0x15}}));
  // PageUp leads from Air to Fire, where "a" sets 19 flags; two page-downs pass Air and reach
  // Life, where "d" clears 20. Both ranges begin inside a byte shared with the faith before: Life
  // at byte 3, bit 4, and Fire at byte 18, bit 5.
  RecordingConsole console(Keys({{PageUp()}, Typed("a"), {PageDown(), PageDown()}, Typed("dsy")}));

  ASSERT_TRUE(RunScreen(console, EditSpells));

  EXPECT_EQ(HighlightedSpells(console.AtKey(2)).size(), 19u);
  EXPECT_TRUE(HighlightedSpells(console.AtKey(5)).empty());
  std::vector<int> expected(20, 0);
  expected[2] = 0x0F;   // Air's spells 17 to 20 keep their flags
  expected[17] = 0xF5;  // Chaos's spells 16 to 20 keep theirs
  expected[18] = 0xFF;
  expected[19] = 0xFF;
  EXPECT_EQ(opened.Writes(), BlockWrites(expected));
}

TEST_F(SpellEditorTest, SavingWithoutChanges_WritesTheSameBytesBack) {
  // Mixed patterns, so that a bit lost or moved between reading the flags and packing them again
  // would change a byte.
  const std::vector<int> bytes{0x01, 0x80, 0xFF, 0x0F, 0xF0, 0xAA, 0x81, 0x18, 0x3C, 0xC3,
                               0x99, 0x7E, 0xE7, 0x24, 0xDB, 0x02, 0x40, 0xFE, 0x7F, 0x5A};
  SaveBuilder save = SaveBuilder::Standard();
  for (int k = 1; k <= 20; ++k) save.SpellByte(k, bytes[k - 1]);
  OpenedSave opened(save);
  // Enter must lead to the same save question as "S".
  VirtualConsole console({Enter(), Key('Y')});

  ASSERT_TRUE(RunScreen(console, EditSpells));

  EXPECT_EQ(opened.Writes(), BlockWrites(bytes));
  EXPECT_TRUE(opened.Changed().empty());
}

// abortFlag is the value expected after the screen closes. The unnamed namespace keeps this struct
// apart from the LeaveCase of the unit editor's tests.
struct LeaveCase {
  const char* what;
  std::vector<KeyText> keys;
  bool abortFlag;
};

void PrintTo(const LeaveCase& c, std::ostream* out) {
  *out << c.what;
}

class LeavingSpells : public SpellEditorTest, public testing::WithParamInterface<LeaveCase> {};

TEST_P(LeavingSpells, WritesNothing) {
  OpenedSave opened(WithSpellBytes({{1, 0x01}}));
  VirtualConsole console(GetParam().keys);

  ASSERT_TRUE(RunScreen(console, EditSpells));

  // A screen that closed too early would leave keys over.
  EXPECT_TRUE(console.ScriptUsedUp());
  EXPECT_EQ(AbortFlag(), GetParam().abortFlag);
  EXPECT_TRUE(opened.Writes().empty());
  EXPECT_TRUE(opened.Changed().empty());
}

// The scripts toggle a spell first, so there is a change that must not reach the file. Answering
// no also writes nothing, but leaves the abort flag clear.
INSTANTIATE_TEST_SUITE_P(Ways, LeavingSpells,
                         testing::Values(LeaveCase{"LowerX", {Key(' '), Key('a'), Key('x')}, true},
                                         LeaveCase{"UpperX", {Key(' '), Key('X')}, true},
                                         LeaveCase{"Escape", {Key(' '), Esc()}, true},
                                         LeaveCase{
                                             "AnsweringNo", {Key(' '), Key('S'), Key('n')}, false}),
                         [](const auto& info) { return std::string(info.param.what); });

TEST_F(SpellEditorTest, NameWithoutSignature_AsksWithTheSpellText_AndRejectedSaysResources) {
  OpenedSave opened(SaveBuilder::Standard().Byte(L::kAnchor + 35, 0));
  // "n" rejects the offered name and "q" is the key that dismisses the message.
  RecordingConsole console(Typed("nq"));

  ASSERT_TRUE(RunScreen(console, EditSpells));

  EXPECT_TRUE(Shows(console.AtKey(0), 22, 1, "Cannot find spells by first method. "));
  EXPECT_TRUE(Shows(console.AtKey(0), 23, 1, "Is L one of your characters? (Y/N)"));
  EXPECT_TRUE(Shows(console, 22, 1, "Cannot find resources. "));
  EXPECT_TRUE(Shows(console, 23, 1, "Press any key to continue"));
  EXPECT_TRUE(opened.Writes().empty());
}

TEST_F(SpellEditorTest, NoNameBehindTheTag_SaysUnableToFindResources) {
  OpenedSave opened(SaveBuilder::Standard().Fill(L::kAnchor, L::kAnchor + 4, 0));
  // One key is enough here: with no name to offer there is no question, just the message to
  // dismiss.
  VirtualConsole console(Typed("q"));

  ASSERT_TRUE(RunScreen(console, EditSpells));

  EXPECT_TRUE(Shows(console, 22, 1, "Unable to find resources. "));
  EXPECT_TRUE(opened.Writes().empty());
}

}  // namespace
}  // namespace savedit::test
