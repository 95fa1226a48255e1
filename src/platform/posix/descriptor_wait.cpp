/*
 * Sorts at most two descriptors into a read set and a write set, waits on both with select(), and
 * maps the result back to the places the caller used. The sets are built afresh in each call
 * because select() overwrites them.
 */
#include "platform/posix/descriptor_wait.h"

#include <sys/select.h>

#include <algorithm>
#include <cerrno>

namespace savedit {

namespace {

// Splits the span because tv_usec must stay below one million: 1500 ms becomes 1 s and 500000 µs.
timeval AsTimeval(std::chrono::milliseconds span) {
  const auto whole = std::chrono::duration_cast<std::chrono::seconds>(span);
  timeval limit{};
  limit.tv_sec = static_cast<decltype(limit.tv_sec)>(whole.count());
  limit.tv_usec = static_cast<decltype(limit.tv_usec)>(
      std::chrono::duration_cast<std::chrono::microseconds>(span - whole).count());
  return limit;
}

}  // namespace

bool Watchable(int fd) {
  return fd >= 0 && fd < FD_SETSIZE;
}

Readiness WaitUntilReady(const std::array<WatchedDescriptor, 2>& watched,
                         std::optional<std::chrono::milliseconds> longest) {
  Readiness readiness;
  fd_set reading;
  fd_set writing;
  FD_ZERO(&reading);
  FD_ZERO(&writing);
  int highest = -1;
  for (const WatchedDescriptor& one : watched) {
    if (one.fd == -1) continue;
    if (!Watchable(one.fd)) {
      readiness.failure = EINVAL;  // as select() itself says of a count past FD_SETSIZE
      return readiness;
    }
    FD_SET(one.fd, one.what == ReadyFor::kReading ? &reading : &writing);
    highest = std::max(highest, one.fd);
  }
  // A negative time counts as 0, since select() refuses a negative timeout.
  timeval limit = AsTimeval(
      std::max(longest.value_or(std::chrono::milliseconds(0)), std::chrono::milliseconds(0)));
  // With both places empty, highest + 1 is 0 and this only sleeps.
  const int count = select(highest + 1, &reading, &writing, nullptr, longest ? &limit : nullptr);
  if (count < 0) {
    // After an error the sets are unspecified, so they are not read.
    readiness.failure = errno == EINTR ? 0 : errno;
    return readiness;
  }
  for (std::size_t place = 0; place < watched.size(); ++place) {
    const WatchedDescriptor& one = watched[place];
    if (one.fd == -1) continue;
    readiness.ready[place] = FD_ISSET(one.fd, one.what == ReadyFor::kReading ? &reading : &writing);
  }
  return readiness;
}

}  // namespace savedit
