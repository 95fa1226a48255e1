// Windows' own error codes told as the nearest Unix error, in its words.
#include "platform/windows/win32_errors.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>

#include "savefile/error_reasons.h"

namespace savedit::test {
namespace {

// The code is unsigned and 32 bits wide so that 0xFFFFFFFF fits; in a signed field the braces
// would reject it as narrowing.
struct Win32Case {
  std::uint32_t win32;
  const char* name;
  int code;
  const char* words;
};

// Several codes may share one errno: 32 and 33 both become EBUSY. Codes without a nearer match
// fall back to EIO, and so does 0, so a failure that left no code is still told as an error.
TEST(Win32Errors, ReadAsTheirUnixErrors) {
  const Win32Case cases[] = {
      {2, "ERROR_FILE_NOT_FOUND", ENOENT, "No such file or directory"},
      {3, "ERROR_PATH_NOT_FOUND", ENOENT, "No such file or directory"},
      {4, "ERROR_TOO_MANY_OPEN_FILES", EMFILE, "Too many open files"},
      {5, "ERROR_ACCESS_DENIED", EACCES, "Permission denied"},
      {19, "ERROR_WRITE_PROTECT", EROFS, "Read-only file system"},
      {32, "ERROR_SHARING_VIOLATION", EBUSY, "Device or resource busy"},
      {33, "ERROR_LOCK_VIOLATION", EBUSY, "Device or resource busy"},
      {39, "ERROR_HANDLE_DISK_FULL", ENOSPC, "No space left on device"},
      {112, "ERROR_DISK_FULL", ENOSPC, "No space left on device"},
      {206, "ERROR_FILENAME_EXCED_RANGE", ENAMETOOLONG, "File name too long"},
      {21, "ERROR_NOT_READY, which none stands for more nearly", EIO, "Input/output error"},
      {0, "ERROR_SUCCESS, which is no reason at all", EIO, "Input/output error"},
      {0xFFFFFFFF, "a code no one knows", EIO, "Input/output error"},
  };
  for (const Win32Case& each : cases) {
    SCOPED_TRACE(each.name);
    const int code = ErrnoForWin32Error(each.win32);
    EXPECT_EQ(code, each.code);
    // The mapped value is passed on, so this checks both steps together. The words are spelled out
    // in the table because strerror's text differs between C libraries.
    EXPECT_EQ(ReasonFor(code), each.words);
  }
}

}  // namespace
}  // namespace savedit::test
