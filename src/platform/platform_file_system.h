// The platform's own file system, the one the program runs on: POSIX calls
// here (posix_file_system.cpp); the build picks the platform's file.
#pragma once

#include "savefile/file_system.h"

namespace savedit {

// One for the whole run.
FileSystem& PlatformFileSystem();

}  // namespace savedit
