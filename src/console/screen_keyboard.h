// The screen layout every screen shares, and the ways of reading keys.
//
// Rows 1 to 21 hold a double-line frame (code page 437 codes 201, 205, 187,
// 186, 200, 188) around an interior of rows 2 to 20 and columns 2 to 79. Rows
// 22 to 25 are the prompt area for help lines, questions and messages; a
// message stands at column 1 of row 22 and "Press any key to continue" on the
// row below it.
//
// Text is drawn in NormalColours (7 on 0); PrintHighlighted draws in
// HighlightColours (11 on 0) and goes back to NormalColours.
//
// AbortFlag tells a caller that the user left the last screen or field with
// ESC. WaitKey clears it on every call, so a caller tests it right after the
// call that may have set it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "console/console.h"

namespace savedit {

struct ColourPair {
  int foreground;
  int background;
};
inline constexpr ColourPair NormalColours{7, 0};
inline constexpr ColourPair HighlightColours{11, 0};

inline constexpr int kPromptRow = 22;

// Every primitive below draws on this console; main and the tests set it.
void UseConsole(Console& console);

void ClearScreen();
void SetTextColours(ColourPair colours);
KeyText PollKey();
// Shows what has been drawn now, not only when a key is awaited: called right
// before file work that may take a while, so its text stands while it runs.
void FlushScreen();

void PrintAt(int row, int column, std::string_view text);
void PrintHighlighted(int row, int column, std::string_view text);
// PrintAt of the text cut or padded with blanks to `width` cells, so that it
// covers whatever a longer text left there; the grids of the editors redraw
// every cell at every key, and this makes no string for it.
void PrintPadded(int row, int column, std::string_view text, std::size_t width);
// PrintAt for a text of any length inside the frame (a save's path, a name):
// cut so that it ends at column 79 at the latest and leaves the frame whole.
void PrintInFrame(int row, int column, std::string_view text);
// A path as the file system gives it (UTF-8), in code page 437 and in at most
// room cells: a path too long loses its front, marked "...", from a "/" or "\\" where
// one is near enough (".../SAVEGAME/GAME1.SAV"), so the file's own name stays.
std::string PathToShow(std::string_view path, std::size_t room);
// PrintInFrame of the prefix and the path, the path giving up its front rather
// than its end where the row is too short.
void PrintPathInFrame(int row, int column, std::string_view prefix, std::string_view path);
void ClearPromptLines();
void DrawScreenFrame();

// Polls until a key arrives; no folding, the AbortFlag untouched.
KeyText NextKey();
// Clears the AbortFlag, waits for a key and folds "a".."z" to "A".."Z".
KeyText WaitKey();
// Waits until the key is first or second (after folding) and returns it.
KeyText WaitForEitherKey(std::string_view first, std::string_view second);
// Waits for "Y" or "N" (or their small letters); true for "Y".
bool AnsweredYes();
// The convention for a save question: the prompt area cleared, the question at
// row 22, column 1, and the answer.
bool AskYesNo(std::string_view question);
void PressAnyKey(int row, int column);
// The convention for a message that ends an operation: the prompt area cleared,
// the message at row 22, column 1, and the pause below it.
void ShowMessage(std::string_view message);

// Moving through entries 1 to last that wrap round at both ends: 0 becomes
// last and last + 1 becomes 1.
int Wrapped(int value, int last);

bool AbortFlag();
void SetAbortFlag(bool set);

}  // namespace savedit
