// A file system that passes every call through to another, except the ones a
// test chose: the nth coming call of an operation fails with an error number,
// as if its system call had failed, so that tests can show what the user sees
// when opening, reading, writing or syncing goes wrong.
//
// An armed fault fires once and is then gone; arming an operation again
// replaces its fault. A kRead fault hits one read of a stretch of the file (a
// whole file read into memory at open is one, unless the file gives fewer
// bytes than asked; reading it again before an editor, and comparing it
// before a save, read it in blocks), a kWrite fault one byte of a save, a
// kWhatPathNames fault the check that the path still names the open file.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "savefile/file_system.h"

namespace savedit::test {

enum class FileOperation { kOpen, kStatus, kRead, kWrite, kSync, kWhatPathNames };

class FailingFileSystem : public FileSystem {
 public:
  explicit FailingFileSystem(FileSystem& inner);

  // nth = 1: the very next call of that operation fails.
  void FailNext(FileOperation operation, int error, int nth = 1);
  // Disarms every fault that has not fired yet.
  void ClearFaults();

  char PathSeparator() const override { return inner_.PathSeparator(); }
  std::string CurrentDirectory() override { return inner_.CurrentDirectory(); }
  std::vector<std::string> RegularFiles(const std::string& directory, std::size_t most) override {
    return inner_.RegularFiles(directory, most);
  }
  std::vector<std::string> Subdirectories(const std::string& directory) override {
    return inner_.Subdirectories(directory);
  }
  std::unique_ptr<OpenFile> Open(const std::string& path, FileError& error) override;

  // What the files opened through it share with it: they may outlive it.
  class Faults {
   public:
    void Arm(FileOperation operation, int error, int nth);
    void Clear() { armed_ = {}; }
    // True, and error set, when this call is the one armed to fail.
    bool Fire(FileOperation operation, FileError& error);

   private:
    struct Armed {
      int countdown = 0;  // 0: not armed; 1: the next call fails
      int error = 0;
    };
    std::array<Armed, 6> armed_{};
  };

 private:
  FileSystem& inner_;
  std::shared_ptr<Faults> faults_ = std::make_shared<Faults>();
};

}  // namespace savedit::test
