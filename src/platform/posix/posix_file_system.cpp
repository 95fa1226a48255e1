#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <string>
#include <vector>

#include "platform/platform_file_system.h"

namespace savedit {

namespace {

// On macOS fsync hands the bytes to the drive, which may hold them in its
// cache through a power cut; F_FULLFSYNC has the drive write them down. A
// file system that cannot do that (a network share) refuses it, and then
// fsync is the most there is.
int SyncToDisk(int descriptor) {
#ifdef F_FULLFSYNC
  if (fcntl(descriptor, F_FULLFSYNC) == 0) return 0;
#endif
  return fsync(descriptor);
}

class PosixFile final : public OpenFile {
 public:
  explicit PosixFile(int descriptor) : descriptor_(descriptor) {}
  ~PosixFile() override { close(descriptor_); }
  PosixFile(const PosixFile&) = delete;
  PosixFile& operator=(const PosixFile&) = delete;

  bool Status(FileStatus& status, FileError& error) override {
    struct stat now {};
    if (fstat(descriptor_, &now) != 0) return Failed(error);
    status = {.length = now.st_size, .deleted = now.st_nlink == 0};
    return true;
  }

  // The same file is the same device and inode; stat follows a symbolic link
  // as the open did. A path that leads nowhere names no file.
  bool WhatPathNames(const std::string& path, PathNames& names, FileError& error) override {
    struct stat open {};
    if (fstat(descriptor_, &open) != 0) return Failed(error);
    struct stat there {};
    if (stat(path.c_str(), &there) != 0) {
      if (errno != ENOENT && errno != ENOTDIR) return Failed(error);
      names = PathNames::kNothing;
      return true;
    }
    const bool same = there.st_dev == open.st_dev && there.st_ino == open.st_ino;
    names = same ? PathNames::kThisFile : PathNames::kAnotherFile;
    return true;
  }

  std::int64_t ReadAt(std::int64_t offset, std::span<std::uint8_t> into,
                      FileError& error) override {
    const ssize_t got = pread(descriptor_, into.data(), into.size(), static_cast<off_t>(offset));
    if (got < 0) Failed(error);
    return got;
  }

  bool WriteByteAt(std::int64_t offset, std::uint8_t byte, FileError& error) override {
    const ssize_t put = pwrite(descriptor_, &byte, 1, static_cast<off_t>(offset));
    if (put == 1) return true;
    if (put < 0) return Failed(error);
    error = SystemError(EIO);  // nothing written, and no reason given
    return false;
  }

  bool Sync(FileError& error) override { return SyncToDisk(descriptor_) == 0 || Failed(error); }

 private:
  static bool Failed(FileError& error) {
    error = SystemError(errno);
    return false;
  }

  int descriptor_;
};

struct DirectoryCloser {
  void operator()(DIR* directory) const { closedir(directory); }
};
using Directory = std::unique_ptr<DIR, DirectoryCloser>;

// The names in a directory whose status (that of what a symbolic link names)
// passes the test, in the order the directory gives them, at most `most`.
template <typename Test>
std::vector<std::string> NamesIn(const std::string& path, std::size_t most, Test passes) {
  std::vector<std::string> names;
  Directory directory(opendir(path.c_str()));
  if (!directory) return names;
  while (names.size() < most) {
    const dirent* entry = readdir(directory.get());
    if (entry == nullptr) break;
    const std::string name = entry->d_name;
    if (name.empty() || name.front() == '.') continue;
    struct stat status {};
    if (fstatat(dirfd(directory.get()), name.c_str(), &status, 0) != 0) continue;
    if (passes(status)) names.push_back(name);
  }
  return names;
}

class PosixFileSystem final : public FileSystem {
 public:
  std::string CurrentDirectory() override {
    std::string buffer(256, '\0');
    for (;;) {
      if (getcwd(buffer.data(), buffer.size()) != nullptr) return buffer.c_str();
      if (errno != ERANGE) return ".";
      buffer.resize(buffer.size() * 2);
    }
  }

  std::vector<std::string> RegularFiles(const std::string& directory, std::size_t most) override {
    return NamesIn(directory, most,
                   [](const struct stat& status) { return S_ISREG(status.st_mode); });
  }

  std::vector<std::string> Subdirectories(const std::string& directory) override {
    return NamesIn(directory, static_cast<std::size_t>(-1),
                   [](const struct stat& status) { return S_ISDIR(status.st_mode); });
  }

  // O_NONBLOCK keeps a FIFO named like a save from hanging the open; the
  // status then tells it from a regular file.
  std::unique_ptr<OpenFile> Open(const std::string& path, FileError& error) override {
    const int descriptor = open(path.c_str(), O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (descriptor < 0) {
      error = SystemError(errno);
      return nullptr;
    }
    auto file = std::make_unique<PosixFile>(descriptor);
    struct stat status {};
    if (fstat(descriptor, &status) != 0) {
      error = SystemError(errno);
      return nullptr;
    }
    if (!S_ISREG(status.st_mode)) {
      error = {0, "not a regular file"};
      return nullptr;
    }
    return file;
  }
};

}  // namespace

FileSystem& PlatformFileSystem() {
  static PosixFileSystem files;
  return files;
}

}  // namespace savedit
