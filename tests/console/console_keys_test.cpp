/*
 * Checks TranslateKeyEvent against a table in which each row holds one console key event and the
 * exact list of keys it must give. Press builds the event, and Release and Repeated change one
 * field of such an event, so a row states just what matters to it. The one parameterised test then
 * compares whole lists, so a missing, extra or misplaced key fails the row. An empty list means
 * that the event is no key at all, which differs from Ext(0), a key that is reported but ignored.
 */
#include "console/console_keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace savedit::test {
namespace {

// Windows gives letter and digit keys the code of the capital letter or digit, so a row for a
// small 'a' still presses kVkA and differs only in its character.
constexpr std::uint16_t kVkA = 'A', kVkX = 'X', kVkE = 'E', kVkQ = 'Q', kVk2 = '2';
// The left-hand keys stand for plain Ctrl and Alt; the right Alt has a row of its own.
constexpr std::uint32_t kCtrl = kLeftCtrlPressed, kAlt = kLeftAltPressed;
// Windows reports AltGr as the right Alt together with the left Ctrl. Both bits are needed: with
// them '@' is typed, while the right Alt alone with 'x' must give Ext(0).
constexpr std::uint32_t kAltGr = kRightAltPressed | kLeftCtrlPressed;

// Ext(0) is the ignored key. It is still one entry in the list, so a row expecting it fails when
// the event gives nothing.
KeyText Ext(int scanCode) {
  return ExtendedKey(scanCode);
}
// Built from a count and a character, so the byte is kept whatever its value, such as '\x82' for
// an e acute.
KeyText Char(char code) {
  return KeyText(1, code);
}

struct Case {
  const char* what;
  ConsoleKeyEvent event;
  // A list, because one event can give no key (a release), one key, or several (a repeat count of
  // 3 gives three).
  std::vector<KeyText> keys;
};

// GoogleTest finds this by the namespace of Case, so it must stay beside the type; a failing row
// is then shown by its name and not as raw bytes.
void PrintTo(const Case& c, std::ostream* os) {
  *os << c.what;
}

// The defaults describe a key that types nothing and has no modifier held: a character of 0 means
// that the event carries none.
ConsoleKeyEvent Press(std::uint16_t key, char16_t character = 0, std::uint32_t state = 0) {
  return {.keyDown = true,
          .repeatCount = 1,
          .virtualKeyCode = key,
          .character = character,
          .controlKeyState = state};
}
// Keeps the character of the press, so the row for a released 'a' shows that keyDown decides and
// not the lack of a character. The release of Alt is the exception: it gives a key when it carries
// a character.
ConsoleKeyEvent Release(std::uint16_t key, char16_t character = 0, std::uint32_t state = 0) {
  ConsoleKeyEvent event = Press(key, character, state);
  event.keyDown = false;
  return event;
}
// Works on its own copy of the event. A count of 0 is expected to act as 1, so that a press is not
// lost.
ConsoleKeyEvent Repeated(ConsoleKeyEvent event, std::uint16_t count) {
  event.repeatCount = count;
  return event;
}

class KeyRecord : public ::testing::TestWithParam<Case> {};

TEST_P(KeyRecord, GivesTheKeysOfATerminal) {
  const Case& c = GetParam();
  // Compares order and number as well as content, so a key held for two presses must give exactly
  // two entries.
  EXPECT_EQ(TranslateKeyEvent(c.event), c.keys);
}

// The rows come in pairs that differ in one field. Alt-Down with kEnhancedKey is the grey arrow
// and gives Ext(kScanDown); without the flag it is the keypad's 2, part of a character code being
// typed, and gives nothing until Alt is released. F1 to F10 have consecutive scan codes, so F10 is
// kScanF1 + 9, but F11 and F12 have their own constants and F13 to F24 are ignored keys. Ctrl-J
// gives Enter because its character is a line feed, although its key code is that of a letter.
INSTANTIATE_TEST_SUITE_P(
    Consoles, KeyRecord,
    ::testing::Values(
        // the grey keys, as Windows' console and Windows Terminal report them
        Case{"Up", Press(kVkUp, 0, kEnhancedKey), {Ext(kScanUp)}},
        Case{"Down", Press(kVkDown, 0, kEnhancedKey), {Ext(kScanDown)}},
        Case{"Left", Press(kVkLeft, 0, kEnhancedKey), {Ext(kScanLeft)}},
        Case{"Right", Press(kVkRight, 0, kEnhancedKey), {Ext(kScanRight)}},
        Case{"Page Up", Press(kVkPrior, 0, kEnhancedKey), {Ext(kScanPageUp)}},
        Case{"Page Down", Press(kVkNext, 0, kEnhancedKey), {Ext(kScanPageDown)}},
        Case{"Home", Press(kVkHome, 0, kEnhancedKey), {Ext(kScanHome)}},
        Case{"End", Press(kVkEnd, 0, kEnhancedKey), {Ext(kScanEnd)}},
        Case{"Insert", Press(kVkInsert, 0, kEnhancedKey), {Ext(kScanInsert)}},
        Case{"Delete", Press(kVkDelete, 0, kEnhancedKey), {Ext(kScanDelete)}},
        Case{"F1", Press(kVkF1), {Ext(kScanF1)}}, Case{"F10", Press(kVkF1 + 9), {Ext(kScanF1 + 9)}},
        Case{"F11", Press(kVkF1 + 10), {Ext(kScanF11)}},
        Case{"F12", Press(kVkF1 + 11), {Ext(kScanF12)}}, Case{"F13", Press(kVkF1 + 12), {Ext(0)}},
        Case{"F24", Press(kVkF24), {Ext(0)}},
        // the keypad without Num Lock is the same keys
        Case{"keypad Up", Press(kVkUp), {Ext(kScanUp)}},
        Case{"keypad Page Down", Press(kVkNext), {Ext(kScanPageDown)}},
        // with modifiers, as a terminal's CSI 1 ; 5 A
        Case{"Ctrl-Up", Press(kVkUp, 0, kEnhancedKey | kCtrl), {Ext(kScanUp)}},
        Case{"Shift-Left", Press(kVkLeft, 0, kEnhancedKey | kShiftPressed), {Ext(kScanLeft)}},
        Case{"Alt-Down", Press(kVkDown, 0, kEnhancedKey | kAlt), {Ext(kScanDown)}},
        Case{"Alt-F4", Press(kVkF1 + 3, 0, kAlt), {Ext(kScanF1 + 3)}},
        // told by their code, whatever the character (Wine gives ESC as 0)
        Case{"Enter", Press(kVkReturn, '\r'), {Char(kEnter)}},
        Case{"Ctrl-Enter", Press(kVkReturn, '\n', kCtrl), {Char(kEnter)}},
        Case{"keypad Enter", Press(kVkReturn, '\r', kEnhancedKey), {Char(kEnter)}},
        Case{"Backspace", Press(kVkBack, '\b'), {Char(kBackspace)}},
        Case{"Ctrl-Backspace", Press(kVkBack, 127, kCtrl), {Char(kBackspace)}},
        Case{"ESC", Press(kVkEscape, 27), {Char(kEscape)}},
        Case{"ESC under Wine", Press(kVkEscape, 0), {Char(kEscape)}},
        // characters by their code page 437 byte
        Case{"letter", Press(kVkA, 'a'), {Char('a')}},
        Case{"capital", Press(kVkA, 'A', kShiftPressed), {Char('A')}},
        Case{"digit", Press('7', '7'), {Char('7')}},
        Case{"space", Press(kVkSpace, ' '), {Char(' ')}},
        Case{"keypad digit", Press(kVkNumpad0 + 5, '5'), {Char('5')}},
        Case{"Tab", Press(kVkTab, '\t'), {Char('\t')}},
        // Shift-Tab comes as a Tab with Shift held (so under Wine in tmux)
        Case{"Shift-Tab", Press(kVkTab, '\t', kShiftPressed), {Ext(kScanShiftTab)}},
        Case{"Ctrl-Tab", Press(kVkTab, 0, kCtrl), {Ext(kScanCtrlTab)}},
        Case{"e acute", Press(kVkE, u'\u00E9'), {Char('\x82')}},
        Case{"box corner pasted, with no key", Press(0, u'\u2554'), {Char('\xc9')}},
        Case{"euro has no byte", Press(kVkE, u'\u20AC', kAltGr), {}},
        Case{"half of a surrogate pair", Press(0, u'\xD83D'), {}},
        Case{"Ctrl-A", Press(kVkA, 1, kCtrl), {Char('\x01')}},
        Case{"Ctrl-J is Enter", Press('J', '\n', kCtrl), {Char(kEnter)}},
        Case{"Ctrl-Space", Press(kVkSpace, 0, kCtrl), {Ext(3)}},
        Case{"Ctrl-2", Press(kVk2, 0, kCtrl), {Ext(3)}},
        // AltGr types its character; Alt with any other key is one ignored key
        Case{"AltGr at sign", Press(kVkQ, '@', kAltGr), {Char('@')}},
        Case{"Alt-x", Press(kVkX, 'x', kAlt), {Ext(0)}},
        Case{"Alt-x without character", Press(kVkX, 0, kAlt), {Ext(0)}},
        Case{"Right Alt-x", Press(kVkX, 'x', kRightAltPressed), {Ext(0)}},
        Case{"Ctrl-Alt-x", Press(kVkX, 0, kAlt | kCtrl), {Ext(0)}},
        Case{"Alt-Enter", Press(kVkReturn, '\r', kAlt), {Ext(0)}},
        Case{"Alt-ESC", Press(kVkEscape, 27, kAlt), {Ext(0)}},
        // a character typed by its code on the keypad comes when Alt is let go
        Case{"Alt and keypad 2", Press(kVkNumpad0 + 2, 0, kAlt), {}},
        Case{"Alt and keypad 2 without Num Lock", Press(kVkDown, 0, kAlt), {}},
        Case{"Alt let go with the code's character", Release(kVkMenu, u'\u2554'), {Char('\xc9')}},
        // no key: releases, lone modifiers and locks, keys with nothing to type
        Case{"release of a letter", Release(kVkA, 'a'), {}},
        Case{"release of Up", Release(kVkUp, 0, kEnhancedKey), {}},
        Case{"release of Alt alone", Release(kVkMenu), {}}, Case{"Shift", Press(kVkShift), {}},
        Case{"Ctrl", Press(kVkControl, 0, kCtrl), {}}, Case{"Alt", Press(kVkMenu, 0, kAlt), {}},
        Case{"left Windows key", Press(kVkLeftWindows), {}},
        Case{"Caps Lock", Press(kVkCapital), {}}, Case{"Num Lock", Press(kVkNumLock), {}},
        Case{"Home and End under Wine in tmux", Press(0), {}},
        // a repeat count is that many presses
        Case{"Down held",
             Repeated(Press(kVkDown, 0, kEnhancedKey), 3),
             {Ext(kScanDown), Ext(kScanDown), Ext(kScanDown)}},
        Case{"letter held", Repeated(Press(kVkA, 'a'), 2), {Char('a'), Char('a')}},
        Case{"repeat count 0", Repeated(Press(kVkA, 'a'), 0), {Char('a')}}));

}  // namespace
}  // namespace savedit::test
