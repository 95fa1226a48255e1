// A file system held in memory, for the flow tests, the property test and the
// fuzz target: files as bytes by path, directories that keep their entries in
// the order they were made, a current directory, and for each file an
// append-only log of the bytes the program wrote into it and of its syncs.
//
// Paths are absolute and "/"-separated; repeated and trailing slashes do not
// count. Opening a directory fails with EISDIR, a missing file with ENOENT.
// A file removed while the program holds it open stays with the program, as
// on a POSIX file system: it still reads and writes, and its status says it
// was deleted. A file is itself whatever its name: renamed, it takes its
// bytes and its log along, and an open file is named by a path only while
// that path leads to it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "savefile/file_system.h"
#include "savefile/save_file.h"

namespace savedit {

// Lets a failing comparison of write lists say which byte went where.
inline void PrintTo(const ByteWrite& write, std::ostream* os) {
  *os << "{" << write.position << ": " << write.value << "}";
}

}  // namespace savedit

namespace savedit::test {

// `to` made a copy of `from`, keeping its storage. With memcpy: under the
// address sanitizer, the memmove that std::copy and assign come to goes byte
// by byte, and the harness copies whole saves run after run.
void CopyInto(std::vector<std::uint8_t>& to, std::span<const std::uint8_t> from);

class MemoryFileSystem : public FileSystem {
 public:
  // The current directory is made with its parents.
  explicit MemoryFileSystem(const std::string& currentDirectory = "/");

  void AddDirectory(const std::string& path);  // and its parents
  // Puts the bytes into the file, its directories made as needed. A file that
  // exists keeps its identity and its log, as when another program writes it.
  void WriteFile(const std::string& path, std::vector<std::uint8_t> bytes);
  // Cuts or lengthens the file, as another program might.
  void Resize(const std::string& path, std::size_t length);
  // The file as if made anew with these bytes, with an empty log, but keeping
  // its storage: a harness that sets up the same files for run after run
  // spares itself an allocation of the whole file each time.
  void Renew(const std::string& path, std::span<const std::uint8_t> bytes);
  // The same for a file that only its logged writes changed since it held
  // these bytes: only the stretch from the first to the last position written
  // is put back. A file of another length is renewed whole.
  void RenewWritten(const std::string& path, std::span<const std::uint8_t> bytes);
  // Moves a file to another path, as rename does: the file itself goes, with
  // its bytes and its log, and a file at the new path is replaced (removed,
  // as if deleted). The old path then names nothing.
  void Rename(const std::string& from, const std::string& to);
  // Changes one byte (offset from 0) inside the file, as another program might:
  // the log does not show it.
  void Overwrite(const std::string& path, std::size_t offset, std::uint8_t byte);
  // A file, or a directory with all it holds.
  void Remove(const std::string& path);

  bool IsFile(const std::string& path) const;
  // The file's bytes moved out, leaving it empty: storage that a harness
  // making file after file can give to the next one.
  std::vector<std::uint8_t> TakeBytes(const std::string& path);
  // Empty when there is no such file.
  std::vector<std::uint8_t> Bytes(const std::string& path) const;
  // The bytes the program wrote into the file, in order, at positions from 1.
  const std::vector<ByteWrite>& Writes(const std::string& path) const;
  // How many of those the file held at its last sync.
  std::size_t WritesSynced(const std::string& path) const;
  // The bytes written into all its files, removed ones too: whether any were
  // since a moment is told at once.
  std::size_t WritesMade() const { return *writesMade_; }

  std::string CurrentDirectory() override { return current_; }
  std::vector<std::string> RegularFiles(const std::string& directory, std::size_t most) override;
  std::vector<std::string> Subdirectories(const std::string& directory) override;
  std::unique_ptr<OpenFile> Open(const std::string& path, FileError& error) override;

  struct File {
    std::vector<std::uint8_t> bytes;
    std::vector<ByteWrite> writes;
    std::size_t synced = 0;
    bool linked = true;
    // The offsets the logged writes span, [writtenFrom, writtenTo).
    std::size_t writtenFrom = 0;
    std::size_t writtenTo = 0;
  };
  using FileMap = std::map<std::string, std::shared_ptr<File>>;

 private:
  std::string Normal(const std::string& path) const;
  // The path itself when it is normal, or else its normal form in scratch.
  const std::string& NormalOf(const std::string& path, std::string& scratch) const;
  const std::vector<std::string>& Entries(const std::string& directory) const;
  template <typename Map>
  std::vector<std::string> Listed(const std::string& directory, std::size_t most,
                                  const Map& map) const;
  void AddEntry(const std::string& path);

  std::string current_;
  // Shared with the open files, which look up what a path names now.
  std::shared_ptr<FileMap> files_ = std::make_shared<FileMap>();
  std::map<std::string, std::vector<std::string>> directories_;  // the names in each, in order
  // Shared with the open files, which may outlive the file system.
  std::shared_ptr<std::size_t> writesMade_ = std::make_shared<std::size_t>(0);
};

}  // namespace savedit::test
