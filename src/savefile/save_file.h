// The one open save file, its bytes at positions counted from 1, and the
// little-endian word convention every editor shares.
//
// The file is opened through the file system in use (savefile/file_system.h)
// for reading and writing without a lock; only regular files below 2^31 bytes
// are opened. Reads are served from a copy of the file held in memory, taken
// when the file is opened and again by RefreshSaveCopy (the main program calls
// it before every editor). A position outside 1 to SaveFileLength reads as 0
// and is never written: the file never changes its length. The refresh
// compares the file with the copy as it reads, and CopyContents tells whether
// another program changed a byte since: positions found in the copy before
// then may no longer hold.
//
// The file is written only by WriteConfirmed, after the user answered "Y": it
// checks every position, that the file still has its length and has not been
// deleted, that its path still names it (another program has not moved it
// aside and put another file in its place), and that no other program has
// changed its bytes since the copy was read, all before the first byte; it
// syncs the file at the end. What it wrote is counted for each file, so that
// the program can tell at its end what was saved.
//
// Nothing here draws: what went wrong comes back as a SaveFileError for the
// caller to tell (editors/file_work.h tells it in the prompt area).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace savedit {

using FilePos = std::int32_t;

struct ByteWrite {
  FilePos position;
  int value;  // 0 to 255
  bool operator==(const ByteWrite&) const = default;
};

struct SaveFileError {
  enum class Step {
    kOpen,     // the file could not be opened, or is not one the program edits
    kRead,     // reading it into the copy, or comparing it before a save
    kCheck,    // telling its status before a save
    kRefused,  // a save refused before its first byte; the reason says why
    kWrite,    // a save cut short after `written` of its `planned` bytes
    kSync,     // every byte written, the sync failed
  };
  Step step = Step::kOpen;
  std::string path;
  std::string reason;  // the system's words, or our own
  std::size_t written = 0;
  std::size_t planned = 0;
};

// Opens the file, takes its length and reads it into the copy.
bool OpenSaveFile(const std::string& path, SaveFileError& error);
void CloseSaveFile();
bool SaveFileIsOpen();
const std::string& SavePath();
FilePos SaveFileLength();

// Reads the file into the in-memory copy again. A refresh that fails keeps
// the file open.
bool RefreshSaveCopy(SaveFileError& error);
// Which contents the copy holds: a new number at every opening and whenever a
// refresh finds a byte that another program changed, even one that fails
// later. The program's own saves keep the number: what was found in the copy
// stays true of what they wrote.
std::uint64_t CopyContents();
// The in-memory copy, position p at index p - 1, for scans that run over it.
std::span<const std::uint8_t> SaveBytes();

int ReadByteAt(FilePos p);
// The word at p, low byte first, as a signed 16-bit number.
int ReadWordAt(FilePos p);

// Builders of the write list of a confirmed save, in the order given. A word
// puts its low byte at p, then its high byte; a negative value writes its
// 16-bit two's-complement bytes.
void AddByte(std::vector<ByteWrite>& writes, FilePos p, int v);
void AddWord(std::vector<ByteWrite>& writes, FilePos p, int v);

// Writes the list in order as one confirmed save. Writes nothing when a
// position lies outside the file, the file no longer has its length, has been
// deleted or is no longer the one its path names, or its bytes are no longer
// those the copy was read from.
bool WriteConfirmed(const std::vector<ByteWrite>& writes, SaveFileError& error);

struct FileWritten {
  std::string path;
  std::size_t bytes = 0;
};
// Every file a confirmed save wrote to during the run, in the order of their
// first save, with the bytes written to each (a save cut short included).
const std::vector<FileWritten>& FilesWritten();

}  // namespace savedit
