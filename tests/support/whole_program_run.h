// One run of the whole program on the virtual console, over a game directory
// in memory, and the promises every run must keep, checked as it goes.
//
// RunWholeProgram sets up the game directory a GameSetup describes (how its
// save directory is named, where the current directory lies, the files and
// directories in the order the directory gives them), arms the file faults it
// asks for (support/failing_file_system.h), and runs MainProgram from the
// chooser through whatever screens the keys reach. Just before the keys it
// names, another program changes a byte of a file, cuts or lengthens it, or
// removes it. A script that runs out while the program waits ends the run
// cleanly: that is not a fault. What a run must keep, whatever the files
// hold, whatever fails and whatever the keys:
//   - no exception leaves the program, and it ends (the script bounds it);
//   - every file holds its first bytes with the other program's changes and
//     exactly the writes its log holds applied, and keeps its length;
//   - every write comes after the key "Y" or "y" answered a save question,
//     before the next key is read, and goes into the file that is open, never
//     into one that is gone;
//   - a save writes the bytes of the structures its screen edits and no
//     others, in the order the screen lists them, each inside the file: the
//     16384 map cells before LS_SPR (made 255); the buildings and cities of the
//     layout; the resource words or the spell bytes before a name of the
//     player chunk; the unit record before the current character; one artifact
//     byte over another within 2000 bytes of the character;
//   - a save that wrote fewer of them, or did not sync its last, says so on the
//     screen that follows ("The save was cut short: n of m bytes ...",
//     "Cannot sync ...");
//   - a program that ends by itself leaves the screen cleared and the file closed.
//
// The directories of recent setups live in memory for the whole process: a
// run that repeats a setup renews only the files that changed (a file only a
// save changed, only where the save wrote), and a new directory takes the
// storage of the saves of the one it replaces, so that a run allocates no
// whole save. The module state is forgotten before and after each run (the
// listing, the open file, the layout, the AbortFlag), so that no run sees
// another's. Checking costs little per key and allocates nothing: a count
// tells whether anything was written since the last key, the question is
// looked for only at a "Y" and the main menu only at an Enter, and the screen
// is named only when the run counts screens or a promise is broken.
//
// It relies on the virtual console, the in-memory and failing file systems
// and the driver, and uses no test framework: the property test and the fuzz
// target share it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "savefile/save_file.h"
#include "support/failing_file_system.h"
#include "support/virtual_console.h"

namespace savedit::test {

// How the save directory of the current directory is named.
enum class SaveDirectoryForm {
  kSaveGame,         // SAVEGAME
  kOtherCase,        // SaveGame alone, which the program takes instead
  kTwoOtherCases,    // SaveGame and savegame: the program takes neither
  kBesideOtherCase,  // SAVEGAME and savegame: SAVEGAME is the one
  kNone,             // none at all: the files stand in the current directory
};
inline constexpr int kSaveDirectoryForms = 5;

// Where the current directory lies: a usual path, the root itself, or a path
// too long for any title or message.
enum class CurrentDirectoryForm { kUsual, kRoot, kLong };
inline constexpr int kCurrentDirectoryForms = 3;

// A file of the save directory, or a directory named like one. The bytes must
// outlive the run; the patches change them for this run only (positions from 1).
struct GameFile {
  std::string name;
  std::span<const std::uint8_t> bytes;
  std::vector<ByteWrite> patches;
  bool directory = false;
};

// What another program does to a file just before the program reads a key.
struct OutsideChange {
  enum class Kind { kByte, kLength, kRemove };
  std::size_t beforeKey = 0;  // 0: before the first key
  Kind kind = Kind::kByte;
  std::size_t file = 0;       // among the setup's files
  std::int64_t position = 0;  // kByte: the byte (from 1); kLength: the new length
  int value = 0;
};

struct FileFault {
  FileOperation operation = FileOperation::kOpen;
  int error = 0;
  int nth = 1;  // the call of that operation that fails
};

// Files whose names repeat an earlier one's are left out.
struct GameSetup {
  SaveDirectoryForm saveDirectory = SaveDirectoryForm::kSaveGame;
  CurrentDirectoryForm currentDirectory = CurrentDirectoryForm::kUsual;
  std::vector<GameFile> files;
  std::vector<FileFault> faults;
  std::vector<OutsideChange> changes;
};

struct RunOptions {
  bool countScreens = true;   // fill screensSeen, naming the screen at every key
  bool keepFirstFile = true;  // fill after
};

struct WholeProgramRun {
  bool endedByItself = false;  // Exit, ESC in the chooser, or another key in the menu
  std::size_t keysRead = 0;
  std::size_t bytesWritten = 0;
  // How often each screen was waited on, by ScreenName.
  std::map<std::string, int> screensSeen;
  // Each broken promise in words; empty when the run kept them all.
  std::vector<std::string> faults;
  std::vector<std::uint8_t> after;  // the first file as the run left it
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

WholeProgramRun RunWholeProgram(const GameSetup& setup, const std::vector<KeyText>& script,
                                const RunOptions& options = {});
// One save, SAVEGAME/<name>, and nothing else befalling it.
WholeProgramRun RunWholeProgram(const std::vector<std::uint8_t>& save,
                                const std::vector<KeyText>& script,
                                const std::string& name = "GAME1.SAV");

// The screen the program waits on, named by its prompt texts ("main menu",
// "city editor", ...); a message is "message: <its text>". A save question
// is named by the main menu's entry whose editor asks it, when that is given
// ("save question: Edit Cities").
std::string ScreenName(const VirtualConsole& console, std::string_view menuEntry = {});
// Whether that screen asks the question whose "Y" writes the file.
bool IsSaveQuestion(const std::string& screenName);

}  // namespace savedit::test
