/*
 * Runs the file operations of save_file.h for the screens and turns a failure into one line of
 * text. Each wrapper passes a fresh SaveFileError down, and on failure hands it to TellFileError,
 * which words it by its step and shows it. The caller gets only a bool, by which time the user has
 * been told.
 */
#include "savefile/save_changes.h"

#include <string_view>

#include "console/console.h"
#include "console/screen_keyboard.h"

namespace savedit {

namespace {

// "<what> <path>: <reason>" in one row; a long path gives up its front rather
// than the reason its end.
std::string WithPath(std::string_view what, const SaveFileError& error) {
  const std::size_t fixed = what.size() + error.reason.size() + 3;  // " " and ": "
  // The sizes are unsigned, so without this test a long reason would wrap the room round to a huge
  // number. "Cannot open" (11) with "Permission denied" (17) makes fixed 31.
  const std::size_t room = fixed < kScreenColumns ? kScreenColumns - fixed : 0;
  return std::string(what) + " " + PathToShow(error.path, room) + ": " + error.reason;
}

// When the reason would not fit the row, the words give way first.
std::string CutShort(const SaveFileError& error) {
  const std::string counts =
      std::to_string(error.written) + " of " + std::to_string(error.planned) + " bytes";
  std::string text = "The save was cut short: " + counts + " written: " + error.reason;
  if (text.size() > kScreenColumns)
    text = "The save was cut short: " + counts + ": " + error.reason;
  return text;
}

std::string Described(const SaveFileError& error) {
  using Step = SaveFileError::Step;
  switch (error.step) {
    case Step::kOpen:
      return WithPath("Cannot open", error);
    case Step::kRead:
      return WithPath("Cannot read", error);
    case Step::kCheck:
      return WithPath("Cannot check", error);
    case Step::kSync:
      return WithPath("Cannot sync", error);
    case Step::kRefused:
      return "Nothing was saved: " + error.reason;
    case Step::kWrite:
      return CutShort(error);
  }
  // Reached only by a value that is none of the listed steps.
  return error.reason;
}

}  // namespace

// The file open before is closed first, so a failure leaves none open.
bool OpenChosenFile(const std::string& path) {
  SaveFileError error;
  if (OpenSaveFile(path, error)) return true;
  TellFileError(error);
  return false;
}

// After false the copy may be partly overwritten, so no editor may start on it, though the file
// stays open.
bool RefreshForEditor() {
  FlushScreen();
  SaveFileError error;
  if (RefreshSaveCopy(error)) return true;
  TellFileError(error);
  return false;
}

// False does not mean an untouched file: after kWrite the first error.written bytes are in it,
// after kSync all of them.
bool SaveChanges(const std::vector<ByteWrite>& writes) {
  FlushScreen();
  SaveFileError error;
  if (WriteConfirmed(writes, error)) return true;
  TellFileError(error);
  return false;
}

void TellFileError(const SaveFileError& error) {
  ShowMessage(Described(error));
}

}  // namespace savedit
