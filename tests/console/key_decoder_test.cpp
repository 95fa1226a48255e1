/*
 * Checks DecodeKey, which takes one key from the front of a terminal's bytes and says how many
 * bytes it used. A length of 0 asks the caller to wait for more, and an empty key with a length
 * above 0 means bytes dropped without a key. The tables cover sequences that must decode at once
 * and beginnings that must wait until the caller says nothing more came. The later tests run a
 * whole stream through the decoder in the way a caller would, and follow a sequence taken before
 * its end, whose remaining bytes RestOfCutSequence measures.
 */
#include "console/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace savedit::test {
namespace {

// Ext(0) is the one ignored key for anything recognised but without a meaning here. Giving a key
// for it keeps the bytes of the sequence from being typed as letters.
KeyText Ext(int scanCode) {
  return ExtendedKey(scanCode);
}
KeyText Char(char code) {
  return KeyText(1, code);
}
// Expected where bytes are used up but no key results, as for the euro sign: three bytes taken,
// nothing typed.
const KeyText kNoKey;

struct Case {
  const char* what;
  // A string with its own length and not a C string, because the Ctrl-Space row is a single zero
  // byte.
  std::string bytes;
  KeyText key;
  // Bytes used from the front, which can be fewer than given: "\x1b[Ax" uses 3 and leaves the "x"
  // for the next call.
  std::size_t length;
};

// Must stay in the namespace of Case, where GoogleTest looks for it; it names the failing row.
void PrintTo(const Case& c, std::ostream* os) {
  *os << c.what;
}

// Sequences that are whole: they decode at once, without waiting for more.
class WholeSequence : public ::testing::TestWithParam<Case> {};

TEST_P(WholeSequence, DecodesToItsKeyAndTakesItsBytes) {
  const Case& c = GetParam();
  // The stricter of the two settings: a decoder that held back a finished sequence would return
  // length 0 here and fail.
  const DecodedKey decoded = DecodeKey(c.bytes, MoreInput::kMayFollow);
  EXPECT_EQ(decoded.key, c.key);
  EXPECT_EQ(decoded.length, c.length);
}

// Modifiers are dropped: "\x1b[1;5A" is six bytes and gives plain Up. A foreign byte ends a
// sequence without being taken, so "\x1b[1" followed by "\x1b[A" uses 3 bytes and leaves a whole
// Up. A CR takes a following LF with it, but not a letter or a second CR. The function key numbers
// have gaps, F5 being 15 and F6 17, so they cannot be computed by a single offset. Option-Left is
// written as two literals because "\x1bb" would be read as one longer hex escape.
INSTANTIATE_TEST_SUITE_P(
    Terminals, WholeSequence,
    ::testing::Values(
        // every terminal here in normal cursor mode: xterm, VTE, rxvt, the
        // Linux console, screen, tmux, Windows Terminal, macOS Terminal
        Case{"CSI Up", "\x1b[A", Ext(kScanUp), 3}, Case{"CSI Down", "\x1b[B", Ext(kScanDown), 3},
        Case{"CSI Right", "\x1b[C", Ext(kScanRight), 3},
        Case{"CSI Left", "\x1b[D", Ext(kScanLeft), 3},
        // the same terminals in application cursor mode
        Case{"SS3 Up", "\x1bOA", Ext(kScanUp), 3}, Case{"SS3 Down", "\x1bOB", Ext(kScanDown), 3},
        Case{"SS3 Right", "\x1bOC", Ext(kScanRight), 3},
        Case{"SS3 Left", "\x1bOD", Ext(kScanLeft), 3},
        Case{"Page Up", "\x1b[5~", Ext(kScanPageUp), 4},
        Case{"Page Down", "\x1b[6~", Ext(kScanPageDown), 4},
        // Home and End of tmux, screen and the Linux console
        Case{"Home tmux", "\x1b[1~", Ext(kScanHome), 4},
        Case{"End tmux", "\x1b[4~", Ext(kScanEnd), 4},
        Case{"Insert", "\x1b[2~", Ext(kScanInsert), 4},
        Case{"Delete", "\x1b[3~", Ext(kScanDelete), 4},
        Case{"Home CSI H", "\x1b[H", Ext(kScanHome), 3},
        Case{"End CSI F", "\x1b[F", Ext(kScanEnd), 3},
        Case{"Home SS3 H", "\x1bOH", Ext(kScanHome), 3},
        Case{"End SS3 F", "\x1bOF", Ext(kScanEnd), 3}, Case{"F1 SS3", "\x1bOP", Ext(kScanF1), 3},
        Case{"F4 SS3", "\x1bOS", Ext(kScanF1 + 3), 3}, Case{"F1 rxvt", "\x1b[11~", Ext(kScanF1), 5},
        Case{"F5", "\x1b[15~", Ext(kScanF1 + 4), 5}, Case{"F6", "\x1b[17~", Ext(kScanF1 + 5), 5},
        Case{"F10", "\x1b[21~", Ext(kScanF1 + 9), 5}, Case{"F11", "\x1b[23~", Ext(kScanF11), 5},
        Case{"F12", "\x1b[24~", Ext(kScanF12), 5},
        // Shift-Tab, as a PC gives it: a key no screen reads
        Case{"Shift-Tab", "\x1b[Z", Ext(kScanShiftTab), 3},
        // modifiers as parameters (xterm, VTE, Windows Terminal, macOS Terminal)
        Case{"Ctrl-Up", "\x1b[1;5A", Ext(kScanUp), 6},
        Case{"Shift-Left", "\x1b[1;2D", Ext(kScanLeft), 6},
        Case{"Alt-Down SS3 modified", "\x1bO3B", Ext(kScanDown), 4},
        Case{"Ctrl-Page Up", "\x1b[5;5~", Ext(kScanPageUp), 6},
        Case{"Ctrl-Home", "\x1b[1;5H", Ext(kScanHome), 6},
        Case{"Shift-F1 xterm", "\x1b[1;2P", Ext(kScanF1), 6},
        Case{"Shift-F1 old konsole", "\x1bO2P", Ext(kScanF1), 4},
        Case{"Alt-Shift-F5", "\x1b[15;4~", Ext(kScanF1 + 4), 7},
        Case{"Alt-Up xterm and Windows Terminal", "\x1b[1;3A", Ext(kScanUp), 6},
        Case{"Ctrl-Right Windows Terminal", "\x1b[1;5C", Ext(kScanRight), 6},
        Case{"Shift-Up macOS Terminal", "\x1b[1;2A", Ext(kScanUp), 6},
        // rxvt
        Case{"Home rxvt", "\x1b[7~", Ext(kScanHome), 4},
        Case{"End rxvt", "\x1b[8~", Ext(kScanEnd), 4},
        Case{"Ctrl-Page Up rxvt", "\x1b[5^", Ext(kScanPageUp), 4},
        Case{"Shift-Page Down rxvt", "\x1b[6$", Ext(kScanPageDown), 4},
        Case{"Ctrl-Shift-Delete rxvt", "\x1b[3@", Ext(kScanDelete), 4},
        Case{"Ctrl-Home rxvt", "\x1b[7^", Ext(kScanHome), 4},
        Case{"Ctrl-F1 rxvt", "\x1b[11^", Ext(kScanF1), 5},
        Case{"Shift-Up rxvt", "\x1b[a", Ext(kScanUp), 3},
        Case{"Ctrl-Left rxvt", "\x1bOd", Ext(kScanLeft), 3},
        Case{"Alt-Up rxvt", "\x1b\x1b[A", Ext(0), 4},
        // the Linux console
        Case{"F1 Linux", "\x1b[[A", Ext(kScanF1), 4},
        Case{"F5 Linux", "\x1b[[E", Ext(kScanF1 + 4), 4},
        // the keypad in application mode
        Case{"keypad Enter", "\x1bOM", Char(kEnter), 3}, Case{"keypad 0", "\x1bOp", Char('0'), 3},
        Case{"keypad 9", "\x1bOy", Char('9'), 3}, Case{"keypad minus", "\x1bOm", Char('-'), 3},
        // Alt-modified keys are one key, never ESC and a letter
        Case{"Alt-x", "\x1bx", Ext(0), 2},
        Case{"Option-Left macOS",
             "\x1b"
             "b",
             Ext(0), 2},
        Case{"Option-Delete macOS", "\x1b\x7f", Ext(0), 2}, Case{"Alt-Enter", "\x1b\r", Ext(0), 2},
        Case{"Alt-e acute", "\x1b\xc3\xa9", Ext(0), 3},
        // sequences with no meaning here are taken whole
        Case{"keypad 5", "\x1b[E", Ext(0), 3}, Case{"keypad 5 SS3", "\x1bOE", Ext(0), 3},
        Case{"F13", "\x1b[25~", Ext(0), 5}, Case{"paste start", "\x1b[200~", Ext(0), 6},
        Case{"modifyOtherKeys", "\x1b[27;5;13~", Ext(0), 10},
        Case{"private reply", "\x1b[?1;2c", Ext(0), 7},
        Case{"reply with intermediate", "\x1b[?1;2$y", Ext(0), 8},
        Case{"intermediate byte", "\x1b[1 q", Ext(0), 5}, Case{"SS3 z", "\x1bOz", Ext(0), 3},
        // a byte that cannot belong to the sequence cuts it short
        Case{"cut by a control", "\x1b[1;\x01", Ext(0), 4},
        Case{"cut by ESC", "\x1b[1\x1b[A", Ext(0), 3},
        Case{"SS3 cut by a control", "\x1bO\r", Ext(0), 2},
        Case{"next key stays", "\x1b[Ax", Ext(kScanUp), 3},
        // ordinary bytes
        Case{"letter", "ab", Char('a'), 1}, Case{"line feed", "\n", Char(kEnter), 1},
        // Enter as CR LF is one Enter; a CR followed by anything else is one too
        Case{"CR LF", "\r\n", Char(kEnter), 2}, Case{"CR then a letter", "\rq", Char(kEnter), 1},
        Case{"Enter pressed twice", "\r\r", Char(kEnter), 1},
        Case{"LF then CR", "\n\r", Char(kEnter), 1}, Case{"Backspace 8", "\b", Char(kBackspace), 1},
        Case{"Backspace 127", "\x7f", Char(kBackspace), 1}, Case{"Tab", "\t", Char('\t'), 1},
        Case{"Ctrl-A", "\x01", Char('\x01'), 1},
        Case{"Ctrl-Space", std::string(1, '\0'), Ext(3), 1},
        // UTF-8
        Case{"e acute", "\xc3\xa9", Char('\x82'), 2},
        Case{"box corner", "\xe2\x95\x94", Char('\xc9'), 3},
        Case{"euro has no byte", "\xe2\x82\xac", kNoKey, 3},
        Case{"emoji has no byte", "\xf0\x9f\x98\x80", kNoKey, 4},
        Case{"stray byte", "\xff", kNoKey, 1}, Case{"stray continuation", "\xa9z", kNoKey, 1}));

// Sequences cut short: while more may follow the decoder waits; when nothing
// came, what is there becomes one key.
class CutShort : public ::testing::TestWithParam<Case> {};

// The same bytes are decoded twice, first as if more could come and then as final. A lone ESC
// shows why: it may begin an arrow key, so it becomes the ESC key only once nothing has followed
// it.
TEST_P(CutShort, WaitsWhileMoreMayFollowAndThenTakesWhatCame) {
  const Case& c = GetParam();
  // No byte may be used while waiting, because the caller must offer the same bytes again together
  // with the new ones.
  EXPECT_EQ(DecodeKey(c.bytes, MoreInput::kMayFollow).length, 0u);
  const DecodedKey decoded = DecodeKey(c.bytes, MoreInput::kNone);
  EXPECT_EQ(decoded.key, c.key);
  EXPECT_EQ(decoded.length, c.length);
}

// Two ESC bytes give one ESC and use one byte, so the second press is still there for the next
// call. "\x1b[" uses both bytes as one ignored key, and half of a UTF-8 character is dropped
// without a key. A CR waits as well, because an LF after it would belong to the same Enter.
INSTANTIATE_TEST_SUITE_P(Pending, CutShort,
                         ::testing::Values(Case{"lone ESC", "\x1b", Char(kEscape), 1},
                                           Case{"ESC pressed twice", "\x1b\x1b", Char(kEscape), 1},
                                           Case{"Alt-[", "\x1b[", Ext(0), 2},
                                           Case{"Alt-O", "\x1bO", Ext(0), 2},
                                           Case{"CSI parameters", "\x1b[1;5", Ext(0), 5},
                                           Case{"CSI intermediate", "\x1b[1 ", Ext(0), 4},
                                           Case{"SS3 parameter", "\x1bO2", Ext(0), 3},
                                           Case{"Linux console", "\x1b[[", Ext(0), 3},
                                           Case{"Alt-ESC [", "\x1b\x1b[", Ext(0), 3},
                                           Case{"UTF-8 lead", "\xc3", kNoKey, 1},
                                           Case{"UTF-8 half", "\xe2\x95", kNoKey, 2},
                                           Case{"Alt with UTF-8 lead", "\x1b\xc3", Ext(0), 2},
                                           Case{"CR, perhaps of CR LF", "\r", Char(kEnter), 1}));

TEST(KeyDecoder, ASequenceThatNeverEndsIsTakenWholeRatherThanHeld) {
  // 42 bytes in all. The digits are parameters and none of them can end the sequence, so without a
  // limit on its length the decoder would ask for more for ever and block the keys behind it.
  const std::string garbage = "\x1b[" + std::string(40, '1');
  const DecodedKey decoded = DecodeKey(garbage, MoreInput::kMayFollow);
  EXPECT_EQ(decoded.key, Ext(0));
  // The whole input is used, so none of the digits is left to be typed.
  EXPECT_EQ(decoded.length, garbage.size());
}

TEST(KeyDecoder, AStreamOfKeysComesOutKeyForKeyWithNothingLeakingAsTypedCharacters) {
  // Ten pieces that together make ten keys, among them two replies or markers that a terminal
  // sends by itself, and a last CR that must not be merged with the CR LF before it.
  const std::string stream =
      "\x1b[1;5A"
      "x"
      "\x1bOP"
      "\x1b[5^"
      "\xc3\xa9"
      "\x1b[?1;2c"
      "\x1bx"
      "\x1b[200~"
      "\r\n"
      "\r";
  std::vector<KeyText> keys;
  // A view that shrinks from the front; the string it looks into must outlive the loop.
  std::string_view rest = stream;
  while (!rest.empty()) {
    // Nothing follows the stream, so its last CR has to be decoded and not held back for an LF.
    const DecodedKey decoded = DecodeKey(rest, MoreInput::kNone);
    // A length of 0 would leave the rest unchanged and the loop without end, so the test stops
    // there.
    ASSERT_GT(decoded.length, 0u);
    // Bytes without a key are passed over, as a reader of keys would do.
    if (!decoded.key.empty()) keys.push_back(decoded.key);
    rest.remove_prefix(decoded.length);
  }
  // The three Ext(0) are the private reply, Alt-x and the paste marker. The two Enters come from
  // "\r\n", which counts once, and from the "\r" after it.
  const std::vector<KeyText> expected = {Ext(kScanUp), Char('x'),   Ext(kScanF1), Ext(kScanPageUp),
                                         Char('\x82'), Ext(0),      Ext(0),       Ext(0),
                                         Char(kEnter), Char(kEnter)};
  EXPECT_EQ(keys, expected);
}

// The mark matters because bytes that arrive later may still belong to the sequence and would
// otherwise be read as typed keys. It is expected both when the length limit ends the sequence and
// when the input runs out.
TEST(KeyDecoder, ASequenceTakenBeforeItsFinalByte_IsMarkedCutShort) {
  EXPECT_TRUE(DecodeKey("\x1b[" + std::string(40, '1'), MoreInput::kMayFollow).cutShort);
  EXPECT_TRUE(DecodeKey("\x1b[12", MoreInput::kNone).cutShort);
  EXPECT_TRUE(DecodeKey("\x1b\x1b[12", MoreInput::kNone).cutShort);  // Alt and a sequence
  // The final "~" is present, so nothing is outstanding, although the key is taken under the same
  // setting as above.
  EXPECT_FALSE(DecodeKey("\x1b[12~", MoreInput::kNone).cutShort);
}

struct RestCase {
  const char* bytes;
  // How many of the bytes still belong to the sequence, its final byte included.
  std::size_t length;
  // False means that the sequence has not ended yet, so the next bytes must be examined in the
  // same way.
  bool over;
};

TEST(KeyDecoder, TheRestOfACutSequence_RunsToItsFinalByteOrTheFirstForeignByte) {
  // In "12;5H" four parameter bytes and the final "H" make 5. In "1\rx" only the "1" is taken: the
  // CR ends the rest without being part of it and stays to be decoded as Enter. An empty input
  // decides nothing, so the rest goes on.
  const RestCase cases[] = {
      {"12;5H", 5, true},                     // parameters, then the final byte
      {"12", 2, false},                       // more may follow
      {"", 0, false},     {"1\rx", 1, true},  // Enter belongs to no sequence: it is a key again
      {"x", 1, true},                         // a letter is a final byte
  };
  for (const RestCase& c : cases) {
    const SequenceRest rest = RestOfCutSequence(c.bytes);
    // The rows have no names, so a failure prints the bytes themselves.
    EXPECT_EQ(rest.length, c.length) << c.bytes;
    EXPECT_EQ(rest.over, c.over) << c.bytes;
  }
}

}  // namespace
}  // namespace savedit::test
