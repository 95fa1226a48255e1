// measure_wine_console <savedit.exe> <native savedit>: the Windows build under
// Wine in an 80x25 tmux pane, as a player runs it in a console, measured from
// outside, and beside it the native build measured the same way:
//
//   cells       the cells savedit.exe sends with WriteConsoleOutputW for one
//               key, the largest of n presses, over the run of
//               measure_terminal_bytes (chooser Right, main menu Down and Up,
//               spell toggle and faith page, city field moves and faith page),
//               against the full repaint at start-up. They are counted in
//               Wine's relay trace of that one call, whose third argument is
//               the size of the block of cells sent (rows << 16 | columns):
//               the program has no counter of its own;
//   start-up    time from starting the program to the chooser on the screen,
//               with 36 saves of 1 MiB, median of n runs: savedit.exe under
//               Wine, `savedit.exe --version` under Wine to its line (what
//               starting a Windows program costs here), and the native savedit;
//   idle        processor time the program uses while it waits 10 s at the
//               main menu, native and under Wine; beside it what Wine's console
//               host (conhost.exe) and Wine's server use meanwhile;
//   size        savedit.exe stripped, and as built.
//
// Wine runs in the prefix WINEPREFIX names, whose server should be up
// (tests/e2e/with_wine.sh); WINE64 names the 64-bit loader when it is not in
// Wine's library folder. The relay trace is limited to WriteConsoleOutputW by
// the prefix's RelayInclude setting, which this tool sets.
//
// Goals: 64 cells or fewer for a main menu move and no key more than a repaint;
// start-up under 300 ms under Wine; idle under 10 ms of processor time for the
// program itself; savedit.exe under 1 MiB stripped. Exit status 0 when every
// goal is met, 1 when one is missed, 2 on a failure.
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "save_builder/save_builder.h"
#include "support/game_directory.h"
#include "support/temp_dir.h"

namespace {

using Clock = std::chrono::steady_clock;
using Milliseconds = std::chrono::duration<double, std::milli>;

constexpr int kCellSaves = 20;  // more than one column, so that Right moves
constexpr int kStartSaves = 36;
constexpr savedit::FilePos kStartSaveLength = 1024 * 1024;
constexpr savedit::FilePos kIdleSaveLength = 4 * 1024 * 1024;
constexpr int kStartRuns = 11;
constexpr auto kIdleSpell = std::chrono::seconds(10);
constexpr auto kSettle = std::chrono::milliseconds(500);
constexpr auto kLongestWait = std::chrono::seconds(20);
constexpr auto kQuiet = std::chrono::milliseconds(150);
constexpr int kRepaintCells = 80 * 25;

constexpr long kMenuMoveGoal = 64;
constexpr double kStartGoalMs = 300;
constexpr double kIdleGoalMs = 10;
constexpr double kSizeGoalBytes = 1024 * 1024;

constexpr std::string_view kChooserText = "hilite file";
constexpr std::string_view kMenuText = "make selection";
constexpr std::string_view kSpellText = "toggle a spell";
constexpr std::string_view kCityText = "select faith";
constexpr std::string_view kCallMark = "Call KERNEL32.WriteConsoleOutputW(";

[[noreturn]] void Fail(const std::string& why) {
  throw std::runtime_error(why);
}

std::string Quoted(const std::string& word) {
  std::string quoted = "'";
  for (char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

void Run(const std::string& command) {
  if (std::system(command.c_str()) != 0) Fail("failed: " + command);
}

std::string Output(const std::string& command) {
  std::string text;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) Fail("cannot run: " + command);
  char buffer[4096];
  for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
    text.append(buffer, got);
  }
  pclose(pipe);
  return text;
}

std::string WineLoader() {
  if (const char* named = std::getenv("WINE64"); named != nullptr && *named != '\0') return named;
  for (const char* path : {"/usr/lib/wine/wine64", "/usr/lib64/wine/wine64"}) {
    if (access(path, X_OK) == 0) return path;
  }
  return "wine64";
}

// One tmux server of its own with one 80x25 pane, ended when the object goes.
class Pane {
 public:
  Pane(const std::string& directory, const std::string& command) {
    Run(Tmux() + " new-session -d -s bench -x 80 -y 25 -c " + Quoted(directory) + " " +
        Quoted(command));
  }
  ~Pane() { std::system((Tmux() + " kill-server >/dev/null 2>&1").c_str()); }
  Pane(const Pane&) = delete;
  Pane& operator=(const Pane&) = delete;

  std::string Screen() const { return Output(Tmux() + " capture-pane -p -t bench"); }
  void Keys(const std::string& keys) const { Run(Tmux() + " send-keys -t bench " + keys); }
  bool WaitForText(std::string_view text) const {
    for (const auto giveUp = Clock::now() + kLongestWait; Clock::now() < giveUp;) {
      if (Screen().find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
  }
  void ExpectText(std::string_view text) const {
    if (!WaitForText(text)) Fail("no \"" + std::string(text) + "\" on the screen:\n" + Screen());
  }
  const std::string& Directory() const { return dir_.Path(); }

 private:
  std::string Tmux() const {
    return "tmux -S " + Quoted(dir_.Path() + "/tmux.sock") + " -f /dev/null";
  }

  savedit::test::TempDir dir_;
};

// ---- cells per key, from the relay trace ----

// The cells of every WriteConsoleOutputW call in the trace from an offset.
struct Sent {
  long cells = 0;
  int calls = 0;
};

Sent CellsSent(const std::string& trace, std::size_t from) {
  Sent sent;
  for (std::size_t at = trace.find(kCallMark, from); at != std::string::npos;
       at = trace.find(kCallMark, at + 1)) {
    // handle, cells, size, origin, region: the size is rows << 16 | columns.
    std::istringstream arguments(trace.substr(at + kCallMark.size(), 64));
    std::string handle, cells, size;
    std::getline(arguments, handle, ',');
    std::getline(arguments, cells, ',');
    std::getline(arguments, size, ',');
    const unsigned long packed = std::stoul(size, nullptr, 16);
    sent.cells += static_cast<long>((packed >> 16) * (packed & 0xffff));
    ++sent.calls;
  }
  return sent;
}

class TracedProgram {
 public:
  TracedProgram(const std::string& savedit, const std::string& directory)
      : pane_(directory, "WINEDEBUG=+relay " + Quoted(WineLoader()) + " " + Quoted(savedit) +
                             " 2>" + Quoted(directory + "/relay.log")),
        trace_(directory + "/relay.log") {}

  // What the program sent until the trace has been quiet for a while.
  Sent UntilQuiet() {
    const std::size_t from = seen_;
    std::uintmax_t size = Size();
    auto stillSince = Clock::now();
    for (const auto giveUp = Clock::now() + kLongestWait; Clock::now() - stillSince < kQuiet;) {
      if (Clock::now() > giveUp) Fail("the screen never came to rest");
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      if (const std::uintmax_t now = Size(); now != size) {
        size = now;
        stillSince = Clock::now();
      }
    }
    std::ifstream in(trace_, std::ios::binary);
    const std::string trace{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    seen_ = trace.size();
    return CellsSent(trace, from);
  }

  Sent Press(const std::string& key) {
    pane_.Keys(key);
    return UntilQuiet();
  }
  const Pane& Screen() const { return pane_; }

 private:
  std::uintmax_t Size() const {
    std::error_code none;
    const std::uintmax_t size = std::filesystem::file_size(trace_, none);
    return none ? 0 : size;
  }

  Pane pane_;
  std::string trace_;
  std::size_t seen_ = 0;
};

struct KeyFigure {
  std::string key;
  Sent most;
  int presses = 0;
  long goal = kRepaintCells;
};

class CellFigures {
 public:
  void Measure(TracedProgram& program, const std::string& label, const std::string& key, int count,
               long goal = kRepaintCells) {
    auto figure = std::find_if(figures_.begin(), figures_.end(),
                               [&](const KeyFigure& f) { return f.key == label; });
    if (figure == figures_.end()) {
      figures_.push_back({.key = label, .most = {}, .presses = 0, .goal = goal});
      figure = figures_.end() - 1;
    }
    for (int n = 0; n < count; ++n) {
      const Sent sent = program.Press(key);
      if (sent.cells > figure->most.cells) figure->most = sent;
      ++figure->presses;
    }
  }

  bool Print(long repaint) const {
    std::printf("%-30s %7s %6s %13s %7s  %s\n", "key (largest of n presses)", "cells", "runs",
                "full repaint", "ratio", "goal");
    bool allMet = true;
    for (const KeyFigure& f : figures_) {
      const bool met = f.most.cells <= f.goal;
      allMet = allMet && met;
      const std::string label = f.key + " (n=" + std::to_string(f.presses) + ")";
      std::printf("%-30s %7ld %6d %13ld %7.3f  <= %ld %s\n", label.c_str(), f.most.cells,
                  f.most.calls, repaint,
                  static_cast<double>(f.most.cells) / static_cast<double>(repaint), f.goal,
                  met ? "met" : "MISSED");
    }
    return allMet;
  }

 private:
  std::vector<KeyFigure> figures_;
};

bool MeasureCells(const std::string& savedit) {
  Run(Quoted(WineLoader()) +
      " reg add 'HKCU\\Software\\Wine\\Debug' /v RelayInclude /t REG_SZ /d "
      "'kernel32.WriteConsoleOutputW;kernelbase.WriteConsoleOutputW' /f </dev/null >/dev/null "
      "2>&1");
  savedit::test::GameDirectory game({.storage = savedit::test::Storage::kOnDisk});
  savedit::test::AddStandardSaves(game, kCellSaves, savedit::StandardLayout::kLength);
  TracedProgram program(savedit, game.Root());
  program.Screen().ExpectText(kChooserText);
  const Sent atStart = program.UntilQuiet();
  CellFigures figures;

  figures.Measure(program, "chooser Right", "Right", 1);
  program.Press("Left");
  program.Press("Enter");
  program.Screen().ExpectText(kMenuText);
  figures.Measure(program, "main menu Down", "Down", 8, kMenuMoveGoal);
  figures.Measure(program, "main menu Up", "Up", 3, kMenuMoveGoal);  // to "Edit Spells"
  program.Press("Enter");

  program.Screen().ExpectText(kSpellText);
  figures.Measure(program, "spell toggle (Space)", "Space", 2);
  figures.Measure(program, "spell faith page (PgDn)", "NPage", 8);
  program.Press("Escape");
  program.Screen().ExpectText(kMenuText);
  figures.Measure(program, "main menu Up", "Up", 4, kMenuMoveGoal);  // to "Edit Cities"
  program.Press("Enter");

  program.Screen().ExpectText(kCityText);
  figures.Measure(program, "city field move (Down)", "Down", 4);
  figures.Measure(program, "city field move (Right)", "Right", 3);
  figures.Measure(program, "city faith page (PgDn)", "NPage", 8);

  std::printf("Cells savedit.exe sends per key with WriteConsoleOutputW, under Wine\n");
  std::printf("(start-up to the chooser: %ld cells in %d runs; a full repaint: %d cells)\n",
              atStart.cells, atStart.calls, kRepaintCells);
  return figures.Print(kRepaintCells);
}

// ---- start-up ----

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// From the moment the pane's shell is told to start the command to the text
// on the screen. The pane waits on a FIFO first, so that starting tmux is not
// counted.
double StartMs(const std::string& directory, const std::string& command, std::string_view text) {
  savedit::test::TempDir gate;
  const std::string fifo = gate.Path() + "/go";
  if (mkfifo(fifo.c_str(), 0600) != 0) Fail("cannot make a FIFO");
  Pane pane(directory, "read go <" + Quoted(fifo) + "; " + command + "; exec sleep 60");
  const auto started = Clock::now();
  std::ofstream(fifo) << "go\n";
  pane.ExpectText(text);
  return Milliseconds(Clock::now() - started).count();
}

bool MeasureStart(const std::string& savedit, const std::string& native) {
  savedit::test::GameDirectory game({.storage = savedit::test::Storage::kOnDisk});
  savedit::test::AddStandardSaves(game, kStartSaves, kStartSaveLength);
  const std::string wine = Quoted(WineLoader()) + " " + Quoted(savedit);
  std::vector<double> windows, version, unix;
  for (int run = 0; run < kStartRuns; ++run) {
    windows.push_back(StartMs(game.Root(), wine, kChooserText));
    version.push_back(StartMs(game.Root(), wine + " --version", "savedit 0."));
    unix.push_back(StartMs(game.Root(), Quoted(native), kChooserText));
  }
  const double windowsMs = Median(windows);
  const double versionMs = Median(version);
  std::printf(
      "Start-up to the chooser in a tmux pane, %d saves of 1 MiB (median of %d runs):\n"
      "  savedit.exe under Wine %.1f ms; savedit.exe --version under Wine %.1f ms (ratio "
      "%.2fx); native savedit %.1f ms; goal under Wine under %.0f ms",
      kStartSaves, kStartRuns, windowsMs, versionMs, windowsMs / versionMs, Median(unix),
      kStartGoalMs);
  std::printf(": %s\n", windowsMs < kStartGoalMs ? "met" : "MISSED");
  return windowsMs < kStartGoalMs;
}

// ---- idle ----

std::string ProcFile(pid_t pid, const char* name) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/" + name);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Processor time, user and system, in milliseconds.
double ProcessorMs(pid_t pid) {
  std::istringstream schedstat(ProcFile(pid, "schedstat"));
  long long onCpuNs = 0;
  if (schedstat >> onCpuNs && onCpuNs > 0) return static_cast<double>(onCpuNs) / 1e6;
  const std::string stat = ProcFile(pid, "stat");
  std::istringstream fields(stat.substr(stat.rfind(')') + 2));
  std::string field;
  long long ticks = 0;
  for (int n = 3; n <= 15 && fields >> field; ++n) {
    if (n >= 14) ticks += std::stoll(field);
  }
  return static_cast<double>(ticks) * 1000.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// The session a process belongs to (the sixth field of its stat).
long SessionOf(pid_t pid) {
  const std::string stat = ProcFile(pid, "stat");
  if (stat.empty()) return -1;
  std::istringstream fields(stat.substr(stat.rfind(')') + 2));
  std::string field;
  for (int n = 3; n <= 6; ++n) fields >> field;
  return std::stol(field);
}

// The processes whose command line holds the text, in the session if one is given.
std::vector<pid_t> ProcessesNamed(std::string_view text, long session) {
  std::vector<pid_t> found;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    const pid_t pid = std::stoi(name);
    if (ProcFile(pid, "cmdline").find(text) == std::string::npos) continue;
    if (session >= 0 && SessionOf(pid) != session) continue;
    found.push_back(pid);
  }
  return found;
}

// The Wine server of this prefix: the one whose environment names it.
std::vector<pid_t> WineServers() {
  const char* prefix = std::getenv("WINEPREFIX");
  std::vector<pid_t> found;
  if (prefix == nullptr) return found;
  for (pid_t pid : ProcessesNamed("wineserver", -1)) {
    std::string environment = ProcFile(pid, "environ");
    std::replace(environment.begin(), environment.end(), '\0', '\n');
    if (("\n" + environment).find("\nWINEPREFIX=" + std::string(prefix) + "\n") !=
        std::string::npos) {
      found.push_back(pid);
    }
  }
  return found;
}

double TotalMs(const std::vector<pid_t>& pids) {
  double ms = 0;
  for (pid_t pid : pids) ms += ProcessorMs(pid);
  return ms;
}

struct Idle {
  double programMs = 0;
  double consoleHostMs = 0;
  double serverMs = 0;
  double wallMs = 0;
};

// What Wine's server uses in the idle spell with no program of ours running:
// it serves Wine's background services of the prefix too.
double ServerAloneMs() {
  const std::vector<pid_t> servers = WineServers();
  const double before = TotalMs(servers);
  std::this_thread::sleep_for(kIdleSpell);
  return TotalMs(servers) - before;
}

Idle IdleAtMenu(const std::string& command) {
  savedit::test::GameDirectory game({.storage = savedit::test::Storage::kOnDisk});
  savedit::test::AddStandardSaves(game, 1, kIdleSaveLength);
  savedit::test::TempDir state;
  const std::string pidFile = state.Path() + "/pid";
  Pane pane(game.Root(), "echo $$ >" + Quoted(pidFile) + "; exec " + command);
  pane.ExpectText(kChooserText);
  pane.Keys("Enter");
  pane.ExpectText(kMenuText);
  std::this_thread::sleep_for(kSettle);
  pid_t program = 0;
  std::ifstream(pidFile) >> program;
  if (program <= 0) Fail("no process id for the program");
  const std::vector<pid_t> hosts = ProcessesNamed("conhost.exe", SessionOf(program));
  const std::vector<pid_t> servers = WineServers();

  Idle idle;
  const double before = ProcessorMs(program);
  const double hostsBefore = TotalMs(hosts);
  const double serversBefore = TotalMs(servers);
  const auto start = Clock::now();
  std::this_thread::sleep_for(kIdleSpell);
  idle.programMs = ProcessorMs(program) - before;
  idle.consoleHostMs = TotalMs(hosts) - hostsBefore;
  idle.serverMs = TotalMs(servers) - serversBefore;
  idle.wallMs = Milliseconds(Clock::now() - start).count();
  if (pane.Screen().find(kMenuText) == std::string::npos) Fail("the menu went away meanwhile");
  return idle;
}

bool MeasureIdle(const std::string& savedit, const std::string& native) {
  const Idle unix = IdleAtMenu(Quoted(native));
  const double serverAloneMs = ServerAloneMs();
  const Idle windows = IdleAtMenu(Quoted(WineLoader()) + " " + Quoted(savedit));
  std::printf(
      "Processor time idle at the main menu for %.1f s in a tmux pane:\n"
      "  native savedit %.2f ms; savedit.exe under Wine %.2f ms (ratio %.5f%% of one "
      "processor), and meanwhile Wine's console host %.2f ms and Wine's server %.2f ms (%.2f ms "
      "in the same time with no program running); goal for the program under %.0f ms",
      windows.wallMs / 1000, unix.programMs, windows.programMs,
      100 * windows.programMs / windows.wallMs, windows.consoleHostMs, windows.serverMs,
      serverAloneMs, kIdleGoalMs);
  const bool met = windows.programMs < kIdleGoalMs;
  std::printf(": %s\n", met ? "met" : "MISSED");
  return met;
}

// ---- size ----

bool MeasureSize(const std::string& savedit) {
  savedit::test::TempDir stripped;
  const std::string copy = stripped.Path() + "/savedit.exe";
  Run("x86_64-w64-mingw32-strip -o " + Quoted(copy) + " " + Quoted(savedit));
  const double strippedBytes = static_cast<double>(std::filesystem::file_size(copy));
  const double builtBytes = static_cast<double>(std::filesystem::file_size(savedit));
  std::printf("Size of savedit.exe: %.0f KiB stripped, %.0f KiB as built; goal under %.0f KiB",
              strippedBytes / 1024, builtBytes / 1024, kSizeGoalBytes / 1024);
  const bool met = strippedBytes < kSizeGoalBytes;
  std::printf(": %s\n", met ? "met" : "MISSED");
  return met;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: measure_wine_console <savedit.exe> <native savedit>\n");
    return 2;
  }
  signal(SIGPIPE, SIG_IGN);
  try {
    // The programs are started in game directories: their paths must not be relative.
    const std::string savedit = std::filesystem::canonical(argv[1]).string();
    const std::string native = std::filesystem::canonical(argv[2]).string();
    const bool sizeMet = MeasureSize(savedit);
    const bool cellsMet = MeasureCells(savedit);
    const bool startMet = MeasureStart(savedit, native);
    const bool idleMet = MeasureIdle(savedit, native);
    return sizeMet && cellsMet && startMet && idleMet ? 0 : 1;
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "measure_wine_console: %s\n", failure.what());
    return 2;
  }
}
