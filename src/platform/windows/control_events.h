// How the program ends on a Windows console: what its control events do to
// it, and whether its window is held open for the account of what was
// written. Pure decisions, so that they are tested without a console.
//
// Windows calls the control handler on a thread of its own. The handler only
// records the event and wakes the wait for a key; the next poll for a key
// acts on it, puts the console back and ends the program with the status
// below, so that work between two polls (a save) is never cut. Ctrl-C and
// Ctrl-Break are then handled at once. A close of the console window, a
// logoff and a shutdown end the process as soon as the handler returns, and a
// few seconds later even if it does not: for them the handler waits until the
// console has been put back, and then lets the program end in its own time.
// An event that comes after the console is put back, while the account is
// told, is recorded the same way and ends the program with its status once
// the account is told. Before the console is taken, the system's own handling
// applies (Ctrl-C ends the program at once).
//
// The statuses are those a Unix shell shows for the matching signals: Ctrl-C
// and Ctrl-Break 130 (SIGINT), a closed window 129 (SIGHUP), a logoff or a
// shutdown 143 (SIGTERM).
#pragma once

namespace savedit {

// The control events, numbered as Windows numbers them (CTRL_C_EVENT ...).
inline constexpr unsigned long kCtrlCEvent = 0;
inline constexpr unsigned long kCtrlBreakEvent = 1;
inline constexpr unsigned long kCtrlCloseEvent = 2;
inline constexpr unsigned long kCtrlLogoffEvent = 5;
inline constexpr unsigned long kCtrlShutdownEvent = 6;

struct ControlResponse {
  bool handled = false;       // the program acts on it; otherwise the system's handling applies
  int exitStatus = 0;         // the status the program ends with
  bool handlerWaits = false;  // the handler returns only once the console is back
  bool operator==(const ControlResponse&) const = default;
};

// watched: the console is taken, or the program is telling its account.
ControlResponse RespondToControlEvent(unsigned long event, bool watched);

// Whether the account is followed by "Press any key to close this window."
// and a wait for a key. A console to which no other process is attached
// (consoleProcesses is 1: not started from a shell, but by a double click in
// Explorer) was made for the program, and its window closes when the program
// ends, taking the account with it. Only an account is worth the wait, and
// none is made when the system ends the program within seconds anyway (the
// window closed, a logoff or a shutdown: an event whose handler waits).
bool HoldsWindowForAccount(unsigned long consoleProcesses, bool accountEmpty, bool systemEndsSoon);

}  // namespace savedit
