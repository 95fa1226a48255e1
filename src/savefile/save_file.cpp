#include "savefile/save_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <limits>
#include <string_view>

#include "console/console.h"
#include "console/screen_keyboard.h"
#include "savefile/file_faults.h"

namespace savedit {

namespace {

constexpr off_t kLargestLength = 0x7FFFFFFF;

int fileDescriptor = -1;
std::string savePath;
FilePos saveFileLength = 0;
std::vector<std::uint8_t> copy;
std::vector<ByteWrite> writeLog;
std::vector<FileWritten> filesWritten;

// --- Faults armed by tests ---------------------------------------------------

struct ArmedFault {
  int countdown = 0;  // 0: not armed; 1: the next operation fails
  int error = 0;
};

std::array<ArmedFault, 4> armedFaults;
bool anyFaultArmed = false;

// True when this operation is the one a test armed to fail; errno then holds
// the armed error, as after a failed system call.
bool FaultFires(FileOperation operation) {
  if (!anyFaultArmed) return false;
  ArmedFault& fault = armedFaults[static_cast<std::size_t>(operation)];
  if (fault.countdown == 0 || --fault.countdown > 0) return false;
  errno = fault.error;
  anyFaultArmed = false;
  for (const ArmedFault& other : armedFaults) anyFaultArmed = anyFaultArmed || other.countdown > 0;
  return true;
}

// --- The system calls, each behind its fault ---------------------------------

int OpenFile(const std::string& path) {
  if (FaultFires(FileOperation::kOpen)) return -1;
  // O_NONBLOCK keeps a FIFO named like a save from hanging the open.
  return open(path.c_str(), O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
}

ssize_t ReadAt(std::uint8_t* into, std::size_t count, std::size_t offset) {
  if (FaultFires(FileOperation::kRead)) return -1;
  return pread(fileDescriptor, into, count, static_cast<off_t>(offset));
}

ssize_t WriteAt(FilePos p, std::uint8_t byte) {
  if (FaultFires(FileOperation::kWrite)) return -1;
  return pwrite(fileDescriptor, &byte, 1, static_cast<off_t>(p) - 1);
}

int SyncFile() {
  if (FaultFires(FileOperation::kSync)) return -1;
  return fsync(fileDescriptor);
}

// --- Telling the user ----------------------------------------------------------

// "<what> <path>: <reason>" in one row of the prompt area; a long path gives up
// its front rather than the reason its end.
void TellFailure(std::string_view what, std::string_view reason) {
  const std::size_t fixed = what.size() + reason.size() + 3;  // " " and ": "
  const std::size_t room = fixed < kScreenColumns ? kScreenColumns - fixed : 0;
  const std::string path = PathToShow(savePath, room);
  ShowMessage(std::string(what) + " " + path + ": " + std::string(reason));
}

// Without the path, which the editor's title shows. When the reason would
// not fit the row, the words give way first.
void TellCutShort(std::size_t written, std::size_t total, int error) {
  const std::string counts = std::to_string(written) + " of " + std::to_string(total) + " bytes";
  const std::string reason = std::strerror(error);
  std::string text = "The save was cut short: " + counts + " written: " + reason;
  if (text.size() > kScreenColumns) text = "The save was cut short: " + counts + ": " + reason;
  ShowMessage(text);
}

// --- Reading and writing -------------------------------------------------------

// The whole file into the in-memory copy; a file cut short by another program
// meanwhile reads as 0 past its end. Read in place, so that a refresh before an
// editor never holds the file twice in memory: a refresh that fails part-way
// leaves no editor to use what it left behind.
bool ReadWholeFile() {
  copy.resize(static_cast<std::size_t>(saveFileLength));
  std::size_t done = 0;
  while (done < copy.size()) {
    const ssize_t got = ReadAt(copy.data() + done, copy.size() - done, done);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      TellFailure("Cannot read", std::strerror(errno));
      return false;
    }
    if (got == 0) break;  // cut short by another program: the rest reads as 0
    done += static_cast<std::size_t>(got);
  }
  std::fill(copy.begin() + static_cast<std::ptrdiff_t>(done), copy.end(), 0);
  return true;
}

bool InsideFile(FilePos p) {
  return p >= 1 && p <= saveFileLength;
}

void CountWritten(std::size_t bytes) {
  if (bytes == 0) return;
  auto file = std::find_if(filesWritten.begin(), filesWritten.end(),
                           [](const FileWritten& written) { return written.path == savePath; });
  if (file == filesWritten.end()) file = filesWritten.insert(file, {savePath, 0});
  file->bytes += bytes;
}

// One byte through to the file, then into the copy and the log: 0, or the
// errno of the failure.
int PutByte(FilePos p, std::uint8_t byte) {
  for (;;) {
    const ssize_t put = WriteAt(p, byte);
    if (put == 1) break;
    if (put < 0 && errno == EINTR) continue;
    return put < 0 ? errno : EIO;
  }
  if (static_cast<std::size_t>(p) <= copy.size()) copy[static_cast<std::size_t>(p) - 1] = byte;
  writeLog.push_back({p, byte});
  return 0;
}

// A save goes only into the file that was opened, as it was opened: not into
// one another program has since cut, lengthened or deleted (its bytes would
// be lost with it).
bool FileStillAsOpened() {
  struct stat status {};
  if (fstat(fileDescriptor, &status) != 0) {
    TellFailure("Cannot check", std::strerror(errno));
    return false;
  }
  if (status.st_nlink == 0) {
    ShowMessage("Nothing was saved: the file has been deleted");
    return false;
  }
  if (status.st_size != saveFileLength) {
    ShowMessage("Nothing was saved: the file has changed its length");
    return false;
  }
  return true;
}

// The editor shows what the file held when it started; if another program
// (the game, running beside it) has written the file since, a save would put
// those values back over the newer ones. The file is compared block by block,
// so that no second copy of it is held.
bool FileStillAsRead() {
  constexpr std::size_t kBlock = 64 * 1024;
  std::vector<std::uint8_t> block(std::min(kBlock, copy.size()));
  for (std::size_t done = 0; done < copy.size();) {
    const std::size_t count = std::min(block.size(), copy.size() - done);
    const ssize_t got = ReadAt(block.data(), count, done);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      TellFailure("Cannot read", std::strerror(errno));
      return false;
    }
    const auto size = static_cast<std::size_t>(got);
    if (size == 0 || std::memcmp(block.data(), copy.data() + done, size) != 0) {
      ShowMessage("Nothing was saved: the file was changed by another program");
      return false;
    }
    done += size;
  }
  return true;
}

// Ctrl-C, a hang-up or Ctrl-Z must not cut a confirmed save in half: they wait
// until the last byte is written and synced.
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

struct SaveOutcome {
  std::size_t written = 0;
  int writeError = 0;
  int syncError = 0;
};

// The signals are held only while bytes go out, not while the user reads
// what went wrong.
SaveOutcome WriteAndSync(const std::vector<ByteWrite>& writes) {
  SignalsHeld held;
  SaveOutcome outcome;
  for (const ByteWrite& write : writes) {
    outcome.writeError = PutByte(write.position, static_cast<std::uint8_t>(write.value));
    if (outcome.writeError != 0) return outcome;
    ++outcome.written;
  }
  if (SyncFile() != 0) outcome.syncError = errno;
  return outcome;
}

}  // namespace

bool OpenSaveFile(const std::string& path) {
  CloseSaveFile();
  savePath = path;
  saveFileLength = 0;
  writeLog.clear();
  const int fd = OpenFile(path);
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
  if (!SaveFileIsOpen()) return false;
  FlushScreen();
  return ReadWholeFile();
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
  return PutByte(p, static_cast<std::uint8_t>(v)) == 0;
}

// Refused whole when its high byte would lie past the end: half a word at the
// end of the file would be a corrupted value.
bool WriteWordAt(FilePos p, int v) {
  if (!InsideFile(p) || p == saveFileLength) return false;
  return WriteByteAt(p, v & 0xFF) && WriteByteAt(p + 1, (v >> 8) & 0xFF);
}

void AddByte(std::vector<ByteWrite>& writes, FilePos p, int v) {
  writes.push_back({p, v & 0xFF});
}

void AddWord(std::vector<ByteWrite>& writes, FilePos p, int v) {
  AddByte(writes, p, v & 0xFF);
  // Position 0 lies outside every file, so WriteConfirmed refuses the save.
  const bool last = p == std::numeric_limits<FilePos>::max();
  AddByte(writes, last ? 0 : p + 1, (v >> 8) & 0xFF);
}

bool WriteConfirmed(const std::vector<ByteWrite>& writes) {
  if (!SaveFileIsOpen()) return false;
  for (const ByteWrite& write : writes) {
    if (!InsideFile(write.position)) {
      ShowMessage("Nothing was saved: a change lies outside the file");
      return false;
    }
  }
  FlushScreen();
  if (!FileStillAsOpened() || !FileStillAsRead()) return false;
  const SaveOutcome outcome = WriteAndSync(writes);
  CountWritten(outcome.written);
  if (outcome.writeError != 0) {
    TellCutShort(outcome.written, writes.size(), outcome.writeError);
    return false;
  }
  if (outcome.syncError != 0) {
    TellFailure("Cannot sync", std::strerror(outcome.syncError));
    return false;
  }
  return true;
}

const std::vector<FileWritten>& FilesWritten() {
  return filesWritten;
}

const std::vector<ByteWrite>& WritesSinceOpen() {
  return writeLog;
}

void FailNextFileOperation(FileOperation operation, int error, int nth) {
  if (nth < 1) return;
  armedFaults[static_cast<std::size_t>(operation)] = {nth, error};
  anyFaultArmed = true;
}

void ClearFileFaults() {
  armedFaults = {};
  anyFaultArmed = false;
}

}  // namespace savedit
