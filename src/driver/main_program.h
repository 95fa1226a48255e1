// The whole run: listing, choosing, checking, the main menu and its editors.
//
//   listing -> choosing -> checking -> main menu <-> an editor
//
// ESC in the menu and a failed check go back to choosing, "Edit New File" to
// listing; a listing that finds nothing goes to the menu with whatever file
// was open before. The run ends on ESC in the chooser, on "Exit", or on any
// ordinary key other than Enter and ESC in the menu; the screen is cleared and
// the file closed.
//
// Before every editor the copy of the file is read again, so each editor
// starts from what is in the file. With no file open (the first listing found
// nothing) the editors are not started: the menu says so.
#pragma once

#include <string_view>

namespace savedit {

void MainProgram();

// The main menu's entries, drawn one a row from kFirstMenuRow at kMenuColumn:
// how many there are, and the text of entry 1 to MenuEntries() (the empty
// text outside them).
inline constexpr int kFirstMenuRow = 5;
inline constexpr int kMenuColumn = 30;
int MenuEntries();
std::string_view MenuEntryText(int entry);

}  // namespace savedit
