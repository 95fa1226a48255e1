/*
 * Checks opening, reading, writing, refreshing and closing of the one save file that the free
 * functions hold at a time, against game directories kept in memory. The fixture stores a 100-byte
 * GAME1.SAV and keeps its original bytes; a test opens it, acts through those functions and then
 * compares the stored bytes, or the list of byte writes, with the original. The open file, its
 * copy in memory and the FilesWritten counts live outside the fixture, so what one call leaves
 * behind is seen by the next. Wrapping file systems, put in use by ScopedFileSystem, cut reads
 * short or make an operation fail. The refresh tests use a longer file and compare CopyContents
 * before and after.
 */
#include "savefile/save_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "save_builder/save_builder.h"
#include "support/failing_file_system.h"
#include "support/game_directory.h"

namespace savedit::test {
namespace {

// Below 256, so the numbered bytes are all different and none is 0: a 0 that is read can only come
// from outside the file.
constexpr FilePos kLength = 100;

// A file of kLength bytes (byte p holds p % 256) in memory.
class SaveFileTest : public ::testing::Test {
 protected:
  SaveFileTest() : before_(NumberedBytes(kLength)) {
    game_.AddFile("GAME1.SAV", before_);
    path_ = game_.PathOf("GAME1.SAV");
  }

  // ASSERT_TRUE returns from this helper only. After a failed open the test is marked as failed,
  // but its body goes on.
  void Open() {
    SaveFileError error;
    ASSERT_TRUE(OpenSaveFile(path_, error)) << error.reason;
  }
  // Drops the reason and keeps only the verdict; tests that look at the error call WriteConfirmed
  // themselves.
  bool Write(const std::vector<ByteWrite>& writes) {
    SaveFileError error;
    return WriteConfirmed(writes, error);
  }
  // Reads the stored file, not the opened copy, so it shows what really arrived there.
  std::vector<FilePos> Changed() const {
    return ChangedPositions(before_, game_.Bytes("GAME1.SAV"));
  }
  const std::vector<ByteWrite>& Writes() const { return game_.Writes("GAME1.SAV"); }

  GameDirectory game_;
  std::string path_;
  std::vector<std::uint8_t> before_;
};

TEST_F(SaveFileTest, Open_TakesPathLengthAndBytes) {
  Open();
  EXPECT_TRUE(SaveFileIsOpen());
  EXPECT_EQ(SavePath(), path_);
  EXPECT_EQ(SaveFileLength(), kLength);
  // Positions count from 1 up to and including the length: the first byte is at 1, the last at
  // 100.
  EXPECT_EQ(ReadByteAt(1), 1);
  EXPECT_EQ(ReadByteAt(kLength), kLength % 256);
  EXPECT_EQ(std::vector<std::uint8_t>(SaveBytes().begin(), SaveBytes().end()), before_);
}

class ReadOutside : public SaveFileTest, public ::testing::WithParamInterface<FilePos> {};

TEST_P(ReadOutside, ReadsZero) {
  Open();
  EXPECT_EQ(ReadByteAt(GetParam()), 0);
}

// 0 is outside because positions start at 1. The two extremes would expose a range check that adds
// to or subtracts from the position before comparing it.
INSTANTIATE_TEST_SUITE_P(Positions, ReadOutside,
                         ::testing::Values(0, -1, kLength + 1, std::numeric_limits<FilePos>::max(),
                                           std::numeric_limits<FilePos>::min()));

// The two bytes in file order, low one first, and the number handed to AddWord. The number may
// exceed 32767; its low 16 bits are what counts.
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
  std::vector<ByteWrite> writes;
  AddWord(writes, kAt, c.value);
  ASSERT_TRUE(Write(writes));
  EXPECT_EQ(Writes(), (std::vector<ByteWrite>{{kAt, c.low}, {kAt + 1, c.high}}));
  const auto after = game_.Bytes("GAME1.SAV");
  // The vector counts from 0 and the file from 1, so position kAt is element kAt - 1.
  EXPECT_EQ(after[kAt - 1], c.low);
  EXPECT_EQ(after[kAt], c.high);
  // The cast folds the unsigned spellings back: 65535 is written as 255, 255 and reads as -1.
  EXPECT_EQ(ReadWordAt(kAt), static_cast<std::int16_t>(c.value));
  // Positions 10 and 11 held 10 and 11, which no case writes there, so both bytes must show up as
  // changed.
  EXPECT_EQ(Changed(), (std::vector<FilePos>{kAt, kAt + 1}));
}

// 10000 is 39 * 256 + 16. -1000 is 64536 in 16 bits, which is 252 * 256 + 24. 65535 and 32768 give
// the same bytes as -1 and -32768.
INSTANTIATE_TEST_SUITE_P(Table, Words,
                         ::testing::Values(WordCase{0, 128, -32768}, WordCase{255, 127, 32767},
                                           WordCase{255, 255, -1}, WordCase{16, 39, 10000},
                                           WordCase{0, 125, 32000}, WordCase{255, 255, 65535},
                                           WordCase{0, 128, 32768}, WordCase{24, 252, -1000}));

TEST_F(SaveFileTest, WordAtTheLastByte_ReadsItsHighByteAsZero) {
  Open();
  // The high byte would lie at 101, outside the file, and counts as 0, so the word is just the low
  // byte, 100.
  EXPECT_EQ(ReadWordAt(kLength), kLength % 256);
  // Here the position of the high byte cannot even be expressed as a FilePos; computing it would
  // overflow.
  EXPECT_EQ(ReadWordAt(std::numeric_limits<FilePos>::max()), 0);
}

TEST_F(SaveFileTest, WriteOnTheLastByte_KeepsTheLength) {
  Open();
  ASSERT_TRUE(Write({{kLength, 7}}));
  EXPECT_EQ(SaveFileLength(), kLength);
  EXPECT_EQ(game_.Bytes("GAME1.SAV").size(), static_cast<std::size_t>(kLength));
  EXPECT_EQ(ReadByteAt(kLength), 7);
  EXPECT_EQ(Changed(), std::vector<FilePos>{kLength});
}

struct OutsideCase {
  const char* name;
  // A plain function pointer is enough because the lambdas in the table capture nothing; one with
  // a capture would not convert to it.
  void (*add)(std::vector<ByteWrite>& writes);
};

// googletest finds this by argument lookup and prints the name in its messages instead of the raw
// bytes of the struct.
void PrintTo(const OutsideCase& c, std::ostream* out) {
  *out << c.name;
}

class WriteOutside : public SaveFileTest, public ::testing::WithParamInterface<OutsideCase> {};

// The good change comes first in the list. Code that checked and wrote change by change would
// already have put 9 at position 1 before it met the bad one.
TEST_P(WriteOutside, RefusesTheWholeSaveAndWritesNothing) {
  Open();
  std::vector<ByteWrite> writes;
  AddByte(writes, 1, 9);  // inside: refused with the rest
  GetParam().add(writes);
  SaveFileError error;
  EXPECT_FALSE(WriteConfirmed(writes, error));
  EXPECT_EQ(error.step, SaveFileError::Step::kRefused);
  EXPECT_EQ(error.reason, "a change lies outside the file");
  EXPECT_TRUE(Writes().empty());
  EXPECT_TRUE(Changed().empty());
}

// A word adds two byte changes, at its position and the one after. At 100 the low byte is inside
// and the high byte at 101 is not; at 0 it is the other way round, with the high byte at 1. One
// half inside must not save the word.
INSTANTIATE_TEST_SUITE_P(
    Table, WriteOutside,
    ::testing::Values(
        OutsideCase{"Zero", [](auto& w) { AddByte(w, 0, 1); }},
        OutsideCase{"Negative", [](auto& w) { AddByte(w, -5, 1); }},
        OutsideCase{"PastTheEnd", [](auto& w) { AddByte(w, kLength + 1, 1); }},
        OutsideCase{"Largest", [](auto& w) { AddByte(w, std::numeric_limits<FilePos>::max(), 1); }},
        // Half a word at the end of the file would be a corrupted value.
        OutsideCase{"WordWhoseHighBytePassesTheEnd", [](auto& w) { AddWord(w, kLength, 0x0101); }},
        OutsideCase{"WordAtZero", [](auto& w) { AddWord(w, 0, 0x0101); }},
        OutsideCase{"WordAtTheLargest",
                    [](auto& w) { AddWord(w, std::numeric_limits<FilePos>::max(), 1); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SaveFileTest, Close_ForgetsTheBytesButKeepsThePathAndIsHarmlessTwice) {
  CloseSaveFile();  // none open
  Open();
  CloseSaveFile();
  CloseSaveFile();
  EXPECT_FALSE(SaveFileIsOpen());
  EXPECT_EQ(SavePath(), path_);
  EXPECT_EQ(SaveFileLength(), 0);
  EXPECT_EQ(ReadByteAt(1), 0);
  // Position 1 was inside the file a moment ago, so a write that still used the old length or the
  // old file would go through.
  EXPECT_FALSE(Write({{1, 9}}));
  EXPECT_TRUE(Writes().empty());
}

TEST_F(SaveFileTest, RefreshSaveCopy_SeesWhatAnotherProgramWrote) {
  Open();
  game_.AddSave("GAME1.SAV", SaveBuilder(kLength).Byte(5, 200));
  // Reads come from the copy taken at the opening. The stored file already has 200 at position 5,
  // but the copy keeps 5 until it is refreshed.
  EXPECT_EQ(ReadByteAt(5), 5);
  SaveFileError error;
  ASSERT_TRUE(RefreshSaveCopy(error));
  EXPECT_EQ(ReadByteAt(5), 200);
}

// Gives 0 for a path that is not in the list. The test compares with a count taken beforehand, so
// it does not rely on the list being empty when it starts.
std::size_t BytesWrittenTo(const std::string& path) {
  for (const FileWritten& file : FilesWritten()) {
    if (file.path == path) return file.bytes;
  }
  return 0;
}

TEST_F(SaveFileTest, FilesWritten_CountsTheBytesOfEverySaveIntoEachFile) {
  FailingFileSystem failing(game_.Memory());
  // Has to be in use before Open, so that the file is opened through `failing` and its writes can
  // be made to fail. As the later local it is also destroyed first.
  const ScopedFileSystem failingInUse(failing);
  game_.AddFile("GAME2.SAV", before_);
  const std::string other = game_.PathOf("GAME2.SAV");
  const std::size_t firstBefore = BytesWrittenTo(path_);
  const std::size_t otherBefore = BytesWrittenTo(other);
  Open();
  // A word is two byte writes and the byte a third, hence the 3 added to the count below.
  std::vector<ByteWrite> three;
  AddWord(three, 20, 10000);
  AddByte(three, 3, 1);
  ASSERT_TRUE(Write(three));
  EXPECT_EQ(BytesWrittenTo(path_), firstBefore + 3);
  EXPECT_FALSE(Write({{kLength + 1, 1}}));  // refused: nothing written, nothing counted

  SaveFileError error;
  ASSERT_TRUE(OpenSaveFile(other, error));
  ASSERT_TRUE(Write({{1, 1}}));
  Open();
  // A save cut short counts the bytes that did go in.
  failing.FailNext(FileOperation::kWrite, ENOSPC, 2);
  EXPECT_FALSE(Write(three));
  // 3 from the first save and 1 from the one cut short: its second write failed, so only one byte
  // went in.
  EXPECT_EQ(BytesWrittenTo(path_), firstBefore + 4);
  EXPECT_EQ(BytesWrittenTo(other), otherBefore + 1);
  // GAME1.SAV was saved again after GAME2.SAV, and its entry must keep its place. A missing entry
  // would give end(), but the counts above are over 0 only if both are present.
  const auto first = std::find_if(FilesWritten().begin(), FilesWritten().end(),
                                  [&](const FileWritten& file) { return file.path == path_; });
  const auto second = std::find_if(FilesWritten().begin(), FilesWritten().end(),
                                   [&](const FileWritten& file) { return file.path == other; });
  EXPECT_LT(first, second) << "in the order of their first save";
}

TEST_F(SaveFileTest, AFailedOpen_LeavesNothingOfTheFileBefore) {
  Open();
  SaveFileError error;
  // A failed open does not fall back to the file opened before: that one is gone as well, as the
  // checks below show.
  EXPECT_FALSE(OpenSaveFile(game_.PathOf("GONE.SAV"), error));
  EXPECT_EQ(error.step, SaveFileError::Step::kOpen);
  EXPECT_EQ(error.path, game_.PathOf("GONE.SAV"));
  // The system's own text for ENOENT, passed on unchanged.
  EXPECT_EQ(error.reason, "No such file or directory");
  EXPECT_FALSE(SaveFileIsOpen());
  EXPECT_EQ(SaveFileLength(), 0);
  EXPECT_EQ(ReadByteAt(1), 0);
  EXPECT_TRUE(SaveBytes().empty());
  // If GAME1.SAV were still held, position 1 would be in range and the 0 would land in it.
  EXPECT_FALSE(Write({{1, 0}}));
  EXPECT_TRUE(Writes().empty()) << "nothing reaches the file opened before";
}

// Each file opened through it gives only its first `given` bytes and then its
// end: a file that another program cut after its length was taken.
class CutWhileRead : public FileSystem {
 public:
  // Keeps a reference, so the inner file system must outlive this one.
  CutWhileRead(FileSystem& inner, std::int64_t given) : inner_(inner), given_(given) {}
  std::string CurrentDirectory() override { return inner_.CurrentDirectory(); }
  std::vector<std::string> RegularFiles(const std::string& directory, std::size_t most) override {
    return inner_.RegularFiles(directory, most);
  }
  std::vector<std::string> Subdirectories(const std::string& directory) override {
    return inner_.Subdirectories(directory);
  }
  std::unique_ptr<OpenFile> Open(const std::string& path, FileError& error) override {
    std::unique_ptr<OpenFile> file = inner_.Open(path, error);
    // A failed inner open passes on as null with its error filled in by the inner call. Wrapping
    // the null would give a Cut whose first use dereferences it.
    return file ? std::make_unique<Cut>(std::move(file), given_) : nullptr;
  }

 private:
  // Status goes straight through and still tells the full length; only ReadAt stops early. That
  // gap between length and bytes is what the wrapper is for.
  class Cut : public OpenFile {
   public:
    Cut(std::unique_ptr<OpenFile> inner, std::int64_t given)
        : inner_(std::move(inner)), given_(given) {}
    bool Status(FileStatus& status, FileError& error) override {
      return inner_->Status(status, error);
    }
    bool WhatPathNames(const std::string& path, PathNames& names, FileError& error) override {
      return inner_->WhatPathNames(path, names, error);
    }
    std::int64_t ReadAt(std::int64_t offset, std::span<std::uint8_t> into,
                        FileError& error) override {
      // With 10 bytes given, a read of 100 at offset 0 asks for 10, and one at offset 10 asks for
      // none. The max matters past the cut: a negative rest would become a huge number in the cast
      // to size_t.
      const std::int64_t left = std::max<std::int64_t>(given_ - offset, 0);
      const auto count = std::min(static_cast<std::size_t>(left), into.size());
      return inner_->ReadAt(offset, into.first(count), error);
    }
    bool WriteByteAt(std::int64_t offset, std::uint8_t byte, FileError& error) override {
      return inner_->WriteByteAt(offset, byte, error);
    }
    bool Sync(FileError& error) override { return inner_->Sync(error); }

   private:
    std::unique_ptr<OpenFile> inner_;
    std::int64_t given_;
  };

  FileSystem& inner_;
  std::int64_t given_;
};

// A file opened after another, of the same length or not, holds only its own
// bytes: none of the earlier file's show through, not even past its end.
class OpenedNext : public SaveFileTest, public ::testing::WithParamInterface<FilePos> {};

TEST_P(OpenedNext, HoldsOnlyItsOwnBytes) {
  const FilePos length = GetParam();
  Open();
  CloseSaveFile();
  // GAME1.SAV holds 7 at position 7 only, so a byte left over from it differs from the expected 7
  // at any other place.
  game_.AddFile("GAME2.SAV", std::vector<std::uint8_t>(static_cast<std::size_t>(length), 7));

  SaveFileError error;
  ASSERT_TRUE(OpenSaveFile(game_.PathOf("GAME2.SAV"), error)) << error.reason;

  EXPECT_EQ(std::vector<std::uint8_t>(SaveBytes().begin(), SaveBytes().end()),
            std::vector<std::uint8_t>(static_cast<std::size_t>(length), 7));
  // For the shorter file this is position 51, where GAME1.SAV held 51; a stale copy would show it.
  EXPECT_EQ(ReadByteAt(length + 1), 0);
}

// googletest needs test names that are unique and made of letters and digits, so each length is
// given a word.
INSTANTIATE_TEST_SUITE_P(Lengths, OpenedNext, testing::Values(kLength, kLength / 2, kLength * 2),
                         [](const auto& info) {
                           return info.param == kLength  ? std::string("SameLength")
                                  : info.param < kLength ? std::string("Shorter")
                                                         : std::string("Longer");
                         });

TEST_F(SaveFileTest, AFileCutWhileRead_ReadsAsZeroPastTheCut) {
  Open();
  CloseSaveFile();
  game_.AddFile("GAME2.SAV", std::vector<std::uint8_t>(kLength, 7));
  CutWhileRead cut(game_.Files(), 10);
  SaveFileError error;
  bool opened = false;
  std::vector<std::uint8_t> bytes;
  {
    // Inside this scope there are no assertions that return early: leaving it before CloseSaveFile
    // would keep a file open that came through `cut`, which dies with the test.
    const ScopedFileSystem cutInUse(cut);
    opened = OpenSaveFile(game_.PathOf("GAME2.SAV"), error);
    // Copied out before the close, which makes the module forget its bytes.
    bytes.assign(SaveBytes().begin(), SaveBytes().end());
    CloseSaveFile();
  }

  ASSERT_TRUE(opened) << error.reason;
  // The length stays the 100 that Status told, so the copy is ten 7s followed by 90 zeros.
  std::vector<std::uint8_t> expected(kLength, 0);
  std::fill_n(expected.begin(), 10, 7);
  EXPECT_EQ(bytes, expected);
}

// What happens to the file between its opening and a refresh, and whether the
// copy then holds other contents than the ones read at the opening: only a
// byte that another program changed counts, wherever it lies, even when the
// refresh fails after it.
struct RefreshCase {
  const char* name;
  // Runs once the file is open and before the first refresh. It gets the stored files, the failing
  // layer above them and the path of the save.
  std::function<void(MemoryFileSystem&, FailingFileSystem&, const std::string&)> meanwhile;
  // What the first refresh returns. The second, with the faults cleared, must succeed in every
  // case.
  bool refreshed;
  bool newContents;
};

void PrintTo(const RefreshCase& c, std::ostream* out) {
  *out << c.name;
}

// Three blocks of 16384 and a last one of only 100 bytes, 49252 in all, so that a change can lie
// in a full block or in the partial one.
constexpr FilePos kBlocksLong = 3 * 16384 + 100;
// Bytes past a cut read as 0, so cutting off just these zeros leaves the copy as it was.
constexpr FilePos kZerosAtTheEnd = 20;

class RefreshContents : public ::testing::TestWithParam<RefreshCase> {};

TEST_P(RefreshContents, TellNewContentsOnlyWhenAnotherProgramChangedAByte) {
  const RefreshCase& c = GetParam();
  GameDirectory game;
  std::vector<std::uint8_t> bytes = NumberedBytes(kBlocksLong);
  std::fill(bytes.end() - kZerosAtTheEnd, bytes.end(), 0);
  game.AddFile("GAME1.SAV", bytes);
  FailingFileSystem failing(game.Memory());
  const ScopedFileSystem failingInUse(failing);
  const std::string path = game.PathOf("GAME1.SAV");
  SaveFileError error;
  ASSERT_TRUE(OpenSaveFile(path, error)) << error.reason;
  // Used only for comparing: a different number later means that the copy took in other contents.
  const std::uint64_t opened = CopyContents();

  c.meanwhile(game.Memory(), failing, path);
  EXPECT_EQ(RefreshSaveCopy(error), c.refreshed) << error.reason;
  EXPECT_EQ(CopyContents() != opened, c.newContents);
  failing.ClearFaults();
  // The retry must not alter the verdict. Where the first refresh failed, the copy had already
  // taken the changed byte, so the retry finds no difference there, and the change must have been
  // noted earlier.
  ASSERT_TRUE(RefreshSaveCopy(error)) << error.reason;
  std::vector<std::uint8_t> now = game.Memory().Bytes(path);
  now.resize(kBlocksLong, 0);  // a file cut short reads as 0 past its end
  EXPECT_EQ(std::vector<std::uint8_t>(SaveBytes().begin(), SaveBytes().end()), now);
  EXPECT_EQ(CopyContents() != opened, c.newContents) << "a refresh again";
  // Closed while `failing`, through which the file was opened, still exists.
  CloseSaveFile();
}

INSTANTIATE_TEST_SUITE_P(
    Table, RefreshContents,
    ::testing::Values(RefreshCase{"NothingChanged", [](auto&, auto&, const auto&) {}, true, false},
                      RefreshCase{"TheProgramsOwnSave",
                                  [](auto&, auto&, const auto&) {
                                    SaveFileError error;
                                    // Both bytes differ from those read at the opening, the last
                                    // one going from 0 to 7, but the program wrote them itself, so
                                    // they are not new contents.
                                    EXPECT_TRUE(WriteConfirmed({{1, 99}, {kBlocksLong, 7}}, error));
                                  },
                                  true, false},
                      RefreshCase{"AByteOfTheFirstBlock",
                                  [](auto& files, auto&, const auto& path) {
                                    files.Overwrite(path, 0, 99);
                                  },
                                  true, true},
                      RefreshCase{"AByteOfTheLastBlock",
                                  [](auto& files, auto&, const auto& path) {
                                    // Offsets count from 0 here. 49252 - 20 - 1 = 49231 is the
                                    // last byte before the zeros; it holds 49232 % 256 = 80 and
                                    // becomes 99.
                                    files.Overwrite(path, kBlocksLong - kZerosAtTheEnd - 1, 99);
                                  },
                                  true, true},
                      RefreshCase{"CutWhereItHeldZeros",
                                  [](auto& files, auto&, const auto& path) {
                                    files.Resize(path, kBlocksLong - kZerosAtTheEnd);
                                  },
                                  true, false},
                      RefreshCase{"CutWhereItHeldOtherBytes",
                                  [](auto& files, auto&, const auto& path) {
                                    // One byte more than the zeros is lost: the 80 at position
                                    // 49232 now reads as 0.
                                    files.Resize(path, kBlocksLong - kZerosAtTheEnd - 1);
                                  },
                                  true, true},
                      RefreshCase{"AByteOfTheFirstBlockAndTheNextReadFails",
                                  [](auto& files, auto& failing, const auto& path) {
                                    files.Overwrite(path, 0, 99);
                                    // The first block is read with its changed byte, then the
                                    // second read fails. The refresh reports failure, yet the
                                    // contents are new.
                                    failing.FailNext(FileOperation::kRead, EIO, 2);
                                  },
                                  false, true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace savedit::test
