// The reasons the program gives when a file operation fails, in the same words
// on every platform. An error is an error number as <cerrno> names it, told in
// the GNU C library's words whatever the platform's own C library says
// (Microsoft's calls EBUSY "Resource device" and EINTR "Interrupted function
// call"). Windows' own error codes (GetLastError) are first mapped onto these
// numbers, so that a refusal reads as it does on Unix.
#pragma once

#include <cstdint>
#include <string>

namespace savedit {

// The words for an error number; the C library's own for one the program
// does not expect to show.
std::string ReasonFor(int code);

// The error number that stands for a Win32 error code; EIO for one that none
// stands for more nearly.
int ErrnoForWin32Error(std::uint32_t code);

}  // namespace savedit
