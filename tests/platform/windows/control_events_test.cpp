/*
 * Checks two decisions by table, from plain arguments alone, so no console event has to be raised.
 * RespondToControlEvent is given an event and whether events are being taken, and answers whether
 * it is handled, with which status and whether to wait. HoldsWindowForAccount is asked whether the
 * window stays open at the end. Each table row becomes a test of its own, and its text label is
 * there for failure messages.
 */
#include "platform/windows/control_events.h"

#include <gtest/gtest.h>

namespace savedit::test {
namespace {

struct Case {
  const char* what;
  unsigned long event;
  ControlResponse response;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Case;
// without it a failure would show the parameter's raw bytes.
void PrintTo(const Case& c, std::ostream* os) {
  *os << c.what;
}

class ControlEventWhileTaken : public ::testing::TestWithParam<Case> {};

TEST_P(ControlEventWhileTaken, EndsWithItsStatusAndWaitsWhereWindowsWouldNot) {
  const Case& c = GetParam();
  EXPECT_EQ(RespondToControlEvent(c.event, true), c.response);
}

// The status 143 is 128 + SIGTERM (15). Event 7 matches none of the named constants and must come
// back unhandled, with status 0 and no wait.
INSTANTIATE_TEST_SUITE_P(
    Events, ControlEventWhileTaken,
    ::testing::Values(Case{"Ctrl-C", kCtrlCEvent, {true, 130, false}},
                      Case{"Ctrl-Break", kCtrlBreakEvent, {true, 130, false}},
                      Case{"window closed", kCtrlCloseEvent, {true, 129, true}},
                      Case{"logoff", kCtrlLogoffEvent, {true, 143, true}},
                      Case{"shutdown", kCtrlShutdownEvent, {true, 143, true}},
                      Case{"an event of a later Windows", 7, {false, 0, false}}));

TEST(ControlEvent, UnwatchedEveryEventIsLeftToTheSystem) {
  for (unsigned long event :
       {kCtrlCEvent, kCtrlBreakEvent, kCtrlCloseEvent, kCtrlLogoffEvent, kCtrlShutdownEvent}) {
    EXPECT_FALSE(RespondToControlEvent(event, false).handled) << event;
  }
}

struct WindowCase {
  const char* what;
  unsigned long consoleProcesses;
  bool accountEmpty;
  bool systemEndsSoon;
  bool holds;
};

void PrintTo(const WindowCase& c, std::ostream* os) {
  *os << c.what;
}

class WindowAtTheEnd : public ::testing::TestWithParam<WindowCase> {};

TEST_P(WindowAtTheEnd, IsHeldOnlyWhenItsOwnWouldCloseOnAnAccount) {
  const WindowCase& c = GetParam();
  EXPECT_EQ(HoldsWindowForAccount(c.consoleProcesses, c.accountEmpty, c.systemEndsSoon), c.holds);
}

// Each row that must not hold differs from the first in one argument. The process count has to be
// exactly 1: both 2 and 0 give false.
INSTANTIATE_TEST_SUITE_P(
    Starts, WindowAtTheEnd,
    ::testing::Values(WindowCase{"double click, an account", 1, false, false, true},
                      WindowCase{"double click, nothing written", 1, true, false, false},
                      WindowCase{"double click, the window being closed", 1, false, true, false},
                      WindowCase{"from a shell, an account", 2, false, false, false},
                      WindowCase{"through cmd /c from a shell", 3, false, false, false},
                      WindowCase{"no console left", 0, false, false, false}));

}  // namespace
}  // namespace savedit::test
