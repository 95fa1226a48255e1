// The platform's file system on real files: what only a real file system
// shows (FIFOs, symbolic links, directories and permissions, files another
// program cuts or deletes, sparse files of 2 GiB), directly and through the
// save file as the user meets it.
#include "platform/platform_file_system.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "console/screen_keyboard.h"
#include "editors/file_work.h"
#include "savefile/save_file.h"
#include "support/failing_file_system.h"
#include "support/temp_dir.h"
#include "support/virtual_console.h"

namespace savedit::test {
namespace {

namespace fs = std::filesystem;

class PosixFileSystem : public ::testing::Test {
 protected:
  PosixFileSystem() : console_({Enter(), Enter()}) {
    UseConsole(console_);
    UseFileSystem(PlatformFileSystem());
  }
  ~PosixFileSystem() override { CloseSaveFile(); }

  std::string PathOf(const std::string& name) const { return dir_.Path() + "/" + name; }
  std::string Make(const std::string& name, const std::vector<std::uint8_t>& bytes = {1, 2, 3}) {
    const int fd = open(PathOf(name).c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0600);
    EXPECT_GE(fd, 0);
    EXPECT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    close(fd);
    return PathOf(name);
  }
  // The names the directory gives, in its order, that pass the test.
  template <typename Test>
  std::vector<std::string> InDirectoryOrder(Test passes) const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_.Path())) {
      if (passes(entry)) names.push_back(entry.path().filename().string());
    }
    return names;
  }
  std::string Message() const { return console_.TrimmedAt(22, 1, 80); }

  VirtualConsole console_;
  TempDir dir_;
};

TEST_F(PosixFileSystem, RegularFiles_AreTheVisibleOnesAndWhatLinksName) {
  Make("A.SAV");
  Make("B.SAV");
  Make(".hidden");
  fs::create_directory(PathOf("SUBDIR"));
  ASSERT_EQ(mkfifo(PathOf("PIPE").c_str(), 0600), 0);
  fs::create_symlink("A.SAV", PathOf("LINK.SAV"));
  fs::create_symlink("GONE.SAV", PathOf("DANGLING.SAV"));
  fs::create_directory_symlink("SUBDIR", PathOf("DIRLINK"));

  const std::vector<std::string> listed = PlatformFileSystem().RegularFiles(dir_.Path(), 36);
  EXPECT_EQ(std::set<std::string>(listed.begin(), listed.end()),
            (std::set<std::string>{"A.SAV", "B.SAV", "LINK.SAV"}));
  EXPECT_EQ(listed, InDirectoryOrder([](const fs::directory_entry& entry) {
              const std::string name = entry.path().filename().string();
              return entry.is_regular_file() && name.front() != '.';
            }));
}

TEST_F(PosixFileSystem, RegularFiles_AreTheFirstTheDirectoryGives) {
  for (int n = 1; n <= 40; ++n) Make("F" + std::to_string(n) + ".SAV");
  std::vector<std::string> first = InDirectoryOrder([](const auto&) { return true; });
  first.resize(36);
  EXPECT_EQ(PlatformFileSystem().RegularFiles(dir_.Path() + "/", 36), first);
  EXPECT_TRUE(PlatformFileSystem().RegularFiles(PathOf("MISSING"), 36).empty());
}

TEST_F(PosixFileSystem, Subdirectories_AreTheVisibleOnesAndWhatLinksName) {
  fs::create_directory(PathOf("SaveGame"));
  fs::create_directory(PathOf(".hidden"));
  fs::create_directory_symlink("SaveGame", PathOf("LINKED"));
  Make("SAVEGAME.TXT");
  const std::vector<std::string> listed = PlatformFileSystem().Subdirectories(dir_.Path());
  EXPECT_EQ(std::set<std::string>(listed.begin(), listed.end()),
            (std::set<std::string>{"SaveGame", "LINKED"}));
}

// A removed directory cannot tell its path any more; it still lists as ".".
TEST_F(PosixFileSystem, CurrentDirectory_IsTheFullPathOrDotOnceRemoved) {
  const fs::path previous = fs::current_path();
  fs::create_directory(PathOf("game"));
  fs::current_path(PathOf("game"));
  EXPECT_EQ(PlatformFileSystem().CurrentDirectory(), fs::current_path().string());
  fs::remove(PathOf("game"));
  EXPECT_EQ(PlatformFileSystem().CurrentDirectory(), ".");
  fs::current_path(previous);
}

TEST_F(PosixFileSystem, AnOpenFile_ReadsWritesAndTellsWhenCutOrDeleted) {
  const std::string path = Make("GAME1.SAV", {10, 20, 30, 40});
  FileError error;
  const std::unique_ptr<OpenFile> file = PlatformFileSystem().Open(path, error);
  ASSERT_TRUE(file) << error.reason;
  ASSERT_TRUE(file->WriteByteAt(2, 99, error)) << error.reason;
  ASSERT_TRUE(file->Sync(error)) << error.reason;
  std::vector<std::uint8_t> bytes(8, 0);
  EXPECT_EQ(file->ReadAt(1, bytes, error), 3);
  EXPECT_EQ(bytes[0], 20);
  EXPECT_EQ(bytes[1], 99);
  EXPECT_EQ(ReadFileBytes(path), (std::vector<std::uint8_t>{10, 20, 99, 40}));
  EXPECT_EQ(file->ReadAt(4, bytes, error), 0) << "at the end";

  FileStatus status;
  ASSERT_TRUE(file->Status(status, error));
  EXPECT_EQ(status.length, 4);
  EXPECT_FALSE(status.deleted);
  ASSERT_EQ(truncate(path.c_str(), 2), 0);
  ASSERT_TRUE(file->Status(status, error));
  EXPECT_EQ(status.length, 2);
  ASSERT_EQ(unlink(path.c_str()), 0);
  ASSERT_TRUE(file->Status(status, error));
  EXPECT_TRUE(status.deleted);
}

// A path names the open file only while it leads to that very file: a
// symbolic link to it and the name it was moved to do; its old name with
// another file there, or with nothing there, does not.
TEST_F(PosixFileSystem, AnOpenFile_IsNamedByAPathOnlyWhileThePathLeadsToIt) {
  const std::string path = Make("GAME1.SAV");
  const std::string aside = PathOf("GAME1.BAK");
  FileError error;
  const std::unique_ptr<OpenFile> file = PlatformFileSystem().Open(path, error);
  ASSERT_TRUE(file) << error.reason;
  const auto found = [&](const std::string& by) {
    PathNames names = PathNames::kNothing;
    EXPECT_TRUE(file->WhatPathNames(by, names, error)) << by << ": " << error.reason;
    return names;
  };
  using enum PathNames;
  ASSERT_EQ(symlink(path.c_str(), PathOf("LINK.SAV").c_str()), 0);
  EXPECT_EQ(found(path), kThisFile);
  EXPECT_EQ(found(PathOf("LINK.SAV")), kThisFile);
  EXPECT_EQ(found(Make("OTHER.SAV", {1, 2, 3})), kAnotherFile) << "another file of the same bytes";

  ASSERT_EQ(rename(path.c_str(), aside.c_str()), 0);
  EXPECT_EQ(found(path), kNothing) << "nothing there";
  EXPECT_EQ(found(aside), kThisFile);
  Make("GAME1.SAV");
  EXPECT_EQ(found(path), kAnotherFile) << "another file in its place";
  EXPECT_EQ(found(path + "/GAME1.SAV"), kNothing) << "a path through a file";
  ASSERT_EQ(rename(aside.c_str(), path.c_str()), 0);
  EXPECT_EQ(found(path), kThisFile) << "moved back over the other";
}

TEST_F(PosixFileSystem, AFifo_IsRefusedWithoutWaiting) {
  const std::string fifo = PathOf("PIPE.SAV");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_FALSE(OpenChosenFile(fifo));
  EXPECT_FALSE(SaveFileIsOpen());
  EXPECT_EQ(Message().substr(0, 12 + fifo.size()), "Cannot open " + fifo);
  EXPECT_NE(Message().find("not a regular file"), std::string::npos) << Message();
}

TEST_F(PosixFileSystem, ADirectory_IsRefused) {
  EXPECT_FALSE(OpenChosenFile(dir_.Path()));
  EXPECT_FALSE(SaveFileIsOpen());
  EXPECT_EQ(Message(), "Cannot open " + dir_.Path() + ": Is a directory");
}

TEST_F(PosixFileSystem, AMissingFile_IsRefusedAndNotCreated) {
  const std::string missing = PathOf("GONE.SAV");
  EXPECT_FALSE(OpenChosenFile(missing));
  EXPECT_NE(Message().find("No such file or directory"), std::string::npos) << Message();
  EXPECT_NE(access(missing.c_str(), F_OK), 0);
}

TEST_F(PosixFileSystem, AFileOf2GiBOrMore_IsRefused) {
  const std::string huge = PathOf("HUGE.SAV");
  const int fd = open(huge.c_str(), O_CREAT | O_WRONLY, 0600);
  ASSERT_GE(fd, 0);
  const bool sparse = ftruncate(fd, off_t{1} << 31) == 0;
  close(fd);
  if (!sparse) GTEST_SKIP() << "the file system refuses a sparse file of 2 GiB";
  EXPECT_FALSE(OpenChosenFile(huge));
  EXPECT_FALSE(SaveFileIsOpen());
  EXPECT_NE(Message().find("2 GiB or larger"), std::string::npos) << Message();
}

// As root, where permissions do not bind, the refusal the system would give
// is injected instead; the test says which one it saw.
TEST_F(PosixFileSystem, AReadOnlyFile_IsRefusedWithTheReason) {
  const std::string path = Make("GAME1.SAV");
  FailingFileSystem failing(PlatformFileSystem());
  if (geteuid() == 0) {
    RecordProperty("refusal", "injected EACCES (running as root)");
    failing.FailNext(FileOperation::kOpen, EACCES);
  } else {
    RecordProperty("refusal", "chmod 0400");
    ASSERT_EQ(chmod(path.c_str(), 0400), 0);
  }
  UseFileSystem(failing);
  EXPECT_FALSE(OpenChosenFile(path));
  EXPECT_FALSE(SaveFileIsOpen());
  EXPECT_EQ(Message(), "Cannot open " + path + ": Permission denied");
}

}  // namespace
}  // namespace savedit::test
