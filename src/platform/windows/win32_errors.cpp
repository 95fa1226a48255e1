#include "platform/windows/win32_errors.h"

#include <algorithm>
#include <cerrno>
#include <iterator>

namespace savedit {

namespace {

// Win32 error codes (winerror.h), named here so that this table needs no
// system header.
struct Win32Errno {
  std::uint32_t win32;
  int code;
};

constexpr Win32Errno kWin32Errnos[] = {
    {2, ENOENT},   // ERROR_FILE_NOT_FOUND
    {3, ENOENT},   // ERROR_PATH_NOT_FOUND
    {4, EMFILE},   // ERROR_TOO_MANY_OPEN_FILES
    {5, EACCES},   // ERROR_ACCESS_DENIED
    {6, EBADF},    // ERROR_INVALID_HANDLE
    {8, ENOMEM},   // ERROR_NOT_ENOUGH_MEMORY
    {14, ENOMEM},  // ERROR_OUTOFMEMORY
    {15, ENOENT},  // ERROR_INVALID_DRIVE
    {19, EROFS},   // ERROR_WRITE_PROTECT
    // Another program holds the file without sharing it, or has locked the
    // part asked for: the game itself, most likely.
    {32, EBUSY},          // ERROR_SHARING_VIOLATION
    {33, EBUSY},          // ERROR_LOCK_VIOLATION
    {39, ENOSPC},         // ERROR_HANDLE_DISK_FULL
    {53, ENOENT},         // ERROR_BAD_NETPATH
    {67, ENOENT},         // ERROR_BAD_NET_NAME
    {87, EINVAL},         // ERROR_INVALID_PARAMETER
    {112, ENOSPC},        // ERROR_DISK_FULL
    {123, ENOENT},        // ERROR_INVALID_NAME
    {161, ENOENT},        // ERROR_BAD_PATHNAME
    {206, ENAMETOOLONG},  // ERROR_FILENAME_EXCED_RANGE
    {267, ENOTDIR},       // ERROR_DIRECTORY
    {303, ENOENT},        // ERROR_DELETE_PENDING: the name is on its way out
    {1921, ELOOP},        // ERROR_CANT_RESOLVE_FILENAME
};

}  // namespace

int ErrnoForWin32Error(std::uint32_t code) {
  const auto* found = std::find_if(std::begin(kWin32Errnos), std::end(kWin32Errnos),
                                   [code](const Win32Errno& each) { return each.win32 == code; });
  return found != std::end(kWin32Errnos) ? found->code : EIO;
}

}  // namespace savedit
