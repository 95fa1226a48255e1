#include "savefile/error_reasons.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iterator>
#include <string_view>

namespace savedit {

namespace {

struct Reason {
  int code;
  std::string_view words;
};

// The errors a file operation of the program can meet, as glibc words them.
constexpr Reason kReasons[] = {
    {EPERM, "Operation not permitted"},
    {ENOENT, "No such file or directory"},
    {EINTR, "Interrupted system call"},
    {EIO, "Input/output error"},
    {ENXIO, "No such device or address"},
    {EBADF, "Bad file descriptor"},
    {EAGAIN, "Resource temporarily unavailable"},
    {ENOMEM, "Cannot allocate memory"},
    {EACCES, "Permission denied"},
    {EBUSY, "Device or resource busy"},
    {EEXIST, "File exists"},
    {ENODEV, "No such device"},
    {ENOTDIR, "Not a directory"},
    {EISDIR, "Is a directory"},
    {EINVAL, "Invalid argument"},
    {ENFILE, "Too many open files in system"},
    {EMFILE, "Too many open files"},
    {EFBIG, "File too large"},
    {ENOSPC, "No space left on device"},
    {EROFS, "Read-only file system"},
    {ENAMETOOLONG, "File name too long"},
    {ELOOP, "Too many levels of symbolic links"},
    {EOVERFLOW, "Value too large for defined data type"},
};

}  // namespace

std::string ReasonFor(int code) {
  const auto* found = std::find_if(std::begin(kReasons), std::end(kReasons),
                                   [code](const Reason& each) { return each.code == code; });
  if (found != std::end(kReasons)) return std::string(found->words);
  return std::strerror(code);
}

}  // namespace savedit
