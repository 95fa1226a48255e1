/*
 * Plays key scripts through EditCities on built save files and checks the screen, the bytes
 * changed and the order of writes. The editor shows one of eight faiths at a time, with level,
 * training and follower columns, and keeps edits in memory while paging. Saving, once confirmed,
 * writes the records of all faiths in one pass; leaving by Esc or answering N writes nothing. The
 * position helpers turn a faith and slot into file places, and the table tests use those places to
 * tell which field a key path reached.
 */
#include "editors/city_editor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "catalogs/name_catalogs.h"
#include "save_builder/save_builder.h"
#include "savefile/save_file.h"
#include "support/opened_save.h"
#include "support/temp_dir.h"
#include "support/virtual_console_gtest.h"

namespace savedit::test {
namespace {

using L = StandardLayout;

// Faiths are numbered from 1 to 8 here, as in the position helpers of StandardLayout.
FilePos CityLevelPos(int f) {
  return L::City(f) + 144;
}
// Slot 1, the unassigned followers, is a two-byte word at offset 156. Slots 2 to 5 are single
// bytes 68 apart, at offsets 224, 292, 360 and 428.
FilePos FollowerPos(int f, int slot) {
  return slot == 1 ? L::City(f) + 156 : L::City(f) + 224 + 68 * (slot - 2);
}

// Runs the editor on the save opened last; false when the script ran out.
bool RunCities(VirtualConsole& console) {
  // Built on each run, since these tests share no fixture that could do it once.
  BuildCatalogs();
  return RunScreen(console, EditCities);
}

// The number must fit the width, minus sign included. The subtraction is unsigned, so a longer
// number would wrap to a huge blank count.
std::string RightAligned(int value, int width) {
  const std::string digits = std::to_string(value);
  return std::string(static_cast<std::size_t>(width) - digits.size(), ' ') + digits;
}

// Both checks are needed: Changed stays empty when a byte is rewritten with its old value, and
// Writes still records that.
void ExpectNothingWritten(const OpenedSave& save) {
  EXPECT_TRUE(save.Writes().empty());
  EXPECT_TRUE(save.Changed().empty());
}

// Covers the fixed labels and the right-aligned numbers. A training word of 65535 appears as -1,
// and cells without a field, such as training for City or level for Market, stay blank.
TEST(CityEditor, OpeningScreen_ShowsTheFirstFaithAtItsPlaces) {
  SaveBuilder builder = SaveBuilder::Standard();
  builder.City(L::City(1), 1, {.name = "Capital", .level = 2, .followers = {999, 1, 2, 3, 40}});
  builder.Building(1, 1, 1, 100).Building(1, 2, 2, 32000).Building(1, 3, 3, 65535);
  OpenedSave save(builder);
  VirtualConsole console({Esc()});
  ASSERT_TRUE(RunCities(console));

  const struct {
    int row, column;
    std::string text;
  } expected[] = {
      {3, 2, "Editing file - " + save.Path()},
      {4, 2, "Editing - Life          "},
      {5, 2, "City Name - Capital "},
      {10, 20, "Level"},
      {10, 33, "Training"},
      {10, 66, "Followers"},
      {12, 5, "Thieves Gulid"},
      {13, 5, "Mage Tower"},
      {14, 5, "Barracks"},
      {15, 5, "City"},
      {12, 52, "Unassigned"},
      {13, 52, "Magistrate"},
      {14, 52, "Temple"},
      {15, 52, "Tavern"},
      {16, 52, "Market"},
      {22, 1, "Use <PgUp> and <PgDn> to select faith."},
      {23, 1, "Use arrow keys to select field."},
      {24, 1, "Press <ESC> to exit or <S> to save."},
      // Levels end before column 25, training before 41, followers before 75.
      {12, 22, "  1"},
      {13, 22, "  2"},
      {14, 22, "  3"},
      {15, 22, "  2"},
      {16, 22, "   "},
      {12, 35, "   100"},
      {13, 35, " 32000"},
      {14, 35, "    -1"},
      {15, 35, "      "},
      {12, 71, " 999"},
      {13, 71, "   1"},
      {14, 71, "   2"},
      {15, 71, "   3"},
      {16, 71, "  40"},
  };
  // The text length sets how many columns are read, so the padding blanks in the table are checked
  // too.
  for (const auto& text : expected) {
    EXPECT_EQ(console.TextAt(text.row, text.column, static_cast<int>(text.text.size())), text.text)
        << "row " << text.row << ", column " << text.column;
  }
  ExpectNothingWritten(save);
}

// Which field a key path reaches, told by the bytes that a "3" typed there
// and saved changes.
struct NavigationCase {
  const char* name;
  std::vector<KeyText> keys;
  // Holds two places for the Mage Tower level, which is also kept in a fourth building record, and
  // one place for the other fields.
  std::vector<FilePos> changed;
};

class CityNavigation : public ::testing::TestWithParam<NavigationCase> {};

// After the path, 3 is typed, Enter closes the field and asks, and Y saves. The changed bytes then
// name the field that was reached.
TEST_P(CityNavigation, KeysReachTheField) {
  OpenedSave save(SaveBuilder::Standard());
  VirtualConsole console(Keys({GetParam().keys, {Key('3'), Enter(), Key('Y')}}));
  ASSERT_TRUE(RunCities(console));
  EXPECT_EQ(save.Changed(), GetParam().changed);
  for (FilePos p : GetParam().changed) EXPECT_EQ(save.ByteNow(p), 3) << p;
  // A save writes every record, not just the edited field: 8 faiths * (3 buildings * 3 bytes + 1
  // mirrored level) = 80, plus 8 cities * 7 bytes = 56.
  EXPECT_EQ(save.Writes().size(), 136u);
}

// The columns have 4, 3 and 5 rows, and Up and Down wrap within a column. A sideways move keeps
// the row if the next column has it and otherwise takes that column's last row: Market in row 5
// goes right to City in row 4, and City goes right to Barracks in row 3. Paging wraps between
// faiths 1 and 8 and keeps the field.
const NavigationCase kNavigationCases[] = {
    {"StartsOnThievesGulidLevel", {}, {L::BuildingLevel(1, 1)}},
    {"UpFromTheFirstLevelRowGoesToCity", {Up()}, {CityLevelPos(1)}},
    {"DownFromCityWrapsToTheFirstRow", {Down(), Down(), Down(), Down()}, {L::BuildingLevel(1, 1)}},
    {"MageTowerLevelIsMirrored",
     {PageDown(), PageDown(), Down()},
     {L::BuildingLevel(3, 2), L::BuildingLevel(3, 4)}},
    {"UpFromTheFirstTrainingRowGoesToBarracks", {Right(), Up()}, {L::BuildingTraining(1, 3)}},
    {"DownFromBarracksTrainingWrapsToTheFirstRow",
     {Right(), Up(), Down()},
     {L::BuildingTraining(1, 1)}},
    {"LeftFromLevelWrapsToUnassigned", {Left()}, {FollowerPos(1, 1)}},
    {"UpFromUnassignedGoesToMarket", {Left(), Up()}, {FollowerPos(1, 5)}},
    {"RightFromMarketLandsOnCity", {Left(), Up(), Right()}, {CityLevelPos(1)}},
    {"RightFromCityLandsOnBarracksTraining", {Up(), Right()}, {L::BuildingTraining(1, 3)}},
    {"LeftFromTavernLandsOnBarracksTraining",
     {Left(), Up(), Up(), Left()},
     {L::BuildingTraining(1, 3)}},
    {"RightKeepsARowTheNextColumnHas", {Right(), Up(), Right()}, {FollowerPos(1, 3)}},
    {"RightThreeTimesComesBack", {Right(), Right(), Right()}, {L::BuildingLevel(1, 1)}},
    {"PageUpOnTheFirstFaithShowsTheLast", {PageUp()}, {L::BuildingLevel(8, 1)}},
    {"PageDownFromTheLastFaithWrapsToTheFirst",
     {PageUp(), PageDown(), PageDown()},
     {L::BuildingLevel(2, 1)}},
    {"PagingKeepsTheField", {Up(), PageUp()}, {CityLevelPos(8)}},
    {"PagingKeepsAFollowerField", {Left(), Up(), PageDown(), PageDown()}, {FollowerPos(3, 5)}},
};

INSTANTIATE_TEST_SUITE_P(Table, CityNavigation, ::testing::ValuesIn(kNavigationCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The follower fields of slots 2 to 5 end at 4 L² (8 for level 0); the
// unassigned followers at 999.
struct CapCase {
  const char* name;
  int cityLevel;
  // Numbered from 1 as in FollowerPos: 1 is Unassigned and 5 is Market.
  int slot;
  std::vector<KeyText> keys;
  // The number expected in the file, which is the cap itself in each row of the table.
  int stored;
};

class FollowerCap : public ::testing::TestWithParam<CapCase> {};

TEST_P(FollowerCap, FieldHoldsTheCap) {
  const CapCase& c = GetParam();
  SaveBuilder builder = SaveBuilder::Standard();
  // The level is set in the file, not typed, so closing the city level field plays no part in the
  // result.
  builder.Byte(CityLevelPos(1), c.cityLevel);
  OpenedSave save(builder);
  VirtualConsole console(Keys({c.keys, {Key('Y')}}));
  ASSERT_TRUE(RunCities(console));
  std::vector<FilePos> changed{FollowerPos(1, c.slot)};
  // Only 999 needs a second byte: 999 = 3 * 256 + 231, so the low byte becomes 231 and the high
  // byte 3.
  if (c.stored > 255) changed.push_back(FollowerPos(1, c.slot) + 1);
  EXPECT_EQ(save.Changed(), changed);
  EXPECT_EQ(save.ByteNow(FollowerPos(1, c.slot)), c.stored % 256);
  // Slots 2 to 5 have no high byte, so the byte after them is not part of the count.
  if (c.slot == 1) {
    EXPECT_EQ(save.ByteNow(FollowerPos(1, 1) + 1), c.stored / 256);
  }
}

// A number above the cap shows the cap and keeps the field open: a second
// Enter closes it.
const CapCase kCapCases[] = {
    {"LevelZeroAllowsEight", 0, 2, Keys({{Left(), Down()}, Typed("9"), {Enter(), Enter()}}), 8},
    {"LevelOneAllowsFour", 1, 3, Keys({{Left(), Down(), Down()}, Typed("9"), {Enter(), Enter()}}),
     4},
    {"LevelTwoAllowsSixteenAtTheMarket", 2, 5,
     Keys({{Left(), Up()}, Typed("20"), {Enter(), Enter()}}), 16},
    {"LevelThreeAllowsThirtySix", 3, 4,
     Keys({{Left(), Up(), Up()}, Typed("40"), {Enter(), Enter()}}), 36},
    {"UnassignedAllows999", 1, 1, Keys({{Left()}, Typed("999"), {Enter()}}), 999},
};

INSTANTIATE_TEST_SUITE_P(Table, FollowerCap, ::testing::ValuesIn(kCapCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct LoweringCase {
  const char* name;
  int levelBefore;
  // May be empty: moving off the field is enough to set off the lowering.
  std::vector<KeyText> keysOnCityLevel;
  int levelAfter;
  // Index 0 holds slot 1, so a slot is found at index slot - 1.
  std::vector<int> followersBefore;
  std::vector<int> followersAfter;
};

class ClosingCityLevel : public ::testing::TestWithParam<LoweringCase> {};

// Closing the city level field cuts slots 1 to 4 down to 4 L², even if the level was not changed.
// At level 2 the cap is 16, so 999, 30 and 17 all become 16 while 16 stays. Slot 5 keeps its 50,
// and slot 1 is cut although its own field accepts up to 999.
TEST_P(ClosingCityLevel, LowersTheFirstFourFollowerSlots) {
  const LoweringCase& c = GetParam();
  SaveBuilder builder = SaveBuilder::Standard();
  builder.City(L::City(1), 1,
               {.name = "Capital", .level = c.levelBefore, .followers = c.followersBefore});
  OpenedSave save(builder);
  // From the city level to Barracks training, then save from there.
  VirtualConsole console(Keys({{Up()}, c.keysOnCityLevel, {Right(), Enter(), Key('Y')}}));
  ASSERT_TRUE(RunCities(console));
  EXPECT_EQ(save.ByteNow(CityLevelPos(1)), c.levelAfter);
  // The unassigned count is stored low byte first.
  EXPECT_EQ(save.ByteNow(FollowerPos(1, 1)) + 256 * save.ByteNow(FollowerPos(1, 1) + 1),
            c.followersAfter[0]);
  for (int slot = 2; slot <= 5; ++slot) {
    EXPECT_EQ(save.ByteNow(FollowerPos(1, slot)), c.followersAfter[slot - 1]) << slot;
    // Slot 2 is on row 13 and slot 5 on row 16. The screen must show the lowered numbers at once,
    // not just the file.
    EXPECT_EQ(console.TextAt(slot + 11, 71, 4), RightAligned(c.followersAfter[slot - 1], 4));
  }
}

const LoweringCase kLoweringCases[] = {
    {"FromThreeToOne", 3, Typed("1"), 1, {500, 30, 20, 10, 9}, {4, 4, 4, 4, 9}},
    {"UnchangedLevelStillLowers", 2, {}, 2, {999, 30, 16, 17, 50}, {16, 16, 16, 16, 50}},
};

INSTANTIATE_TEST_SUITE_P(Table, ClosingCityLevel, ::testing::ValuesIn(kLoweringCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The order the game's records are laid down: each faith's buildings, then
// each faith's city.
std::vector<FilePos> WriteOrder() {
  // Yields 136 positions: 80 for the buildings of all faiths, then 56 for the cities.
  std::vector<FilePos> order;
  for (int f = 1; f <= 8; ++f) {
    for (int b = 1; b <= 3; ++b) {
      // Each building gives the training word, low byte first, and then its level, whichever way
      // the record itself is arranged.
      order.insert(order.end(), {L::BuildingTraining(f, b), L::BuildingTraining(f, b) + 1,
                                 L::BuildingLevel(f, b)});
    }
    // The mirrored Mage Tower level comes after the three real buildings of its faith.
    order.push_back(L::BuildingLevel(f, 4));
  }
  for (int f = 1; f <= 8; ++f) {
    order.insert(order.end(),
                 {CityLevelPos(f), FollowerPos(f, 1), FollowerPos(f, 1) + 1, FollowerPos(f, 2),
                  FollowerPos(f, 3), FollowerPos(f, 4), FollowerPos(f, 5)});
  }
  return order;
}

// Values a field would refuse must survive a save as long as their field is not edited.
TEST(CityEditor, SavingWithoutChanges_Writes136BytesInOrderAndLeavesTheFileAsItWas) {
  SaveBuilder builder = SaveBuilder::Standard();
  builder.Building(1, 1, 1, 65535).Building(5, 3, 1, 32768);  // held as -1 and -32768
  builder.Word(FollowerPos(2, 1), 40000);                     // held as -25536
  // A two-digit level, a follower count above its cap and a city level below 1, all on faiths that
  // this script never shows.
  builder.Building(3, 3, 12, 7).Byte(FollowerPos(4, 5), 200).Byte(CityLevelPos(6), 0);
  OpenedSave save(builder);
  // S asks the same question as Enter, and a lowercase y is accepted.
  VirtualConsole console({Key('S'), Key('y')});
  ASSERT_TRUE(RunCities(console));

  EXPECT_EQ(console.TextAt(22, 1, 44), "Are you sure you want to save changes? (Y/N)");
  EXPECT_TRUE(save.Changed().empty());
  const std::vector<ByteWrite>& writes = save.Writes();
  std::vector<FilePos> order;
  for (const ByteWrite& write : writes) {
    order.push_back(write.position);
    // Compared with the bytes put into the builder, so a signed value such as -1 has to go back as
    // 255, 255.
    EXPECT_EQ(write.value, builder.At(write.position)) << write.position;
  }
  EXPECT_EQ(order, WriteOrder());
}

// The two records disagree here, 2 against 0, and faith 4 is never paged to. The save still copies
// the tower's level into the mirror, and that is the only byte to change.
TEST(CityEditor, MirrorRecord_TakesTheMageTowerLevelEvenWhenNotEdited) {
  SaveBuilder builder = SaveBuilder::Standard();
  builder.Building(4, 2, 2, 0).Byte(L::BuildingLevel(4, 4), 0);
  OpenedSave save(builder);
  VirtualConsole console({Enter(), Key('Y')});
  ASSERT_TRUE(RunCities(console));
  EXPECT_EQ(save.Changed(), std::vector<FilePos>{L::BuildingLevel(4, 4)});
  EXPECT_EQ(save.ByteNow(L::BuildingLevel(4, 4)), 2);
}

// Typing 3 on faith 1 and 2 on faith 2 must survive the page back, and one confirmed save stores
// both.
TEST(CityEditor, EditsOnSeveralFaiths_StayWhilePagingAndAreSavedTogether) {
  OpenedSave save(SaveBuilder::Standard());
  VirtualConsole console(
      Keys({Typed("3"), {PageDown()}, Typed("2"), {PageUp(), Enter(), Key('Y')}}));
  ASSERT_TRUE(RunCities(console));
  EXPECT_EQ(save.Changed(), (std::vector<FilePos>{L::BuildingLevel(1, 1), L::BuildingLevel(2, 1)}));
  EXPECT_EQ(save.ByteNow(L::BuildingLevel(1, 1)), 3);
  EXPECT_EQ(save.ByteNow(L::BuildingLevel(2, 1)), 2);
}

// The screen can print 12, but the level field holds a single digit. Closing it therefore stores
// 2, in the tower and in its mirror.
TEST(CityEditor, LevelStoredAsTwelve_ShowsTwelveAndItsFieldTakesTheShownDigit) {
  SaveBuilder builder = SaveBuilder::Standard();
  builder.Building(1, 2, 12, 0).Byte(L::BuildingLevel(1, 4), 12).Building(1, 3, 12, 0);
  OpenedSave save(builder);
  // Enter on the Mage Tower without typing keeps the one digit its field shows.
  VirtualConsole console({Down(), Enter(), Key('Y')});
  ASSERT_TRUE(RunCities(console));
  EXPECT_EQ(console.TextAt(14, 22, 3), " 12");
  EXPECT_EQ(save.Changed(), (std::vector<FilePos>{L::BuildingLevel(1, 2), L::BuildingLevel(1, 4)}));
  EXPECT_EQ(save.ByteNow(L::BuildingLevel(1, 2)), 2);
  EXPECT_EQ(save.ByteNow(L::BuildingLevel(1, 4)), 2);
  // The Barracks field was never entered, so its two-digit level is written back unchanged.
  EXPECT_EQ(save.ByteNow(L::BuildingLevel(1, 3)), 12);
}

struct LeaveCase {
  const char* name;
  std::vector<KeyText> keys;
  // Tells whether the save question is still on row 22 at the end, which separates a refusal from
  // an exit that never asked.
  bool asked;
};

class LeavingWithoutSaving : public ::testing::TestWithParam<LeaveCase> {};

TEST_P(LeavingWithoutSaving, WritesNothing) {
  OpenedSave save(SaveBuilder::Standard());
  VirtualConsole console(GetParam().keys);
  ASSERT_TRUE(RunCities(console));
  // Each script ends with the key that leaves the editor, so a leftover key would mean an earlier
  // exit.
  EXPECT_TRUE(console.ScriptUsedUp());
  EXPECT_EQ(console.TextAt(22, 1, 12) == "Are you sure", GetParam().asked);
  ExpectNothingWritten(save);
}

const LeaveCase kLeaveCases[] = {
    {"EscInAField", Keys({Typed("3"), {PageDown()}, Typed("2"), {Esc()}}), false},
    {"NToTheQuestion", Keys({Typed("3"), {Enter(), Key('N')}}), true},
    {"LowercaseNToTheQuestion", Keys({Typed("3"), {Enter(), Key('n')}}), true},
    {"EscAtTheQuestionIsIgnored", Keys({Typed("3"), {Enter(), Esc(), Key('N')}}), true},
    // ESC shows the bound and keeps the field open; the Enter that closes it
    // then leaves without asking.
    {"EscOnAnOutOfRangeField", Keys({Typed("9"), {Esc(), Enter()}}), false},
};

INSTANTIATE_TEST_SUITE_P(Table, LeavingWithoutSaving, ::testing::ValuesIn(kLeaveCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct NameCase {
  const char* name;
  std::string stored;  // the 20 bytes at C + 4 .. C + 23, zero-filled
  // Set to X in the rows whose name must not run on into this byte, such as the one that fills all
  // 20 places.
  int byteAfter;       // at C + 24
  std::string shown;
};

class CityName : public ::testing::TestWithParam<NameCase> {};

// Name bytes are drawn, not obeyed. The sequence 1B [2J clears the screen on an ANSI terminal, so
// the labels on rows 4 and 10 are checked again afterwards.
TEST_P(CityName, IsShownAsItsBytesWithTheLayoutIntact) {
  const NameCase& c = GetParam();
  SaveBuilder builder = SaveBuilder::Standard();
  // The fill has to come first: it removes the standard name, and a shorter text then has zeros
  // behind it.
  builder.Fill(L::City(1) + 4, L::City(1) + 23, 0).Text(L::City(1) + 4, c.stored);
  builder.Byte(L::City(1) + 24, c.byteAfter);
  OpenedSave save(builder);
  VirtualConsole console({Esc()});
  ASSERT_TRUE(RunCities(console));
  const std::string row = "City Name - " + c.shown;
  // Reads columns 2 to 79, all that lies between the glyphs in columns 1 and 80, and expects
  // blanks after the name.
  EXPECT_EQ(console.TextAt(5, 2, 78), row + std::string(78 - row.size(), ' '));
  EXPECT_EQ(console.At(5, 1).glyph, 186);
  EXPECT_EQ(console.At(5, 80).glyph, 186);
  EXPECT_EQ(console.TextAt(4, 2, 14), "Editing - Life");
  EXPECT_EQ(console.TextAt(10, 20, 5), "Level");
  ExpectNothingWritten(save);
}

const NameCase kNameCases[] = {
    {"TwentyCharactersNeedNoZero", "ABCDEFGHIJKLMNOPQRST", 'X', "ABCDEFGHIJKLMNOPQRST"},
    {"ControlAndHighBytesShowAsGlyphs", std::string("\x01\x1B[2J\x7F\xC9\xFF\x0D\x0A", 9), 0,
     std::string("\x01\x1B[2J\x7F\xC9\xFF\x0D\x0A", 9)},
    {"ZeroByteEndsTheName", std::string("Ab\0Cd", 5), 0, "Ab"},
    {"EmptyName", "", 'X', ""},
};

INSTANTIATE_TEST_SUITE_P(Table, CityName, ::testing::ValuesIn(kNameCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The pages run 1, 2, 1, 8. The 20 letters shown for faith 2 must be gone when faith 8 shows its
// two-letter name.
TEST(CityEditor, Paging_ShowsEachFaithAndWipesALongerNameShownBefore) {
  SaveBuilder builder = SaveBuilder::Standard();
  builder.City(L::City(2), 2, {.name = "ABCDEFGHIJKLMNOPQRST"});
  builder.City(L::City(8), 8, {.name = "Ab"});
  OpenedSave save(builder);
  VirtualConsole console({PageDown(), PageUp(), PageUp(), Esc()});
  ASSERT_TRUE(RunCities(console));
  EXPECT_EQ(console.TextAt(4, 2, 30), "Editing - Air" + std::string(17, ' '));
  // The label and name take 14 columns, and the other 64 up to column 79 must be blank.
  EXPECT_EQ(console.TextAt(5, 2, 78), "City Name - Ab" + std::string(64, ' '));
  ExpectNothingWritten(save);
}

// Values from the file can be wider than their fields; the next faith's shorter
// ones must not stand beside what is left of them.
TEST(CityEditor, Paging_WipesWiderValuesOfTheFaithShownBefore) {
  SaveBuilder builder = SaveBuilder::Standard();
  // Level 120 needs three columns, and 32768 is shown as -32768, which needs six.
  builder.Building(1, 2, 120, 0).Building(1, 1, 1, 32768);
  builder.City(L::City(1), 1, {.followers = {32768, 0, 0, 0, 0}});
  OpenedSave save(builder);
  VirtualConsole console({PageDown(), Esc()});
  ASSERT_TRUE(RunCities(console));
  EXPECT_EQ(console.TextAt(13, 21, 4), "   1");
  EXPECT_EQ(console.TextAt(12, 35, 6), "     0");
  // The follower field starts at column 71, but a six-character number ending in column 74 starts
  // at 69, so the check starts there as well.
  EXPECT_EQ(console.TextAt(12, 69, 6), "     0");
  ExpectNothingWritten(save);
}

// Three Downs go from the first level row to City. Its stored 0 is raised to 1 without typing a
// digit, and no other byte changes.
TEST(CityEditor, CityLevelField_TakesNothingBelowOne) {
  SaveBuilder builder = SaveBuilder::Standard();
  builder.Byte(CityLevelPos(1), 0);
  OpenedSave save(builder);
  // The first Enter shows the lower bound and keeps the field; the second saves.
  VirtualConsole console({Down(), Down(), Down(), Enter(), Enter(), Key('Y')});
  ASSERT_TRUE(RunCities(console));
  EXPECT_EQ(save.Changed(), std::vector<FilePos>{CityLevelPos(1)});
  EXPECT_EQ(save.ByteNow(CityLevelPos(1)), 1);
}

// The 80 letters of the directory alone exceed the 78 columns available. The path is cut at the
// front and marked with dots, so the file name after the last slash stays readable.
TEST(CityEditor, LongSavePath_LosesItsFrontAndKeepsTheFileName) {
  OpenedSave save(SaveBuilder::Standard(), true, "/" + std::string(80, 'd') + "/game");
  VirtualConsole console({Esc()});
  EXPECT_TRUE(RunCities(console));
  const std::string title = console.TrimmedAt(3, 2, 78);
  EXPECT_TRUE(title.starts_with("Editing file - .../")) << title;
  EXPECT_TRUE(title.ends_with(save.Path().substr(save.Path().rfind('/')))) << title;
  // The column 80 glyph would be overwritten if the title ran too far.
  EXPECT_EQ(console.At(3, 80).glyph, 186);
}

// Every faith needs its one city record and its one group of building records.
struct MissingCase {
  const char* name;
  // The one byte that is overwritten in an otherwise complete standard save.
  FilePos position;
  int value;
};

class IncompleteCities : public ::testing::TestWithParam<MissingCase> {};

// The editor has to check all records before it draws a field. The single scripted key only
// dismisses the message; opening the editor would need more.
TEST_P(IncompleteCities, EditorDoesNotOpenAndWritesNothing) {
  SaveBuilder builder = SaveBuilder::Standard();
  builder.Byte(GetParam().position, GetParam().value);
  OpenedSave save(builder);
  VirtualConsole console({Key('Y')});
  ASSERT_TRUE(RunCities(console));
  // The message is 36 characters long and the other 44 columns of the row must be blank.
  EXPECT_EQ(console.TextAt(22, 1, 80),
            "City records not found in this file." + std::string(44, ' '));
  EXPECT_EQ(console.TextAt(23, 1, 25), "Press any key to continue");
  EXPECT_TRUE(console.ScriptUsedUp());
  ExpectNothingWritten(save);
}

// Giving the fourth city the code 2 breaks the rule twice: faith 2 then has two cities and faith 4
// none. The code 200 belongs to none of the eight faiths, so the faith that lost its record is
// left without one.
const MissingCase kMissingCases[] = {
    {"CityRecordMissing", L::City(3), 0},
    {"BuildingRecordMissing", L::BuildingRecord(10), 0},
    {"TwoCitiesClaimOneFaith", L::City(4) + 48, 2},
    {"CityFaithCodeOutOfRange", L::City(5) + 48, 200},
    {"BuildingGroupFaithCodeOutOfRange", L::BuildingRecord(17) + 12, 200},
};

INSTANTIATE_TEST_SUITE_P(Table, IncompleteCities, ::testing::ValuesIn(kMissingCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace savedit::test
