// The real terminal shows what was drawn before a save starts, not only when
// the next key is awaited: the question's answer "Making changes." reaches the
// terminal before the first byte of the map is written.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

#include "console/screen_keyboard.h"
#include "editors/map_reveal.h"
#include "platform/posix/terminal.h"
#include "save_builder/save_builder.h"
#include "support/opened_save.h"
#include "support/pseudo_terminal.h"
#include "support/scoped_use.h"

namespace savedit::test {
namespace {

// Passes everything to the terminal; at each flush it stops the program long
// enough to read what the terminal received and to look at the file, as a
// slow disk would hold the save there.
class ObservedTerminal final : public Console {
 public:
  ObservedTerminal(Console& terminal, const PseudoTerminal& pty, const OpenedSave& save)
      : terminal_(terminal), pty_(pty), save_(save) {}
  void ClearScreen() override { terminal_.ClearScreen(); }
  void SetTextColours(int foreground, int background) override {
    terminal_.SetTextColours(foreground, background);
  }
  void SetCursor(int row, int column) override { terminal_.SetCursor(row, column); }
  void WriteText(std::string_view text) override { terminal_.WriteText(text); }
  KeyText PollKey() override { return terminal_.PollKey(); }
  void Flush() override {
    terminal_.Flush();
    received_ += pty_.Output(std::chrono::milliseconds(20));
    if (received_.find("Making changes.") != std::string::npos && save_.Changed().empty()) {
      shownBeforeTheSave_ = true;
    }
  }
  bool ShownBeforeTheSave() const { return shownBeforeTheSave_; }

 private:
  Console& terminal_;
  const PseudoTerminal& pty_;
  const OpenedSave& save_;
  std::string received_;
  bool shownBeforeTheSave_ = false;
};

TEST(TerminalFlush, MakingChangesReachesTheTerminalBeforeTheMapIsWritten) {
  PseudoTerminal pty;
  ASSERT_TRUE(pty.Ready());
  OpenedSave save(SaveBuilder::Standard());
  std::string error;
  std::unique_ptr<Console> terminal =
      OpenTerminal({.input = pty.Slave(), .output = pty.Slave(), .utf8 = true}, error);
  ASSERT_TRUE(terminal) << error;
  ObservedTerminal observed(*terminal, pty, save);
  const ScopedConsole inUse(observed);
  pty.Type("Yq");

  MapReveal();

  EXPECT_TRUE(observed.ShownBeforeTheSave());
  EXPECT_EQ(save.Changed().size(), 16384u) << "the standard map is all hidden";
}

}  // namespace
}  // namespace savedit::test
