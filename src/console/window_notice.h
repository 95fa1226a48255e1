// The window too small for the screen: when the notice shows, and its words.
//
// The screen needs 80 columns and 25 rows. While the window has fewer, the
// console blanks it and shows one line asking for a larger one with the size
// it has now, and acts on no key, until the window is large enough again.
#pragma once

#include <string>

namespace savedit {

// A window's size in cells; 0 where the console does not know it.
struct WindowSize {
  int rows = 0;
  int columns = 0;
  bool operator==(const WindowSize&) const = default;
};

// A size not known is taken to be large enough: the screen is drawn anyway.
bool WindowTooSmall(WindowSize size);

std::string TooSmallNotice(WindowSize size);

}  // namespace savedit
