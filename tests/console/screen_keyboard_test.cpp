/*
 * Checks the drawing and key-waiting functions against a virtual console of 25 rows by 80 columns,
 * whose text and colours can be read back cell by cell. Tests that draw directly hold a
 * ScopedConsole for their own scope. Tests that wait for keys give the console a script and run
 * the code through RunScreen, asserting its result before they look at the outcome. Old text,
 * colours and the abort flag are often set up first, so that a function that fails to clear them
 * is noticed.
 */
#include "console/screen_keyboard.h"

#include <gtest/gtest.h>

#include "support/scoped_use.h"
#include "support/virtual_console_gtest.h"

namespace savedit::test {
namespace {

// The glyph comes as its number, so one above 127, such as 205, needs the cast to char to compare
// equal to the byte in a cell.
std::string Repeated(int times, int glyph) {
  return std::string(static_cast<std::size_t>(times), static_cast<char>(glyph));
}

TEST(DrawScreenFrame, LeavesTheEmptyFrameAndABlankPromptArea) {
  VirtualConsole console;
  const ScopedConsole inUse(console);
  PrintAt(5, 10, "left over");
  PrintAt(24, 1, "left over");
  // Highlight is left on here, so the colour loop below fails unless DrawScreenFrame goes to the
  // normal colours itself.
  SetTextColours(HighlightColours);
  DrawScreenFrame();

  EXPECT_EQ(console.Row(1), "\xC9" + Repeated(78, 205) + "\xBB");
  EXPECT_EQ(console.Row(21), "\xC8" + Repeated(78, 205) + "\xBC");
  for (int row = 2; row <= 20; ++row) {
    EXPECT_EQ(console.Row(row), "\xBA" + std::string(78, ' ') + "\xBA") << "row " << row;
  }
  for (int row = 22; row <= 25; ++row) EXPECT_EQ(console.Row(row), std::string(80, ' '));
  for (int row = 1; row <= 25; ++row) {
    for (int column = 1; column <= 80; ++column) {
      // ASSERT stops at the first wrong cell; EXPECT could report up to 2000 of them.
      ASSERT_EQ(console.At(row, column).foreground, 7) << row << "," << column;
    }
  }
}

TEST(ClearPromptLines, BlanksRowsTwentyTwoToTwentyFiveWithoutTouchingTheFrame) {
  VirtualConsole console;
  const ScopedConsole inUse(console);
  DrawScreenFrame();
  PrintAt(2, 2, "title");
  for (int row = 22; row <= 25; ++row) PrintAt(row, 1, std::string(80, 'x'));
  ClearPromptLines();
  for (int row = 22; row <= 25; ++row) EXPECT_EQ(console.Row(row), std::string(80, ' '));
  EXPECT_EQ(console.TextAt(2, 2, 5), "title");
  // The frame's last corner is the cell just before row 22, so clearing that starts one cell early
  // shows here.
  EXPECT_EQ(console.TextAt(21, 80, 1), "\xBC");
}

TEST(PrintHighlighted, DrawsInHighlightAndGoesBackToNormal) {
  VirtualConsole console;
  const ScopedConsole inUse(console);
  PrintHighlighted(3, 4, "Exit");
  EXPECT_TRUE(console.IsHighlighted(3, 4));
  // "Exit" covers columns 4 to 7, so its first and last cells are checked.
  EXPECT_TRUE(console.IsHighlighted(3, 7));
  PrintAt(3, 9, "next");
  EXPECT_FALSE(console.IsHighlighted(3, 9));
  PrintAt(3, 4, "Exit");
  EXPECT_FALSE(console.IsHighlighted(3, 4));
}

TEST(PrintAt, AnEmptyTextOnlyMovesTheOutputPosition) {
  VirtualConsole console;
  const ScopedConsole inUse(console);
  PrintAt(6, 10, "");
  PrintAt(6, 1, "ab");
  EXPECT_EQ(console.TextAt(6, 1, 3), "ab ");
}

// Over a row of x: the text cut or padded to its width, in the colours set,
// and nothing touched past the width, however many blanks it takes.
TEST(PrintPadded, CutsOrPadsToItsWidthInTheColoursSet) {
  struct Case {
    std::string_view text;
    std::size_t width;
    // The whole row of 80 cells: "Fire" in a width of 6 is 4 letters and 2 blanks, then the 74 x
    // that must survive.
    std::string row;
  };
  const Case cases[] = {
      {"Fireball", 5, "Fireb" + std::string(75, 'x')},
      {"Fire", 6, "Fire  " + std::string(74, 'x')},
      {"", 70, std::string(70, ' ') + std::string(10, 'x')},
      {"Fire", 0, std::string(80, 'x')},
  };
  for (const Case& c : cases) {
    VirtualConsole console;
    const ScopedConsole inUse(console);
    PrintAt(9, 1, std::string(80, 'x'));
    SetTextColours(HighlightColours);
    PrintPadded(9, 1, c.text, c.width);
    // The next round's row of x must be printed in normal colours, or the column check below could
    // not tell where the padded text ends.
    SetTextColours(NormalColours);
    EXPECT_EQ(console.Row(9), c.row) << c.text << " in " << c.width;
    for (std::size_t column = 1; column <= 80; ++column) {
      ASSERT_EQ(console.IsHighlighted(9, static_cast<int>(column)), column <= c.width)
          << c.text << " in " << c.width << ", column " << column;
    }
  }
}

struct FoldCase {
  KeyText key;
  KeyText folded;
};

class WaitKeyFolding : public ::testing::TestWithParam<FoldCase> {};

TEST_P(WaitKeyFolding, FoldsOnlySmallLettersToCapitals) {
  // WaitKey must go on asking past the two empty answers, which mean that no key has come yet.
  VirtualConsole console({KeyText{}, KeyText{}, GetParam().key});
  SetAbortFlag(true);
  KeyText key;
  ASSERT_TRUE(RunScreen(console, [&] { key = WaitKey(); }));
  EXPECT_EQ(key, GetParam().folded);
  EXPECT_FALSE(AbortFlag());
}

// The codes 96 and 123 lie just outside 'a' (97) to 'z' (122) and catch a range that is off by
// one. ExtendedKey('a') has a scan code equal to a small letter's code, which must not be folded.
INSTANTIATE_TEST_SUITE_P(
    Table, WaitKeyFolding,
    ::testing::Values(FoldCase{Key('a'), Key('A')}, FoldCase{Key('z'), Key('Z')},
                      FoldCase{Key('A'), Key('A')}, FoldCase{Key('{'), Key('{')},  // code 123
                      FoldCase{Key('`'), Key('`')},                                // code 96
                      FoldCase{Up(), Up()}, FoldCase{ExtendedKey('a'), ExtendedKey('a')},
                      FoldCase{Esc(), Esc()}));

TEST(NextKey, NeitherFoldsNorTouchesTheAbortFlag) {
  VirtualConsole console({KeyText{}, Key('y')});
  SetAbortFlag(true);
  KeyText key;
  ASSERT_TRUE(RunScreen(console, [&] { key = NextKey(); }));
  EXPECT_EQ(key, Key('y'));
  EXPECT_TRUE(AbortFlag());
  SetAbortFlag(false);
}

TEST(WaitForEitherKey, SwallowsEveryOtherKeyAndAcceptsSmallLetters) {
  // Four keys are to be swallowed before the small y, which must match the capital "Y".
  VirtualConsole console({Esc(), Enter(), Up(), Key('x'), Key('y')});
  KeyText answer;
  ASSERT_TRUE(RunScreen(console, [&] { answer = WaitForEitherKey("Y", "N"); }));
  EXPECT_EQ(answer, "Y");
  EXPECT_TRUE(console.ScriptUsedUp());
  EXPECT_EQ(console.Row(22), std::string(80, ' '));  // no sign of the swallowed keys
}

TEST(WaitForEitherKey, AnswersWithTheSecondKeyToo) {
  VirtualConsole console({Key('n')});
  KeyText answer;
  ASSERT_TRUE(RunScreen(console, [&] { answer = WaitForEitherKey("Y", "N"); }));
  EXPECT_EQ(answer, "N");
}

TEST(PressAnyKey, EndsOnAnExtendedKeyAndClearsTheAbortFlag) {
  VirtualConsole console({Down()});
  SetAbortFlag(true);
  ASSERT_TRUE(RunScreen(console, [] { PressAnyKey(23, 5); }));
  EXPECT_EQ(console.TextAt(23, 5, 25), "Press any key to continue");
  EXPECT_FALSE(AbortFlag());
  EXPECT_TRUE(console.ScriptUsedUp());
}

TEST(ShowMessage, ClearsThePromptAreaAndPausesBelowTheMessage) {
  VirtualConsole console({Key('q')});
  const ScopedConsole inUse(console);
  PrintAt(24, 1, "an old help line");
  ASSERT_TRUE(RunScreen(console, [] { ShowMessage("Could not find character."); }));
  // The message has 25 characters; the 26th cell shows that a blank follows it.
  EXPECT_EQ(console.Row(22).substr(0, 26), "Could not find character. ");
  EXPECT_EQ(console.Row(23).substr(0, 26), "Press any key to continue ");
  EXPECT_EQ(console.Row(24), std::string(80, ' '));
}

struct ShortenedPath {
  const char* path;
  std::size_t room;
  const char* shown;
};

class PathsToShow : public ::testing::TestWithParam<ShortenedPath> {};

TEST_P(PathsToShow, LoseTheirFrontFromASeparatorAndKeepTheFileName) {
  EXPECT_EQ(PathToShow(GetParam().path, GetParam().room), GetParam().shown);
}

// The first path has exactly 25 characters and stays whole. In the second,
// ".../SAVEGAME/GAME1.SAV" takes 22 of the 24 cells, while keeping "/to" as well would take 25.
// With room for 2 not even the three dots fit, so they are cut too. The last path has 13 bytes in
// UTF-8 but 11 characters on the screen, so the room must be measured after the conversion.
INSTANTIATE_TEST_SUITE_P(
    Table, PathsToShow,
    ::testing::Values(
        ShortenedPath{"/games/SAVEGAME/GAME1.SAV", 25, "/games/SAVEGAME/GAME1.SAV"},
        ShortenedPath{"/a/long/way/to/SAVEGAME/GAME1.SAV", 24, ".../SAVEGAME/GAME1.SAV"},
        ShortenedPath{"C:\\a\\long\\way\\to\\SAVEGAME\\GAME1.SAV", 24, "...\\SAVEGAME\\GAME1.SAV"},
        ShortenedPath{"/x/GAME1.SAV", 2, ".."},
        ShortenedPath{"/d\xC3\xA9j\xC3\xA0/G.SAV", 11, "/d\x82j\x85/G.SAV"}));

}  // namespace
}  // namespace savedit::test
