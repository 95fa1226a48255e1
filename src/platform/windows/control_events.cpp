/*
 * Decides from its arguments alone, keeping no state, so the handler's thread can call it.
 */
#include "platform/windows/control_events.h"

namespace savedit {

namespace {

// Each is 128 plus the signal's number: 128 + 2, 128 + 1 and 128 + 15.
constexpr int kInterrupted = 130;
constexpr int kHungUp = 129;
constexpr int kTerminated = 143;

}  // namespace

ControlResponse RespondToControlEvent(unsigned long event, bool watched) {
  if (!watched) return {};
  switch (event) {
    case kCtrlCEvent:
    case kCtrlBreakEvent:
      return {.handled = true, .exitStatus = kInterrupted, .handlerWaits = false};
    case kCtrlCloseEvent:
      return {.handled = true, .exitStatus = kHungUp, .handlerWaits = true};
    case kCtrlLogoffEvent:
    case kCtrlShutdownEvent:
      return {.handled = true, .exitStatus = kTerminated, .handlerWaits = true};
    default:
      return {};
  }
}

bool HoldsWindowForAccount(unsigned long consoleProcesses, bool accountEmpty, bool systemEndsSoon) {
  // Exactly 1, as the count is 0 when there is no console.
  return consoleProcesses == 1 && !accountEmpty && !systemEndsSoon;
}

}  // namespace savedit
