// Windows console key records to keys: a pure function, so that every key a
// console reports can be tested by handing it a record, without a console.
//
// A ConsoleKeyEvent mirrors the KEY_EVENT_RECORD of ReadConsoleInputW, with
// the virtual-key codes and control-key flags as Windows numbers them. Keys
// are told by their virtual-key code, never by their character alone, since
// consoles differ there (Wine gives ESC with the character 0):
//   arrows, Page Up/Down    the extended keys 72 80 75 77 73 81, as on a PC
//   Home End Insert Delete  the extended keys 71 79 82 83
//   F1..F10, F11, F12       the extended keys 59..68, 133, 134; F13 and
//                           beyond the extended key 0
//   Enter, Backspace, ESC   13, 8 and 27, whatever character comes with them
//   Shift-Tab, Ctrl-Tab     the extended keys 15 and 148, as a PC gives them
//                           (a terminal's Shift-Tab is 15 too); Tab is 9
//   any other key           its character as its code page 437 byte, the
//                           control characters as they are (Ctrl-A is 1, a
//                           lone 10 is Enter, 127 is Backspace); none when
//                           code page 437 lacks it. Ctrl-Space and Ctrl-2,
//                           which give the character 0, are the extended
//                           key 3, as a terminal's byte 0 is.
// These keys keep their meaning with Shift, Ctrl or Alt held, as a
// terminal's modified sequences do. Any other key pressed with Alt is the
// extended key 0, which every screen ignores, as a terminal's ESC and a
// letter is; AltGr (Ctrl and Alt together) with a character types that
// character. Alt held with a key of the numeric keypad types a character by
// its code, which the console reports when Alt is let go: that release gives
// the character, the keypad's keys none.
//
// Only a key's press counts; a release and a lone Shift, Ctrl, Alt, Windows
// or lock key give no key. A record with a repeat count stands for that many
// presses.
#pragma once

#include <cstdint>
#include <vector>

#include "console/console.h"

namespace savedit {

struct ConsoleKeyEvent {
  bool keyDown = true;
  std::uint16_t repeatCount = 1;
  std::uint16_t virtualKeyCode = 0;
  char16_t character = 0;  // a UTF-16 unit, 0 when the key types none
  std::uint32_t controlKeyState = 0;
};

// Virtual-key codes, as Windows numbers them.
inline constexpr std::uint16_t kVkBack = 0x08;
inline constexpr std::uint16_t kVkTab = 0x09;
inline constexpr std::uint16_t kVkReturn = 0x0D;
inline constexpr std::uint16_t kVkShift = 0x10;
inline constexpr std::uint16_t kVkControl = 0x11;
inline constexpr std::uint16_t kVkMenu = 0x12;  // Alt
inline constexpr std::uint16_t kVkCapital = 0x14;
inline constexpr std::uint16_t kVkEscape = 0x1B;
inline constexpr std::uint16_t kVkSpace = 0x20;
inline constexpr std::uint16_t kVkPrior = 0x21;  // Page Up
inline constexpr std::uint16_t kVkNext = 0x22;   // Page Down
inline constexpr std::uint16_t kVkEnd = 0x23;
inline constexpr std::uint16_t kVkHome = 0x24;
inline constexpr std::uint16_t kVkLeft = 0x25;
inline constexpr std::uint16_t kVkUp = 0x26;
inline constexpr std::uint16_t kVkRight = 0x27;
inline constexpr std::uint16_t kVkDown = 0x28;
inline constexpr std::uint16_t kVkClear = 0x0C;  // the keypad's 5 without Num Lock
inline constexpr std::uint16_t kVkInsert = 0x2D;
inline constexpr std::uint16_t kVkDelete = 0x2E;
inline constexpr std::uint16_t kVkLeftWindows = 0x5B;
inline constexpr std::uint16_t kVkRightWindows = 0x5C;
inline constexpr std::uint16_t kVkNumpad0 = 0x60;
inline constexpr std::uint16_t kVkNumpad9 = 0x69;
inline constexpr std::uint16_t kVkF1 = 0x70;
inline constexpr std::uint16_t kVkF24 = 0x87;
inline constexpr std::uint16_t kVkNumLock = 0x90;
inline constexpr std::uint16_t kVkScroll = 0x91;
inline constexpr std::uint16_t kVkLeftShift = 0xA0;
inline constexpr std::uint16_t kVkRightMenu = 0xA5;

// Control-key flags, as Windows numbers them.
inline constexpr std::uint32_t kRightAltPressed = 0x0001;
inline constexpr std::uint32_t kLeftAltPressed = 0x0002;
inline constexpr std::uint32_t kRightCtrlPressed = 0x0004;
inline constexpr std::uint32_t kLeftCtrlPressed = 0x0008;
inline constexpr std::uint32_t kShiftPressed = 0x0010;
inline constexpr std::uint32_t kEnhancedKey = 0x0100;  // the grey keys, apart from the keypad's

// The keys one record stands for, in order; none for most.
std::vector<KeyText> TranslateKeyEvent(const ConsoleKeyEvent& event);

}  // namespace savedit
