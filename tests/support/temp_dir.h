// Temporary directories for tests and tools, and comparing files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "savefile/save_file.h"

namespace savedit::test {

// A fresh directory under the system's temporary directory, removed with its
// contents when the object goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

// A file on disk, whole.
std::vector<std::uint8_t> ReadFileBytes(const std::string& path);
// Positions (from 1) where the two differ; a difference in length counts as
// every position past the shorter.
std::vector<FilePos> ChangedPositions(const std::vector<std::uint8_t>& before,
                                      const std::vector<std::uint8_t>& after);

}  // namespace savedit::test
