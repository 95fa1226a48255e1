// The five platform operations every screen is drawn through, and the key
// representation they share.
//
// The screen is 80 columns by 25 rows of cells, numbered from 1. Each cell holds
// a code page 437 byte with a foreground and a background colour of the
// 16-colour text palette. WriteText writes cells from the cursor onward and
// clips at column 80: it never wraps and never scrolls.
//
// A key is a KeyText: one character for an ordinary key (Enter 13, ESC 27,
// Backspace 8, letters by their codes), or two characters, 0 and the PC scan
// code, for an extended key (Up 72, Down 80, Left 75, Right 77, Page Up 73,
// Page Down 81). PollKey gives the next waiting key, or the empty text when no
// key is waiting.
//
// What is drawn may wait to be shown until the program polls for a key; Flush
// shows it at once, before work that may take a while (a save, a scan).
//
// Two implementations exist: the grid console (grid_console.h), under which
// each platform's console is a backend, and the virtual console of the tests.
// Only screen_keyboard talks to this interface.
#pragma once

#include <string>
#include <string_view>

namespace savedit {

using KeyText = std::string;

inline constexpr int kScreenRows = 25;
inline constexpr int kScreenColumns = 80;

inline constexpr char kBackspace = 8;
inline constexpr char kEnter = 13;
inline constexpr char kEscape = 27;

// The PC's scan codes of the extended keys. The screens act on the arrows and
// the Page keys; the others are read whole, so that none leaks out as typed
// keys, and ignored. 0 stands for a key that has no code of its own here (an
// Alt key, a sequence no PC key sends).
inline constexpr int kScanNone = 0;
inline constexpr int kScanCtrlSpace = 3;
inline constexpr int kScanShiftTab = 15;
inline constexpr int kScanF1 = 59;  // F2 to F10 follow it
inline constexpr int kScanHome = 71;
inline constexpr int kScanUp = 72;
inline constexpr int kScanPageUp = 73;
inline constexpr int kScanLeft = 75;
inline constexpr int kScanRight = 77;
inline constexpr int kScanEnd = 79;
inline constexpr int kScanDown = 80;
inline constexpr int kScanPageDown = 81;
inline constexpr int kScanInsert = 82;
inline constexpr int kScanDelete = 83;
inline constexpr int kScanF11 = 133;
inline constexpr int kScanF12 = 134;
inline constexpr int kScanCtrlTab = 148;

inline KeyText ExtendedKey(int scanCode) {
  return KeyText{'\0', static_cast<char>(scanCode)};
}
inline bool IsExtended(const KeyText& key) {
  return key.size() > 1;
}
inline int ScanCode(const KeyText& key) {
  return IsExtended(key) ? static_cast<unsigned char>(key[1]) : 0;
}
inline bool IsOrdinary(const KeyText& key, char code) {
  return key.size() == 1 && key[0] == code;
}

class Console {
 public:
  virtual ~Console() = default;
  // Every cell a blank in the current colours.
  virtual void ClearScreen() = 0;
  virtual void SetTextColours(int foreground, int background) = 0;
  virtual void SetCursor(int row, int column) = 0;
  // text holds code page 437 bytes; every byte is drawn as its glyph.
  virtual void WriteText(std::string_view text) = 0;
  virtual KeyText PollKey() = 0;
  virtual void Flush() = 0;
};

}  // namespace savedit
