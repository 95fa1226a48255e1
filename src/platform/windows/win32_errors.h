// Windows' own error codes (GetLastError) as the error numbers of <cerrno>,
// so that a failure reads in the same words as on Unix
// (savefile/error_reasons.h).
#pragma once

#include <cstdint>

namespace savedit {

// The error number that stands for a Win32 error code; EIO for one that none
// stands for more nearly.
int ErrnoForWin32Error(std::uint32_t code);

}  // namespace savedit
