// Included first by tools/check_posix_names.sh, which builds the POSIX
// platform's sources with nothing but POSIX.1-2008 and its XSI names in view
// (-U_GNU_SOURCE -D_POSIX_C_SOURCE=200809L -D_XOPEN_SOURCE=700), so that a
// name only GNU's C library has fails to build. The C++ library of GCC on
// that C library calls two such names in its own headers; they are declared
// here for it, as the C library declares them, and are no names of ours.
#pragma once

#include <pthread.h>
#include <time.h>

extern "C" int pthread_cond_clockwait(pthread_cond_t*, pthread_mutex_t*, clockid_t,
                                      const struct timespec*) noexcept;
extern "C" long syscall(long, ...) noexcept;
