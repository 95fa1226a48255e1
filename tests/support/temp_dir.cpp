#include "support/temp_dir.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>
#include <system_error>

namespace savedit::test {

// The system's temporary directory as every platform names it (TMPDIR on
// POSIX, TMP or TEMP on Windows), and a random name in it that no one holds:
// making a directory fails when the name is taken, so two runs never share one.
TempDir::TempDir() {
  const std::filesystem::path base = std::filesystem::temp_directory_path();
  std::mt19937_64 random(
      std::random_device{}() ^
      static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
  for (int attempt = 0; attempt < 100; ++attempt) {
    char name[40];
    std::snprintf(name, sizeof name, "savedit-test-%012llx",
                  static_cast<unsigned long long>(random() & 0xffffffffffffULL));
    std::error_code error;
    if (std::filesystem::create_directory(base / name, error)) {
      path_ = (base / name).string();
      return;
    }
    if (error) break;
  }
  throw std::runtime_error("cannot make a directory in " + base.string());
}

TempDir::~TempDir() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::vector<std::uint8_t> ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<FilePos> ChangedPositions(const std::vector<std::uint8_t>& before,
                                      const std::vector<std::uint8_t>& after) {
  std::vector<FilePos> changed;
  const std::size_t longest = std::max(before.size(), after.size());
  for (std::size_t i = 0; i < longest; ++i) {
    if (i >= before.size() || i >= after.size() || before[i] != after[i]) {
      changed.push_back(static_cast<FilePos>(i + 1));
    }
  }
  return changed;
}

}  // namespace savedit::test
