// A save whose contents another program replaces while it is open: every
// editor must write where the new contents hold its structures, never where
// the old ones held them. The new save is the old one with every structure
// 1000 positions earlier, so that each editor's positions differ: the map,
// the cities and buildings, the player's name (the resources and the
// spells), and a character that only a search from the new LS_SPR reaches
// (the unit and the artifact it carries).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "catalogs/name_catalogs.h"
#include "console/screen_keyboard.h"
#include "driver/main_program.h"
#include "save_builder/save_builder.h"
#include "support/game_directory.h"
#include "support/scoped_use.h"
#include "support/virtual_console_gtest.h"

namespace savedit::test {
namespace {

using L = StandardLayout;

constexpr FilePos kEarlier = 1000;
// Behind the old LS_SPR, and so before it once everything lies 1000 earlier.
constexpr FilePos kCharacter = L::kSprPos + 499;

std::vector<std::uint8_t> Original() {
  BuildCatalogs();
  SaveBuilder save = SaveBuilder::Standard();
  save.Character(kCharacter, {.name = "Roland"});
  save.ArtifactEntry(kCharacter + 40, ArtifactCode(1), true);
  return save.Bytes();
}

// The same length, every byte `by` positions earlier, zeros at the end.
std::vector<std::uint8_t> MovedEarlier(std::vector<std::uint8_t> bytes, FilePos by) {
  bytes.erase(bytes.begin(), bytes.begin() + by);
  bytes.resize(bytes.size() + static_cast<std::size_t>(by), 0);
  return bytes;
}

// An editor's walk from its menu entry to its save question, and what follows
// a save that went in until the menu is back.
struct EditorCase {
  const char* name;
  int entry;
  std::vector<KeyText> toQuestion;
  std::vector<KeyText> afterSave;
};

void PrintTo(const EditorCase& c, std::ostream* out) {
  *out << c.name;
}

const EditorCase kEditors[] = {
    {"Map", 1, {}, {Key(' ')}},
    {"Cities", 2, {Key('3'), Enter()}, {}},
    {"Resources", 3, Keys({Typed("5000"), {Enter()}}), {}},
    {"Unit", 4, Keys({Typed("Roland"), {Enter(), Left()}, Typed("99"), {Enter()}}), {Key(' ')}},
    {"Artifact", 5, Keys({Typed("Roland"), {Enter(), Enter(), Down(), Enter()}}), {}},
    {"Spells", 6, {Key(' '), Key('s')}, {}},
};

std::vector<KeyText> ToEntry(int entry) {
  std::vector<KeyText> keys(static_cast<std::size_t>(entry - 1), Down());
  keys.push_back(Enter());
  return keys;
}

// Choose the save, walk into the editor and save with "Y".
std::vector<KeyText> OneSave(const EditorCase& c) {
  return Keys({{Enter()}, ToEntry(c.entry), c.toQuestion, {Key('Y')}, c.afterSave});
}

bool ShowsMenuOn(const VirtualConsole& console, int entry) {
  return console.Row(22).starts_with("Use up or down arrow to make selection and press <enter>.") &&
         console.IsHighlighted(entry + 4, 30);
}

class ReplacedContents : public ::testing::Test {
 protected:
  ReplacedContents() : original_(Original()), replacement_(MovedEarlier(original_, kEarlier)) {
    game_.AddFile("GAME1.SAV", original_);
  }

  // Copies the bytes over the file, as cp does: the same file, new contents.
  void CopyOver(const std::vector<std::uint8_t>& bytes) { game_.AddFile("GAME1.SAV", bytes); }
  std::vector<std::uint8_t> Now() const { return game_.Bytes("GAME1.SAV"); }

  // Runs the program until the script is used up while it waits.
  static void Run(ActingConsole& console) {
    const ScopedConsole inUse(console);
    EXPECT_THROW(MainProgram(), ScriptExhausted) << console.Dump();
    EXPECT_EQ(console.KeysLeft(), 0u);
  }

  // The editor's save on the original, moved earlier: what its save on the
  // replacement must come to.
  std::vector<std::uint8_t> SavedOnOriginalMoved(const EditorCase& c) {
    ActingConsole console(OneSave(c));
    Run(console);
    EXPECT_TRUE(ShowsMenuOn(console, c.entry)) << console.Dump();
    const std::vector<std::uint8_t> saved = Now();
    EXPECT_NE(saved, original_) << "the save changes nothing";
    CopyOver(original_);
    return MovedEarlier(saved, kEarlier);
  }

  GameDirectory game_;
  std::vector<std::uint8_t> original_;
  std::vector<std::uint8_t> replacement_;
};

class ReplacedContentsEditor : public ReplacedContents,
                               public ::testing::WithParamInterface<EditorCase> {};

TEST_P(ReplacedContentsEditor, ReplacedAtTheMenu_TheEditorWritesWhereTheNewContentsHoldIt) {
  const EditorCase& c = GetParam();
  const std::vector<std::uint8_t> expected = SavedOnOriginalMoved(c);
  ActingConsole console(OneSave(c));
  console.Before(1, [this] { CopyOver(replacement_); });
  Run(console);
  EXPECT_TRUE(ShowsMenuOn(console, c.entry)) << console.Dump();
  EXPECT_TRUE(Now() == expected) << "the save went elsewhere than the new contents hold it";
}

TEST_P(ReplacedContentsEditor,
       ReplacedAtTheQuestion_RefusedAndThenWrittenWhereTheNewContentsHoldIt) {
  const EditorCase& c = GetParam();
  const std::vector<std::uint8_t> expected = SavedOnOriginalMoved(c);
  const std::vector<KeyText> toQuestion = Keys({{Enter()}, ToEntry(c.entry), c.toQuestion});
  // "Y", the pause of the refusal, and the same entry again.
  ActingConsole console(
      Keys({toQuestion, {Key('Y'), Key(' '), Enter()}, c.toQuestion, {Key('Y')}, c.afterSave}));
  console.Before(toQuestion.size(), [this] { CopyOver(replacement_); });
  Run(console);
  const VirtualConsole& refused = console.AtKey(toQuestion.size() + 1);
  EXPECT_TRUE(Shows(refused, 22, 1, "Nothing was saved: the file was changed by another program"));
  EXPECT_TRUE(ShowsMenuOn(console, c.entry)) << console.Dump();
  EXPECT_TRUE(Now() == expected) << "the save went elsewhere than the new contents hold it";
}

INSTANTIATE_TEST_SUITE_P(Table, ReplacedContentsEditor, ::testing::ValuesIn(kEditors),
                         [](const auto& info) { return std::string(info.param.name); });

// Counts the structure checks the program makes: each flushes the screen
// once as its first search starts, the prompt cleared below its heading.
void CountChecks(VirtualConsole& console, int& checks) {
  console.OnFlush([&console, &checks] {
    checks += console.Row(22).starts_with("Checking File Structure.") &&
              console.Row(23) == std::string(80, ' ');
  });
}

// The new contents are checked as a file just opened is; contents without the
// structure are not edited.
TEST_F(ReplacedContents, ContentsWithoutTheStructure_AreCheckedAndTheChooserComesBack) {
  const std::vector<std::uint8_t> blank(original_.size(), 0);
  int checks = 0;
  ActingConsole console({Enter(), Enter(), Key(' ')});
  console.Before(1, [this, &blank] { CopyOver(blank); });
  CountChecks(console, checks);
  Run(console);
  EXPECT_EQ(checks, 2) << "the check at the opening, and the one of the new contents";
  EXPECT_TRUE(Shows(console.AtKey(2), 22, 1, "File does not have correct structure."));
  EXPECT_TRUE(Shows(console.AtKey(2), 23, 1, "Press any key to continue"));
  EXPECT_TRUE(Shows(console, 22, 1, "Use up, down, right, or left arrows to hilite file."));
  EXPECT_TRUE(Now() == blank);
  EXPECT_TRUE(game_.Writes("GAME1.SAV").empty());
}

// The program's own saves leave the layout true: the next editor starts at
// once, without checking the file again.
TEST_F(ReplacedContents, OwnSaves_CallForNoNewCheck) {
  int checks = 0;
  // Show Map twice; the script ends at the second save's message.
  ActingConsole console({Enter(), Enter(), Key('Y'), Key(' '), Enter(), Key('Y')});
  CountChecks(console, checks);
  Run(console);
  EXPECT_EQ(checks, 1) << "only the check at the opening";
  EXPECT_TRUE(Shows(console, 22, 1, "Map is now visible."));
}

}  // namespace
}  // namespace savedit::test
