/*
 * Compares a window's size with the console's screen constants, treating a zero in either
 * dimension as acceptable, and words the notice.
 */
#include "console/window_notice.h"

#include "console/console.h"

namespace savedit {

bool WindowTooSmall(WindowSize size) {
  return size.rows > 0 && size.columns > 0 &&
         (size.rows < kScreenRows || size.columns < kScreenColumns);
}

std::string TooSmallNotice(WindowSize size) {
  return "Please make the window at least 80 x 25 (now " + std::to_string(size.columns) + " x " +
         std::to_string(size.rows) + ").";
}

}  // namespace savedit
