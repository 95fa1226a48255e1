// A test seam in the file layer: makes a coming operation on the save file
// fail as if its system call had failed with a given errno, so that tests can
// show what the user sees when opening, reading, writing or syncing goes wrong.
//
// The program itself never arms a fault. With none armed, each operation costs
// one test of a flag before its system call. An armed fault fires once and is
// then gone; a kRead fault hits one read of the whole file into memory (at
// open or at RefreshSaveCopy), a kWrite fault one byte of a save.
#pragma once

namespace savedit {

enum class FileOperation { kOpen, kRead, kWrite, kSync };

// The nth coming operation of that kind (1: the very next) fails with error;
// the ones before it go through. Arming a kind again replaces its fault.
void FailNextFileOperation(FileOperation operation, int error, int nth = 1);
// Disarms every fault that has not fired yet.
void ClearFileFaults();

}  // namespace savedit
