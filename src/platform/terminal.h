// The real terminal: the Console that the program draws on.
//
// It keeps two 80x25 grids, what the program has drawn and what the terminal
// shows, and sends only the cells that differ, in one write: when PollKey
// finds no key waiting, and during long work whenever about 50 ms have passed
// since the last flush. The cursor is moved only where the next changed cell
// does not follow the last one written, and a colour code carries only the
// parameter that changed (ESC [ 9 6 m). Colours are the 16 of the text
// palette, sent as explicit SGR codes.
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
// 30 ms for the next byte. When no key is waiting PollKey waits in poll() for up to a second
// before it answers the empty text, so polling loops idle rather than spin; a
// key or a window change ends the wait at once.
//
// The terminal is put back as it was found on every way out: when the console
// is destroyed, at exit(), and on SIGINT, SIGTERM, SIGHUP, SIGQUIT and SIGABRT,
// whose handlers restore it and then end the program with the signal's own
// default action (a signal ignored when the program started stays ignored).
// Ctrl-Z restores it and suspends; on SIGCONT it is taken again and repainted.
// Putting it back also discards the keys not yet read, so that the rest of a
// paste never reaches the shell. After SIGWINCH the whole screen is repainted;
// while the window is smaller than 80x25, the window is blanked in the normal
// colours and one line asks for a larger one, telling the size it has, and no
// key is acted on. End of input or a read error (a hang-up) restores the
// terminal and ends the program with status 0.
//
// One terminal console exists at a time; the signal handlers reach it through
// state private to terminal.cpp.
#pragma once

#include <memory>
#include <string>

#include "console/console.h"

namespace savedit {

struct TerminalOptions {
  int input = 0;   // read for keys; put into raw mode when it is a terminal (standard input)
  int output = 1;  // written with the screen; its window size is watched (standard output)
  bool utf8 = true;
  // The longest wait for a key before PollKey answers the empty text. A key,
  // a window change or a resume ends it at once, so it may be long: each
  // wake-up costs the processor, and a player may leave the menu up for hours.
  int idleWaitMs = 1000;
};

// Whether standard input and standard output are both terminals.
bool StandardStreamsAreTerminals();

// Adopts the character set of the user's locale (LC_CTYPE and friends from the
// environment) and tells whether it is UTF-8.
bool UserLocaleIsUtf8();

// Takes over the terminal. On failure nothing is left changed, the result is
// empty and error says why.
std::unique_ptr<Console> OpenTerminal(const TerminalOptions& options, std::string& error);

}  // namespace savedit
