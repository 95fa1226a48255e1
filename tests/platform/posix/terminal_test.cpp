#include "platform/posix/terminal.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "console/screen_keyboard.h"
#include "support/pseudo_terminal.h"
#include "support/scoped_use.h"

namespace savedit::test {
namespace {

using namespace std::chrono_literals;

// The tests wait for keys briefly; the program's own wait is a second.
constexpr int kShortWait = 50;
constexpr std::string_view kEnterScreen = "\x1b[?1049h";
constexpr std::string_view kLeaveScreen = "\x1b[?1049l";
constexpr std::string_view kClearAll = "\x1b[0m\x1b[H\x1b[2J";
// xterm's Alt keys as ESC and the key: the setting saved, set, and restored.
constexpr std::string_view kAltAsEscape = "\x1b[?1036s\x1b[?1036h";
constexpr std::string_view kAltRestored = "\x1b[?1036r";
constexpr std::string_view kTypeAhead = "q and the rest of a paste\n";
// Told with its line end, which the terminal's modes turn into CR LF.
constexpr std::string_view kAccount = "savedit: 8 bytes written to /games/SAVEGAME/GAME1.SAV";

bool SameModes(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_lflag == b.c_lflag &&
         a.c_cflag == b.c_cflag;
}

class TerminalTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(pty_.Ready()); }

  std::unique_ptr<Console> Open(bool utf8 = true) {
    std::string error;
    auto console = OpenTerminal(
        {.input = pty_.Slave(), .output = pty_.Slave(), .utf8 = utf8, .idleWaitMs = kShortWait},
        error);
    EXPECT_NE(console, nullptr) << error;
    if (console) consoleInUse_.emplace(*console);
    return console;
  }

  // Opens, paints a first whole screen of blanks and reads it away, so that a
  // test sees only the difference its drawing makes.
  std::unique_ptr<Console> OpenPainted(bool utf8 = true) {
    auto console = Open(utf8);
    if (console) Flushed(*console);
    return console;
  }

  // What a wait for a key sends: the screen's changes since the last flush.
  std::string Flushed(Console& console) {
    console.PollKey();
    return pty_.Output();
  }

  // In a forked child: the terminal taken, a first screen shown and polled
  // past; a child that cannot take it ends with status 2.
  std::unique_ptr<Console> OpenInChild() {
    std::string error;
    auto console = OpenTerminal(
        {.input = pty_.Slave(), .output = pty_.Slave(), .idleWaitMs = kShortWait}, error);
    if (!console) std::_Exit(2);
    console->SetCursor(3, 3);
    console->WriteText("Show Map");
    console->PollKey();
    return console;
  }

  // For a child that tells the account as main does: on the terminal.
  void StandardOutputOnTheTerminal() const { dup2(pty_.Slave(), STDOUT_FILENO); }

  KeyText NextKeyWithin(Console& console, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
      KeyText key = console.PollKey();
      if (!key.empty()) return key;
    }
    return KeyText();
  }

  std::vector<KeyText> KeysUntilQuiet(Console& console) {
    std::vector<KeyText> keys;
    for (KeyText key = NextKeyWithin(console, 300ms); !key.empty();
         key = NextKeyWithin(console, 300ms)) {
      keys.push_back(key);
    }
    return keys;
  }

  PseudoTerminal pty_;
  std::optional<ScopedConsole> consoleInUse_;
};

void DrawMenu(int selection) {
  constexpr const char* kEntries[] = {
      "Show Map",       "Edit Cities", "Edit Resources", "Edit Unit",
      "Edit Artifacts", "Edit Spells", "Edit New File",  "Exit"};
  DrawScreenFrame();
  PrintAt(2, 2, "Editing /games/SAVEGAME/GAME1.SAV");
  PrintAt(22, 1, "Use up or down arrow to make selection and press <enter>.");
  for (int entry = 1; entry <= 8; ++entry) PrintAt(entry + 4, 30, kEntries[entry - 1]);
  PrintHighlighted(selection + 4, 30, kEntries[selection - 1]);
}

TEST_F(TerminalTest, Opening_TakesRawModeAndTheAlternateScreen_AndClosingPutsBothBack) {
  const termios before = pty_.Modes();
  auto console = Open();
  const std::string setUp = pty_.Output();
  EXPECT_NE(setUp.find(kEnterScreen), std::string::npos);
  EXPECT_NE(setUp.find("\x1b[?7l"), std::string::npos);   // autowrap off
  EXPECT_NE(setUp.find("\x1b[?25l"), std::string::npos);  // cursor hidden
  EXPECT_NE(setUp.find(kAltAsEscape), std::string::npos);
  const termios raw = pty_.Modes();
  EXPECT_EQ(raw.c_lflag & (ECHO | ICANON | IEXTEN), 0u);
  EXPECT_NE(raw.c_lflag & ISIG, 0u);  // Ctrl-C still raises its signal
  EXPECT_EQ(raw.c_iflag & (ICRNL | INLCR | IXON | IXOFF), 0u);
  EXPECT_EQ(raw.c_oflag & OPOST, 0u);

  console.reset();
  const std::string restore = pty_.Output();
  EXPECT_NE(restore.find(kLeaveScreen), std::string::npos);
  EXPECT_NE(restore.find("\x1b[?25h"), std::string::npos);
  EXPECT_NE(restore.find("\x1b[?7h"), std::string::npos);
  EXPECT_NE(restore.find(kAltRestored), std::string::npos);
  EXPECT_TRUE(SameModes(pty_.Modes(), before));
}

TEST_F(TerminalTest, KeysNotReadWhenTheConsoleCloses_AreDiscarded_NotLeftForTheShell) {
  auto console = Open();
  pty_.Type(kTypeAhead);
  console.reset();
  EXPECT_FALSE(pty_.InputWaiting());
}

TEST_F(TerminalTest, AScreenAppearsAtTheWaitForAKey_AndAnIdenticalFrameSendsNothing) {
  auto console = Open();
  DrawMenu(1);  // at once: a drawing that took 50 ms would be flushed as long work
  EXPECT_EQ(pty_.Output().find("Show Map"), std::string::npos)
      << "nothing is sent before the program waits";
  const std::string first = Flushed(*console);
  EXPECT_NE(first.find("\xe2\x95\x94\xe2\x95\x90"), std::string::npos);  // the frame's corner
  EXPECT_NE(first.find("Show Map"), std::string::npos);

  DrawMenu(1);
  EXPECT_EQ(Flushed(*console), "");
}

TEST_F(TerminalTest, MovingTheMenuHighlight_SendsTheTwoEntriesAndOneColourCodeEach) {
  auto console = Open();
  DrawMenu(1);
  Flushed(*console);

  // The last cell painted was grey on black, so the first entry needs no code.
  DrawMenu(2);
  EXPECT_EQ(Flushed(*console), "\x1b[5;30HShow Map\x1b[6;30H\x1b[96mEdit Cities");
  DrawMenu(3);
  EXPECT_EQ(Flushed(*console), "\x1b[6;30H\x1b[37mEdit Cities\x1b[7;30H\x1b[96mEdit Resources");
}

TEST_F(TerminalTest, ColourCodes_CarryOnlyTheParameterThatChanged) {
  auto console = OpenPainted();
  const struct {
    int foreground, background;
    char glyph;
  } cells[] = {{11, 0, 'x'}, {11, 1, 'y'}, {15, 4, 'z'}, {0, 7, 'w'}, {0, 7, 'v'}};
  console->SetCursor(3, 2);
  for (const auto& cell : cells) {
    console->SetTextColours(cell.foreground, cell.background);
    console->WriteText(std::string(1, cell.glyph));
  }
  EXPECT_EQ(Flushed(*console), "\x1b[3;2H\x1b[96mx\x1b[44my\x1b[97;41mz\x1b[30;47mwv");
}

TEST_F(TerminalTest, TheCursorMovesOnlyOverGaps_AndTextStopsAtColumn80) {
  auto console = OpenPainted();
  PrintAt(10, 5, "ab");
  PrintAt(10, 7, "cd");  // follows on: no move
  PrintAt(10, 10, "e");  // one blank between: sent again, cheaper than a move
  PrintAt(10, 16, "f");
  PrintAt(25, 78, "ABCDE");
  EXPECT_EQ(Flushed(*console), "\x1b[10;5Habcd e\x1b[5Cf\x1b[25;78HABC");
}

struct GlyphCase {
  bool utf8;
  std::string shown;
};

class TerminalGlyphs : public TerminalTest, public ::testing::WithParamInterface<GlyphCase> {};

TEST_P(TerminalGlyphs, EveryByteIsDrawnAsAGlyph_NeverAsAControl) {
  auto console = OpenPainted(GetParam().utf8);
  // The frame, a smiley, the blank 0, ESC, BEL, the C1 introducer 155, an
  // accented letter and a plain one.
  PrintAt(1, 1,
          std::string("\xc9\xcd\xbb\xba\x01", 5) + std::string(1, '\0') +
              "\x1b\x07\x9b\x82"
              "A");
  EXPECT_EQ(Flushed(*console), "\x1b[1;1H" + GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(
    Locales, TerminalGlyphs,
    ::testing::Values(GlyphCase{true,
                                "\xe2\x95\x94\xe2\x95\x90\xe2\x95\x97\xe2\x95\x91\xe2\x98\xba "
                                "\xe2\x86\x90\xe2\x80\xa2\xc2\xa2\xc3\xa9"
                                "A"},
                      GlyphCase{false, "+-+|? ????A"}));

TEST(TerminalLocale, UserLocaleIsUtf8_FollowsTheEnvironment) {
  const char* saved = std::getenv("LC_ALL");
  const std::string savedValue = saved != nullptr ? saved : "";
  const auto utf8With = [](const char* locale) {
    setenv("LC_ALL", locale, 1);
    return UserLocaleIsUtf8();
  };
  const bool utf8 = utf8With("C.UTF-8");
  const bool plain = utf8With("C");
  // Locales the system does not have: the name alone tells.
  const bool missingUtf8 = utf8With("xx_XX.utf8@euro");
  const bool missingLatin = utf8With("xx_XX.ISO-8859-1");
  const bool missingBare = utf8With("xx_XX");
  if (saved != nullptr) {
    setenv("LC_ALL", savedValue.c_str(), 1);
  } else {
    unsetenv("LC_ALL");
  }
  std::setlocale(LC_CTYPE, "C");
  EXPECT_TRUE(utf8);
  EXPECT_FALSE(plain);
  EXPECT_TRUE(missingUtf8);
  EXPECT_FALSE(missingLatin);
  EXPECT_FALSE(missingBare);
}

struct TypedCase {
  const char* what;
  std::string bytes;
  std::vector<KeyText> keys;
};

void PrintTo(const TypedCase& c, std::ostream* os) {
  *os << c.what;
}

class TerminalKeys : public TerminalTest, public ::testing::WithParamInterface<TypedCase> {};

TEST_P(TerminalKeys, TypedBytesArriveAsKeys) {
  auto console = Open();
  pty_.Type(GetParam().bytes);
  EXPECT_EQ(KeysUntilQuiet(*console), GetParam().keys);
}

INSTANTIATE_TEST_SUITE_P(
    ReadPath, TerminalKeys,
    ::testing::Values(TypedCase{"arrow", "\x1b[A", {ExtendedKey(kScanUp)}},
                      TypedCase{"application arrow", "\x1bOB", {ExtendedKey(kScanDown)}},
                      TypedCase{"letters and Enter", "a\r", {"a", "\r"}},
                      TypedCase{"Enter as CR LF", "\r\n", {"\r"}},
                      TypedCase{"Enter as LF", "\n", {"\r"}},
                      TypedCase{"Enter as CR LF twice", "\r\n\r\n", {"\r", "\r"}},
                      TypedCase{"lone ESC", "\x1b", {"\x1b"}},
                      TypedCase{
                          "typed ahead", "\x1b[5~x\x7f", {ExtendedKey(kScanPageUp), "x", "\b"}},
                      TypedCase{"UTF-8", "\xc3\xa9\xe2\x82\xac", {"\x82"}},
                      TypedCase{"Alt-x", "\x1bx", {ExtendedKey(0)}}));

// Whether it ran on too long or its rest came too late, no piece of a sequence
// may come out as typed keys: in the main menu a digit would end the program.
TEST_F(TerminalTest, TheRestOfASequenceCutShort_GivesNoKeys) {
  auto console = Open();
  pty_.Type("\x1b[" + std::string(40, '1'));
  std::thread rest([this] {
    std::this_thread::sleep_for(80ms);  // past the wait for the rest of a sequence
    pty_.Type("1;2Hx");
  });
  const std::vector<KeyText> keys = KeysUntilQuiet(*console);
  rest.join();
  EXPECT_EQ(keys, (std::vector<KeyText>{ExtendedKey(0), "x"}));
}

struct SplitCase {
  const char* what;
  const char* first;
  const char* rest;
  KeyText key;
};

void PrintTo(const SplitCase& c, std::ostream* os) {
  *os << c.what;
}

class TerminalSplitKey : public TerminalTest, public ::testing::WithParamInterface<SplitCase> {};

TEST_P(TerminalSplitKey, AKeySplitAcrossWrites_IsStillOneKey) {
  auto console = Open();
  pty_.Type(GetParam().first);
  std::thread rest([this] {
    std::this_thread::sleep_for(5ms);
    pty_.Type(GetParam().rest);
  });
  const std::vector<KeyText> keys = KeysUntilQuiet(*console);
  rest.join();
  EXPECT_EQ(keys, std::vector<KeyText>{GetParam().key});
}

INSTANTIATE_TEST_SUITE_P(ReadPath, TerminalSplitKey,
                         ::testing::Values(SplitCase{"arrow", "\x1b", "[A", ExtendedKey(kScanUp)},
                                           SplitCase{"Enter as CR LF", "\r", "\n",
                                                     KeyText(1, kEnter)}));

TEST_F(TerminalTest, WaitingForAKey_IdlesRatherThanSpins) {
  auto console = OpenPainted();
  const std::clock_t cpuBefore = std::clock();
  const auto before = std::chrono::steady_clock::now();
  for (int i = 0; i < 4; ++i) EXPECT_EQ(console->PollKey(), "");
  const auto elapsed = std::chrono::steady_clock::now() - before;
  const double cpuSeconds = static_cast<double>(std::clock() - cpuBefore) / CLOCKS_PER_SEC;
  EXPECT_GE(elapsed, 150ms);
  EXPECT_LT(cpuSeconds, 0.05);
}

TEST_F(TerminalTest, AWindowChange_RepaintsTheWholeScreen) {
  auto console = Open();
  DrawMenu(1);
  Flushed(*console);
  raise(SIGWINCH);
  const std::string repaint = Flushed(*console);
  EXPECT_EQ(repaint.rfind(kClearAll, 0), 0u);
  EXPECT_NE(repaint.find("Show Map"), std::string::npos);
  EXPECT_NE(repaint.find("Editing /games/SAVEGAME/GAME1.SAV"), std::string::npos);
}

TEST_F(TerminalTest, AWindowTooSmall_AsksForALargerOneAndIgnoresKeysUntilItIsLargeEnough) {
  auto console = Open();
  DrawMenu(1);
  Flushed(*console);

  pty_.SetSize(20, 60);
  raise(SIGWINCH);
  EXPECT_EQ(console->PollKey(), "");
  EXPECT_NE(pty_.Output().find("Please make the window at least 80 x 25 (now 60 x 20)."),
            std::string::npos);
  pty_.Type("x");
  for (int i = 0; i < 3; ++i) EXPECT_EQ(console->PollKey(), "");
  DrawMenu(2);  // drawn while small: shown once the window is large enough
  EXPECT_EQ(pty_.Output(), "");

  pty_.SetSize(25, 80);
  raise(SIGWINCH);
  EXPECT_EQ(console->PollKey(), "");
  const std::string repaint = pty_.Output();
  EXPECT_NE(repaint.find("Edit Cities"), std::string::npos);
  EXPECT_NE(repaint.find("\x1b[96mEdit Cities"), std::string::npos);
  pty_.Type("y");
  EXPECT_EQ(KeysUntilQuiet(*console), std::vector<KeyText>{"y"});
}

// The notice of a window too small is drawn in the normal colours, grey on
// black, over blanks in every cell of the window as the window reports it:
// not every terminal paints the background when the screen is erased.
TEST_F(TerminalTest, AWindowTooSmall_IsBlankedInTheNormalColoursUnderItsNotice) {
  pty_.SetSize(24, 100);
  auto console = Open();
  const std::string output = pty_.Output();
  const std::size_t notice = output.find("Please make the window at least 80 x 25 (now 100 x 24).");
  ASSERT_NE(notice, std::string::npos);
  const std::size_t colours = output.rfind("37;40m", notice);
  ASSERT_NE(colours, std::string::npos);
  EXPECT_EQ(output.find("\x1b[0m", colours), std::string::npos) << "no reset after the colours";
  EXPECT_EQ(output.find("\x1b[1;1HPlease make", colours), notice - 6);
  for (int row = 1; row <= 24; ++row) {
    const std::string blanks = "\x1b[" + std::to_string(row) + ";1H" + std::string(100, ' ');
    const std::size_t at = output.find(blanks, colours);
    EXPECT_TRUE(at != std::string::npos && at < notice) << "row " << row;
  }
}

// The checks after a child process has ended: the screen was taken and given
// back, then what was told after it shown, the modes are what they were
// before, and what was typed ahead is gone.
void ExpectPutBack(const PseudoTerminal& pty, const termios& before,
                   std::string_view toldAfter = "") {
  const std::string output = pty.Output();
  const std::size_t entered = output.find(kEnterScreen);
  ASSERT_NE(entered, std::string::npos);
  const std::size_t left = output.find(kLeaveScreen, entered);
  EXPECT_NE(left, std::string::npos);
  EXPECT_NE(output.find(kAltRestored, entered), std::string::npos);
  if (!toldAfter.empty() && left != std::string::npos) {
    EXPECT_NE(output.find(toldAfter, left), std::string::npos) << "not told after the put-back";
  }
  EXPECT_FALSE(pty.InputWaiting()) << "keys typed ahead were left for the shell";
  EXPECT_TRUE(SameModes(pty.Modes(), before));
  EXPECT_NE(pty.Modes().c_lflag & ECHO, 0u);
  EXPECT_NE(pty.Modes().c_lflag & ICANON, 0u);
}

// The way out of main after the console ended the program: the terminal
// put back, the account told, and the end asked for.
[[noreturn]] void EndAsMainDoes(std::unique_ptr<Console>& console, const ConsoleEnded& end) {
  HoldEndRequests();
  console.reset();
  TellAccount(std::string(kAccount) + "\n");
  std::_Exit(EndProgram(end.ExitStatus(), end.SignalNumber()));
}

enum class Course { kIgnored, kEnd, kCrash };

struct SignalCase {
  const char* name;
  int number;
  Course course;
};

void PrintTo(const SignalCase& c, std::ostream* os) {
  *os << c.name;
}

class SignalTable : public TerminalTest, public ::testing::WithParamInterface<SignalCase> {};

// Ignored, a write then fails and is told; an end is acted on at the next
// poll, through main's way out; a crash puts the terminal back at once and
// dies. Each leaves the terminal as it was found.
TEST_P(SignalTable, EachSignal_GetsItsCourse_AndTheTerminalIsPutBack) {
  const SignalCase& signal = GetParam();
  const termios before = pty_.Modes();
  pty_.Type(kTypeAhead);
  const auto child = [&] {
    // As in a program started afresh, whatever the test runner has set.
    ::signal(signal.number, SIG_DFL);
    rlimit noCore{};
    setrlimit(RLIMIT_CORE, &noCore);
    StandardOutputOnTheTerminal();
    auto console = Open();
    raise(signal.number);
    if (signal.course == Course::kCrash) std::_Exit(3);  // not left for the next poll
    std::fputs("went on\n", stderr);
    try {
      console->PollKey();
    } catch (const ConsoleEnded& end) {
      std::fprintf(stderr, "ended with status %d by signal %d\n", end.ExitStatus(),
                   end.SignalNumber());
      EndAsMainDoes(console, end);
    }
    console.reset();
    std::_Exit(0);
  };
  switch (signal.course) {
    case Course::kIgnored:
      EXPECT_EXIT(child(), ::testing::ExitedWithCode(0), "went on");
      break;
    case Course::kEnd: {
      const std::string told = "went on\nended with status " + std::to_string(128 + signal.number) +
                               " by signal " + std::to_string(signal.number);
      EXPECT_EXIT(child(), ::testing::KilledBySignal(signal.number), told);
      break;
    }
    case Course::kCrash:
      EXPECT_EXIT(child(), ::testing::KilledBySignal(signal.number), "");
      break;
  }
  ExpectPutBack(pty_, before, signal.course == Course::kEnd ? kAccount : "");
}

std::vector<SignalCase> SignalCases() {
  std::vector<SignalCase> cases = {
      {"SIGPIPE", SIGPIPE, Course::kIgnored}, {"SIGXFSZ", SIGXFSZ, Course::kIgnored},
      {"SIGINT", SIGINT, Course::kEnd},       {"SIGTERM", SIGTERM, Course::kEnd},
      {"SIGHUP", SIGHUP, Course::kEnd},       {"SIGQUIT", SIGQUIT, Course::kEnd},
      {"SIGUSR1", SIGUSR1, Course::kEnd},     {"SIGUSR2", SIGUSR2, Course::kEnd},
      {"SIGALRM", SIGALRM, Course::kEnd},     {"SIGVTALRM", SIGVTALRM, Course::kEnd},
      {"SIGPROF", SIGPROF, Course::kEnd},     {"SIGXCPU", SIGXCPU, Course::kEnd},
      {"SIGSEGV", SIGSEGV, Course::kCrash},   {"SIGBUS", SIGBUS, Course::kCrash},
      {"SIGFPE", SIGFPE, Course::kCrash},     {"SIGILL", SIGILL, Course::kCrash},
      {"SIGABRT", SIGABRT, Course::kCrash},   {"SIGTRAP", SIGTRAP, Course::kCrash},
      {"SIGSYS", SIGSYS, Course::kCrash},
  };
#ifdef SIGPOLL
  cases.push_back({"SIGPOLL", SIGPOLL, Course::kEnd});
#endif
#ifdef SIGPWR
  cases.push_back({"SIGPWR", SIGPWR, Course::kEnd});
#endif
#ifdef SIGRTMIN
  cases.push_back({"SIGRTMIN", SIGRTMIN, Course::kEnd});
  cases.push_back({"SIGRTMAX", SIGRTMAX, Course::kEnd});
#endif
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalTable, ::testing::ValuesIn(SignalCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// What the program does between two polls, a save above all, is never cut
// by a signal: it is acted on at the next poll.
TEST_F(TerminalTest, ASignalDuringWork_EndsTheProgramOnlyAtTheNextPoll) {
  const termios before = pty_.Modes();
  EXPECT_EXIT(
      {
        StandardOutputOnTheTerminal();
        auto console = Open();
        raise(SIGINT);
        PrintAt(22, 1, "Making changes.");
        console->Flush();
        std::fputs("the work went on\n", stderr);
        try {
          console->PollKey();
        } catch (const ConsoleEnded& end) {
          EndAsMainDoes(console, end);
        }
        std::_Exit(3);
      },
      ::testing::KilledBySignal(SIGINT), "the work went on");
  ExpectPutBack(pty_, before, kAccount);
}

// One that comes after the last poll, while the program ends anyway, is not
// lost: before the console is put back or after, it ends the program once
// the account is told.
TEST_F(TerminalTest, ASignalAfterTheLastPoll_EndsTheProgramByIt_AfterTheAccount) {
  const termios before = pty_.Modes();
  for (const bool afterThePutBack : {false, true}) {
    SCOPED_TRACE(afterThePutBack ? "after the put-back" : "before the put-back");
    EXPECT_EXIT(
        {
          StandardOutputOnTheTerminal();
          auto console = Open();
          console->PollKey();
          if (!afterThePutBack) raise(SIGTERM);
          HoldEndRequests();
          console.reset();
          if (afterThePutBack) raise(SIGTERM);
          TellAccount(std::string(kAccount) + "\n");
          std::_Exit(EndProgram(0, 0) + 3);
        },
        ::testing::KilledBySignal(SIGTERM), "");
    ExpectPutBack(pty_, before, kAccount);
  }
}

// A standard output that is gone is a failed write, never the death of the
// program: the account is told, or not, and the program ends as it was asked.
TEST(TerminalEnding, TheAccountToAClosedPipe_IsAFailedWrite_NotADeath) {
  EXPECT_EXIT(
      {
        int ends[2];
        if (pipe(ends) != 0) std::_Exit(2);
        close(ends[0]);
        dup2(ends[1], STDOUT_FILENO);
        HoldEndRequests();
        TellAccount(std::string(kAccount) + "\n");
        std::fputs("told\n", stderr);
        std::_Exit(EndProgram(5, 0));
      },
      ::testing::ExitedWithCode(5), "told");
}

// Tests, and main when nothing asked for the end, go on in the process as it
// was: no signal left blocked, SIGPIPE's action as it was found.
TEST(TerminalEnding, WithNothingAsked_EndProgramGivesTheStatus_AndLeavesTheProcessAsItWas) {
  sigset_t maskBefore;
  sigprocmask(SIG_BLOCK, nullptr, &maskBefore);
  struct sigaction pipeBefore {};
  sigaction(SIGPIPE, nullptr, &pipeBefore);

  HoldEndRequests();
  EXPECT_EQ(EndProgram(7, 0), 7);

  sigset_t maskAfter;
  sigprocmask(SIG_BLOCK, nullptr, &maskAfter);
  for (const int number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGALRM, SIGPIPE}) {
    EXPECT_EQ(sigismember(&maskAfter, number), sigismember(&maskBefore, number)) << number;
  }
  struct sigaction pipeAfter {};
  sigaction(SIGPIPE, nullptr, &pipeAfter);
  EXPECT_EQ(pipeAfter.sa_handler, pipeBefore.sa_handler);
}

TEST_F(TerminalTest, ASignalIgnoredAtTheStart_StaysIgnored) {
  EXPECT_EXIT(
      {
        signal(SIGINT, SIG_IGN);
        auto console = Open();
        raise(SIGINT);
        console->PollKey();
        console.reset();
        std::_Exit(5);
      },
      ::testing::ExitedWithCode(5), "");
}

// The child draws one whole screen after another at a terminal that reads
// none of it, until its writes would block; asked to end, it ends as main
// does, its account too meeting the terminal that reads nothing.
[[noreturn]] void RepaintForever(const PseudoTerminal& pty) {
  dup2(pty.Slave(), STDOUT_FILENO);
  std::string error;
  auto console = OpenTerminal(
      {.input = pty.Slave(), .output = pty.Slave(), .utf8 = true, .idleWaitMs = 1}, error);
  if (!console) std::_Exit(2);
  const ScopedConsole inUse(*console);
  try {
    for (int frame = 0;; ++frame) {
      DrawMenu(frame % 8 + 1);
      PrintAt(25, 80, "Z");  // the last glyph of every whole screen
      raise(SIGWINCH);
      console->PollKey();
    }
  } catch (const ConsoleEnded& end) {
    EndAsMainDoes(console, end);
  }
}

// True once the child is held in a write: the terminal's buffer is full.
bool OutputStalls(const PseudoTerminal& pty) {
  for (auto giveUp = std::chrono::steady_clock::now() + 10s; pty.OutputHasRoom();) {
    if (std::chrono::steady_clock::now() > giveUp) return false;
    std::this_thread::sleep_for(10ms);
  }
  std::this_thread::sleep_for(100ms);
  return true;
}

TEST_F(TerminalTest, ATerminatingSignal_EndsTheProgramWithinASecond_WhenTheTerminalReadsNothing) {
  const termios before = pty_.Modes();
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) RepaintForever(pty_);
  ASSERT_TRUE(OutputStalls(pty_));

  kill(child, SIGTERM);
  const auto sent = std::chrono::steady_clock::now();
  int status = 0;
  while (waitpid(child, &status, WNOHANG) == 0 && std::chrono::steady_clock::now() < sent + 2s) {
    std::this_thread::sleep_for(5ms);
  }
  const auto took = std::chrono::steady_clock::now() - sent;
  if (took >= 2s) {
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
  }
  EXPECT_LT(took, 1s);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM);
  EXPECT_TRUE(SameModes(pty_.Modes(), before));
}

// The terminal's open file description is the shell's too: a flag set on it
// would outlive a program killed in the middle of a write, and the shell's
// next reads and writes would fail with EAGAIN.
TEST_F(TerminalTest, AProgramKilledWhileTheTerminalReadsNothing_LeavesTheShellsTerminalBlocking) {
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) RepaintForever(pty_);
  const bool stalled = OutputStalls(pty_);
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  ASSERT_TRUE(stalled);
  EXPECT_EQ(fcntl(pty_.Slave(), F_GETFL) & O_NONBLOCK, 0);
}

TEST_F(TerminalTest, CtrlZ_DuringAFramesWrite_PutsTheTerminalBackAfterTheFrame) {
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    setpgid(0, 0);  // a process group of its own, which a stop signal may stop
    RepaintForever(pty_);
  }
  ASSERT_TRUE(OutputStalls(pty_));

  kill(child, SIGTSTP);
  std::string output;
  int status = 0;
  const auto giveUp = std::chrono::steady_clock::now() + 10s;
  while (waitpid(child, &status, WNOHANG | WUNTRACED) == 0 &&
         std::chrono::steady_clock::now() < giveUp) {
    output += pty_.Output(5ms);
  }
  output += pty_.Output();
  const bool stopped = WIFSTOPPED(status);
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  ASSERT_TRUE(stopped);
  const std::size_t restore = output.find("\x1b[?1036r");
  ASSERT_NE(restore, std::string::npos);
  ASSERT_GT(restore, 0u);
  EXPECT_EQ(output[restore - 1], 'Z') << "put back in the middle of a frame";
  EXPECT_EQ(output.find("\x1b[?1036r", restore + 1), std::string::npos);
}

TEST_F(TerminalTest, ExitFromAnywhere_PutsTheTerminalBack) {
  const termios before = pty_.Modes();
  pty_.Type(kTypeAhead);
  EXPECT_EXIT(
      {
        auto console = Open();
        std::exit(4);
      },
      ::testing::ExitedWithCode(4), "");
  ExpectPutBack(pty_, before);
}

// The loss is thrown out of the poll for main to end the program; the
// terminal is put back as far as it can still be.
TEST_F(TerminalTest, EndOfInput_IsALostTerminal_AndClosingPutsTheTerminalBack) {
  const termios before = pty_.Modes();
  int input[2];
  ASSERT_EQ(pipe(input), 0);
  close(input[1]);  // nothing will ever be typed: the read sees the end at once
  std::string error;
  auto console = OpenTerminal(
      {.input = input[0], .output = pty_.Slave(), .utf8 = true, .idleWaitMs = kShortWait}, error);
  ASSERT_NE(console, nullptr) << error;
  EXPECT_THROW(console->PollKey(), TerminalLost);
  console.reset();
  close(input[0]);
  EXPECT_NE(pty_.Output().find(kLeaveScreen), std::string::npos);
  EXPECT_TRUE(SameModes(pty_.Modes(), before));
}

TEST_F(TerminalTest, TheTerminalsOtherSideGone_IsALostTerminal) {
  auto console = Open();
  pty_.CloseMaster();
  EXPECT_THROW(console->PollKey(), TerminalLost);
}

TEST_F(TerminalTest, CtrlZ_PutsTheTerminalBack_AndContinuingTakesItAgainAndRepaints) {
  const termios before = pty_.Modes();
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    setpgid(0, 0);  // a process group of its own, which a stop signal may stop
    auto console = OpenInChild();
    pty_.Type(kTypeAhead);  // typed before Ctrl-Z and not read
    raise(SIGTSTP);
    for (int i = 0; i < 4; ++i) console->PollKey();
    console.reset();
    std::_Exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, WUNTRACED), child);
  ASSERT_TRUE(WIFSTOPPED(status));
  const std::string beforeStop = pty_.Output();
  EXPECT_NE(beforeStop.find("Show Map"), std::string::npos);
  EXPECT_NE(beforeStop.find(kLeaveScreen), std::string::npos);
  EXPECT_NE(beforeStop.find(kAltRestored), std::string::npos);
  EXPECT_FALSE(pty_.InputWaiting()) << "keys typed ahead were left for the shell";
  EXPECT_TRUE(SameModes(pty_.Modes(), before));

  kill(child, SIGCONT);
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  const std::string afterContinue = pty_.Output();
  const std::size_t entered = afterContinue.find(kEnterScreen);
  ASSERT_NE(entered, std::string::npos);
  EXPECT_NE(afterContinue.find(kAltAsEscape, entered), std::string::npos);
  EXPECT_NE(afterContinue.find("Show Map", entered), std::string::npos);
  EXPECT_TRUE(SameModes(pty_.Modes(), before));
}

// In an orphaned process group (its shell gone) the stop is refused: the
// terminal, put back for it, is taken again at once and repainted.
TEST_F(TerminalTest, CtrlZ_WhereNoStopIsAllowed_TakesTheTerminalAgainAtOnce) {
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    setsid();  // its own process session: no process of the group has a parent outside it
    auto console = OpenInChild();
    raise(SIGTSTP);
    console->PollKey();
    std::_Exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, WUNTRACED), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  const std::string output = pty_.Output();
  const std::size_t left = output.find(kLeaveScreen);
  ASSERT_NE(left, std::string::npos);
  const std::size_t entered = output.find(kEnterScreen, left);
  ASSERT_NE(entered, std::string::npos);
  EXPECT_NE(output.find("Show Map", entered), std::string::npos);
}

}  // namespace
}  // namespace savedit::test
