// The POSIX file system on real files, in what only POSIX shows: FIFOs,
// symbolic links, a current directory that was removed, and permissions,
// directly and through the save file as the user meets them. What every file
// system promises is tested on this one too, in the file-system contract
// (tests/savefile/file_system_contract_test.cpp).
#include "platform/platform_file_system.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "console/screen_keyboard.h"
#include "savefile/save_changes.h"
#include "savefile/save_file.h"
#include "support/failing_file_system.h"
#include "support/scoped_use.h"
#include "support/temp_dir.h"
#include "support/virtual_console.h"

namespace savedit::test {
namespace {

namespace fs = std::filesystem;

class PosixFileSystem : public ::testing::Test {
 protected:
  PosixFileSystem() : console_({Enter(), Enter()}) {}
  ~PosixFileSystem() override { CloseSaveFile(); }

  std::string PathOf(const std::string& name) const { return dir_.Path() + "/" + name; }
  std::string Make(const std::string& name, const std::vector<std::uint8_t>& bytes = {1, 2, 3}) {
    const int fd = open(PathOf(name).c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0600);
    EXPECT_GE(fd, 0);
    EXPECT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    close(fd);
    return PathOf(name);
  }
  std::string Message() const { return console_.TrimmedAt(22, 1, 80); }

  VirtualConsole console_;
  ScopedConsole consoleInUse_{console_};
  ScopedFileSystem filesInUse_{PlatformFileSystem()};
  TempDir dir_;
};

TEST_F(PosixFileSystem, RegularFiles_CountALinkAsWhatItNamesAndLeaveOutFifos) {
  Make("A.SAV");
  fs::create_directory(PathOf("SUBDIR"));
  ASSERT_EQ(mkfifo(PathOf("PIPE").c_str(), 0600), 0);
  fs::create_symlink("A.SAV", PathOf("LINK.SAV"));
  fs::create_symlink("GONE.SAV", PathOf("DANGLING.SAV"));
  fs::create_directory_symlink("SUBDIR", PathOf("DIRLINK"));

  const std::vector<std::string> listed = PlatformFileSystem().RegularFiles(dir_.Path(), 36);
  EXPECT_EQ(std::set<std::string>(listed.begin(), listed.end()),
            (std::set<std::string>{"A.SAV", "LINK.SAV"}));
}

TEST_F(PosixFileSystem, Subdirectories_CountALinkAsWhatItNames) {
  fs::create_directory(PathOf("SaveGame"));
  fs::create_directory_symlink("SaveGame", PathOf("LINKED"));
  fs::create_symlink("SAVEGAME.TXT", PathOf("FILELINK"));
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

// A symbolic link to the open file names it, as stat follows the link as the
// open did; a path through a file (ENOTDIR) leads nowhere.
TEST_F(PosixFileSystem, AnOpenFile_IsNamedByALinkToIt_AndNotByAPathThroughAFile) {
  const std::string path = Make("GAME1.SAV");
  FileError error;
  const std::unique_ptr<OpenFile> file = PlatformFileSystem().Open(path, error);
  ASSERT_TRUE(file) << error.reason;
  const auto found = [&](const std::string& by) {
    PathNames names = PathNames::kNothing;
    EXPECT_TRUE(file->WhatPathNames(by, names, error)) << by << ": " << error.reason;
    return names;
  };
  ASSERT_EQ(symlink(path.c_str(), PathOf("LINK.SAV").c_str()), 0);
  EXPECT_EQ(found(PathOf("LINK.SAV")), PathNames::kThisFile);
  EXPECT_EQ(found(path + "/GAME1.SAV"), PathNames::kNothing);
}

TEST_F(PosixFileSystem, AFifo_IsRefusedWithoutWaiting) {
  const std::string fifo = PathOf("PIPE.SAV");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_FALSE(OpenChosenFile(fifo));
  EXPECT_FALSE(SaveFileIsOpen());
  EXPECT_EQ(Message().substr(0, 12 + fifo.size()), "Cannot open " + fifo);
  EXPECT_NE(Message().find("not a regular file"), std::string::npos) << Message();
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
  const ScopedFileSystem failingInUse(failing);
  EXPECT_FALSE(OpenChosenFile(path));
  EXPECT_FALSE(SaveFileIsOpen());
  EXPECT_EQ(Message(), "Cannot open " + path + ": Permission denied");
}

}  // namespace
}  // namespace savedit::test
