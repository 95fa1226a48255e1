/*
 * Plays the terminal in memory: drawing calls change a cursor, a colour pair and three byte grids,
 * and the reading methods turn those back into text and cells. Callers count rows and columns from
 * 1, the grids from 0. Keys come from a script with an index to the next one, so keys added later
 * continue it.
 */
#include "support/virtual_console.h"

#include <algorithm>
#include <cstring>

#include "console/screen_keyboard.h"

namespace savedit::test {

VirtualConsole::VirtualConsole() : VirtualConsole(std::vector<KeyText>()) {}

VirtualConsole::VirtualConsole(std::vector<KeyText> script) : script_(std::move(script)) {
  // The grids start zeroed, which already suits the backgrounds; glyphs need blanks and
  // foregrounds the default 7.
  for (auto& row : glyphs_) row.fill(' ');
  for (auto& row : foregrounds_) row.fill(7);
}

// Each grid is one block of bytes: one fill clears it.
void VirtualConsole::ClearScreen() {
  // The fills take the colours now set, not the defaults, and the cursor stays where it was.
  std::memset(glyphs_.data(), ' ', sizeof glyphs_);
  std::memset(foregrounds_.data(), foreground_, sizeof foregrounds_);
  std::memset(backgrounds_.data(), background_, sizeof backgrounds_);
  ++clears_;
}

bool VirtualConsole::IsBlank() const {
  static const Grid<unsigned char> blank = [] {
    Grid<unsigned char> grid;
    std::memset(grid.data(), ' ', sizeof grid);
    return grid;
  }();
  return std::memcmp(glyphs_.data(), blank.data(), sizeof glyphs_) == 0;
}

void VirtualConsole::SetTextColours(int foreground, int background) {
  foreground_ = foreground;
  background_ = background;
}

void VirtualConsole::SetCursor(int row, int column) {
  row_ = row;
  column_ = column;
}

void VirtualConsole::WriteText(std::string_view text) {
  const auto length = static_cast<int>(text.size());
  // Clips to the screen: five characters at column 78 give last = min(82, 80) = 80, so three are
  // drawn. At column -1, first is 1 and the copy skips two characters.
  const int first = std::max(column_, 1);
  const int last = std::min(column_ + length - 1, kScreenColumns);
  if (row_ >= 1 && row_ <= kScreenRows && first <= last) {
    const auto count = static_cast<std::size_t>(last - first + 1);
    const auto at = static_cast<std::size_t>(first - 1);
    const auto row = static_cast<std::size_t>(row_ - 1);
    std::memcpy(&glyphs_[row][at], text.data() + (first - column_), count);
    std::memset(&foregrounds_[row][at], foreground_, count);
    std::memset(&backgrounds_[row][at], background_, count);
  }
  // Moves by the full length even when the text was clipped, so nothing wraps to the next row.
  column_ += length;
}

KeyText VirtualConsole::PollKey() {
  if (nextKey_ == script_.size()) throw ScriptExhausted("the key script ran out");
  return script_[nextKey_++];
}

void VirtualConsole::Flush() {
  // Counted first, so an observer that reads FlushCount() finds this flush included.
  ++flushes_;
  if (onFlush_) onFlush_();
}

void VirtualConsole::AddKeys(const std::vector<KeyText>& keys) {
  script_.insert(script_.end(), keys.begin(), keys.end());
}

std::string VirtualConsole::Row(int row) const {
  return TextAt(row, 1, kScreenColumns);
}

std::string VirtualConsole::TextAt(int row, int column, int length) const {
  if (row >= 1 && row <= kScreenRows && column >= 1) {
    // One past the last column taken: column 79 with length 5 gives min(84, 81) = 81, so two
    // glyphs.
    const int end = std::min(column + length, kScreenColumns + 1);
    if (end <= column) return {};
    const auto* glyphs = reinterpret_cast<const char*>(&glyphs_[row - 1][column - 1]);
    return std::string(glyphs, static_cast<std::size_t>(end - column));
  }
  // For a start outside the grid, At() supplies blanks, so columns before 1 and rows off the
  // screen read as spaces; columns past the right edge are still left out.
  std::string text;
  for (int c = column; c < column + length && c <= kScreenColumns; ++c) {
    text += static_cast<char>(At(row, c).glyph);
  }
  return text;
}

std::string VirtualConsole::TrimmedAt(int row, int column, int length) const {
  std::string text = TextAt(row, column, length);
  // When all is blank the search gives npos, and npos + 1 wraps to 0, so the whole text is erased.
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

Cell VirtualConsole::At(int row, int column) const {
  if (row < 1 || row > kScreenRows || column < 1 || column > kScreenColumns) return Cell{};
  const auto r = static_cast<std::size_t>(row - 1);
  const auto c = static_cast<std::size_t>(column - 1);
  return {glyphs_[r][c], foregrounds_[r][c], backgrounds_[r][c]};
}

std::string VirtualConsole::Dump() const {
  std::string dump;
  for (int row = 1; row <= kScreenRows; ++row) {
    std::string line = Row(row);
    for (char& c : line) {
      // One mark for each unprintable byte keeps the columns aligned.
      if (static_cast<unsigned char>(c) < 32 || static_cast<unsigned char>(c) > 126) c = '#';
    }
    dump += line + "\n";
  }
  return dump;
}

KeyText Up() {
  return ExtendedKey(kScanUp);
}
KeyText Down() {
  return ExtendedKey(kScanDown);
}
KeyText Left() {
  return ExtendedKey(kScanLeft);
}
KeyText Right() {
  return ExtendedKey(kScanRight);
}
KeyText PageUp() {
  return ExtendedKey(kScanPageUp);
}
KeyText PageDown() {
  return ExtendedKey(kScanPageDown);
}
KeyText Enter() {
  return KeyText(1, kEnter);
}
KeyText Esc() {
  return KeyText(1, kEscape);
}
KeyText Backspace() {
  return KeyText(1, kBackspace);
}
KeyText Key(char c) {
  return KeyText(1, c);
}

std::vector<KeyText> Typed(std::string_view text) {
  std::vector<KeyText> keys;
  for (char c : text) keys.push_back(Key(c));
  return keys;
}

std::vector<KeyText> Keys(std::initializer_list<std::vector<KeyText>> parts) {
  std::vector<KeyText> keys;
  for (const auto& part : parts) keys.insert(keys.end(), part.begin(), part.end());
  return keys;
}

}  // namespace savedit::test
