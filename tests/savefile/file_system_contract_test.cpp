// What every file system promises the program (savefile/file_system.h),
// written once and run on each: the platform's on real files, the in-memory
// one of the flow tests, the property test and the fuzz target, and the
// failing one over each with no fault armed, which must pass every call
// through unchanged. What only one platform shows (FIFOs, devices, symbolic
// links, permissions, hidden attributes, sharing, long paths) is tested with
// that platform, in tests/platform/.
//
// Each file system comes with a world: a directory of the test's own in it,
// and the means to change what it holds as another program would.
#include "savefile/file_system.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/platform_file_system.h"
#include "savefile/save_file.h"
#include "support/failing_file_system.h"
#include "support/memory_file_system.h"
#include "support/scoped_use.h"
#include "support/special_files.h"
#include "support/temp_dir.h"

namespace savedit::test {
namespace {

namespace fs = std::filesystem;

using Bytes = std::vector<std::uint8_t>;

// The value is 2^31 = 2147483648, one more than a signed 32-bit integer can hold. The shifted
// operand is 64 bits wide because 1 << 31 in a 32-bit int would not fit.
constexpr std::int64_t k2GiB = std::int64_t{1} << 31;

// The platform's file system, in a fresh directory under the system's temporary one.
class OnDisk {
 public:
  FileSystem& Files() { return PlatformFileSystem(); }
  char Separator() const { return PlatformFileSystem().PathSeparator(); }
  const std::string& Directory() const { return dir_.Path(); }
  std::string PathOf(const std::string& name) const { return Directory() + Separator() + name; }

  // Writes over an existing file in place rather than putting a new one there, so a handle already
  // open on it sees the new bytes and length.
  // TheStatus_TellsTheLengthAndBytesAnotherProgramGaveTheFile depends on this.
  void MakeFile(const std::string& name, const Bytes& bytes) {
    std::ofstream out(fs::path(PathOf(name)), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + PathOf(name));
  }
  void MakeDirectory(const std::string& name) { fs::create_directory(fs::path(PathOf(name))); }
  void Resize(const std::string& name, std::size_t length) {
    fs::resize_file(fs::path(PathOf(name)), length);
  }
  void Remove(const std::string& name) { fs::remove(fs::path(PathOf(name))); }
  // Over a file at the new name, as rename does.
  void Rename(const std::string& from, const std::string& to) {
    fs::rename(fs::path(PathOf(from)), fs::path(PathOf(to)));
  }
  Bytes BytesOf(const std::string& name) const { return ReadFileBytes(PathOf(name)); }
  // The order in which a directory iterator gives entries is unspecified, so it is read back from
  // the directory and not assumed to be by name or by time. The iterator leaves out "." and "..",
  // but hidden names are included; InOrder picks out the ones a test wants.
  std::vector<std::string> InDirectoryOrder() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(fs::path(Directory()))) {
      names.push_back(entry.path().filename().string());
    }
    return names;
  }
  // The reason is filled in before the attempt, so it means something only when false is returned.
  bool MakeHugeFile(const std::string& name, std::int64_t length, std::string& whyNot) {
    whyNot = "this file system makes no sparse file of 2 GiB";
    return MakeSparseFile(PathOf(name), length);
  }
  // Found out by trying it in the test's own directory, since the answer depends on the system and
  // not only on the platform. As in MakeHugeFile, the reason counts only when the answer is false.
  bool DeletionShows(std::string& whyNot) const {
    whyNot = "this system keeps an open file that was deleted as if it were not";
    return DeletionOfAnOpenFileShows(Directory());
  }

 private:
  TempDir dir_;
};

// The in-memory file system, whose directories give their entries in the
// order they were made.
class InMemory {
 public:
  // The body runs after every member is initialized, so directory_ is ready here although it is
  // declared after memory_.
  InMemory() { memory_.AddDirectory(directory_); }
  FileSystem& Files() { return memory_; }
  char Separator() const { return '/'; }
  const std::string& Directory() const { return directory_; }
  std::string PathOf(const std::string& name) const { return Directory() + Separator() + name; }

  void MakeFile(const std::string& name, const Bytes& bytes) {
    // Asked before the write, which makes the file exist. A file written a second time keeps its
    // place in the order and is not listed twice.
    if (!memory_.IsFile(PathOf(name))) made_.push_back(name);
    memory_.WriteFile(PathOf(name), bytes);
  }
  // The name is recorded without looking for an earlier one, so a test makes each directory only
  // once.
  void MakeDirectory(const std::string& name) {
    memory_.AddDirectory(PathOf(name));
    made_.push_back(name);
  }
  void Resize(const std::string& name, std::size_t length) { memory_.Resize(PathOf(name), length); }
  void Remove(const std::string& name) {
    memory_.Remove(PathOf(name));
    std::erase(made_, name);
  }
  // Both names are dropped before the new one is added, so a file that was replaced leaves no
  // second entry. With OTHER.SAV, GAME1.BAK and GAME1.SAV recorded, renaming GAME1.BAK to
  // GAME1.SAV leaves OTHER.SAV, GAME1.SAV.
  void Rename(const std::string& from, const std::string& to) {
    memory_.Rename(PathOf(from), PathOf(to));
    std::erase(made_, from);
    std::erase(made_, to);
    made_.push_back(to);
  }
  Bytes BytesOf(const std::string& name) const { return memory_.Bytes(PathOf(name)); }
  std::vector<std::string> InDirectoryOrder() const { return made_; }
  // Always declines, so the 2 GiB test is skipped in the in-memory worlds.
  bool MakeHugeFile(const std::string&, std::int64_t, std::string& whyNot) {
    whyNot = "the in-memory file system holds every byte: 2 GiB of them would take 2 GiB";
    return false;
  }
  bool DeletionShows(std::string&) const { return true; }

 private:
  MemoryFileSystem memory_{"/home/player/game"};
  std::string directory_ = "/home/player/game/SAVEGAME";
  std::vector<std::string> made_;
};

// The failing file system over another world's, with no fault armed.
template <typename Inner>
class FailingOver : public Inner {
 public:
  // Hides the inner world's Files instead of overriding it, which is enough because the fixture
  // holds the world by its exact type. Only the calls under test pass through the failing file
  // system; MakeFile, Rename and the other changes still reach the inner one directly, as another
  // program's would.
  FileSystem& Files() { return failing_; }
  // Asks the inner file system, so that the PathSeparator test compares the wrapper's answer with
  // the one it should have passed on.
  char Separator() const { return inner_.PathSeparator(); }

 private:
  // The qualified call matters: a plain Files() would give this class's own failing_, which is not
  // constructed yet, and wrap it around itself. This member must also stay above failing_, which
  // is initialized from it.
  FileSystem& inner_ = Inner::Files();
  FailingFileSystem failing_{inner_};
};

using FailingOverDisk = FailingOver<OnDisk>;
using FailingOverMemory = FailingOver<InMemory>;

// GoogleTest calls GetName with each type of the list to name its suite, so a failure reads as
// OnDisk or InMemory and not as a bare index.
struct WorldNames {
  template <typename World>
  static std::string GetName(int) {
    if constexpr (std::is_same_v<World, OnDisk>) {
      return "OnDisk";
    } else if constexpr (std::is_same_v<World, InMemory>) {
      return "InMemory";
    } else if constexpr (std::is_same_v<World, FailingOverDisk>) {
      return "FailingOverDisk";
    } else {
      // A world added to the list without a branch of its own stops the build here; otherwise it
      // would silently run under the name of the in-memory wrapper.
      static_assert(std::is_same_v<World, FailingOverMemory>);
      return "FailingOverMemory";
    }
  }
};

template <typename World>
class FileSystemContract : public ::testing::Test {
 protected:
  // Runs before world_ is destroyed, so a save file left open by a failed expectation is closed
  // while its file system and directory still exist.
  ~FileSystemContract() override { CloseSaveFile(); }

  FileSystem& Files() { return world_.Files(); }
  std::string PathOf(const std::string& name) const { return world_.PathOf(name); }

  // A failure is recorded but does not end the test, and null is returned; callers assert on the
  // result before they use it.
  std::unique_ptr<OpenFile> Open(const std::string& name) {
    FileError error;
    std::unique_ptr<OpenFile> file = Files().Open(PathOf(name), error);
    EXPECT_TRUE(file) << name << ": " << error.reason;
    return file;
  }
  // The bytes of the stretch the file gives from the offset, or its failure.
  Bytes Read(OpenFile& file, std::int64_t offset, std::size_t most) {
    // The buffer starts as 0xEE, a value no test writes, so bytes that are counted as read but
    // never stored stand out. It is then cut to the count returned: 8 bytes asked from offset 1 of
    // a 4-byte file leave 3. A failed read gives an empty result.
    Bytes into(most, 0xEE);
    FileError error;
    const std::int64_t got = file.ReadAt(offset, into, error);
    EXPECT_GE(got, 0) << "at " << offset << ": " << error.reason;
    into.resize(got < 0 ? 0 : static_cast<std::size_t>(got));
    return into;
  }
  FileStatus StatusOf(OpenFile& file) {
    FileStatus status;
    FileError error;
    EXPECT_TRUE(file.Status(status, error)) << error.reason;
    return status;
  }
  // The names the directory gives, in its order, that are among these.
  std::vector<std::string> InOrder(const std::set<std::string>& among) const {
    // The order comes from the world and the set only filters. A name the directory does not hold
    // is left out without a word, so a caller may need to check the size.
    std::vector<std::string> names;
    for (const std::string& name : world_.InDirectoryOrder()) {
      if (among.contains(name)) names.push_back(name);
    }
    return names;
  }

  World world_;
};

using Worlds = ::testing::Types<OnDisk, InMemory, FailingOverDisk, FailingOverMemory>;
// Every TYPED_TEST below is run once for each of the four worlds, with a fresh world for each
// test.
TYPED_TEST_SUITE(FileSystemContract, Worlds, WorldNames);

TYPED_TEST(FileSystemContract, PathSeparator_IsThatOfTheFilesItHolds) {
  EXPECT_EQ(this->Files().PathSeparator(), this->world_.Separator());
}

// Directories and hidden names are interleaved with the files, so that a
// listing that counted them towards `most` would stop short.
TYPED_TEST(FileSystemContract, RegularFiles_AreTheVisibleFilesInTheDirectorysOrder_AtMostMost) {
  std::set<std::string> files;
  // Numbers 1, 9, 17, 25 and 33 also bring a directory, the ones after them a hidden file, and the
  // next ones a hidden directory. That makes 55 entries, of which 40 may be listed.
  for (int n = 1; n <= 40; ++n) {
    const std::string name = "F" + std::to_string(n) + ".SAV";
    this->world_.MakeFile(name, {1});
    files.insert(name);
    if (n % 8 == 1) this->world_.MakeDirectory("DIR" + std::to_string(n));
    if (n % 8 == 2) this->world_.MakeFile(".hidden" + std::to_string(n), {1});
    if (n % 8 == 3) this->world_.MakeDirectory(".dir" + std::to_string(n));
  }
  const std::vector<std::string> all = this->InOrder(files);
  // The expected lists are cut from this one, so it must be complete before it can serve as a
  // measure.
  ASSERT_EQ(all.size(), 40u);
  for (const std::size_t most :
       {std::size_t{0}, std::size_t{1}, std::size_t{36}, std::size_t{99}}) {
    SCOPED_TRACE(most);
    // Asking for 99 must give the 40 there are; without the minimum the end iterator would run
    // past the list. Asking for 0 expects an empty listing.
    const std::vector<std::string> first(all.begin(), all.begin() + std::min(most, all.size()));
    EXPECT_EQ(this->Files().RegularFiles(this->world_.Directory(), most), first);
    EXPECT_EQ(this->Files().RegularFiles(this->world_.Directory() + this->world_.Separator(), most),
              first)
        << "named with a separator at its end";
  }
}

TYPED_TEST(FileSystemContract, Subdirectories_AreTheVisibleDirectoriesInTheDirectorysOrder) {
  this->world_.MakeDirectory("SaveGame");
  this->world_.MakeFile("SAVEGAME.TXT", {1});
  this->world_.MakeDirectory(".hidden");
  this->world_.MakeDirectory("OTHER");
  this->world_.MakeFile(".profile", {1});
  this->world_.MakeDirectory("LAST");
  EXPECT_EQ(this->Files().Subdirectories(this->world_.Directory()),
            this->InOrder({"SaveGame", "OTHER", "LAST"}));
}

TYPED_TEST(FileSystemContract, WhatIsNoDirectory_ListsNothing) {
  // A file in the directory's place is treated like a missing one: the listing is empty, and there
  // is no error to look at.
  this->world_.MakeFile("A.SAV", {1});
  for (const std::string name : {"MISSING", "A.SAV"}) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(this->Files().RegularFiles(this->PathOf(name), 36).empty());
    EXPECT_TRUE(this->Files().Subdirectories(this->PathOf(name)).empty());
  }
}

TYPED_TEST(FileSystemContract, Open_RefusesADirectoryAsOne) {
  this->world_.MakeDirectory("SUBDIR");
  for (const std::string& path : {this->PathOf("SUBDIR"), this->world_.Directory()}) {
    SCOPED_TRACE(path);
    FileError error;
    EXPECT_EQ(this->Files().Open(path, error), nullptr);
    EXPECT_EQ(error.code, EISDIR);
    EXPECT_EQ(error.reason, "Is a directory");
  }
}

TYPED_TEST(FileSystemContract, Open_RefusesAMissingFileAndMakesNone) {
  // The first piece has to be a std::string: adding the separator, a char, to a string literal
  // would move a pointer instead of joining text. The path tests a missing parent, which gives the
  // same ENOENT as a missing file.
  const std::string nowhere = std::string("NOWHERE") + this->world_.Separator() + "GONE.SAV";
  for (const std::string& name : {std::string("GONE.SAV"), nowhere}) {
    SCOPED_TRACE(name);
    FileError error;
    EXPECT_EQ(this->Files().Open(this->PathOf(name), error), nullptr);
    EXPECT_EQ(error.code, ENOENT);
    EXPECT_EQ(error.reason, "No such file or directory");
  }
  // The test makes nothing itself, so on disk any entry found here would have been created by one
  // of the refused opens.
  EXPECT_TRUE(this->world_.InDirectoryOrder().empty());
}

// Positions are 32-bit: the file system tells the whole length, and the save
// file refuses the file before reading any of it.
TYPED_TEST(FileSystemContract, AFileOf2GiB_TellsItsWholeLengthAndIsNotOpenedAsASave) {
  std::string whyNot;
  if (!this->world_.MakeHugeFile("HUGE.SAV", k2GiB, whyNot)) GTEST_SKIP() << whyNot;
  const std::unique_ptr<OpenFile> file = this->Open("HUGE.SAV");
  ASSERT_TRUE(file);
  EXPECT_EQ(this->StatusOf(*file).length, k2GiB);

  // OpenSaveFile takes no file system as an argument; it uses the one in use, which this sets to
  // the world's until the test ends.
  const ScopedFileSystem inUse(this->Files());
  SaveFileError error;
  EXPECT_FALSE(OpenSaveFile(this->PathOf("HUGE.SAV"), error));
  EXPECT_FALSE(SaveFileIsOpen());
  EXPECT_EQ(error.reason, "the file is 2 GiB or larger");
}

TYPED_TEST(FileSystemContract, AnOpenFile_ReadsAndWritesAtOffsets) {
  this->world_.MakeFile("GAME1.SAV", {10, 20, 30, 40});
  const std::unique_ptr<OpenFile> file = this->Open("GAME1.SAV");
  ASSERT_TRUE(file);
  FileError error;
  ASSERT_TRUE(file->WriteByteAt(2, 99, error)) << error.reason;
  // Read back through the world while the handle is open and before any Sync, so the byte must
  // have reached the file by the write alone. Offsets count from 0: offset 2 is the third byte, 30
  // before and 99 now.
  EXPECT_EQ(this->world_.BytesOf("GAME1.SAV"), (Bytes{10, 20, 99, 40})) << "written through";
  EXPECT_EQ(this->Read(*file, 0, 2), (Bytes{10, 20}));
  EXPECT_EQ(this->Read(*file, 1, 8), (Bytes{20, 99, 40})) << "fewer than asked at the end";
  // Reading at or past the end is a success with 0 bytes; Read would report a failure for a
  // negative count.
  EXPECT_EQ(this->Read(*file, 4, 8), Bytes{}) << "at the end";
  EXPECT_EQ(this->Read(*file, 1000, 8), Bytes{}) << "past the end";
}

// As pread and pwrite refuse them.
TYPED_TEST(FileSystemContract, AnOpenFile_RefusesAnOffsetBeforeTheStart) {
  this->world_.MakeFile("GAME1.SAV", {10, 20, 30, 40});
  const std::unique_ptr<OpenFile> file = this->Open("GAME1.SAV");
  ASSERT_TRUE(file);
  FileError error;
  Bytes into(8, 0);
  EXPECT_EQ(file->ReadAt(-1, into, error), -1);
  EXPECT_EQ(error.code, EINVAL);
  // Cleared so that the second EINVAL has to come from WriteByteAt and cannot be left over from
  // ReadAt.
  error = {};
  EXPECT_FALSE(file->WriteByteAt(-1, 7, error));
  EXPECT_EQ(error.code, EINVAL);
  EXPECT_EQ(this->world_.BytesOf("GAME1.SAV"), (Bytes{10, 20, 30, 40}));
}

TYPED_TEST(FileSystemContract, AnOpenFile_SyncsWhetherWrittenOrNot) {
  this->world_.MakeFile("GAME1.SAV", {1, 2, 3});
  const std::unique_ptr<OpenFile> file = this->Open("GAME1.SAV");
  ASSERT_TRUE(file);
  FileError error;
  EXPECT_TRUE(file->Sync(error)) << "nothing written: " << error.reason;
  ASSERT_TRUE(file->WriteByteAt(0, 7, error)) << error.reason;
  EXPECT_TRUE(file->Sync(error)) << error.reason;
  EXPECT_EQ(this->world_.BytesOf("GAME1.SAV"), (Bytes{7, 2, 3}));
}

// The game may cut, lengthen or write the save while the program has it open.
TYPED_TEST(FileSystemContract, TheStatus_TellsTheLengthAndBytesAnotherProgramGaveTheFile) {
  this->world_.MakeFile("GAME1.SAV", {10, 20, 30, 40});
  const std::unique_ptr<OpenFile> file = this->Open("GAME1.SAV");
  ASSERT_TRUE(file);
  FileStatus status = this->StatusOf(*file);
  EXPECT_EQ(status.length, 4);
  EXPECT_FALSE(status.deleted);
  // First cut to 2 bytes, then lengthened to 6, with the same handle asked each time: a length
  // remembered from the opening would still say 4.
  for (const std::size_t length : {2u, 6u}) {
    this->world_.Resize("GAME1.SAV", length);
    EXPECT_EQ(this->StatusOf(*file).length, static_cast<std::int64_t>(length));
  }
  this->world_.MakeFile("GAME1.SAV", {7, 8, 9});
  status = this->StatusOf(*file);
  EXPECT_EQ(status.length, 3);
  EXPECT_FALSE(status.deleted);
  EXPECT_EQ(this->Read(*file, 0, 8), (Bytes{7, 8, 9}));
}

TYPED_TEST(FileSystemContract, TheStatus_TellsWhenAnotherProgramDeletedTheFile) {
  std::string whyNot;
  if (!this->world_.DeletionShows(whyNot)) GTEST_SKIP() << whyNot;
  this->world_.MakeFile("GAME1.SAV", {1, 2, 3});
  const std::unique_ptr<OpenFile> file = this->Open("GAME1.SAV");
  ASSERT_TRUE(file);
  this->world_.Remove("GAME1.SAV");
  EXPECT_TRUE(this->StatusOf(*file).deleted);
}

// A path names the open file only while it leads to that very file: the name
// it was moved to does; its old name with another file there, or with nothing
// there, does not.
TYPED_TEST(FileSystemContract, WhatAPathNames_IsThisFileOnlyWhileThePathLeadsToIt) {
  this->world_.MakeFile("GAME1.SAV", {1, 2, 3});
  this->world_.MakeFile("OTHER.SAV", {1, 2, 3});
  const std::unique_ptr<OpenFile> file = this->Open("GAME1.SAV");
  ASSERT_TRUE(file);
  const auto named = [&](const std::string& name) {
    // Starting from kNothing alone would let a call that sets no answer pass for a missing path,
    // but the expected kThisFile and kAnotherFile show that the answer is really set.
    PathNames names = PathNames::kNothing;
    FileError error;
    EXPECT_TRUE(file->WhatPathNames(this->PathOf(name), names, error))
        << name << ": " << error.reason;
    return names;
  };
  using enum PathNames;
  const std::string nowhere = std::string("NOWHERE") + this->world_.Separator() + "GAME1.SAV";
  EXPECT_EQ(named("GAME1.SAV"), kThisFile);
  EXPECT_EQ(named("OTHER.SAV"), kAnotherFile) << "another file of the same bytes";
  // A missing folder is an answer and not an error: the lambda also expects the call to succeed.
  EXPECT_EQ(named(nowhere), kNothing) << "a folder that is not there";

  // The handle stays open through all the renames. From here each step builds on the one before,
  // so the order of the checks cannot be changed.
  this->world_.Rename("GAME1.SAV", "GAME1.BAK");
  EXPECT_EQ(named("GAME1.SAV"), kNothing) << "nothing there";
  EXPECT_EQ(named("GAME1.BAK"), kThisFile) << "the name it was moved to";
  this->world_.MakeFile("GAME1.SAV", {1, 2, 3});
  EXPECT_EQ(named("GAME1.SAV"), kAnotherFile) << "another file in its place";
  // Removes the file made two lines up, and the name leads to the open one again.
  this->world_.Rename("GAME1.BAK", "GAME1.SAV");
  EXPECT_EQ(named("GAME1.SAV"), kThisFile) << "moved back over the other";
  EXPECT_EQ(named("GAME1.BAK"), kNothing);
}

}  // namespace
}  // namespace savedit::test
