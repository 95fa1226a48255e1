#include "savefile/save_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <limits>

#include "console/screen_keyboard.h"

namespace savedit {

namespace {

constexpr off_t kLargestLength = 0x7FFFFFFF;

int fileDescriptor = -1;
std::string savePath;
FilePos saveFileLength = 0;
std::vector<std::uint8_t> copy;
std::vector<ByteWrite> writeLog;

void TellFailure(const std::string& what, const std::string& reason) {
  ShowMessage(what + " " + savePath + ": " + reason);
}

bool InsideFile(FilePos p) {
  return p >= 1 && p <= saveFileLength;
}

bool ReadWholeFile() {
  copy.assign(static_cast<std::size_t>(saveFileLength), 0);
  std::size_t done = 0;
  while (done < copy.size()) {
    ssize_t got =
        pread(fileDescriptor, copy.data() + done, copy.size() - done, static_cast<off_t>(done));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      TellFailure("Cannot read", std::strerror(errno));
      return false;
    }
    if (got == 0) break;  // cut short by another program: the rest reads as 0
    done += static_cast<std::size_t>(got);
  }
  return true;
}

bool StillHasItsLength() {
  struct stat status {};
  if (fstat(fileDescriptor, &status) != 0) {
    TellFailure("Cannot check", std::strerror(errno));
    return false;
  }
  if (status.st_size != saveFileLength) {
    ShowMessage("Nothing was saved: the file has changed its length");
    return false;
  }
  return true;
}

// Ctrl-C, a hang-up or Ctrl-Z must not cut a confirmed save in half: they wait
// until the last byte is written.
class SignalsHeld {
 public:
  SignalsHeld() {
    sigset_t held;
    sigemptyset(&held);
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP}) sigaddset(&held, signal);
    sigprocmask(SIG_BLOCK, &held, &previous_);
  }
  ~SignalsHeld() { sigprocmask(SIG_SETMASK, &previous_, nullptr); }
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;

 private:
  sigset_t previous_{};
};

}  // namespace

bool OpenSaveFile(const std::string& path) {
  CloseSaveFile();
  savePath = path;
  saveFileLength = 0;
  writeLog.clear();
  // O_NONBLOCK keeps a FIFO named like a save from hanging the open.
  int fd = open(path.c_str(), O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    TellFailure("Cannot open", std::strerror(errno));
    return false;
  }
  struct stat status {};
  std::string refusal;
  if (fstat(fd, &status) != 0) {
    refusal = std::strerror(errno);
  } else if (!S_ISREG(status.st_mode)) {
    refusal = "not a regular file";
  } else if (status.st_size > kLargestLength) {
    refusal = "the file is 2 GiB or larger";
  }
  if (!refusal.empty()) {
    close(fd);
    TellFailure("Cannot open", refusal);
    return false;
  }
  fileDescriptor = fd;
  saveFileLength = static_cast<FilePos>(status.st_size);
  if (!ReadWholeFile()) {
    CloseSaveFile();
    return false;
  }
  return true;
}

void CloseSaveFile() {
  if (fileDescriptor >= 0) close(fileDescriptor);
  fileDescriptor = -1;
  copy = {};  // its memory too, so that no read past a file's end can land in an older one
}

bool SaveFileIsOpen() {
  return fileDescriptor >= 0;
}

const std::string& SavePath() {
  return savePath;
}

FilePos SaveFileLength() {
  return SaveFileIsOpen() ? saveFileLength : 0;
}

bool RefreshSaveCopy() {
  return SaveFileIsOpen() && ReadWholeFile();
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

bool WriteByteAt(FilePos p, int v) {
  if (!SaveFileIsOpen() || !InsideFile(p)) return false;
  const auto byte = static_cast<std::uint8_t>(v);
  for (;;) {
    ssize_t put = pwrite(fileDescriptor, &byte, 1, static_cast<off_t>(p) - 1);
    if (put == 1) break;
    if (put < 0 && errno == EINTR) continue;
    return false;
  }
  if (static_cast<std::size_t>(p) <= copy.size()) copy[static_cast<std::size_t>(p) - 1] = byte;
  writeLog.push_back({p, byte});
  return true;
}

// Both bytes or neither: half a word at the end of the file would be a
// corrupted value.
bool WriteWordAt(FilePos p, int v) {
  if (!InsideFile(p) || p == saveFileLength) return false;
  return WriteByteAt(p, v & 0xFF) && WriteByteAt(p + 1, (v >> 8) & 0xFF);
}

void AddByte(std::vector<ByteWrite>& writes, FilePos p, int v) {
  writes.push_back({p, v & 0xFF});
}

void AddWord(std::vector<ByteWrite>& writes, FilePos p, int v) {
  AddByte(writes, p, v & 0xFF);
  AddByte(writes, p + 1, (v >> 8) & 0xFF);
}

bool WriteConfirmed(const std::vector<ByteWrite>& writes) {
  if (!SaveFileIsOpen()) return false;
  for (const ByteWrite& write : writes) {
    if (!InsideFile(write.position)) {
      ShowMessage("Nothing was saved: a change lies outside the file");
      return false;
    }
  }
  if (!StillHasItsLength()) return false;
  SignalsHeld held;
  std::size_t written = 0;
  for (const ByteWrite& write : writes) {
    if (!WriteByteAt(write.position, write.value)) break;
    ++written;
  }
  if (written < writes.size()) {
    // Without the path, which the editor's title shows: the reason must fit the row.
    ShowMessage("The save was cut short: " + std::to_string(written) + " of " +
                std::to_string(writes.size()) + " bytes written: " + std::strerror(errno));
    return false;
  }
  if (fsync(fileDescriptor) != 0) {
    TellFailure("Cannot sync", std::strerror(errno));
    return false;
  }
  return true;
}

const std::vector<ByteWrite>& WritesSinceOpen() {
  return writeLog;
}

}  // namespace savedit
