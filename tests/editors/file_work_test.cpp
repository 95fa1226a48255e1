/*
 * Runs the structure scan, the progress text and the saving of changes against files held in
 * memory and a console that replays scripted keys, then checks the rows shown and the bytes
 * written. The calls under test take no file or console as an argument: a test puts its console in
 * use, opens a save, and SaveChanges acts on the file that is open. A test that disturbs the file
 * therefore does so between opening and saving. FileFaults sets a failing file system in front of
 * the memory, while its own set-up and checks go to the memory directly. Positions count from 1.
 */
#include "editors/file_work.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "console/screen_keyboard.h"
#include "save_builder/save_builder.h"
#include "savefile/save_file.h"
#include "savefile/structure_scan.h"
#include "support/failing_file_system.h"
#include "support/game_directory.h"
#include "support/scoped_use.h"
#include "support/virtual_console_gtest.h"

namespace savedit::test {
namespace {

using L = StandardLayout;

const std::string kBlankRow(kScreenColumns, ' ');

// ---- The structure check on the screen

// Puts the save into a game directory in memory, opens it and runs the
// check on the console; a failing check is answered with Enter at its pause.
class CheckOnScreen : public ::testing::Test {
 protected:
  // Opens the save before the scan, because StructureScan takes no argument and works on the open
  // file. The result starts as false and becomes true only through the scan's own return value.
  bool Check(const SaveBuilder& save) {
    game_.AddSave("GAME1.SAV", save);
    SaveFileError error;
    EXPECT_TRUE(OpenSaveFile(game_.PathOf("GAME1.SAV"), error)) << error.reason;
    bool passed = false;
    RunScreen(screen_, [&] { passed = StructureScan(); });
    return passed;
  }

  GameDirectory game_;
  // One Enter is enough: a passing check reads no key, and a failing one pauses once.
  VirtualConsole screen_{{Enter()}};
};

// The search of LS_REG ended before any multiple of 50000: the progress row
// that earlier searches filled is blank again.
TEST_F(CheckOnScreen, StandardSave_LeavesTheLastTagFoundAndABlankProgressRow) {
  ASSERT_TRUE(Check(SaveBuilder::Standard()));
  EXPECT_EQ(Layout().LsRegPos, L::kRegPos);
  EXPECT_EQ(screen_.Row(22), kBlankRow);
  EXPECT_EQ(screen_.TextAt(23, 1, 14), "LS_REG found. ");
  EXPECT_EQ(screen_.Row(24), kBlankRow);
  EXPECT_TRUE(game_.Writes("GAME1.SAV").empty());
}

// Each tag's search sends the screen first, so the player sees the scan
// begin even before its first progress dot.
TEST_F(CheckOnScreen, EverySearchShowsTheScreenAsItStarts) {
  std::vector<std::string> shownAtFlush;
  // The fixture's console gives way to one without keys, since a check that passes has no pause to
  // answer. The callback is set after this, as it has to belong to the new console.
  screen_ = VirtualConsole();
  screen_.OnFlush([&] {
    shownAtFlush.push_back(screen_.TrimmedAt(22, 1, 80) + "|" + screen_.TrimmedAt(23, 1, 80));
  });
  EXPECT_TRUE(Check(SaveBuilder::Standard()));
  // Four searches give four flushes, for LS_SPR, LS_USE, LS_PLR and LS_REG in that order. An entry
  // shows what the search before it left on the screen, and the last one finds both rows blank.
  EXPECT_EQ(shownAtFlush, (std::vector<std::string>{
                              "Checking File Structure.|", "Checking File Structure.|LS_SPR found.",
                              "Checking File Structure.|LS_USE found.", "|"}));
}

TEST_F(CheckOnScreen, ASearchPassingThreeMultiplesOf50000_ShowsThreeDots) {
  // A length of 400000 leaves room for LS_REG at 360000, far enough behind LS_PLR for its search
  // to pass several multiples.
  SaveBuilder save(400000);
  save.Text(L::kSprPos, "LS_SPR").Text(L::kUsePos, "LS_USE").Text(L::kPlrPos, "LS_PLR");
  ASSERT_TRUE(Check(save.Text(360000, "LS_REG")));  // from 230001: 250000, 300000, 350000
  // The text takes 23 columns, 14 for the words, 6 for the tag and 3 for the dots, so 57 blanks
  // fill the row of 80.
  EXPECT_EQ(screen_.Row(24), "Searching for LS_REG..." + std::string(57, ' '));
  EXPECT_EQ(screen_.TextAt(23, 1, 14), "LS_REG found. ");
}

// One row of the failure table. The false tag is written over the real one and differs from it in
// the last letter, so a scan that compared fewer than six characters would let it pass.
struct MissingTag {
  const char* what;
  const char* tag;
  FilePos at;
};

class CheckFailure : public CheckOnScreen, public ::testing::WithParamInterface<MissingTag> {};

TEST_P(CheckFailure, ShowsTheMessageAndWaitsForAKey) {
  EXPECT_FALSE(Check(SaveBuilder::Standard().Text(GetParam().at, GetParam().tag)));
  EXPECT_EQ(screen_.TextAt(22, 1, 38), "File does not have correct structure. ");
  EXPECT_EQ(screen_.TextAt(23, 1, 26), "Press any key to continue ");
  // The failed search must not leave its progress text below the message.
  EXPECT_EQ(screen_.Row(24), kBlankRow);
  // The scripted Enter has been read, which proves that the message waited for a key.
  EXPECT_TRUE(screen_.ScriptUsedUp());
}

INSTANTIATE_TEST_SUITE_P(Table, CheckFailure,
                         ::testing::Values(MissingTag{"NoSpr", "LS_SPQ", L::kSprPos},
                                           MissingTag{"NoUse", "LS_USF", L::kUsePos},
                                           MissingTag{"NoPlr", "LS_PLQ", L::kPlrPos},
                                           MissingTag{"NoReg", "LS_REF", L::kRegPos}),
                         [](const auto& info) { return std::string(info.param.what); });

// ---- The progress text of a long search

FilePos FindsNothing(std::int64_t, std::int64_t) {
  // Position 0 stands for not found, since the first byte is position 1. The search thus runs on
  // to its last position and reports progress along the whole range.
  return 0;
}

// A search range and the progress text it should leave. The text omits the trailing blanks, which
// the test adds; it must not exceed the 80 columns, or the unsigned count of blanks would wrap
// round.
struct ProgressCase {
  const char* what;
  std::int64_t first;
  std::int64_t last;
  std::string row24;
};

class ProgressText : public ::testing::TestWithParam<ProgressCase> {};

TEST_P(ProgressText, GainsADotAtEveryMultipleOf50000Reached) {
  const ProgressCase& c = GetParam();
  VirtualConsole screen;
  RunScreen(screen, [&] {
    // SearchWithProgress supplies the step callback and SearchForward calls it as it moves along
    // the range, so the text can be tested with no save opened.
    SearchWithProgress("LS_PLR", [&](const ProgressStep& step) {
      return SearchForward(c.first, c.last, FindsNothing, step);
    });
  });
  EXPECT_EQ(screen.Row(24), c.row24 + std::string(kScreenColumns - c.row24.size(), ' '));
}

// The dots count the multiples in the range, its start included: 20 to 120000 holds 50000 and
// 100000, and a search from 100000 counts its own first position. In the last case the words and
// the tag fill 20 columns, which leaves room for 60 of the 70 dots.
INSTANTIATE_TEST_SUITE_P(
    Table, ProgressText,
    ::testing::Values(ProgressCase{"NothingBeforeTheFirstMultiple", 20, 49999, ""},
                      ProgressCase{"StartingOnAMultiple", 100000, 120000, "Searching for LS_PLR."},
                      ProgressCase{"PassingTwo", 20, 120000, "Searching for LS_PLR.."},
                      // 70 multiples of 50000: the text stops at the end of the row.
                      ProgressCase{"StoppingAtTheEndOfTheRow", 20, 3'500'000,
                                   "Searching for LS_PLR" + std::string(60, '.')}),
    [](const auto& info) { return std::string(info.param.what); });

// ---- A save written, or refused, and what is told

constexpr FilePos kLength = 100;

// A file of kLength bytes (byte p holds p % 256) in memory, and a console that
// answers the pause of a message with Enter.
class SaveChangesTest : public ::testing::Test {
 protected:
  // Two Enters are scripted so that a test can count those left and tell whether a message paused.
  SaveChangesTest() : console_({Enter(), Enter()}), before_(NumberedBytes(kLength)) {
    game_.AddFile("GAME1.SAV", before_);
    path_ = game_.PathOf("GAME1.SAV");
  }

  // A failed ASSERT_TRUE ends this method but not the test that calls it; the failure is still
  // recorded.
  void Open() {
    SaveFileError error;
    ASSERT_TRUE(OpenSaveFile(path_, error)) << error.reason;
  }
  // Compares content, so a write of the value already there shows up in Writes() but not here.
  std::vector<FilePos> Changed() const {
    return ChangedPositions(before_, game_.Bytes("GAME1.SAV"));
  }
  const std::vector<ByteWrite>& Writes() const { return game_.Writes("GAME1.SAV"); }
  std::string Message() const { return console_.Row(22); }

  VirtualConsole console_;
  // Declared after console_, so that the console is taken out of use before it is destroyed.
  ScopedConsole consoleInUse_{console_};
  GameDirectory game_;
  std::string path_;
  std::vector<std::uint8_t> before_;
};

TEST_F(SaveChangesTest, WritesTheListInOrderAndSyncsAfterTheLastByte) {
  Open();
  std::vector<ByteWrite> writes;
  // 10000 is 39 * 256 + 16, so the word becomes 16 at position 20 and 39 at position 21, low byte
  // first. The 300 below becomes 300 - 256 = 44.
  AddWord(writes, 20, 10000);
  AddByte(writes, 3, 300);  // a byte value is taken modulo 256
  ASSERT_TRUE(RunScreen(console_, [&] { EXPECT_TRUE(SaveChanges(writes)); }));
  EXPECT_EQ(Writes(), (std::vector<ByteWrite>{{20, 16}, {21, 39}, {3, 44}}));
  // Three synced writes mean that the sync followed the last byte; a sync made earlier would count
  // fewer.
  EXPECT_EQ(game_.Memory().WritesSynced(path_), 3u);
  EXPECT_EQ(Changed(), (std::vector<FilePos>{3, 20, 21}));
  EXPECT_EQ(console_.KeysLeft(), 2u) << "no message after a good save";
}

TEST_F(SaveChangesTest, WithAPositionOutsideTheFile_WritesNothingAndSaysSo) {
  Open();
  std::vector<ByteWrite> writes;
  // This change is valid by itself, but it must not reach the file either: the positions are
  // checked before the first byte goes out.
  AddByte(writes, 1, 9);
  // The word needs positions 100 and 101, and its high byte falls just past the end of the
  // 100-byte file.
  AddWord(writes, kLength, 500);
  ASSERT_TRUE(RunScreen(console_, [&] { EXPECT_FALSE(SaveChanges(writes)); }));
  EXPECT_TRUE(Writes().empty());
  EXPECT_TRUE(Changed().empty());
  EXPECT_EQ(Message().substr(0, 50), "Nothing was saved: a change lies outside the file ");
  EXPECT_EQ(console_.TextAt(23, 1, 25), "Press any key to continue");
}

TEST_F(SaveChangesTest, OnAFileWhoseLengthChanged_WritesNothingAndSaysSo) {
  // Tries a file cut to 90 bytes and one grown to 110. The change at position 1 lies inside both,
  // so the refusal comes from the length alone.
  for (std::size_t changedLength : {kLength - 10, kLength + 10}) {
    SCOPED_TRACE(changedLength);
    Open();
    game_.Memory().Resize(path_, changedLength);
    const auto changed = game_.Bytes("GAME1.SAV");
    ASSERT_TRUE(RunScreen(console_, [] { EXPECT_FALSE(SaveChanges({{1, 9}})); }));
    EXPECT_TRUE(Writes().empty());
    EXPECT_EQ(game_.Bytes("GAME1.SAV"), changed);
    EXPECT_NE(Message().find("the file has changed its length"), std::string::npos) << Message();
    // Puts back the original 100 bytes and the Enter that the message used, ready for the next
    // pass.
    game_.AddFile("GAME1.SAV", before_);
    console_.AddKeys({Enter()});
  }
}

TEST_F(SaveChangesTest, OnAFileDeletedMeanwhile_WritesNothingAndSaysSo) {
  Open();
  // Removed after opening, when the program already holds a copy of the bytes, so the missing file
  // has to be noticed by the save itself.
  game_.Remove("GAME1.SAV");
  ASSERT_TRUE(RunScreen(console_, [] { EXPECT_FALSE(SaveChanges({{1, 9}})); }));
  EXPECT_EQ(console_.TrimmedAt(22, 1, 80), "Nothing was saved: the file has been deleted");
  EXPECT_FALSE(game_.Memory().IsFile(path_)) << "no file is made in its place";
}

// Another program (the game) wrote the file, keeping its length, after the
// copy was read: whichever block the change is in, nothing is saved.
TEST(SaveChanges, OnAFileAnotherProgramChanged_WritesNothingAndSaysSo) {
  // 196508 bytes: two stretches of 65536 and a last one 100 bytes short. The loop alters the first
  // byte, the two on either side of the first boundary, and the last byte of the file.
  constexpr FilePos kBlocks = 3 * 64 * 1024 - 100;
  for (FilePos changed : {1, 65536, 65537, kBlocks}) {
    SCOPED_TRACE(changed);
    GameDirectory game;
    game.AddSave("GAME1.SAV", SaveBuilder(kBlocks));
    VirtualConsole console({Enter()});
    const ScopedConsole inUse(console);
    SaveFileError error;
    ASSERT_TRUE(OpenSaveFile(game.PathOf("GAME1.SAV"), error));
    const std::vector<std::uint8_t> newer = SaveBuilder(kBlocks).Byte(changed, 7).Bytes();
    game.AddFile("GAME1.SAV", newer);
    // The change goes to position 2, which is none of the altered places, so the comparison has to
    // cover the whole file and not just the bytes about to be written.
    ASSERT_TRUE(RunScreen(console, [] { EXPECT_FALSE(SaveChanges({{2, 9}})); }));
    EXPECT_EQ(game.Bytes("GAME1.SAV"), newer);
    EXPECT_TRUE(game.Writes("GAME1.SAV").empty());
    EXPECT_TRUE(
        Shows(console, 22, 1, "Nothing was saved: the file was changed by another program"));
    EXPECT_TRUE(Shows(console, 23, 1, "Press any key to continue"));
  }
}

// Looks the path up in the account of files written and gives 0 for a path without an entry.
// MovedSave compares the counts before and after its save, so earlier entries for the same path do
// no harm.
std::size_t BytesWrittenTo(const std::string& path) {
  for (const FileWritten& file : FilesWritten()) {
    if (file.path == path) return file.bytes;
  }
  return 0;
}

// Another program moves the save aside, as a player's backup might: a save
// goes in only while the path still leads to the very file that is open, and
// never into the file moved aside.
struct MovedCase {
  const char* name;
  // A plain function pointer, so the lambdas in the table cannot capture; they get the file system
  // and both paths as arguments.
  void (*move)(MemoryFileSystem& files, const std::string& path, const std::string& aside);
  bool saved;
};

// GoogleTest calls this to show the case by name in its output; without it the parameter would be
// printed as raw bytes.
void PrintTo(const MovedCase& c, std::ostream* out) {
  *out << c.name;
}

class MovedSave : public SaveChangesTest, public ::testing::WithParamInterface<MovedCase> {};

TEST_P(MovedSave, IsWrittenOnlyWhileItsPathStillNamesIt) {
  const MovedCase& c = GetParam();
  const std::string aside = game_.PathOf("GAME1.BAK");
  Open();
  const std::size_t writtenBefore = BytesWrittenTo(path_);
  c.move(game_.Memory(), path_, aside);
  // Read after the move, so that it holds the file as it stands aside, or nothing where the case
  // leaves no such file.
  const std::vector<std::uint8_t> asideBefore = game_.Memory().Bytes(aside);

  ASSERT_TRUE(RunScreen(console_, [&] { EXPECT_EQ(SaveChanges({{1, 9}}), c.saved); }));

  EXPECT_EQ(game_.Memory().Bytes(aside), asideBefore);
  EXPECT_TRUE(game_.Memory().Writes(aside).empty());
  if (c.saved) {
    // Position 1 held 1 and now holds 9, so exactly one byte differs and the account grows by one.
    EXPECT_EQ(Changed(), (std::vector<FilePos>{1}));
    EXPECT_EQ(BytesWrittenTo(path_), writtenBefore + 1);
    return;
  }
  EXPECT_EQ(console_.TrimmedAt(22, 1, 80),
            "Nothing was saved: the file was replaced by another program");
  // A file found at the path holds the same numbered bytes as before_ and must keep them. Where
  // nothing stands there, an empty result shows that the save created no file.
  EXPECT_EQ(game_.Memory().Bytes(path_),
            game_.Memory().IsFile(path_) ? before_ : std::vector<std::uint8_t>{});
  EXPECT_TRUE(Writes().empty());
  EXPECT_EQ(BytesWrittenTo(path_), writtenBefore) << "no account of a write";
}

INSTANTIATE_TEST_SUITE_P(
    Table, MovedSave,
    ::testing::Values(
        MovedCase{"AsideWithAnotherFileInItsPlace",
                  [](MemoryFileSystem& files, const std::string& path, const std::string& aside) {
                    // The newcomer has the same length and bytes as the opened file, so neither of
                    // those can tell them apart; the refusal rests on which file the path names.
                    files.Rename(path, aside);
                    files.WriteFile(path, NumberedBytes(kLength));
                  },
                  false},
        MovedCase{"AsideWithNothingInItsPlace",
                  [](MemoryFileSystem& files, const std::string& path, const std::string& aside) {
                    files.Rename(path, aside);
                  },
                  false},
        // As a program that saves safely does: a new file renamed over it.
        MovedCase{"ReplacedByANewFileRenamedOverIt",
                  [](MemoryFileSystem& files, const std::string& path, const std::string& aside) {
                    files.WriteFile(aside, NumberedBytes(kLength));
                    files.Rename(aside, path);
                  },
                  false},
        MovedCase{"AsideAndBack",
                  [](MemoryFileSystem& files, const std::string& path, const std::string& aside) {
                    // By the time of the save the path leads to the opened file again, and the
                    // move in between does not count against it.
                    files.Rename(path, aside);
                    files.Rename(aside, path);
                  },
                  true},
        MovedCase{"NotMovedButWrittenOverInPlace",
                  [](MemoryFileSystem& files, const std::string& path, const std::string&) {
                    // It stays the same file and its bytes equal the copy that was read, so the
                    // save finds no difference to refuse.
                    files.WriteFile(path, NumberedBytes(kLength));
                  },
                  true}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- What is told when the file system fails under the save file: the
// failing file system makes a chosen call fail.

// Files whose byte p holds p % 256, in memory behind the failing file system,
// and a console that answers a few pauses.
class FileFaults : public ::testing::Test {
 protected:
  FileFaults() : console_(std::vector<KeyText>(4, Enter())) {}

  // Writes straight into the memory, past the failing file system, so that making a file cannot
  // trigger an armed fault. It also resets before_, so Changed refers to the file made last.
  std::string Make(const std::string& dir, const std::string& name, FilePos length = 100) {
    before_ = NumberedBytes(length);
    const std::string path = dir + "/" + name;
    game_.Memory().WriteFile(path, before_);
    return path;
  }
  std::vector<FilePos> Changed(const std::string& path) const {
    return ChangedPositions(before_, game_.Memory().Bytes(path));
  }
  std::string Message() const { return console_.TrimmedAt(22, 1, 80); }

  VirtualConsole console_;
  ScopedConsole consoleInUse_{console_};
  GameDirectory game_;
  // Passes calls on to the memory inside game_. The order of declaration matters: members are
  // destroyed in reverse, so this file system goes out of use before it and the memory disappear.
  FailingFileSystem failing_{game_.Memory()};
  ScopedFileSystem filesInUse_{failing_};
  std::vector<std::uint8_t> before_;
};

// Builds single-byte writes of 0 at consecutive positions. In a numbered file they show up as
// changes except at multiples of 256, which hold 0 already.
std::vector<ByteWrite> Writes(FilePos from, FilePos count) {
  std::vector<ByteWrite> writes;
  for (FilePos p = from; p < from + count; ++p) AddByte(writes, p, 0);
  return writes;
}

TEST_F(FileFaults, AnArmedFault_FiresOnceAtTheNthOperationOfItsKind) {
  const std::string path = Make(game_.Root(), "GAME1.SAV");
  ASSERT_TRUE(OpenChosenFile(path));
  // The third write from here on fails. A save writes byte by byte, so positions 1 and 2 are
  // already changed by then, which the message tells as 2 of 4.
  failing_.FailNext(FileOperation::kWrite, ENOSPC, 3);
  EXPECT_FALSE(SaveChanges(Writes(1, 4)));
  EXPECT_EQ(Message(), "The save was cut short: 2 of 4 bytes written: No space left on device");
  EXPECT_EQ(Changed(path), (std::vector<FilePos>{1, 2}));

  // The second save also shows that the two bytes already written are not mistaken for another
  // program's change.
  EXPECT_TRUE(SaveChanges(Writes(1, 4))) << "the fault has fired and is gone";
  EXPECT_EQ(Changed(path), (std::vector<FilePos>{1, 2, 3, 4}));
}

TEST_F(FileFaults, ClearFaults_DisarmsEveryKind) {
  const std::string path = Make(game_.Root(), "GAME1.SAV");
  for (FileOperation operation :
       {FileOperation::kOpen, FileOperation::kStatus, FileOperation::kRead, FileOperation::kWrite,
        FileOperation::kSync, FileOperation::kWhatPathNames}) {
    failing_.FailNext(operation, EIO);
  }
  failing_.ClearFaults();
  ASSERT_TRUE(OpenChosenFile(path)) << console_.Dump();
  EXPECT_TRUE(SaveChanges(Writes(1, 1)));
  EXPECT_EQ(console_.KeysLeft(), 4u) << "nothing was told";
}

// A signal that comes during file work only records that it came, and the
// call it interrupted is made again.
TEST_F(FileFaults, AnInterruptedCallOnTheFile_IsTriedAgain) {
  const std::string path = Make(game_.Root(), "GAME1.SAV");
  failing_.FailNext(FileOperation::kOpen, EINTR);
  failing_.FailNext(FileOperation::kRead, EINTR);
  ASSERT_TRUE(OpenChosenFile(path)) << console_.Dump();
  EXPECT_EQ(ReadByteAt(100), 100);
  // The interruption hits the second of three writes, which has to be made again at the same
  // place: a skipped byte would be missing from the changed positions.
  failing_.FailNext(FileOperation::kWrite, EINTR, 2);
  failing_.FailNext(FileOperation::kSync, EINTR);
  failing_.FailNext(FileOperation::kWhatPathNames, EINTR);
  EXPECT_TRUE(SaveChanges(Writes(1, 3)));
  EXPECT_EQ(Changed(path), (std::vector<FilePos>{1, 2, 3}));
  EXPECT_EQ(game_.Memory().WritesSynced(path), 3u);
  EXPECT_EQ(console_.KeysLeft(), 4u) << "nothing was told";
}

TEST_F(FileFaults, AFailedRefresh_KeepsTheCopyAndTheFileOpen) {
  const std::string path = Make(game_.Root(), "GAME1.SAV");
  ASSERT_TRUE(OpenChosenFile(path));
  // The read fails during the refresh, after a good opening, so there is an earlier copy to keep.
  failing_.FailNext(FileOperation::kRead, EIO);
  EXPECT_FALSE(RefreshForEditor());
  EXPECT_EQ(Message(), "Cannot read " + path + ": Input/output error");
  EXPECT_TRUE(SaveFileIsOpen());
  EXPECT_EQ(ReadByteAt(50), 50);
  EXPECT_TRUE(RefreshForEditor());
}

// Telling the status of the file before a save, or at its opening, or
// whether its path still names it.
TEST_F(FileFaults, AFailedStatus_IsToldAndNothingIsWritten) {
  const std::string path = Make(game_.Root(), "GAME1.SAV");
  // Armed before the opening, so the status call made there meets it; the second opening finds the
  // fault spent.
  failing_.FailNext(FileOperation::kStatus, EIO);
  EXPECT_FALSE(OpenChosenFile(path));
  EXPECT_EQ(Message(), "Cannot open " + path + ": Input/output error");
  ASSERT_TRUE(OpenChosenFile(path));
  // A save asks for the file's status and for what its path names before it writes, and a failure
  // of either stops it with the same message.
  for (FileOperation check : {FileOperation::kStatus, FileOperation::kWhatPathNames}) {
    failing_.FailNext(check, EIO);
    EXPECT_FALSE(SaveChanges(Writes(1, 1)));
    EXPECT_EQ(Message(), "Cannot check " + path + ": Input/output error");
    EXPECT_TRUE(Changed(path).empty());
  }
}

// A path too long for the row gives up its front, from a "/" where one is near enough, so the
// reason stays.
struct PathCase {
  const char* what;
  std::vector<std::string> directories;  // under the game directory
  std::string name;
  std::string shown;  // the path as the message shows it; empty: as it is
};

void PrintTo(const PathCase& c, std::ostream* out) {
  *out << c.what;
}

class PathInMessage : public FileFaults, public ::testing::WithParamInterface<PathCase> {};

TEST_P(PathInMessage, LeavesTheReasonInView) {
  const PathCase& c = GetParam();
  std::string dir = game_.Root();
  for (const std::string& sub : c.directories) dir += "/" + sub;
  const std::string path = Make(dir, c.name);
  failing_.FailNext(FileOperation::kOpen, EACCES);
  EXPECT_FALSE(OpenChosenFile(path));
  const std::string shown = c.shown.empty() ? path : c.shown;
  EXPECT_EQ(Message(), "Cannot open " + shown + ": Permission denied");
}

// The words around the path take 12 and 19 columns, which leaves 49 of 80. A name of 64 characters
// becomes three dots and its last 46, that is 42 letters and .SAV. In the long path the last 46
// characters reach 27 letters into the directory of b's and hold the "/" before SAVEGAME, so the
// cut falls there.
INSTANTIATE_TEST_SUITE_P(Table, PathInMessage,
                         ::testing::Values(PathCase{"ShortAsItIs", {"SAVEGAME"}, "GAME1.SAV", ""},
                                           PathCase{"LongCutAtASlash",
                                                    {std::string(30, 'a'), std::string(30, 'b'),
                                                     "SAVEGAME"},
                                                    "GAME1.SAV",
                                                    ".../SAVEGAME/GAME1.SAV"},
                                           PathCase{"NameLongerThanTheRoom",
                                                    {},
                                                    std::string(60, 'n') + ".SAV",
                                                    "..." + std::string(42, 'n') + ".SAV"}),
                         [](const auto& info) { return std::string(info.param.what); });

TEST_F(FileFaults, AUtf8Path_IsShownAsItsCodePage437Glyphs) {
  // The two UTF-8 bytes of the letter become the one byte 0x82, its place in code page 437.
  const std::string path = Make(game_.Root(), "\xC3\xA9.SAV");  // "é"
  failing_.FailNext(FileOperation::kOpen, EACCES);
  EXPECT_FALSE(OpenChosenFile(path));
  EXPECT_EQ(Message(), "Cannot open " + game_.Root() + "/\x82.SAV: Permission denied");
}

TEST_F(FileFaults, ACutShortSaveWithALongReason_DropsAWordNotTheReason) {
  const std::string path = Make(game_.Root(), "GAME1.SAV", 20000);
  ASSERT_TRUE(OpenChosenFile(path));
  // The 8193rd write fails, which leaves 8192 bytes written. EAGAIN ends the save, unlike EINTR,
  // which is tried again.
  failing_.FailNext(FileOperation::kWrite, EAGAIN, 8193);
  EXPECT_FALSE(SaveChanges(Writes(1, 16384)));
  // With the word "written" the message would take 85 columns; without it, it takes 77 and fits
  // the row of 80.
  EXPECT_EQ(Message(),
            "The save was cut short: 8192 of 16384 bytes: Resource temporarily unavailable");
  // Counts writes and not changed positions, because 32 of these 8192 positions, the multiples of
  // 256, held 0 before.
  EXPECT_EQ(game_.Memory().Writes(path).size(), 8192u);
}

}  // namespace
}  // namespace savedit::test
