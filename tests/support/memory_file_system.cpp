/*
 * Keeps a tree of files and directories in memory, with a log of the single-byte writes made
 * through open files. files_ maps normal paths to shared File objects, and directories_ maps each
 * directory to the names in it, files and subdirectories alike, so a change to one map has to be
 * matched in the other. Open hands out a MemoryFile that shares the File, so it sees later changes
 * to the contents and keeps working after the path is removed or renamed. Paths are brought to one
 * normal form before a lookup.
 */
#include "support/memory_file_system.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <stdexcept>

namespace savedit::test {

namespace {

// Needs a normal path: /a/b gives /a, and /a gives /. The root is its own parent, so code that
// climbs has to stop there.
std::string ParentOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
  return path.substr(path.rfind('/') + 1);
}

// Absolute, without repeated slashes or one at its end.
bool IsNormal(const std::string& path) {
  return path.starts_with('/') && path.find("//") == std::string::npos &&
         (path == "/" || !path.ends_with('/'));
}

// Relative to the current directory, without repeated slashes or one at its end.
std::string NormalPath(const std::string& path, const std::string& current) {
  if (IsNormal(path)) return path;
  const std::string absolute = path.starts_with('/') ? path : current + "/" + path;
  std::string normal;
  normal.reserve(absolute.size());
  for (char c : absolute) {
    if (c != '/' || !normal.ends_with('/')) normal += c;
  }
  if (normal.size() > 1 && normal.ends_with('/')) normal.pop_back();
  return normal;
}

bool Hidden(const std::string& name) {
  return name.empty() || name.front() == '.';
}

// What an open file shares with its file system, which it may outlive.
struct OpenedFrom {
  std::shared_ptr<const MemoryFileSystem::FileMap> files;
  std::shared_ptr<std::size_t> writesMade;
  std::string currentDirectory;
};

class MemoryFile final : public OpenFile {
 public:
  MemoryFile(std::shared_ptr<MemoryFileSystem::File> file, OpenedFrom from)
      : file_(std::move(file)), from_(std::move(from)) {}

  // A removed file still reports its length, because the shared pointer keeps the File alive; only
  // linked tells that its path is gone.
  bool Status(FileStatus& status, FileError&) override {
    status = {.length = static_cast<std::int64_t>(file_->bytes.size()), .deleted = !file_->linked};
    return true;
  }

  bool WhatPathNames(const std::string& path, PathNames& names, FileError&) override {
    // Files are told apart by object, not by contents: a file removed and written anew at the same
    // path is another file. A directory at the path counts as nothing, since only the file map is
    // searched.
    const auto there = from_.files->find(NormalPath(path, from_.currentDirectory));
    if (there == from_.files->end()) {
      names = PathNames::kNothing;
    } else {
      names = there->second == file_ ? PathNames::kThisFile : PathNames::kAnotherFile;
    }
    return true;
  }

  // An offset before the start is refused, as pread and pwrite refuse it.
  std::int64_t ReadAt(std::int64_t offset, std::span<std::uint8_t> into,
                      FileError& error) override {
    if (offset < 0) {
      error = SystemError(EINVAL);
      return -1;
    }
    const auto size = static_cast<std::int64_t>(file_->bytes.size());
    // Returning here at or past the end keeps size - offset positive below. A read that runs over
    // the end is cut short: 4 bytes asked at offset 8 of a 10-byte file give 2.
    if (offset >= size) return 0;
    const auto count = std::min(static_cast<std::int64_t>(into.size()), size - offset);
    // memcpy, not std::copy: see CopyInto.
    std::memcpy(into.data(), file_->bytes.data() + offset, static_cast<std::size_t>(count));
    return count;
  }

  // As a positional write does, a byte past the end lengthens the file.
  bool WriteByteAt(std::int64_t offset, std::uint8_t byte, FileError& error) override {
    if (offset < 0) {
      error = SystemError(EINVAL);
      return false;
    }
    const auto at = static_cast<std::size_t>(offset);
    // A gap is filled with zeros: writing at offset 6 of a 4-byte file makes it 7 bytes long, with
    // zeros at 4 and 5.
    if (at >= file_->bytes.size()) file_->bytes.resize(at + 1, 0);
    file_->bytes[at] = byte;
    // The written range is half open and starts afresh with the first logged write, which is why
    // emptying the log is enough to reset it. This has to run before the new entry is added.
    // Writes at offsets 10 and 12 give the range 10 to 13.
    if (file_->writes.empty()) file_->writtenFrom = file_->writtenTo = at;
    file_->writtenFrom = std::min(file_->writtenFrom, at);
    file_->writtenTo = std::max(file_->writtenTo, at + 1);
    ByteWrite& logged = file_->writes.emplace_back();  // in place: no temporary to copy
    // Logged positions count from 1, so offset 0 is position 1.
    logged.position = static_cast<FilePos>(offset + 1);
    logged.value = byte;
    ++*from_.writesMade;
    return true;
  }

  bool Sync(FileError&) override {
    // Records how many log entries a sync has covered. After three writes, a sync and one more
    // write, synced is 3 and the log holds 4.
    file_->synced = file_->writes.size();
    return true;
  }

 private:
  std::shared_ptr<MemoryFileSystem::File> file_;
  OpenedFrom from_;
};

}  // namespace

// Reuses the storage of the target where it is large enough. The source must not lie inside the
// target, as the resize may move its bytes.
void CopyInto(std::vector<std::uint8_t>& to, std::span<const std::uint8_t> from) {
  to.resize(from.size());
  // An empty span may hold a null pointer, which memcpy does not accept even for a length of 0.
  if (!from.empty()) std::memcpy(to.data(), from.data(), from.size());
}

MemoryFileSystem::MemoryFileSystem(const std::string& currentDirectory) {
  // The root has to exist first: AddDirectory climbs from parent to parent and stops at a
  // directory that is already there.
  directories_["/"];
  current_ = Normal(currentDirectory);
  AddDirectory(current_);
}

void MemoryFileSystem::AddDirectory(const std::string& path) {
  const std::string normal = Normal(path);
  if (directories_.contains(normal)) return;
  if (files_->contains(normal)) throw std::logic_error("a file stands at " + normal);
  // Parents come first, so a file standing where a parent is needed throws before this directory
  // is entered.
  AddDirectory(ParentOf(normal));
  directories_[normal];
  AddEntry(normal);
}

void MemoryFileSystem::WriteFile(const std::string& path, std::vector<std::uint8_t> bytes) {
  const std::string normal = Normal(path);
  if (directories_.contains(normal)) throw std::logic_error("a directory stands at " + normal);
  // A new path gets a null pointer here, which marks it as new below. An existing file keeps its
  // File object, so open files see the new bytes, and its write log stays as it was.
  std::shared_ptr<File>& file = (*files_)[normal];
  if (!file) {
    file = std::make_shared<File>();
    AddDirectory(ParentOf(normal));
    AddEntry(normal);
  }
  file->bytes = std::move(bytes);
}

void MemoryFileSystem::Resize(const std::string& path, std::size_t length) {
  std::string scratch;
  const auto file = files_->find(NormalOf(path, scratch));
  if (file == files_->end()) throw std::logic_error("no file " + path);
  // Lengthening adds zeros. The log and the written range are left alone, so after a cut the range
  // may reach past the end.
  file->second->bytes.resize(length, 0);
}

void MemoryFileSystem::Renew(const std::string& path, std::span<const std::uint8_t> bytes) {
  std::string scratch;
  const auto file = files_->find(NormalOf(path, scratch));
  if (file == files_->end()) {
    WriteFile(path, std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
    return;
  }
  // Unlike WriteFile, this also empties the log and the sync count, while open files stay attached
  // to the same File.
  CopyInto(file->second->bytes, bytes);
  file->second->writes.clear();
  file->second->synced = 0;
}

// Restores only the range touched by logged writes, so the bytes given must be the ones the file
// held before those writes; nothing outside the range is compared or copied. With the range 10 to
// 13, three bytes are copied.
void MemoryFileSystem::RenewWritten(const std::string& path, std::span<const std::uint8_t> bytes) {
  std::string scratch;
  const auto found = files_->find(NormalOf(path, scratch));
  // A missing file, a changed length or a range past the end rules out the partial copy, and the
  // whole file is renewed.
  if (found == files_->end() || found->second->bytes.size() != bytes.size() ||
      found->second->writtenTo > bytes.size()) {
    Renew(path, bytes);
    return;
  }
  File& file = *found->second;
  if (!file.writes.empty()) {  // memcpy, not std::copy: see CopyInto
    std::memcpy(file.bytes.data() + file.writtenFrom, bytes.data() + file.writtenFrom,
                file.writtenTo - file.writtenFrom);
  }
  file.writes.clear();
  file.synced = 0;
}

void MemoryFileSystem::Rename(const std::string& from, const std::string& to) {
  const std::string source = Normal(from);
  const std::string target = Normal(to);
  const auto file = files_->find(source);
  if (file == files_->end()) throw std::logic_error("no file " + from);
  // Without this return, Remove(target) would unlink the very file being renamed.
  if (source == target) return;
  if (directories_.contains(target)) throw std::logic_error("a directory stands at " + target);
  const std::shared_ptr<File> moved = file->second;
  // Marks a file replaced at the target as deleted for those who have it open, and takes its name
  // off the list, so that AddEntry does not enter it twice.
  Remove(target);
  files_->erase(source);
  std::vector<std::string>& siblings = directories_[ParentOf(source)];
  siblings.erase(std::find(siblings.begin(), siblings.end(), NameOf(source)));
  AddDirectory(ParentOf(target));
  (*files_)[target] = moved;
  // The name goes to the end of its directory's list, even when the directory stays the same.
  AddEntry(target);
}

void MemoryFileSystem::Overwrite(const std::string& path, std::size_t offset, std::uint8_t byte) {
  std::string scratch;
  const auto file = files_->find(NormalOf(path, scratch));
  if (file == files_->end()) throw std::logic_error("no file " + path);
  // Changes the byte without logging it or widening the written range. An offset past the end
  // throws std::out_of_range.
  file->second->bytes.at(offset) = byte;
}

// A directory goes with all it contains, and a path that names nothing is ignored.
void MemoryFileSystem::Remove(const std::string& path) {
  const std::string normal = Normal(path);
  if (const auto file = files_->find(normal); file != files_->end()) {
    file->second->linked = false;
    files_->erase(file);
  } else if (directories_.contains(normal)) {
    const std::vector<std::string> names = Entries(normal);  // Remove changes them
    for (const std::string& name : names) Remove(normal + "/" + name);
    directories_.erase(normal);
  } else {
    return;
  }
  std::vector<std::string>& siblings = directories_[ParentOf(normal)];
  siblings.erase(std::find(siblings.begin(), siblings.end(), NameOf(normal)));
}

bool MemoryFileSystem::IsFile(const std::string& path) const {
  std::string scratch;
  return files_->contains(NormalOf(path, scratch));
}

std::vector<std::uint8_t> MemoryFileSystem::TakeBytes(const std::string& path) {
  std::string scratch;
  const auto file = files_->find(NormalOf(path, scratch));
  if (file == files_->end()) throw std::logic_error("no file " + path);
  std::vector<std::uint8_t> bytes = std::move(file->second->bytes);
  // The file itself stays in place, now empty, with its log unchanged.
  file->second->bytes.clear();
  return bytes;
}

// A missing file and an empty one both give no bytes; IsFile tells them apart.
std::vector<std::uint8_t> MemoryFileSystem::Bytes(const std::string& path) const {
  std::string scratch;
  const auto file = files_->find(NormalOf(path, scratch));
  return file == files_->end() ? std::vector<std::uint8_t>() : file->second->bytes;
}

// Refers to the live log, not a copy: later writes show in it, and Renew empties it.
const std::vector<ByteWrite>& MemoryFileSystem::Writes(const std::string& path) const {
  static const std::vector<ByteWrite> none;
  std::string scratch;
  const auto file = files_->find(NormalOf(path, scratch));
  return file == files_->end() ? none : file->second->writes;
}

std::size_t MemoryFileSystem::WritesSynced(const std::string& path) const {
  std::string scratch;
  const auto file = files_->find(NormalOf(path, scratch));
  return file == files_->end() ? 0 : file->second->synced;
}

std::vector<std::string> MemoryFileSystem::RegularFiles(const std::string& directory,
                                                        std::size_t most) {
  return Listed(directory, most, *files_);
}

std::vector<std::string> MemoryFileSystem::Subdirectories(const std::string& directory) {
  return Listed(directory, std::numeric_limits<std::size_t>::max(), directories_);
}

std::unique_ptr<OpenFile> MemoryFileSystem::Open(const std::string& path, FileError& error) {
  std::string scratch;
  const std::string& normal = NormalOf(path, scratch);
  if (const auto file = files_->find(normal); file != files_->end()) {
    return std::make_unique<MemoryFile>(file->second, OpenedFrom{files_, writesMade_, current_});
  }
  // A directory cannot be opened as a file and gives EISDIR; a path that names nothing gives
  // ENOENT.
  error = SystemError(directories_.contains(normal) ? EISDIR : ENOENT);
  return nullptr;
}

std::string MemoryFileSystem::Normal(const std::string& path) const {
  return NormalPath(path, current_);
}

// Nearly every path the program forms is normal already: it is looked up as
// it stands, without a copy.
const std::string& MemoryFileSystem::NormalOf(const std::string& path, std::string& scratch) const {
  // The result refers to path or to scratch, so both must outlive its use.
  if (IsNormal(path)) return path;
  scratch = Normal(path);
  return scratch;
}

// The entries of the directory that are not hidden and that the map holds,
// in order, at most `most`. The fuzz target lists a directory at every run:
// the entry's path is formed in one string that keeps its storage.
template <typename Map>
std::vector<std::string> MemoryFileSystem::Listed(const std::string& directory, std::size_t most,
                                                  const Map& map) const {
  std::string scratch;
  const std::string& normal = NormalOf(directory, scratch);
  const std::vector<std::string>& entries = Entries(normal);
  std::vector<std::string> names;
  // Subdirectories passes the largest size_t as its limit, so reserving that many names outright
  // would throw.
  names.reserve(std::min(most, entries.size()));
  std::string path = normal == "/" ? normal : normal + "/";
  const std::size_t parent = path.size();
  for (const std::string& name : entries) {
    if (names.size() == most) break;
    // Cuts the string back to the directory and its slash before the next name is added.
    path.resize(parent);
    path += name;
    if (!Hidden(name) && map.contains(path)) names.push_back(name);
  }
  return names;
}

// A directory that does not exist gives an empty list, so listing it is no error.
const std::vector<std::string>& MemoryFileSystem::Entries(const std::string& directory) const {
  static const std::vector<std::string> none;
  const auto found = directories_.find(directory);
  return found == directories_.end() ? none : found->second;
}

void MemoryFileSystem::AddEntry(const std::string& path) {
  // The root is its own parent and would otherwise be listed inside itself under an empty name.
  if (path == "/") return;
  // Duplicates are not checked for, so callers add a path only when it is new to its directory.
  directories_[ParentOf(path)].push_back(NameOf(path));
}

}  // namespace savedit::test
