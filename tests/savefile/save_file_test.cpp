#include "savefile/save_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <limits>
#include <string>
#include <vector>

#include "console/screen_keyboard.h"
#include "save_builder/save_builder.h"
#include "savefile/file_faults.h"
#include "support/temp_dir.h"
#include "support/virtual_console.h"

namespace savedit::test {
namespace {

constexpr FilePos kLength = 100;

// A file of kLength bytes (byte p holds p % 256), and a console that answers
// the pause of a message with Enter.
class SaveFileTest : public ::testing::Test {
 protected:
  SaveFileTest() : console_({Enter(), Enter()}) {
    UseConsole(console_);
    SaveBuilder save(kLength);
    for (FilePos p = 1; p <= kLength; ++p) save.Byte(p, p % 256);
    path_ = save.WriteTo(dir_.Path(), "GAME1.SAV");
    before_ = save.Bytes();
  }
  ~SaveFileTest() override { CloseSaveFile(); }

  void Open() { ASSERT_TRUE(OpenSaveFile(path_)) << console_.Dump(); }
  std::vector<FilePos> Changed() const { return ChangedPositions(before_, ReadFileBytes(path_)); }
  std::string Message() const { return console_.Row(22); }

  VirtualConsole console_;
  TempDir dir_;
  std::string path_;
  std::vector<std::uint8_t> before_;
};

TEST_F(SaveFileTest, Open_TakesPathLengthAndBytes) {
  Open();
  EXPECT_TRUE(SaveFileIsOpen());
  EXPECT_EQ(SavePath(), path_);
  EXPECT_EQ(SaveFileLength(), kLength);
  EXPECT_EQ(ReadByteAt(1), 1);
  EXPECT_EQ(ReadByteAt(kLength), kLength % 256);
  EXPECT_EQ(std::vector<std::uint8_t>(SaveBytes().begin(), SaveBytes().end()), before_);
}

class ReadOutside : public SaveFileTest, public ::testing::WithParamInterface<FilePos> {};

TEST_P(ReadOutside, ReadsZero) {
  Open();
  EXPECT_EQ(ReadByteAt(GetParam()), 0);
}

INSTANTIATE_TEST_SUITE_P(Positions, ReadOutside,
                         ::testing::Values(0, -1, kLength + 1, std::numeric_limits<FilePos>::max(),
                                           std::numeric_limits<FilePos>::min()));

struct WordCase {
  int low;
  int high;
  int value;
};

class Words : public SaveFileTest, public ::testing::WithParamInterface<WordCase> {};

TEST_P(Words, ReadAsSigned16BitsAndWrittenBackAsTheSameBytes) {
  const WordCase c = GetParam();
  constexpr FilePos kAt = 10;
  Open();
  ASSERT_TRUE(WriteWordAt(kAt, c.value));
  EXPECT_EQ(WritesSinceOpen(), (std::vector<ByteWrite>{{kAt, c.low}, {kAt + 1, c.high}}));
  const auto after = ReadFileBytes(path_);
  EXPECT_EQ(after[kAt - 1], c.low);
  EXPECT_EQ(after[kAt], c.high);
  EXPECT_EQ(ReadWordAt(kAt), static_cast<std::int16_t>(c.value));
  EXPECT_EQ(Changed(), (std::vector<FilePos>{kAt, kAt + 1}));
}

INSTANTIATE_TEST_SUITE_P(Table, Words,
                         ::testing::Values(WordCase{0, 128, -32768}, WordCase{255, 127, 32767},
                                           WordCase{255, 255, -1}, WordCase{16, 39, 10000},
                                           WordCase{0, 125, 32000}, WordCase{255, 255, 65535},
                                           WordCase{0, 128, 32768}, WordCase{24, 252, -1000}));

TEST_F(SaveFileTest, WordAtTheLastByte_ReadsItsHighByteAsZero) {
  Open();
  EXPECT_EQ(ReadWordAt(kLength), kLength % 256);
  EXPECT_EQ(ReadWordAt(std::numeric_limits<FilePos>::max()), 0);
}

TEST_F(SaveFileTest, WriteOnTheLastByte_KeepsTheLength) {
  Open();
  ASSERT_TRUE(WriteByteAt(kLength, 7));
  EXPECT_EQ(SaveFileLength(), kLength);
  EXPECT_EQ(ReadFileBytes(path_).size(), static_cast<std::size_t>(kLength));
  EXPECT_EQ(ReadByteAt(kLength), 7);
  EXPECT_EQ(Changed(), std::vector<FilePos>{kLength});
}

TEST_F(SaveFileTest, WritesOutsideTheFile_AreRefusedAndWriteNothing) {
  Open();
  EXPECT_FALSE(WriteByteAt(0, 1));
  EXPECT_FALSE(WriteByteAt(-5, 1));
  EXPECT_FALSE(WriteByteAt(kLength + 1, 1));
  EXPECT_FALSE(WriteByteAt(std::numeric_limits<FilePos>::max(), 1));
  EXPECT_FALSE(WriteWordAt(kLength, 0x0101));  // its high byte would pass the end
  EXPECT_FALSE(WriteWordAt(0, 0x0101));
  EXPECT_TRUE(WritesSinceOpen().empty());
  EXPECT_TRUE(Changed().empty());
  EXPECT_EQ(ReadFileBytes(path_).size(), static_cast<std::size_t>(kLength));
}

TEST_F(SaveFileTest, Close_ForgetsTheBytesButKeepsThePathAndIsHarmlessTwice) {
  CloseSaveFile();  // none open
  Open();
  CloseSaveFile();
  CloseSaveFile();
  EXPECT_FALSE(SaveFileIsOpen());
  EXPECT_EQ(SavePath(), path_);
  EXPECT_EQ(SaveFileLength(), 0);
  EXPECT_EQ(ReadByteAt(1), 0);
  EXPECT_FALSE(WriteByteAt(1, 9));
  EXPECT_TRUE(Changed().empty());
}

TEST_F(SaveFileTest, RefreshSaveCopy_SeesWhatAnotherProgramWrote) {
  Open();
  SaveBuilder other(kLength);
  other.Byte(5, 200);
  other.WriteTo(dir_.Path(), "GAME1.SAV");
  EXPECT_EQ(ReadByteAt(5), 5);
  ASSERT_TRUE(RefreshSaveCopy());
  EXPECT_EQ(ReadByteAt(5), 200);
}

TEST_F(SaveFileTest, WriteConfirmed_WritesTheListInOrder) {
  Open();
  std::vector<ByteWrite> writes;
  AddWord(writes, 20, 10000);
  AddByte(writes, 3, 300);  // a byte value is taken modulo 256
  ASSERT_TRUE(WriteConfirmed(writes));
  EXPECT_EQ(WritesSinceOpen(), (std::vector<ByteWrite>{{20, 16}, {21, 39}, {3, 44}}));
  EXPECT_EQ(Changed(), (std::vector<FilePos>{3, 20, 21}));
  EXPECT_TRUE(console_.KeysLeft() == 2) << "no message after a good save";
}

TEST_F(SaveFileTest, WriteConfirmed_WithAPositionOutsideTheFile_WritesNothingAndSaysSo) {
  Open();
  std::vector<ByteWrite> writes;
  AddByte(writes, 1, 9);
  AddWord(writes, kLength, 500);
  EXPECT_FALSE(WriteConfirmed(writes));
  EXPECT_TRUE(WritesSinceOpen().empty());
  EXPECT_TRUE(Changed().empty());
  EXPECT_EQ(Message().substr(0, 50), "Nothing was saved: a change lies outside the file ");
  EXPECT_EQ(console_.TextAt(23, 1, 25), "Press any key to continue");
}

TEST_F(SaveFileTest, WriteConfirmed_OnAFileWhoseLengthChanged_WritesNothingAndSaysSo) {
  for (off_t changedLength : {kLength - 10, kLength + 10}) {
    SCOPED_TRACE(changedLength);
    Open();
    ASSERT_EQ(truncate(path_.c_str(), changedLength), 0);
    const auto changed = ReadFileBytes(path_);
    std::vector<ByteWrite> writes;
    AddByte(writes, 1, 9);
    EXPECT_FALSE(WriteConfirmed(writes));
    EXPECT_TRUE(WritesSinceOpen().empty());
    EXPECT_EQ(ReadFileBytes(path_), changed);
    EXPECT_NE(Message().find("the file has changed its length"), std::string::npos) << Message();
    ASSERT_EQ(truncate(path_.c_str(), kLength), 0);
    console_.AddKeys({Enter()});
  }
}

// Another program (the game) wrote the file, keeping its length, after the
// copy was read: whichever block the change is in, nothing is saved.
TEST(WriteConfirmed, OnAFileAnotherProgramChanged_WritesNothingAndSaysSo) {
  constexpr FilePos kBlocks = 3 * 64 * 1024 - 100;
  for (FilePos changed : {1, 65536, 65537, kBlocks}) {
    SCOPED_TRACE(changed);
    TempDir dir;
    const std::string path = SaveBuilder(kBlocks).WriteTo(dir.Path(), "GAME1.SAV");
    VirtualConsole console({Enter()});
    UseConsole(console);
    ASSERT_TRUE(OpenSaveFile(path));
    const std::vector<std::uint8_t> newer = SaveBuilder(kBlocks).Byte(changed, 7).Bytes();
    SaveBuilder(kBlocks).Byte(changed, 7).WriteTo(dir.Path(), "GAME1.SAV");
    std::vector<ByteWrite> writes;
    AddByte(writes, 2, 9);
    EXPECT_FALSE(WriteConfirmed(writes));
    EXPECT_EQ(ReadFileBytes(path), newer);
    EXPECT_TRUE(
        Shows(console, 22, 1, "Nothing was saved: the file was changed by another program"));
    EXPECT_TRUE(Shows(console, 23, 1, "Press any key to continue"));
    CloseSaveFile();
  }
}

std::size_t BytesWrittenTo(const std::string& path) {
  for (const FileWritten& file : FilesWritten()) {
    if (file.path == path) return file.bytes;
  }
  return 0;
}

TEST_F(SaveFileTest, FilesWritten_CountsTheBytesOfEverySaveIntoEachFile) {
  Open();
  std::vector<ByteWrite> three;
  AddWord(three, 20, 10000);
  AddByte(three, 3, 1);
  ASSERT_TRUE(WriteConfirmed(three));
  EXPECT_EQ(BytesWrittenTo(path_), 3u);
  std::vector<ByteWrite> outside;
  AddByte(outside, kLength + 1, 1);
  EXPECT_FALSE(WriteConfirmed(outside));  // refused: nothing written, nothing counted

  const std::string other = SaveBuilder(kLength).WriteTo(dir_.Path(), "GAME2.SAV");
  ASSERT_TRUE(OpenSaveFile(other));
  ASSERT_TRUE(WriteConfirmed({{1, 1}}));
  ASSERT_TRUE(OpenSaveFile(path_));
  // A save cut short counts the bytes that did go in.
  FailNextFileOperation(FileOperation::kWrite, ENOSPC, 2);
  console_.AddKeys({Enter()});
  EXPECT_FALSE(WriteConfirmed(three));
  EXPECT_EQ(BytesWrittenTo(path_), 4u);
  EXPECT_EQ(BytesWrittenTo(other), 1u);
  const auto first = std::find_if(FilesWritten().begin(), FilesWritten().end(),
                                  [&](const FileWritten& file) { return file.path == path_; });
  ASSERT_NE(first, FilesWritten().end());
  ASSERT_NE(first + 1, FilesWritten().end());
  EXPECT_EQ((first + 1)->path, other) << "in the order of their first save";
}

TEST_F(SaveFileTest, AFifo_IsRefusedWithoutWaiting) {
  const std::string fifo = dir_.Path() + "/PIPE.SAV";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_FALSE(OpenSaveFile(fifo));
  EXPECT_FALSE(SaveFileIsOpen());
  EXPECT_EQ(Message().substr(0, 12 + fifo.size()), "Cannot open " + fifo);
  EXPECT_NE(Message().find("not a regular file"), std::string::npos) << Message();
}

TEST_F(SaveFileTest, ADirectory_IsRefused) {
  EXPECT_FALSE(OpenSaveFile(dir_.Path()));
  EXPECT_FALSE(SaveFileIsOpen());
  EXPECT_EQ(Message().substr(0, 12 + dir_.Path().size()), "Cannot open " + dir_.Path());
}

TEST_F(SaveFileTest, AMissingFile_IsRefusedAndNotCreated) {
  const std::string missing = dir_.Path() + "/GONE.SAV";
  EXPECT_FALSE(OpenSaveFile(missing));
  EXPECT_NE(Message().find("No such file or directory"), std::string::npos) << Message();
  EXPECT_NE(access(missing.c_str(), F_OK), 0);
}

TEST_F(SaveFileTest, AFileOf2GiBOrMore_IsRefused) {
  const std::string huge = dir_.Path() + "/HUGE.SAV";
  const int fd = open(huge.c_str(), O_CREAT | O_WRONLY, 0600);
  ASSERT_GE(fd, 0);
  const bool sparse = ftruncate(fd, off_t{1} << 31) == 0;
  close(fd);
  if (!sparse) GTEST_SKIP() << "the file system refuses a sparse file of 2 GiB";
  EXPECT_FALSE(OpenSaveFile(huge));
  EXPECT_FALSE(SaveFileIsOpen());
  EXPECT_NE(Message().find("2 GiB or larger"), std::string::npos) << Message();
}

// As root, where permissions do not bind, the refusal the system would give
// is injected instead; the test says which one it saw.
TEST_F(SaveFileTest, AReadOnlyFile_IsRefusedWithTheReason) {
  if (geteuid() == 0) {
    RecordProperty("refusal", "injected EACCES (running as root)");
    FailNextFileOperation(FileOperation::kOpen, EACCES);
  } else {
    RecordProperty("refusal", "chmod 0400");
    ASSERT_EQ(chmod(path_.c_str(), 0400), 0);
  }
  EXPECT_FALSE(OpenSaveFile(path_));
  EXPECT_FALSE(SaveFileIsOpen());
  EXPECT_EQ(Message().substr(0, 12 + path_.size()), "Cannot open " + path_);
  EXPECT_NE(Message().find("Permission denied"), std::string::npos) << Message();
}

TEST_F(SaveFileTest, AFailedOpen_ForgetsTheWritesOfTheFileBefore) {
  Open();
  ASSERT_TRUE(WriteByteAt(1, 0));
  EXPECT_FALSE(OpenSaveFile(dir_.Path() + "/GONE.SAV"));
  EXPECT_TRUE(WritesSinceOpen().empty());
}

}  // namespace
}  // namespace savedit::test
