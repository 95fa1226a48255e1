// A built save written to a fresh directory, opened, and put through the
// structure scan, the way the main program hands a file to the editors.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "save_builder/save_builder.h"
#include "support/temp_dir.h"
#include "support/virtual_console.h"

namespace savedit {

// Lets a failing comparison of write lists say which byte went where.
inline void PrintTo(const ByteWrite& write, std::ostream* os) {
  *os << "{" << write.position << ": " << write.value << "}";
}

}  // namespace savedit

namespace savedit::test {

class OpenedSave {
 public:
  // The scan's own screen output goes to a scratch console.
  explicit OpenedSave(const SaveBuilder& save, bool scanShouldPass = true);
  ~OpenedSave();
  OpenedSave(const OpenedSave&) = delete;
  OpenedSave& operator=(const OpenedSave&) = delete;

  const std::string& Path() const { return path_; }
  const std::vector<std::uint8_t>& Before() const { return before_; }
  std::vector<std::uint8_t> Now() const { return ReadFileBytes(path_); }
  // Positions whose bytes differ from what was built.
  std::vector<FilePos> Changed() const { return ChangedPositions(before_, Now()); }
  int ByteNow(FilePos p) const { return Now().at(static_cast<std::size_t>(p) - 1); }

 private:
  VirtualConsole scratch_;
  TempDir dir_;
  std::string path_;
  std::vector<std::uint8_t> before_;
};

}  // namespace savedit::test
