// What the user is told when the file system fails under the save file: the
// failing file system makes a chosen call fail, and the moments a screen meets
// the file (savefile/save_changes.h) tell it in the prompt area.
#include "support/failing_file_system.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "console/screen_keyboard.h"
#include "save_builder/save_builder.h"
#include "savefile/save_changes.h"
#include "savefile/save_file.h"
#include "support/game_directory.h"
#include "support/scoped_use.h"
#include "support/virtual_console.h"

namespace savedit::test {
namespace {

// Files whose byte p holds p % 256, in memory behind the failing file system,
// and a console that answers a few pauses.
class FileFaults : public ::testing::Test {
 protected:
  FileFaults() : console_(std::vector<KeyText>(4, Enter())) {}

  std::string Make(const std::string& dir, const std::string& name, FilePos length = 100) {
    SaveBuilder save(length);
    for (FilePos p = 1; p <= length; ++p) save.Byte(p, p % 256);
    before_ = save.Bytes();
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
  FailingFileSystem failing_{game_.Memory()};
  ScopedFileSystem failingInUse_{failing_};
  std::vector<std::uint8_t> before_;
};

std::vector<ByteWrite> Writes(FilePos from, FilePos count) {
  std::vector<ByteWrite> writes;
  for (FilePos p = from; p < from + count; ++p) AddByte(writes, p, 0);
  return writes;
}

TEST_F(FileFaults, AnArmedFault_FiresOnceAtTheNthOperationOfItsKind) {
  const std::string path = Make(game_.Root(), "GAME1.SAV");
  ASSERT_TRUE(OpenChosenFile(path));
  failing_.FailNext(FileOperation::kWrite, ENOSPC, 3);
  EXPECT_FALSE(SaveChanges(Writes(1, 4)));
  EXPECT_EQ(Message(), "The save was cut short: 2 of 4 bytes written: No space left on device");
  EXPECT_EQ(Changed(path), (std::vector<FilePos>{1, 2}));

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
  failing_.FailNext(FileOperation::kStatus, EIO);
  EXPECT_FALSE(OpenChosenFile(path));
  EXPECT_EQ(Message(), "Cannot open " + path + ": Input/output error");
  ASSERT_TRUE(OpenChosenFile(path));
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
  const std::string path = Make(game_.Root(), "\xC3\xA9.SAV");  // "é"
  failing_.FailNext(FileOperation::kOpen, EACCES);
  EXPECT_FALSE(OpenChosenFile(path));
  EXPECT_EQ(Message(), "Cannot open " + game_.Root() + "/\x82.SAV: Permission denied");
}

TEST_F(FileFaults, ACutShortSaveWithALongReason_DropsAWordNotTheReason) {
  const std::string path = Make(game_.Root(), "GAME1.SAV", 20000);
  ASSERT_TRUE(OpenChosenFile(path));
  failing_.FailNext(FileOperation::kWrite, EAGAIN, 8193);
  EXPECT_FALSE(SaveChanges(Writes(1, 16384)));
  EXPECT_EQ(Message(),
            "The save was cut short: 8192 of 16384 bytes: Resource temporarily unavailable");
  EXPECT_EQ(game_.Memory().Writes(path).size(), 8192u);
}

}  // namespace
}  // namespace savedit::test
