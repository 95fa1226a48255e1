#include "platform/posix/terminal.h"

#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "console/cp437.h"
#include "console/grid_console.h"
#include "console/key_reader.h"
#include "platform/posix/posix_signals.h"

namespace savedit {

namespace {

using Clock = std::chrono::steady_clock;

// The longest a put-back waits in the main loop for a terminal that does not
// take its bytes: a slow terminal gets its screen back, a stalled one does not
// hold up the end of the program.
constexpr auto kPutBackWait = std::chrono::milliseconds(250);
// How often the account, waiting for a terminal that does not take it, looks
// whether the program has been asked to end.
constexpr int kAccountLookMs = 50;

// The alternate screen, autowrap off, the cursor hidden, and xterm's Alt keys
// sent as ESC and the key (its setting saved first) rather than as accented
// letters, which in the main menu would end the program.
constexpr std::string_view kSetUp = "\x1b[?1049h\x1b[?7l\x1b[?25l\x1b[?1036s\x1b[?1036h";
constexpr std::string_view kRestore = "\x1b[?1036r\x1b[0m\x1b[?25h\x1b[?7h\x1b[?1049l";
constexpr std::string_view kClearAll = "\x1b[0m\x1b[H\x1b[2J";

// The set-up of the terminal, in its order; each stage rests on those before
// it, and the terminal is given back from the last stage taken to the first.
enum Stage : int {
  kNothing,
  kOwnOutput,  // the program's own open of the terminal, which it writes
  kWakePipe,   // the self-pipe by which a signal ends the wait for a key
  kHandlers,   // the signal handlers, recording into the session
  kRawModes,   // the input's raw mode
  kScreen,     // the screen's modes; given back, it also discards unread keys
};

// How long a write may wait for a terminal that does not take its bytes.
enum class Patience {
  kUntilWritten,  // a frame: until it is all written, or a terminating signal came
  kBriefly,       // a put-back from the main loop: kPutBackWait at most
  kNotAtAll,      // a put-back in a signal handler or at exit(): what it takes at once
};

// A signal the terminal took over, with what it had before.
struct TakenSignal {
  int number = 0;
  struct sigaction previous {};
};

// All there is of the terminal's life: what was found, how far it has been
// taken, and what the signal handlers recorded for PollKey to act on. Only
// what a handler may touch is touched there, and only with calls that are
// safe in a handler.
struct TerminalSession {
  int input = -1;
  int given = -1;   // the output as the program was given it, shared with the shell
  int output = -1;  // the program's own open of that terminal, non-blocking
  bool inputIsTerminal = false;
  termios foundModes{};
  int wakeRead = -1;
  int wakeWrite = -1;
  std::vector<TakenSignal> taken;  // filled before the first handler is set
  volatile sig_atomic_t stage = kNothing;
  volatile sig_atomic_t suspendAsked = 0;
  volatile sig_atomic_t resumed = 0;
  volatile sig_atomic_t windowResized = 0;
};

// The session of the one terminal console, for the signal handlers and exit().
std::atomic<TerminalSession*> activeSession{nullptr};
static_assert(std::atomic<TerminalSession*>::is_always_lock_free);

void DrainWakePipe(const TerminalSession& session) {
  char buffer[64];
  while (read(session.wakeRead, buffer, sizeof buffer) > 0) {
  }
}

// Until the output takes bytes again; false when the patience ran out.
bool WaitUntilWritable(TerminalSession& session, Patience patience, Clock::time_point deadline) {
  for (;;) {
    if (patience == Patience::kUntilWritten && EndRequest() != 0) return false;
    int timeout = -1;
    if (patience == Patience::kBriefly) {
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
      if (left.count() <= 0) return false;
      timeout = static_cast<int>(left.count());
    }
    // The wake-up pipe ends the wait when a signal comes; what the signal
    // asks for stays recorded in the session.
    std::array<pollfd, 2> fds{{{session.output, POLLOUT, 0}, {session.wakeRead, POLLIN, 0}}};
    if (poll(fds.data(), fds.size(), timeout) < 0 && errno != EINTR) return false;
    if (fds[1].revents != 0) DrainWakePipe(session);
    if (fds[0].revents != 0) return true;  // writable, or an error the write will tell
  }
}

// Writes without ever blocking in write(), through the program's own open of
// the terminal: no flag of the shell's is ever changed, so a program killed
// in the middle leaves the shell's terminal as it was. 0 when written or
// given up, else the errno of a terminal that is gone. Safe in a signal
// handler with Patience::kNotAtAll.
int WriteToTerminal(TerminalSession& session, std::string_view bytes, Patience patience) {
  const Clock::time_point deadline =
      patience == Patience::kBriefly ? Clock::now() + kPutBackWait : Clock::time_point::max();
  int failure = 0;
  while (!bytes.empty()) {
    const ssize_t written = write(session.output, bytes.data(), bytes.size());
    if (written > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(written));
      continue;
    }
    if (written < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
      failure = errno;
      break;
    }
    if (patience == Patience::kNotAtAll || !WaitUntilWritable(session, patience, deadline)) break;
  }
  return failure;
}

void Wake(const TerminalSession& session) {
  const char byte = 0;
  if (write(session.wakeWrite, &byte, 1) < 0) return;  // the pipe is full: a wake is pending anyway
}

// The handlers of the ends and the news only record what came, and wake the
// wait for a key, where PollKey acts on it.
void RecordEnd(int signalNumber) {
  const int savedErrno = errno;
  RecordEndRequest(signalNumber);
  if (TerminalSession* session = activeSession.load()) Wake(*session);
  errno = savedErrno;
}

void RecordNews(volatile sig_atomic_t TerminalSession::*news) {
  const int savedErrno = errno;
  if (TerminalSession* session = activeSession.load()) {
    session->*news = 1;
    Wake(*session);
  }
  errno = savedErrno;
}

void RecordSuspend(int) {
  RecordNews(&TerminalSession::suspendAsked);
}

void RecordResume(int) {
  RecordNews(&TerminalSession::resumed);
}

void RecordResize(int) {
  RecordNews(&TerminalSession::windowResized);
}

void PutBackAndCrash(int signalNumber);

using Handler = void (*)(int);

Handler HandlerFor(SignalCourse course) {
  switch (course) {
    case SignalCourse::kIgnore:
      return SIG_IGN;
    case SignalCourse::kEnd:
      return RecordEnd;
    case SignalCourse::kCrash:
      return PutBackAndCrash;
    case SignalCourse::kSuspend:
      return RecordSuspend;
    case SignalCourse::kResume:
      return RecordResume;
    case SignalCourse::kResize:
      return RecordResize;
  }
  return SIG_DFL;
}

// No signal makes the program's own calls fail (a save's writes above all):
// the waits in poll() end anyway, and the wake-up pipe tells them why.
void SetAction(int signalNumber, Handler handler) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(signalNumber, &action, nullptr);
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

void TearDown(TerminalSession& session, Stage to, Patience patience);
void PutBackAtExit();

// The room for every signal is made first, so that a crash handler reading
// the list meanwhile never finds it moved.
void InstallHandlers(TerminalSession& session) {
  static const bool registered = std::atexit(PutBackAtExit) == 0;
  (void)registered;
  ForgetEndRequest();
  session.taken.clear();
  session.taken.reserve(SignalTable().size());
  for (const SignalRule& rule : SignalTable()) {
    struct sigaction previous {};
    if (sigaction(rule.number, nullptr, &previous) != 0) continue;
    // A signal that was ignored when the program started stays ignored, as
    // the user or the shell asked; a resume and a window change are only news.
    const bool news = rule.course == SignalCourse::kResume || rule.course == SignalCourse::kResize;
    if (!news && previous.sa_handler == SIG_IGN) continue;
    session.taken.push_back({rule.number, previous});
    SetAction(rule.number, HandlerFor(rule.course));
  }
}

void RemoveHandlers(const TerminalSession& session) {
  for (const TakenSignal& signal : session.taken) {
    sigaction(signal.number, &signal.previous, nullptr);
  }
}

// The terminal that fd is, opened anew for the program alone and
// non-blocking: through its name, or through /dev/tty when it is the
// process's controlling terminal. -1, with errno telling why, when it cannot
// be.
int OpenTerminalAnew(int fd) {
  constexpr int kFlags = O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  struct stat shown {};
  if (fstat(fd, &shown) != 0) return -1;
  const char* name = ttyname(fd);
  const int own = name != nullptr ? open(name, kFlags) : -1;
  int failure = errno;
  struct stat opened {};
  if (own >= 0 && fstat(own, &opened) == 0 && opened.st_rdev == shown.st_rdev) return own;
  if (own >= 0) {
    close(own);
    failure = ENODEV;  // the name now stands for another device
  }
  if (tcgetpgrp(fd) != -1) return open("/dev/tty", kFlags);
  errno = failure;
  return -1;
}

bool MakeWakePipe(TerminalSession& session) {
  int ends[2];
  if (pipe(ends) != 0) return false;
  for (int end : ends) {
    fcntl(end, F_SETFL, fcntl(end, F_GETFL) | O_NONBLOCK);
    fcntl(end, F_SETFD, FD_CLOEXEC);
  }
  session.wakeRead = ends[0];
  session.wakeWrite = ends[1];
  return true;
}

// One step of the set-up; false, with error telling why, when it failed.
bool SetUpStage(TerminalSession& session, Stage stage, std::string& error) {
  switch (stage) {
    case kOwnOutput:
      session.output = OpenTerminalAnew(session.given);
      if (session.output >= 0) return true;
      error = std::string("cannot open the terminal: ") + std::strerror(errno);
      return false;
    case kWakePipe:
      if (MakeWakePipe(session)) return true;
      error = std::string("cannot make a pipe: ") + std::strerror(errno);
      return false;
    case kHandlers:
      InstallHandlers(session);
      return true;
    case kRawModes: {
      const termios raw = RawModes(session.foundModes);
      if (!session.inputIsTerminal || tcsetattr(session.input, TCSANOW, &raw) == 0) return true;
      error = std::string("cannot set the terminal's modes: ") + std::strerror(errno);
      return false;
    }
    case kScreen: {
      const int failure = WriteToTerminal(session, kSetUp, Patience::kUntilWritten);
      if (failure == 0) return true;
      error = std::string("cannot write to the terminal: ") + std::strerror(failure);
      return false;
    }
    case kNothing:
      break;
  }
  return true;
}

// One step of the put-back. Safe in a signal handler for the raw modes and
// the screen with Patience::kNotAtAll.
void TearDownStage(TerminalSession& session, Stage stage, Patience patience) {
  switch (stage) {
    case kScreen:
      // Keys not read yet (the rest of a paste) would otherwise run in the
      // shell; dropped before the shell's screen is back, so that none typed
      // after it is lost.
      if (session.inputIsTerminal) tcflush(session.input, TCIFLUSH);
      WriteToTerminal(session, kRestore, patience);
      break;
    case kRawModes:
      if (session.inputIsTerminal) tcsetattr(session.input, TCSANOW, &session.foundModes);
      break;
    case kHandlers:
      RemoveHandlers(session);
      break;
    case kWakePipe:
      close(session.wakeRead);
      close(session.wakeWrite);
      session.wakeRead = session.wakeWrite = -1;
      break;
    case kOwnOutput:
      close(session.output);
      session.output = -1;
      break;
    case kNothing:
      break;
  }
}

// Each stage is counted before it is taken and after it is given back, so
// that a put-back in a signal handler meanwhile gives back no more than was
// taken, and nothing twice. A failure half-way gives back all there was.
bool SetUp(TerminalSession& session, Stage to, std::string& error) {
  while (session.stage < to) {
    const auto next = static_cast<Stage>(session.stage + 1);
    session.stage = next;
    if (!SetUpStage(session, next, error)) {
      session.stage = next - 1;
      TearDown(session, kNothing, Patience::kBriefly);
      return false;
    }
  }
  return true;
}

void TearDown(TerminalSession& session, Stage to, Patience patience) {
  while (session.stage > to) {
    const auto stage = static_cast<Stage>(session.stage);
    session.stage = stage - 1;
    TearDownStage(session, stage, patience);
  }
}

// A crash cannot wait for the next poll: the terminal is put back on the
// spot, and the signal then gets the action it had before the terminal was
// taken, which ends the program.
void PutBackAndCrash(int signalNumber) {
  struct sigaction before {};
  before.sa_handler = SIG_DFL;
  sigemptyset(&before.sa_mask);
  if (TerminalSession* session = activeSession.load()) {
    TearDown(*session, kHandlers, Patience::kNotAtAll);
    for (const TakenSignal& signal : session->taken) {
      if (signal.number == signalNumber) before = signal.previous;
    }
  }
  sigaction(signalNumber, &before, nullptr);
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, signalNumber);
  sigprocmask(SIG_UNBLOCK, &signals, nullptr);
  raise(signalNumber);
}

void PutBackAtExit() {
  if (TerminalSession* session = activeSession.load()) {
    TearDown(*session, kHandlers, Patience::kNotAtAll);
  }
}

// Until all is written or the output is gone. Once the program has been
// asked to end, a terminal that takes nothing for kPutBackWait is given up,
// so that the program still ends soon when its terminal has stopped reading.
void WriteAccount(int fd, std::string_view bytes) {
  std::optional<Clock::time_point> giveUp;
  while (!bytes.empty()) {
    const ssize_t written = write(fd, bytes.data(), bytes.size());
    if (written > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(written));
      continue;
    }
    if (written < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) return;
    if (!giveUp && EndAsked()) giveUp = Clock::now() + kPutBackWait;
    if (giveUp && Clock::now() >= *giveUp) return;
    pollfd out{fd, POLLOUT, 0};
    poll(&out, 1, kAccountLookMs);
  }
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

// The window's size as the terminal reports it; 0 when it does not know.
WindowSize ReadWindowSize(int fd) {
  winsize size{};
  if (ioctl(fd, TIOCGWINSZ, &size) != 0) return {};
  return {size.ws_row, size.ws_col};
}

// The terminal under the grid console: its set-up and put-back, its signals,
// the bytes of each frame and the keys from the bytes typed.
class TerminalBackend final : public GridBackend {
 public:
  explicit TerminalBackend(const TerminalOptions& options);
  ~TerminalBackend() override;
  TerminalBackend(const TerminalBackend&) = delete;
  TerminalBackend& operator=(const TerminalBackend&) = delete;

  // Takes the terminal; on failure all is given back and error says why.
  bool Open(std::string& error);

  void Send(const Frame& frame) override;
  std::vector<KeyText> ReadInput() override;
  void WaitForInput(std::chrono::milliseconds longest) override;
  WindowNews Window() override;

 private:
  bool SignalsRecorded() const;
  [[noreturn]] void EndBySignal(int signalNumber);
  void Suspend();
  void TakeTerminalAgainIfResumed();
  void TakeTerminalAgain();

  void SendNotice(const Frame& frame);
  void ForgetWhatWasSent();
  void MoveTo(std::string& out, const ScreenGrid& grid, int row, int column);
  void SendColours(std::string& out, const Cell& cell);
  void Write(std::string_view bytes);

  std::vector<KeyText> ArrivedKeys();
  void ReadWaitingInput();
  bool PollInput(int milliseconds, bool wakeOnSignals);
  [[noreturn]] void EndAsLost(const std::string& why);

  const TerminalOptions options_;
  const std::array<std::string, 256> glyphs_;
  TerminalSession session_;
  bool ownsSession_ = false;
  std::string lost_;  // why the terminal is gone; empty while it is there

  // Where the terminal's cursor stands and which colours it has; 0 and -1
  // when not known.
  int sentRow_ = 0;
  int sentColumn_ = 0;
  int sentForeground_ = -1;
  int sentBackground_ = -1;

  KeyReader keys_;
};

TerminalBackend::TerminalBackend(const TerminalOptions& options)
    : options_(options), glyphs_(GlyphTable(options.utf8)) {
  session_.input = options.input;
  session_.given = options.output;
}

bool TerminalBackend::Open(std::string& error) {
  TerminalSession* none = nullptr;
  if (!activeSession.compare_exchange_strong(none, &session_)) {
    error = "the terminal is already in use";
    return false;
  }
  ownsSession_ = true;
  session_.inputIsTerminal = isatty(session_.input) == 1;
  if (session_.inputIsTerminal && tcgetattr(session_.input, &session_.foundModes) != 0) {
    error = std::string("cannot read the terminal's settings: ") + std::strerror(errno);
    return false;
  }
  return SetUp(session_, kScreen, error);
}

// A request to end that came after the last poll stays recorded, for
// EndProgram to end the program by once the account is told.
TerminalBackend::~TerminalBackend() {
  if (!ownsSession_) return;
  TearDown(session_, kNothing, Patience::kBriefly);
  activeSession = nullptr;
}

// The work the signal handlers recorded, here and not in the handlers: what
// the program does between two polls (a save) is never cut, and the terminal
// is never put back in the middle of a frame.
std::vector<KeyText> TerminalBackend::ReadInput() {
  DrainWakePipe(session_);
  if (const int asked = EndRequest()) EndBySignal(asked);
  if (session_.suspendAsked != 0) Suspend();
  TakeTerminalAgainIfResumed();
  if (!lost_.empty()) EndAsLost(lost_);
  return ArrivedKeys();
}

void TerminalBackend::WaitForInput(std::chrono::milliseconds longest) {
  if (!SignalsRecorded()) PollInput(static_cast<int>(longest.count()), true);
}

// Also during long work, so that its progress shows on a screen set up again.
WindowNews TerminalBackend::Window() {
  TakeTerminalAgainIfResumed();
  const bool resized = session_.windowResized != 0;
  session_.windowResized = 0;
  return {ReadWindowSize(session_.output), resized};
}

bool TerminalBackend::SignalsRecorded() const {
  return EndRequest() != 0 || session_.suspendAsked != 0 || session_.resumed != 0 ||
         session_.windowResized != 0;
}

// main puts the terminal back, tells the account, and EndProgram ends the
// program by the signal, so that the shell sees 128 and its number.
void TerminalBackend::EndBySignal(int signalNumber) {
  throw ConsoleEnded("ended by signal " + std::to_string(signalNumber), 128 + signalNumber,
                     signalNumber);
}

void TerminalBackend::Suspend() {
  session_.suspendAsked = 0;
  TearDown(session_, kHandlers, Patience::kBriefly);
  RaiseWithDefaultAction(SIGTSTP);  // stops here until SIGCONT
  SetAction(SIGTSTP, RecordSuspend);
  // Also when the stop was refused (an orphaned process group): the terminal
  // has been put back and must be taken again.
  session_.resumed = 1;
}

// A terminal taken again shows nothing of the screen: it is news of a window
// whose content was lost.
void TerminalBackend::TakeTerminalAgainIfResumed() {
  if (session_.resumed == 0) return;
  session_.resumed = 0;
  TakeTerminalAgain();
  session_.windowResized = 1;
}

// After a stop the shell may have changed the modes: they are set up again
// over whatever is there, whether the program stopped itself or was stopped.
void TerminalBackend::TakeTerminalAgain() {
  if (session_.stage > kHandlers) session_.stage = kHandlers;
  std::string error;
  if (!SetUp(session_, kScreen, error)) lost_ = error;
}

void TerminalBackend::Send(const Frame& frame) {
  if (!frame.notice.empty()) {
    SendNotice(frame);
    return;
  }
  std::string out;
  if (frame.repaint) {
    out = kClearAll;
    ForgetWhatWasSent();
  }
  for (const CellRun& run : frame.runs) {
    MoveTo(out, frame.grid, run.row, run.column);
    for (int column = run.column; column < run.column + run.length; ++column) {
      const Cell& cell = frame.grid.At(run.row, column);
      SendColours(out, cell);
      out += glyphs_[cell.glyph];
      // With autowrap off the cursor stays in column 80; not worth tracking.
      sentColumn_ = column < kScreenColumns ? column + 1 : 0;
    }
  }
  if (!out.empty()) Write(out);
}

// Blanks in the normal colours over every cell of the window, then the notice:
// erasing alone would leave the terminal's own colours on the terminals that
// do not erase in the current background.
void TerminalBackend::SendNotice(const Frame& frame) {
  std::string out = "\x1b[0;" + ForegroundCode(kNormalForeground) + ";" +
                    BackgroundCode(kNormalBackground) + "m\x1b[2J";
  const std::string blanks(static_cast<std::size_t>(frame.noticeArea.columns), ' ');
  for (int row = 1; row <= frame.noticeArea.rows; ++row) {
    out += "\x1b[" + std::to_string(row) + ";1H" + blanks;
  }
  out += "\x1b[1;1H";
  out += frame.notice;
  Write(out);
  ForgetWhatWasSent();
}

void TerminalBackend::ForgetWhatWasSent() {
  sentRow_ = sentColumn_ = 0;
  sentForeground_ = sentBackground_ = -1;
}

void TerminalBackend::MoveTo(std::string& out, const ScreenGrid& grid, int row, int column) {
  if (row == sentRow_ && column == sentColumn_) return;
  if (row == sentRow_ && sentColumn_ != 0 && sentColumn_ < column) {
    const std::string forward = "\x1b[" + std::to_string(column - sentColumn_) + "C";
    // A short gap of unchanged cells in the colours at hand is cheaper sent again.
    std::string again;
    for (int gap = sentColumn_; gap < column && again.size() < forward.size(); ++gap) {
      const Cell& cell = grid.At(row, gap);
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

void TerminalBackend::SendColours(std::string& out, const Cell& cell) {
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

// One write; a terminal found gone is told at the next poll, not in the
// middle of the work.
void TerminalBackend::Write(std::string_view bytes) {
  if (!lost_.empty() || session_.stage < kScreen) return;
  const int failure = WriteToTerminal(session_, bytes, Patience::kUntilWritten);
  if (failure != 0) lost_ = std::strerror(failure);
}

// Hands the key reader what has come, waiting for the rest of a sequence as
// long as it asks.
std::vector<KeyText> TerminalBackend::ArrivedKeys() {
  ReadWaitingInput();
  std::vector<KeyText> keys;
  for (;;) {
    KeyReader::Answer answer = keys_.Next(Clock::now());
    if (!answer.key.empty()) {
      keys.push_back(std::move(answer.key));
      continue;
    }
    if (answer.waitFor.count() == 0) return keys;
    if (PollInput(static_cast<int>(answer.waitFor.count()), false)) ReadWaitingInput();
  }
}

// Reads what has arrived, without blocking.
void TerminalBackend::ReadWaitingInput() {
  pollfd in{options_.input, POLLIN, 0};
  if (poll(&in, 1, 0) <= 0 || in.revents == 0) return;
  char buffer[4096];
  const ssize_t got = read(options_.input, buffer, sizeof buffer);
  if (got > 0) keys_.Arrive(std::string_view(buffer, static_cast<std::size_t>(got)), Clock::now());
  if (got == 0) EndAsLost("end of input");
  if (got < 0 && errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK) {
    EndAsLost(std::strerror(errno));
  }
}

// Waits for input, or also for a signal's wake-up; true when input came.
bool TerminalBackend::PollInput(int milliseconds, bool wakeOnSignals) {
  std::array<pollfd, 2> fds{{{options_.input, POLLIN, 0}, {session_.wakeRead, POLLIN, 0}}};
  if (poll(fds.data(), wakeOnSignals ? 2 : 1, milliseconds) <= 0) return false;
  return fds[0].revents != 0;
}

// A hang-up also sends SIGHUP, which may come first: then the program ends
// by it, as it would have a moment later.
void TerminalBackend::EndAsLost(const std::string& why) {
  if (const int asked = EndRequest()) EndBySignal(asked);
  throw TerminalLost("the terminal is gone: " + why);
}

}  // namespace

bool StandardStreamsAreConsoles() {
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
  auto terminal = std::make_unique<TerminalBackend>(options);
  if (!terminal->Open(error)) return nullptr;
  return std::make_unique<GridConsole>(std::move(terminal),
                                       std::chrono::milliseconds(options.idleWaitMs));
}

std::unique_ptr<Console> OpenPlatformConsole(std::string& error) {
  return OpenTerminal({.utf8 = UserLocaleIsUtf8()}, error);
}

// On a terminal, through an open of its own, as the screen was: never a
// wait without end, and no flag of the shell's changed.
void TellAccount(std::string_view lines) {
  const int own = isatty(STDOUT_FILENO) == 1 ? OpenTerminalAnew(STDOUT_FILENO) : -1;
  WriteAccount(own >= 0 ? own : STDOUT_FILENO, lines);
  if (own >= 0) close(own);
}

}  // namespace savedit
