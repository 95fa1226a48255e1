// Numbers shown right-aligned before a column, and edited in place in a
// highlighted field of a given width with two bounds.
//
// A field ends on an exit key and hands back its FieldExit:
//   Left "L", Up "U", Down "D", Right "R", Page Up "A", Page Down "Z",
//   ESC "X" (and the AbortFlag set), Enter, "S" or "s" "S".
// A number outside the bounds is never handed back: the field shows the bound
// that was crossed and stays open. After ESC the value stays unchanged.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace savedit {

using FieldExit = char;

// A blank or a minus sign, then the digits.
std::string NumberText(std::int32_t value);
// The rightmost width characters of width blanks followed by text.
std::string RightAlign(std::string_view text, int width);
// Blanks skipped, a leading "-" negates, no digit gives 0.
std::int32_t ParseNumber(std::string_view text);

void ShowInteger(int row, int column, std::int16_t value, bool highlight);
void ShowLong(int row, int column, std::int32_t value, bool highlight);

FieldExit EditIntegerField(int row, int column, std::int16_t& value, std::int32_t lower,
                           std::int32_t upper, int width);
FieldExit EditLongField(int row, int column, std::int32_t& value, std::int32_t lower,
                        std::int32_t upper, int width);

}  // namespace savedit
