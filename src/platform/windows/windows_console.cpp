// The Windows console: the Console that the program draws on under Windows.
//
// It draws on a screen buffer of its own, made active while the program runs,
// so that the user's console, with what it showed, comes back on every way
// out. It is a grid console (console/grid_console.h), which says when the runs
// of cells that changed are sent: each with one WriteConsoleOutputW, a repaint
// as one rectangle over a buffer blanked first. No VT sequence is written:
// each cell is its code page 437 glyph as a Unicode character, and the 16
// colours of the text palette are the console's own attributes (foreground,
// and background times 16). The cursor is hidden.
//
// Keys come from ReadConsoleInputW and are told by their virtual-key code
// (console_keys.h). The wait for a key is a wait on the input handle: a key,
// a control event or any other input ends it at once, and there is no
// polling. A buffer-size event tells the grid console that the window's
// content was lost; its size is also looked at on every poll, since not every
// console reports a resize. The too-small notice blanks the whole buffer
// before its line.
//
// Control events (Ctrl-C, Ctrl-Break, the window closed, logoff, shutdown)
// reach a handler on a thread of Windows' own; it only records the event and
// wakes the wait, and PollKey acts on it (control_events.h). After the console
// is given back, while the account is told, the handler goes on recording
// them, and the program ends with the status of the first one.
//
// The account goes to a console in UTF-16 and to a file or a pipe as UTF-8.
// A console that savedit has to itself closes with it: there it asks for a
// key after the account.
//
// The console is taken in one ordered chain (the control handler, the input
// mode, the user's screen buffer, a buffer of our own, ours made active) and
// given back in the reverse order, when the console is destroyed or a step of
// the set-up fails. Giving it back drops the keys not yet read, so that the
// rest of a paste never reaches the shell.
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console/console_keys.h"
#include "console/cp437.h"
#include "console/grid_console.h"
#include "platform/platform_console.h"
#include "platform/windows/control_events.h"
#include "platform/windows/windows_utf16.h"

namespace savedit {

namespace {

constexpr WORD Attributes(int foreground, int background) {
  return static_cast<WORD>((foreground & 15) | (background & 15) << 4);
}
constexpr WORD kNormalAttributes = Attributes(kNormalForeground, kNormalBackground);

// What the control handler shares with the program. It lives as long as the
// process, since Windows may call the handler at any moment, even while the
// console is being given back.
struct ControlState {
  std::atomic<bool> consoleTaken{false};
  std::atomic<bool> endHeld{false};         // from HoldEndRequests on, until the process ends
  std::atomic<int> exitStatus{0};           // of the first event that ends the program; 0: none
  std::atomic<bool> systemEndsSoon{false};  // an event came after which Windows ends the process
  HANDLE came = nullptr;                    // set when an event came: it ends the wait for a key
  HANDLE givenBack = nullptr;               // set once the console is the user's again
};
ControlState control;

BOOL WINAPI OnControlEvent(DWORD event) {
  const bool watched = control.consoleTaken.load() || control.endHeld.load();
  const ControlResponse response = RespondToControlEvent(event, watched);
  if (!response.handled) return FALSE;
  int none = 0;
  control.exitStatus.compare_exchange_strong(none, response.exitStatus);
  if (response.handlerWaits) control.systemEndsSoon = true;
  SetEvent(control.came);
  if (response.handlerWaits) {
    WaitForSingleObject(control.givenBack, INFINITE);
    // Returning would end the process here and now; main ends it instead,
    // with its status, once it has told what it wrote.
    Sleep(INFINITE);
  }
  return TRUE;
}

// The handler is registered once, for the life of the process: while the
// program does not watch, it leaves each event to the system's own handling.
bool WatchControlEvents() {
  static const bool registered = SetConsoleCtrlHandler(OnControlEvent, TRUE) != 0;
  return registered;
}

bool MakeControlEvents() {
  if (control.came == nullptr) control.came = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (control.givenBack == nullptr) control.givenBack = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  return control.came != nullptr && control.givenBack != nullptr;
}

std::string Failure(const char* what) {
  return std::string(what) + " (Windows error " + std::to_string(GetLastError()) + ")";
}

ConsoleKeyEvent FromRecord(const KEY_EVENT_RECORD& record) {
  return {.keyDown = record.bKeyDown != FALSE,
          .repeatCount = record.wRepeatCount,
          .virtualKeyCode = record.wVirtualKeyCode,
          .character = static_cast<char16_t>(record.uChar.UnicodeChar),
          .controlKeyState = record.dwControlKeyState};
}

std::vector<WCHAR> GlyphTable() {
  std::vector<WCHAR> glyphs(256);
  for (int byte = 0; byte < 256; ++byte) {
    // Every glyph of code page 437 lies below U+10000: one UTF-16 unit.
    glyphs[byte] = static_cast<WCHAR>(Cp437ToUnicode(static_cast<unsigned char>(byte)));
  }
  return glyphs;
}

// The set-up of the console, in its order; each stage is given back from the
// last one taken to the first.
enum Stage : int {
  kNothing,
  kHandler,        // the control handler
  kInputMode,      // key events only, no line editing, no echo
  kUserScreen,     // a handle on the user's screen buffer, to make it active again
  kOwnScreen,      // the screen buffer of our own, sized and with the cursor hidden
  kOwnScreenShown  // ours is the active one
};

// The Windows console under the grid console: its set-up and put-back, the
// cells of each frame and the keys from the console's input records.
class WindowsConsole final : public GridBackend {
 public:
  WindowsConsole() : glyphs_(GlyphTable()) {}
  ~WindowsConsole() override;
  WindowsConsole(const WindowsConsole&) = delete;
  WindowsConsole& operator=(const WindowsConsole&) = delete;

  bool Open(std::string& error);

  void Send(const Frame& frame) override;
  std::vector<KeyText> ReadInput() override;
  void WaitForInput(std::chrono::milliseconds longest) override;
  WindowNews Window() override;

 private:
  bool SetUpStage(Stage stage, std::string& error);
  void TearDownStage(Stage stage);
  void TearDown();

  void ShowNotice(const Frame& frame);
  void BringWindowToTheScreen();
  void BlankScreenBuffer();
  void SendRun(const ScreenGrid& grid, int row, int column, int width, int height);
  void WriteCells(SMALL_RECT at, int width, int height);

  const std::vector<WCHAR> glyphs_;
  Stage stage_ = kNothing;
  bool ownsControl_ = false;
  HANDLE input_ = INVALID_HANDLE_VALUE;
  DWORD foundInputMode_ = 0;
  HANDLE userScreen_ = INVALID_HANDLE_VALUE;
  HANDLE screen_ = INVALID_HANDLE_VALUE;
  std::string lost_;  // why the console is gone; empty while it is there

  SMALL_RECT window_{0, 0, -1, -1};  // the window over the buffer, as last looked at
  bool bufferResized_ = false;
  std::vector<CHAR_INFO> cells_;  // what one write sends
};

bool WindowsConsole::Open(std::string& error) {
  bool taken = false;
  if (!control.consoleTaken.compare_exchange_strong(taken, true)) {
    error = "the console is already in use";
    return false;
  }
  ownsControl_ = true;
  if (!MakeControlEvents()) {
    error = Failure("cannot make an event");
    return false;
  }
  control.exitStatus = 0;
  control.systemEndsSoon = false;
  ResetEvent(control.came);
  ResetEvent(control.givenBack);
  input_ = GetStdHandle(STD_INPUT_HANDLE);
  while (stage_ < kOwnScreenShown) {
    const auto next = static_cast<Stage>(stage_ + 1);
    if (!SetUpStage(next, error)) {
      TearDown();
      return false;
    }
    stage_ = next;
  }
  return true;
}

bool WindowsConsole::SetUpStage(Stage stage, std::string& error) {
  switch (stage) {
    case kHandler:
      if (WatchControlEvents()) return true;
      error = Failure("cannot watch for Ctrl-C");
      return false;
    case kInputMode: {
      if (!GetConsoleMode(input_, &foundInputMode_)) {
        error = Failure("cannot read the console's input mode");
        return false;
      }
      // Ctrl-C stays a control event (processed input); a resize is reported.
      DWORD mode =
          foundInputMode_ & ~static_cast<DWORD>(ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT |
                                                ENABLE_MOUSE_INPUT | ENABLE_VIRTUAL_TERMINAL_INPUT);
      mode |= ENABLE_PROCESSED_INPUT | ENABLE_WINDOW_INPUT;
      if (SetConsoleMode(input_, mode)) return true;
      error = Failure("cannot set the console's input mode");
      return false;
    }
    case kUserScreen:
      // The buffer the user sees now, whichever handle standard output holds.
      userScreen_ =
          CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                      nullptr, OPEN_EXISTING, 0, nullptr);
      if (userScreen_ != INVALID_HANDLE_VALUE) return true;
      error = Failure("cannot open the console's screen");
      return false;
    case kOwnScreen: {
      screen_ = CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE,
                                          FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                          CONSOLE_TEXTMODE_BUFFER, nullptr);
      if (screen_ == INVALID_HANDLE_VALUE) {
        error = Failure("cannot make a screen buffer");
        return false;
      }
      // As large as the window, and never smaller than the screen; a console
      // that refuses keeps its own size, which the window check then judges.
      CONSOLE_SCREEN_BUFFER_INFO info{};
      if (GetConsoleScreenBufferInfo(userScreen_, &info)) {
        const SHORT columns = info.srWindow.Right - info.srWindow.Left + 1;
        const SHORT rows = info.srWindow.Bottom - info.srWindow.Top + 1;
        SetConsoleScreenBufferSize(screen_, {std::max<SHORT>(columns, kScreenColumns),
                                             std::max<SHORT>(rows, kScreenRows)});
      }
      CONSOLE_CURSOR_INFO cursor{.dwSize = 25, .bVisible = FALSE};
      SetConsoleCursorInfo(screen_, &cursor);
      SetConsoleTextAttribute(screen_, kNormalAttributes);
      return true;
    }
    case kOwnScreenShown:
      if (SetConsoleActiveScreenBuffer(screen_)) return true;
      error = Failure("cannot show a screen buffer");
      return false;
    case kNothing:
      break;
  }
  return true;
}

void WindowsConsole::TearDownStage(Stage stage) {
  switch (stage) {
    case kOwnScreenShown:
      // Keys not read yet (the rest of a paste) would otherwise reach the shell.
      FlushConsoleInputBuffer(input_);
      SetConsoleActiveScreenBuffer(userScreen_);
      break;
    case kOwnScreen:
      CloseHandle(screen_);
      screen_ = INVALID_HANDLE_VALUE;
      break;
    case kUserScreen:
      CloseHandle(userScreen_);
      userScreen_ = INVALID_HANDLE_VALUE;
      break;
    case kInputMode:
      SetConsoleMode(input_, foundInputMode_);
      break;
    case kHandler:
      // The handler stays, and hands the events back once the console is
      // no longer taken (or goes on acting on them while the end is held).
      break;
    case kNothing:
      break;
  }
}

void WindowsConsole::TearDown() {
  while (stage_ > kNothing) {
    TearDownStage(stage_);
    stage_ = static_cast<Stage>(stage_ - 1);
  }
  if (!ownsControl_) return;
  ownsControl_ = false;
  control.consoleTaken = false;
  SetEvent(control.givenBack);
}

WindowsConsole::~WindowsConsole() {
  TearDown();
}

// What came between two polls, acted on here and not where it came: a
// control event ends the program only between two pieces of work.
std::vector<KeyText> WindowsConsole::ReadInput() {
  std::vector<KeyText> keys;
  for (;;) {
    DWORD count = 0;
    if (!GetNumberOfConsoleInputEvents(input_, &count)) {
      lost_ = Failure("cannot read the console");
      break;
    }
    if (count == 0) break;
    INPUT_RECORD records[64];
    DWORD got = 0;
    if (!ReadConsoleInputW(input_, records, std::min<DWORD>(count, 64), &got)) {
      lost_ = Failure("cannot read the console");
      break;
    }
    // Records that are no keys (focus, menu, mouse) are taken too, so that
    // the wait does not wake for them again.
    for (DWORD i = 0; i < got; ++i) {
      if (records[i].EventType == WINDOW_BUFFER_SIZE_EVENT) bufferResized_ = true;
      if (records[i].EventType != KEY_EVENT) continue;
      for (KeyText& key : TranslateKeyEvent(FromRecord(records[i].Event.KeyEvent))) {
        keys.push_back(std::move(key));
      }
    }
  }
  if (const int status = control.exitStatus.load(); status != 0) {
    throw ConsoleEnded("ended by a control event", status);
  }
  if (!lost_.empty()) throw ConsoleLost("the console is gone: " + lost_);
  return keys;
}

void WindowsConsole::WaitForInput(std::chrono::milliseconds longest) {
  if (!lost_.empty()) return;
  const HANDLE waitFor[] = {input_, control.came};
  WaitForMultipleObjects(2, waitFor, FALSE, static_cast<DWORD>(longest.count()));
}

// Looked at on every poll and during long work, not only on a buffer-size
// event: not every console reports a resize (Wine's does not).
WindowNews WindowsConsole::Window() {
  const bool resized = bufferResized_;
  bufferResized_ = false;
  CONSOLE_SCREEN_BUFFER_INFO info{};
  const bool known = GetConsoleScreenBufferInfo(screen_, &info) != 0;
  if (known) window_ = info.srWindow;
  return {{window_.Bottom - window_.Top + 1, window_.Right - window_.Left + 1}, known && resized};
}

// A console found gone is told at the next poll, not in the middle of the
// work.
void WindowsConsole::Send(const Frame& frame) {
  if (!lost_.empty()) return;
  if (!frame.notice.empty()) {
    ShowNotice(frame);
  } else if (frame.repaint) {
    BringWindowToTheScreen();
    BlankScreenBuffer();
    SendRun(frame.grid, 1, 1, kScreenColumns, kScreenRows);
  } else {
    for (const CellRun& run : frame.runs) SendRun(frame.grid, run.row, run.column, run.length, 1);
  }
}

// The notice at the top left of the window, wherever it stands over the buffer.
void WindowsConsole::ShowNotice(const Frame& frame) {
  BlankScreenBuffer();
  const auto width = static_cast<int>(frame.notice.size());
  cells_.assign(static_cast<std::size_t>(width), CHAR_INFO{});
  for (int i = 0; i < width; ++i) {
    cells_[i].Char.UnicodeChar = glyphs_[static_cast<unsigned char>(frame.notice[i])];
    cells_[i].Attributes = kNormalAttributes;
  }
  WriteCells({window_.Left, window_.Top, static_cast<SHORT>(window_.Left + width - 1), window_.Top},
             width, 1);
}

// A window larger than the buffer cannot be; one scrolled away from the
// screen is brought back to it.
void WindowsConsole::BringWindowToTheScreen() {
  if (window_.Left == 0 && window_.Top == 0) return;
  const SMALL_RECT origin{0, 0, static_cast<SHORT>(window_.Right - window_.Left),
                          static_cast<SHORT>(window_.Bottom - window_.Top)};
  if (SetConsoleWindowInfo(screen_, TRUE, &origin)) window_ = origin;
}

// Every cell of the buffer, also those beyond the screen in a larger window,
// blank in the normal colours rather than the console's own.
void WindowsConsole::BlankScreenBuffer() {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!GetConsoleScreenBufferInfo(screen_, &info)) return;
  const DWORD cells = static_cast<DWORD>(info.dwSize.X) * static_cast<DWORD>(info.dwSize.Y);
  DWORD written = 0;
  FillConsoleOutputCharacterW(screen_, L' ', cells, {0, 0}, &written);
  FillConsoleOutputAttribute(screen_, kNormalAttributes, cells, {0, 0}, &written);
}

// One rectangle of the grid, each from 1.
void WindowsConsole::SendRun(const ScreenGrid& grid, int row, int column, int width, int height) {
  cells_.resize(static_cast<std::size_t>(width * height));
  for (int r = 0; r < height; ++r) {
    for (int c = 0; c < width; ++c) {
      const Cell& cell = grid.At(row + r, column + c);
      CHAR_INFO& out = cells_[static_cast<std::size_t>(r * width + c)];
      out.Char.UnicodeChar = glyphs_[cell.glyph];
      out.Attributes = Attributes(cell.foreground, cell.background);
    }
  }
  WriteCells({static_cast<SHORT>(column - 1), static_cast<SHORT>(row - 1),
              static_cast<SHORT>(column - 1 + width - 1), static_cast<SHORT>(row - 1 + height - 1)},
             width, height);
}

void WindowsConsole::WriteCells(SMALL_RECT at, int width, int height) {
  if (!lost_.empty()) return;
  if (!WriteConsoleOutputW(screen_, cells_.data(),
                           {static_cast<SHORT>(width), static_cast<SHORT>(height)}, {0, 0}, &at)) {
    lost_ = Failure("cannot write to the console");
  }
}

constexpr std::string_view kCloseWindowPrompt = "Press any key to close this window.";

bool IsConsole(HANDLE handle) {
  DWORD mode = 0;
  return GetConsoleMode(handle, &mode) != 0;
}

// 0 when the program has no console.
DWORD ConsoleProcessCount() {
  DWORD processes[2];
  return GetConsoleProcessList(processes, 2);
}

void WriteToConsole(HANDLE console, std::wstring_view text) {
  while (!text.empty()) {
    DWORD written = 0;
    const auto units = static_cast<DWORD>(std::min<std::size_t>(text.size(), 1 << 14));
    if (!WriteConsoleW(console, text.data(), units, &written, nullptr) || written == 0) return;
    text.remove_prefix(written);
  }
}

void WriteBytes(HANDLE output, std::string_view bytes) {
  while (!bytes.empty()) {
    DWORD written = 0;
    const auto count = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1 << 16));
    if (!WriteFile(output, bytes.data(), count, &written, nullptr) || written == 0) return;
    bytes.remove_prefix(written);
  }
}

// Each line ended as Windows' text files end theirs, as the C runtime's
// standard output did.
std::string WithWindowsLineEnds(std::string_view text) {
  std::string ended;
  for (const char c : text) {
    if (c == '\n') ended += '\r';
    ended += c;
  }
  return ended;
}

// A console is written in UTF-16: bytes it would read in its own code page,
// and a name in another script would come out garbled. A file or a pipe gets
// the UTF-8 bytes. An output that is gone fails the write, which is then
// given up.
void WriteOut(HANDLE output, std::string_view text) {
  if (IsConsole(output)) {
    WriteToConsole(output, Utf16FromUtf8(text));
  } else {
    WriteBytes(output, WithWindowsLineEnds(text));
  }
}

// Until a key is pressed (a key as the screens read keys: not a release, nor
// Shift alone), a control event comes, or the console cannot be read.
void WaitForKeyPress(HANDLE input) {
  const HANDLE waitFor[] = {input, control.came};
  while (WaitForMultipleObjects(2, waitFor, FALSE, INFINITE) == WAIT_OBJECT_0) {
    INPUT_RECORD record{};
    DWORD got = 0;
    if (!ReadConsoleInputW(input, &record, 1, &got) || got == 0) return;
    if (record.EventType == KEY_EVENT &&
        !TranslateKeyEvent(FromRecord(record.Event.KeyEvent)).empty()) {
      return;
    }
  }
}

}  // namespace

bool StandardStreamsAreConsoles() {
  DWORD mode = 0;
  return GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &mode) != 0 &&
         GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode) != 0;
}

std::unique_ptr<Console> OpenPlatformConsole(std::string& error) {
  auto console = std::make_unique<WindowsConsole>();
  if (!console->Open(error)) return nullptr;
  return std::make_unique<GridConsole>(std::move(console));
}

// From here on a control event is recorded as while the console was taken,
// and EndProgram ends with its status; the system's own handling would end
// the program at once, before the account is told.
void HoldEndRequests() {
  control.endHeld = true;
  MakeControlEvents();
  WatchControlEvents();
}

void TellAccount(std::string_view lines) {
  const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
  // Only what comes from here on ends the wait: keys typed before the prompt
  // shows, and the event that ended the editor.
  if (control.came != nullptr) ResetEvent(control.came);
  const bool holds =
      HoldsWindowForAccount(ConsoleProcessCount(), lines.empty(), control.systemEndsSoon.load()) &&
      IsConsole(input);
  if (holds) FlushConsoleInputBuffer(input);
  WriteOut(output, lines);
  if (!holds) return;
  WriteOut(output, kCloseWindowPrompt);
  WaitForKeyPress(input);
  WriteOut(output, "\n");
}

// The first control event that asked for the end gives the status.
int EndProgram(int status, int /*signalNumber*/) {
  const int asked = control.exitStatus.load();
  return asked != 0 ? asked : status;
}

}  // namespace savedit
