#include "support/temp_dir.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace savedit::test {

TempDir::TempDir() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/savedit-test-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make " + pattern);
  path_ = pattern;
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
