// The console of the platform the program runs on, as main takes it: the
// terminal on Unix (posix/terminal.h), the Windows console (windows/windows_console.cpp).
//
// Each draws the screen in the user's window and gives back the window as it
// was found on every way out. The user or the system asks the program to end
// by a signal on Unix (posix_signals.h tells which) and by a control event on
// Windows (control_events.h tells the statuses); PollKey turns either into
// ConsoleEnded.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "console/console.h"

namespace savedit {

// Whether standard input and standard output are both the user's console:
// terminals on Unix; on Windows console handles, which a redirection to NUL
// or a pipe is not.
bool StandardStreamsAreConsoles();

// Takes over the user's console. On failure nothing is left changed, the
// result is empty and error says why.
std::unique_ptr<Console> OpenPlatformConsole(std::string& error);

// The console is gone (end of input, the other side closed): the screens
// hold nothing but what unwinds by itself, so main catches this, puts the
// console back and ends with status 1. PollKey throws it, never the work
// between two polls.
class ConsoleLost : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The user or the system asked the program to end (Ctrl-C, the window
// closed): main catches this, puts the console back, tells what was written
// and ends with exitStatus. PollKey throws it, never the work between two
// polls, so a confirmed save is always written whole.
class ConsoleEnded : public std::runtime_error {
 public:
  ConsoleEnded(const std::string& why, int exitStatus, int signalNumber = 0)
      : std::runtime_error(why), exitStatus_(exitStatus), signalNumber_(signalNumber) {}
  int ExitStatus() const { return exitStatus_; }
  // The signal that asked for the end (Unix); 0 for a console control event.
  int SignalNumber() const { return signalNumber_; }

 private:
  int exitStatus_;
  int signalNumber_;
};

// The way out, the same on every platform, in this order: main calls
// HoldEndRequests, puts the console back, tells the account with TellAccount,
// and returns what EndProgram gives.
//
// From HoldEndRequests on, a request to end that comes (a signal, a control
// event) waits for EndProgram, so that the account is told whatever comes;
// and a standard output that is gone (a closed pipe, a hung-up terminal) is a
// failed write, never a death or a wait without end.
void HoldEndRequests();
// The account: lines of UTF-8, each ending in "\n", on standard output as the
// platform shows such text.
void TellAccount(std::string_view lines);
// Ends the program as it was asked to end: by the signal it was asked with,
// or by one that came while the end was held, with its default action (the
// shell then sees 128 and its number); otherwise gives back `status` for main
// to return.
int EndProgram(int status, int signalNumber);

}  // namespace savedit
