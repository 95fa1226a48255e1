// savedit: an editor for the saved games, started in the game's directory.
//
// It needs a terminal: the screens are drawn on it and read keys from it. The
// terminal is taken over here, handed to the screens, and put back at the end.
#include <unistd.h>

#include <cstdio>
#include <exception>
#include <memory>
#include <string>

#include "console/screen_keyboard.h"
#include "console/terminal.h"
#include "driver/main_program.h"

int main() {
  using namespace savedit;
  if (isatty(STDIN_FILENO) != 1 || isatty(STDOUT_FILENO) != 1) {
    std::fputs("savedit: standard input and output must be a terminal\n", stderr);
    return 1;
  }
  std::string error;
  std::unique_ptr<Console> terminal = OpenTerminal(
      {.input = STDIN_FILENO, .output = STDOUT_FILENO, .utf8 = UserLocaleIsUtf8()}, error);
  if (!terminal) {
    std::fprintf(stderr, "savedit: %s\n", error.c_str());
    return 1;
  }
  UseConsole(*terminal);
  SetTextColours(NormalColours);
  try {
    MainProgram();
  } catch (const std::exception& failure) {
    terminal.reset();
    std::fprintf(stderr, "savedit: %s\n", failure.what());
    return 1;
  }
  terminal.reset();
  return 0;
}
