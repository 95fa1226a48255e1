#include "platform/terminal.h"

#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string_view>

#include "console/cp437.h"
#include "console/key_reader.h"

namespace savedit {

namespace {

using Clock = std::chrono::steady_clock;

constexpr auto kFlushInterval = std::chrono::milliseconds(50);
// A window reported larger than this is blanked only this far for the
// too-small notice.
constexpr int kLargestWindow = 1000;

// The alternate screen, autowrap off, the cursor hidden, and xterm's Alt keys
// sent as ESC and the key (its setting saved first) rather than as accented
// letters, which in the main menu would end the program.
constexpr std::string_view kSetUp = "\x1b[?1049h\x1b[?7l\x1b[?25l\x1b[?1036s\x1b[?1036h";
constexpr std::string_view kRestore = "\x1b[?1036r\x1b[0m\x1b[?25h\x1b[?7h\x1b[?1049l";
constexpr std::string_view kClearAll = "\x1b[0m\x1b[H\x1b[2J";

constexpr int kTerminatingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGABRT};
constexpr int kHandledSignals[] = {SIGINT,  SIGTERM, SIGHUP,  SIGQUIT,
                                   SIGABRT, SIGTSTP, SIGCONT, SIGWINCH};

// What the signal handlers share with the console: only what a handler may
// touch, and only write(), tcsetattr() and tcflush() are done with it there.
volatile sig_atomic_t terminalTaken = 0;
volatile sig_atomic_t windowResized = 0;
volatile sig_atomic_t resumed = 0;
int terminalInput = -1;
int terminalOutput = -1;
bool inputIsTerminal = false;
termios foundModes{};
int wakeWrite = -1;

bool terminalOpen = false;
std::array<struct sigaction, std::size(kHandledSignals)> previousActions{};

void WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written < 0 && errno == EAGAIN) {
      pollfd out{fd, POLLOUT, 0};
      poll(&out, 1, 100);
      continue;
    }
    if (written <= 0) return;  // a hang-up: the next read ends the program
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

// Safe in a signal handler.
void PutTerminalBack() {
  if (terminalTaken == 0) return;
  terminalTaken = 0;
  // Keys not read yet (the rest of a paste) would otherwise run in the shell;
  // dropped before the shell's screen is back, so none typed after it is lost.
  if (inputIsTerminal) tcflush(terminalInput, TCIFLUSH);
  WriteAll(terminalOutput, kRestore);
  if (inputIsTerminal) tcsetattr(terminalInput, TCSANOW, &foundModes);
}

void Wake() {
  const char byte = 0;
  if (write(wakeWrite, &byte, 1) < 0) return;  // the pipe is full: a wake is pending anyway
}

void SetAction(int signalNumber, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(signalNumber, &action, nullptr);
}

void RaiseWithDefaultAction(int signalNumber) {
  SetAction(signalNumber, SIG_DFL);
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, signalNumber);
  sigprocmask(SIG_UNBLOCK, &signals, nullptr);
  raise(signalNumber);
}

void OnTerminatingSignal(int signalNumber) {
  PutTerminalBack();
  RaiseWithDefaultAction(signalNumber);
}

void OnSuspend(int) {
  const int savedErrno = errno;
  PutTerminalBack();
  RaiseWithDefaultAction(SIGTSTP);  // stops here until SIGCONT
  SetAction(SIGTSTP, OnSuspend);
  // Also when the stop was refused (an orphaned process group): the terminal
  // has been put back and must be taken again.
  resumed = 1;
  Wake();
  errno = savedErrno;
}

void OnContinue(int) {
  const int savedErrno = errno;
  resumed = 1;
  Wake();
  errno = savedErrno;
}

void OnWindowChange(int) {
  const int savedErrno = errno;
  windowResized = 1;
  Wake();
  errno = savedErrno;
}

void InstallHandlers() {
  for (std::size_t i = 0; i < std::size(kHandledSignals); ++i) {
    sigaction(kHandledSignals[i], nullptr, &previousActions[i]);
  }
  // A signal that was ignored when the program started stays ignored, as the
  // user or the shell asked.
  const auto install = [](int signalNumber, void (*handler)(int)) {
    struct sigaction current {};
    sigaction(signalNumber, nullptr, &current);
    if (current.sa_handler != SIG_IGN) SetAction(signalNumber, handler);
  };
  for (int signalNumber : kTerminatingSignals) install(signalNumber, OnTerminatingSignal);
  install(SIGTSTP, OnSuspend);
  SetAction(SIGCONT, OnContinue);
  SetAction(SIGWINCH, OnWindowChange);
}

void RemoveHandlers() {
  for (std::size_t i = 0; i < std::size(kHandledSignals); ++i) {
    sigaction(kHandledSignals[i], &previousActions[i], nullptr);
  }
}

void PutBackAtExit() {
  PutTerminalBack();
}

termios RawModes(termios modes) {
  modes.c_iflag &= ~(IXON | IXOFF | ICRNL | INLCR | IGNCR | ISTRIP | BRKINT | PARMRK | INPCK);
  modes.c_oflag &= ~OPOST;
  modes.c_lflag &= ~(ECHO | ECHONL | ICANON | IEXTEN);  // ISIG stays: Ctrl-C, Ctrl-Z
  modes.c_cflag = (modes.c_cflag & ~(CSIZE | PARENB)) | CS8;
  modes.c_cc[VMIN] = 1;
  modes.c_cc[VTIME] = 0;
  return modes;
}

// Raw mode. The flag is raised first, so that a signal arriving meanwhile
// still puts the found modes back.
bool TakeModes() {
  terminalTaken = 1;
  if (!inputIsTerminal) return true;
  const termios raw = RawModes(foundModes);
  return tcsetattr(terminalInput, TCSANOW, &raw) == 0;
}

// Code page 437's glyphs all lie below U+10000: three bytes at most.
std::string EncodeUtf8(char32_t codePoint) {
  std::string bytes;
  if (codePoint < 0x80) {
    bytes += static_cast<char>(codePoint);
  } else if (codePoint < 0x800) {
    bytes += static_cast<char>(0xC0 | (codePoint >> 6));
    bytes += static_cast<char>(0x80 | (codePoint & 0x3F));
  } else {
    bytes += static_cast<char>(0xE0 | (codePoint >> 12));
    bytes += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
    bytes += static_cast<char>(0x80 | (codePoint & 0x3F));
  }
  return bytes;
}

char AsciiStandIn(unsigned char byte) {
  constexpr unsigned char kBlank = 0, kNoBreakSpace = 255;
  constexpr unsigned char kSingleVertical = 179, kDoubleVertical = 186;
  constexpr unsigned char kSingleHorizontal = 196, kDoubleHorizontal = 205;
  constexpr unsigned char kFirstLine = 179, kLastLine = 218;
  if (byte >= ' ' && byte < 127) return static_cast<char>(byte);
  if (byte == kBlank || byte == kNoBreakSpace) return ' ';
  if (byte == kSingleVertical || byte == kDoubleVertical) return '|';
  if (byte == kSingleHorizontal || byte == kDoubleHorizontal) return '-';
  if (byte >= kFirstLine && byte <= kLastLine) return '+';
  return '?';
}

std::array<std::string, 256> GlyphTable(bool utf8) {
  std::array<std::string, 256> glyphs;
  for (int byte = 0; byte < 256; ++byte) {
    const auto code = static_cast<unsigned char>(byte);
    glyphs[code] = utf8 ? EncodeUtf8(Cp437ToUnicode(code)) : std::string(1, AsciiStandIn(code));
  }
  return glyphs;
}

// The palette's colours in the order of the SGR codes: 0 black, 1 blue,
// 2 green, 3 cyan, 4 red, 5 magenta, 6 brown, 7 light grey; 8 to 15 bright.
constexpr int kSgrOrder[] = {0, 4, 2, 6, 1, 5, 3, 7};

std::string ForegroundCode(int colour) {
  return std::to_string((colour < 8 ? 30 : 90) + kSgrOrder[colour & 7]);
}

std::string BackgroundCode(int colour) {
  return std::to_string((colour < 8 ? 40 : 100) + kSgrOrder[colour & 7]);
}

constexpr int kNormalForeground = 7;
constexpr int kNormalBackground = 0;

struct Cell {
  unsigned char glyph = ' ';
  unsigned char foreground = kNormalForeground;
  unsigned char background = kNormalBackground;
  bool operator==(const Cell&) const = default;
};

// The window's size as the terminal reports it; 0 when it does not know.
struct WindowSize {
  int rows = 0;
  int columns = 0;
};

WindowSize ReadWindowSize(int fd) {
  winsize size{};
  if (ioctl(fd, TIOCGWINSZ, &size) != 0) return {};
  return {size.ws_row, size.ws_col};
}

using Grid = std::array<std::array<Cell, kScreenColumns>, kScreenRows>;

class TerminalConsole final : public Console {
 public:
  TerminalConsole(const TerminalOptions& options, int wakeRead);
  ~TerminalConsole() override;
  TerminalConsole(const TerminalConsole&) = delete;
  TerminalConsole& operator=(const TerminalConsole&) = delete;

  void ClearScreen() override;
  void SetTextColours(int foreground, int background) override;
  void SetCursor(int row, int column) override;
  void WriteText(std::string_view text) override;
  KeyText PollKey() override;
  void Flush() override;

 private:
  void TakeTerminal();
  void HandleEvents();
  void CheckWindowSize();
  void ShowTooSmall();
  KeyText IgnoreKeysWhileTooSmall();

  void FlushIfDue();
  void MoveTo(std::string& out, int row, int column);
  void SendColours(std::string& out, const Cell& cell);

  std::optional<KeyText> WaitingKey();
  std::optional<KeyText> TakeKey();
  bool ReadWaitingInput();
  bool WaitForInput(int milliseconds, bool wakeOnEvents);
  void DrainWakePipe();
  [[noreturn]] void EndOnHangUp();

  const TerminalOptions options_;
  const int wakeRead_;
  const std::array<std::string, 256> glyphs_;

  Grid drawn_{};
  Grid shown_{};
  bool repaintAll_ = true;
  WindowSize window_;
  bool tooSmall_ = false;
  Clock::time_point flushDue_;

  int row_ = 1;
  int column_ = 1;
  unsigned char foreground_ = kNormalForeground;
  unsigned char background_ = kNormalBackground;

  // Where the terminal's cursor stands and which colours it has; 0 and -1
  // when not known.
  int sentRow_ = 0;
  int sentColumn_ = 0;
  int sentForeground_ = -1;
  int sentBackground_ = -1;

  KeyReader keys_;
};

TerminalConsole::TerminalConsole(const TerminalOptions& options, int wakeRead)
    : options_(options), wakeRead_(wakeRead), glyphs_(GlyphTable(options.utf8)) {
  WriteAll(options_.output, kSetUp);
  CheckWindowSize();
  flushDue_ = Clock::now() + kFlushInterval;
}

TerminalConsole::~TerminalConsole() {
  PutTerminalBack();
  RemoveHandlers();
  close(wakeRead_);
  close(wakeWrite);
  wakeWrite = -1;
  terminalOpen = false;
}

void TerminalConsole::ClearScreen() {
  for (auto& row : drawn_) row.fill(Cell{' ', foreground_, background_});
  FlushIfDue();
}

void TerminalConsole::SetTextColours(int foreground, int background) {
  foreground_ = static_cast<unsigned char>(foreground & 15);
  background_ = static_cast<unsigned char>(background & 15);
}

void TerminalConsole::SetCursor(int row, int column) {
  row_ = row;
  column_ = column;
  FlushIfDue();
}

void TerminalConsole::WriteText(std::string_view text) {
  for (char byte : text) {
    if (row_ >= 1 && row_ <= kScreenRows && column_ >= 1 && column_ <= kScreenColumns) {
      drawn_[row_ - 1][column_ - 1] =
          Cell{static_cast<unsigned char>(byte), foreground_, background_};
    }
    ++column_;
  }
  FlushIfDue();
}

KeyText TerminalConsole::PollKey() {
  HandleEvents();
  if (tooSmall_) return IgnoreKeysWhileTooSmall();
  std::optional<KeyText> key = WaitingKey();
  if (!key) {
    Flush();
    WaitForInput(options_.idleWaitMs, true);
    key = WaitingKey();
  }
  // The program works from here until it polls again.
  flushDue_ = Clock::now() + kFlushInterval;
  return key.value_or(KeyText());
}

// After a suspension: raw mode and the screen set up again, and all repainted.
void TerminalConsole::TakeTerminal() {
  TakeModes();
  WriteAll(options_.output, kSetUp);
  repaintAll_ = true;
}

void TerminalConsole::HandleEvents() {
  DrainWakePipe();
  if (resumed != 0) {
    resumed = 0;
    TakeTerminal();
    windowResized = 1;
  }
  if (windowResized != 0) {
    windowResized = 0;
    repaintAll_ = true;
    CheckWindowSize();
  }
}

void TerminalConsole::CheckWindowSize() {
  window_ = ReadWindowSize(options_.output);
  // A terminal that does not know its size is taken to be large enough.
  tooSmall_ = window_.rows > 0 && window_.columns > 0 &&
              (window_.rows < kScreenRows || window_.columns < kScreenColumns);
  if (tooSmall_) ShowTooSmall();
}

// Blanks in the normal colours over every cell of the window, then the notice:
// erasing alone would leave the terminal's own colours on the terminals that
// do not erase in the current background.
void TerminalConsole::ShowTooSmall() {
  const int rows = std::min(window_.rows, kLargestWindow);
  const int columns = std::min(window_.columns, kLargestWindow);
  std::string out = "\x1b[0;" + ForegroundCode(kNormalForeground) + ";" +
                    BackgroundCode(kNormalBackground) + "m\x1b[2J";
  const std::string blanks(static_cast<std::size_t>(columns), ' ');
  for (int row = 1; row <= rows; ++row) out += "\x1b[" + std::to_string(row) + ";1H" + blanks;
  const std::string notice = "Please make the window at least 80 x 25 (now " +
                             std::to_string(window_.columns) + " x " +
                             std::to_string(window_.rows) + ").";
  out += "\x1b[1;1H" + notice.substr(0, static_cast<std::size_t>(columns));
  WriteAll(options_.output, out);
  sentRow_ = sentColumn_ = 0;
  sentForeground_ = sentBackground_ = -1;
}

// The keys are read and dropped, so that none of a sequence typed meanwhile
// is left to come out later as typed keys.
KeyText TerminalConsole::IgnoreKeysWhileTooSmall() {
  WaitForInput(options_.idleWaitMs, true);
  while (TakeKey()) {
  }
  return KeyText();
}

void TerminalConsole::FlushIfDue() {
  if (Clock::now() < flushDue_) return;
  HandleEvents();
  Flush();
}

void TerminalConsole::Flush() {
  flushDue_ = Clock::now() + kFlushInterval;
  if (tooSmall_) return;
  std::string out;
  if (repaintAll_) {
    out = kClearAll;
    sentRow_ = sentColumn_ = 0;
    sentForeground_ = sentBackground_ = -1;
  }
  for (int row = 1; row <= kScreenRows; ++row) {
    for (int column = 1; column <= kScreenColumns; ++column) {
      const Cell& cell = drawn_[row - 1][column - 1];
      if (!repaintAll_ && cell == shown_[row - 1][column - 1]) continue;
      MoveTo(out, row, column);
      SendColours(out, cell);
      out += glyphs_[cell.glyph];
      // With autowrap off the cursor stays in column 80; not worth tracking.
      sentColumn_ = column < kScreenColumns ? column + 1 : 0;
    }
  }
  shown_ = drawn_;
  repaintAll_ = false;
  if (!out.empty()) WriteAll(options_.output, out);
}

void TerminalConsole::MoveTo(std::string& out, int row, int column) {
  if (row == sentRow_ && column == sentColumn_) return;
  if (row == sentRow_ && sentColumn_ != 0 && sentColumn_ < column) {
    const std::string forward = "\x1b[" + std::to_string(column - sentColumn_) + "C";
    // A short gap of unchanged cells in the colours at hand is cheaper sent again.
    std::string again;
    for (int gap = sentColumn_; gap < column && again.size() < forward.size(); ++gap) {
      const Cell& cell = drawn_[row - 1][gap - 1];
      if (cell.foreground != sentForeground_ || cell.background != sentBackground_) {
        again = forward;
        break;
      }
      again += glyphs_[cell.glyph];
    }
    out += again.size() < forward.size() ? again : forward;
  } else {
    out += "\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "H";
  }
  sentRow_ = row;
  sentColumn_ = column;
}

void TerminalConsole::SendColours(std::string& out, const Cell& cell) {
  std::string codes;
  if (cell.foreground != sentForeground_) codes = ForegroundCode(cell.foreground);
  if (cell.background != sentBackground_) {
    if (!codes.empty()) codes += ';';
    codes += BackgroundCode(cell.background);
  }
  if (codes.empty()) return;
  out += "\x1b[" + codes + "m";
  sentForeground_ = cell.foreground;
  sentBackground_ = cell.background;
}

std::optional<KeyText> TerminalConsole::WaitingKey() {
  return TakeKey();
}

// Hands the key reader what has come, waiting for the rest of a sequence as
// long as it asks.
std::optional<KeyText> TerminalConsole::TakeKey() {
  ReadWaitingInput();
  for (;;) {
    const KeyReader::Answer answer = keys_.Next(Clock::now());
    if (!answer.key.empty()) return answer.key;
    if (answer.waitFor.count() == 0) return std::nullopt;
    if (WaitForInput(static_cast<int>(answer.waitFor.count()), false)) ReadWaitingInput();
  }
}

// Reads what has arrived, without blocking; true when bytes came.
bool TerminalConsole::ReadWaitingInput() {
  pollfd in{options_.input, POLLIN, 0};
  if (poll(&in, 1, 0) <= 0 || in.revents == 0) return false;
  char buffer[4096];
  const ssize_t got = read(options_.input, buffer, sizeof buffer);
  if (got > 0) {
    keys_.Arrive(std::string_view(buffer, static_cast<std::size_t>(got)), Clock::now());
    return true;
  }
  if (got < 0 && (errno == EINTR || errno == EAGAIN)) return false;
  EndOnHangUp();
}

// Waits for input, or also for a signal's wake-up; true when input came.
bool TerminalConsole::WaitForInput(int milliseconds, bool wakeOnEvents) {
  std::array<pollfd, 2> fds{{{options_.input, POLLIN, 0}, {wakeRead_, POLLIN, 0}}};
  if (poll(fds.data(), wakeOnEvents ? 2 : 1, milliseconds) <= 0) return false;
  return fds[0].revents != 0;
}

void TerminalConsole::DrainWakePipe() {
  char buffer[64];
  while (read(wakeRead_, buffer, sizeof buffer) > 0) {
  }
}

void TerminalConsole::EndOnHangUp() {
  PutTerminalBack();
  std::exit(0);
}

bool MakePipe(int (&ends)[2]) {
  if (pipe(ends) != 0) return false;
  for (int end : ends) {
    fcntl(end, F_SETFL, fcntl(end, F_GETFL) | O_NONBLOCK);
    fcntl(end, F_SETFD, FD_CLOEXEC);
  }
  return true;
}

}  // namespace

bool StandardStreamsAreTerminals() {
  return isatty(STDIN_FILENO) == 1 && isatty(STDOUT_FILENO) == 1;
}

bool UserLocaleIsUtf8() {
  std::setlocale(LC_CTYPE, "");
  std::string codeset;
  for (const char* c = nl_langinfo(CODESET); *c != '\0'; ++c) {
    if (*c != '-') codeset += static_cast<char>(std::toupper(static_cast<unsigned char>(*c)));
  }
  return codeset == "UTF8";
}

std::unique_ptr<Console> OpenTerminal(const TerminalOptions& options, std::string& error) {
  if (terminalOpen) {
    error = "the terminal is already in use";
    return nullptr;
  }
  termios modes{};
  const bool isTerminal = isatty(options.input) == 1;
  if (isTerminal && tcgetattr(options.input, &modes) != 0) {
    error = std::string("cannot read the terminal's settings: ") + std::strerror(errno);
    return nullptr;
  }
  int wake[2];
  if (!MakePipe(wake)) {
    error = std::string("cannot make a pipe: ") + std::strerror(errno);
    return nullptr;
  }
  terminalInput = options.input;
  terminalOutput = options.output;
  inputIsTerminal = isTerminal;
  foundModes = modes;
  wakeWrite = wake[1];
  windowResized = 0;
  resumed = 0;
  static const bool registered = std::atexit(PutBackAtExit) == 0;
  (void)registered;
  InstallHandlers();
  if (!TakeModes()) {
    error = std::string("cannot set the terminal's modes: ") + std::strerror(errno);
    PutTerminalBack();
    RemoveHandlers();
    close(wake[0]);
    close(wake[1]);
    wakeWrite = -1;
    return nullptr;
  }
  terminalOpen = true;
  return std::make_unique<TerminalConsole>(options, wake[0]);
}

}  // namespace savedit
