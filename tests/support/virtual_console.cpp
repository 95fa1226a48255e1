#include "support/virtual_console.h"

#include <gtest/gtest.h>

#include "console/screen_keyboard.h"

namespace savedit::test {

VirtualConsole::VirtualConsole() = default;

VirtualConsole::VirtualConsole(std::vector<KeyText> script) : script_(std::move(script)) {}

void VirtualConsole::ClearScreen() {
  for (auto& row : cells_) row.fill(Cell{' ', foreground_, background_});
  ++clears_;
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
  for (char c : text) {
    if (row_ >= 1 && row_ <= kScreenRows && column_ >= 1 && column_ <= kScreenColumns) {
      cells_[row_ - 1][column_ - 1] = Cell{static_cast<unsigned char>(c), foreground_, background_};
    }
    ++column_;
  }
}

KeyText VirtualConsole::PollKey() {
  if (nextKey_ == script_.size()) throw ScriptExhausted("the key script ran out");
  return script_[nextKey_++];
}

void VirtualConsole::Flush() {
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
  std::string text;
  for (int c = column; c < column + length && c <= kScreenColumns; ++c) {
    text += static_cast<char>(At(row, c).glyph);
  }
  return text;
}

std::string VirtualConsole::TrimmedAt(int row, int column, int length) const {
  std::string text = TextAt(row, column, length);
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

const Cell& VirtualConsole::At(int row, int column) const {
  static const Cell outside{};
  if (row < 1 || row > kScreenRows || column < 1 || column > kScreenColumns) return outside;
  return cells_[row - 1][column - 1];
}

std::string VirtualConsole::Dump() const {
  std::string dump;
  for (int row = 1; row <= kScreenRows; ++row) {
    std::string line = Row(row);
    for (char& c : line) {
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

::testing::AssertionResult Shows(const VirtualConsole& screen, int row, int column,
                                 std::string_view text) {
  const std::string shown = screen.TextAt(row, column, static_cast<int>(text.size()));
  if (shown == text) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "row " << row << " column " << column << " shows \""
                                       << shown << "\", not \"" << text << "\"\n"
                                       << screen.Dump();
}

bool RunScreen(VirtualConsole& console, const std::function<void()>& screen) {
  UseConsole(console);
  try {
    screen();
    return true;
  } catch (const ScriptExhausted&) {
    ADD_FAILURE() << "The key script ran out while the program waited for a key here:\n"
                  << console.Dump();
    return false;
  }
}

}  // namespace savedit::test
