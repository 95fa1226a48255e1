// The unit screen: faith and class from the class table, experience and
// current hit points of the character the lookup found, and their save.
#pragma once

namespace savedit {

// Edits the UnitValues; the AbortFlag is set when the user left with ESC.
void EditUnit();
// Asks "Are you sure you want to save? (Y/N)" and writes the four bytes.
void WriteBackUnit();

}  // namespace savedit
