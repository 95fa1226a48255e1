// The one open save file, its bytes at positions counted from 1, and the
// little-endian word convention every editor shares.
//
// The file is opened for reading and writing without a lock; only regular
// files below 2^31 bytes are opened. Reads are served from a copy of the file
// held in memory, taken when the file is opened and again by RefreshSaveCopy
// (the main program calls it before every editor). A position outside 1 to
// SaveFileLength reads as 0 and is never written: the file never changes its
// length.
//
// Editors write only through WriteConfirmed, after the user answered "Y": it
// checks every position, the file's length and that no other program has
// changed the file since the editor read it, all before the first byte; it
// holds off the terminating signals while it writes, and syncs the file at the
// end. What it wrote is counted for each file, so that the program can tell
// at its end what was saved.
// Every failure of the file system is told to the user in the prompt area
// ("Cannot open <path>: <reason>" and the pause below it; a path too long for
// the row loses its front, ".../SAVEGAME/GAME1.SAV", so the reason stays in
// view). A save that fails part-way says how many of its bytes were written;
// one refused before its first byte says that nothing was saved. Tests make
// these failures happen through the seam in savefile/file_faults.h.
#pragma once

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

// Opens the file and takes its length; on failure the user has been told why.
bool OpenSaveFile(const std::string& path);
void CloseSaveFile();
bool SaveFileIsOpen();
const std::string& SavePath();
FilePos SaveFileLength();

// Reads the file into the in-memory copy again; on failure the user has been told.
bool RefreshSaveCopy();
// The in-memory copy, position p at index p - 1, for scans that run over it.
std::span<const std::uint8_t> SaveBytes();

int ReadByteAt(FilePos p);
// The word at p, low byte first, as a signed 16-bit number.
int ReadWordAt(FilePos p);
// Writes through to the file at once. False when p lies outside the file or
// the write failed.
bool WriteByteAt(FilePos p, int v);
// The low byte at p, then the high byte; a negative value writes its 16-bit
// two's-complement bytes.
bool WriteWordAt(FilePos p, int v);

// Builders of the write list of a confirmed save, in the order given.
void AddByte(std::vector<ByteWrite>& writes, FilePos p, int v);
void AddWord(std::vector<ByteWrite>& writes, FilePos p, int v);

// Writes the list in order as one confirmed save. Writes nothing when a
// position lies outside the file, the file no longer has its length or has
// been deleted, or its bytes are no longer those the copy was read from;
// tells the user of any failure and returns false.
bool WriteConfirmed(const std::vector<ByteWrite>& writes);

struct FileWritten {
  std::string path;
  std::size_t bytes = 0;
};
// Every file a confirmed save wrote to during the run, in the order of their
// first save, with the bytes written to each (a save cut short included).
const std::vector<FileWritten>& FilesWritten();

// Every byte written since the file was opened, in order (for tests).
const std::vector<ByteWrite>& WritesSinceOpen();

}  // namespace savedit
