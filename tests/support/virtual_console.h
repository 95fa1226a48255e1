// An 80x25 grid of cells with a script of keys, standing in for the terminal.
//
// PollKey hands out the script one key at a time. When the script is used up
// while the program still waits for a key, PollKey throws ScriptExhausted so
// that the test ends at once instead of hanging; RunScreen
// (support/virtual_console_gtest.h) turns that into a test failure that shows
// the screen where the program waited. Nothing here needs a test framework:
// the fuzz target and the benchmarks use it too.
#pragma once

#include <array>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "console/console.h"

namespace savedit::test {

struct ScriptExhausted : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct Cell {
  unsigned char glyph = ' ';
  int foreground = 7;
  int background = 0;
};

class VirtualConsole : public Console {
 public:
  VirtualConsole();
  explicit VirtualConsole(std::vector<KeyText> script);

  void ClearScreen() override;
  void SetTextColours(int foreground, int background) override;
  void SetCursor(int row, int column) override;
  void WriteText(std::string_view text) override;
  KeyText PollKey() override;
  // Counts the flushes and runs the test's observer, if any, at each.
  void Flush() override;
  void OnFlush(std::function<void()> observer) { onFlush_ = std::move(observer); }
  int FlushCount() const { return flushes_; }

  void AddKeys(const std::vector<KeyText>& keys);
  bool ScriptUsedUp() const { return nextKey_ == script_.size(); }
  std::size_t KeysLeft() const { return script_.size() - nextKey_; }

  // A whole row of 80 glyphs, and a stretch of one row from a column.
  std::string Row(int row) const;
  std::string TextAt(int row, int column, int length) const;
  // TextAt without the blanks at its end.
  std::string TrimmedAt(int row, int column, int length) const;
  Cell At(int row, int column) const;
  bool IsBlank() const;  // every glyph a blank, whatever the colours
  bool IsHighlighted(int row, int column) const { return At(row, column).foreground == 11; }
  std::string Dump() const;  // all 25 rows, for failure messages
  int ClearCount() const { return clears_; }

 private:
  // A grid of bytes for each part of a cell, so that drawing a text is one
  // copy and two fills of a row: the screens draw thousands of cells, and the
  // fuzz target draws them all. Its rows follow each other without a gap.
  template <typename T>
  using Grid = std::array<std::array<T, kScreenColumns>, kScreenRows>;
  static_assert(sizeof(Grid<unsigned char>) == kScreenRows * kScreenColumns);
  Grid<unsigned char> glyphs_{};
  Grid<unsigned char> foregrounds_{};
  Grid<unsigned char> backgrounds_{};
  std::vector<KeyText> script_;
  std::size_t nextKey_ = 0;
  int row_ = 1;
  int column_ = 1;
  int foreground_ = 7;
  int background_ = 0;
  int clears_ = 0;
  int flushes_ = 0;
  std::function<void()> onFlush_;
};

// A virtual console that also keeps the screen as it stood each time the
// program asked for a key, so a test can look at a question after it was answered.
class RecordingConsole : public VirtualConsole {
 public:
  using VirtualConsole::VirtualConsole;
  KeyText PollKey() override {
    seen_.push_back(*this);
    return VirtualConsole::PollKey();
  }
  const VirtualConsole& AtKey(std::size_t k) const { return seen_.at(k); }
  const VirtualConsole& AtLastKey() const { return seen_.back(); }

 private:
  std::vector<VirtualConsole> seen_;
};

// A recording console that also does something to the files just before it
// hands out a given key (counted from 0), as a player's other programs might.
class ActingConsole : public RecordingConsole {
 public:
  using RecordingConsole::RecordingConsole;
  void Before(std::size_t key, std::function<void()> action) { actions_[key] = std::move(action); }
  KeyText PollKey() override {
    if (auto found = actions_.find(asked_++); found != actions_.end()) found->second();
    return RecordingConsole::PollKey();
  }

 private:
  std::map<std::size_t, std::function<void()>> actions_;
  std::size_t asked_ = 0;
};

// Key scripts read better with names.
KeyText Up();
KeyText Down();
KeyText Left();
KeyText Right();
KeyText PageUp();
KeyText PageDown();
KeyText Enter();
KeyText Esc();
KeyText Backspace();
KeyText Key(char c);
// Each character of text as one key.
std::vector<KeyText> Typed(std::string_view text);
// Concatenates scripts: Keys({Down(), Enter()}, Typed("Y")).
std::vector<KeyText> Keys(std::initializer_list<std::vector<KeyText>> parts);

}  // namespace savedit::test
