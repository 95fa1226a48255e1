// The browser's console: a backend of the grid console (grid_console.h) whose
// screen is the page's #screen and whose keyboard is the page's keys (the
// page's side is web/page.js).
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
#include <memory>
#include <vector>

#include "console/console_keys.h"
#include "console/cp437.h"
#include "console/grid_console.h"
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

// A cell as the page takes it: the glyph's code point (all of code page 437
// lies below U+10000), the foreground and the background.
std::uint32_t PageCell(const Cell& cell) {
  return static_cast<std::uint32_t>(Cp437ToUnicode(cell.glyph)) |
         static_cast<std::uint32_t>(cell.foreground & 15) << 16 |
         static_cast<std::uint32_t>(cell.background & 15) << 20;
}

// The page's screen and keys, as the grid console's backend.
class PageScreen final : public GridBackend {
 public:
  // The cells from the first run's start to the last run's end, in one call.
  // The window is never too small, so no frame is a notice.
  void Send(const Frame& frame) override {
    if (frame.runs.empty() || !frame.notice.empty()) return;
    const auto index = [](int row, int column) { return (row - 1) * kScreenColumns + column - 1; };
    const CellRun& last = frame.runs.back();
    const int first = index(frame.runs.front().row, frame.runs.front().column);
    const int end = index(last.row, last.column) + last.length;
    cells_.clear();
    for (int at = first; at < end; ++at) {
      cells_.push_back(PageCell(frame.grid.At(at / kScreenColumns + 1, at % kScreenColumns + 1)));
    }
    web_draw(first, cells_.data(), static_cast<int>(cells_.size()));
  }

  std::vector<KeyText> ReadInput() override {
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

  void WaitForInput(std::chrono::milliseconds longest) override {
    web_wait_for_key(static_cast<int>(longest.count()));
  }

  WindowNews Window() override { return {.size = {kScreenRows, kScreenColumns}, .lost = false}; }

 private:
  std::vector<std::uint32_t> cells_;
};

// The grid console over the page, which shows what was drawn last when the
// program ends: the page keeps it, where a terminal gives its screen back.
class WebConsole final : public Console {
 public:
  WebConsole() : grid_(std::make_unique<PageScreen>()) {}
  ~WebConsole() override { grid_.Flush(); }
  WebConsole(const WebConsole&) = delete;
  WebConsole& operator=(const WebConsole&) = delete;

  void ClearScreen() override { grid_.ClearScreen(); }
  void SetTextColours(int foreground, int background) override {
    grid_.SetTextColours(foreground, background);
  }
  void SetCursor(int row, int column) override { grid_.SetCursor(row, column); }
  void WriteText(std::string_view text) override { grid_.WriteText(text); }
  KeyText PollKey() override { return grid_.PollKey(); }
  void Flush() override { grid_.Flush(); }

 private:
  GridConsole grid_;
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
