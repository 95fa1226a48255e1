/*
 * Shares one borrowed, replaceable file system.
 */
#include "savefile/file_system.h"

namespace savedit {

namespace {

FileSystem* activeFileSystem = nullptr;

}  // namespace

void UseFileSystem(FileSystem& files) {
  // Not owned: files must outlive its use here.
  activeFileSystem = &files;
}

FileSystem& Files() {
  // Null until UseFileSystem runs.
  return *activeFileSystem;
}

}  // namespace savedit
