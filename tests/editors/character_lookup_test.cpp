/*
 * Runs LookUpCharacter and CheckCharacter on built save files with a scripted keyboard, then reads
 * the outcome from the screen and from shared state. The lookup leaves the typed name in
 * CharacterName and the place of its match, or 0, in CurrentCharacter. The check works from that
 * place, so it follows a lookup inside the same screen call, and it fills CurrentUnitValues. Both
 * report through AbortFlag with different meanings: after a lookup, true means that no name was
 * given; after a check, true means that the character is valid.
 */
#include "editors/character_lookup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "catalogs/name_catalogs.h"
#include "console/screen_keyboard.h"
#include "save_builder/save_builder.h"
#include "support/opened_save.h"
#include "support/virtual_console_gtest.h"

namespace savedit::test {
namespace {

using L = StandardLayout;

// The search runs forward, so with a name at both places the one at 80001 is tried first, and a
// result of 90001 proves that it was passed over.
constexpr FilePos kEarly = 80001;
constexpr FilePos kLater = 90001;

struct StoredName {
  FilePos at;
  std::string name;
};

// An empty list gives the plain standard save, which is what the LS_SPR and LS_USE cases search.
SaveBuilder WithNames(const std::vector<StoredName>& names) {
  SaveBuilder save = SaveBuilder::Standard();
  for (const StoredName& stored : names) save.Character(stored.at, {.name = stored.name});
  return save;
}

// Suites derived from this fixture inherit SetUpTestSuite, which gtest calls once before the first
// test of each suite.
class CharacterLookup : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { BuildCatalogs(); }
};

struct LookupCase {
  const char* label;
  std::vector<StoredName> stored;
  std::vector<KeyText> keys;
  std::string name;
  // Position of the first byte of the match. It is 0 both for a name that is not there and for a
  // cancelled lookup; abort tells the two apart.
  FilePos foundAt;
  bool abort;
};

class LookUpCharacterCase : public CharacterLookup,
                            public ::testing::WithParamInterface<LookupCase> {};

// A name counts as whole only when a zero byte follows it. Typing Roland with Rolando at 80001 and
// Roland at 90001 therefore gives 90001.
TEST_P(LookUpCharacterCase, FindsTheWholeNameAtItsFirstPlaceOrNothing) {
  const LookupCase& c = GetParam();
  OpenedSave opened(WithNames(c.stored));
  VirtualConsole console(c.keys);
  // RunScreen gives false when the script runs out, so an x that still needed Enter to cancel
  // would fail here.
  ASSERT_TRUE(RunScreen(console, LookUpCharacter));
  // Leftover keys would mean that the prompt closed too early, for instance on an Esc that has to
  // be taken as a character.
  EXPECT_TRUE(console.ScriptUsedUp());
  EXPECT_EQ(CharacterName(), c.name);
  EXPECT_EQ(CurrentCharacter(), c.foundAt);
  EXPECT_EQ(AbortFlag(), c.abort);
  EXPECT_TRUE(opened.Writes().empty());
}

// Enter closes the prompt. The cancel cases use Typed alone, because x ends the lookup at once.
std::vector<KeyText> Entered(std::string_view text) {
  return Keys({Typed(text), {Enter()}});
}

// The buffer holds 20 characters and drops from the front. Of the 25 typed, a to e are lost and f
// to z remain; Backspace then removes z, leaving 19. That alphabet skips x, which would cancel.
// LS_USE is still found at its own place but S_USE, one byte further on, is not, so the search
// tries no start beyond kUsePos.
INSTANTIATE_TEST_SUITE_P(
    Table, LookUpCharacterCase,
    ::testing::Values(
        LookupCase{"LongerNameFirstIsPassedOver",
                   {{kEarly, "Rolando"}, {kLater, "Roland"}},
                   Entered("Roland"),
                   "Roland",
                   kLater,
                   false},
        LookupCase{"OneCharacterNameNeedsItsZeroByte",
                   {{kEarly, "Qa"}, {kLater, "Q"}},
                   Entered("Q"),
                   "Q",
                   kLater,
                   false},
        LookupCase{"CaseMatters", {{kEarly, "Roland"}}, Entered("roland"), "roland", 0, false},
        LookupCase{"NotInTheFile", {{kEarly, "Roland"}}, Entered("Nobody"), "Nobody", 0, false},
        LookupCase{"TwentyFiveTypedKeepTheLastTwentyAndBackspaceDropsTheLast",
                   {{kEarly, "fghijklmnopqrstuvwy"}},
                   Keys({Typed("abcdefghijklmnopqrstuvwyz"), {Backspace(), Enter()}}),
                   "fghijklmnopqrstuvwy",
                   kEarly,
                   false},
        LookupCase{"BlanksAroundTheNameAreDropped",
                   {{kEarly, "Roland"}},
                   Entered(" Roland "),
                   "Roland",
                   kEarly,
                   false},
        LookupCase{"ArrowsAreIgnored",
                   {{kEarly, "Roland"}},
                   Keys({{Up()}, Typed("Rol"), {Left(), PageDown()}, Entered("and")}),
                   "Roland",
                   kEarly,
                   false},
        LookupCase{"CodePage437LetterIsTakenAsItsByte",
                   {{kEarly, "Ren\x82"}},
                   Entered("Ren\x82"),
                   "Ren\x82",
                   kEarly,
                   false},
        LookupCase{"EscapeIsTakenAsACharacter", {}, {Esc(), Enter()}, "\x1b", 0, false},
        LookupCase{"BlanksOnlyGiveNoName", {{kEarly, "Roland"}}, Entered("   "), "", 0, true},
        LookupCase{"LowerXCancels", {{kEarly, "Roland"}}, Typed("Rolx"), "", 0, true},
        LookupCase{"UpperXCancels", {{kEarly, "Roland"}}, Typed("RolX"), "", 0, true},
        LookupCase{"NameAtLsSprPosIsFound", {}, Entered("LS_SPR"), "LS_SPR", L::kSprPos, false},
        LookupCase{"NameAtLsUsePosIsFound", {}, Entered("LS_USE"), "LS_USE", L::kUsePos, false},
        LookupCase{"NameOnePastLsUsePosIsNotFound", {}, Entered("S_USE"), "S_USE", 0, false}),
    [](const auto& info) { return std::string(info.param.label); });

// Typed text ends at the right edge of a field 20 wide: Ann takes columns 42 to 44 after 17
// blanks.
TEST_F(CharacterLookup, Prompt_ShowsTheBufferFilledFromTheRight) {
  OpenedSave opened(WithNames({{kEarly, "Ann"}}));
  VirtualConsole console(Entered("Ann"));
  ASSERT_TRUE(RunScreen(console, LookUpCharacter));
  EXPECT_EQ(console.TextAt(22, 1, 20), "Enter character name");
  EXPECT_EQ(console.TextAt(23, 1, 54), "Search is case sensitive and requires the entire name.");
  EXPECT_EQ(console.TextAt(22, 25, 20), std::string(17, ' ') + "Ann");
  // The highlight covers the whole field, blanks included, and stops before column 45.
  for (int column = 25; column <= 44; ++column) EXPECT_TRUE(console.IsHighlighted(22, column));
  EXPECT_FALSE(console.IsHighlighted(22, 45));
}

// Two characters in the right-aligned field land in columns 43 and 44. Bytes 1 and 7 must be drawn
// there as glyphs and also kept in the name, not acted on as controls.
TEST_F(CharacterLookup, Prompt_DrawsControlCharactersAsGlyphs) {
  OpenedSave opened(SaveBuilder::Standard());
  VirtualConsole console({Key('\x01'), Key('\x07'), Enter()});
  ASSERT_TRUE(RunScreen(console, LookUpCharacter));
  EXPECT_EQ(console.At(22, 43).glyph, 1);
  EXPECT_EQ(console.At(22, 44).glyph, 7);
  EXPECT_EQ(CharacterName(), "\x01\x07");
  EXPECT_EQ(CurrentCharacter(), 0);
}

struct ProgressCase {
  const char* label;
  FilePos nameAt;  // 0: the name is not in the file
  std::string row24;
};

class LookupProgress : public CharacterLookup,
                       public ::testing::WithParamInterface<ProgressCase> {};

// The place where the name starts decides the count. A name at 149998 reaches over 150000 with its
// later letters, yet only the dot for 100000 appears; at 150000 the second dot has been drawn as
// well. A match before 100000 leaves the row blank.
TEST_P(LookupProgress, AddsADotAtEveryMultipleOf50000Passed) {
  const ProgressCase& c = GetParam();
  OpenedSave opened(c.nameAt ? WithNames({{c.nameAt, "Roland"}}) : SaveBuilder::Standard());
  VirtualConsole console(Entered("Roland"));
  ASSERT_TRUE(RunScreen(console, LookUpCharacter));
  // Comparing all 80 columns also catches a surplus dot or text left behind the message.
  EXPECT_EQ(console.Row(24), c.row24 + std::string(80 - c.row24.size(), ' '));
}

INSTANTIATE_TEST_SUITE_P(
    Table, LookupProgress,
    ::testing::Values(ProgressCase{"FoundBefore100000ShowsNothing", 90001, ""},
                      ProgressCase{"FoundAfter150000ShowsTwoDots", 160001,
                                   "Searching for Roland.."},
                      ProgressCase{"FoundAcross150000ShowsOneDot", 149998, "Searching for Roland."},
                      ProgressCase{"FoundAt150000ShowsItsDot", 150000, "Searching for Roland.."},
                      ProgressCase{"NotFoundShowsThreeDots", 0, "Searching for Roland..."}),
    [](const auto& info) { return std::string(info.param.label); });

// The second lookup either cancels or finds nothing, and both must reset the place to 0 instead of
// keeping 80001.
TEST_F(CharacterLookup, EveryLookupForgetsTheCharacterFoundBefore) {
  for (const auto& second : {Typed("x"), Entered("Nobody")}) {
    OpenedSave opened(WithNames({{kEarly, "Roland"}}));
    VirtualConsole console(Keys({Entered("Roland"), second}));
    FilePos first = 0;
    ASSERT_TRUE(RunScreen(console, [&] {
      LookUpCharacter();
      // Read between the two calls, because the second one overwrites it.
      first = CurrentCharacter();
      LookUpCharacter();
    }));
    EXPECT_EQ(first, kEarly);
    EXPECT_EQ(CurrentCharacter(), 0);
  }
}

struct CheckCase {
  const char* label;
  int classCode;
  // The unsigned word as stored. It is read back as a signed 16-bit value: 16 + 39 * 256 gives
  // 10000, while 128 * 256 = 32768 gives -32768.
  int experienceWord;
  int hitPoints;
  bool valid;
  int faith;
  int classRank;
  int experience;
};

class CheckCharacterCase : public CharacterLookup,
                           public ::testing::WithParamInterface<CheckCase> {};

// Hit points and experience are taken from the record even when the class code is unknown; only
// faith and rank depend on the class lookup.
TEST_P(CheckCharacterCase, ReadsTheUnitRecordAndLooksUpTheClass) {
  const CheckCase& c = GetParam();
  SaveBuilder save = SaveBuilder::Standard();
  save.Character(kEarly, {.name = "Roland",
                          .classCode = c.classCode,
                          .hitPoints = c.hitPoints,
                          .experience = c.experienceWord});
  OpenedSave opened(save);
  // An invalid character needs one more key to dismiss its message. A valid one gets none, so an
  // unexpected message would run the script dry.
  VirtualConsole console(Keys({Entered("Roland"), c.valid ? std::vector<KeyText>{} : Typed(" ")}));
  // Start values that differ from the results of the valid rows, so a class lookup that sets
  // nothing shows up.
  CurrentUnitValues() = UnitValues{.faith = 7, .classRank = 4};
  ASSERT_TRUE(RunScreen(console, [] {
    LookUpCharacter();
    CheckCharacter();
  }));
  EXPECT_TRUE(console.ScriptUsedUp());
  EXPECT_EQ(AbortFlag(), c.valid);
  const UnitValues& values = CurrentUnitValues();
  EXPECT_EQ(values.faith, c.faith);
  EXPECT_EQ(values.classRank, c.classRank);
  EXPECT_EQ(values.experience, c.experience);
  EXPECT_EQ(values.hitPoints, c.hitPoints);
  const bool told = console.Row(22).starts_with("This does not appear to be a valid character.") &&
                    console.Row(23).starts_with("Press any key to continue");
  EXPECT_EQ(told, !c.valid) << console.Dump();
  EXPECT_TRUE(opened.Changed().empty());
}

// Invalid codes keep the faith and rank held before (7, 4).
INSTANTIATE_TEST_SUITE_P(
    Table, CheckCharacterCase,
    ::testing::Values(CheckCase{"Code115IsDeathRank3", 115, 16 + 39 * 256, 0, true, 2, 3, 10000},
                      CheckCase{"HighByte128IsNegative", 14, 128 * 256, 20, true, 1, 1, -32768},
                      CheckCase{"AllOnesIsMinusOne", 116, 0xFFFF, 255, true, 1, 5, -1},
                      CheckCase{"CodeZeroIsAClass", 0, 0, 7, true, 2, 1, 0},
                      CheckCase{"LastCodeOfTheTable", 111, 32000, 9, true, 8, 6, 32000},
                      CheckCase{"Code3IsNoClass", 3, 5, 20, false, 7, 4, 5},
                      CheckCase{"Code200IsNoClass", 200, 5, 20, false, 7, 4, 5}),
    [](const auto& info) { return std::string(info.param.label); });

// With LS_SPR at 20, a name at 52 would have its class code at position 0.
TEST_F(CharacterLookup, NameWithNoRoomForItsRecordIsNotAValidCharacter) {
  struct {
    FilePos nameAt;
    bool valid;
  } const cases[] = {{52, false}, {53, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.nameAt);
    SaveBuilder save = SaveBuilder::Standard();
    // The class code sits 52 bytes before the name. For a name at 53 that is position 1, where
    // code 14 is placed; the zero byte after the five letters makes Early a whole name.
    save.Text(20, "LS_SPR").Text(c.nameAt, "Early").Byte(c.nameAt + 5, 0).Byte(1, 14);
    OpenedSave opened(save);
    VirtualConsole console(Keys({Entered("Early"), c.valid ? std::vector<KeyText>{} : Typed(" ")}));
    ASSERT_TRUE(RunScreen(console, [] {
      LookUpCharacter();
      CheckCharacter();
    }));
    // The lookup succeeds in both cases; only the check that follows tells them apart.
    EXPECT_EQ(CurrentCharacter(), c.nameAt);
    EXPECT_EQ(AbortFlag(), c.valid);
    EXPECT_EQ(console.Row(22).starts_with("This does not appear to be a valid character."),
              !c.valid);
  }
}

}  // namespace
}  // namespace savedit::test
