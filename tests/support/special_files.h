// What only a real file system holds, made for the tests that need it, and
// whether this platform can have it at all, so that a test leaves out there
// what it cannot have. A failure to make it is thrown.
#pragma once

#include <cstdint>
#include <string>

namespace savedit::test {

// Whether there are FIFOs in directories: Windows has none.
bool PlatformHasFifos();
// A FIFO at the path.
void MakeFifo(const std::string& path);

// A symbolic link to the target, or false where none can be made: Windows
// gives them to administrators and in developer mode only, and MinGW's
// runtime makes none.
bool MakeSymbolicLink(const std::string& target, const std::string& link);

// Makes the file read-only for everyone, and tells whether that now stops this
// process from writing it: not for root, nor under Wine for root.
bool MakeReadOnly(const std::string& path);

// A file of the length that takes next to no room on the disk (a sparse
// file), or false where the file system cannot make one.
bool MakeSparseFile(const std::string& path, std::int64_t length);

// Whether the program, holding a file open in the directory, sees it deleted
// once another program deletes it. Not under Wine, which keeps such a file as
// if nothing had happened until its last handle closes.
bool DeletionOfAnOpenFileShows(const std::string& directory);

}  // namespace savedit::test
