// The real terminal: the Console that the program draws on under Unix, and
// what OpenPlatformConsole (platform_console.h) opens there.
//
// It is a grid console (console/grid_console.h), which keeps what the
// program drew and what the terminal shows and asks for the changed cells to
// be sent when PollKey finds no key waiting, and during long work whenever
// about 50 ms have passed since the last flush. Each frame is one write. The
// cursor is moved only where the next changed cell does not follow the last
// one written, and a colour code carries only the parameter that changed
// (ESC [ 9 6 m). Colours are the 16 of the text palette, sent as explicit SGR
// codes.
//
// It uses the alternate screen, hides the cursor and turns autowrap off, so
// writing into column 80 of row 25 never scrolls. It asks xterm to send Alt
// and a key as ESC and the key (mode 1036, saved first and restored), never
// as an accented letter, which would be a typed key. Each code page 437 byte
// is drawn as its Unicode glyph in a UTF-8 locale, and as an ASCII stand-in
// otherwise ("+ - |" for the frame, "?" for what has none): no byte of a file
// name, a save or typed text ever reaches the terminal as a control.
//
// Input is raw (no echo, no line editing, no CR/NL translation, no flow
// control) but Ctrl-C, Ctrl-\ and Ctrl-Z keep their signals. Bytes become keys
// through the key reader (key_reader.h), which tells a lone ESC from the start
// of a sequence, and a lone CR from the CR LF of one Enter, by a wait of about
// 30 ms for the next byte. The grid console's wait for a key is a poll() on
// the input and the signals' wake-up, so a key, a signal or a window change
// ends it at once.
//
// The terminal is set up in one ordered chain (the program's own open of the
// terminal, a wake-up pipe, the signal handlers, raw mode, the screen's
// modes) and put back in the reverse order, as it was found, on every way
// out: when the console is destroyed, when a step of the set-up fails, at
// exit(), on a crash signal, and on Ctrl-Z. Putting it back also discards the
// keys not yet read, so that the rest of a paste never reaches the shell.
//
// What each signal gets is the table of posix_signals.h. The handlers of the
// signals that ask for an end only record the signal and wake the wait;
// PollKey acts on it by throwing ConsoleEnded (128 and the signal's number),
// so nothing that happens between two polls (a save) is cut by a signal, and
// no put-back lands inside a frame. main then puts the terminal back, tells
// the account and ends by the signal (platform_console.h); one that came
// after the last poll stays recorded for that end. A signal ignored when the
// program started stays ignored. Ctrl-Z puts the terminal back and stops; on
// SIGCONT (or when the stop is refused, in an orphaned process group) the
// terminal is set up again and repainted. A crash (SIGSEGV, SIGABRT and the
// like) and exit() cannot wait for the next poll: their put-back is done on
// the spot.
//
// Writing never blocks the program for good: the screen is written through
// the program's own open of the terminal (its name, or /dev/tty), which is
// non-blocking, so that no flag of the description the shell shares is ever
// changed, even when the program is killed in the middle of a write. A frame
// waits for a terminal that does not read until it reads again or a request
// to end comes; a put-back waits a quarter of a second at most (none at all
// in a signal handler or at exit()), and what the terminal does not take is
// dropped. So a terminating signal ends the program within a second even
// when the terminal has stopped reading.
//
// After SIGWINCH (and after SIGCONT) the window's content counts as lost, and
// the grid console repaints it whole; the too-small notice blanks the window
// in the normal colours before its line.
//
// End of input or an error reading or writing the terminal (the other side
// gone) makes PollKey throw TerminalLost (ConsoleEnded when a signal asked
// for the end meanwhile, as SIGHUP does with a hang-up), and never during the
// work between two polls.
//
// One terminal console exists at a time; the signal handlers reach its state
// through one pointer private to posix_terminal.cpp.
#pragma once

#include <memory>
#include <string>

#include "console/console.h"
#include "console/grid_console.h"
#include "platform/platform_console.h"

namespace savedit {

struct TerminalOptions {
  int input = 0;   // read for keys; put into raw mode when it is a terminal (standard input)
  int output = 1;  // written with the screen; its window size is watched (standard output)
  bool utf8 = true;
  // The longest wait for a key before PollKey answers the empty text. A key,
  // a window change or a resume ends it at once, so it may be long: each
  // wake-up costs the processor, and a player may leave the menu up for hours.
  int idleWaitMs = static_cast<int>(GridConsole::kIdleWait.count());
};

// The terminal is gone: the screens hold nothing but what unwinds by itself,
// so main catches this, puts the terminal back and ends with status 1.
class TerminalLost : public ConsoleLost {
 public:
  using ConsoleLost::ConsoleLost;
};

// Adopts the character set of the user's locale (LC_CTYPE and friends from the
// environment) and tells whether it is UTF-8.
bool UserLocaleIsUtf8();

// Takes over the terminal. On failure nothing is left changed, the result is
// empty and error says why.
std::unique_ptr<Console> OpenTerminal(const TerminalOptions& options, std::string& error);

}  // namespace savedit
