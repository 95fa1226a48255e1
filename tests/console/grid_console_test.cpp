/*
 * Drives a GridConsole over a fake backend and a clock that moves only when told to, so that no
 * test really waits. The backend logs each send, read and wait in order and keeps every frame as
 * text; the tests wipe that record, do one step and compare what it left. Two paths lead to a
 * showing: a poll that finds no key, and a drawing call made once the flush interval has passed.
 * The console owns the backend, so the tests watch it through a plain pointer or reference taken
 * before it is handed over.
 */
#include "console/grid_console.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace savedit::test {
namespace {

using namespace std::chrono_literals;

// Shared by the console and the backend, so that a wait in the backend is time passing for the
// console.
class FakeClock final : public ConsoleClock {
 public:
  TimePoint Now() const override { return now_; }
  void Advance(std::chrono::milliseconds by) { now_ += by; }

 private:
  TimePoint now_{};
};

// What one Send showed: each run as "row;column text", or the notice.
struct SentFrame {
  bool repaint = false;
  std::vector<std::string> runs;
  std::string notice;
  // The area blanked for the notice, which can be smaller than the window: 5000 rows are recorded
  // as 1000.
  WindowSize noticeArea;
};

// A backend that records what it is asked, and whose wait lasts as long as it
// is allowed to unless it cannot block.
class FakeBackend final : public GridBackend {
 public:
  explicit FakeBackend(FakeClock& clock) : clock_(clock) {}

  // Copies what the tests compare, so that a frame can be examined after the call and after later
  // drawing.
  void Send(const Frame& frame) override {
    calls.push_back("send");
    SentFrame sent;
    sent.repaint = frame.repaint;
    sent.notice = frame.notice;
    sent.noticeArea = frame.noticeArea;
    for (const CellRun& run : frame.runs) {
      std::string text;
      // Columns count from 1 and the end is exclusive: a run at column 5 of length 2 reads columns
      // 5 and 6, giving "10;5 ab".
      for (int column = run.column; column < run.column + run.length; ++column) {
        text += static_cast<char>(frame.grid.At(run.row, column).glyph);
      }
      sent.runs.push_back(std::to_string(run.row) + ";" + std::to_string(run.column) + " " + text);
    }
    frames.push_back(std::move(sent));
  }
  // Hands over everything that has arrived and forgets it, so the console itself must hold the
  // keys it does not give out at once.
  std::vector<KeyText> ReadInput() override {
    calls.push_back("read");
    return std::exchange(arrived, {});
  }
  // Keys set to arrive during the wait become readable only by the read that follows it. They also
  // end the wait early: the clock moves by the full time only when nothing came and the backend
  // can block.
  void WaitForInput(std::chrono::milliseconds longest) override {
    calls.push_back("wait " + std::to_string(longest.count()) + " ms");
    arrived = std::exchange(arriveDuringWait, {});
    if (blocks && arrived.empty()) clock_.Advance(longest);
  }
  // A loss is reported once and then cleared, whereas the size stays until a test changes it.
  // These calls are not logged, so the expected call lists name only reads, sends and waits.
  WindowNews Window() override { return {size, std::exchange(lost, false)}; }

  std::vector<KeyText> arrived;
  std::vector<KeyText> arriveDuringWait;
  // Exactly the smallest window that shows the screen; one row fewer brings the notice.
  WindowSize size{.rows = 25, .columns = 80};
  bool lost = false;
  bool blocks = true;
  std::vector<std::string> calls;
  std::vector<SentFrame> frames;

 private:
  FakeClock& clock_;
};

class GridConsoleTest : public ::testing::Test {
 protected:
  GridConsoleTest() {
    auto backend = std::make_unique<FakeBackend>(clock_);
    // Taken before the move, after which the local pointer is empty. The object itself stays where
    // it is, and lives as long as console_.
    backend_ = backend.get();
    console_ = std::make_unique<GridConsole>(std::move(backend), GridConsole::kIdleWait, clock_);
  }

  // Both calls count as drawing. With an empty text this changes no cell and merely gives the
  // console an occasion to show what is due.
  void Print(int row, int column, std::string_view text) {
    console_->SetCursor(row, column);
    console_->WriteText(text);
  }
  // A poll that finds no key, from a backend's record wiped clean.
  void PollIdle() {
    // Wiped before the poll and not after it, so that the calls and frames left are those of this
    // poll alone.
    Forget();
    EXPECT_EQ(console_->PollKey(), "");
  }
  void Forget() {
    backend_->calls.clear();
    backend_->frames.clear();
  }
  // The first whole screen shown, so that a test sees only what it changes.
  void ShowFirstScreen() {
    // The wait in this poll moves the clock by a whole second, but the flush interval is counted
    // from the poll's return, so the next drawing call is not yet due.
    PollIdle();
    Forget();
  }

  // Declared first and so destroyed last, because the backend keeps a reference to it.
  FakeClock clock_;
  FakeBackend* backend_ = nullptr;
  std::unique_ptr<GridConsole> console_;
};

TEST_F(GridConsoleTest, APollThatFindsNoKey_ShowsTheScreenWhole_ThenWaitsASecondForInput) {
  Print(5, 30, "Show Map");
  PollIdle();
  // The second read is what lets a key that came during the wait be answered by the same poll.
  EXPECT_EQ(backend_->calls, (std::vector<std::string>{"read", "send", "wait 1000 ms", "read"}));
  ASSERT_EQ(backend_->frames.size(), 1u);
  const SentFrame& first = backend_->frames[0];
  EXPECT_TRUE(first.repaint);
  ASSERT_EQ(first.runs.size(), 25u);
  EXPECT_EQ(first.runs[0], "1;1 " + std::string(80, ' '));
  // The text starts at column 30, so 29 blanks come before it, and 29 + 8 + 43 fills the 80
  // columns.
  EXPECT_EQ(first.runs[4], "5;1 " + std::string(29, ' ') + "Show Map" + std::string(43, ' '));
}

TEST_F(GridConsoleTest, KeysWaiting_AreGivenOnePerPoll_WithoutShowingOrWaiting) {
  Print(5, 30, "Show Map");
  backend_->arrived = {"a", ExtendedKey(kScanDown)};
  EXPECT_EQ(console_->PollKey(), "a");
  EXPECT_EQ(console_->PollKey(), ExtendedKey(kScanDown));
  // Both keys came with the first read, yet the second poll reads again before it gives the one
  // held back. The text printed above stays unsent until a poll finds no key.
  EXPECT_EQ(backend_->calls, (std::vector<std::string>{"read", "read"}));
  PollIdle();
  EXPECT_EQ(backend_->frames.size(), 1u);
}

TEST_F(GridConsoleTest, AKeyThatComesDuringTheWait_IsGivenByThatPoll) {
  backend_->arriveDuringWait = {"y"};
  EXPECT_EQ(console_->PollKey(), "y");
}

TEST_F(GridConsoleTest, OnlyTheRunsThatChangedAreSent_AndAnUnchangedScreenSendsNothing) {
  ShowFirstScreen();
  Print(10, 5, "ab");
  Print(10, 9, "x");
  PollIdle();
  ASSERT_EQ(backend_->frames.size(), 1u);
  EXPECT_FALSE(backend_->frames[0].repaint);
  // "ab" fills columns 5 and 6 and "x" column 9; columns 7 and 8 did not change, so they split the
  // row into two runs.
  EXPECT_EQ(backend_->frames[0].runs, (std::vector<std::string>{"10;5 ab", "10;9 x"}));

  // Printing what is already there is no change: cells are compared with those last shown, so no
  // send is expected.
  Print(10, 5, "ab");
  PollIdle();
  EXPECT_EQ(backend_->calls, (std::vector<std::string>{"read", "wait 1000 ms", "read"}));
}

// The work starts when the poll returns, after its wait: "Making changes."
// shows while it is true, and a screen built from many prints still shows at
// once.
TEST_F(GridConsoleTest, LongWork_IsShownOnce50MillisecondsHavePassed_AndNotBefore) {
  // Places the cursor before the first showing, so that the text below is the first drawing call
  // of the work.
  console_->SetCursor(22, 1);
  ShowFirstScreen();
  console_->WriteText("Making changes.");
  clock_.Advance(49ms);
  Print(23, 1, "");
  EXPECT_TRUE(backend_->frames.empty());
  clock_.Advance(1ms);
  Print(23, 1, "");
  ASSERT_EQ(backend_->frames.size(), 1u);
  // The blank between the words, at column 7, equals the blank already shown, so it is left out
  // and the text arrives as two runs.
  EXPECT_EQ(backend_->frames[0].runs, (std::vector<std::string>{"22;1 Making", "22;8 changes."}));

  // The showing just before restarted the timer, so this text is still held back 49 ms later.
  Print(22, 1, "Done");
  clock_.Advance(49ms);
  Print(23, 1, "");
  EXPECT_EQ(backend_->frames.size(), 1u) << "the timer starts again at each showing";
  console_->Flush();
  EXPECT_EQ(backend_->frames.size(), 2u) << "Flush shows at once";
}

struct WorkStep {
  const char* what;
  std::function<void(Console&)> step;
  bool shows;
};

void PrintTo(const WorkStep& s, std::ostream* os) {
  *os << s.what;
}

// GridConsoleTest is already a GoogleTest fixture, so only the parameter interface is added;
// TestWithParam would bring in a second fixture base.
class GridConsoleWorkStep : public GridConsoleTest,
                            public ::testing::WithParamInterface<WorkStep> {};

TEST_P(GridConsoleWorkStep, WhenTheFlushIsDue_DrawingShowsIt) {
  // An "x" already on the screen gives ClearScreen something to change even if it wipes the
  // pending "y" before the showing.
  Print(3, 3, "x");
  ShowFirstScreen();
  Print(4, 4, "y");
  // Exactly the interval is enough to be due.
  clock_.Advance(GridConsole::kFlushInterval);
  GetParam().step(*console_);
  EXPECT_EQ(backend_->frames.size(), GetParam().shows ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Steps, GridConsoleWorkStep,
    ::testing::Values(WorkStep{"ClearScreen", [](Console& c) { c.ClearScreen(); }, true},
                      WorkStep{"SetCursor", [](Console& c) { c.SetCursor(1, 1); }, true},
                      WorkStep{"WriteText", [](Console& c) { c.WriteText("y"); }, true},
                      WorkStep{"SetTextColours", [](Console& c) { c.SetTextColours(11, 0); },
                               false}));

struct WindowCase {
  const char* what;
  // Rows come first here, while the notice names columns first: {20, 60} reads "now 60 x 20".
  WindowSize size;
  bool lost;
};

void PrintTo(const WindowCase& c, std::ostream* os) {
  *os << c.what;
}

class GridConsoleWindowChange : public GridConsoleTest,
                                public ::testing::WithParamInterface<WindowCase> {};

// Nothing is printed after the first screen, so the frame can come only from the news about the
// window.
TEST_P(GridConsoleWindowChange, RepaintsTheWholeScreen) {
  Print(5, 30, "Show Map");
  ShowFirstScreen();
  backend_->size = GetParam().size;
  backend_->lost = GetParam().lost;
  PollIdle();
  ASSERT_EQ(backend_->frames.size(), 1u);
  EXPECT_TRUE(backend_->frames[0].repaint);
  EXPECT_EQ(backend_->frames[0].runs.size(), 25u);
}

// A size of 0 by 0 means unknown and is not taken as too small: the row expects the 25 runs of a
// screen, which a notice does not have.
INSTANTIATE_TEST_SUITE_P(News, GridConsoleWindowChange,
                         ::testing::Values(WindowCase{"content lost, same size", {25, 80}, true},
                                           WindowCase{
                                               "size changed, not reported", {40, 120}, false},
                                           WindowCase{"size no longer known", {0, 0}, false}));

TEST_F(GridConsoleTest, AWindowTooSmall_ShowsTheNoticeAlone_AndActsOnNoKeyUntilItIsLargeEnough) {
  Print(5, 30, "Show Map");
  ShowFirstScreen();
  backend_->size = {20, 60};
  // This key is read but dropped, as PollIdle expects an empty answer; nobody should act on a
  // screen that cannot be seen.
  backend_->arrived = {"x"};
  PollIdle();
  ASSERT_EQ(backend_->frames.size(), 1u);
  EXPECT_EQ(backend_->frames[0].notice, "Please make the window at least 80 x 25 (now 60 x 20).");
  EXPECT_EQ(backend_->frames[0].noticeArea, (WindowSize{20, 60}));
  EXPECT_TRUE(backend_->frames[0].runs.empty());

  // Drawn while small, in the work as at a poll: shown once it is large enough.
  Print(6, 30, "Edit Cities");
  clock_.Advance(GridConsole::kFlushInterval);
  Print(7, 30, "");
  backend_->arriveDuringWait = {"y"};
  PollIdle();
  // The window is as small as before, so this poll does not send the notice again, and the "y" of
  // its wait is dropped too.
  EXPECT_TRUE(backend_->frames.empty());

  backend_->size = {25, 80};
  backend_->arrived = {"z"};
  // A waiting key is answered before anything is shown, so the repaint comes with the next poll.
  EXPECT_EQ(console_->PollKey(), "z");
  PollIdle();
  ASSERT_EQ(backend_->frames.size(), 1u);
  EXPECT_TRUE(backend_->frames[0].repaint);
  const std::string row6 = "6;1 " + std::string(29, ' ') + "Edit Cities";
  EXPECT_EQ(backend_->frames[0].runs[5].substr(0, row6.size()), row6);
}

TEST_F(GridConsoleTest, DuringLongWork_AWindowGrownTooSmall_ShowsTheNoticeAtTheNextDueFlush) {
  ShowFirstScreen();
  Print(22, 1, "Making changes.");
  backend_->size = {24, 80};
  clock_.Advance(GridConsole::kFlushInterval);
  // The drawing call that is due looks at the window first, so the notice goes out in place of the
  // new text.
  Print(23, 1, "");
  ASSERT_EQ(backend_->frames.size(), 1u);
  EXPECT_EQ(backend_->frames[0].notice, "Please make the window at least 80 x 25 (now 80 x 24).");
}

// A window may report any size: the notice blanks no more than 1000 cells
// each way, and is cut to the window's width.
TEST_F(GridConsoleTest, TheNotice_IsClippedToTheWindow_AndItsBlankingTo1000CellsEachWay) {
  backend_->size = {5000, 20};
  backend_->lost = true;
  PollIdle();
  ASSERT_EQ(backend_->frames.size(), 1u);
  // The first 20 characters of the notice, one for each column of the window.
  EXPECT_EQ(backend_->frames[0].notice, "Please make the wind");
  EXPECT_EQ(backend_->frames[0].noticeArea, (WindowSize{1000, 20}));
}

TEST_F(GridConsoleTest, AWindowTooSmallAtTheStart_ShowsTheNoticeAtOnce) {
  auto backend = std::make_unique<FakeBackend>(clock_);
  // Set before the console is built, because its constructor already shows the notice; the
  // fixture's own console started with a window of full size.
  backend->size = {24, 100};
  FakeBackend& seen = *backend;
  GridConsole console(std::move(backend), GridConsole::kIdleWait, clock_);
  ASSERT_EQ(seen.frames.size(), 1u);
  EXPECT_EQ(seen.frames[0].notice, "Please make the window at least 80 x 25 (now 100 x 24).");
  EXPECT_EQ(seen.frames[0].noticeArea, (WindowSize{24, 100}));
}

// A backend that cannot block returns from the wait at once: the poll still
// answers after one wait, and the screens' loop polls again.
TEST_F(GridConsoleTest, TheIdleWait_IsTheOneGiven_AndAskedOncePerPoll) {
  auto backend = std::make_unique<FakeBackend>(clock_);
  // The clock then stands still during the wait, so a poll that waited again until its 50 ms had
  // passed would never return.
  backend->blocks = false;
  FakeBackend& seen = *backend;
  GridConsole console(std::move(backend), 50ms, clock_);
  EXPECT_EQ(console.PollKey(), "");
  EXPECT_EQ(seen.calls, (std::vector<std::string>{"read", "send", "wait 50 ms", "read"}));
}

}  // namespace
}  // namespace savedit::test
