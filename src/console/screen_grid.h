// The screen as the program draws it and as it was last shown: two 80x25
// grids of cells, and the runs of cells in which they differ, so that a
// console sends only what changed.
//
// Drawing follows the five operations of console.h: clearing fills the grid
// in the current colours, text is written from the cursor and clipped at
// column 80 (never wrapped, never scrolled). Nothing here shows anything: a
// console asks for the changed runs, sends them its own way, and marks the
// grid shown. After RepaintAll the runs are every row whole, for a screen
// whose content is unknown (set up again, or resized).
#pragma once

#include <array>
#include <string_view>
#include <vector>

#include "console/console.h"

namespace savedit {

inline constexpr int kNormalForeground = 7;
inline constexpr int kNormalBackground = 0;

struct Cell {
  unsigned char glyph = ' ';  // a code page 437 byte
  unsigned char foreground = kNormalForeground;
  unsigned char background = kNormalBackground;
  bool operator==(const Cell&) const = default;
};

// Cells next to each other in one row, numbered from 1.
struct CellRun {
  int row = 0;
  int column = 0;
  int length = 0;
  bool operator==(const CellRun&) const = default;
};

class ScreenGrid {
 public:
  void Clear();
  void SetColours(int foreground, int background);
  void SetCursor(int row, int column);
  void Write(std::string_view text);

  // The cell drawn at row and column, each from 1.
  const Cell& At(int row, int column) const { return drawn_[row - 1][column - 1]; }

  // The cells drawn that differ from those shown, row by row and left to
  // right, each run as long as the difference goes; every row whole when a
  // repaint was asked.
  std::vector<CellRun> ChangedRuns() const;
  bool RepaintAsked() const { return repaintAll_; }
  void RepaintAll() { repaintAll_ = true; }
  // What was drawn is now what is shown.
  void MarkShown();

 private:
  using Grid = std::array<std::array<Cell, kScreenColumns>, kScreenRows>;
  Grid drawn_{};
  Grid shown_{};
  bool repaintAll_ = true;
  int row_ = 1;
  int column_ = 1;
  unsigned char foreground_ = kNormalForeground;
  unsigned char background_ = kNormalBackground;
};

}  // namespace savedit
