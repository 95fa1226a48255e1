// savedit: an editor for the saved games, started in the game's directory.
//
// Without arguments it needs a terminal (on Windows a console): the screens
// are drawn on it and read keys from it. It is taken over here, handed to the
// screens, and put back at the end. "--help" and "--version" only print to standard output,
// so they work without a terminal; any other argument is refused with status 2.
#include <algorithm>
#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <string_view>

#include "console/cp437.h"
#include "console/screen_keyboard.h"
#include "driver/main_program.h"
#include "platform/platform_console.h"
#include "platform/platform_file_system.h"
#include "savefile/save_file.h"

namespace {

constexpr int kEndedNormally = 0;
constexpr int kFailed = 1;
constexpr int kWrongCommandLine = 2;

constexpr std::string_view kHelp =
    R"(Usage: savedit [--help | --version]

Edits the saved games of a fantasy strategy game with eight faiths: the map's
visibility, the eight cities, the player's resources, a unit, an artifact that
a character carries, and the known spells.

Start it in the game's directory. It lists the files in SAVEGAME/ there (at
most 36), and opens the one you pick once it has found the chunk tags of a
save in it. Every change waits for a "Y" and is then written into the save in
place, byte by byte; the file keeps its length. Copy a save you care about
before you edit it, and close the game (or do not save in it) while you edit.

Keys:
  arrows           move the highlight, or go from field to field
  Enter            choose; in an editor: done, ask whether to save
  ESC              leave the screen without saving; in the file list: quit
  Y, N             answer a question (only these; ESC does nothing there)
  0-9, Backspace   type a number into the highlighted field; S: as Enter
  Page Up/Down     the faith before or after (cities, spells)
  Space, A, D      spells: switch one, all of the faith on, all off
  S, X             spells: save, leave
  X                name entry: leave; so a name with X or x cannot be typed,
                   and ESC there is typed into the name like a letter
  In the main menu any typed key but Enter and ESC quits, as "Exit" does.

A number beyond a field's bounds becomes the bound. "man savedit" lists the
range of every field and what each screen cannot do.

When it ends, savedit prints one line for each save file it wrote:
  savedit: N bytes written to PATH
and nothing when nothing was written.

Options:
  --help           show this help and exit
  --version        show the version and exit

Exit status:
  0    savedit ended normally
  1    standard input or output is not a terminal, the terminal could not be
       set up, or it was lost (end of input, the other side gone)
  2    the command line was wrong
  129  a hang-up (SIGHUP); on Windows the console window was closed
  130  Ctrl-C (SIGINT); on Windows Ctrl-C or Ctrl-Break
  131  Ctrl-\ (SIGQUIT)
  134  an internal error (SIGABRT)
  143  SIGTERM; on Windows the user logs off or the system shuts down
Ended by a signal, savedit puts the terminal back, tells what it wrote (not
after an internal error) and dies of the signal, which the shell shows as 128
and the signal's number; a save being written is finished first. Ctrl-Z
suspends savedit with the terminal put back, and "fg" brings its screen back.
On Windows the console is put back likewise and savedit ends with the status
above, after telling what it wrote; started by a double click, in a window of
its own, it waits for a key after telling what it wrote.
)";

int RunEditor();
void TellWhatWasWritten();
int PrintAndEnd(std::string_view text);
std::string_view UnexpectedArgument(int argc, char** argv);
std::string Printable(std::string_view text);

}  // namespace

int main(int argc, char** argv) {
  if (argc == 1) return RunEditor();
  const std::string_view argument = argv[1];
  if (argc == 2 && argument == "--help") return PrintAndEnd(kHelp);
  if (argc == 2 && argument == "--version") return PrintAndEnd("savedit " SAVEDIT_VERSION "\n");
  std::fprintf(stderr, "savedit: unknown argument '%s'; try 'savedit --help'\n",
               Printable(UnexpectedArgument(argc, argv)).c_str());
  return kWrongCommandLine;
}

namespace {

int RunEditor() {
  using namespace savedit;
  if (!StandardStreamsAreConsoles()) {
    std::fputs("savedit: standard input and output must be a terminal\n", stderr);
    return kFailed;
  }
  std::string error;
  std::unique_ptr<Console> terminal = OpenPlatformConsole(error);
  if (!terminal) {
    std::fprintf(stderr, "savedit: %s\n", error.c_str());
    return kFailed;
  }
  UseConsole(*terminal);
  UseFileSystem(PlatformFileSystem());
  int status = kEndedNormally;
  int signalNumber = 0;
  try {
    MainProgram();
  } catch (const ConsoleEnded& end) {
    // Asked for between two polls (Ctrl-C, the window closed), so no save
    // was cut short.
    status = end.ExitStatus();
    signalNumber = end.SignalNumber();
  } catch (const std::exception& failure) {
    // ConsoleLost among them: the screens have unwound, and the terminal is
    // put back as far as it still can be.
    HoldEndRequests();
    terminal.reset();
    std::fprintf(stderr, "savedit: %s\n", failure.what());
    TellWhatWasWritten();
    return EndProgram(kFailed, 0);
  }
  HoldEndRequests();
  terminal.reset();
  TellWhatWasWritten();
  return EndProgram(status, signalNumber);
}

// Any letter in the main menu ends the program at once: this is how a player
// sees afterwards whether a save went into a file.
void TellWhatWasWritten() {
  std::string lines;
  for (const savedit::FileWritten& file : savedit::FilesWritten()) {
    lines += "savedit: " + std::to_string(file.bytes) + (file.bytes == 1 ? " byte" : " bytes") +
             " written to " + Printable(file.path) + "\n";
  }
  if (!lines.empty()) savedit::TellAccount(lines);
}

// A help text that never reached its reader (a closed pipe, a full disk) is a
// failure, not a success.
int PrintAndEnd(std::string_view text) {
  const bool written = std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
  if (std::fflush(stdout) == 0 && written) return kEndedNormally;
  std::perror("savedit: cannot write to standard output");
  return kFailed;
}

// The first argument that is not a lone "--help" or "--version": a second
// argument after either of them is the one at fault.
std::string_view UnexpectedArgument(int argc, char** argv) {
  const std::string_view first = argv[1];
  if (argc > 2 && (first == "--help" || first == "--version")) return argv[2];
  return first;
}

// Echoed on one line, and none of its bytes may act on the terminal: control
// characters (C0, DEL and C1) and bytes of no valid UTF-8 become '?'.
std::string Printable(std::string_view text) {
  std::string printable;
  while (!text.empty()) {
    const auto first = static_cast<unsigned char>(text.front());
    std::size_t length = 1;
    bool control = first < 0x20 || first == 0x7F;
    if (first >= 0x80) {
      const savedit::Utf8Character character = savedit::DecodeUtf8(text);
      length = std::max<std::size_t>(character.length, 1);
      control = character.length == 0 || character.codePoint < 0xA0;
    }
    printable += control ? std::string_view("?") : text.substr(0, length);
    text.remove_prefix(length);
  }
  return printable;
}

}  // namespace
