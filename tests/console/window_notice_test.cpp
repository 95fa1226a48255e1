/*
 * Checks when a window counts as too small for the 80 by 25 screen, and the wording of the notice,
 * which names columns before rows.
 */
#include "console/window_notice.h"

#include <gtest/gtest.h>

namespace savedit::test {
namespace {

TEST(WindowNotice, ShowsWhileEitherSideIsShortOfTheScreen) {
  EXPECT_TRUE(WindowTooSmall({.rows = 24, .columns = 80}));
  EXPECT_TRUE(WindowTooSmall({.rows = 25, .columns = 79}));
  EXPECT_TRUE(WindowTooSmall({.rows = 1, .columns = 1}));
  EXPECT_FALSE(WindowTooSmall({.rows = 25, .columns = 80}));
  EXPECT_FALSE(WindowTooSmall({.rows = 60, .columns = 200}));
}

TEST(WindowNotice, ASizeNotKnownIsTakenToBeLargeEnough) {
  EXPECT_FALSE(WindowTooSmall({}));
  // Zero rows alone make the size unknown, so the 40 columns are not held against it.
  EXPECT_FALSE(WindowTooSmall({.rows = 0, .columns = 40}));
}

TEST(WindowNotice, TellsTheSizeTheWindowHasColumnsFirst) {
  EXPECT_EQ(TooSmallNotice({.rows = 20, .columns = 70}),
            "Please make the window at least 80 x 25 (now 70 x 20).");
}

}  // namespace
}  // namespace savedit::test
