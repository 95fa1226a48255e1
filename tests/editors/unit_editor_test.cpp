/*
 * Runs the path from typing a character's name to writing its record back, with scripted keys and
 * a save that holds one known character. EditUnitEntry chains the lookup, the editor and the
 * write; the tests then compare the recorded writes with SaveWrites and use DifferencesFrom to
 * show that no other byte moved. Navigation is mostly checked through the class code that gets
 * saved, while the marker tests leave with Esc and look at the screen itself.
 */
#include "editors/unit_editor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "catalogs/name_catalogs.h"
#include "console/screen_keyboard.h"
#include "editors/character_lookup.h"
#include "save_builder/save_builder.h"
#include "support/opened_save.h"
#include "support/temp_dir.h"
#include "support/virtual_console_gtest.h"

namespace savedit::test {
namespace {

constexpr FilePos kAt = 90001;  // the character's name
// The fields lie at fixed distances before the name, so these offsets must agree with where
// SaveBuilder::Character puts them. The class byte, for example, is at 90001 - 52 = 89949.
constexpr FilePos kClassByte = kAt - 52;
constexpr FilePos kHitPointsByte = kAt - 48;
// Experience is a 16-bit word with its low byte first.
constexpr FilePos kExperienceLow = kAt - 35;
constexpr FilePos kExperienceHigh = kAt - 34;

// Chaos, Barbarian Warrior.
const CharacterFields kRoland{
    .name = "Roland", .classCode = 43, .hitPoints = 20, .experience = 1000};

SaveBuilder WithCharacter(const CharacterFields& fields) {
  SaveBuilder save = SaveBuilder::Standard();
  save.Character(kAt, fields);
  return save;
}

// What the main menu's "Edit Unit" entry runs.
void EditUnitEntry() {
  LookUpCharacter();
  // 0 means that the lookup settled on no character.
  if (CurrentCharacter() == 0) return;
  CheckCharacter();
  if (!AbortFlag()) return;
  EditUnit();
  if (AbortFlag()) return;
  WriteBackUnit();
}

// The name and its Enter are taken by the lookup, so keys holds just what the editor and its
// questions receive.
std::vector<KeyText> NameThen(const std::string& name, std::vector<KeyText> keys) {
  return Keys({Typed(name), {Enter()}, keys});
}

// The four writes of a confirmed save, in their order.
std::vector<ByteWrite> SaveWrites(int experience, int classCode, int hitPoints) {
  // The masks split the value into two bytes: 12345 is 0x3039 and gives 0x39, then 0x30. A value
  // of -1 gives 0xFF twice, the same bytes as a stored 0xFFFF.
  return {{kExperienceLow, experience & 0xFF},
          {kExperienceHigh, (experience >> 8) & 0xFF},
          {kClassByte, classCode},
          {kHitPointsByte, hitPoints}};
}

// Positions where the file differs from what was built with the writes applied.
std::vector<FilePos> DifferencesFrom(const OpenedSave& opened,
                                     const std::vector<ByteWrite>& writes) {
  // File positions count from 1 and the vector from 0, hence the - 1. An empty result means the
  // file holds the given writes and no other change.
  std::vector<std::uint8_t> expected = opened.Before();
  for (const ByteWrite& w : writes)
    expected.at(w.position - 1) = static_cast<std::uint8_t>(w.value);
  return ChangedPositions(expected, opened.Now());
}

class UnitEditor : public ::testing::Test {
 protected:
  // Runs once per test suite. The parameterized fixtures derived from this class are suites of
  // their own, so the catalogs are built again for each of them.
  static void SetUpTestSuite() { BuildCatalogs(); }
};

TEST_F(UnitEditor, Screen_ShowsTheCharacterWithItsFaithAndClassSelected) {
  OpenedSave opened(WithCharacter(kRoland));
  VirtualConsole console(NameThen("Roland", {Esc()}));
  ASSERT_TRUE(RunScreen(console, EditUnitEntry));
  EXPECT_EQ(console.TextAt(2, 5, 10), "File Name:");
  EXPECT_EQ(console.TextAt(2, 25, static_cast<int>(opened.Path().size())), opened.Path());
  EXPECT_EQ(console.TextAt(3, 5, 27), "Character Name:     Roland ");
  EXPECT_EQ(console.TextAt(4, 5, 26), "Faith:              Chaos ");
  EXPECT_EQ(console.TextAt(5, 5, 38), "Character Class:    Barbarian Warrior ");
  EXPECT_EQ(console.TextAt(9, 10, 6), "Faiths");
  EXPECT_EQ(console.TextAt(9, 25, 5), "Class");
  EXPECT_EQ(console.TextAt(9, 47, 10), "Experience");
  EXPECT_EQ(console.TextAt(9, 65, 11), "Current HPs");
  // Faith names differ in length, so they are padded and cut to five characters to match the fixed
  // width compared here.
  for (int f = 1; f <= 8; ++f)
    EXPECT_EQ(console.TextAt(10 + f, 10, 5), (FaithName(f) + "    ").substr(0, 5));
  EXPECT_EQ(console.TextAt(11, 25, 15), "Barbarian Mage ");
  EXPECT_EQ(console.TextAt(16, 25, 11), "Thief Lord ");
  // The number is right-aligned in six cells. The first stays blank because column 46 is also
  // where the marker goes when this field is active.
  EXPECT_EQ(console.TextAt(11, 46, 6), "  1000");
  EXPECT_EQ(console.TextAt(11, 64, 4), "  20");
  EXPECT_EQ(console.TextAt(14, 9, 6), ">Chaos");
  // The highlight covers the marker cell as well as the name.
  for (int column = 9; column <= 14; ++column) EXPECT_TRUE(console.IsHighlighted(14, column));
  EXPECT_TRUE(console.IsHighlighted(12, 25));
  EXPECT_FALSE(console.IsHighlighted(13, 10));
  EXPECT_EQ(console.TextAt(22, 1, 55), "Use up, down, right, and left arrorws to select fields.");
  EXPECT_EQ(console.TextAt(23, 1, 39), "Press <Enter> to save or <ESC> to exit.");
}

// The highlighted class of row 11 is padded with blanks that must not reach
// the experience shown on the same row.
TEST_F(UnitEditor, Screen_LongClassNameOnRow11LeavesTheExperienceVisible) {
  CharacterFields fields = kRoland;
  fields.classCode = 98;  // Air, Storm Giant Mage
  fields.experience = 12345;
  OpenedSave opened(WithCharacter(fields));
  // Right moves the marker to the classes, which puts the ">" in column 24 of the same row as the
  // experience.
  VirtualConsole console(NameThen("Roland", {Right(), Esc()}));
  ASSERT_TRUE(RunScreen(console, EditUnitEntry));
  EXPECT_EQ(console.TextAt(11, 24, 17), ">Storm Giant Mage");
  EXPECT_EQ(console.TextAt(11, 46, 6), " 12345");
}

// Navigation: the class code written after Enter and "Y" tells where the
// selection ended.
struct SelectionCase {
  const char* label;
  int startCode;
  std::vector<KeyText> keys;
  int writtenCode;
};

class UnitSelection : public UnitEditor, public ::testing::WithParamInterface<SelectionCase> {};

TEST_P(UnitSelection, SavesTheClassWhereTheSelectionEnded) {
  const SelectionCase& c = GetParam();
  CharacterFields fields = kRoland;
  fields.classCode = c.startCode;
  OpenedSave opened(WithCharacter(fields));
  VirtualConsole console(NameThen("Roland", Keys({
                                                c.keys,
                                                {Enter()},
                                                Typed("Y "),
                                            })));
  ASSERT_TRUE(RunScreen(console, EditUnitEntry));
  EXPECT_TRUE(console.ScriptUsedUp());
  const std::vector<ByteWrite> writes = SaveWrites(1000, c.writtenCode, 20);
  EXPECT_EQ(opened.Writes(), writes);
  EXPECT_EQ(DifferencesFrom(opened, writes), std::vector<FilePos>{});
}

// A step down the faiths keeps the class row and here adds 14 to the code: 43, 57, 71. Within a
// faith the codes are not consecutive to the end: rank 1 of Life is 14 and rank 6 is 26. The
// columns run faiths, classes, experience, hit points and wrap at both ends, so three Lefts from
// the faiths reach the classes, where Down turns 43 into 44.
INSTANTIATE_TEST_SUITE_P(
    Table, UnitSelection,
    ::testing::Values(
        SelectionCase{"UpOnLifeWrapsToAir", 14, {Up()}, 98},
        SelectionCase{"DownOnAirWrapsToLife", 98, {Down()}, 14},
        SelectionCase{"NewFaithKeepsTheClassRow", 43, {Down(), Down()}, 71},
        SelectionCase{"DownOnRank6WrapsToRank1", 26, {Right(), Down()}, 14},
        SelectionCase{"UpOnRank1WrapsToRank6", 14, {Right(), Up()}, 26},
        SelectionCase{
            "LeftFromExperienceComesBackToClasses", 43, {Right(), Right(), Left(), Up()}, 42},
        SelectionCase{"RightFromHitPointsComesBackToFaiths", 43, {Left(), Right(), Down()}, 57},
        SelectionCase{"LeftWalksBackThroughEveryColumn", 43, {Left(), Left(), Left(), Down()}, 44},
        SelectionCase{"SIsNoKeyInTheLists", 43, {Key('S'), Key('s'), Down()}, 57},
        SelectionCase{"PageKeysAreIgnoredInTheLists", 43, {PageDown(), PageUp(), Down()}, 57},
        SelectionCase{"UpAndDownKeepTheExperienceColumn",
                      43,
                      {Right(), Right(), Up(), Down(), Left(), Up()},
                      42},
        SelectionCase{"EnterInAValueFieldSavesTheSelection", 43, {Down(), Right(), Right()}, 57}),
    [](const auto& info) { return std::string(info.param.label); });

// The markers after some keys and ESC: exactly one ">" and one highlighted
// faith and class.
struct MarkerCase {
  const char* label;
  std::vector<KeyText> keys;
  int markerRow;
  int markerColumn;
  int faithRow;
  int classRow;
};

class UnitMarkers : public UnitEditor, public ::testing::WithParamInterface<MarkerCase> {};

TEST_P(UnitMarkers, OneMarkerStandsAtTheActiveColumn) {
  const MarkerCase& c = GetParam();
  OpenedSave opened(WithCharacter(kRoland));
  VirtualConsole console(NameThen("Roland", Keys({c.keys, {Esc()}})));
  ASSERT_TRUE(RunScreen(console, EditUnitEntry));
  EXPECT_TRUE(console.ScriptUsedUp());
  for (int row = 11; row <= 18; ++row) {
    // These are the marker cells of the four columns. Checking them in every list row also catches
    // a marker that was not erased when the selection moved on.
    for (int column : {9, 24, 46, 64}) {
      const bool expected = row == c.markerRow && column == c.markerColumn;
      EXPECT_EQ(console.At(row, column).glyph == '>', expected) << row << "," << column;
      if (expected) {
        EXPECT_TRUE(console.IsHighlighted(row, column));
      }
    }
    EXPECT_EQ(console.IsHighlighted(row, 10), row == c.faithRow) << row;
    EXPECT_EQ(console.IsHighlighted(row, 25), row == c.classRow) << row;
  }
  EXPECT_TRUE(opened.Writes().empty());
}

// The two value fields have their marker in row 11 whatever faith or class is selected. Moving
// sideways leaves both selected rows as they were.
INSTANTIATE_TEST_SUITE_P(
    Table, UnitMarkers,
    ::testing::Values(
        MarkerCase{"FaithsAtTheStart", {}, 14, 9, 14, 12},
        MarkerCase{"DownMovesTheFaith", {Down()}, 15, 9, 15, 12},
        MarkerCase{"RightReachesClasses", {Right()}, 12, 24, 14, 12},
        MarkerCase{"DownMovesTheClass", {Right(), Down()}, 13, 24, 14, 13},
        MarkerCase{"SecondRightReachesExperience", {Right(), Right()}, 11, 46, 14, 12},
        MarkerCase{"LeftFromFaithsReachesHitPoints", {Left()}, 11, 64, 14, 12},
        MarkerCase{"LeavingExperienceErasesItsMarker", {Right(), Right(), Right()}, 11, 64, 14, 12},
        MarkerCase{"RightFromHitPointsReachesFaiths", {Left(), Right()}, 14, 9, 14, 12}),
    [](const auto& info) { return std::string(info.param.label); });

// keys must include the key that asks to save; the test adds just the answer and the closing key.
// experience may be negative, as SaveWrites turns it into the two stored bytes.
struct ValueCase {
  const char* label;
  int storedExperience;  // the word as stored
  std::vector<KeyText> keys;
  int experience;
  int hitPoints;
};

class UnitValuesSaved : public UnitEditor, public ::testing::WithParamInterface<ValueCase> {};

TEST_P(UnitValuesSaved, WritesTheFourBytesInOrder) {
  const ValueCase& c = GetParam();
  CharacterFields fields = kRoland;
  fields.experience = c.storedExperience;
  OpenedSave opened(WithCharacter(fields));
  VirtualConsole console(NameThen("Roland", Keys({c.keys, Typed("Y ")})));
  ASSERT_TRUE(RunScreen(console, EditUnitEntry));
  EXPECT_TRUE(console.ScriptUsedUp());
  const std::vector<ByteWrite> writes = SaveWrites(c.experience, 43, c.hitPoints);
  EXPECT_EQ(opened.Writes(), writes);
  EXPECT_EQ(DifferencesFrom(opened, writes), std::vector<FilePos>{});
  EXPECT_EQ(console.TextAt(22, 1, 36), "Are you sure you want to save? (Y/N)");
  EXPECT_EQ(console.TextAt(23, 1, 57), "Not all changes will take place until after first battle.");
  EXPECT_EQ(console.TextAt(24, 1, 25), "Press any key to continue");
}

// The first digit typed in a field replaces the number shown. With a value in range, one Enter or
// "S" asks to save. Out of range, the first press just corrects the value and a second one is
// needed, hence the doubled keys after 300, which becomes 255, and 99999, which becomes 32000. A
// stored 0xFFFF counts as -1: it keeps its bytes if the field is not entered, but becomes 0 when
// Enter is pressed in it.
INSTANTIATE_TEST_SUITE_P(
    Table, UnitValuesSaved,
    ::testing::Values(
        ValueCase{"UnchangedValuesAreWrittenToo", 1000, {Enter()}, 1000, 20},
        ValueCase{"TypedExperienceAndHitPoints", 1000,
                  Keys({{Right(), Right()}, Typed("12345"), {Right()}, Typed("99"), {Enter()}}),
                  12345, 99},
        ValueCase{"PageKeysRestartTheFieldSoTheNextDigitReplacesTheNumber", 1000,
                  Keys({{Right(), Right()}, Typed("12"), {PageUp(), PageDown()}, Typed("7s")}), 7,
                  20},
        ValueCase{"HitPointsStopAt255", 1000, Keys({{Left()}, Typed("300"), Typed("SS")}), 1000,
                  255},
        ValueCase{"ExperienceStopsAt32000", 1000,
                  Keys({{Right(), Right()}, Typed("99999"), {Enter(), Enter()}}), 32000, 20},
        ValueCase{"NegativeExperienceLeftAloneKeepsItsBytes", 0xFFFF, {Enter()}, -1, 20},
        ValueCase{"NegativeExperienceVisitedBecomesZero",
                  0xFFFF,
                  {Right(), Right(), Enter(), Enter()},
                  0,
                  20}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(UnitEditor, NegativeExperienceIsShownAsRead) {
  CharacterFields fields = kRoland;
  // The word is read as a signed 16-bit number, so 0xFFFF must appear as -1 and not as 65535.
  fields.experience = 0xFFFF;
  OpenedSave opened(WithCharacter(fields));
  VirtualConsole console(NameThen("Roland", {Esc()}));
  ASSERT_TRUE(RunScreen(console, EditUnitEntry));
  EXPECT_EQ(console.TextAt(11, 47, 5), "   -1");
}

// Every way out without "Y" leaves the file as it was; the whole script is
// used, so no save question came where none was due.
struct LeaveCase {
  const char* label;
  std::vector<KeyText> keys;
};

class UnitLeft : public UnitEditor, public ::testing::WithParamInterface<LeaveCase> {};

TEST_P(UnitLeft, WritesNothing) {
  OpenedSave opened(WithCharacter(kRoland));
  VirtualConsole console(NameThen("Roland", GetParam().keys));
  ASSERT_TRUE(RunScreen(console, EditUnitEntry));
  EXPECT_TRUE(console.ScriptUsedUp());
  EXPECT_TRUE(opened.Writes().empty());
  EXPECT_TRUE(opened.Changed().empty());
  // Row 23 carries this notice after a confirmed save, so its absence shows that the save path was
  // not taken.
  EXPECT_FALSE(console.Row(23).starts_with("Not all changes"));
}

// In the last two cases Esc meets 99999, which is out of range, and the screen stays open, as the
// remaining keys are still read. The later "S" or Enter then closes it without a save question,
// for which the script has no answer. Esc at the question itself is ignored, so "n" still has to
// follow.
INSTANTIATE_TEST_SUITE_P(
    Table, UnitLeft,
    ::testing::Values(
        LeaveCase{"AnswerNo", {Down(), Enter(), Key('N')}},
        LeaveCase{"QuestionIgnoresEscAndTakesLowerN", {Enter(), Esc(), Key('n')}},
        LeaveCase{"EscInTheFaiths", {Down(), Esc()}},
        LeaveCase{"EscInTheClasses", {Right(), Down(), Esc()}},
        LeaveCase{"EscInTheExperienceField", Keys({{Right(), Right()}, Typed("5"), {Esc()}})},
        LeaveCase{"EscInTheHitPointsField", Keys({{Left()}, Typed("5"), {Esc()}})},
        LeaveCase{"EscOutOfBoundsThenSaveKey",
                  Keys({{Right(), Right()}, Typed("99999"), {Esc()}, Typed("S")})},
        LeaveCase{"EscOutOfBoundsThenEnterInTheClasses",
                  Keys({{Right(), Right()}, Typed("99999"), {Esc(), Left(), Enter()}})}),
    [](const auto& info) { return std::string(info.param.label); });

// name is both stored in the save and typed at the lookup, so a case can differ from "Balkoth" by
// a single letter's case. storedCode is the class before editing.
struct BalkothCase {
  const char* label;
  const char* name;
  int storedCode;
  std::vector<KeyText> keys;
  int writtenCode;
};

class UnitBalkoth : public UnitEditor, public ::testing::WithParamInterface<BalkothCase> {};

TEST_P(UnitBalkoth, OnlyTheExactNameKeepsClass115) {
  const BalkothCase& c = GetParam();
  CharacterFields fields = kRoland;
  fields.name = c.name;
  fields.classCode = c.storedCode;
  OpenedSave opened(WithCharacter(fields));
  VirtualConsole console(NameThen(c.name, Keys({c.keys, {Enter()}, Typed("Y ")})));
  ASSERT_TRUE(RunScreen(console, EditUnitEntry));
  const std::vector<ByteWrite> writes = SaveWrites(1000, c.writtenCode, 20);
  EXPECT_EQ(opened.Writes(), writes);
  EXPECT_EQ(DifferencesFrom(opened, writes), std::vector<FilePos>{});
}

// The name decides, not the stored class: "Balkoth" gets 115 even when it starts as 14 or another
// class is chosen. Under a different name a stored 115 opens as the third class of Death, so
// saving without a move writes 2.
INSTANTIATE_TEST_SUITE_P(
    Table, UnitBalkoth,
    ::testing::Values(
        BalkothCase{
            "BalkothKeeps115WhateverIsChosen", "Balkoth", 115, {Down(), Right(), Up()}, 115},
        BalkothCase{"BalkothOfAnotherClassGets115", "Balkoth", 14, {}, 115},
        BalkothCase{"Class115UnderAnotherNameIsWrittenAsDeathRank3", "Imposter", 115, {}, 2},
        BalkothCase{"TheNameIsCaseSensitive", "balkoth", 115, {}, 2}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace savedit::test
