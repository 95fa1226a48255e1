#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <string>
#include <vector>

#include "platform/platform_file_system.h"
#include "platform/windows/extended_path.h"
#include "platform/windows/win32_errors.h"
#include "platform/windows/windows_utf16.h"
#include "savefile/error_reasons.h"

namespace savedit {

namespace {

struct HandleCloser {
  void operator()(HANDLE handle) const { CloseHandle(handle); }
};
// Holds only a handle that was opened, never INVALID_HANDLE_VALUE.
using Handle = std::unique_ptr<void, HandleCloser>;

struct SearchCloser {
  void operator()(HANDLE search) const { FindClose(search); }
};
using Search = std::unique_ptr<void, SearchCloser>;

FileError LastError() {
  return SystemError(ErrnoForWin32Error(GetLastError()));
}

std::wstring LongPath(const std::string& path);
std::wstring FullPath(const std::wstring& path);
bool IsDirectory(const std::wstring& path);
DWORD AttributesOf(const std::wstring& directory, const WIN32_FIND_DATAW& entry);

// What tells one file from every other: its volume and its index on it.
struct FileIdentity {
  DWORD volume = 0;
  DWORD indexHigh = 0;
  DWORD indexLow = 0;
  bool operator==(const FileIdentity&) const = default;
};

bool IdentityOf(HANDLE handle, FileIdentity& identity, FileError& error) {
  BY_HANDLE_FILE_INFORMATION information{};
  if (!GetFileInformationByHandle(handle, &information)) {
    error = LastError();
    return false;
  }
  identity = {information.dwVolumeSerialNumber, information.nFileIndexHigh,
              information.nFileIndexLow};
  return true;
}

// After a path failed to open: a path that leads nowhere names no file.
bool NothingThere(PathNames& names, FileError& error) {
  const DWORD failure = GetLastError();
  if (failure != ERROR_FILE_NOT_FOUND && failure != ERROR_PATH_NOT_FOUND) {
    error = SystemError(ErrnoForWin32Error(failure));
    return false;
  }
  names = PathNames::kNothing;
  return true;
}

// The open file's identity is taken at its opening: it cannot change while
// the file is open, and Wine tells the volume of a handle whose file was
// renamed since as 0.
class WindowsFile final : public OpenFile {
 public:
  WindowsFile(Handle handle, FileIdentity identity)
      : handle_(std::move(handle)), identity_(identity) {}

  // A file whose last name another program removed may stay until every
  // handle on it is closed, marked as waiting to be deleted.
  bool Status(FileStatus& status, FileError& error) override {
    FILE_STANDARD_INFO now{};
    if (!GetFileInformationByHandleEx(handle_.get(), FileStandardInfo, &now, sizeof now)) {
      error = LastError();
      return false;
    }
    status = {.length = now.EndOfFile.QuadPart,
              .deleted = now.DeletePending || now.NumberOfLinks == 0};
    return true;
  }

  // What the path names is opened for no access at all, which no other
  // program's sharing can refuse, and with backup semantics, so that a
  // directory there opens too.
  bool WhatPathNames(const std::string& path, PathNames& names, FileError& error) override {
    const HANDLE opened = CreateFileW(LongPath(path).c_str(), 0,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (opened == INVALID_HANDLE_VALUE) return NothingThere(names, error);
    const Handle there(opened);
    FileIdentity found;
    if (!IdentityOf(there.get(), found, error)) return false;
    names = found == identity_ ? PathNames::kThisFile : PathNames::kAnotherFile;
    return true;
  }

  // A read at or past the end of a file gives ERROR_HANDLE_EOF, which is 0 bytes.
  std::int64_t ReadAt(std::int64_t offset, std::span<std::uint8_t> into,
                      FileError& error) override {
    OVERLAPPED at{};
    if (!At(offset, at, error)) return -1;
    constexpr std::size_t kMostAtOnce = std::size_t{1} << 30;
    const auto asked = static_cast<DWORD>(std::min(into.size(), kMostAtOnce));
    DWORD got = 0;
    if (ReadFile(handle_.get(), into.data(), asked, &got, &at)) return got;
    if (GetLastError() == ERROR_HANDLE_EOF) return 0;
    error = LastError();
    return -1;
  }

  bool WriteByteAt(std::int64_t offset, std::uint8_t byte, FileError& error) override {
    OVERLAPPED at{};
    if (!At(offset, at, error)) return false;
    DWORD put = 0;
    if (!WriteFile(handle_.get(), &byte, 1, &put, &at)) {
      error = LastError();
      return false;
    }
    if (put == 1) return true;
    error = SystemError(EIO);  // nothing written, and no reason given
    return false;
  }

  bool Sync(FileError& error) override {
    if (FlushFileBuffers(handle_.get())) return true;
    error = LastError();
    return false;
  }

 private:
  // An offset of all ones would mean the end of the file to WriteFile: a
  // negative one is refused, as pread and pwrite refuse it.
  static bool At(std::int64_t offset, OVERLAPPED& at, FileError& error) {
    if (offset < 0) {
      error = SystemError(EINVAL);
      return false;
    }
    const auto whole = static_cast<std::uint64_t>(offset);
    at.Offset = static_cast<DWORD>(whole & 0xFFFFFFFFu);
    at.OffsetHigh = static_cast<DWORD>(whole >> 32);
    return true;
  }

  Handle handle_;
  FileIdentity identity_;
};

// The names in a directory whose attributes pass the test, in the order the
// directory gives them, at most `most`: no hidden or system entries, no names
// starting with ".", as on Unix.
template <typename Test>
std::vector<std::string> NamesIn(const std::string& directory, std::size_t most, Test passes) {
  std::vector<std::string> names;
  std::wstring folder = LongPath(directory);
  if (folder.empty()) return names;
  if (!folder.ends_with(L'\\')) folder += L'\\';
  WIN32_FIND_DATAW entry{};
  const HANDLE first = FindFirstFileExW((folder + L'*').c_str(), FindExInfoBasic, &entry,
                                        FindExSearchNameMatch, nullptr, 0);
  if (first == INVALID_HANDLE_VALUE) return names;
  const Search search(first);
  constexpr DWORD kHidden = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
  for (bool more = true; more && names.size() < most;
       more = FindNextFileW(search.get(), &entry) != 0) {
    if (entry.cFileName[0] == L'.' || (entry.dwFileAttributes & kHidden) != 0) continue;
    const DWORD attributes = AttributesOf(folder, entry);
    if (attributes != INVALID_FILE_ATTRIBUTES && passes(attributes)) {
      names.push_back(Utf8FromUtf16(entry.cFileName));
    }
  }
  return names;
}

class WindowsFileSystem final : public FileSystem {
 public:
  char PathSeparator() const override { return '\\'; }

  std::string CurrentDirectory() override {
    DWORD size = GetCurrentDirectoryW(0, nullptr);
    for (;;) {
      std::wstring buffer(size, L'\0');
      const DWORD length = GetCurrentDirectoryW(size, buffer.data());
      if (length == 0) return ".";
      if (length < size) {
        buffer.resize(length);
        return Utf8FromUtf16(buffer);
      }
      size = length;  // the directory changed to a longer one meanwhile
    }
  }

  std::vector<std::string> RegularFiles(const std::string& directory, std::size_t most) override {
    return NamesIn(directory, most, [](DWORD attributes) {
      return (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) == 0;
    });
  }

  std::vector<std::string> Subdirectories(const std::string& directory) override {
    return NamesIn(directory, static_cast<std::size_t>(-1),
                   [](DWORD attributes) { return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0; });
  }

  // Shared for reading, writing and deleting, so that the game may keep the
  // file open, write it, or replace it meanwhile. A device (NUL, CON, COM1)
  // or a pipe opens like a file: its type tells it from one on a disk.
  std::unique_ptr<OpenFile> Open(const std::string& path, FileError& error) override {
    const std::wstring name = LongPath(path);
    const HANDLE opened = CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (opened == INVALID_HANDLE_VALUE) {
      // Windows refuses to open a directory as a file with "access denied".
      const DWORD failure = GetLastError();
      error = SystemError(IsDirectory(name) ? EISDIR : ErrnoForWin32Error(failure));
      return nullptr;
    }
    Handle owned(opened);
    if (GetFileType(opened) != FILE_TYPE_DISK) {
      error = {0, "not a regular file"};
      return nullptr;
    }
    FileIdentity identity;
    if (!IdentityOf(opened, identity, error)) return nullptr;
    return std::make_unique<WindowsFile>(std::move(owned), identity);
  }
};

// A path as Windows takes it at any length and with its names as they are
// (extended_path.h): a path not yet full ("NUL", "C:/GAME/..") is
// made so by Windows first, which turns "NUL" into "\\.\NUL".
std::wstring LongPath(const std::string& path) {
  const std::wstring wide = Utf16FromUtf8(path);
  if (std::wstring extended = ExtendedLengthPath(wide); !extended.empty()) return extended;
  const std::wstring full = FullPath(wide);
  std::wstring extended = ExtendedLengthPath(full);
  return extended.empty() ? full : extended;
}

std::wstring FullPath(const std::wstring& path) {
  if (path.empty()) return path;
  DWORD size = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  for (;;) {
    if (size == 0) return path;
    std::wstring full(size, L'\0');
    const DWORD length = GetFullPathNameW(path.c_str(), size, full.data(), nullptr);
    if (length < size) {
      full.resize(length);
      return full;
    }
    size = length;
  }
}

bool IsDirectory(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// The attributes of what an entry names: a symbolic link's or a junction's
// are those of its target (INVALID_FILE_ATTRIBUTES when it names nothing),
// as a link on Unix counts as what it names.
DWORD AttributesOf(const std::wstring& directory, const WIN32_FIND_DATAW& entry) {
  const bool link = (entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 &&
                    (entry.dwReserved0 == IO_REPARSE_TAG_SYMLINK ||
                     entry.dwReserved0 == IO_REPARSE_TAG_MOUNT_POINT);
  if (!link) return entry.dwFileAttributes;
  const HANDLE opened = CreateFileW((directory + entry.cFileName).c_str(), FILE_READ_ATTRIBUTES,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (opened == INVALID_HANDLE_VALUE) return INVALID_FILE_ATTRIBUTES;
  const Handle target(opened);
  BY_HANDLE_FILE_INFORMATION information{};
  if (!GetFileInformationByHandle(target.get(), &information)) return INVALID_FILE_ATTRIBUTES;
  return information.dwFileAttributes;
}

}  // namespace

FileSystem& PlatformFileSystem() {
  static WindowsFileSystem files;
  return files;
}

}  // namespace savedit
