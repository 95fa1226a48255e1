// One run of the whole program on the virtual console, and the promise every
// run must keep, checked as it goes.
//
// RunWholeProgram puts the save into a fresh game directory in memory
// (SAVEGAME/<name>, support/game_directory.h) and runs MainProgram from the
// chooser through whatever screens the keys reach. A script that runs out
// while the program waits ends the run cleanly: that is not a fault. What a
// run must keep, whatever the file holds and whatever the keys:
//   - no exception leaves the program, and it ends (the script bounds it);
//   - the file keeps its length;
//   - the file holds its first bytes with exactly the writes the file system
//     logged applied, and every write stands inside the file;
//   - every write comes after the key "Y" or "y" answered a save question,
//     before the next key is read, and the file is synced after its last;
//   - a program that ends by itself leaves the screen cleared and the file closed.
// Module state is forgotten before and after each run (the listing, the open
// file, the layout, the AbortFlag), so no run sees another's.
//
// It relies on the virtual console, the in-memory file system's log of writes
// and the driver, and uses no test framework: the property test and the fuzz
// target share it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "console/console.h"
#include "savefile/save_file.h"
#include "support/virtual_console.h"

namespace savedit::test {

struct WholeProgramRun {
  bool endedByItself = false;  // Exit, ESC in the chooser, or another key in the menu
  std::size_t keysRead = 0;
  std::size_t bytesWritten = 0;
  // How often each screen was waited on, by ScreenName.
  std::map<std::string, int> screensSeen;
  // Each broken promise in words; empty when the run kept them all.
  std::vector<std::string> faults;
  std::vector<std::uint8_t> after;  // the file as the run left it
};

// A save the runs start from. The five differ in structure: complete; the
// four tags only; city, building and signature records missing; faith codes
// of 8 and above; every structure at the edge of its range.
struct BaseSave {
  std::string name;
  std::vector<std::uint8_t> bytes;
  std::vector<std::string> characters;  // names worth typing at the name prompt
  std::vector<FilePos> anchors;         // where its structures stand, to change bytes near
};
const std::vector<BaseSave>& BaseSaves();

WholeProgramRun RunWholeProgram(const std::vector<std::uint8_t>& save,
                                const std::vector<KeyText>& script,
                                const std::string& name = "GAME1.SAV");

// The screen the program waits on, named by its prompt texts ("main menu",
// "city save question", ...); a message is "message: <its text>".
std::string ScreenName(const VirtualConsole& console);
// Whether that screen asks the question whose "Y" writes the file.
bool IsSaveQuestion(const std::string& screenName);

}  // namespace savedit::test
