// cp437_code_points: prints the Unicode code points of code page 437's
// glyphs, comma-separated as U+XXXX, for the font subset of the browser
// edition, which needs every glyph the screens can draw and no other.
#include <cstdio>

#include "console/cp437.h"

int main() {
  for (int byte = 0; byte < 256; ++byte) {
    const auto code =
        static_cast<unsigned>(savedit::Cp437ToUnicode(static_cast<unsigned char>(byte)));
    std::printf("%sU+%04X", byte == 0 ? "" : ",", code);
  }
  std::printf("\n");
  return 0;
}
