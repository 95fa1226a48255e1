// What the program does with each signal while the terminal is taken, and how
// it ends when a signal asks it to (the POSIX side of platform_console.h's way
// out).
//
// One table says what each signal gets:
//   ignored     SIGPIPE and SIGXFSZ: a write to a closed pipe, or past the
//               file-size limit, then fails with EPIPE or EFBIG and is told
//               like any other failed write
//   an end      every other signal whose default action ends the process
//               (SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM,
//               SIGVTALRM, SIGPROF, SIGXCPU, SIGPOLL, SIGPWR, SIGSTKFLT and the
//               real-time signals, those the system has): recorded, and acted
//               on at the next wait for a key, where the terminal throws
//               ConsoleEnded with 128 and the signal's number
//   a crash     SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS,
//               SIGEMT: the terminal is put back at once and the program dies
//               of the signal
//   SIGTSTP     the terminal put back and the program stopped; SIGCONT and
//               SIGWINCH: the screen set up again, or repainted
// A signal that was ignored when the program started stays ignored, but for
// SIGCONT and SIGWINCH, which are only news.
//
// An end request is recorded here, outside the terminal, so that one that
// comes after the last wait for a key still ends the program once the
// terminal is put back and the account told.
#pragma once

#include <signal.h>

#include <vector>

namespace savedit {

enum class SignalCourse { kIgnore, kEnd, kCrash, kSuspend, kResume, kResize };

struct SignalRule {
  int number;
  SignalCourse course;
};

// Every signal the program takes over, each once, with its course.
const std::vector<SignalRule>& SignalTable();

// The signals whose course is an end.
sigset_t EndSignals();

// Records a request to end by this signal; the first one stays. Safe in a
// signal handler.
void RecordEndRequest(int signalNumber);
// The signal of the first request to end recorded since the last
// ForgetEndRequest; 0 when none came.
int EndRequest();
void ForgetEndRequest();
// Whether the program has been asked to end: recorded, or a signal held by
// HoldEndRequests that waits.
bool EndAsked();

// The signal's default action, now: the program ends (or, for SIGTSTP,
// stops) by it.
void RaiseWithDefaultAction(int signalNumber);

}  // namespace savedit
