/*
 * Makes a file of a given length by emptying or creating it and extending it with ftruncate,
 * writing no data.
 */
#include <fcntl.h>
#include <unistd.h>

#include "support/special_files.h"

namespace savedit::test {

bool MakeSparseFile(const std::string& path, std::int64_t length) {
  const int fd = open(path.c_str(), O_CREAT | O_WRONLY | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  const bool made = ftruncate(fd, static_cast<off_t>(length)) == 0;
  close(fd);
  return made;
}

}  // namespace savedit::test
