// Text between the program and Windows: the program's paths and names are
// UTF-8, Windows' own are UTF-16. What is not valid in its form (a lone
// surrogate in a file's name, a stray byte in a path) comes across as U+FFFD,
// never as a failure.
#pragma once

#include <string>
#include <string_view>

namespace savedit {

std::wstring Utf16FromUtf8(std::string_view text);
std::string Utf8FromUtf16(std::wstring_view text);

}  // namespace savedit
