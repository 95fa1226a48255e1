// Everything the program asks of the file system, behind one small interface:
// each platform brings its implementation (platform/platform_file_system.h), and the
// tests bring theirs (an in-memory one, and one that fails where a test asks).
// The save file and the chooser reach files only through the one that main
// put in place with UseFileSystem.
//
// Paths are UTF-8 texts as the platform forms them. A failure comes back as a
// FileError: the system's error number, named as <cerrno> names them (every
// platform maps its own errors onto these), and the reason in words, the same
// on every platform (savefile/error_reasons.h).
//
// What each operation promises:
//   - PathSeparator: the character between the names of a path, "/" unless
//     the platform's own is another (a backslash on Windows).
//   - CurrentDirectory: the full path of the current directory; "." when the
//     platform cannot tell it (the directory was removed); empty where the
//     files have no directory above SAVEGAME (the browser's files in memory).
//   - RegularFiles: the names of the regular files in a directory, a symbolic
//     link counted as what it names; no hidden names (starting with "."), in
//     the order the directory gives them, at most `most` of them. A directory
//     that cannot be read has none.
//   - Subdirectories: the names of its directories, by the same rules, all of them.
//   - Open: a regular file opened for reading and writing, without a lock and
//     without blocking (a FIFO named like a save must not hang the program),
//     never as a controlling terminal. Anything else is refused, with the
//     reason "not a regular file" where the system itself gave none.
//   - On an open file: its status (its length now, and whether its last name
//     has been removed); what a path names now: this very file, another put
//     in its place, or nothing (which is no error); reading a stretch at an offset, which may give
//     fewer bytes than asked and gives 0 at the end; writing one byte at an offset; syncing it to
//     the disk. Closing is destroying it.
// A call interrupted before it did anything fails with EINTR and may be made again.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "savefile/error_reasons.h"

namespace savedit {

struct FileError {
  int code = 0;  // the error number; 0 when the reason is the file system's own words
  std::string reason;
};

inline FileError SystemError(int code) {
  return {code, ReasonFor(code)};
}

struct FileStatus {
  std::int64_t length = 0;
  bool deleted = false;
};

enum class PathNames { kThisFile, kAnotherFile, kNothing };

class OpenFile {
 public:
  virtual ~OpenFile() = default;
  virtual bool Status(FileStatus& status, FileError& error) = 0;
  // Sets names; false, with error, when the system cannot tell.
  virtual bool WhatPathNames(const std::string& path, PathNames& names, FileError& error) = 0;
  // How many bytes came into `into` (0 at the end), or -1.
  virtual std::int64_t ReadAt(std::int64_t offset, std::span<std::uint8_t> into,
                              FileError& error) = 0;
  virtual bool WriteByteAt(std::int64_t offset, std::uint8_t byte, FileError& error) = 0;
  virtual bool Sync(FileError& error) = 0;
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;
  virtual char PathSeparator() const { return '/'; }
  virtual std::string CurrentDirectory() = 0;
  virtual std::vector<std::string> RegularFiles(const std::string& directory, std::size_t most) = 0;
  virtual std::vector<std::string> Subdirectories(const std::string& directory) = 0;
  // Null when the file cannot be opened; error then says why.
  virtual std::unique_ptr<OpenFile> Open(const std::string& path, FileError& error) = 0;
};

// The file system every file operation of the program goes through; main and
// the tests set it before anything touches a file.
void UseFileSystem(FileSystem& files);
FileSystem& Files();

}  // namespace savedit
