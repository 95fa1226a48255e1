#include "savefile/save_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "console/screen_keyboard.h"
#include "save_builder/save_builder.h"
#include "savefile/save_changes.h"
#include "support/failing_file_system.h"
#include "support/game_directory.h"
#include "support/scoped_use.h"
#include "support/virtual_console_gtest.h"

namespace savedit::test {
namespace {

constexpr FilePos kLength = 100;

std::vector<std::uint8_t> Numbered(FilePos length) {
  SaveBuilder save(length);
  for (FilePos p = 1; p <= length; ++p) save.Byte(p, p % 256);
  return save.Bytes();
}

// A file of kLength bytes (byte p holds p % 256) in memory, and a console that
// answers the pause of a message with Enter.
class SaveFileTest : public ::testing::Test {
 protected:
  SaveFileTest() : console_({Enter(), Enter()}), before_(Numbered(kLength)) {
    game_.AddFile("GAME1.SAV", before_);
    path_ = game_.PathOf("GAME1.SAV");
  }

  void Open() {
    SaveFileError error;
    ASSERT_TRUE(OpenSaveFile(path_, error)) << error.reason;
  }
  bool Write(const std::vector<ByteWrite>& writes) {
    SaveFileError error;
    return WriteConfirmed(writes, error);
  }
  std::vector<FilePos> Changed() const {
    return ChangedPositions(before_, game_.Bytes("GAME1.SAV"));
  }
  const std::vector<ByteWrite>& Writes() const { return game_.Writes("GAME1.SAV"); }
  std::string Message() const { return console_.Row(22); }

  VirtualConsole console_;
  ScopedConsole consoleInUse_{console_};
  GameDirectory game_;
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
  std::vector<ByteWrite> writes;
  AddWord(writes, kAt, c.value);
  ASSERT_TRUE(Write(writes));
  EXPECT_EQ(Writes(), (std::vector<ByteWrite>{{kAt, c.low}, {kAt + 1, c.high}}));
  const auto after = game_.Bytes("GAME1.SAV");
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
  ASSERT_TRUE(Write({{kLength, 7}}));
  EXPECT_EQ(SaveFileLength(), kLength);
  EXPECT_EQ(game_.Bytes("GAME1.SAV").size(), static_cast<std::size_t>(kLength));
  EXPECT_EQ(ReadByteAt(kLength), 7);
  EXPECT_EQ(Changed(), std::vector<FilePos>{kLength});
}

struct OutsideCase {
  const char* name;
  void (*add)(std::vector<ByteWrite>& writes);
};

void PrintTo(const OutsideCase& c, std::ostream* out) {
  *out << c.name;
}

class WriteOutside : public SaveFileTest, public ::testing::WithParamInterface<OutsideCase> {};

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
  EXPECT_FALSE(Write({{1, 9}}));
  EXPECT_TRUE(Writes().empty());
}

TEST_F(SaveFileTest, RefreshSaveCopy_SeesWhatAnotherProgramWrote) {
  Open();
  game_.AddSave("GAME1.SAV", SaveBuilder(kLength).Byte(5, 200));
  EXPECT_EQ(ReadByteAt(5), 5);
  SaveFileError error;
  ASSERT_TRUE(RefreshSaveCopy(error));
  EXPECT_EQ(ReadByteAt(5), 200);
}

TEST_F(SaveFileTest, SaveChanges_WritesTheListInOrderAndSyncsAfterTheLastByte) {
  Open();
  std::vector<ByteWrite> writes;
  AddWord(writes, 20, 10000);
  AddByte(writes, 3, 300);  // a byte value is taken modulo 256
  ASSERT_TRUE(RunScreen(console_, [&] { EXPECT_TRUE(SaveChanges(writes)); }));
  EXPECT_EQ(Writes(), (std::vector<ByteWrite>{{20, 16}, {21, 39}, {3, 44}}));
  EXPECT_EQ(game_.Memory().WritesSynced(path_), 3u);
  EXPECT_EQ(Changed(), (std::vector<FilePos>{3, 20, 21}));
  EXPECT_EQ(console_.KeysLeft(), 2u) << "no message after a good save";
}

TEST_F(SaveFileTest, SaveChanges_WithAPositionOutsideTheFile_WritesNothingAndSaysSo) {
  Open();
  std::vector<ByteWrite> writes;
  AddByte(writes, 1, 9);
  AddWord(writes, kLength, 500);
  ASSERT_TRUE(RunScreen(console_, [&] { EXPECT_FALSE(SaveChanges(writes)); }));
  EXPECT_TRUE(Writes().empty());
  EXPECT_TRUE(Changed().empty());
  EXPECT_EQ(Message().substr(0, 50), "Nothing was saved: a change lies outside the file ");
  EXPECT_EQ(console_.TextAt(23, 1, 25), "Press any key to continue");
}

TEST_F(SaveFileTest, SaveChanges_OnAFileWhoseLengthChanged_WritesNothingAndSaysSo) {
  for (std::size_t changedLength : {kLength - 10, kLength + 10}) {
    SCOPED_TRACE(changedLength);
    Open();
    game_.Memory().Resize(path_, changedLength);
    const auto changed = game_.Bytes("GAME1.SAV");
    ASSERT_TRUE(RunScreen(console_, [] { EXPECT_FALSE(SaveChanges({{1, 9}})); }));
    EXPECT_TRUE(Writes().empty());
    EXPECT_EQ(game_.Bytes("GAME1.SAV"), changed);
    EXPECT_NE(Message().find("the file has changed its length"), std::string::npos) << Message();
    game_.AddFile("GAME1.SAV", before_);
    console_.AddKeys({Enter()});
  }
}

TEST_F(SaveFileTest, SaveChanges_OnAFileDeletedMeanwhile_WritesNothingAndSaysSo) {
  Open();
  game_.Remove("GAME1.SAV");
  ASSERT_TRUE(RunScreen(console_, [] { EXPECT_FALSE(SaveChanges({{1, 9}})); }));
  EXPECT_EQ(console_.TrimmedAt(22, 1, 80), "Nothing was saved: the file has been deleted");
  EXPECT_FALSE(game_.Memory().IsFile(path_)) << "no file is made in its place";
}

// Another program (the game) wrote the file, keeping its length, after the
// copy was read: whichever block the change is in, nothing is saved.
TEST(SaveChanges, OnAFileAnotherProgramChanged_WritesNothingAndSaysSo) {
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
    ASSERT_TRUE(RunScreen(console, [] { EXPECT_FALSE(SaveChanges({{2, 9}})); }));
    EXPECT_EQ(game.Bytes("GAME1.SAV"), newer);
    EXPECT_TRUE(game.Writes("GAME1.SAV").empty());
    EXPECT_TRUE(
        Shows(console, 22, 1, "Nothing was saved: the file was changed by another program"));
    EXPECT_TRUE(Shows(console, 23, 1, "Press any key to continue"));
  }
}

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
  void (*move)(MemoryFileSystem& files, const std::string& path, const std::string& aside);
  bool saved;
};

void PrintTo(const MovedCase& c, std::ostream* out) {
  *out << c.name;
}

class MovedSave : public SaveFileTest, public ::testing::WithParamInterface<MovedCase> {};

TEST_P(MovedSave, IsWrittenOnlyWhileItsPathStillNamesIt) {
  const MovedCase& c = GetParam();
  const std::string aside = game_.PathOf("GAME1.BAK");
  Open();
  const std::size_t writtenBefore = BytesWrittenTo(path_);
  c.move(game_.Memory(), path_, aside);
  const std::vector<std::uint8_t> asideBefore = game_.Memory().Bytes(aside);

  ASSERT_TRUE(RunScreen(console_, [&] { EXPECT_EQ(SaveChanges({{1, 9}}), c.saved); }));

  EXPECT_EQ(game_.Memory().Bytes(aside), asideBefore);
  EXPECT_TRUE(game_.Memory().Writes(aside).empty());
  if (c.saved) {
    EXPECT_EQ(Changed(), (std::vector<FilePos>{1}));
    EXPECT_EQ(BytesWrittenTo(path_), writtenBefore + 1);
    return;
  }
  EXPECT_EQ(console_.TrimmedAt(22, 1, 80),
            "Nothing was saved: the file was replaced by another program");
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
                    files.Rename(path, aside);
                    files.WriteFile(path, Numbered(kLength));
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
                    files.WriteFile(aside, Numbered(kLength));
                    files.Rename(aside, path);
                  },
                  false},
        MovedCase{"AsideAndBack",
                  [](MemoryFileSystem& files, const std::string& path, const std::string& aside) {
                    files.Rename(path, aside);
                    files.Rename(aside, path);
                  },
                  true},
        MovedCase{"NotMovedButWrittenOverInPlace",
                  [](MemoryFileSystem& files, const std::string& path, const std::string&) {
                    files.WriteFile(path, Numbered(kLength));
                  },
                  true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SaveFileTest, FilesWritten_CountsTheBytesOfEverySaveIntoEachFile) {
  FailingFileSystem failing(game_.Memory());
  const ScopedFileSystem failingInUse(failing);
  game_.AddFile("GAME2.SAV", before_);
  const std::string other = game_.PathOf("GAME2.SAV");
  const std::size_t firstBefore = BytesWrittenTo(path_);
  const std::size_t otherBefore = BytesWrittenTo(other);
  Open();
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
  EXPECT_EQ(BytesWrittenTo(path_), firstBefore + 4);
  EXPECT_EQ(BytesWrittenTo(other), otherBefore + 1);
  const auto first = std::find_if(FilesWritten().begin(), FilesWritten().end(),
                                  [&](const FileWritten& file) { return file.path == path_; });
  const auto second = std::find_if(FilesWritten().begin(), FilesWritten().end(),
                                   [&](const FileWritten& file) { return file.path == other; });
  EXPECT_LT(first, second) << "in the order of their first save";
}

TEST_F(SaveFileTest, AFailedOpen_LeavesNothingOfTheFileBefore) {
  Open();
  SaveFileError error;
  EXPECT_FALSE(OpenSaveFile(game_.PathOf("GONE.SAV"), error));
  EXPECT_EQ(error.step, SaveFileError::Step::kOpen);
  EXPECT_EQ(error.path, game_.PathOf("GONE.SAV"));
  EXPECT_EQ(error.reason, "No such file or directory");
  EXPECT_FALSE(SaveFileIsOpen());
  EXPECT_EQ(SaveFileLength(), 0);
  EXPECT_EQ(ReadByteAt(1), 0);
  EXPECT_TRUE(SaveBytes().empty());
  EXPECT_FALSE(Write({{1, 0}}));
  EXPECT_TRUE(Writes().empty()) << "nothing reaches the file opened before";
}

// Each file opened through it gives only its first `given` bytes and then its
// end: a file that another program cut after its length was taken.
class CutWhileRead : public FileSystem {
 public:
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
    return file ? std::make_unique<Cut>(std::move(file), given_) : nullptr;
  }

 private:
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

// The copy of the file closed last serves the next file of its length: none
// of the earlier file's bytes may show through, not even where a read stops
// short.
class OpenedNext : public SaveFileTest, public ::testing::WithParamInterface<FilePos> {};

TEST_P(OpenedNext, HoldsOnlyItsOwnBytes) {
  const FilePos length = GetParam();
  Open();
  CloseSaveFile();
  game_.AddFile("GAME2.SAV", std::vector<std::uint8_t>(static_cast<std::size_t>(length), 7));

  SaveFileError error;
  ASSERT_TRUE(OpenSaveFile(game_.PathOf("GAME2.SAV"), error)) << error.reason;

  EXPECT_EQ(std::vector<std::uint8_t>(SaveBytes().begin(), SaveBytes().end()),
            std::vector<std::uint8_t>(static_cast<std::size_t>(length), 7));
  EXPECT_EQ(ReadByteAt(length + 1), 0);
}

INSTANTIATE_TEST_SUITE_P(Lengths, OpenedNext, testing::Values(kLength, kLength / 2, kLength * 2),
                         [](const auto& info) {
                           return info.param == kLength  ? std::string("SameLength")
                                  : info.param < kLength ? std::string("Shorter")
                                                         : std::string("Longer");
                         });

TEST_F(SaveFileTest, AFileCutWhileRead_ReadsAsZeroPastTheCut_InTheCopyOfTheFileBefore) {
  Open();
  CloseSaveFile();
  game_.AddFile("GAME2.SAV", std::vector<std::uint8_t>(kLength, 7));
  CutWhileRead cut(game_.Files(), 10);
  SaveFileError error;
  bool opened = false;
  std::vector<std::uint8_t> bytes;
  {
    const ScopedFileSystem cutInUse(cut);
    opened = OpenSaveFile(game_.PathOf("GAME2.SAV"), error);
    bytes.assign(SaveBytes().begin(), SaveBytes().end());
    CloseSaveFile();
  }

  ASSERT_TRUE(opened) << error.reason;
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
  std::function<void(MemoryFileSystem&, FailingFileSystem&, const std::string&)> meanwhile;
  bool refreshed;
  bool newContents;
};

void PrintTo(const RefreshCase& c, std::ostream* out) {
  *out << c.name;
}

constexpr FilePos kBlocksLong = 3 * 16384 + 100;
constexpr FilePos kZerosAtTheEnd = 20;

class RefreshContents : public ::testing::TestWithParam<RefreshCase> {};

TEST_P(RefreshContents, TellNewContentsOnlyWhenAnotherProgramChangedAByte) {
  const RefreshCase& c = GetParam();
  GameDirectory game;
  std::vector<std::uint8_t> bytes = Numbered(kBlocksLong);
  std::fill(bytes.end() - kZerosAtTheEnd, bytes.end(), 0);
  game.AddFile("GAME1.SAV", bytes);
  FailingFileSystem failing(game.Memory());
  const ScopedFileSystem failingInUse(failing);
  const std::string path = game.PathOf("GAME1.SAV");
  SaveFileError error;
  ASSERT_TRUE(OpenSaveFile(path, error)) << error.reason;
  const std::uint64_t opened = CopyContents();

  c.meanwhile(game.Memory(), failing, path);
  EXPECT_EQ(RefreshSaveCopy(error), c.refreshed) << error.reason;
  EXPECT_EQ(CopyContents() != opened, c.newContents);
  failing.ClearFaults();
  ASSERT_TRUE(RefreshSaveCopy(error)) << error.reason;
  std::vector<std::uint8_t> now = game.Memory().Bytes(path);
  now.resize(kBlocksLong, 0);  // a file cut short reads as 0 past its end
  EXPECT_EQ(std::vector<std::uint8_t>(SaveBytes().begin(), SaveBytes().end()), now);
  EXPECT_EQ(CopyContents() != opened, c.newContents) << "a refresh again";
  CloseSaveFile();
}

INSTANTIATE_TEST_SUITE_P(
    Table, RefreshContents,
    ::testing::Values(RefreshCase{"NothingChanged", [](auto&, auto&, const auto&) {}, true, false},
                      RefreshCase{"TheProgramsOwnSave",
                                  [](auto&, auto&, const auto&) {
                                    SaveFileError error;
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
                                    files.Resize(path, kBlocksLong - kZerosAtTheEnd - 1);
                                  },
                                  true, true},
                      RefreshCase{"AByteOfTheFirstBlockAndTheNextReadFails",
                                  [](auto& files, auto& failing, const auto& path) {
                                    files.Overwrite(path, 0, 99);
                                    failing.FailNext(FileOperation::kRead, EIO, 2);
                                  },
                                  false, true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace savedit::test
