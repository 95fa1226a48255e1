// The Console of every real screen, written once: what the program draws is
// kept in two grids (screen_grid.h), and the cells that changed are shown when
// PollKey finds no key waiting, at Flush, and during long work whenever
// kFlushInterval has passed since the last showing, so that a screen built
// from many prints appears at once and a progress text shows while it is true.
// It judges the window (the too-small notice, a whole repaint after a change),
// acts on no key while the window is too small, and, when no key is waiting,
// asks its backend to wait for input before PollKey answers the empty text, so
// that polling loops idle rather than spin.
//
// A backend is the one part that knows the screen and keyboard of a platform.
// It gives four things, and sets itself up and puts itself back on its own:
//   Send          show a frame: runs of the grid's cells, or the notice alone
//   ReadInput     the keys that have arrived, without waiting; it throws
//                 ConsoleEnded or ConsoleLost (platform_console.h) when the
//                 program is to end, and is called only from PollKey
//   WaitForInput  return when input comes, or after at most the time given;
//                 one that cannot block returns at once
//   Window        the window's size, and whether what it shows was lost
// A backend whose window is always 80x25 answers that size and never a loss.
//
// Time is read from a ConsoleClock, so that tests step it.
#pragma once

#include <chrono>
#include <deque>
#include <memory>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "console/screen_grid.h"
#include "console/window_notice.h"

namespace savedit {

// What one Send shows: the runs of the grid's cells that changed or, while the
// window is too small, the notice alone, in place of the grid.
struct Frame {
  const ScreenGrid& grid;
  // Row by row and left to right; every row whole on a repaint.
  const std::vector<CellRun>& runs;
  // What the window shows is not known: blank it before the runs.
  bool repaint = false;
  // Not empty while the window is too small: blank the cells of noticeArea
  // (the window's, at most kLargestWindow each way) in the normal colours and
  // show this line, clipped to the window, at its top left.
  std::string_view notice;
  WindowSize noticeArea;
};

struct WindowNews {
  WindowSize size;  // 0 where it is not known
  // What the window shows may have been lost or moved (a resize reported, the
  // console set up again): it is shown whole again.
  bool lost = false;
};

class GridBackend {
 public:
  virtual ~GridBackend() = default;
  virtual void Send(const Frame& frame) = 0;
  virtual std::vector<KeyText> ReadInput() = 0;
  virtual void WaitForInput(std::chrono::milliseconds longest) = 0;
  virtual WindowNews Window() = 0;
};

class ConsoleClock {
 public:
  using TimePoint = std::chrono::steady_clock::time_point;
  virtual ~ConsoleClock() = default;
  virtual TimePoint Now() const = 0;
};

// The steady clock of the process.
const ConsoleClock& SteadyConsoleClock();

class GridConsole final : public Console {
 public:
  static constexpr std::chrono::milliseconds kFlushInterval{50};
  // Each wake-up costs the processor, and a player may leave the menu up for
  // hours: a key, a window change or a signal ends the wait at once anyway.
  static constexpr std::chrono::milliseconds kIdleWait{1000};
  // A window reported larger than this is blanked only this far for the notice.
  static constexpr int kLargestWindow = 1000;

  // Looks at the window at once: a window too small shows the notice now.
  explicit GridConsole(std::unique_ptr<GridBackend> backend,
                       std::chrono::milliseconds idleWait = kIdleWait,
                       const ConsoleClock& clock = SteadyConsoleClock());

  void ClearScreen() override;
  void SetTextColours(int foreground, int background) override;
  void SetCursor(int row, int column) override;
  void WriteText(std::string_view text) override;
  KeyText PollKey() override;
  void Flush() override;

 private:
  void TakeInput();
  void LookAtWindow(bool lostAnyway);
  void ShowNotice();
  void FlushIfDue();
  void StartWork();

  const std::unique_ptr<GridBackend> backend_;
  const std::chrono::milliseconds idleWait_;
  const ConsoleClock& clock_;
  ScreenGrid grid_;
  WindowSize window_;
  bool tooSmall_ = false;
  ConsoleClock::TimePoint flushDue_;
  std::deque<KeyText> keys_;
};

}  // namespace savedit
