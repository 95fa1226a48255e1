// The one wait of the POSIX platform on its descriptors: the terminal (for a
// key, or for room to write) and the wake-up pipe by which a signal ends it.
//
// It is select(), the one call that waits on a terminal everywhere: poll on
// macOS does not support devices, and on a terminal answers at once that the
// descriptor is not valid, so a program waiting with it would spin or never
// see a key. select() watches descriptors below FD_SETSIZE alone; one at or
// above it is never watched (its bit lies past the set), and the wait says
// so rather than waiting. The terminal refuses such a descriptor when it is
// set up, so the wait never meets one there.
//
// A descriptor is ready to read when a read would not block: bytes came, or
// the end of input or an error, which the read then tells; ready to write
// likewise.
#pragma once

#include <array>
#include <chrono>
#include <optional>

namespace savedit {

enum class ReadyFor { kReading, kWriting };

struct WatchedDescriptor {
  int fd = -1;  // -1: nothing watched in this place
  ReadyFor what = ReadyFor::kReading;
};

struct Readiness {
  std::array<bool, 2> ready{};  // in the order the descriptors were given
  // The errno of a select() that failed (EINVAL for a descriptor it cannot
  // watch), 0 when none did: then nothing is ready and waiting again fails
  // again. A wait cut short by a signal is no failure.
  int failure = 0;
};

// Whether select() can watch this descriptor.
bool Watchable(int fd);

// Waits until one of the descriptors is ready, a signal comes, or the time
// given has passed (none: without end); 0 looks without waiting.
Readiness WaitUntilReady(const std::array<WatchedDescriptor, 2>& watched,
                         std::optional<std::chrono::milliseconds> longest);

}  // namespace savedit
