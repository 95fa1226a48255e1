// measure_idle_and_start <savedit>: the real binary on a pseudo-terminal of
// 80x25 in a UTF-8 locale, measured from outside, each figure against a
// baseline taken in the same run:
//
//   start-up    time from starting the program to the chooser on the screen,
//               with 36 saves of 1 MiB, against starting /bin/echo on the same
//               kind of terminal (the cost of any program's start here);
//   idle        processor time the program uses while it waits 10 s at the
//               main menu, against those 10 s of wall time; beside it, what a
//               process that only waits in poll() 50 ms at a time uses meanwhile;
//   memory      peak resident memory (VmHWM) after a 4 MiB save was opened,
//               checked and edited once, against the peak at the chooser
//               before any save was opened.
//
// Processor time comes from /proc/<pid>/schedstat (nanoseconds), or from the
// clock ticks of /proc/<pid>/stat where the kernel keeps no schedstat.
// Goals: start-up under 30 ms, idle under 10 ms of processor time, memory
// under 8 MiB. Exit status 0 when every goal is met, 1 when one is missed, 2
// on a failure.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/posix/descriptor_wait.h"
#include "support/game_directory.h"

namespace {

using Clock = std::chrono::steady_clock;
using Milliseconds = std::chrono::duration<double, std::milli>;

constexpr int kStartSaves = 36;
constexpr savedit::FilePos kStartSaveLength = 1024 * 1024;
constexpr savedit::FilePos kLargeSaveLength = 4 * 1024 * 1024;
constexpr int kStartRuns = 15;
constexpr auto kIdleSpell = std::chrono::seconds(10);
constexpr auto kSettle = std::chrono::milliseconds(500);
constexpr auto kLongestWait = std::chrono::seconds(10);
constexpr int kQuietMs = 150;
constexpr int kConsoleIdleWaitMs = 50;  // the console's wait for a key

constexpr double kStartGoalMs = 30;
constexpr double kIdleGoalMs = 10;
constexpr double kMemoryGoalKiB = 8 * 1024;

constexpr std::string_view kChooserText = "hilite file";
constexpr std::string_view kMenuText = "make selection";
constexpr std::string_view kSpellText = "toggle a spell";
constexpr std::string_view kEscape = "\x1b";
constexpr std::string_view kEnter = "\r";
constexpr std::string_view kUp = "\x1b[A";

// A program started on a pseudo-terminal of its own, and what it has written.
class PtyProgram {
 public:
  PtyProgram(const std::vector<std::string>& argv, const std::string& directory);
  ~PtyProgram();
  PtyProgram(const PtyProgram&) = delete;
  PtyProgram& operator=(const PtyProgram&) = delete;

  pid_t Pid() const { return pid_; }
  const std::string& Output() const { return output_; }
  // Reads until the text has appeared; false when the wait ran out.
  bool WaitForText(std::string_view text, Clock::duration longest = kLongestWait);
  // Reads for the given time, or until the screen has been quiet for kQuietMs.
  void ReadFor(Clock::duration spell);
  void ReadUntilQuiet();
  void Type(std::string_view keys);
  // A full repaint (after SIGWINCH) that shows the text: the screen expected.
  void ExpectScreen(std::string_view text);
  // Waits for the end of the program; its exit status, or -1.
  int Finish();

 private:
  bool ReadSome(int milliseconds);

  pid_t pid_ = -1;
  int master_ = -1;
  std::string output_;
};

[[noreturn]] void Fail(const std::string& why) {
  throw std::runtime_error(why);
}

int OpenPtyMaster(std::string& slaveName) {
  const int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) Fail("cannot open a pty");
  slaveName = ptsname(master);
  return master;
}

// The child's side: its own process session, the pty as its controlling terminal.
[[noreturn]] void ExecOnPty(const std::string& slaveName, const std::vector<std::string>& argv,
                            const std::string& directory) {
  setsid();
  const int slave = open(slaveName.c_str(), O_RDWR);
  if (slave < 0) _exit(127);
  winsize size{};
  size.ws_row = 25;
  size.ws_col = 80;
  ioctl(slave, TIOCSWINSZ, &size);
  ioctl(slave, TIOCSCTTY, 0);
  for (int fd = 0; fd <= 2; ++fd) dup2(slave, fd);
  if (slave > 2) close(slave);
  if (chdir(directory.c_str()) != 0) _exit(127);
  setenv("LANG", "C.UTF-8", 1);
  setenv("LC_ALL", "C.UTF-8", 1);
  setenv("TERM", "xterm-256color", 1);
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  execv(args[0], args.data());
  _exit(127);
}

PtyProgram::PtyProgram(const std::vector<std::string>& argv, const std::string& directory) {
  std::string slaveName;
  master_ = OpenPtyMaster(slaveName);
  std::fflush(nullptr);
  pid_ = fork();
  if (pid_ < 0) Fail("cannot start " + argv[0]);
  if (pid_ == 0) ExecOnPty(slaveName, argv, directory);
}

PtyProgram::~PtyProgram() {
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (master_ >= 0) close(master_);
}

// True when bytes came within the time.
bool PtyProgram::ReadSome(int milliseconds) {
  // select(), as the program waits: poll() does not work on a terminal
  // everywhere.
  const savedit::WatchedDescriptor master{master_, savedit::ReadyFor::kReading};
  if (!savedit::WaitUntilReady({master, {}}, std::chrono::milliseconds(milliseconds)).ready[0]) {
    return false;
  }
  char buffer[65536];
  const ssize_t got = read(master_, buffer, sizeof buffer);
  if (got <= 0) {
    // No terminal on the other side yet, or no more (the program has ended
    // and closed it): a hang-up that is ready at once, so wait a little
    // rather than spin.
    usleep(1000);
    return false;
  }
  output_.append(buffer, static_cast<std::size_t>(got));
  return true;
}

bool PtyProgram::WaitForText(std::string_view text, Clock::duration longest) {
  const auto giveUp = Clock::now() + longest;
  std::size_t searched = 0;
  while (output_.find(text, searched) == std::string::npos) {
    searched = output_.size() > text.size() ? output_.size() - text.size() : 0;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(giveUp - Clock::now());
    if (left.count() <= 0) return false;
    ReadSome(static_cast<int>(left.count()));
  }
  return true;
}

void PtyProgram::ReadFor(Clock::duration spell) {
  const auto end = Clock::now() + spell;
  for (auto now = Clock::now(); now < end; now = Clock::now()) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - now);
    ReadSome(static_cast<int>(left.count()) + 1);
  }
}

void PtyProgram::ReadUntilQuiet() {
  const auto giveUp = Clock::now() + kLongestWait;
  while (ReadSome(kQuietMs)) {
    if (Clock::now() > giveUp) Fail("the screen never came to rest");
  }
}

void PtyProgram::Type(std::string_view keys) {
  if (write(master_, keys.data(), keys.size()) != static_cast<ssize_t>(keys.size())) {
    Fail("cannot type into the program");
  }
  ReadUntilQuiet();
}

void PtyProgram::ExpectScreen(std::string_view text) {
  output_.clear();
  kill(pid_, SIGWINCH);
  ReadUntilQuiet();
  if (output_.find(text) == std::string::npos) {
    Fail("expected a screen showing \"" + std::string(text) + "\"");
  }
}

int PtyProgram::Finish() {
  int status = 0;
  const auto giveUp = Clock::now() + kLongestWait;
  while (waitpid(pid_, &status, WNOHANG) == 0) {
    if (Clock::now() > giveUp) return -1;
    ReadSome(10);
  }
  pid_ = -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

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

// A process that does nothing but wait in poll() 50 ms at a time, as the
// console waits for a key: what the waiting alone costs on this machine.
// Started now, it runs for the idle spell and its processor time is read back.
class BarePollLoop {
 public:
  BarePollLoop() {
    if (pipe(result_) != 0) Fail("cannot make a pipe");
    std::fflush(nullptr);
    pid_ = fork();
    if (pid_ < 0) Fail("cannot start the poll loop");
    if (pid_ == 0) Run();
    close(result_[1]);
  }
  ~BarePollLoop() { close(result_[0]); }
  BarePollLoop(const BarePollLoop&) = delete;
  BarePollLoop& operator=(const BarePollLoop&) = delete;

  double ProcessorMs() {
    double ms = 0;
    if (read(result_[0], &ms, sizeof ms) != sizeof ms) Fail("no result from the poll loop");
    waitpid(pid_, nullptr, 0);
    return ms;
  }

 private:
  [[noreturn]] void Run() {
    const auto end = Clock::now() + kIdleSpell;
    while (Clock::now() < end) poll(nullptr, 0, kConsoleIdleWaitMs);
    timespec used{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &used);
    const double ms =
        static_cast<double>(used.tv_sec) * 1e3 + static_cast<double>(used.tv_nsec) / 1e6;
    if (write(result_[1], &ms, sizeof ms) != sizeof ms) _exit(1);
    _exit(0);
  }

  pid_t pid_ = -1;
  int result_[2] = {-1, -1};
};

double PeakResidentKiB(pid_t pid) {
  std::istringstream status(ProcFile(pid, "status"));
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6));
  }
  Fail("no VmHWM for the program");
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// Start to the first text on the screen: the chooser, or echo's line.
double StartMs(const std::vector<std::string>& argv, const std::string& directory,
               std::string_view text, std::string_view quitKeys) {
  const auto started = Clock::now();
  PtyProgram program(argv, directory);
  if (!program.WaitForText(text)) Fail("no \"" + std::string(text) + "\" from " + argv[0]);
  const double ms = Milliseconds(Clock::now() - started).count();
  if (!quitKeys.empty()) program.Type(quitKeys);
  if (program.Finish() != 0) Fail(argv[0] + " did not end cleanly");
  return ms;
}

bool Verdict(bool met) {
  std::printf(": %s\n", met ? "met" : "MISSED");
  return met;
}

bool MeasureStart(const std::string& savedit) {
  savedit::test::GameDirectory game({.storage = savedit::test::Storage::kOnDisk});
  savedit::test::AddStandardSaves(game, kStartSaves, kStartSaveLength);
  std::vector<double> program;
  std::vector<double> echo;
  for (int run = 0; run < kStartRuns; ++run) {
    program.push_back(StartMs({savedit}, game.Root(), kChooserText, kEscape));
    echo.push_back(StartMs({"/bin/echo", "savedit-baseline"}, game.Root(), "savedit-baseline", ""));
  }
  const double programMs = Median(program);
  const double echoMs = Median(echo);
  std::printf(
      "Start-up to the chooser, %d saves of 1 MiB (median of %d runs): %.2f ms; /bin/echo on "
      "the same pty: %.2f ms; ratio %.2fx; goal under %.0f ms",
      kStartSaves, kStartRuns, programMs, echoMs, programMs / echoMs, kStartGoalMs);
  return Verdict(programMs < kStartGoalMs);
}

bool MeasureIdleAndMemory(const std::string& savedit) {
  savedit::test::GameDirectory game({.storage = savedit::test::Storage::kOnDisk});
  savedit::test::AddStandardSaves(game, 1, kLargeSaveLength);
  PtyProgram program({savedit}, game.Root());
  if (!program.WaitForText(kChooserText)) Fail("no chooser on the screen");
  program.ReadUntilQuiet();
  const double chooserKiB = PeakResidentKiB(program.Pid());

  program.Type(kEnter);
  program.ExpectScreen(kMenuText);
  program.ReadFor(kSettle);
  const double cpuBefore = ProcessorMs(program.Pid());
  const auto idleStart = Clock::now();
  BarePollLoop bareLoop;
  program.ReadFor(kIdleSpell);
  const double idleMs = ProcessorMs(program.Pid()) - cpuBefore;
  const double wallMs = Milliseconds(Clock::now() - idleStart).count();
  const double bareLoopMs = bareLoop.ProcessorMs();

  // Up from "Show Map" wraps to "Exit"; twice more is "Edit Spells".
  for (int n = 0; n < 3; ++n) program.Type(kUp);
  program.Type(kEnter);
  program.ExpectScreen(kSpellText);
  program.Type(kEscape);
  program.ExpectScreen(kMenuText);
  const double peakKiB = PeakResidentKiB(program.Pid());
  program.Type(kEscape);
  program.Type(kEscape);
  if (program.Finish() != 0) Fail("savedit did not end cleanly");

  std::printf(
      "Processor time idle at the main menu: %.2f ms in %.2f s of wall time; ratio %.5f%% of "
      "one processor; goal under %.0f ms",
      idleMs, wallMs / 1000, 100 * idleMs / wallMs, kIdleGoalMs);
  const bool idleMet = Verdict(idleMs < kIdleGoalMs);
  std::printf("  (a process that only waits in poll() %d ms at a time, meanwhile: %.2f ms)\n",
              kConsoleIdleWaitMs, bareLoopMs);

  std::printf(
      "Peak resident memory (VmHWM) with a 4 MiB save: %.2f MiB; at the chooser before any "
      "save: %.2f MiB; ratio %.2fx; goal under %.0f MiB",
      peakKiB / 1024, chooserKiB / 1024, peakKiB / chooserKiB, kMemoryGoalKiB / 1024);
  const bool memoryMet = Verdict(peakKiB < kMemoryGoalKiB);
  return idleMet && memoryMet;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: measure_idle_and_start <path of savedit>\n");
    return 2;
  }
  signal(SIGPIPE, SIG_IGN);
  try {
    // The program is started in the game directory: its path must not be relative.
    char* savedit = realpath(argv[1], nullptr);
    if (savedit == nullptr) Fail(std::string("no program at ") + argv[1]);
    const std::string path = savedit;
    free(savedit);
    const bool startMet = MeasureStart(path);
    const bool idleMet = MeasureIdleAndMemory(path);
    return startMet && idleMet ? 0 : 1;
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "measure_idle_and_start: %s\n", failure.what());
    return 2;
  }
}
