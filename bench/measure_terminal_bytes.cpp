// measure_terminal_bytes: the bytes the terminal console sends for one key.
//
// The whole program (MainProgram on the real terminal console, in a UTF-8
// locale) runs in a child process on the slave side of a pseudo-terminal of
// 80x25, the terminal it opens anew for its screen. The tool types one key at
// a time on the master side and counts what the console writes until the
// screen has been quiet for a while. A full repaint of the same screen, which
// the console sends after a window change (SIGWINCH), is the baseline of every
// key. The run goes: chooser (Right), main menu (Down, Up), spell editor
// (Space, Page Down), city editor (Down, Right, Page Down), and out with ESC.
//
// Goals: 64 bytes or fewer for a main menu move; no key more than a repaint.
// Exit status 0 when every goal is met, 1 when one is missed, 2 on a failure.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "console/screen_keyboard.h"
#include "driver/main_program.h"
#include "platform/platform_file_system.h"
#include "platform/posix/terminal.h"
#include "save_builder/save_builder.h"
#include "support/game_directory.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kSaves = 20;  // more than one column, so that Right moves
constexpr int kQuietMs = 150;
constexpr auto kLongestWait = std::chrono::seconds(10);
constexpr std::size_t kMenuMoveGoal = 64;

constexpr std::string_view kDown = "\x1b[B";
constexpr std::string_view kUp = "\x1b[A";
constexpr std::string_view kRight = "\x1b[C";
constexpr std::string_view kPageDown = "\x1b[6~";
constexpr std::string_view kEnterKey = "\r";
constexpr std::string_view kEscapeKey = "\x1b";
constexpr std::string_view kSpace = " ";

struct Program {
  pid_t pid = -1;
  int keys = -1;    // the master side: written here, read by the program as its keyboard
  int screen = -1;  // the same master side: what the program's console writes, read here
};

// The child: the program itself, on the slave side of the pseudo-terminal.
[[noreturn]] void RunProgram(const std::string& gameDirectory, int terminal) {
  if (chdir(gameDirectory.c_str()) != 0) _exit(2);
  std::string error;
  std::unique_ptr<savedit::Console> console =
      savedit::OpenTerminal({.input = terminal, .output = terminal, .utf8 = true}, error);
  if (!console) _exit(2);
  savedit::UseConsole(*console);
  savedit::UseFileSystem(savedit::PlatformFileSystem());
  savedit::SetTextColours(savedit::NormalColours);
  savedit::MainProgram();
  console.reset();
  _exit(0);
}

Program StartProgram(const std::string& gameDirectory) {
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
    throw std::runtime_error("cannot make a pseudo-terminal");
  }
  const int slave = open(ptsname(master), O_RDWR | O_NOCTTY);
  if (slave < 0) throw std::runtime_error("cannot open the pseudo-terminal");
  winsize size{};
  size.ws_row = 25;
  size.ws_col = 80;
  ioctl(master, TIOCSWINSZ, &size);
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("cannot start the program");
  if (pid == 0) {
    close(master);
    RunProgram(gameDirectory, slave);
  }
  close(slave);
  return {pid, master, master};
}

// Everything the program writes until it has been quiet for kQuietMs.
std::string ReadUntilQuiet(const Program& program) {
  std::string bytes;
  const auto giveUp = Clock::now() + kLongestWait;
  for (;;) {
    pollfd in{program.screen, POLLIN, 0};
    const int ready = poll(&in, 1, kQuietMs);
    if (ready == 0) return bytes;
    if (ready < 0) continue;
    char buffer[65536];
    const ssize_t got = read(program.screen, buffer, sizeof buffer);
    if (got <= 0) return bytes;  // the program has ended
    bytes.append(buffer, static_cast<std::size_t>(got));
    if (Clock::now() > giveUp) throw std::runtime_error("the screen never came to rest");
  }
}

std::string Press(const Program& program, std::string_view key) {
  if (write(program.keys, key.data(), key.size()) != static_cast<ssize_t>(key.size())) {
    throw std::runtime_error("cannot type into the program");
  }
  return ReadUntilQuiet(program);
}

// The full repaint a window change brings, checked to show the screen expected.
std::size_t Repaint(const Program& program, std::string_view marker) {
  kill(program.pid, SIGWINCH);
  const std::string bytes = ReadUntilQuiet(program);
  if (bytes.find(marker) == std::string::npos) {
    throw std::runtime_error("expected a screen showing \"" + std::string(marker) + "\"");
  }
  return bytes.size();
}

struct KeyFigure {
  std::string key;
  std::size_t mostBytes = 0;
  int presses = 0;
  std::size_t repaint = 0;
  std::size_t goal = 0;  // 0: the repaint is the goal
};

class Figures {
 public:
  // Presses the key count times on a screen whose repaint is known; the
  // figure keeps the largest count of bytes.
  void Measure(const Program& program, const std::string& label, std::string_view key, int count,
               std::size_t repaint, std::size_t goal = 0) {
    auto figure = std::find_if(figures_.begin(), figures_.end(),
                               [&](const KeyFigure& f) { return f.key == label; });
    if (figure == figures_.end()) {
      figures_.push_back({.key = label, .repaint = repaint, .goal = goal});
      figure = figures_.end() - 1;
    }
    for (int n = 0; n < count; ++n) {
      figure->mostBytes = std::max(figure->mostBytes, Press(program, key).size());
      ++figure->presses;
    }
  }

  bool Print() const {
    std::printf("%-30s %7s %13s %7s  %s\n", "key (largest of n presses)", "bytes", "full repaint",
                "ratio", "goal");
    bool allMet = true;
    for (const KeyFigure& f : figures_) {
      const std::size_t limit = f.goal != 0 ? std::min(f.goal, f.repaint) : f.repaint;
      const bool met = f.mostBytes <= limit;
      allMet = allMet && met;
      const std::string label = f.key + " (n=" + std::to_string(f.presses) + ")";
      std::printf("%-30s %7zu %13zu %7.3f  <= %zu %s\n", label.c_str(), f.mostBytes, f.repaint,
                  static_cast<double>(f.mostBytes) / static_cast<double>(f.repaint), limit,
                  met ? "met" : "MISSED");
    }
    return allMet;
  }

 private:
  std::vector<KeyFigure> figures_;
};

bool MeasureRun(const std::string& gameDirectory) {
  const Program program = StartProgram(gameDirectory);
  Figures figures;
  const std::size_t atStart = ReadUntilQuiet(program).size();

  const std::size_t chooser = Repaint(program, "hilite file");
  figures.Measure(program, "chooser Right", kRight, 1, chooser);
  Press(program, "\x1b[D");
  Press(program, kEnterKey);

  const std::size_t menu = Repaint(program, "make selection");
  figures.Measure(program, "main menu Down", kDown, 8, menu, kMenuMoveGoal);
  figures.Measure(program, "main menu Up", kUp, 3, menu, kMenuMoveGoal);  // to "Edit Spells"
  Press(program, kEnterKey);

  const std::size_t spells = Repaint(program, "toggle a spell");
  figures.Measure(program, "spell toggle (Space)", kSpace, 2, spells);
  figures.Measure(program, "spell faith page (PgDn)", kPageDown, 8, spells);
  Press(program, kEscapeKey);
  figures.Measure(program, "main menu Up", kUp, 4, menu, kMenuMoveGoal);  // to "Edit Cities"
  Press(program, kEnterKey);

  const std::size_t cities = Repaint(program, "select faith");
  figures.Measure(program, "city field move (Down)", kDown, 4, cities);
  figures.Measure(program, "city field move (Right)", kRight, 3, cities);
  figures.Measure(program, "city faith page (PgDn)", kPageDown, 8, cities);
  Press(program, kEscapeKey);
  Press(program, kEscapeKey);
  Press(program, kEscapeKey);

  int status = 0;
  waitpid(program.pid, &status, 0);
  close(program.keys);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    throw std::runtime_error("the program did not end cleanly");
  }
  std::printf("Bytes the terminal console sends per key, UTF-8, to a pseudo-terminal\n");
  std::printf("(start-up to the chooser: %zu bytes)\n", atStart);
  return figures.Print();
}

}  // namespace

int main() {
  signal(SIGPIPE, SIG_IGN);
  try {
    savedit::test::GameDirectory game({.storage = savedit::test::Storage::kOnDisk});
    savedit::test::AddStandardSaves(game, kSaves, savedit::StandardLayout::kLength);
    return MeasureRun(game.Root()) ? 0 : 1;
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "measure_terminal_bytes: %s\n", failure.what());
    return 2;
  }
}
