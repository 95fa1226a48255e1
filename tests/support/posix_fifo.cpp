/*
 * Makes FIFOs through mkfifo, with access for the owner alone, and throws errno's error when that
 * fails.
 */
#include <sys/stat.h>

#include <cerrno>
#include <system_error>

#include "support/special_files.h"

namespace savedit::test {

bool PlatformHasFifos() {
  return true;
}

void MakeFifo(const std::string& path) {
  if (mkfifo(path.c_str(), 0600) != 0) {
    throw std::system_error(errno, std::generic_category(), "cannot make a FIFO at " + path);
  }
}

}  // namespace savedit::test
