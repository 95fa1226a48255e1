/*
 * Judges screen text by reading it back from the console, and runs screen code until it returns or
 * ScriptExhausted unwinds it.
 */
#include "support/virtual_console_gtest.h"

#include <string>

#include "support/scoped_use.h"

namespace savedit::test {

::testing::AssertionResult Shows(const VirtualConsole& screen, int row, int column,
                                 std::string_view text) {
  // Reads only as many columns as the text has: expecting "Ale" also passes where "Ale: 5" stands.
  const std::string shown = screen.TextAt(row, column, static_cast<int>(text.size()));
  if (shown == text) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "row " << row << " column " << column << " shows \""
                                       << shown << "\", not \"" << text << "\"\n"
                                       << screen.Dump();
}

bool RunScreen(VirtualConsole& console, const std::function<void()>& screen) {
  const ScopedConsole inUse(console);
  try {
    screen();
    return true;
  } catch (const ScriptExhausted&) {
    // Non-fatal, so the calling test goes on; any other exception passes through to the caller.
    ADD_FAILURE() << "The key script ran out while the program waited for a key here:\n"
                  << console.Dump();
    return false;
  }
}

}  // namespace savedit::test
