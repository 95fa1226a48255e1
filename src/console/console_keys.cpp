#include "console/console_keys.h"

#include <algorithm>

#include "console/cp437.h"

namespace savedit {

namespace {

constexpr std::uint32_t kAltPressed = kLeftAltPressed | kRightAltPressed;
constexpr std::uint32_t kCtrlPressed = kLeftCtrlPressed | kRightCtrlPressed;

bool IsModifierOrLock(std::uint16_t key) {
  return key == kVkShift || key == kVkControl || key == kVkMenu || key == kVkCapital ||
         key == kVkLeftWindows || key == kVkRightWindows || key == kVkNumLock || key == kVkScroll ||
         (key >= kVkLeftShift && key <= kVkRightMenu);
}

// The scan code of a key that is told by its code alone; -1 for the others.
int ScanCodeOf(std::uint16_t key) {
  switch (key) {
    case kVkUp:
      return kScanUp;
    case kVkDown:
      return kScanDown;
    case kVkLeft:
      return kScanLeft;
    case kVkRight:
      return kScanRight;
    case kVkPrior:
      return kScanPageUp;
    case kVkNext:
      return kScanPageDown;
    case kVkHome:
      return kScanHome;
    case kVkEnd:
      return kScanEnd;
    case kVkInsert:
      return kScanInsert;
    case kVkDelete:
      return kScanDelete;
    default:
      break;
  }
  if (key >= kVkF1 && key < kVkF1 + 10) return kScanF1 + (key - kVkF1);
  if (key == kVkF1 + 10) return kScanF11;
  if (key == kVkF1 + 11) return kScanF12;
  if (key > kVkF1 + 11 && key <= kVkF24) return kScanNone;
  return -1;
}

// Tab with Ctrl or Shift held is a key of its own on a PC, which no screen
// reads; a plain Tab types its character.
KeyText TabKey(std::uint32_t controlKeyState) {
  if ((controlKeyState & kCtrlPressed) != 0) return ExtendedKey(kScanCtrlTab);
  if ((controlKeyState & kShiftPressed) != 0) return ExtendedKey(kScanShiftTab);
  return KeyText(1, '\t');
}

// The numeric keypad's digits, with Num Lock on or off; the grey keys of the
// same names carry the enhanced flag.
bool IsKeypadKey(const ConsoleKeyEvent& event) {
  const std::uint16_t key = event.virtualKeyCode;
  if (key >= kVkNumpad0 && key <= kVkNumpad9) return true;
  const bool sharedWithGreyKeys =
      key == kVkClear || key == kVkInsert || (key >= kVkPrior && key <= kVkDown);
  return sharedWithGreyKeys && (event.controlKeyState & kEnhancedKey) == 0;
}

// A typed character as a terminal's byte would be: control characters as
// they are, but for the few a terminal's decoder also reads otherwise.
KeyText CharacterKey(const ConsoleKeyEvent& event) {
  const char16_t character = event.character;
  if (character == 0) {
    const bool ctrlSpace = (event.controlKeyState & kCtrlPressed) != 0 &&
                           (event.virtualKeyCode == kVkSpace || event.virtualKeyCode == '2');
    return ctrlSpace ? ExtendedKey(kScanCtrlSpace) : KeyText();
  }
  if (character == '\n') return KeyText(1, kEnter);
  if (character == 127) return KeyText(1, kBackspace);
  if (character < 0x20) return KeyText(1, static_cast<char>(character));
  const int byte = UnicodeToCp437(character);
  return byte < 0 ? KeyText() : KeyText(1, static_cast<char>(byte));
}

KeyText KeyOf(const ConsoleKeyEvent& event) {
  const std::uint16_t key = event.virtualKeyCode;
  if (!event.keyDown) {
    // Alt let go after a code typed on the keypad brings its character.
    return key == kVkMenu && event.character != 0 ? CharacterKey(event) : KeyText();
  }
  if (IsModifierOrLock(key)) return KeyText();
  const bool alt = (event.controlKeyState & kAltPressed) != 0;
  const bool altGr = alt && (event.controlKeyState & kCtrlPressed) != 0 && event.character != 0;
  if (alt && !altGr && IsKeypadKey(event)) return KeyText();
  if (const int scanCode = ScanCodeOf(key); scanCode >= 0) return ExtendedKey(scanCode);
  if (alt && !altGr) return ExtendedKey(kScanNone);
  switch (key) {
    case kVkReturn:
      return KeyText(1, kEnter);
    case kVkBack:
      return KeyText(1, kBackspace);
    case kVkEscape:
      return KeyText(1, kEscape);
    case kVkTab:
      return TabKey(event.controlKeyState);
    default:
      return CharacterKey(event);
  }
}

}  // namespace

std::vector<KeyText> TranslateKeyEvent(const ConsoleKeyEvent& event) {
  const KeyText key = KeyOf(event);
  if (key.empty()) return {};
  const int presses = event.keyDown ? std::max<int>(event.repeatCount, 1) : 1;
  return std::vector<KeyText>(static_cast<std::size_t>(presses), key);
}

}  // namespace savedit
