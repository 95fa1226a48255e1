// The unit screen: faith and class from the class table, experience and
// current hit points of the character the lookup found, and their save.
//
// EditUnit works on the UnitValues in memory only; WriteBackUnit alone writes,
// after "Y", four bytes of the unit record in this order: the experience word
// (low byte at N - 35, high byte at N - 34), the class code at N - 52 and the
// hit points at N - 48. The character named "Balkoth" always keeps the class
// code 115, whatever class is chosen.
#pragma once

namespace savedit {

// Edits the UnitValues; the AbortFlag is set when the user left with ESC.
void EditUnit();
// Asks "Are you sure you want to save? (Y/N)" and writes the four bytes.
void WriteBackUnit();

}  // namespace savedit
