// The virtual console's helpers for GoogleTest: an assertion on the text a
// screen shows, and a runner that turns a key script used up while the
// program waits into a test failure.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string_view>

#include "support/virtual_console.h"

namespace savedit::test {

// The text stands on the screen at row and column; the failure shows the screen.
::testing::AssertionResult Shows(const VirtualConsole& screen, int row, int column,
                                 std::string_view text);

// Puts a console with the script in place while the screen runs, and reports,
// as a test failure, a script that ran out while the program waited.
// Returns true when the screen returned on its own.
bool RunScreen(VirtualConsole& console, const std::function<void()>& screen);

}  // namespace savedit::test
