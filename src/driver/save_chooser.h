// The save files of the SAVEGAME directory under the current directory, and
// the two-column grid in which the user picks one.
//
// The SaveDirectory is the current directory followed by "/SAVEGAME/", with
// the file system's own separator ("\SAVEGAME\" on Windows). Where no
// directory SAVEGAME exists but exactly one subdirectory is named so in
// another case ("SaveGame", "savegame"), that one is used.
//
// At most 36 regular files are listed, the first the directory reports: no
// directories, FIFOs, devices or hidden files (names starting with "."). The
// directories are read through the file system in use (savefile/file_system.h).
//
// The grid holds entries 1 to 18 on rows 2 to 19 at column 5 and entries 19 to 36
// on the same rows at column 46; names are drawn as code page 437 glyphs. A
// left name may use its row up to the column before the right name of that
// row, or up to the frame where there is none; a name that still does not fit
// is shortened in the middle ("Campaign agains..turn 100.SAV"), keeping its
// start and end, so that no name breaks the frame or its neighbour and names
// that differ at their end still look different.
#pragma once

#include <string>
#include <vector>

namespace savedit {

inline constexpr int kMostFiles = 36;

// Forms the SaveDirectory, fills the FileList and returns its count; with no
// file found it has told the user and the FileList keeps what it held.
int ListSaveFiles();
// Ascending by unsigned byte codes, the shorter first where one name begins
// the other.
void SortFileNames();
// The chosen name, or the empty text and the AbortFlag set on ESC. Called with
// a FileList of at least one name; with none it leaves as on ESC.
std::string FileChooser();

const std::string& SaveDirectory();
const std::vector<std::string>& FileList();
// The directory the FileList was read from, where its names are opened; a
// later listing that found nothing leaves it as it was, like the list.
const std::string& FileListDirectory();

// Forgets the SaveDirectory and the FileList, as at start-up.
void ForgetSaveFiles();

}  // namespace savedit
