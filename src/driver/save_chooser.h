// The save files of the SAVEGAME directory under the current directory, and
// the two-column grid in which the user picks one.
//
// At most 36 regular files are listed (no directories, FIFOs or hidden files).
// Where no SAVEGAME exists but exactly one subdirectory is named so in another
// case, that one is used.
#pragma once

#include <string>
#include <vector>

namespace savedit {

inline constexpr int kMostFiles = 36;

// Forms the SaveDirectory, fills the FileList and returns its count; with no
// file found it has told the user and the FileList keeps what it held.
int ListSaveFiles();
void SortFileNames();
// The chosen name, or the empty text and the AbortFlag set on ESC.
std::string FileChooser();

const std::string& SaveDirectory();
const std::vector<std::string>& FileList();

}  // namespace savedit
