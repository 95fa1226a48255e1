// What every screen does with the save file, told in the prompt area: opening
// the chosen file, checking its structure with the progress of each search,
// reading it again before an editor, and writing an editor's changes after its
// "Y". The file layer below draws nothing; this is where what it did and what
// went wrong are shown. Refresh and save show what was drawn first, so that
// the screen stands while the file work runs ("Making changes." during a map
// save).
//
// A file error is one message at row 22, column 1, and "Press any key to
// continue" below it:
//   Cannot open <path>: <reason>        (read, check and sync likewise)
//   Nothing was saved: <reason>         a save refused before its first byte
//   The save was cut short: <n> of <m> bytes written: <reason>
// A path too long for the row gives up its front (".../SAVEGAME/GAME1.SAV")
// so that the reason stays in view; the cut-short save names no path (the
// editor's title shows it) and drops its word "written" before the reason.
//
// The structure check shows "Checking File Structure." on row 22 until the
// search of LS_REG starts, the found text of the last tag found on row 23
// ("LS_SPR found."), and on row 24 the progress text of the current search:
// "Searching for <tag>" and a dot at every multiple of 50000 reached, blank
// until the first. A file that fails it gets "File does not have correct
// structure." and the pause; which tag was missing is not told.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "savefile/forward_search.h"
#include "savefile/save_file.h"

namespace savedit {

bool OpenChosenFile(const std::string& path);
// Scans the open file; on failure it has shown its message and waited for a key.
bool StructureScan();
bool RefreshForEditor();
bool SaveChanges(const std::vector<ByteWrite>& writes);

void TellFileError(const SaveFileError& error);

// A search that calls its step at every multiple of 50000 it reaches (as
// SearchForward does), with "Searching for <what>" on row 24, one dot more at
// each step; the text stops growing once it fills the row. The screen is sent
// to the terminal as the search starts.
using SteppedSearch = std::function<FilePos(const ProgressStep& step)>;
FilePos SearchWithProgress(std::string_view what, const SteppedSearch& search);

}  // namespace savedit
