// The console and the file system a test puts in place for as long as it
// needs them. The program keeps the ones in use as globals (UseConsole,
// UseFileSystem); a guard sets one and, when it goes, puts back the one the
// guard before it had set, so that no global names what a finished fixture
// destroyed. Guards may end in any order: what stays in use is always that of
// the youngest guard still alive. With none alive, what is in use refuses
// every call by throwing std::logic_error, so a test that forgot its own is
// told so rather than reaching another test's leftovers.
//
// It needs no test framework: the fuzz target and the measuring tools use it too.
#pragma once

#include "console/console.h"
#include "savefile/file_system.h"

namespace savedit::test {

class ScopedConsole {
 public:
  explicit ScopedConsole(Console& console);
  ~ScopedConsole();
  ScopedConsole(const ScopedConsole&) = delete;
  ScopedConsole& operator=(const ScopedConsole&) = delete;
};

class ScopedFileSystem {
 public:
  explicit ScopedFileSystem(FileSystem& files);
  ~ScopedFileSystem();
  ScopedFileSystem(const ScopedFileSystem&) = delete;
  ScopedFileSystem& operator=(const ScopedFileSystem&) = delete;
};

}  // namespace savedit::test
