#include "console/value_fields.h"

#include <algorithm>
#include <limits>

#include "console/screen_keyboard.h"

namespace savedit {

namespace {

std::int32_t EditField(int row, int column, std::int32_t value, std::int32_t lower,
                       std::int32_t upper, int width, FieldExit& exit);
void ShowNumber(int row, int column, std::int32_t value, bool highlight);

}  // namespace

std::string NumberText(std::int32_t value) {
  // Widened first: the magnitude of the smallest 32-bit number does not fit 32 bits.
  const std::int64_t wide = value;
  std::string text = std::to_string(wide < 0 ? -wide : wide);
  text.insert(text.begin(), wide < 0 ? '-' : ' ');
  return text;
}

std::string RightAlign(std::string_view text, int width) {
  if (width <= 0) return {};
  std::string padded(static_cast<std::size_t>(width), ' ');
  padded += text;
  return padded.substr(padded.size() - static_cast<std::size_t>(width));
}

std::int32_t ParseNumber(std::string_view text) {
  constexpr std::int64_t kLargest = std::numeric_limits<std::int32_t>::max();
  std::int64_t magnitude = 0;
  bool negative = false;
  for (char c : text) {
    if (c == '-') negative = true;
    if (c >= '0' && c <= '9') magnitude = std::min(kLargest + 1, magnitude * 10 + (c - '0'));
  }
  const std::int64_t number = negative ? -magnitude : std::min(kLargest, magnitude);
  return static_cast<std::int32_t>(number);
}

void ShowInteger(int row, int column, std::int16_t value, bool highlight) {
  ShowNumber(row, column, value, highlight);
}

void ShowLong(int row, int column, std::int32_t value, bool highlight) {
  ShowNumber(row, column, value, highlight);
}

FieldExit EditIntegerField(int row, int column, std::int16_t& value, std::int32_t lower,
                           std::int32_t upper, int width) {
  FieldExit exit = 'S';
  const std::int32_t edited = EditField(row, column, value, lower, upper, width, exit);
  value = static_cast<std::int16_t>(edited);
  return exit;
}

FieldExit EditLongField(int row, int column, std::int32_t& value, std::int32_t lower,
                        std::int32_t upper, int width) {
  FieldExit exit = 'S';
  value = EditField(row, column, value, lower, upper, width, exit);
  return exit;
}

namespace {

// One activation of a field: what is shown, how much of it is the number, and
// whether the user has typed yet (the first digit replaces the old number).
struct Field {
  int width;
  std::string text;
  int digitCount;
  bool typed = false;
};

int LengthWithoutBlanks(std::string_view text) {
  return static_cast<int>(std::count_if(text.begin(), text.end(), [](char c) { return c != ' '; }));
}

std::string ZeroText(int width) {
  return RightAlign("0", width);
}

void Backspace(Field& field) {
  field.typed = true;
  --field.digitCount;
  field.text = (" " + field.text).substr(0, static_cast<std::size_t>(field.width));
  if (field.text.find_first_not_of(' ') == std::string::npos) {
    field.text = ZeroText(field.width);
    field.digitCount = 1;
  }
}

void TypeDigit(Field& field, char digit) {
  if (!field.typed) {
    field.typed = true;
    field.text = RightAlign(std::string(1, digit), field.width);
    field.digitCount = 1;
  } else if (field.text == ZeroText(field.width)) {
    field.text.back() = digit;
  } else if (field.digitCount < field.width) {
    field.text = RightAlign(field.text + digit, field.width);
    ++field.digitCount;
  }
}

// The exit code of an extended key, or 0 for one the field ignores.
FieldExit ExitOfExtendedKey(int scanCode) {
  switch (scanCode) {
    case kScanLeft:
      return 'L';
    case kScanUp:
      return 'U';
    case kScanDown:
      return 'D';
    case kScanRight:
      return 'R';
    case kScanPageUp:
      return 'A';
    case kScanPageDown:
      return 'Z';
    default:
      return 0;
  }
}

// Reads keys and edits the field until a key that ends the entry; returns its
// exit code.
FieldExit EditUntilExitKey(int row, int column, Field& field) {
  for (;;) {
    const KeyText key = NextKey();
    if (IsExtended(key)) {
      if (FieldExit exit = ExitOfExtendedKey(ScanCode(key))) return exit;
      continue;
    }
    const char code = key[0];
    if (code == kEscape) {
      SetAbortFlag(true);
      return 'X';
    }
    if (code == kEnter || code == 'S' || code == 's') return 'S';
    if (code == kBackspace) {
      Backspace(field);
    } else if (code >= '0' && code <= '9') {
      TypeDigit(field, code);
    } else {
      continue;
    }
    PrintHighlighted(row, column, field.text);
  }
}

// The bound the number crossed shown in the field, or false when it lies within them.
bool ShowCrossedBound(Field& field, std::int32_t lower, std::int32_t upper) {
  const std::int32_t number = ParseNumber(field.text);
  if (number >= lower && number <= upper) return false;
  std::string bound = NumberText(number > upper ? upper : lower);
  bound.erase(std::remove(bound.begin(), bound.end(), ' '), bound.end());
  field.text = RightAlign(bound, field.width);
  field.digitCount = static_cast<int>(bound.size());
  return true;
}

std::int32_t EditField(int row, int column, std::int32_t value, std::int32_t lower,
                       std::int32_t upper, int width, FieldExit& exit) {
  SetAbortFlag(false);
  // Nine digits and a sign fit 32 bits; a field narrower than one cell has no text to edit.
  width = std::clamp(width, 1, 9);
  const std::string number = NumberText(value);
  Field field{width, RightAlign(number, width), LengthWithoutBlanks(number)};
  PrintHighlighted(row, column, field.text);
  for (;;) {
    exit = EditUntilExitKey(row, column, field);
    if (!ShowCrossedBound(field, lower, upper)) break;
    PrintHighlighted(row, column, field.text);
  }
  if (!AbortFlag()) value = ParseNumber(field.text);
  PrintAt(row, column, RightAlign(NumberText(value), width));
  return value;
}

void ShowNumber(int row, int column, std::int32_t value, bool highlight) {
  const std::string text = NumberText(value);
  const int start = std::max(1, column - static_cast<int>(text.size()));
  if (highlight) {
    PrintHighlighted(row, start, text);
  } else {
    PrintAt(row, start, text);
  }
}

}  // namespace

}  // namespace savedit
