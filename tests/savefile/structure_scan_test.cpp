/*
 * Checks the scan that looks for four tags in an opened save and, during the search for LS_USE,
 * collects the positions of its city and building records. A test builds a save with SaveBuilder,
 * opens it from a directory in memory, runs StructureScan or a single FindTag on a virtual
 * console, and then examines the screen and the shared layout. The open file and the layout
 * outlast a scan, so tests that scan repeatedly close the file in between. At the end, random
 * saves are scanned a second time by ReferenceScan, a simple version of the same rules, and
 * result, layout and screen must agree.
 */
#include "savefile/structure_scan.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>

#include "console/screen_keyboard.h"
#include "save_builder/save_builder.h"
#include "savefile/save_file.h"
#include "support/game_directory.h"
#include "support/virtual_console_gtest.h"

namespace savedit::test {
namespace {

using L = StandardLayout;

const std::string kBlankRow(kScreenColumns, ' ');

// Puts the save into a game directory in memory, opens it and runs the whole
// scan on the console; a failing scan is answered with Enter at its pause.
class ScanTest : public ::testing::Test {
 protected:
  // ASSERT_TRUE leaves only this helper, so after a failed open Scan and Find carry on with the
  // test already marked as failed.
  void Open(const SaveBuilder& save) {
    game_.AddSave("GAME1.SAV", save);
    SaveFileError error;
    ASSERT_TRUE(OpenSaveFile(game_.PathOf("GAME1.SAV"), error)) << error.reason;
  }

  bool Scan(const SaveBuilder& save) {
    Open(save);
    // The single Enter serves the pause of a failing scan. A passing scan leaves it unread.
    screen_ = VirtualConsole({Enter()});
    bool passed = false;
    RunScreen(screen_, [&] { passed = StructureScan(); });
    return passed;
  }

  // One FindTag on an opened save, its display on a fresh console.
  FilePos Find(const SaveBuilder& save, std::string_view tag, FilePos start) {
    Open(save);
    // The script is empty, since a search by itself waits for no key.
    screen_ = VirtualConsole();
    FilePos found = 0;
    RunScreen(screen_, [&] { found = FindTag(tag, start); });
    return found;
  }

  GameDirectory game_;
  VirtualConsole screen_;
};

// A save of the given length holding only the four tags (no records).
SaveBuilder TagsOnly(FilePos length = L::kLength) {
  SaveBuilder save(length);
  save.Text(L::kSprPos, "LS_SPR").Text(L::kUsePos, "LS_USE");
  return save.Text(L::kPlrPos, "LS_PLR").Text(L::kRegPos, "LS_REG");
}

TEST_F(ScanTest, StandardSave_PassesWithEveryPositionWhereItWasBuilt) {
  ASSERT_TRUE(Scan(SaveBuilder::Standard()));
  const SaveLayout& layout = Layout();
  EXPECT_EQ(layout.LsSprPos, L::kSprPos);
  EXPECT_EQ(layout.LsUsePos, L::kUsePos);
  EXPECT_EQ(layout.LsPlrPos, L::kPlrPos);
  EXPECT_EQ(layout.LsRegPos, L::kRegPos);
  // Faiths count from 1 here, while the codes in the save and the layout's arrays count from 0.
  for (int f = 1; f <= kLayoutFaiths; ++f) {
    SCOPED_TRACE(f);
    EXPECT_EQ(CityRecordPos(f), L::City(f));
    for (int b = 1; b <= 4; ++b) EXPECT_EQ(BuildingLevelPos(f, b), L::BuildingLevel(f, b));
    // Records 112 apart: every training word lies 81 after its record's marker.
    for (int b = 1; b <= 3; ++b) EXPECT_EQ(BuildingTrainingPos(f, b), L::BuildingTraining(f, b));
  }
  EXPECT_TRUE(CityRecordsComplete());
  EXPECT_EQ(screen_.Row(22), kBlankRow);
  // Only the last tag is shown: the prompt lines are cleared before the LS_REG search, which wipes
  // the earlier messages.
  EXPECT_EQ(screen_.TextAt(23, 1, 14), "LS_REG found. ");
  EXPECT_EQ(screen_.Row(24), kBlankRow);
  // A scan only reads; it must not write a byte to the save.
  EXPECT_TRUE(game_.Writes("GAME1.SAV").empty());
}

// Each tag's search sends the screen first, so the player sees the scan
// begin even before its first progress dot.
TEST_F(ScanTest, EverySearchShowsTheScreenAsItStarts) {
  Open(SaveBuilder::Standard());
  std::vector<std::string> shownAtFlush;
  screen_ = VirtualConsole();
  // Notes rows 22 and 23 at the moment the screen is sent, which the final screen could not
  // reveal.
  screen_.OnFlush([&] {
    shownAtFlush.push_back(screen_.TrimmedAt(22, 1, 80) + "|" + screen_.TrimmedAt(23, 1, 80));
  });
  RunScreen(screen_, [] { EXPECT_TRUE(StructureScan()); });
  // One entry for each of the four searches. A found message shows up at the start of the next
  // search, and the last entry is empty because the prompt lines were cleared just before it.
  EXPECT_EQ(shownAtFlush, (std::vector<std::string>{
                              "Checking File Structure.|", "Checking File Structure.|LS_SPR found.",
                              "Checking File Structure.|LS_USE found.", "|"}));
}

// Each call is one step outside a range: faiths go from 1 to 8, levels from 1 to 4, trainings from
// 1 to 3. As positions start at 1, a 0 cannot be mistaken for a real one.
TEST_F(ScanTest, IndexOutsideTheTables_GivesPositionZero) {
  ASSERT_TRUE(Scan(SaveBuilder::Standard()));
  EXPECT_EQ(CityRecordPos(0), 0);
  EXPECT_EQ(CityRecordPos(9), 0);
  EXPECT_EQ(BuildingLevelPos(1, 5), 0);
  EXPECT_EQ(BuildingLevelPos(0, 1), 0);
  EXPECT_EQ(BuildingTrainingPos(1, 4), 0);
}

struct BrokenSave {
  const char* what;
  // A function, so that a save is built when its case runs and not when the table is set up.
  std::function<SaveBuilder()> build;
};

class ScanFailure : public ScanTest, public ::testing::WithParamInterface<BrokenSave> {};

TEST_P(ScanFailure, ShowsTheMessageAndWaitsForAKey) {
  EXPECT_FALSE(Scan(GetParam().build()));
  // The message has 37 characters; the 38th column shows that nothing is left behind it.
  EXPECT_EQ(screen_.TextAt(22, 1, 38), "File does not have correct structure. ");
  EXPECT_EQ(screen_.TextAt(23, 1, 26), "Press any key to continue ");
  EXPECT_EQ(screen_.Row(24), kBlankRow);
  // The Enter was taken, so the scan did wait instead of returning straight away.
  EXPECT_TRUE(screen_.ScriptUsedUp());
}

// The first four cases spoil only the last letter of a tag, so a search that compared fewer than
// six letters would accept them.
INSTANTIATE_TEST_SUITE_P(
    MissingOrMisplacedTag, ScanFailure,
    ::testing::Values(
        BrokenSave{"NoSpr", [] { return SaveBuilder::Standard().Text(L::kSprPos, "LS_SPQ"); }},
        BrokenSave{"NoUse", [] { return SaveBuilder::Standard().Text(L::kUsePos, "LS_USF"); }},
        BrokenSave{"NoPlr", [] { return SaveBuilder::Standard().Text(L::kPlrPos, "LS_PLQ"); }},
        BrokenSave{"NoReg", [] { return SaveBuilder::Standard().Text(L::kRegPos, "LS_REF"); }},
        // LS_USE only before 196645, where its search does not look.
        BrokenSave{
            "UseTooEarly",
            [] {
              return SaveBuilder::Standard().Text(L::kUsePos, "LS_USF").Text(196644, "LS_USE");
            }},
        // LS_PLR before LS_USE, LS_REG before LS_PLR: each is searched after the last.
        BrokenSave{
            "PlrBeforeUse",
            [] {
              return SaveBuilder::Standard().Text(L::kPlrPos, "LS_PLQ").Text(210000, "LS_PLR");
            }},
        BrokenSave{"EmptyFile", [] { return SaveBuilder(0); }},
        BrokenSave{"ShortFileWithAllTags",
                   [] {
                     // The tags are whole and in order, but the search for LS_USE starts at
                     // 196645, far past the 1000 bytes, and so finds nothing.
                     return SaveBuilder(1000)
                         .Text(100, "LS_SPR")
                         .Text(200, "LS_USE")
                         .Text(300, "LS_PLR")
                         .Text(400, "LS_REG");
                   }},
        BrokenSave{"RegCutByTheEnd",
                   [] {
                     // The file ends at kRegPos + 4, which leaves room for the five letters LS_RE;
                     // the G would lie one past the end.
                     SaveBuilder save(L::kRegPos + 4);
                     save.Text(L::kSprPos, "LS_SPR").Text(L::kUsePos, "LS_USE");
                     return save.Text(L::kPlrPos, "LS_PLR").Text(L::kRegPos, "LS_RE");
                   }}),
    [](const auto& info) { return std::string(info.param.what); });

// One search for LS_SPR. `expected` is the position of the tag's first letter, or 0 when there is
// no whole tag from `start` on.
struct TagCase {
  const char* what;
  FilePos length;
  std::string text;  // placed at `at`
  FilePos at;
  FilePos start;
  FilePos expected;
};

class TagSearch : public ScanTest, public ::testing::WithParamInterface<TagCase> {};

TEST_P(TagSearch, FindsTheFirstWholeTagAtOrAfterTheStart) {
  const TagCase& c = GetParam();
  EXPECT_EQ(Find(SaveBuilder(c.length).Text(c.at, c.text), "LS_SPR", c.start), c.expected);
  // FindTag also stores its result in the layout, and a miss stores 0.
  EXPECT_EQ(Layout().LsSprPos, c.expected);
  EXPECT_EQ(screen_.TextAt(23, 1, 13), c.expected ? "LS_SPR found." : std::string(13, ' '));
}

// After a partial match the search must go on right behind the first letter. In LS_LS_SPR at 500
// three letters match, then the L at 503 does not, and that same L begins the real tag; in
// LS_SPLS_SPR five letters match before the L at 505. A tag at 995 covers 995 to 1000 and just
// fits, one at 996 would need position 1001.
INSTANTIATE_TEST_SUITE_P(
    Table, TagSearch,
    ::testing::Values(TagCase{"AtTheStart", 1000, "LS_SPR", 20, 20, 20},
                      TagCase{"BeforeTheStart", 1000, "LS_SPR", 19, 20, 0},
                      TagCase{"EndingOnTheLastByte", 1000, "LS_SPR", 995, 20, 995},
                      TagCase{"CutByTheEnd", 1000, "LS_SP", 996, 20, 0},
                      TagCase{"AfterAPartialStart", 1000, "LS_LS_SPR", 500, 20, 503},
                      TagCase{"AfterALongerPartialStart", 1000, "LS_SPLS_SPR", 500, 20, 505},
                      TagCase{"AcrossADotPosition", 60000, "LS_SPR", 49998, 20, 49998},
                      TagCase{"OnADotPosition", 60000, "LS_SPR", 50000, 20, 50000},
                      TagCase{"OnlyTheFirstOfTwo", 1000, "LS_SPRLS_SPR", 30, 20, 30},
                      TagCase{"EmptyFile", 0, "", 1, 20, 0}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(ScanTest, SearchEndingBeforeAMultipleOf50000_LeavesRow24Blank) {
  // The progress text is first printed together with its first dot. The last position is 49999, so
  // no multiple of 50000 is met and the row stays blank.
  Find(SaveBuilder(49999), "LS_SPR", 20);
  EXPECT_EQ(screen_.Row(24), kBlankRow);
}

TEST_F(ScanTest, SearchPassing50000And100000_ShowsTwoDots) {
  // Dots come at 50000 and 100000; the tag at 110000 ends the search before a third. The text then
  // has 22 characters, and 58 blanks fill the row of 80.
  Find(SaveBuilder(120000).Text(110000, "LS_SPR"), "LS_SPR", 20);
  EXPECT_EQ(screen_.Row(24), "Searching for LS_SPR.." + std::string(58, ' '));
  EXPECT_EQ(screen_.TextAt(23, 1, 14), "LS_SPR found. ");
}

TEST_F(ScanTest, SearchStartingOnAMultipleOf50000_ShowsItsDot) {
  Find(SaveBuilder(120000), "LS_PLR", 100000);
  EXPECT_EQ(screen_.Row(24), "Searching for LS_PLR." + std::string(59, ' '));
}

TEST_F(ScanTest, ProgressTextOfAVeryLongFile_StopsAtTheEndOfTheRow) {
  Find(SaveBuilder(3'500'000), "LS_SPR", 20);  // 70 multiples of 50000
  // The text without dots has 20 characters, so 60 dots fill the row and the other 10 are dropped.
  EXPECT_EQ(screen_.Row(24), "Searching for LS_SPR" + std::string(60, '.'));
}

TEST_F(ScanTest, SecondCityRecordOfAFaith_Wins) {
  // City 3 claims Life (code 0) too, so Order has no city.
  ASSERT_TRUE(Scan(SaveBuilder::Standard().Byte(L::City(3) + 48, 0)));
  // Code 0 is faith 1. Records are taken in file order, so the one of city 3 replaces the one of
  // city 1.
  EXPECT_EQ(CityRecordPos(1), L::City(3));
  EXPECT_EQ(CityRecordPos(3), 0);
  // Both records are counted although only one position is kept, which is how a doubled faith can
  // be told from a normal one.
  EXPECT_EQ(Layout().cityClaims[0], 2);
  EXPECT_FALSE(CityRecordsComplete());
}

TEST_F(ScanTest, NinthCityRecord_IsIgnored) {
  // It claims Life like the first record does. Since a later record of a faith wins, taking this
  // one would move CityRecordPos(1).
  const FilePos ninth = L::City(8) + L::kCitySpacing;
  ASSERT_TRUE(Scan(SaveBuilder::Standard().City(ninth, 1)));
  EXPECT_EQ(CityRecordPos(1), L::City(1));
  EXPECT_TRUE(CityRecordsComplete());
}

TEST_F(ScanTest, CityRecordWithFaithCode8OrMore_IsNotTakenAndDoesNotCount) {
  // 8 is the first code beyond the eight faiths and 200 lies far beyond. Used as an index, either
  // would reach outside the arrays.
  for (int code : {8, 200}) {
    SCOPED_TRACE(code);
    // Before the eight good records: if it counted, Air's record would be the ninth.
    ASSERT_TRUE(Scan(SaveBuilder::Standard().City(199001, code + 1)));
    EXPECT_EQ(CityRecordPos(8), L::City(8));
    EXPECT_TRUE(CityRecordsComplete());
    CloseSaveFile();
  }
}

TEST_F(ScanTest, CityRecordWithoutItsEndMarker_IsNotTaken) {
  // A city record needs a 4 at 764 after its start. With 5 there the rest of the record is intact,
  // but it is neither taken nor counted.
  ASSERT_TRUE(Scan(SaveBuilder::Standard().Byte(L::City(2) + 764, 5)));
  EXPECT_EQ(CityRecordPos(2), 0);
  EXPECT_EQ(Layout().cityClaims[1], 0);
}

TEST_F(ScanTest, RecordsAfterLsUse_AreNotHarvested) {
  SaveBuilder save = TagsOnly();
  save.City(L::kUsePos + 10, 1);  // LS_USE at 220001 ends the harvest
  ASSERT_TRUE(Scan(save));
  EXPECT_EQ(CityRecordPos(1), 0);
}

// Five records of Life: the first, one `gap` after it, and three 112 apart.
struct SpacingCase {
  FilePos gap;
  FilePos second;  // the record taken second
};

class BuildingSpacing : public ScanTest, public ::testing::WithParamInterface<SpacingCase> {};

// With a gap of 110 the record at 210111 is too close to the one at 210001, so the next one, at
// 210223, is taken second. With 111 the record at 210112 is just far enough away.
TEST_P(BuildingSpacing, RecordCloserThan111ToTheLastTaken_IsNotTaken) {
  // Between 196645, where the LS_USE search starts, and LS_USE at 220001, so these records are met
  // by the harvest.
  constexpr FilePos kFirst = 210001;
  const SpacingCase c = GetParam();
  SaveBuilder save = TagsOnly();
  save.BuildingRecord(kFirst, 1, 1, 0).BuildingRecord(kFirst + c.gap, 1, 1, 0);
  for (int n = 1; n <= 3; ++n) save.BuildingRecord(kFirst + c.gap + 112 * n, 1, 1, 0);
  ASSERT_TRUE(Scan(save));
  const FilePos fourth = c.second + 224;
  EXPECT_EQ(BuildingLevelPos(1, 1), kFirst + 20);
  EXPECT_EQ(BuildingLevelPos(1, 2), c.second + 20);
  // The last two records of a group swap places: the third belongs to building 4 and the fourth to
  // building 3.
  EXPECT_EQ(BuildingLevelPos(1, 4), c.second + 112 + 20);
  EXPECT_EQ(BuildingLevelPos(1, 3), fourth + 20);
  // Training lies 31 before the next record taken; the last one taken has none
  // after it, and its training is its own + 81.
  EXPECT_EQ(BuildingTrainingPos(1, 1), c.second - 31);
  EXPECT_EQ(BuildingTrainingPos(1, 2), c.second + 112 - 31);
  // With gaps of 111 and 150 a fifth record follows 112 after the fourth; 112 - 31 gives the same
  // 81.
  EXPECT_EQ(BuildingTrainingPos(1, 3), fourth + 81);
}

// The gap of 150 tells the two training rules apart: 31 before the next record is 210120, while 81
// after the first would be 210082.
INSTANTIATE_TEST_SUITE_P(Table, BuildingSpacing,
                         ::testing::Values(SpacingCase{110, 210001 + 110 + 112},
                                           SpacingCase{111, 210001 + 111},
                                           SpacingCase{150, 210001 + 150}));

TEST_F(ScanTest, BuildingGroup_TakesItsFaithFromItsFirstRecordOnly) {
  SaveBuilder save = SaveBuilder::Standard();
  // The faith code lies 12 after the start of a record. Records 2 to 4 now claim Air, yet the
  // group stays with Life and Air's claims stay at 1.
  for (int n = 2; n <= 4; ++n) save.Byte(L::BuildingRecord(n) + 12, 7);
  ASSERT_TRUE(Scan(save));
  for (int b = 1; b <= 4; ++b) EXPECT_EQ(BuildingLevelPos(1, b), L::BuildingLevel(1, b));
  EXPECT_EQ(Layout().buildingGroupClaims[7], 1);
  EXPECT_TRUE(CityRecordsComplete());
}

TEST_F(ScanTest, TwoGroupsOfOneFaith_TheLaterWinsAndTheOtherFaithHasNone) {
  // The first group now claims code 1, faith 2. The second group, which claims it too, comes later
  // and overwrites the positions.
  ASSERT_TRUE(Scan(SaveBuilder::Standard().Byte(L::BuildingRecord(1) + 12, 1)));
  EXPECT_EQ(BuildingLevelPos(2, 1), L::BuildingLevel(2, 1));
  EXPECT_EQ(BuildingLevelPos(1, 1), 0);
  EXPECT_EQ(BuildingTrainingPos(1, 1), 0);
  EXPECT_EQ(Layout().buildingGroupClaims[1], 2);
  EXPECT_FALSE(CityRecordsComplete());
}

TEST_F(ScanTest, BuildingGroupWithFaithCode8OrMore_SetsNoPositions) {
  // Record 5 is the first of the second group, so its code decides for records 5 to 8.
  ASSERT_TRUE(Scan(SaveBuilder::Standard().Byte(L::BuildingRecord(5) + 12, 200)));
  for (int b = 1; b <= 4; ++b) EXPECT_EQ(BuildingLevelPos(2, b), 0);
  // The skipped group still uses up its four records, so the groups after it keep their faiths.
  EXPECT_EQ(BuildingLevelPos(3, 1), L::BuildingLevel(3, 1));
  EXPECT_FALSE(CityRecordsComplete());
}

TEST_F(ScanTest, IncompleteHarvest_PassesTheCheckButIsNotComplete) {
  SaveBuilder save = SaveBuilder::Standard();
  // Groups are formed by counting records in fours. Dropping the last three leaves 29, seven whole
  // groups and one record over; a record lost further forward would shift the groups behind it.
  for (int n = 30; n <= 32; ++n) save.Byte(L::BuildingRecord(n), 0);  // Air's group is cut
  save.Byte(L::City(5), 0);
  ASSERT_TRUE(Scan(save));
  EXPECT_EQ(CityRecordPos(5), 0);
  EXPECT_EQ(BuildingLevelPos(8, 1), 0);
  EXPECT_EQ(BuildingLevelPos(7, 3), L::BuildingLevel(7, 3));
  EXPECT_FALSE(CityRecordsComplete());
}

TEST_F(ScanTest, RecordsWhosePositionsPassTheEnd_AreNotComplete) {
  // The last building record sits so near the end that its training word,
  // 81 positions on, lies outside the file.
  const FilePos length = L::BuildingRecord(32) + 60;
  const SaveBuilder standard = SaveBuilder::Standard();
  SaveBuilder save(length);
  for (FilePos p = 1; p <= length; ++p) save.Byte(p, standard.At(p));
  // The three tags fill the tail without overlapping. LS_USE starts 40 after the last building
  // record, so the harvest still takes that record and its level byte is not overwritten.
  save.Text(length - 20, "LS_USE").Text(length - 14, "LS_PLR").Text(length - 8, "LS_REG");
  ASSERT_TRUE(Scan(save));
  // The position is kept although it lies past the end; only the completeness check turns it down.
  EXPECT_NE(BuildingTrainingPos(8, 3), 0);
  EXPECT_FALSE(CityRecordsComplete());
}

TEST_F(ScanTest, ASecondScan_KeepsNothingOfTheFirst) {
  ASSERT_TRUE(Scan(SaveBuilder::Standard()));
  CloseSaveFile();
  // The failing scan is preceded by a full layout, so positions left over from either scan would
  // show in the third.
  EXPECT_FALSE(Scan(TagsOnly().Text(L::kRegPos, "LS_REF")));  // fails after the harvest
  CloseSaveFile();
  ASSERT_TRUE(Scan(TagsOnly()));
  // A fresh SaveLayout has no records. Comparing whole layouts catches any leftover, not just
  // those of a few chosen fields.
  SaveLayout expected;
  expected.LsSprPos = L::kSprPos;
  expected.LsUsePos = L::kUsePos;
  expected.LsPlrPos = L::kPlrPos;
  expected.LsRegPos = L::kRegPos;
  EXPECT_EQ(Layout(), expected);
  EXPECT_FALSE(CityRecordsComplete());
}

TEST_F(ScanTest, ResetLayout_ForgetsEveryPosition) {
  ASSERT_TRUE(Scan(SaveBuilder::Standard()));
  ResetLayout();
  EXPECT_EQ(Layout(), SaveLayout{});
}

// The scan as its plain byte-by-byte form: one ReadByteAt per position and
// per compared character, progress dots and harvest exactly as described.
class ReferenceScan {
 public:
  // Stops at the first missing tag, so the positions of later tags stay 0. Each search after
  // LS_USE starts where the tag before it was found, which enforces their order.
  bool Run() {
    ClearPromptLines();
    PrintAt(22, 1, "Checking File Structure.");
    layout_.LsSprPos = Find("LS_SPR", 20, false);
    if (layout_.LsSprPos == 0) return Fail();
    layout_.LsUsePos = Find("LS_USE", 196645, true);
    // Comes before the check on purpose of the layout: when LS_USE is missing, the records met on
    // the way to the end of the file still get their positions, and failing scans are compared
    // too.
    Derive();
    if (layout_.LsUsePos == 0) return Fail();
    layout_.LsPlrPos = Find("LS_PLR", layout_.LsUsePos, false);
    if (layout_.LsPlrPos == 0) return Fail();
    ClearPromptLines();
    layout_.LsRegPos = Find("LS_REG", layout_.LsPlrPos, false);
    if (layout_.LsRegPos == 0) return Fail();
    return true;
  }
  const SaveLayout& Result() const { return layout_; }

 private:
  FilePos Find(const std::string& tag, FilePos start, bool harvest) {
    std::string progress = "Searching for " + tag;
    PrintAt(24, 1, std::string(79, ' '));
    for (FilePos p = start; p <= SaveFileLength(); ++p) {
      // The dot is printed before the byte is looked at, so a tag that begins on the multiple
      // still gets its dot. Text of 80 characters takes no more dots.
      if (p % 50000 == 0 && progress.size() < 80) {
        progress += '.';
        PrintAt(24, 1, progress);
      }
      const int c = ReadByteAt(p);
      if (c != 'L') {
        // Positions holding an L need no harvest, because records begin with 252 or 68.
        if (harvest) Harvest(p, c);
        continue;
      }
      // Letters past the end need no check of their own: they read as 0, which is in no tag. After
      // a mismatch the loop moves on by one position only.
      int matched = 1;
      while (matched < 6 && ReadByteAt(p + matched) == tag[matched]) ++matched;
      if (matched == 6) {
        PrintAt(23, 1, tag + " found.");
        return p;
      }
    }
    return 0;
  }

  void Harvest(FilePos p, int c) {
    // A record cut by the end of the file fails here, since its end marker then reads as 0.
    // Records with a code of 8 or more do not use up one of the eight places.
    if (c == 252 && cities_ < 8 && ReadByteAt(p + 764) == 4) {
      const int code = ReadByteAt(p + 48);
      if (code < 8) {
        ++cities_;
        layout_.cityRecord[code] = p;
        ++layout_.cityClaims[code];
      }
    } else if (c == 68 && buildings_ < 32 && ReadByteAt(p + 1) == 0 && ReadByteAt(p - 7) == 2 &&
               p >= last_ + 111) {
      // The distance is measured from the last record taken, not the last one seen. last_ starts
      // at 0, so the first record passes.
      record_[buildings_++] = p;
      last_ = p;
    }
  }

  void Derive() {
    std::array<FilePos, 32> training{};
    for (int n = 0; n < buildings_; ++n) {
      // At the usual spacing of 112 both forms agree: 31 before the next record is 81 after this
      // one.
      training[n] = n + 1 < buildings_ ? record_[n + 1] - 31 : record_[n] + 81;
    }
    // Only whole groups count: 29 records give seven groups, and the last record is left out.
    for (int k = 0; 4 * k + 4 <= buildings_; ++k) {
      const int code = ReadByteAt(record_[4 * k] + 12);
      if (code >= 8) continue;
      // Building 3 takes the fourth record of the group and building 4 the third, for the level
      // and the training alike.
      const int order[] = {0, 1, 3, 2};
      for (int b = 0; b < 4; ++b) {
        layout_.buildingLevel[code][b] = record_[4 * k + order[b]] + 20;
        // There are three trainings for four levels, so the one worked out for the group's third
        // record is left unused.
        if (b < 3) layout_.buildingTraining[code][b] = training[4 * k + order[b]];
      }
      ++layout_.buildingGroupClaims[code];
    }
  }

  bool Fail() {
    ClearPromptLines();
    PrintAt(22, 1, "File does not have correct structure.");
    PressAnyKey(23, 1);
    return false;
  }

  SaveLayout layout_;
  int cities_ = 0;
  int buildings_ = 0;
  FilePos last_ = 0;
  // Only the first buildings_ entries are in use.
  std::array<FilePos, 32> record_{};
};

// Random saves dense in tag letters and record bytes, with tags and tag
// fragments planted around the dot positions, where a search that works in
// stretches could go wrong.
SaveBuilder RandomSave(unsigned seed) {
  std::mt19937 random(seed);
  // The generator's output is fixed by the C++ standard, and a plain remainder keeps it so. The
  // standard distributions may differ between libraries, and a seed would then not give the same
  // save everywhere.
  auto below = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  // From 200000 to 349999, so the LS_USE search, which starts at 196645, has bytes to look at in
  // each save.
  const FilePos length = 200000 + below(150000);
  SaveBuilder save(length);
  const std::string alphabet =
      std::string("LS_UEPRG") + '\0' + '\1' + '\2' + '\4' + '\7' + '\10' + char(68) + char(252);
  for (FilePos p = 1; p <= length; ++p) {
    save.Byte(p, below(4) == 0 ? below(256) : alphabet[below(int(alphabet.size()))]);
  }
  // Records where the LS_USE search meets them: some too close together, some
  // of a faith code of 8.
  for (FilePos p = 196645 + below(200); p + 800 < length && below(50) != 0; p += 105 + below(20)) {
    // Records start 105 to 124 apart, on both sides of the limit of 111. Faith numbers go from 1
    // to 9, and 9 gives the code 8 that must be passed over.
    if (below(2) == 0) {
      save.City(p, 1 + below(9));
    } else {
      save.BuildingRecord(p, 1 + below(9), 1, 0);
    }
  }
  // About three saves in four get all four tags. Some of these can still fail, as LS_PLR may start
  // less than six after LS_USE and overwrite part of it.
  if (below(4) != 0) {
    const FilePos use = 196645 + below(length - 196645 - 100);
    const FilePos plr = use + below(length - use - 50);
    save.Text(20 + below(150000), "LS_SPR").Text(use, "LS_USE").Text(plr, "LS_PLR");
    save.Text(plr + 6 + below(length - plr - 12), "LS_REG");
  }
  const char* pieces[] = {"LS_SPR", "LS_USE", "LS_PLR", "LS_REG", "LS_", "LS_LS_SPR", "LS_US"};
  for (int n = 0; n < 12; ++n) {
    // Starts 0 to 7 before a multiple of 50000, so a piece can end before it, run across it or
    // begin on it. The multiple may lie past the end of the save; the length test below then drops
    // the piece.
    const FilePos nearDot = 50000 * (1 + below(length / 50000 + 1)) - below(8);
    const FilePos at = below(3) == 0 ? nearDot : 20 + below(length - 20);
    const std::string piece = pieces[below(7)];
    if (at >= 1 && at + FilePos(piece.size()) - 1 <= length) save.Text(at, piece);
  }
  return save;
}

TEST_F(ScanTest, RandomSaves_GiveTheLayoutAndScreenOfTheByteByByteScan) {
  int passed = 0;
  for (unsigned seed = 1; seed <= 40; ++seed) {
    SCOPED_TRACE(seed);
    const SaveBuilder save = RandomSave(seed);
    const bool result = Scan(save);
    VirtualConsole referenceScreen({Enter()});
    ReferenceScan reference;
    bool expected = false;
    // Reads the file that Scan left open, so it must run before CloseSaveFile. It keeps its own
    // layout and screen and leaves the shared layout alone.
    RunScreen(referenceScreen, [&] { expected = reference.Run(); });
    EXPECT_EQ(result, expected);
    EXPECT_EQ(Layout(), reference.Result());
    // Compares the whole screen, progress dots included, so a search that skips ahead must still
    // show them as if it had gone byte by byte.
    EXPECT_EQ(screen_.Dump(), referenceScreen.Dump());
    passed += result;
    CloseSaveFile();
  }
  EXPECT_GT(passed, 0);  // the saves reach every step of the scan
}

}  // namespace
}  // namespace savedit::test
