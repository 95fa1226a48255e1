/*
 * Checks how numbers become text and are read back, and how the editable number fields answer a
 * script of keys. Most field tests run one field to its end through RunScreen, then compare the
 * text left on the screen, the value handed back through the reference, the exit letter and the
 * abort flag. One test instead lets the script run out, to look at a field that is still open. The
 * table drives the 32-bit field; the later tests use the 16-bit one.
 */
#include "console/value_fields.h"

#include <gtest/gtest.h>

#include "console/screen_keyboard.h"
#include "support/scoped_use.h"
#include "support/virtual_console_gtest.h"

namespace savedit::test {
namespace {

constexpr int kRow = 10;
constexpr int kColumn = 20;

TEST(NumberText, NonNegativeNumbersLeadWithABlankNegativeOnesWithAMinus) {
  EXPECT_EQ(NumberText(255), " 255");
  EXPECT_EQ(NumberText(0), " 0");
  EXPECT_EQ(NumberText(-5), "-5");
  // Written as a subtraction because 2147483648 does not fit an int, and the minus would be
  // applied only after the literal.
  EXPECT_EQ(NumberText(-2147483647 - 1), "-2147483648");
}

// Cutting takes from the left: " 1234" in 3 cells loses its blank and its 1. For " 255" only the
// blank goes.
TEST(RightAlign, PadsOnTheLeftOrKeepsTheRightmostCharacters) {
  EXPECT_EQ(RightAlign(" 255", 3), "255");
  EXPECT_EQ(RightAlign(" 5", 3), "  5");
  EXPECT_EQ(RightAlign(" 1234", 3), "234");
  EXPECT_EQ(RightAlign("", 2), "  ");
}

// Text without a digit, be it blanks or a lone minus, counts as 0.
TEST(ParseNumber, SkipsBlanksAndHonoursALeadingMinus) {
  EXPECT_EQ(ParseNumber("  123"), 123);
  EXPECT_EQ(ParseNumber("  -7"), -7);
  EXPECT_EQ(ParseNumber("    "), 0);
  EXPECT_EQ(ParseNumber("   -"), 0);
  EXPECT_EQ(ParseNumber("999999999"), 999999999);
}

TEST(ShowNumber, EndsTheNumberJustBeforeTheColumn) {
  VirtualConsole console;
  const ScopedConsole inUse(console);
  ShowInteger(3, 50, 123, false);
  ShowInteger(4, 50, -7, true);
  ShowLong(5, 3, 32000, false);
  // Columns 45 to 50 are read: the digits of 123 stand in 47 to 49, and column 50 itself stays
  // blank.
  EXPECT_EQ(console.TextAt(3, 45, 6), "  123 ");
  EXPECT_EQ(console.TextAt(4, 47, 4), " -7 ");
  EXPECT_TRUE(console.IsHighlighted(4, 48));
  EXPECT_FALSE(console.IsHighlighted(3, 47));
  // There is no room for 32000 before column 3, so its text starts at column 1 and the digits run
  // on to column 6.
  EXPECT_EQ(console.TextAt(5, 1, 7), " 32000 ");
}

struct FieldCase {
  const char* name;
  std::int32_t value;
  std::int32_t lower;
  std::int32_t upper;
  int width;
  std::vector<KeyText> keys;
  std::string shown;  // the field's text after it returned
  // Can differ from the starting value without any typing: 1234 in a field of 3 cells comes back
  // as 234.
  std::int32_t result;
  FieldExit exit;
  bool aborted;
};

// GoogleTest prints a parameter through this operator, so a failure names its case.
std::ostream& operator<<(std::ostream& out, const FieldCase& c) {
  return out << c.name;
}

class EditLongFieldKeys : public ::testing::TestWithParam<FieldCase> {};

// A value out of range does not let the field end. After 999 with an upper bound of 255, the first
// Down only puts 255 in the field, and the second one leaves with 'D'. The same holds for a stored
// 40000 above 32000 that nobody edited.
TEST_P(EditLongFieldKeys, ShowsReturnsAndExitsAsTheKeysSay) {
  const FieldCase& c = GetParam();
  VirtualConsole console(c.keys);
  std::int32_t value = c.value;
  // No exit key gives 0, so a letter found here later came from the field.
  FieldExit exit = 0;
  ASSERT_TRUE(RunScreen(
      console, [&] { exit = EditLongField(kRow, kColumn, value, c.lower, c.upper, c.width); }));
  // A field that returned at the first exit key despite a crossed bound would leave keys in the
  // script.
  EXPECT_TRUE(console.ScriptUsedUp());
  EXPECT_EQ(console.TextAt(kRow, kColumn, c.width), c.shown);
  EXPECT_EQ(value, c.result);
  EXPECT_EQ(exit, c.exit);
  EXPECT_EQ(AbortFlag(), c.aborted);
  for (int col = kColumn; col < kColumn + c.width; ++col) {
    EXPECT_FALSE(console.IsHighlighted(kRow, col)) << "column " << col;
  }
}

// The first digit replaces the number and later ones join at the right, so 7 and 8 over 123 give
// 78. A Backspace as the first key edits the number instead: 123 becomes 12, and -5 becomes a lone
// minus that a 7 turns into -7. In the last case Esc after 999 sets the abort flag but the field
// stays open; the 1 and Right then end it with 'R', and as the flag is still set, the 1 is dropped
// and 123 is kept.
INSTANTIATE_TEST_SUITE_P(
    Table, EditLongFieldKeys,
    ::testing::Values(
        FieldCase{"FirstDigitReplacesTheNumber", 123, 0, 99999, 5, Keys({Typed("7"), {Enter()}}),
                  "    7", 7, 'S', false},
        FieldCase{"DigitsEnterAtTheRight", 123, 0, 99999, 5, Keys({Typed("78"), {Enter()}}),
                  "   78", 78, 'S', false},
        FieldCase{"FirstBackspaceDropsTheLastDigit",
                  123,
                  0,
                  99999,
                  5,
                  {Backspace(), Enter()},
                  "   12",
                  12,
                  'S',
                  false},
        FieldCase{"BackspaceToNothingShowsZero",
                  5,
                  0,
                  999,
                  3,
                  {Backspace(), Key('0'), Enter()},
                  "  0",
                  0,
                  'S',
                  false},
        FieldCase{"DigitReplacesTheLoneZero",
                  5,
                  0,
                  999,
                  3,
                  {Backspace(), Key('4'), Enter()},
                  "  4",
                  4,
                  'S',
                  false},
        FieldCase{"FullFieldIgnoresDigits", 0, 0, 999, 3, Keys({Typed("1234"), {Enter()}}), "123",
                  123, 'S', false},
        FieldCase{"LongStoredValueShowsItsLastDigits",
                  1234,
                  0,
                  999,
                  3,
                  {Key('s')},
                  "234",
                  234,
                  'S',
                  false},
        FieldCase{"NegativeNumberKeptWithoutTyping",
                  -5,
                  -100,
                  100,
                  4,
                  {Key('S')},
                  "  -5",
                  -5,
                  'S',
                  false},
        FieldCase{"BackspaceThenTypingAfterMinus",
                  -5,
                  -100,
                  100,
                  4,
                  {Backspace(), Key('7'), Enter()},
                  "  -7",
                  -7,
                  'S',
                  false},
        FieldCase{"OtherKeysAndExtendedKeysAreIgnored",
                  9,
                  0,
                  99,
                  2,
                  {Key('x'), Key(' '), ExtendedKey(71), ExtendedKey(79), ExtendedKey(59), Down()},
                  " 9",
                  9,
                  'D',
                  false},
        FieldCase{"TooLargeShowsUpperBoundAndStaysOpen", 0, 0, 255, 3,
                  Keys({Typed("999"), {Down(), Down()}}), "255", 255, 'D', false},
        FieldCase{"TooSmallShowsLowerBoundAndStaysOpen", 50, 10, 255, 3,
                  Keys({Typed("5"), {Up(), Up()}}), " 10", 10, 'U', false},
        FieldCase{"StoredValueAboveTheBoundIsNotHandedBack",
                  40000,
                  0,
                  32000,
                  5,
                  {Left(), Left()},
                  "32000",
                  32000,
                  'L',
                  false},
        FieldCase{"EscKeepsTheValue", 123, 0, 999, 3, Keys({Typed("45"), {Esc()}}), "123", 123, 'X',
                  true},
        FieldCase{"EscOutOfRangeKeepsAbortAndValue", 123, 0, 255, 3,
                  Keys({Typed("999"), {Esc()}, Typed("1"), {Right()}}), "123", 123, 'R', true}),
    [](const auto& info) { return std::string(info.param.name); });

struct ExitCase {
  KeyText key;
  FieldExit exit;
};

class FieldExitKeys : public ::testing::TestWithParam<ExitCase> {};

TEST_P(FieldExitKeys, EveryExitKeyHasItsLetter) {
  VirtualConsole console({GetParam().key});
  std::int16_t value = 42;
  FieldExit exit = 0;
  ASSERT_TRUE(RunScreen(console, [&] { exit = EditIntegerField(kRow, kColumn, value, 0, 99, 2); }));
  EXPECT_EQ(exit, GetParam().exit);
  // Leaving without typing must keep the number, whichever key ends the field.
  EXPECT_EQ(value, 42);
}

INSTANTIATE_TEST_SUITE_P(Table, FieldExitKeys,
                         ::testing::Values(ExitCase{Left(), 'L'}, ExitCase{Up(), 'U'},
                                           ExitCase{Down(), 'D'}, ExitCase{Right(), 'R'},
                                           ExitCase{PageUp(), 'A'}, ExitCase{PageDown(), 'Z'},
                                           ExitCase{Esc(), 'X'}, ExitCase{Enter(), 'S'},
                                           ExitCase{Key('S'), 'S'}, ExitCase{Key('s'), 'S'}));

TEST(EditField, IsHighlightedWhileActiveAndShowsTheCrossedBound) {
  // The only Down is spent on the crossed bound, so the field asks for one more key and the
  // console throws. That stops the test while the field is still active.
  VirtualConsole console(Keys({Typed("999"), {Down()}}));
  const ScopedConsole inUse(console);
  std::int16_t value = 7;
  EXPECT_THROW(EditIntegerField(kRow, kColumn, value, 0, 255, 3), ScriptExhausted);
  EXPECT_EQ(console.TextAt(kRow, kColumn, 3), "255");
  for (int col = kColumn; col < kColumn + 3; ++col) EXPECT_TRUE(console.IsHighlighted(kRow, col));
  // The variable is written only when the field ends, so the 255 on the screen has not reached it.
  EXPECT_EQ(value, 7);
}

TEST(EditField, ClearsAnAbortFlagLeftFromBefore) {
  VirtualConsole console({Enter()});
  // A stale flag must not make Enter look like an Esc to the caller.
  SetAbortFlag(true);
  std::int16_t value = 3;
  ASSERT_TRUE(RunScreen(console, [&] { EditIntegerField(kRow, kColumn, value, 0, 9, 1); }));
  EXPECT_FALSE(AbortFlag());
}

TEST(EditField, IntegerFieldTakesNegativeBoundsAndValues) {
  // Two Backspaces take -32768 to -327, and since they already began the editing, the 9 is added
  // to give -3279. The width of 6 just holds the minus and five digits.
  VirtualConsole console({Backspace(), Backspace(), Key('9'), Enter()});
  std::int16_t value = -32768;
  ASSERT_TRUE(RunScreen(console, [&] { EditIntegerField(kRow, kColumn, value, -32768, 0, 6); }));
  EXPECT_EQ(value, -3279);
  EXPECT_EQ(console.TextAt(kRow, kColumn, 6), " -3279");
}

}  // namespace
}  // namespace savedit::test
