/*
 * Runs the listing, sorting and grid chooser of the save files against a game directory that the
 * test fills and a console that plays back scripted keys. The listing fills a shared name list,
 * the sort puts it in order and the chooser draws it, so tests of the grid call ListAndSort before
 * FileChooser. Results are read from return values, from the shared list and abort flag, and from
 * the text and highlight left on the console. A script must also hold a key for the pause that
 * follows the message about finding no files.
 */
#include "driver/save_chooser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>

#include "console/screen_keyboard.h"
#include "support/game_directory.h"
#include "support/special_files.h"
#include "support/virtual_console_gtest.h"

namespace savedit::test {
namespace {

// Two digits make name order equal number order up to 99, so after sorting file n is grid entry n.
std::string Numbered(int n) {
  char name[16];
  std::snprintf(name, sizeof name, "F%02d.SAV", n);
  return name;
}

std::vector<std::string> NumberedNames(int count) {
  std::vector<std::string> names;
  for (int n = 1; n <= count; ++n) names.push_back(Numbered(n));
  return names;
}

// Lists and sorts the save directory, as the main program does before choosing.
int ListAndSort(VirtualConsole& console) {
  // A count of 0 skips the sort, because the list may then still hold the names of an earlier
  // listing.
  int count = 0;
  EXPECT_TRUE(RunScreen(console, [&] {
    count = ListSaveFiles();
    if (count > 0) SortFileNames();
  }));
  return count;
}

// Where the chooser's grid puts entry i.
int RowOf(int entry) {
  // A column holds 18 entries in rows 2 to 19: entry 18 is in row 19, entry 19 starts the right
  // column in row 2.
  return entry <= 18 ? entry + 1 : entry - 17;
}
int ColumnOf(int entry) {
  return entry <= 18 ? 5 : 46;
}

// Directories, FIFOs and symbolic links are what only a real file system shows;
// Windows has no FIFO in a directory, and a symbolic link only for some.
TEST(ListSaveFiles, ListsOnlyVisibleRegularFiles) {
  GameDirectory game({.storage = Storage::kOnDisk});
  game.AddFiles({"B.SAV", "A.SAV", ".hidden"});
  std::filesystem::create_directory(game.PathOf("SUBDIR"));
  if (PlatformHasFifos()) MakeFifo(game.PathOf("PIPE"));
  std::vector<std::string> expected{"A.SAV", "B.SAV"};
  // A link to a regular file is listed too. Its name sorts after B.SAV, so appending it keeps the
  // expected list in order.
  if (MakeSymbolicLink("A.SAV", game.PathOf("LINK.SAV"))) expected.push_back("LINK.SAV");

  VirtualConsole console;
  EXPECT_EQ(ListAndSort(console), static_cast<int>(expected.size()));
  EXPECT_EQ(FileList(), expected);
  EXPECT_EQ(SaveDirectory(), game.Expected());
  EXPECT_EQ(FileListDirectory(), game.Expected());
  EXPECT_EQ(console.TextAt(22, 5, 20), "Searching for files.");
}

// The directory gives its names in an order of its own, not sorted.
TEST(ListSaveFiles, TakesTheFirstThirtySixTheDirectoryReports) {
  GameDirectory game;
  std::vector<std::string> directoryOrder = NumberedNames(40);
  // With names added in ascending order, a listing that sorted them itself would pass as well. The
  // fixed seed repeats the same order on each run.
  std::shuffle(directoryOrder.begin(), directoryOrder.end(), std::mt19937(36));
  game.AddFiles(directoryOrder);
  directoryOrder.resize(36);

  VirtualConsole console;
  EXPECT_TRUE(RunScreen(console, [] { EXPECT_EQ(ListSaveFiles(), 36); }));
  EXPECT_EQ(FileList(), directoryOrder);
}

// The list outlives a listing, so callers must go by the returned 0: FileList still gives the
// earlier names. Down() answers the pause, for which any key will do.
TEST(ListSaveFiles, AnEmptyDirectoryIsToldAndTheListKeepsWhatItHeld) {
  GameDirectory game;
  game.AddFile("OLD.SAV");
  VirtualConsole first;
  ASSERT_EQ(ListAndSort(first), 1);
  game.Remove("OLD.SAV");

  VirtualConsole console({Down()});
  EXPECT_TRUE(RunScreen(console, [] { EXPECT_EQ(ListSaveFiles(), 0); }));
  const std::string message = "I could find no files in " + game.Expected();
  EXPECT_EQ(console.TextAt(22, 5, static_cast<int>(message.size())), message);
  EXPECT_EQ(console.TextAt(23, 5, 25), "Press any key to continue");
  EXPECT_EQ(FileList(), std::vector<std::string>{"OLD.SAV"});
}

// A missing directory ends as an empty one does, with 0 and a pause, which Enter answers here.
TEST(ListSaveFiles, NoSaveDirectoryAtAllFindsNoFiles) {
  GameDirectory game({.saveSubdirectory = ""});
  VirtualConsole console({Enter()});
  EXPECT_TRUE(RunScreen(console, [] { EXPECT_EQ(ListSaveFiles(), 0); }));
  EXPECT_EQ(SaveDirectory(), game.Expected());
  EXPECT_TRUE(FileList().empty());
}

struct CaseFallback {
  std::vector<std::string> subdirectories;
  // Not necessarily one of the subdirectories: without a single match it is the default, SAVEGAME.
  std::string used;
};

class SaveDirectoryCase : public ::testing::TestWithParam<CaseFallback> {};

// On a real file system, where names differ in case only where it is case-sensitive.
TEST_P(SaveDirectoryCase, FallsBackOnlyToTheOneDirectoryNamedSoInAnotherCase) {
  GameDirectory game({.storage = Storage::kOnDisk, .saveSubdirectory = ""});
  for (const std::string& name : GetParam().subdirectories) game.AddDirectory(name);
  // Where case is ignored, "SaveGame" and "savegame" make one directory instead of two, so fewer
  // entries than names means that the case cannot be set up.
  const auto made = std::distance(std::filesystem::directory_iterator(game.Root()), {});
  if (made < static_cast<std::ptrdiff_t>(GetParam().subdirectories.size())) {
    GTEST_SKIP() << "the file system ignores case: the names are one directory";
  }
  VirtualConsole console({Enter()});
  EXPECT_TRUE(RunScreen(console, [] { ListSaveFiles(); }));
  EXPECT_EQ(SaveDirectory(), game.Expected(GetParam().used));
}

// A single match in another case is taken, and the exact name wins over others. Two inexact
// matches are ambiguous and leave the default, and SAVEGAMES differs in more than case.
INSTANTIATE_TEST_SUITE_P(Table, SaveDirectoryCase,
                         ::testing::Values(CaseFallback{{"SaveGame"}, "SaveGame"},
                                           CaseFallback{{"SAVEGAME", "savegame"}, "SAVEGAME"},
                                           CaseFallback{{"SaveGame", "savegame"}, "SAVEGAME"},
                                           CaseFallback{{"SAVEGAMES"}, "SAVEGAME"}));

// As a signed byte \xE9 would be negative and come first. "A" precedes "A.SAV" as its beginning,
// "A.SAV" precedes "AB.SAV" because a full stop sorts below B, and "a.sav" follows "Z" because
// case is not folded.
TEST(SortFileNames, ComparesUnsignedBytesWithTheShorterNameFirst) {
  GameDirectory game;
  game.AddFiles({"a.sav", "\xE9.SAV", "B.SAV", "AB.SAV", "A.SAV", "A", "Z"});
  VirtualConsole console;
  ListAndSort(console);
  EXPECT_EQ(FileList(),
            (std::vector<std::string>{"A", "A.SAV", "AB.SAV", "B.SAV", "Z", "a.sav", "\xE9.SAV"}));
}

struct ArrowCase {
  const char* name;
  int count;
  std::vector<KeyText> keys;
  int chosen;
};

// GoogleTest prints a parameter through this operator, so messages show the case's name instead of
// raw bytes.
std::ostream& operator<<(std::ostream& out, const ArrowCase& c) {
  return out << c.name;
}

std::vector<KeyText> Times(int n, const KeyText& key) {
  return std::vector<KeyText>(n, key);
}

class ChooserArrows : public ::testing::TestWithParam<ArrowCase> {};

// Right adds 18 and Left takes 18 away, both stopping at the ends: with 20 files, 5 + 18 = 23
// becomes 20 and 5 - 18 becomes 1. Up and Down move by one and wrap, so Up on 1 gives 20.
TEST_P(ChooserArrows, MoveTheHighlightByTheGridRules) {
  const ArrowCase& c = GetParam();
  GameDirectory game;
  game.AddFiles(NumberedNames(c.count));
  VirtualConsole console(Keys({c.keys, {Enter()}}));
  ASSERT_EQ(ListAndSort(console), c.count);
  std::string chosen;
  ASSERT_TRUE(RunScreen(console, [&] { chosen = FileChooser(); }));
  EXPECT_EQ(chosen, Numbered(c.chosen));
  EXPECT_FALSE(AbortFlag());
  // Every entry is checked, not just the chosen one, because a move must also clear the highlight
  // it leaves behind.
  for (int entry = 1; entry <= c.count; ++entry) {
    EXPECT_EQ(console.IsHighlighted(RowOf(entry), ColumnOf(entry)), entry == c.chosen) << entry;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, ChooserArrows,
    ::testing::Values(
        ArrowCase{"OneFileStaysPut", 1, {Up(), Down(), Left(), Right(), PageDown()}, 1},
        ArrowCase{"RightOnFiveStopsAtTheLast", 20, Keys({Times(4, Down()), {Right()}}), 20},
        ArrowCase{"RightOnTwoGoesToTwenty", 20, {Down(), Right()}, 20},
        ArrowCase{"LeftOnTwentyGoesToTwo", 20, {Up(), Left()}, 2},
        ArrowCase{"LeftOnFiveStopsAtTheFirst", 20, Keys({Times(4, Down()), {Left()}}), 1},
        ArrowCase{"UpOnTheFirstWrapsToTheLast", 20, {Up()}, 20},
        ArrowCase{"DownOnTheLastWrapsToTheFirst", 20, {Up(), Down()}, 1},
        ArrowCase{"RightOnEighteenGoesToThirtySix", 36, Keys({Times(17, Down()), {Right()}}), 36},
        ArrowCase{"LeftOnNineteenGoesToOne", 36, {Right(), Left()}, 1},
        ArrowCase{"OtherKeysChangeNothing",
                  20,
                  {Key('b'), Key(' '), ExtendedKey(71), PageUp(), Down()},
                  2}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FileChooser, ShowsTheGridAndItsHelpLines) {
  GameDirectory game;
  game.AddFiles(NumberedNames(20));
  VirtualConsole console({Enter()});
  ListAndSort(console);
  ASSERT_TRUE(RunScreen(console, [] { FileChooser(); }));
  EXPECT_EQ(console.TextAt(2, 5, 8), "F01.SAV ");
  EXPECT_EQ(console.TextAt(19, 5, 8), "F18.SAV ");
  EXPECT_EQ(console.TextAt(2, 46, 8), "F19.SAV ");
  EXPECT_EQ(console.TextAt(3, 46, 8), "F20.SAV ");
  // Entry 21 would stand here; with 20 files its place stays blank.
  EXPECT_EQ(console.TextAt(4, 46, 8), "        ");
  EXPECT_EQ(console.Row(22).substr(0, 51), "Use up, down, right, or left arrows to hilite file.");
  EXPECT_EQ(console.Row(23).substr(0, 41), "Press <Enter> to select or <ESC> to exit.");
}

// The "x" must be ignored, and the start value "unset" shows that the empty name really came from
// FileChooser.
TEST(FileChooser, EscLeavesWithTheAbortFlagAndNoName) {
  GameDirectory game;
  game.AddFiles({"A.SAV"});
  VirtualConsole console({Key('x'), Esc()});
  ListAndSort(console);
  std::string chosen = "unset";
  ASSERT_TRUE(RunScreen(console, [&] { chosen = FileChooser(); }));
  EXPECT_EQ(chosen, "");
  EXPECT_TRUE(AbortFlag());
}

// A terminal would obey these bytes: the escape sequence clears the screen, 0x07 rings the bell
// and 0x0D returns to the left edge. Each must take up one cell instead.
TEST(FileChooser, NamesWithControlBytesAreDrawnAsGlyphsInTheirPlace) {
  GameDirectory game;
  const std::string hostile = "A\x1B[2J\x07\x0D.SAV";
  const std::string longName = "B" + std::string(60, 'x');
  game.AddFiles({hostile, longName, "C.SAV", "D\xC3\xA9.SAV"});
  // Sixteen more names make 20 entries, so row 3 gets a right neighbour and the long name has only
  // columns 5 to 45.
  for (int n = 1; n <= 16; ++n) game.AddFile("E" + Numbered(n));
  VirtualConsole console({Enter()});
  ASSERT_EQ(ListAndSort(console), 20);
  ASSERT_TRUE(RunScreen(console, [] { FileChooser(); }));

  EXPECT_EQ(console.TextAt(2, 5, static_cast<int>(hostile.size())), hostile);
  EXPECT_EQ(console.TextAt(4, 5, 8), "C.SAV   ");
  EXPECT_EQ(console.TextAt(5, 5, 7), "D\x82.SAV ");  // é as its code page 437 byte
  // The long name keeps to its room: the right column and the frame stay whole.
  EXPECT_EQ(console.TextAt(3, 5, 41), "B" + std::string(19, 'x') + ".." + std::string(19, 'x'));
  for (int row = 2; row <= 20; ++row) {
    EXPECT_EQ(console.TextAt(row, 1, 1), "\xBA") << row;
    EXPECT_EQ(console.TextAt(row, 80, 1), "\xBA") << row;
  }
  EXPECT_EQ(console.TextAt(2, 46, 9), "EF15.SAV ");
}

// Rows 2 and 3 have a right neighbour (entries 19 and 20), row 4 none.
TEST(FileChooser, LongNamesUseTheirRowAndAreShortenedInTheMiddle) {
  GameDirectory game;
  const std::string alone = "Campaign against the Dark Elves - turn 102.SAV";
  game.AddFiles({"Campaign against the Dark Elves - turn 100.SAV",
                 "Campaign against the Dark Elves - turn 101.SAV", alone,
                 "Campaign" + std::string(80, '-') + "last.SAV"});
  for (int n = 1; n <= 16; ++n) game.AddFile("Z" + Numbered(n));
  VirtualConsole console({Enter()});
  ASSERT_EQ(ListAndSort(console), 20);
  // The expected rows rest on this order. The name with dashes comes fourth because a space sorts
  // below a dash.
  ASSERT_EQ(FileList()[2], alone);
  ASSERT_TRUE(RunScreen(console, [] { FileChooser(); }));

  struct Shown {
    int row;
    std::string text;
    int end;  // the last column of the name
  };
  // The room is 41 cells beside a neighbour and 75 without one. Two go to the dots and the front
  // gets the odd one of the rest: 39 splits into 20 and 19, 73 into 37 and 36. Row 4 fits with its
  // 46 characters.
  const Shown expected[] = {
      {2, "Campaign against the..lves - turn 100.SAV", 45},
      {3, "Campaign against the..lves - turn 101.SAV", 45},
      {4, alone, 50},
      {5, "Campaign" + std::string(29, '-') + ".." + std::string(28, '-') + "last.SAV", 79},
  };
  for (const Shown& name : expected) {
    EXPECT_TRUE(Shows(console, name.row, 5, name.text));
    EXPECT_EQ(5 + static_cast<int>(name.text.size()) - 1, name.end) << name.row;
  }
  EXPECT_TRUE(Shows(console, 2, 46, "ZF15.SAV"));
  EXPECT_TRUE(Shows(console, 3, 46, "ZF16.SAV"));
  // The highlight covers what is shown, up to the neighbour.
  EXPECT_TRUE(console.IsHighlighted(2, 5));
  EXPECT_TRUE(console.IsHighlighted(2, 45));
  EXPECT_FALSE(console.IsHighlighted(2, 46));
}

// Columns 5 to 79 hold exactly 75 characters, with the frame in column 80. The second name has 76
// and is cut to its first 37, two dots and its last 36.
TEST(FileChooser, AWholeNameWithoutNeighbourMayRunToTheFrame) {
  GameDirectory game;
  const std::string name = std::string(75, 'n');
  game.AddFiles({name, name + "o"});
  VirtualConsole console({Down(), Enter()});
  ASSERT_EQ(ListAndSort(console), 2);
  ASSERT_TRUE(RunScreen(console, [] { FileChooser(); }));
  EXPECT_TRUE(Shows(console, 2, 5, name + "\xBA"));
  EXPECT_TRUE(Shows(console, 3, 5, std::string(37, 'n') + ".." + std::string(35, 'n') + "o\xBA"));
  EXPECT_TRUE(console.IsHighlighted(3, 79));
}

// The root alone has 86 characters, more than the 76 cells from column 5 to the right edge. The
// cut falls before a slash, so the directory names that remain are whole.
TEST(ListSaveFiles, ALongDirectoryLosesItsFrontInTheMessage) {
  GameDirectory game({.saveSubdirectory = "", .root = "/" + std::string(80, 'd') + "/game"});
  VirtualConsole console({Enter()});
  EXPECT_TRUE(RunScreen(console, [] { EXPECT_EQ(ListSaveFiles(), 0); }));
  const std::string row = console.TrimmedAt(22, 5, 76);
  EXPECT_TRUE(row.starts_with("I could find no files in .../")) << row;
  EXPECT_TRUE(row.ends_with("/SAVEGAME/")) << row;
}

}  // namespace
}  // namespace savedit::test
