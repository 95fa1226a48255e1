/*
 * Checks the search for a carried artifact and the screens that pick and replace it. The finder
 * tests call FindArtifact directly to pin down its byte rules. The menu tests first look up a
 * character, whose position the editor then searches from, and go on through pick list,
 * replacement screen and save question. Catalog entries, the places in the pick list, and artifact
 * numbers, the values kept in the file, are different counts that ArtifactCode and EntryOf
 * convert. OpenedSave reports writes and changed positions separately, so rewriting a byte with
 * its old value can be told from leaving it alone.
 */
#include "editors/artifact_editor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "catalogs/name_catalogs.h"
#include "console/screen_keyboard.h"
#include "editors/character_lookup.h"
#include "save_builder/save_builder.h"
#include "support/opened_save.h"
#include "support/virtual_console_gtest.h"

namespace savedit::test {
namespace {

constexpr FilePos kAt = 100001;  // the character's name

// The catalog entry of an artifact number.
int EntryOf(int number) {
  for (int k = 1; k <= kArtifacts; ++k) {
    if (ArtifactCode(k) == number) return k;
  }
  // The failure is recorded without ending the test; 1 is a valid entry, so the caller can carry
  // on with it.
  ADD_FAILURE() << "no entry for artifact " << number;
  return 1;
}

// A cell of the grid: the name padded to 23 characters.
std::string Cell(int k) {
  // Names must not exceed 23 characters: the unsigned difference would wrap round and the string
  // constructor would throw.
  return ArtifactName(k) + std::string(23 - ArtifactName(k).size(), ' ');
}

class ArtifactEditor : public ::testing::Test {
 protected:
  // GoogleTest evaluates the parameter tables before this runs, so they hold plain numbers, and
  // the test bodies make the catalog calls such as EntryOf.
  static void SetUpTestSuite() { BuildCatalogs(); }
};

// One placed entry, at window position b (P = kAt + b - 1).
struct Placed {
  FilePos b;
  int number;
  bool marked;
  // An unmarked entry counts only if this byte is neither 0 nor 255. For a marked one it does not
  // matter.
  int byteAt8 = 1;
};
// One byte set after the entries are placed, to break or stretch a single rule.
struct Poke {
  FilePos offset;  // from the first entry's P
  int value;
};

struct FinderCase {
  const char* label;
  std::vector<Placed> entries;
  std::vector<Poke> pokes;
  int chosenNumber;
  int hits;
  // Compared only when hits is above 0.
  FilePos firstB;
};

class ArtifactFinder : public ArtifactEditor, public ::testing::WithParamInterface<FinderCase> {};

// An unmarked entry counts when P + 1 to P + 7 and P + 9 to P + 14 are zero and P + 8 is neither 0
// nor 255, and the search then goes on. A marked entry ends the search with one hit, whatever was
// counted before: unmarked ones at 10 and 50 and a marked one at 300 give 1 hit, at 300.
TEST_P(ArtifactFinder, CountsEntriesAndStopsAtAMarkedOne) {
  const FinderCase& c = GetParam();
  SaveBuilder save = SaveBuilder::Standard();
  for (const Placed& e : c.entries)
    save.ArtifactEntry(kAt + e.b - 1, e.number, e.marked, e.byteAt8);
  // The pokes must come after the entries, since ArtifactEntry would otherwise put its own byte
  // back at P + 8.
  for (const Poke& poke : c.pokes)
    save.Byte(kAt + c.entries.front().b - 1 + poke.offset, poke.value);
  OpenedSave opened(save);
  const ArtifactSearch found = FindArtifact(kAt, EntryOf(c.chosenNumber));
  EXPECT_EQ(found.hits, c.hits);
  if (c.hits > 0) {
    EXPECT_EQ(found.firstPosition, kAt + c.firstB - 1);
  }
}

// The window is 2000 positions long: b = 2000 is position 102000 and still examined, b = 2001 is
// not. The byte at P is the artifact number plus 160, so 7 is stored as 167 and 95 as 255.
INSTANTIATE_TEST_SUITE_P(
    Table, ArtifactFinder,
    ::testing::Values(
        FinderCase{"OneUnmarkedEntry", {{100, 7, false}}, {}, 7, 1, 100},
        FinderCase{"MarkedBeatsEarlierUnmarked",
                   {{10, 7, false}, {50, 7, false}, {300, 7, true}},
                   {},
                   7,
                   1,
                   300},
        FinderCase{"TwoUnmarkedEntries", {{10, 7, false}, {50, 7, false}}, {}, 7, 2, 10},
        FinderCase{"ZeroAtP8IsNoEntry", {{100, 7, false, 0}}, {}, 7, 0, 0},
        FinderCase{"255AtP8IsNoEntry", {{100, 7, false, 255}}, {}, 7, 0, 0},
        FinderCase{"NonZeroAtP1SpoilsAnUnmarkedEntry", {{100, 7, false}}, {{1, 9}}, 7, 0, 0},
        FinderCase{"NonZeroAtP7SpoilsAnUnmarkedEntry", {{100, 7, false}}, {{7, 9}}, 7, 0, 0},
        FinderCase{"NonZeroAtP9SpoilsAnUnmarkedEntry", {{100, 7, false}}, {{9, 9}}, 7, 0, 0},
        FinderCase{"NonZeroAtP14SpoilsAnUnmarkedEntry", {{100, 7, false}}, {{14, 9}}, 7, 0, 0},
        FinderCase{"P15ToP17AreNotLookedAt", {{100, 7, false}}, {{15, 9}, {17, 9}}, 7, 1, 100},
        FinderCase{
            "MarkedNeedsNothingOfItsOtherBytes", {{100, 7, true}}, {{3, 9}, {8, 0}}, 7, 1, 100},
        FinderCase{"OtherArtifactsDoNotCount", {{100, 8, true}}, {}, 7, 0, 0},
        FinderCase{"Number95IsStoredAs255", {{100, 95, false}}, {}, 95, 1, 100},
        FinderCase{"MatchAtTheLastPositionIsExamined", {{2000, 7, true}}, {}, 7, 1, 2000},
        FinderCase{"MatchOnePastTheWindowIsNot", {{2001, 7, true}}, {}, 7, 0, 0}),
    [](const auto& info) { return std::string(info.param.label); });

// The entry's last bytes lie past the end of the file and read as 0.
TEST_F(ArtifactEditor, Finder_ReadsPastTheEndOfTheFileAsZero) {
  // P + 8 falls on kLength itself, so P + 9 to P + 14, which must be zero for an unmarked entry,
  // lie beyond it.
  constexpr FilePos kP = StandardLayout::kLength - 8;
  SaveBuilder save = SaveBuilder::Standard();
  save.Byte(kP, 7 + 160).Byte(kP + 8, 1);
  OpenedSave opened(save);
  const ArtifactSearch found = FindArtifact(StandardLayout::kLength - 100, EntryOf(7));
  EXPECT_EQ(found.hits, 1);
  EXPECT_EQ(found.firstPosition, kP);
}

// What the main menu's "Edit Artifacts" entry runs.
void EditArtifactsEntry() {
  LookUpCharacter();
  // Zero means that the lookup ended without a character, which leaves the editor no position to
  // search from.
  if (CurrentCharacter() != 0) EditArtifacts();
}

// The name and the first Enter serve the character lookup; the keys after them reach the pick
// list.
std::vector<KeyText> RolandThen(std::vector<KeyText> keys) {
  return Keys({Typed("Roland"), {Enter()}, keys});
}

// Entries are placed relative to Roland's name: b = 200 lies at 100001 + 199 = 100200, the offset
// the replacement screen shows.
SaveBuilder RolandCarrying(std::vector<Placed> entries) {
  SaveBuilder save = SaveBuilder::Standard();
  save.Character(kAt, {.name = "Roland"});
  for (const Placed& e : entries) save.ArtifactEntry(kAt + e.b - 1, e.number, e.marked, e.byteAt8);
  return save;
}

bool CellHighlighted(const VirtualConsole& console, int row, int column, int length) {
  for (int c = column; c < column + length; ++c) {
    if (!console.IsHighlighted(row, c)) return false;
  }
  return true;
}

// The range takes in both columns, 5 to 27 and 45 to 67. When the count equals the length of the
// one name known to be highlighted, no padding and no other entry is highlighted.
int HighlightedGridCells(const VirtualConsole& console) {
  int count = 0;
  for (int row = 6; row <= 17; ++row) {
    for (int column = 5; column <= 67; ++column) count += console.IsHighlighted(row, column);
  }
  return count;
}

// A page holds 24 entries, 12 down the left column and then 12 down the right. Esc here leaves the
// abort flag cleared, whereas Esc on the replacement screen leaves it set.
TEST_F(ArtifactEditor, PickList_OpensOnPageOneAndEscLeavesWithTheFlagCleared) {
  OpenedSave opened(RolandCarrying({{200, 7, true}}));
  VirtualConsole console(RolandThen({Esc()}));
  ASSERT_TRUE(RunScreen(console, EditArtifactsEntry));
  EXPECT_TRUE(console.ScriptUsedUp());
  EXPECT_EQ(console.TextAt(2, 3, 12 + static_cast<int>(opened.Path().size())),
            "Active File " + opened.Path());
  EXPECT_EQ(console.TextAt(3, 3, 23), "Active Character Roland");
  EXPECT_EQ(console.TextAt(6, 5, 23), Cell(1));
  EXPECT_TRUE(CellHighlighted(console, 6, 5, static_cast<int>(ArtifactName(1).size())));
  EXPECT_EQ(HighlightedGridCells(console), static_cast<int>(ArtifactName(1).size()));
  EXPECT_EQ(console.TextAt(17, 5, 23), Cell(12));
  EXPECT_EQ(console.TextAt(6, 45, 23), Cell(13));
  EXPECT_EQ(console.TextAt(17, 45, 23), Cell(24));
  EXPECT_EQ(console.TextAt(19, 3, 19), std::string(19, ' '));
  EXPECT_EQ(console.TextAt(22, 1, 32), "Use arrow keys to hilite choice.");
  EXPECT_EQ(console.TextAt(23, 1, 41), "Press <Enter> to select or <ESC> to exit.");
  EXPECT_FALSE(AbortFlag());
  EXPECT_TRUE(opened.Writes().empty());
}

struct MoveCase {
  const char* label;
  std::vector<KeyText> keys;
  int entry;
  int row;
  int column;
};

class ArtifactMoves : public ArtifactEditor, public ::testing::WithParamInterface<MoveCase> {};

// Left and Right move by 12 and wrap at 95: 5 - 12 + 95 = 88, and 90 + 12 - 95 = 7. The place
// follows from (entry - 1) % 24: for 88 that is 15, the fourth cell of the right column, so row 9,
// column 45.
TEST_P(ArtifactMoves, ArrowsMoveTheHighlightThroughTheGrid) {
  const MoveCase& c = GetParam();
  OpenedSave opened(SaveBuilder::Standard());
  VirtualConsole console(Keys({c.keys, {Enter()}}));
  int chosen = 0;
  ASSERT_TRUE(RunScreen(console, [&] { chosen = ChooseArtifact(); }));
  EXPECT_TRUE(console.ScriptUsedUp());
  EXPECT_EQ(chosen, c.entry);
  EXPECT_FALSE(AbortFlag());
  const int length = static_cast<int>(ArtifactName(c.entry).size());
  EXPECT_EQ(console.TextAt(c.row, c.column, length), ArtifactName(c.entry));
  EXPECT_TRUE(CellHighlighted(console, c.row, c.column, length));
  EXPECT_EQ(HighlightedGridCells(console), length);
}

std::vector<KeyText> Repeated(const KeyText& key, int times) {
  return std::vector<KeyText>(static_cast<std::size_t>(times), key);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ArtifactMoves,
    ::testing::Values(MoveCase{"UpOn1Gives95", {Up()}, 95, 16, 45},
                      MoveCase{"DownOn95Gives1", {Up(), Down()}, 1, 6, 5},
                      MoveCase{"LeftOn5Gives88", Keys({Repeated(Down(), 4), {Left()}}), 88, 9, 45},
                      MoveCase{"RightOn90Gives7", Keys({Repeated(Up(), 6), {Right()}}), 7, 12, 5},
                      MoveCase{"RightOn1Gives13InTheSecondColumn", {Right()}, 13, 6, 45},
                      MoveCase{"Entry25OpensPage2", {Right(), Right()}, 25, 6, 5},
                      MoveCase{"LettersAndOtherKeysAreIgnored",
                               {Key('j'), Key('s'), PageDown(), Key(' '), Down()},
                               2,
                               7,
                               5}),
    [](const auto& info) { return std::string(info.param.label); });

// Three pages take 72 of the 95 entries. The fourth holds 73 to 95, so its 24th cell has no entry.
TEST_F(ArtifactEditor, PickList_LastPageEndsWithABlankCell) {
  OpenedSave opened(SaveBuilder::Standard());
  VirtualConsole console({Up(), Enter()});
  ASSERT_TRUE(RunScreen(console, [] { ChooseArtifact(); }));
  EXPECT_EQ(console.TextAt(6, 5, 23), Cell(73));
  EXPECT_EQ(console.TextAt(17, 45, 23), std::string(23, ' '));
}

TEST_F(ArtifactEditor, ReplacementScreen_OpensOnTheFoundArtifactAndEscWritesNothing) {
  OpenedSave opened(RolandCarrying({{200, 1, false}}));  // "Thunderblade*"
  const int found = EntryOf(1);
  // Up three times from entry 1 goes through 95 and 94 to 93, so the script picks this artifact
  // only while the catalog keeps it there.
  ASSERT_EQ(found, 93);
  VirtualConsole console(RolandThen(Keys({Repeated(Up(), 3), {Enter(), Down(), Esc()}})));
  ASSERT_TRUE(RunScreen(console, EditArtifactsEntry));
  EXPECT_TRUE(console.ScriptUsedUp());
  EXPECT_EQ(console.TextAt(4, 3, 14), "Offset  100200");
  EXPECT_EQ(console.TextAt(19, 3, 19), "* Greater Artifacts");
  EXPECT_EQ(console.Row(22).substr(0, 21), "Thunderblade* found! ");
  EXPECT_EQ(console.TextAt(23, 1, 32), "Use arrow keys to hilite choice.");
  EXPECT_EQ(console.TextAt(24, 1, 41), "Press <Enter> to change or <ESC> to exit.");
  // The grid opens on the found entry 93, so one Down gives 94: (94 - 1) % 24 = 21, which is row
  // 15 of the right column.
  EXPECT_TRUE(CellHighlighted(console, 15, 45, static_cast<int>(ArtifactName(94).size())));
  EXPECT_TRUE(AbortFlag());
  EXPECT_TRUE(opened.Writes().empty());
  EXPECT_TRUE(opened.Changed().empty());
}

// Only the byte at P is written, with the new number plus 160; the rest of the entry stays. A
// lower-case "y" also counts as yes.
TEST_F(ArtifactEditor, Replacement_WritesTheOneByteOfTheNewArtifact) {
  OpenedSave opened(RolandCarrying({{200, ArtifactCode(1), false}}));
  VirtualConsole console(RolandThen({Enter(), Down(), Enter(), Key('y')}));
  ASSERT_TRUE(RunScreen(console, EditArtifactsEntry));
  EXPECT_TRUE(console.ScriptUsedUp());
  const FilePos p = kAt + 199;
  const int replacement = ArtifactCode(2) + 160;
  EXPECT_EQ(console.TextAt(22, 1, 37), "Do you want to save the change? (Y/N)");
  EXPECT_EQ(opened.Writes(), (std::vector<ByteWrite>{{p, replacement}}));
  EXPECT_EQ(opened.Changed(), std::vector<FilePos>{p});
  EXPECT_EQ(opened.ByteNow(p), replacement);
}

struct AnswerCase {
  const char* label;
  std::vector<KeyText> keys;
  // Counts writes, not changes: a byte rewritten with its old value counts here although the
  // contents stay the same.
  std::size_t writes;
};

class ArtifactAnswers : public ArtifactEditor, public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(ArtifactAnswers, LeaveTheFileAsItWas) {
  OpenedSave opened(RolandCarrying({{200, ArtifactCode(1), true}}));
  VirtualConsole console(RolandThen(Keys({{Enter()}, GetParam().keys})));
  ASSERT_TRUE(RunScreen(console, EditArtifactsEntry));
  EXPECT_TRUE(console.ScriptUsedUp());
  EXPECT_EQ(opened.Writes().size(), GetParam().writes);
  EXPECT_TRUE(opened.Changed().empty());
}

// Esc does not answer the save question, so AnswerNo still needs its N. In the last row Enter at
// once takes the artifact already there, and Y writes its byte again.
INSTANTIATE_TEST_SUITE_P(
    Table, ArtifactAnswers,
    ::testing::Values(AnswerCase{"AnswerNo", {Down(), Enter(), Esc(), Key('N')}, 0},
                      AnswerCase{"EscOnTheReplacementScreen", {Down(), Esc()}, 0},
                      AnswerCase{"SameArtifactWritesTheSameByteAgain", {Enter(), Key('Y')}, 1}),
    [](const auto& info) { return std::string(info.param.label); });

// The user picks entry 1, "Amulet of Chance", artifact number 88.
struct MessageCase {
  const char* label;
  std::vector<Placed> entries;
  std::string message;
};

class ArtifactMessages : public ArtifactEditor,
                         public ::testing::WithParamInterface<MessageCase> {};

// After the pick the editor stops with a message and never reaches the save question. Up serves as
// the key for the pause.
TEST_P(ArtifactMessages, TellTheUserAndWriteNothing) {
  const MessageCase& c = GetParam();
  OpenedSave opened(RolandCarrying(c.entries));
  VirtualConsole console(RolandThen({Enter(), Up()}));  // pick entry 1, then the pause
  ASSERT_TRUE(RunScreen(console, EditArtifactsEntry));
  EXPECT_TRUE(console.ScriptUsedUp());
  EXPECT_EQ(console.TextAt(21, 1, static_cast<int>(c.message.size())), c.message);
  EXPECT_EQ(console.TextAt(22, 1, 25), "Press any key to continue");
  EXPECT_TRUE(opened.Writes().empty());
  EXPECT_TRUE(opened.Changed().empty());
}

// The first save holds only artifact 7, so the search for 88 has 0 hits. The second has 2 unmarked
// hits and no marked one to decide between them, so no location is chosen.
INSTANTIATE_TEST_SUITE_P(
    Table, ArtifactMessages,
    ::testing::Values(MessageCase{"NoEntry", {{200, 7, false}}, "Cannot find artifact."},
                      MessageCase{"TwoUnmarkedEntries",
                                  {{200, 88, false}, {400, 88, false}},
                                  "Cannot resolve location."}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace savedit::test
