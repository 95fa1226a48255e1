// Code page 437: the glyph of every byte as a Unicode character, and back.
//
// Every byte has a glyph, 0 to 31 and 127 included (1 is U+263A, 201 is
// U+2554), so no byte of a save, a file name or typed text is ever sent to the
// terminal as a control.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace savedit {

char32_t Cp437ToUnicode(unsigned char byte);
// The byte whose glyph is codePoint, or -1 when code page 437 has none.
int UnicodeToCp437(char32_t codePoint);
// For names from the file system: each valid UTF-8 sequence becomes its code
// page 437 byte ("?" when there is none); any other byte stands as it is.
std::string Utf8ToCp437(std::string_view text);

// The character that the UTF-8 sequence at the front of text encodes. length
// is 0 when the front is no valid sequence; truncated then tells that it is a
// valid beginning which text cuts short.
struct Utf8Character {
  char32_t codePoint = 0;
  std::size_t length = 0;
  bool truncated = false;
};
Utf8Character DecodeUtf8(std::string_view text);

}  // namespace savedit
