// The reasons the program gives when a file operation fails, in the same words
// on every platform. An error is an error number as <cerrno> names it, told in
// the GNU C library's words whatever the platform's own C library says
// (Microsoft's calls EBUSY "Resource device" and EINTR "Interrupted function
// call"). Windows' own error codes are first mapped onto these numbers
// (platform/windows/win32_errors.h), so that a refusal reads as it does on Unix.
#pragma once

#include <string>

namespace savedit {

// The words for an error number; the C library's own for one the program
// does not expect to show.
std::string ReasonFor(int code);

}  // namespace savedit
