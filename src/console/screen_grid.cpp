/*
 * Keeps what is drawn apart from what is shown and finds where they differ. Clear and Write touch
 * only the drawn grid, with the current colours and cursor. ChangedRuns alters nothing, so the
 * same runs come back until MarkShown copies the drawn grid over.
 */
#include "console/screen_grid.h"

namespace savedit {

void ScreenGrid::Clear() {
  for (auto& row : drawn_) row.fill(Cell{' ', foreground_, background_});
}

void ScreenGrid::SetColours(int foreground, int background) {
  // Only the low four bits count: 16 becomes 0.
  foreground_ = static_cast<unsigned char>(foreground & 15);
  background_ = static_cast<unsigned char>(background & 15);
}

void ScreenGrid::SetCursor(int row, int column) {
  row_ = row;
  column_ = column;
}

void ScreenGrid::Write(std::string_view text) {
  for (char byte : text) {
    if (row_ >= 1 && row_ <= kScreenRows && column_ >= 1 && column_ <= kScreenColumns) {
      drawn_[row_ - 1][column_ - 1] =
          Cell{static_cast<unsigned char>(byte), foreground_, background_};
    }
    // Moves on even outside the grid, so text begun at column -1 shows from its third byte, at
    // column 1.
    ++column_;
  }
}

std::vector<CellRun> ScreenGrid::ChangedRuns() const {
  std::vector<CellRun> runs;
  for (int row = 0; row < kScreenRows; ++row) {
    if (repaintAll_) {
      runs.push_back({row + 1, 1, kScreenColumns});
      continue;
    }
    for (int column = 0; column < kScreenColumns;) {
      if (drawn_[row][column] == shown_[row][column]) {
        ++column;
        continue;
      }
      // Counted from 0 here and from 1 in the run: differences at 4 to 6 give column 5, length 3.
      const int first = column;
      while (column < kScreenColumns && !(drawn_[row][column] == shown_[row][column])) ++column;
      runs.push_back({row + 1, first + 1, column - first});
    }
  }
  return runs;
}

void ScreenGrid::MarkShown() {
  shown_ = drawn_;
  repaintAll_ = false;
}

}  // namespace savedit
