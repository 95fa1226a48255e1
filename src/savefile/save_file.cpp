#include "savefile/save_file.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <limits>
#include <memory>

#include "savefile/file_system.h"

namespace savedit {

namespace {

constexpr std::int64_t kLargestLength = std::numeric_limits<FilePos>::max();

std::unique_ptr<OpenFile> file;
std::string savePath;
FilePos saveFileLength = 0;
std::vector<std::uint8_t> copy;
std::vector<FileWritten> filesWritten;
// Which contents the copy holds; see CopyContents.
std::uint64_t copyContents = 0;

// Reads go a block at a time where the copy must be compared with the file:
// the block lies on the stack, where it costs no allocation at every refresh
// and every save.
constexpr std::size_t kBlockBytes = 16384;

SaveFileError Failure(SaveFileError::Step step, std::string reason) {
  return {.step = step, .path = savePath, .reason = std::move(reason)};
}

// A call that a signal interrupted before it did anything is made again: the
// terminal's signals only record that they came.
std::unique_ptr<OpenFile> OpenThrough(const std::string& path, FileError& error) {
  for (;;) {
    std::unique_ptr<OpenFile> opened = Files().Open(path, error);
    if (opened || error.code != EINTR) return opened;
  }
}

bool SyncFile(FileError& error) {
  while (!file->Sync(error)) {
    if (error.code != EINTR) return false;
  }
  return true;
}

// Up to into.size() bytes from offset: how many came, or -1.
std::int64_t ReadStretch(std::size_t offset, std::span<std::uint8_t> into, FileError& error) {
  for (;;) {
    const std::int64_t got = file->ReadAt(static_cast<std::int64_t>(offset), into, error);
    if (got >= 0 || error.code != EINTR) return got;
  }
}

// The whole file into a fresh copy, made at the file's length and all 0; a
// file cut short by another program meanwhile reads as 0 past its end. Read in
// place at the opening, where the copy holds nothing worth comparing.
bool ReadWholeFile(SaveFileError& error) {
  copy.assign(static_cast<std::size_t>(saveFileLength), 0);
  std::size_t done = 0;
  while (done < copy.size()) {
    FileError failure;
    const std::int64_t got = ReadStretch(done, std::span(copy).subspan(done), failure);
    if (got < 0) {
      error = Failure(SaveFileError::Step::kRead, failure.reason);
      return false;
    }
    if (got == 0) break;  // cut short by another program: the rest reads as 0
    done += static_cast<std::size_t>(got);
  }
  return true;
}

// The file from its start up to the copy's length, a block at a time, each
// block handed to `look` with its offset until look answers false; a file cut
// short ends with an empty block at the offset of its end. False, with error
// set, when a read fails.
template <typename Look>
bool ReadInBlocks(const Look& look, SaveFileError& error) {
  std::array<std::uint8_t, kBlockBytes> block;
  for (std::size_t done = 0; done < copy.size();) {
    const std::size_t count = std::min(block.size(), copy.size() - done);
    FileError failure;
    const std::int64_t got = ReadStretch(done, std::span(block).first(count), failure);
    if (got < 0) {
      error = Failure(SaveFileError::Step::kRead, failure.reason);
      return false;
    }
    const auto size = static_cast<std::size_t>(got);
    if (!look(done, std::span<const std::uint8_t>(block).first(size)) || size == 0) break;
    done += size;
  }
  return true;
}

bool AllZero(std::span<const std::uint8_t> bytes) {
  return bytes.empty() ||
         (bytes[0] == 0 && std::memcmp(bytes.data(), bytes.data() + 1, bytes.size() - 1) == 0);
}

// A stretch of the file as it is now, into the copy at `at`. Bytes that differ
// from the copy's are another program's (the program's own saves went into
// the copy as they went into the file): the copy then holds new contents.
void TakeIn(std::size_t at, std::span<const std::uint8_t> bytes) {
  std::uint8_t* const into = copy.data() + at;
  if (bytes.empty()) {  // the file ends here now: the rest reads as 0
    const std::size_t rest = copy.size() - at;
    if (AllZero(std::span(into, rest))) return;
    ++copyContents;
    std::memset(into, 0, rest);
    return;
  }
  if (std::memcmp(into, bytes.data(), bytes.size()) == 0) return;
  ++copyContents;
  std::memcpy(into, bytes.data(), bytes.size());
}

// The file read again over the copy, compared byte for byte as it comes in:
// no second copy of the file is held, and no digest stands in for the bytes.
// A refresh that fails part-way has counted what it took in.
bool RereadWholeFile(SaveFileError& error) {
  return ReadInBlocks(
      [](std::size_t at, std::span<const std::uint8_t> bytes) {
        TakeIn(at, bytes);
        return true;
      },
      error);
}

bool InsideFile(FilePos p) {
  return p >= 1 && p <= saveFileLength;
}

void CountWritten(std::size_t bytes) {
  if (bytes == 0) return;
  auto written = std::find_if(filesWritten.begin(), filesWritten.end(),
                              [](const FileWritten& each) { return each.path == savePath; });
  if (written == filesWritten.end()) written = filesWritten.insert(written, {savePath, 0});
  written->bytes += bytes;
}

// One byte through to the file, then into the copy.
bool PutByte(FilePos p, std::uint8_t byte, FileError& error) {
  while (!file->WriteByteAt(p - 1, byte, error)) {
    if (error.code != EINTR) return false;
  }
  copy[static_cast<std::size_t>(p) - 1] = byte;
  return true;
}

// How many of the writes went in, in order, up to the first that failed.
std::size_t PutInOrder(const std::vector<ByteWrite>& writes, FileError& failure) {
  std::size_t written = 0;
  for (const ByteWrite& write : writes) {
    if (!PutByte(write.position, static_cast<std::uint8_t>(write.value), failure)) break;
    ++written;
  }
  return written;
}

bool AllInsideFile(const std::vector<ByteWrite>& writes) {
  return std::all_of(writes.begin(), writes.end(),
                     [](const ByteWrite& write) { return InsideFile(write.position); });
}

// What the save's path names now; false when it cannot be told.
bool WhatSavePathNames(PathNames& names, SaveFileError& error) {
  FileError failure;
  while (!file->WhatPathNames(savePath, names, failure)) {
    if (failure.code == EINTR) continue;
    error = Failure(SaveFileError::Step::kCheck, failure.reason);
    return false;
  }
  return true;
}

// A save goes only into the file that was opened, as it was opened, and by
// the name the user knows it by: not into one another program has since cut,
// lengthened or deleted (its bytes would be lost with it), nor into one it
// has moved aside, perhaps putting another under its name (the save would go
// where the user does not look). A file replaced by another renamed over it,
// as a program that saves safely does, is replaced, not deleted.
bool FileStillAsOpened(SaveFileError& error) {
  FileStatus status;
  FileError failure;
  if (!file->Status(status, failure)) {
    error = Failure(SaveFileError::Step::kCheck, failure.reason);
    return false;
  }
  PathNames names = PathNames::kThisFile;
  if (!WhatSavePathNames(names, error)) return false;
  const bool moved = names == PathNames::kNothing && !status.deleted;
  if (names == PathNames::kAnotherFile || moved) {
    error = Failure(SaveFileError::Step::kRefused, "the file was replaced by another program");
    return false;
  }
  if (status.deleted) {
    error = Failure(SaveFileError::Step::kRefused, "the file has been deleted");
    return false;
  }
  if (status.length != saveFileLength) {
    error = Failure(SaveFileError::Step::kRefused, "the file has changed its length");
    return false;
  }
  return true;
}

// The editor shows what the file held when it started; if another program
// (the game, running beside it) has written the file since, a save would put
// those values back over the newer ones.
bool FileStillAsRead(SaveFileError& error) {
  bool same = true;
  const auto compare = [&same](std::size_t at, std::span<const std::uint8_t> bytes) {
    same = !bytes.empty() && std::memcmp(bytes.data(), copy.data() + at, bytes.size()) == 0;
    return same;
  };
  if (!ReadInBlocks(compare, error)) return false;
  if (!same) {
    error = Failure(SaveFileError::Step::kRefused, "the file was changed by another program");
    return false;
  }
  return true;
}

// Every byte in order, then the sync; the bytes that went in are counted
// whatever happens. A signal that comes meanwhile (Ctrl-C, a hang-up, Ctrl-Z)
// is only recorded, and acted on at the next key poll: it cannot cut the
// save in half.
bool WriteAndSync(const std::vector<ByteWrite>& writes, SaveFileError& error) {
  FileError failure;
  const std::size_t written = PutInOrder(writes, failure);
  CountWritten(written);
  if (written < writes.size()) {
    error = Failure(SaveFileError::Step::kWrite, failure.reason);
    error.written = written;
    error.planned = writes.size();
    return false;
  }
  if (!SyncFile(failure)) {
    error = Failure(SaveFileError::Step::kSync, failure.reason);
    return false;
  }
  return true;
}

}  // namespace

bool OpenSaveFile(const std::string& path, SaveFileError& error) {
  CloseSaveFile();
  savePath = path;
  saveFileLength = 0;
  FileError failure;
  std::unique_ptr<OpenFile> opened = OpenThrough(path, failure);
  FileStatus status;
  if (opened && !opened->Status(status, failure)) opened.reset();
  if (!opened) {
    error = Failure(SaveFileError::Step::kOpen, failure.reason);
    return false;
  }
  if (status.length > kLargestLength) {
    error = Failure(SaveFileError::Step::kOpen, "the file is 2 GiB or larger");
    return false;
  }
  file = std::move(opened);
  saveFileLength = static_cast<FilePos>(status.length);
  ++copyContents;
  if (!ReadWholeFile(error)) {
    CloseSaveFile();
    return false;
  }
  return true;
}

void CloseSaveFile() {
  file.reset();
  copy = {};
}

bool SaveFileIsOpen() {
  return file != nullptr;
}

const std::string& SavePath() {
  return savePath;
}

FilePos SaveFileLength() {
  return SaveFileIsOpen() ? saveFileLength : 0;
}

bool RefreshSaveCopy(SaveFileError& error) {
  if (!SaveFileIsOpen()) {
    error = Failure(SaveFileError::Step::kRead, "no save file is open");
    return false;
  }
  return RereadWholeFile(error);
}

std::uint64_t CopyContents() {
  return copyContents;
}

std::span<const std::uint8_t> SaveBytes() {
  return copy;
}

int ReadByteAt(FilePos p) {
  if (p < 1 || static_cast<std::size_t>(p) > copy.size()) return 0;
  return copy[static_cast<std::size_t>(p) - 1];
}

int ReadWordAt(FilePos p) {
  const int high = p < std::numeric_limits<FilePos>::max() ? ReadByteAt(p + 1) : 0;
  return static_cast<std::int16_t>(ReadByteAt(p) | (high << 8));
}

// Made in place: a map save adds 16384 of them, and a temporary would be a
// stack object the address sanitizer guards at every call.
void AddByte(std::vector<ByteWrite>& writes, FilePos p, int v) {
  ByteWrite& write = writes.emplace_back();
  write.position = p;
  write.value = v & 0xFF;
}

void AddWord(std::vector<ByteWrite>& writes, FilePos p, int v) {
  AddByte(writes, p, v & 0xFF);
  // Position 0 lies outside every file, so WriteConfirmed refuses the save.
  const bool last = p == std::numeric_limits<FilePos>::max();
  AddByte(writes, last ? 0 : p + 1, (v >> 8) & 0xFF);
}

bool WriteConfirmed(const std::vector<ByteWrite>& writes, SaveFileError& error) {
  if (!SaveFileIsOpen()) {
    error = Failure(SaveFileError::Step::kRefused, "no save file is open");
    return false;
  }
  if (!AllInsideFile(writes)) {
    error = Failure(SaveFileError::Step::kRefused, "a change lies outside the file");
    return false;
  }
  return FileStillAsOpened(error) && FileStillAsRead(error) && WriteAndSync(writes, error);
}

const std::vector<FileWritten>& FilesWritten() {
  return filesWritten;
}

}  // namespace savedit
