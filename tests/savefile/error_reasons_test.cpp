// The words a failed file operation is told in: the same on every platform.
#include "savefile/error_reasons.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "savefile/file_system.h"

namespace savedit::test {
namespace {

// Microsoft's C library words some of these otherwise ("Resource device").
TEST(ErrorReasons, TheErrorsTheProgramShows_ReadAsOnGnuLinux) {
  EXPECT_EQ(ReasonFor(EBUSY), "Device or resource busy");
  EXPECT_EQ(ReasonFor(EINTR), "Interrupted system call");
  EXPECT_EQ(ReasonFor(EISDIR), "Is a directory");
  EXPECT_EQ(SystemError(EACCES).reason, "Permission denied");
  EXPECT_EQ(SystemError(EACCES).code, EACCES);
}

TEST(ErrorReasons, AnErrorNotInTheTable_ReadsAsTheCLibrarySaysIt) {
  // strerror's text of an unknown error lives in a buffer its next call
  // replaces: it is copied before ReasonFor calls it again.
  for (int error : {EDOM, -1}) {
    const std::string expected = std::strerror(error);
    EXPECT_EQ(ReasonFor(error), expected) << error;
  }
}

}  // namespace
}  // namespace savedit::test
