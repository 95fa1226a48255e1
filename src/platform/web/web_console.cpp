// The browser's console: the page's #screen is the screen and the page's keys
// are the keyboard (the page's side is web/page.js).
//
// The window is always 80x25: the page draws 25 rows of 80 cells and scales
// them to the window. A frame goes to the page in one call, the cells from
// the first changed one to the last, each as its glyph's code point and its
// colours, so that a screen whose every other cell changed costs one call,
// not one for each run. Keys are the browser's keyCode, which is Windows'
// virtual-key code, with the character the key types and the modifiers held,
// translated as the Windows console's keys are (console_keys.h). Waiting for
// a key yields to the browser (ASYNCIFY): the wait ends when the page queues
// a key, or after the idle wait, and the page does nothing in between.
//
// The program ends by exit, since under ASYNCIFY a return from main after a
// wait goes nowhere; the page then shows the account and offers to start
// again. Nothing asks the program to end from outside: leaving the page ends
// it as closing the window does.
#include <emscripten.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <vector>

#include "console/console_keys.h"
#include "console/cp437.h"
#include "console/screen_grid.h"
#include "platform/platform_console.h"

namespace savedit {

// clang-format off
EM_JS(void, web_draw, (int first, const std::uint32_t* cells, int count), {
  Module.saveditPage.draw(first, HEAPU32.subarray(cells >> 2, (cells >> 2) + count));
});
// A key the page queued as three numbers (keyCode, character, modifiers), or 0.
EM_JS(int, web_take_key, (std::uint32_t* key), {
  var next = Module.saveditPage.takeKey();
  if (!next) return 0;
  HEAPU32.set(next, key >> 2);
  return 1;
});
EM_ASYNC_JS(void, web_wait_for_key, (int milliseconds), {
  await Module.saveditPage.waitForKey(milliseconds);
});
EM_JS(void, web_tell_account, (const char* lines), {
  Module.saveditPage.account(UTF8ToString(lines));
});
// clang-format on

namespace {

using Clock = std::chrono::steady_clock;

constexpr auto kFlushInterval = std::chrono::milliseconds(50);
constexpr int kIdleWaitMs = 1000;

// A cell as the page takes it: the glyph's code point (all of code page 437
// lies below U+10000), the foreground and the background.
std::uint32_t PageCell(const Cell& cell) {
  return static_cast<std::uint32_t>(Cp437ToUnicode(cell.glyph)) |
         static_cast<std::uint32_t>(cell.foreground & 15) << 16 |
         static_cast<std::uint32_t>(cell.background & 15) << 20;
}

// The page's screen and keys: what a console backend gives.
class PageScreen {
 public:
  // The cells from the first run's start to the last run's end, in one call.
  void Send(const ScreenGrid& grid, const std::vector<CellRun>& runs) {
    if (runs.empty()) return;
    const auto index = [](int row, int column) { return (row - 1) * kScreenColumns + column - 1; };
    const int first = index(runs.front().row, runs.front().column);
    const int end = index(runs.back().row, runs.back().column) + runs.back().length;
    cells_.clear();
    for (int at = first; at < end; ++at) {
      cells_.push_back(PageCell(grid.At(at / kScreenColumns + 1, at % kScreenColumns + 1)));
    }
    web_draw(first, cells_.data(), static_cast<int>(cells_.size()));
  }

  std::vector<KeyText> ReadInput() {
    std::vector<KeyText> keys;
    std::uint32_t key[3];
    while (web_take_key(key) != 0) {
      const ConsoleKeyEvent event{.keyDown = true,
                                  .repeatCount = 1,
                                  .virtualKeyCode = static_cast<std::uint16_t>(key[0]),
                                  .character = static_cast<char16_t>(key[1]),
                                  .controlKeyState = key[2]};
      for (KeyText& each : TranslateKeyEvent(event)) keys.push_back(std::move(each));
    }
    return keys;
  }

  void WaitForInput(int milliseconds) { web_wait_for_key(milliseconds); }

 private:
  std::vector<std::uint32_t> cells_;
};

// The screens' console over the page: the two grids, shown when the program
// waits for a key, at Flush, and every 50 ms of long work.
class WebConsole final : public Console {
 public:
  WebConsole() { flushDue_ = Clock::now() + kFlushInterval; }
  // The last screen stays on the page when the program has ended.
  ~WebConsole() override { Flush(); }
  WebConsole(const WebConsole&) = delete;
  WebConsole& operator=(const WebConsole&) = delete;

  void ClearScreen() override {
    grid_.Clear();
    FlushIfDue();
  }
  void SetTextColours(int foreground, int background) override {
    grid_.SetColours(foreground, background);
  }
  void SetCursor(int row, int column) override {
    grid_.SetCursor(row, column);
    FlushIfDue();
  }
  void WriteText(std::string_view text) override {
    grid_.Write(text);
    FlushIfDue();
  }

  KeyText PollKey() override {
    TakeInput();
    if (keys_.empty()) {
      Flush();
      screen_.WaitForInput(kIdleWaitMs);
      TakeInput();
    }
    flushDue_ = Clock::now() + kFlushInterval;
    if (keys_.empty()) return KeyText();
    KeyText key = std::move(keys_.front());
    keys_.pop_front();
    return key;
  }

  void Flush() override {
    flushDue_ = Clock::now() + kFlushInterval;
    screen_.Send(grid_, grid_.ChangedRuns());
    grid_.MarkShown();
  }

 private:
  void TakeInput() {
    for (KeyText& key : screen_.ReadInput()) keys_.push_back(std::move(key));
  }
  void FlushIfDue() {
    if (Clock::now() >= flushDue_) Flush();
  }

  PageScreen screen_;
  ScreenGrid grid_;
  Clock::time_point flushDue_;
  std::deque<KeyText> keys_;
};

}  // namespace

// The page is the console: there is no stream to check.
bool StandardStreamsAreConsoles() {
  return true;
}

std::unique_ptr<Console> OpenPlatformConsole(std::string& /*error*/) {
  return std::make_unique<WebConsole>();
}

void HoldEndRequests() {}

void TellAccount(std::string_view lines) {
  web_tell_account(std::string(lines).c_str());
}

int EndProgram(int status, int /*signalNumber*/) {
  std::exit(status);
}

}  // namespace savedit
