#include "platform/posix/posix_signals.h"

#include <signal.h>

#include <algorithm>

#include "platform/platform_console.h"

namespace savedit {

namespace {

using enum SignalCourse;

// By course; each that not every system has stands under its #ifdef.
// clang-format off
constexpr SignalRule kNamedSignals[] = {
    {SIGPIPE, kIgnore},
#ifdef SIGXFSZ
    {SIGXFSZ, kIgnore},
#endif
    {SIGINT, kEnd},
    {SIGTERM, kEnd},
    {SIGHUP, kEnd},
    {SIGQUIT, kEnd},
    {SIGUSR1, kEnd},
    {SIGUSR2, kEnd},
    {SIGALRM, kEnd},
#ifdef SIGVTALRM
    {SIGVTALRM, kEnd},
#endif
#ifdef SIGPROF
    {SIGPROF, kEnd},
#endif
#ifdef SIGXCPU
    {SIGXCPU, kEnd},
#endif
#ifdef SIGPOLL
    {SIGPOLL, kEnd},
#endif
#ifdef SIGPWR
    {SIGPWR, kEnd},
#endif
#ifdef SIGSTKFLT
    {SIGSTKFLT, kEnd},
#endif
    {SIGSEGV, kCrash},
    {SIGBUS, kCrash},
    {SIGFPE, kCrash},
    {SIGILL, kCrash},
    {SIGABRT, kCrash},
#ifdef SIGTRAP
    {SIGTRAP, kCrash},
#endif
#ifdef SIGSYS
    {SIGSYS, kCrash},
#endif
#ifdef SIGEMT
    {SIGEMT, kCrash},
#endif
    {SIGTSTP, kSuspend},
    {SIGCONT, kResume},
    {SIGWINCH, kResize},
};
// clang-format on

void AddOnce(std::vector<SignalRule>& table, SignalRule rule) {
  const auto same = [&](const SignalRule& other) { return other.number == rule.number; };
  if (std::none_of(table.begin(), table.end(), same)) table.push_back(rule);
}

// Some systems give one signal two of the names above; it is taken once, with
// the course of the first.
std::vector<SignalRule> WholeTable() {
  std::vector<SignalRule> table;
  for (const SignalRule& rule : kNamedSignals) AddOnce(table, rule);
#if defined(SIGRTMIN) && defined(SIGRTMAX)
  // The real-time signals end the process by default, as the named ones do.
  for (int number = SIGRTMIN; number <= SIGRTMAX; ++number) AddOnce(table, {number, kEnd});
#endif
  return table;
}

volatile sig_atomic_t endRequest = 0;

// What HoldEndRequests changed, for EndProgram to give back.
struct EndHold {
  bool held = false;
  sigset_t maskBefore{};
};
EndHold endHold;

bool EndSignalWaits() {
  sigset_t waiting;
  if (sigpending(&waiting) != 0) return false;
  return std::any_of(SignalTable().begin(), SignalTable().end(), [&](const SignalRule& rule) {
    return rule.course == kEnd && sigismember(&waiting, rule.number) == 1;
  });
}

// A SIGPIPE that a write to a closed standard output or error made while it
// was held is dropped: the write has failed and said so.
void DropHeldBrokenPipe() {
  struct sigaction kept {};
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, &kept);
  sigaction(SIGPIPE, &kept, nullptr);
}

}  // namespace

const std::vector<SignalRule>& SignalTable() {
  static const std::vector<SignalRule> table = WholeTable();
  return table;
}

sigset_t EndSignals() {
  sigset_t ends;
  sigemptyset(&ends);
  for (const SignalRule& rule : SignalTable()) {
    if (rule.course == kEnd) sigaddset(&ends, rule.number);
  }
  return ends;
}

void RecordEndRequest(int signalNumber) {
  if (endRequest == 0) endRequest = signalNumber;
}

int EndRequest() {
  return endRequest;
}

void ForgetEndRequest() {
  endRequest = 0;
}

bool EndAsked() {
  return EndRequest() != 0 || (endHold.held && EndSignalWaits());
}

void RaiseWithDefaultAction(int signalNumber) {
  struct sigaction standard {};
  standard.sa_handler = SIG_DFL;
  sigemptyset(&standard.sa_mask);
  sigaction(signalNumber, &standard, nullptr);
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, signalNumber);
  sigprocmask(SIG_UNBLOCK, &signals, nullptr);
  raise(signalNumber);
}

// The requests to end wait, blocked, and so does the SIGPIPE of a write to a
// standard output that is gone: the account is told whatever comes.
void HoldEndRequests() {
  if (endHold.held) return;
  sigset_t hold = EndSignals();
  sigaddset(&hold, SIGPIPE);
  endHold.held = sigprocmask(SIG_BLOCK, &hold, &endHold.maskBefore) == 0;
}

// A request held meanwhile ends the program when the mask is given back, by
// the action the program started with, which the terminal has put back.
int EndProgram(int status, int signalNumber) {
  const int asked = signalNumber != 0 ? signalNumber : EndRequest();
  if (asked != 0) {
    RaiseWithDefaultAction(asked);
    return 128 + asked;  // not reached: the default action of each ends the program
  }
  if (endHold.held) {
    DropHeldBrokenPipe();
    endHold.held = false;
    sigprocmask(SIG_SETMASK, &endHold.maskBefore, nullptr);
  }
  return status;
}

}  // namespace savedit
