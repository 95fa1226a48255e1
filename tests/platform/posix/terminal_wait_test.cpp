// The terminal's wait for input, driven through the hooks the grid console
// calls (WaitForInput, then ReadInput): what ends the wait, and what the read
// after it makes of that. The screen is a pseudo-terminal; the keyboard is
// the pseudo-terminal too, or a pipe where its end is to be seen.
#include <signal.h>
#include <sys/resource.h>
#include <sys/select.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "platform/posix/terminal.h"
#include "support/pseudo_terminal.h"

namespace savedit::test {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Long enough that a wait which ends by itself is told from one that was ended.
constexpr auto kLongWait = 5s;
constexpr auto kEndedEarly = 2s;

enum class Keyboard { kPseudoTerminal, kPipe };

class TerminalWaitTest : public ::testing::Test {
 public:
  // What may come during the wait, from another thread. A signal is raised
  // in that thread, so that it never cuts the wait short itself: only the
  // wake-up its handler writes can end it, as when a signal comes just
  // before the wait begins.
  void TypeAKey() { pty_.Type("x"); }
  void ChangeTheWindow() { raise(SIGWINCH); }
  void AskToEnd() { raise(SIGTERM); }
  void EndTheInput() {
    close(typed_[1]);
    typed_[1] = -1;
  }
  void HangUp() { pty_.CloseMaster(); }

 protected:
  void SetUp() override {
    ASSERT_TRUE(pty_.Ready());
    ASSERT_EQ(pipe(typed_), 0);
  }
  void TearDown() override {
    for (int end : typed_) {
      if (end >= 0) close(end);
    }
  }

  std::unique_ptr<GridBackend> Open(Keyboard keyboard) {
    const int input = keyboard == Keyboard::kPipe ? typed_[0] : pty_.Slave();
    std::string error;
    auto backend = OpenTerminalBackend({.input = input, .output = pty_.Slave()}, error);
    EXPECT_NE(backend, nullptr) << error;
    return backend;
  }

  // How long WaitForInput took when `arrive` ran a moment after it began.
  Clock::duration WaitWhile(GridBackend& backend, void (TerminalWaitTest::*arrive)()) {
    std::thread arrival([this, arrive] {
      std::this_thread::sleep_for(50ms);
      (this->*arrive)();
    });
    const auto start = Clock::now();
    backend.WaitForInput(kLongWait);
    const auto waited = Clock::now() - start;
    arrival.join();
    return waited;
  }

  PseudoTerminal pty_;
  int typed_[2] = {-1, -1};  // the pipe keyboard: read by the terminal, written by the test
};

// What comes during the wait, and what the read after it must make of it.
enum class Then { kTheKey, kWindowLost, kEndBySigterm, kTerminalLost };

struct ArrivalCase {
  const char* name;
  Keyboard keyboard;
  void (TerminalWaitTest::*arrive)();
  Then then;
};

void PrintTo(const ArrivalCase& arrival, std::ostream* out) {
  *out << arrival.name;
}

class TerminalWaitArrival : public TerminalWaitTest,
                            public ::testing::WithParamInterface<ArrivalCase> {};

TEST_P(TerminalWaitArrival, WhatComesDuringTheWait_EndsItAtOnce_AndTheReadActsOnIt) {
  auto backend = Open(GetParam().keyboard);
  ASSERT_NE(backend, nullptr);
  EXPECT_LT(WaitWhile(*backend, GetParam().arrive), kEndedEarly);
  switch (GetParam().then) {
    case Then::kTheKey:
      EXPECT_EQ(backend->ReadInput(), std::vector<KeyText>{"x"});
      break;
    case Then::kWindowLost:
      EXPECT_TRUE(backend->ReadInput().empty());
      EXPECT_TRUE(backend->Window().lost);
      break;
    case Then::kEndBySigterm:
      try {
        backend->ReadInput();
        ADD_FAILURE() << "the read did not end the program";
      } catch (const ConsoleEnded& ended) {
        EXPECT_EQ(ended.ExitStatus(), 128 + SIGTERM);
        EXPECT_EQ(ended.SignalNumber(), SIGTERM);
      }
      break;
    case Then::kTerminalLost:
      EXPECT_THROW(backend->ReadInput(), TerminalLost);
      break;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Wait, TerminalWaitArrival,
    ::testing::Values(ArrivalCase{"a key", Keyboard::kPseudoTerminal, &TerminalWaitTest::TypeAKey,
                                  Then::kTheKey},
                      ArrivalCase{"a window change", Keyboard::kPseudoTerminal,
                                  &TerminalWaitTest::ChangeTheWindow, Then::kWindowLost},
                      ArrivalCase{"a request to end", Keyboard::kPseudoTerminal,
                                  &TerminalWaitTest::AskToEnd, Then::kEndBySigterm},
                      ArrivalCase{"the end of input", Keyboard::kPipe,
                                  &TerminalWaitTest::EndTheInput, Then::kTerminalLost},
                      ArrivalCase{"the terminal hung up", Keyboard::kPseudoTerminal,
                                  &TerminalWaitTest::HangUp, Then::kTerminalLost}),
    [](const auto& info) {
      std::string name;
      for (const char* c = info.param.name; *c != '\0'; ++c) {
        name += *c == ' ' ? '_' : *c;
      }
      return name;
    });

TEST_F(TerminalWaitTest, WithNothingComing_TheWaitLastsItsTime_AndTheReadFindsNothing) {
  auto backend = Open(Keyboard::kPseudoTerminal);
  ASSERT_NE(backend, nullptr);
  const auto start = Clock::now();
  backend->WaitForInput(100ms);
  const auto waited = Clock::now() - start;
  EXPECT_GE(waited, 90ms);
  EXPECT_LT(waited, 1s);
  EXPECT_TRUE(backend->ReadInput().empty());
}

// Descriptors up to FD_SETSIZE and one past it may be opened, for as long as
// the test runs.
class RoomPastTheWaitSet {
 public:
  RoomPastTheWaitSet() {
    getrlimit(RLIMIT_NOFILE, &found_);
    rlimit wider = found_;
    if (wider.rlim_cur != RLIM_INFINITY && wider.rlim_cur <= FD_SETSIZE) {
      wider.rlim_cur = FD_SETSIZE + 1;
    }
    made_ = setrlimit(RLIMIT_NOFILE, &wider) == 0;
  }
  ~RoomPastTheWaitSet() { setrlimit(RLIMIT_NOFILE, &found_); }
  RoomPastTheWaitSet(const RoomPastTheWaitSet&) = delete;
  RoomPastTheWaitSet& operator=(const RoomPastTheWaitSet&) = delete;

  bool Made() const { return made_; }

 private:
  rlimit found_{};
  bool made_ = false;
};

TEST_F(TerminalWaitTest, AKeyboardDescriptorTooLargeToWaitOn_IsRefused_AndNothingIsTaken) {
  RoomPastTheWaitSet room;
  if (!room.Made()) GTEST_SKIP() << "no descriptor past FD_SETSIZE may be opened here";
  const int tooLarge = dup2(typed_[0], FD_SETSIZE);
  ASSERT_EQ(tooLarge, FD_SETSIZE);
  std::string error;
  EXPECT_EQ(OpenTerminalBackend({.input = tooLarge, .output = pty_.Slave()}, error), nullptr);
  close(tooLarge);
  EXPECT_EQ(error, "cannot wait on the terminal: its descriptor " + std::to_string(FD_SETSIZE) +
                       " is too large");
  EXPECT_EQ(pty_.Output(), "");  // nothing of the screen's set-up was sent
}

}  // namespace
}  // namespace savedit::test
