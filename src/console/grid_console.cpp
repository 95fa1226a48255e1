#include "console/grid_console.h"

#include <algorithm>
#include <string>
#include <utility>

namespace savedit {

namespace {

class SteadyClock final : public ConsoleClock {
 public:
  TimePoint Now() const override { return std::chrono::steady_clock::now(); }
};

}  // namespace

const ConsoleClock& SteadyConsoleClock() {
  static const SteadyClock clock;
  return clock;
}

GridConsole::GridConsole(std::unique_ptr<GridBackend> backend, std::chrono::milliseconds idleWait,
                         const ConsoleClock& clock)
    : backend_(std::move(backend)), idleWait_(idleWait), clock_(clock) {
  LookAtWindow(true);
  StartWork();
}

void GridConsole::ClearScreen() {
  grid_.Clear();
  FlushIfDue();
}

void GridConsole::SetTextColours(int foreground, int background) {
  grid_.SetColours(foreground, background);
}

void GridConsole::SetCursor(int row, int column) {
  grid_.SetCursor(row, column);
  FlushIfDue();
}

void GridConsole::WriteText(std::string_view text) {
  grid_.Write(text);
  FlushIfDue();
}

KeyText GridConsole::PollKey() {
  TakeInput();
  if (keys_.empty()) {
    Flush();
    backend_->WaitForInput(idleWait_);
    TakeInput();
  }
  StartWork();
  if (keys_.empty()) return KeyText();
  KeyText key = std::move(keys_.front());
  keys_.pop_front();
  return key;
}

void GridConsole::Flush() {
  flushDue_ = clock_.Now() + kFlushInterval;
  if (tooSmall_) return;
  const std::vector<CellRun> runs = grid_.ChangedRuns();
  if (runs.empty()) return;
  backend_->Send({.grid = grid_,
                  .runs = runs,
                  .repaint = grid_.RepaintAsked(),
                  .notice = {},
                  .noticeArea = {}});
  grid_.MarkShown();
}

// While the window is too small no key is acted on: each is read and dropped,
// so that none typed meanwhile is left to come out later.
void GridConsole::TakeInput() {
  for (KeyText& key : backend_->ReadInput()) keys_.push_back(std::move(key));
  LookAtWindow(false);
  if (tooSmall_) keys_.clear();
}

// A window whose size changed, or whose content was lost, is drawn whole again
// once it is large enough; until then it shows the notice.
void GridConsole::LookAtWindow(bool lostAnyway) {
  const WindowNews news = backend_->Window();
  if (!lostAnyway && !news.lost && news.size == window_) return;
  window_ = news.size;
  tooSmall_ = WindowTooSmall(window_);
  grid_.RepaintAll();
  if (tooSmall_) ShowNotice();
}

void GridConsole::ShowNotice() {
  const WindowSize area{std::min(window_.rows, kLargestWindow),
                        std::min(window_.columns, kLargestWindow)};
  const std::string notice =
      TooSmallNotice(window_).substr(0, static_cast<std::size_t>(area.columns));
  static const std::vector<CellRun> kNoRuns;
  backend_->Send(
      {.grid = grid_, .runs = kNoRuns, .repaint = false, .notice = notice, .noticeArea = area});
}

void GridConsole::FlushIfDue() {
  if (clock_.Now() < flushDue_) return;
  LookAtWindow(false);
  Flush();
}

// The program works from here until it polls again.
void GridConsole::StartWork() {
  flushDue_ = clock_.Now() + kFlushInterval;
}

}  // namespace savedit
