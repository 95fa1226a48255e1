// The three moments a screen meets the save file, each telling the user in the
// prompt area what went wrong: opening the chosen file, reading it again
// before an editor, and writing an editor's changes after its "Y". The last two
// show what was drawn first, so that the screen stands while the file work
// runs ("Making changes." during a save).
//
// A failure is one message at row 22, column 1, and "Press any key to
// continue" below it:
//   Cannot open <path>: <reason>        (read, check and sync likewise)
//   Nothing was saved: <reason>         a save refused before its first byte
//   The save was cut short: <n> of <m> bytes written: <reason>
// A path too long for the row gives up its front (".../SAVEGAME/GAME1.SAV")
// so that the reason stays in view; the cut-short save names no path (the
// editor's title shows it) and drops its word "written" before the reason.
#pragma once

#include <string>
#include <vector>

#include "savefile/save_file.h"

namespace savedit {

bool OpenChosenFile(const std::string& path);
bool RefreshForEditor();
bool SaveChanges(const std::vector<ByteWrite>& writes);

void TellFileError(const SaveFileError& error);

}  // namespace savedit
