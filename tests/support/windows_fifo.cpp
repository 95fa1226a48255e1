#include <stdexcept>

#include "support/special_files.h"

namespace savedit::test {

// Windows' named pipes live in a namespace of their own, never in a directory.
bool PlatformHasFifos() {
  return false;
}

void MakeFifo(const std::string& path) {
  throw std::logic_error("Windows has no FIFO to make at " + path);
}

}  // namespace savedit::test
