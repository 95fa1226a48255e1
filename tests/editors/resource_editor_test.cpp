/*
 * Drives the resource editor with scripted keys, checks the rows shown and the bytes written, and
 * tests the two steps by which it finds a character's name. NameScan looks for a run of name
 * characters, and SignatureTest checks four bytes at fixed distances from the start of that run.
 * The position accepted becomes the anchor from which the four values are located; if the first
 * two names fail the signature, the user is asked. These calls work on the open save, so an
 * OpenedSave has to exist before them.
 */
#include "editors/resource_editor.h"

#include <gtest/gtest.h>

#include <array>
#include <limits>
#include <string>
#include <vector>

#include "save_builder/save_builder.h"
#include "savefile/save_file.h"
#include "support/opened_save.h"
#include "support/virtual_console_gtest.h"

namespace savedit::test {
namespace {

using namespace std::string_literals;
using L = StandardLayout;
using Values = std::array<int, 4>;

SaveBuilder WithResources(const Values& values) {
  SaveBuilder save = SaveBuilder::Standard();
  for (int k = 1; k <= 4; ++k) save.Resource(k, values[k - 1]);
  return save;
}

// The eight writes of a save, Ale first, each low byte before its high byte.
std::vector<ByteWrite> SavedValues(FilePos anchor, const Values& values) {
  std::vector<ByteWrite> writes;
  for (int k = 1; k <= 4; ++k) {
    // The values stand 12 bytes apart, at anchor - 103, - 91, - 79 and - 67. A value of 5000,
    // which is 19 * 256 + 136, gives 136 and then 19.
    const FilePos p = anchor - 103 + 12 * (k - 1);
    writes.push_back({p, values[k - 1] & 0xFF});
    writes.push_back({p + 1, (values[k - 1] >> 8) & 0xFF});
  }
  return writes;
}

std::vector<std::uint8_t> AfterWrites(std::vector<std::uint8_t> bytes,
                                      const std::vector<ByteWrite>& writes) {
  // Positions count from 1 and the vector from 0. at() throws for a position outside the file
  // instead of writing past its end.
  for (const ByteWrite& w : writes) bytes.at(static_cast<std::size_t>(w.position) - 1) = w.value;
  return bytes;
}

void ExpectSaved(const OpenedSave& opened, FilePos anchor, const Values& values) {
  const std::vector<ByteWrite> expected = SavedValues(anchor, values);
  // The list of writes proves their order and that untouched values are written too; the
  // comparison of the content proves that nothing else in the file was altered.
  EXPECT_EQ(opened.Writes(), expected);
  EXPECT_EQ(opened.Now(), AfterWrites(opened.Before(), expected));
}

void ExpectNothingWritten(const OpenedSave& opened) {
  EXPECT_TRUE(opened.Writes().empty());
  EXPECT_TRUE(opened.Changed().empty());
}

// --- NameScan and SignatureTest ---------------------------------------------

struct NameScanCase {
  const char* what;
  FilePos at;         // where the bytes are put
  std::string bytes;  // on a Standard save
  FilePos from;
  std::string text;
  FilePos start;
  // False when the scan came to LS_REG before a character outside the name set ended a run.
  bool closed;
};

void PrintTo(const NameScanCase& c, std::ostream* out) {
  *out << c.what;
}

class NameScanTest : public testing::TestWithParam<NameScanCase> {};

TEST_P(NameScanTest, FindsTheFirstRunOfTwoNameCharacters) {
  const NameScanCase& c = GetParam();
  OpenedSave opened(SaveBuilder::Standard().Text(c.at, c.bytes));

  const NameRun run = NameScan(c.from);

  EXPECT_EQ(run.text, c.text);
  EXPECT_EQ(run.start, c.start);
  EXPECT_EQ(run.closed, c.closed);
}

constexpr FilePos kS = L::kPlrPos + 100;
constexpr FilePos kReg = L::kRegPos;

// The scan reads as far as the first letter of LS_REG: with ab right in front of the tag it gets
// abL and stops with the run open. With q two bytes in front, the byte between ends that single
// character, and L starts a run of its own at kReg. The s suffix keeps the zero byte and what
// follows it in the second case, where a plain literal would end at x.
INSTANTIATE_TEST_SUITE_P(
    Runs, NameScanTest,
    testing::Values(
        NameScanCase{"ADigitEndsAName", kS, "Ann3", kS, "Ann", kS, true},
        NameScanCase{"ASingleCharacterIsSkipped", kS, "x\0Yo"s, kS, "Yo", kS + 2, true},
        NameScanCase{"EveryNameCharacter", kS, "_-' Zz\x7f", kS, "_-' Zz", kS, true},
        NameScanCase{"ARunReachingLsRegIsLeftOpen", kReg - 2, "ab", kReg - 50, "abL", kReg - 2,
                     false},
        NameScanCase{"AnOpenRunKeepsTheStartNotedLast", kReg - 2, "q"s, kReg - 2, "L", kReg, false},
        NameScanCase{"NothingBeyondLsReg", kReg - 2, "ab", kReg + 1, "", kReg + 1, false}),
    [](const auto& info) { return std::string(info.param.what); });

struct SignatureCase {
  FilePos offset;
  int value;
};

void PrintTo(const SignatureCase& c, std::ostream* out) {
  *out << "byte at anchor " << c.offset << " set to " << c.value;
}

class SignatureTestTest : public testing::TestWithParam<SignatureCase> {};

TEST_P(SignatureTestTest, FailsWhenAnyOfItsFourBytesIsWrong) {
  const SignatureCase& c = GetParam();
  // The standard save passes at this anchor, so the one byte replaced is what makes the signature
  // fail.
  OpenedSave opened(SaveBuilder::Standard().Byte(L::kAnchor + c.offset, c.value));

  EXPECT_FALSE(SignatureTest(L::kAnchor));
}

INSTANTIATE_TEST_SUITE_P(FourBytes, SignatureTestTest,
                         testing::Values(SignatureCase{-280, 1}, SignatureCase{-276, 1},
                                         SignatureCase{35, 0}, SignatureCase{39, 2}));

TEST(SignatureTest, PassesOnThePlayersName) {
  OpenedSave opened(SaveBuilder::Standard());
  EXPECT_TRUE(SignatureTest(L::kAnchor));
  EXPECT_FALSE(SignatureTest(L::kAnchor + 1));
}

// A name within 45 bytes of 2^31: the signature's bytes behind it lie past the
// largest position and read as 0, without a position overflowing on the way
// (the sanitizer build stops at a signed overflow).
TEST(SignatureTest, NearTheLargestPosition_FailsWithoutOverflowing) {
  OpenedSave opened(SaveBuilder::Standard());
  constexpr FilePos kLargest = std::numeric_limits<FilePos>::max();
  // The offsets that can overflow are + 35 and + 39. At kLargest - 44 both still fit; at - 38 the
  // + 39 goes one past the end; at - 35 the + 35 lands on the largest position itself; at - 34
  // both are past it.
  for (FilePos anchor : {kLargest - 44, kLargest - 38, kLargest - 35, kLargest - 34, kLargest}) {
    EXPECT_FALSE(SignatureTest(anchor)) << anchor;
  }
}

// --- The editing screen -----------------------------------------------------

TEST(EditResources, ShowsTheValuesAndSavesThemLowByteFirstAleFirst) {
  OpenedSave opened(WithResources({100, 200, 300, 400}));
  // Typing replaces the value shown: 5000 goes into Ale, 12 into Fame, and two Downs pass over
  // Gold to Crystals. Keys count from 0, so key 5 is the 1 typed after the first Down and key 11
  // is the y that answers the question.
  RecordingConsole console(Keys(
      {Typed("5000"), {Down()}, Typed("12"), {Down(), Down()}, Typed("7"), {Enter()}, {Key('y')}}));

  ASSERT_TRUE(RunScreen(console, EditResources));

  const VirtualConsole& first = console.AtKey(0);
  EXPECT_TRUE(Shows(first, 2, 2, "Editing " + opened.Path()));
  EXPECT_TRUE(Shows(first, 5, 30, "Ale:"));
  EXPECT_TRUE(Shows(first, 6, 30, "Fame:"));
  EXPECT_TRUE(Shows(first, 7, 30, "Gold:"));
  EXPECT_TRUE(Shows(first, 8, 30, "Crystals:"));
  EXPECT_TRUE(Shows(first, 22, 1, "Use up or down arrows to select field."));
  EXPECT_TRUE(Shows(first, 23, 1, "Press <Enter> to save or <ESC> to exit."));
  EXPECT_TRUE(Shows(first, 24, 1, "Numbers over 9999 do not always display properly."));
  // Numbers are set to the right in columns 45 to 49, and the highlight at column 49 tells which
  // field is being edited.
  EXPECT_TRUE(Shows(first, 5, 45, "  100"));
  EXPECT_TRUE(first.IsHighlighted(5, 49));
  EXPECT_TRUE(Shows(first, 6, 45, "  200"));
  EXPECT_FALSE(first.IsHighlighted(6, 49));
  EXPECT_TRUE(Shows(first, 8, 45, "  400"));
  const VirtualConsole& onFame = console.AtKey(5);
  EXPECT_TRUE(Shows(onFame, 5, 45, " 5000"));
  EXPECT_FALSE(onFame.IsHighlighted(5, 49));
  EXPECT_TRUE(onFame.IsHighlighted(6, 49));
  EXPECT_TRUE(Shows(console.AtKey(11), 22, 1, "Do you want to save changes? (Y/N)"));
  ExpectSaved(opened, L::kAnchor, {5000, 12, 300, 7});
}

TEST(EditResources, UpAndDownWrapRoundTheFourFields_OtherExitsStayInTheField) {
  OpenedSave opened(WithResources({100, 200, 300, 400}));
  // The first four keys leave the editor in Ale, so 42 goes there. Up wraps to Crystals for the 9,
  // and two Downs wrap through Ale to Fame for the 8.
  VirtualConsole console(Keys({{Left(), Right(), PageUp(), PageDown()},
                               Typed("42"),
                               {Up()},
                               Typed("9"),
                               {Down(), Down()},
                               Typed("8"),
                               {Enter(), Key('Y')}}));

  ASSERT_TRUE(RunScreen(console, EditResources));

  ExpectSaved(opened, L::kAnchor, {42, 8, 300, 9});
}

struct LeaveCase {
  const char* what;
  std::vector<KeyText> keys;
};

void PrintTo(const LeaveCase& c, std::ostream* out) {
  *out << c.what;
}

class LeavingResources : public testing::TestWithParam<LeaveCase> {};

TEST_P(LeavingResources, WritesNothing) {
  OpenedSave opened(WithResources({100, 200, 300, 400}));
  VirtualConsole console(GetParam().keys);

  ASSERT_TRUE(RunScreen(console, EditResources));

  // The script must be read to its end, because an editor that left too early would write nothing
  // as well and pass unnoticed.
  EXPECT_TRUE(console.ScriptUsedUp());
  ExpectNothingWritten(opened);
}

// In the last case Escape meets a number above the bound, so the screen stays open, and the Down
// after it ends the editing without a question or a write.
INSTANTIATE_TEST_SUITE_P(
    Ways, LeavingResources,
    testing::Values(
        LeaveCase{"Escape", {Esc()}},
        LeaveCase{"EscapeAfterTyping", Keys({Typed("7"), {Down()}, Typed("9"), {Esc()}})},
        LeaveCase{"AnsweringNo", Keys({Typed("7"), {Enter()}, Typed("n")})},
        LeaveCase{"ArrowAfterAnEscapeHeldOffByTheBound", Keys({Typed("99999"), {Esc(), Down()}})}),
    [](const auto& info) { return std::string(info.param.what); });

TEST(EditResources, NumberAboveTheBound_ShowsTheBoundAndKeepsTheFieldOpen) {
  OpenedSave opened(WithResources({100, 200, 300, 400}));
  // The digits are keys 0 to 4 and Down is key 5, so key 6 finds the screen after the arrow was
  // held back: 32000 in place of 40000, with the highlight still on Ale. Enter then takes the
  // 32000.
  RecordingConsole console(Keys({Typed("40000"), {Down(), Enter(), Key('y')}}));

  ASSERT_TRUE(RunScreen(console, EditResources));

  const VirtualConsole& afterDown = console.AtKey(6);
  EXPECT_TRUE(Shows(afterDown, 5, 45, "32000"));
  EXPECT_TRUE(afterDown.IsHighlighted(5, 45));
  EXPECT_FALSE(afterDown.IsHighlighted(6, 49));
  ExpectSaved(opened, L::kAnchor, {32000, 200, 300, 400});
}

TEST(EditResources, EnterAfterAnEscapeHeldOffByTheBound_AsksAndKeepsTheOldValue) {
  OpenedSave opened(WithResources({100, 200, 300, 400}));
  // Escape gives up the typed number although the field stays open showing 32000. Enter then leads
  // to the question, and the value saved is the old 100.
  RecordingConsole console(Keys({Typed("99999"), {Esc(), Enter(), Key('y')}}));

  ASSERT_TRUE(RunScreen(console, EditResources));

  EXPECT_TRUE(Shows(console.AtKey(6), 5, 45, "32000"));
  EXPECT_TRUE(Shows(console.AtKey(7), 22, 1, "Do you want to save changes? (Y/N)"));
  ExpectSaved(opened, L::kAnchor, {100, 200, 300, 400});
  // The eight writes are made, but they put back the values that were there.
  EXPECT_TRUE(opened.Changed().empty());
}

TEST(EditResources, ValuesStoredAbove32767_AreShownNegativeAndWrittenBackAsRead) {
  // 0x8000 and 0xFFFF are shown as signed 16-bit numbers, -32768 and -1. Their fields are not
  // entered, so the bound of 32000 does not touch them and their bits are kept.
  OpenedSave opened(WithResources({100, 0x8000, 0xFFFF, 400}));
  RecordingConsole console(Keys({Typed("5"), {Enter(), Key('y')}}));

  ASSERT_TRUE(RunScreen(console, EditResources));

  // Six characters need column 44, one to the left of the usual five.
  EXPECT_TRUE(Shows(console.AtKey(0), 6, 44, "-32768"));
  EXPECT_TRUE(Shows(console.AtKey(0), 7, 47, " -1"));
  ExpectSaved(opened, L::kAnchor, {5, 0x8000, 0xFFFF, 400});
  // Going from 100 to 5 alters the low byte alone, as the high byte is 0 both times.
  EXPECT_EQ(opened.Changed(), std::vector<FilePos>{L::Resource(1)});
}

// --- Finding the name -------------------------------------------------------

TEST(EditResources, NoNameBehindTheTag_SaysUnableToFindResources) {
  // Overwrites the five letters of the name with digits, which are not name characters.
  OpenedSave opened(SaveBuilder::Standard().Fill(L::kAnchor, L::kAnchor + 4, '7'));
  VirtualConsole console(Typed("q"));

  ASSERT_TRUE(RunScreen(console, EditResources));

  EXPECT_TRUE(Shows(console, 22, 1, "Unable to find resources. "));
  EXPECT_TRUE(Shows(console, 23, 1, "Press any key to continue"));
  ExpectNothingWritten(opened);
}

TEST(EditResources, FirstNameWithoutSignature_SecondNameWithItIsTakenWithoutAsking) {
  // Zed stands 200 bytes before Arkan, so the scan meets it first and has to go on when its
  // signature fails.
  OpenedSave opened(SaveBuilder::Standard().Text(L::kAnchor - 200, "Zed"));
  RecordingConsole console(Keys({Typed("1"), {Enter(), Key('y')}}));

  ASSERT_TRUE(RunScreen(console, EditResources));

  EXPECT_TRUE(Shows(console.AtKey(0), 22, 1, "Use up or down arrows to select field."));
  ExpectSaved(opened, L::kAnchor, {1, 0, 0, 0});
}

// Neither "Zed" nor "Arkan" carries the signature; a third name stands behind.
struct QuestionCase {
  const char* what;
  FilePos thirdAt;
  std::string thirdName;
  std::vector<KeyText> answers;
  FilePos anchor;  // 0: the user is told "Cannot find resources."
  std::string thirdQuestion;
};

void PrintTo(const QuestionCase& c, std::ostream* out) {
  *out << c.what;
}

class AskingForTheName : public testing::TestWithParam<QuestionCase> {};

TEST_P(AskingForTheName, TakesTheNameTheUserConfirms) {
  const QuestionCase& c = GetParam();
  SaveBuilder save = SaveBuilder::Standard().Text(L::kAnchor - 200, "Zed");
  // The 0 at + 35 breaks the signature of Arkan, so both names fail and the editor turns to the
  // user.
  save.Byte(L::kAnchor + 35, 0).Text(c.thirdAt, c.thirdName);
  OpenedSave opened(save);
  // A confirmed name opens the editing screen, which takes 1 for Ale, Enter and y. After a refusal
  // one key is needed for the pause.
  const std::vector<KeyText> edit = c.anchor ? Keys({Typed("1"), {Enter(), Key('y')}}) : Typed("q");
  RecordingConsole console(Keys({c.answers, edit}));

  ASSERT_TRUE(RunScreen(console, EditResources));

  EXPECT_TRUE(Shows(console.AtKey(0), 22, 1, "Cannot find resources by first method. "));
  EXPECT_TRUE(Shows(console.AtKey(0), 23, 1, "Is Arkan one of your characters? (Y/N) "));
  if (!c.thirdQuestion.empty()) {
    EXPECT_EQ(console.AtKey(1).Row(22), std::string(80, ' '));
    EXPECT_TRUE(Shows(console.AtKey(1), 23, 1, c.thirdQuestion));
  }
  if (c.anchor) {
    ExpectSaved(opened, c.anchor, {1, 0, 0, 0});
  } else {
    EXPECT_TRUE(Shows(console, 22, 1, "Cannot find resources. "));
    EXPECT_TRUE(Shows(console, 23, 1, "Press any key to continue"));
    ExpectNothingWritten(opened);
  }
}

// With this name as the anchor the values lie at kAnchor - 3, + 9, + 21 and + 33, clear of the
// letters of Arkan and of the byte at + 35.
constexpr FilePos kBob = L::kAnchor + 100;

// A yes overrides the failed signature. In the last case Bo touches LS_REG, so its run is left
// open and it is not offered as a third name: one n leads straight to the final message.
INSTANTIATE_TEST_SUITE_P(
    Answers, AskingForTheName,
    testing::Values(QuestionCase{"YesToTheSecond", kBob, "Bob", Typed("y"), L::kAnchor, ""},
                    QuestionCase{"YesToTheThird", kBob, "Bob", Typed("nY"), kBob,
                                 "Is Bob one of your characters? (Y/N) "},
                    QuestionCase{"NoToBoth", kBob, "Bob", Typed("Nn"), 0,
                                 "Is Bob one of your characters? (Y/N) "},
                    QuestionCase{"ThirdNameReachingLsRegIsNotOffered", L::kRegPos - 2, "Bo",
                                 Typed("n"), 0, ""}),
    [](const auto& info) { return std::string(info.param.what); });

TEST(EditResources, OnlyNameRunsIntoLsReg_AsksAboutNoNameAtAllThenGivesUp) {
  SaveBuilder save = SaveBuilder::Standard().Fill(L::kAnchor, L::kAnchor + 4, 0);
  // Ab touches LS_REG, so the first run is left open and no second name follows. The question then
  // has two spaces where the name would stand.
  OpenedSave opened(save.Text(L::kRegPos - 2, "Ab"));
  RecordingConsole console(Typed("nq"));

  ASSERT_TRUE(RunScreen(console, EditResources));

  EXPECT_TRUE(Shows(console.AtKey(0), 22, 1, "Cannot find resources by first method."));
  EXPECT_TRUE(Shows(console.AtKey(0), 23, 1, "Is  one of your characters? (Y/N) "));
  EXPECT_TRUE(Shows(console, 22, 1, "Cannot find resources. "));
  ExpectNothingWritten(opened);
}

TEST(EditResources, ALongName_IsCutSoThatTheWholeQuestionFitsTheRow) {
  const std::string longName(60, 'W');
  SaveBuilder save = SaveBuilder::Standard().Byte(L::kAnchor + 35, 0);
  OpenedSave opened(save.Text(L::kAnchor - 200, "Zed").Text(L::kAnchor, longName));
  RecordingConsole console(Typed("nq"));

  ASSERT_TRUE(RunScreen(console, EditResources));

  // Three columns in front of the name and 30 behind it leave 47 of 80, so 13 of the 60 letters
  // are dropped.
  EXPECT_EQ(console.AtKey(0).Row(23),
            "Is " + longName.substr(0, 47) + " one of your characters? (Y/N)");
}

// The file ends with the LS_REG tag: the signature bytes of both names lie
// beyond it and read as 0.
TEST(EditResources, SignatureBeyondTheEndOfTheFile_FailsAndTheUserIsAsked) {
  constexpr FilePos kPlr = 230001;
  constexpr FilePos kRegAtEnd = kPlr + 10;
  SaveBuilder save(kRegAtEnd + 5);
  save.Text(70001, "LS_SPR").Text(220001, "LS_USE").Text(kPlr, "LS_PLR");
  // Ab stands at 230008, and its signature byte at + 35 would be position 230043 in a file of
  // 230016 bytes. The second run found is the L of LS_REG itself, at 230011.
  save.Text(kPlr + 7, "Ab").Text(kRegAtEnd, "LS_REG");
  OpenedSave opened(save);
  RecordingConsole console(Keys({Typed("y1"), {Enter(), Key('y')}}));

  ASSERT_TRUE(RunScreen(console, EditResources));

  // The second name is offered even though its run is left open, and the yes makes the first byte
  // of the tag the anchor.
  EXPECT_TRUE(Shows(console.AtKey(0), 23, 1, "Is L one of your characters? (Y/N)"));
  ExpectSaved(opened, kRegAtEnd, {1, 0, 0, 0});
}

}  // namespace
}  // namespace savedit::test
