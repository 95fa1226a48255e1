/*
 * Pins down which cells the grid reports as changed since the screen was last marked as shown. The
 * tests draw, then compare ChangedRuns with the expected runs, each given as row, first column and
 * length. MarkShown makes the present cells the baseline, so where a test calls it decides what
 * the next comparison sees.
 */
#include "console/screen_grid.h"

#include <gtest/gtest.h>

#include <vector>

namespace savedit::test {
namespace {

// A grid whose first screen has been shown: blank in the normal colours.
class ScreenGridShown : public ::testing::Test {
 protected:
  // Without MarkShown here every row would still count as one whole run and hide the small runs
  // these tests look for.
  ScreenGridShown() {
    grid_.Clear();
    grid_.MarkShown();
  }
  ScreenGrid grid_;
};

TEST(ScreenGrid, UntilShownOnceEveryRowIsOneWholeRun) {
  ScreenGrid grid;
  std::vector<CellRun> rows;
  for (int row = 1; row <= kScreenRows; ++row) rows.push_back({row, 1, kScreenColumns});
  EXPECT_EQ(grid.ChangedRuns(), rows);
  grid.MarkShown();
  EXPECT_TRUE(grid.ChangedRuns().empty());
  // No cell has changed since MarkShown, yet all the rows must come back.
  grid.RepaintAll();
  EXPECT_EQ(grid.ChangedRuns(), rows);
}

TEST_F(ScreenGridShown, TextIsOneRunOfItsCellsInItsColours) {
  grid_.SetColours(11, 1);
  grid_.SetCursor(3, 5);
  grid_.Write("Gold");
  EXPECT_EQ(grid_.ChangedRuns(), (std::vector<CellRun>{{3, 5, 4}}));
  EXPECT_EQ(grid_.At(3, 6), (Cell{'o', 11, 1}));
  EXPECT_EQ(grid_.At(3, 9), (Cell{' ', kNormalForeground, kNormalBackground}));
  grid_.MarkShown();
  EXPECT_TRUE(grid_.ChangedRuns().empty());
}

TEST_F(ScreenGridShown, UnchangedCellsSplitRunsAndRedrawingTheSameIsNoChange) {
  grid_.SetCursor(1, 1);
  grid_.Write("abc");
  grid_.MarkShown();
  grid_.SetCursor(1, 1);
  grid_.Write("xbz");  // b is drawn again as it was
  grid_.SetCursor(2, 80);
  grid_.Write("q");
  EXPECT_EQ(grid_.ChangedRuns(), (std::vector<CellRun>{{1, 1, 1}, {1, 3, 1}, {2, 80, 1}}));
}

TEST_F(ScreenGridShown, AChangeOfColourAloneIsAChange) {
  // A blank drawn over a blank: only the background differs.
  grid_.SetColours(kNormalForeground, 4);
  grid_.SetCursor(25, 1);
  grid_.Write(" ");
  EXPECT_EQ(grid_.ChangedRuns(), (std::vector<CellRun>{{25, 1, 1}}));
}

TEST_F(ScreenGridShown, TextIsClippedAtTheEdgesAndNeverWraps) {
  // Columns 78 to 80 take 1, 2 and 3; 4 and 5 are dropped, so the run is 3 long.
  grid_.SetCursor(4, 78);
  grid_.Write("12345");
  grid_.SetCursor(26, 1);
  grid_.Write("below");
  grid_.SetCursor(5, 0);
  grid_.Write("xy");  // column 0 is off the screen; y lands in column 1
  EXPECT_EQ(grid_.ChangedRuns(), (std::vector<CellRun>{{4, 78, 3}, {5, 1, 1}}));
  EXPECT_EQ(grid_.At(4, 80).glyph, '3');
  EXPECT_EQ(grid_.At(5, 1).glyph, 'y');
  EXPECT_EQ(grid_.At(5, 2).glyph, ' ');
}

TEST_F(ScreenGridShown, ClearingFillsTheScreenInTheCurrentColours) {
  grid_.SetColours(15, 1);
  grid_.Clear();
  std::vector<CellRun> rows;
  for (int row = 1; row <= kScreenRows; ++row) rows.push_back({row, 1, kScreenColumns});
  EXPECT_EQ(grid_.ChangedRuns(), rows);
  EXPECT_EQ(grid_.At(25, 80), (Cell{' ', 15, 1}));
}

}  // namespace
}  // namespace savedit::test
