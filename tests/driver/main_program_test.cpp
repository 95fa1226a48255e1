/*
 * Each test runs the whole program with a script of keys inside a game directory of its own, then
 * looks at the screen, at whether a save file is open and at the bytes on file. RunToEnd is for
 * scripts that must finish the program, RunUntilWaiting for scripts that run out while it waits,
 * so that the screen it waits on can be read. ActingConsole changes the directory between two
 * keys, which stands for another program at work. Key positions are counted from 0 throughout, and
 * menu entries from 1.
 */
#include "driver/main_program.h"

#include <gtest/gtest.h>
#include <functional>

#include "catalogs/name_catalogs.h"
#include "console/screen_keyboard.h"
#include "driver/save_chooser.h"
#include "editors/character_lookup.h"
#include "savefile/save_file.h"
#include "support/game_directory.h"
#include "support/scoped_use.h"
#include "support/special_files.h"
#include "support/virtual_console_gtest.h"

namespace savedit::test {
namespace {

// In menu order: entry n is kMenuText[n - 1] and stands on row n + 4, so Show Map is on row 5 and
// Exit on row 12.
constexpr const char* kMenuText[] = {"Show Map",       "Edit Cities", "Edit Resources", "Edit Unit",
                                     "Edit Artifacts", "Edit Spells", "Edit New File",  "Exit"};

// A virtual console that does something to the game directory just before it
// hands out a given key of its script, as a player's other programs might.
class ActingConsole : public RecordingConsole {
 public:
  // The script is copied into the base, not moved, because total_ still reads its size afterwards.
  ActingConsole(std::vector<KeyText> script, std::size_t beforeKey, std::function<void()> action)
      : RecordingConsole(script), total_(script.size()), beforeKey_(beforeKey), action_(action) {}

  // The action runs before the base class hands out the key, so the program handles that key with
  // the change already made.
  KeyText PollKey() override {
    // total_ - KeysLeft() is the number of keys already handed out. With three keys and beforeKey
    // 1, the first poll gives 3 - 3 = 0 and does nothing; the second gives 3 - 2 = 1 and acts.
    if (action_ && total_ - KeysLeft() == beforeKey_) {
      action_();
      // Emptied so that the action happens once, even if the console is polled again with the same
      // number of keys left.
      action_ = nullptr;
    }
    return RecordingConsole::PollKey();
  }

 private:
  std::size_t total_;
  std::size_t beforeKey_;
  std::function<void()> action_;
};

// Runs the program until it ends by itself.
void RunToEnd(VirtualConsole& console) {
  // A failing ASSERT_TRUE leaves only this helper; the calling test still goes on to its own
  // checks.
  ASSERT_TRUE(RunScreen(console, [] { MainProgram(); }));
  // Keys left over mean that the program ended earlier than the script intended.
  EXPECT_TRUE(console.ScriptUsedUp());
}

// Runs the program until the script is used up while it waits, to look at
// the screen it waits on.
void RunUntilWaiting(VirtualConsole& console) {
  const ScopedConsole inUse(console);
  // The exception leaves MainProgram in the middle of its wait, not through its usual end, so
  // callers can still ask about the save file it had open.
  EXPECT_THROW(MainProgram(), ScriptExhausted) << console.Dump();
}

// Returns 0 when no entry is highlighted. Only the first cell of each entry is looked at; with two
// highlighted it records a failure and returns the lower one on the screen.
int HighlightedEntry(const VirtualConsole& console) {
  int found = 0;
  for (int entry = 1; entry <= 8; ++entry) {
    if (console.IsHighlighted(entry + 4, 30)) {
      EXPECT_EQ(found, 0) << "two entries highlighted";
      found = entry;
    }
  }
  return found;
}

// The blank added to each text catches an entry that runs on: "Exit" must be followed by an empty
// cell.
bool ShowsMenu(const VirtualConsole& console) {
  for (int entry = 1; entry <= 8; ++entry) {
    const std::string text = kMenuText[entry - 1];
    if (console.TextAt(entry + 4, 30, static_cast<int>(text.size()) + 1) != text + " ") {
      return false;
    }
  }
  return console.Row(22).starts_with("Use up or down arrow to make selection and press <enter>.");
}

// The prompt on row 22 tells the two screens apart: the menu's begins "Use up or down", the
// chooser's "Use up, down".
bool ShowsChooser(const VirtualConsole& console) {
  return console.Row(22).starts_with("Use up, down, right, or left arrows to hilite file.");
}

// Compares characters only; a highlight left on a blank cell would not be noticed.
bool ScreenIsBlank(const VirtualConsole& console) {
  for (int row = 1; row <= 25; ++row) {
    if (console.Row(row) != std::string(80, ' ')) return false;
  }
  return true;
}

// Reads just as many cells as the text has, so a longer text on the screen still matches. Callers
// that need the end checked add a blank to the text.
std::string Text(const VirtualConsole& console, int row, int column, const std::string& text) {
  return console.TextAt(row, column, static_cast<int>(text.size()));
}

// A save with its structure and one file that fails the check.
class MainProgramFlow : public ::testing::Test {
 protected:
  // GAME1's bytes are taken after it is written and before any run, so they are the state that
  // Game1Unchanged compares with.
  MainProgramFlow() {
    game_.AddSave("GAME1.SAV");
    game_.AddSave("GAME2.SAV", SaveBuilder(1000));
    before_ = game_.Bytes("GAME1.SAV");
  }
  // Equal bytes alone would let a write of the same values pass; the list of writes must be empty
  // as well.
  bool Game1Unchanged() const {
    return game_.Bytes("GAME1.SAV") == before_ && game_.Writes("GAME1.SAV").empty();
  }

  GameDirectory game_;
  std::vector<std::uint8_t> before_;
};

TEST_F(MainProgramFlow, PickedFileOpensTheMenuOnShowMap) {
  VirtualConsole console({Enter()});
  RunUntilWaiting(console);
  EXPECT_TRUE(ShowsMenu(console)) << console.Dump();
  const std::string title = "Editing " + game_.PathOf("GAME1.SAV");
  EXPECT_EQ(Text(console, 2, 2, title + " "), title + " ");
  // The last column belongs to the frame, which the title must not overwrite.
  EXPECT_EQ(Text(console, 2, 80, "\xBA"), "\xBA");
  EXPECT_EQ(HighlightedEntry(console), 1);
  EXPECT_TRUE(SaveFileIsOpen());
  EXPECT_EQ(SavePath(), game_.PathOf("GAME1.SAV"));
}

TEST(MainMenuTitle, ALongPathLosesItsFrontAndKeepsTheFileName) {
  // The path comes to 105 characters: 81 for the long directory, then 5, 9 and 10 for the rest.
  // With "Editing " that makes 113, far more than the 78 cells of columns 2 to 79.
  GameDirectory game({.root = "/" + std::string(80, 'd') + "/game"});
  game.AddSave("GAME1.SAV");
  VirtualConsole console({Enter()});
  RunUntilWaiting(console);
  const std::string title = console.TrimmedAt(2, 2, 78);
  EXPECT_TRUE(title.starts_with("Editing .../")) << title;
  EXPECT_TRUE(title.ends_with("/SAVEGAME/GAME1.SAV")) << title;
  EXPECT_EQ(Text(console, 2, 80, "\xBA"), "\xBA");
}

// The keys are pressed after the Enter that opens the file, so they start from entry 1;
// highlighted is the entry expected after them.
struct MenuMove {
  const char* name;
  std::vector<KeyText> keys;
  int highlighted;
};

// Lets GoogleTest print a failing case by its name.
std::ostream& operator<<(std::ostream& out, const MenuMove& m) {
  return out << m.name;
}

class MenuArrows : public MainProgramFlow, public ::testing::WithParamInterface<MenuMove> {};

TEST_P(MenuArrows, MoveAndWrapTheHighlight) {
  VirtualConsole console(Keys({{Enter()}, GetParam().keys}));
  RunUntilWaiting(console);
  EXPECT_TRUE(ShowsMenu(console));
  EXPECT_EQ(HighlightedEntry(console), GetParam().highlighted);
}

// The last case first moves to entry 2, so a key that went back to the first entry would show up
// as well as one that moved by a step.
INSTANTIATE_TEST_SUITE_P(Table, MenuArrows,
                         ::testing::Values(MenuMove{"UpOnShowMapGoesToExit", {Up()}, 8},
                                           MenuMove{"DownOnExitGoesToShowMap", {Up(), Down()}, 1},
                                           MenuMove{"DownMovesOne", {Down(), Down()}, 3},
                                           MenuMove{"OtherExtendedKeysDoNothing",
                                                    {Down(), Left(), Right(), PageUp(), PageDown(),
                                                     ExtendedKey(71)},
                                                    2}),
                         [](const auto& info) { return std::string(info.param.name); });

class MenuEndingKeys : public MainProgramFlow, public ::testing::WithParamInterface<KeyText> {};

// The Down puts the highlight on Edit Cities, so the key ends the program although an editor's
// entry is highlighted.
TEST_P(MenuEndingKeys, EndTheProgramAtOnceWithTheScreenCleared) {
  VirtualConsole console({Enter(), Down(), GetParam()});
  RunToEnd(console);
  EXPECT_TRUE(ScreenIsBlank(console));
  EXPECT_FALSE(SaveFileIsOpen());
  EXPECT_TRUE(Game1Unchanged());
}

INSTANTIATE_TEST_SUITE_P(Table, MenuEndingKeys,
                         ::testing::Values(Key('q'), Key('Y'), Key('5'), Key(' '), Key('\t')));

TEST_F(MainProgramFlow, EnterOnExitEndsTheProgram) {
  // Up on Show Map wraps round to Exit, the shortest way there.
  VirtualConsole console({Enter(), Up(), Enter()});
  RunToEnd(console);
  EXPECT_TRUE(ScreenIsBlank(console));
  EXPECT_FALSE(SaveFileIsOpen());
  EXPECT_TRUE(Game1Unchanged());
}

TEST_F(MainProgramFlow, EscInTheChooserEndsTheProgram) {
  VirtualConsole console({Esc()});
  RunToEnd(console);
  EXPECT_TRUE(ScreenIsBlank(console));
}

TEST_F(MainProgramFlow, EscInTheMenuClosesTheFileAndShowsTheSameList) {
  VirtualConsole console({Enter(), Esc()});
  RunUntilWaiting(console);
  EXPECT_TRUE(ShowsChooser(console));
  EXPECT_FALSE(SaveFileIsOpen());
  EXPECT_EQ(Text(console, 2, 5, "GAME1.SAV"), "GAME1.SAV");
  EXPECT_EQ(Text(console, 3, 5, "GAME2.SAV"), "GAME2.SAV");
  EXPECT_TRUE(console.IsHighlighted(2, 5));
  EXPECT_FALSE(console.IsHighlighted(3, 5));
}

TEST_F(MainProgramFlow, FileFailingTheCheckIsToldAndTheChooserComesBack) {
  // Two runs: the first stops while the message waits for a key, the second gives it one and stops
  // on the screen that follows. Later tests use the same pair.
  VirtualConsole message({Down(), Enter()});
  RunUntilWaiting(message);
  EXPECT_EQ(Text(message, 22, 1, "File does not have correct structure."),
            "File does not have correct structure.");

  VirtualConsole chooser({Down(), Enter(), Key(' ')});
  RunUntilWaiting(chooser);
  EXPECT_TRUE(ShowsChooser(chooser));
  // GAME2 on row 3 was picked, yet the highlight is back on the first file.
  EXPECT_TRUE(chooser.IsHighlighted(2, 5));
  EXPECT_FALSE(SaveFileIsOpen());
}

TEST_F(MainProgramFlow, AFileChosenAgainAfterEscIsCheckedAgain) {
  // GAME1 passes first, so a result remembered from it would wrongly let GAME2 through.
  VirtualConsole console({Enter(), Esc(), Down(), Enter()});
  RunUntilWaiting(console);
  EXPECT_EQ(Text(console, 22, 1, "File does not have correct structure."),
            "File does not have correct structure.");
}

TEST_F(MainProgramFlow, AFileOpenedAgainStartsTheMenuOnShowMap) {
  // The two Downs leave the highlight on entry 3 before Esc; without them a highlight that was
  // merely kept would look the same as one set anew.
  VirtualConsole console({Enter(), Down(), Down(), Esc(), Enter()});
  RunUntilWaiting(console);
  EXPECT_TRUE(ShowsMenu(console)) << console.Dump();
  EXPECT_EQ(HighlightedEntry(console), 1);
}

TEST_F(MainProgramFlow, ReturningFromAnEditorKeepsItsEntryHighlighted) {
  // "Edit Unit" with a name the save does not hold.
  VirtualConsole console(
      Keys({{Enter(), Down(), Down(), Down(), Enter()}, Typed("Nobody"), {Enter(), Key(' ')}}));
  RunUntilWaiting(console);
  EXPECT_TRUE(ShowsMenu(console)) << console.Dump();
  // Three Downs from entry 1 reach entry 4. Coming back from an editor keeps the place, whereas
  // opening a file starts at entry 1.
  EXPECT_EQ(HighlightedEntry(console), 4);
  EXPECT_TRUE(Game1Unchanged());
}

TEST_F(MainProgramFlow, CharacterNotFoundIsToldForUnitsAndArtifacts) {
  for (int entry : {4, 5}) {
    // entry - 1 Downs lead from Show Map to the entry: three for Edit Unit, four for Edit
    // Artifacts.
    VirtualConsole console(Keys({{Enter()},
                                 std::vector<KeyText>(entry - 1, Down()),
                                 {Enter()},
                                 Typed("Nobody"),
                                 {Enter()}}));
    RunUntilWaiting(console);
    EXPECT_EQ(Text(console, 22, 1, "Could not find character. "), "Could not find character. ")
        << "entry " << entry;
    EXPECT_EQ(Text(console, 23, 1, "Press any key to continue"), "Press any key to continue");
  }
}

TEST_F(MainProgramFlow, EveryEditorStartsFromWhatIsInTheFileNow) {
  // A character that another program wrote after the file was opened: the
  // lookup finds it (and rejects its class code) instead of missing it.
  constexpr FilePos kName = 100001;
  SaveBuilder changed = SaveBuilder::Standard();
  changed.Character(kName, {.name = "Latecomer", .classCode = 255});
  const std::vector<KeyText> keys =
      Keys({{Enter(), Down(), Down(), Down(), Enter()}, Typed("Latecomer"), {Enter()}});
  // Key 0 opens the file, so acting before key 1 puts the new save in place after the opening and
  // before the editor starts.
  ActingConsole console(keys, 1, [&] { game_.AddSave("GAME1.SAV", changed); });
  RunUntilWaiting(console);
  // This message differs from the one for a name not found, so it proves that the lookup reached
  // the new character.
  EXPECT_EQ(Text(console, 22, 1, "This does not appear to be a valid character."),
            "This does not appear to be a valid character.")
      << console.Dump();
}

// The text must lie within one row; a value broken over two rows is not found.
bool ShowsAnywhere(const VirtualConsole& console, const std::string& text) {
  for (int row = 1; row <= kScreenRows; ++row) {
    if (console.Row(row).find(text) != std::string::npos) return true;
  }
  return false;
}

// The game, running beside the editor, saves into the file while the resource
// editor is open: "Y" must not put the editor's older values back over it.
TEST_F(MainProgramFlow, ASaveIntoAFileChangedMeanwhileWritesNothing) {
  SaveBuilder newer = SaveBuilder::Standard();
  newer.Resource(2, 2222).Resource(3, 3333).Resource(4, 4444);
  const std::vector<KeyText> edit =
      Keys({{Enter(), Down(), Down(), Enter()}, Typed("1234"), {Enter()}});
  // The edit takes 4 + 4 + 1 = 9 keys, numbered 0 to 8, so the other save arrives just before key
  // 9, the "Y", when the editor already holds its older values.
  ActingConsole console(Keys({edit, {Key('Y'), Enter(), Enter()}}), edit.size(),
                        [&] { game_.AddSave("GAME1.SAV", newer); });
  RunUntilWaiting(console);

  // AtKey gives the screen on which a key was read: key 10 answers the message, key 11 is the
  // Enter in the menu. The console itself shows the last screen, the editor opened again.
  const VirtualConsole& told = console.AtKey(edit.size() + 1);
  EXPECT_TRUE(Shows(told, 22, 1, "Nothing was saved: the file was changed by another program"));
  EXPECT_TRUE(Shows(told, 23, 1, "Press any key to continue"));
  EXPECT_EQ(game_.Bytes("GAME1.SAV"), newer.Bytes());
  // The save that the action puts there does not count here; the list holds what the program
  // wrote.
  EXPECT_TRUE(game_.Writes("GAME1.SAV").empty());
  // Back in the menu and into the editor again: the newer values are shown.
  EXPECT_TRUE(ShowsMenu(console.AtKey(edit.size() + 2)));
  for (const char* value : {"2222", "3333", "4444"}) {
    EXPECT_TRUE(ShowsAnywhere(console, value)) << value << "\n" << console.Dump();
  }
}

TEST_F(MainProgramFlow, EditNewFileOnAnEmptiedDirectoryKeepsTheFileOpen) {
  // GAME1 picked, Down to "Edit New File"; the saves go before its Enter.
  const std::vector<KeyText> toEditNewFile = Keys({{Enter()}, std::vector<KeyText>(6, Down())});
  const auto removeBothSaves = [this] {
    game_.Remove("GAME1.SAV");
    game_.Remove("GAME2.SAV");
  };
  // One Enter and six Downs are keys 0 to 6, so key 7 is the Enter on Edit New File.
  ActingConsole message(Keys({toEditNewFile, {Enter()}}), 7, removeBothSaves);
  RunUntilWaiting(message);
  const std::string text = "I could find no files in " + game_.Expected();
  EXPECT_EQ(Text(message, 22, 5, text), text) << message.Dump();

  // The first run's action removed both saves, so they must be put back before the second run.
  game_.AddSave("GAME1.SAV");
  game_.AddSave("GAME2.SAV", SaveBuilder(1000));
  ActingConsole menu(Keys({toEditNewFile, {Enter(), Key(' ')}}), 7, removeBothSaves);
  RunUntilWaiting(menu);
  EXPECT_TRUE(ShowsMenu(menu)) << menu.Dump();
  // The menu starts afresh on entry 1, not on entry 7 that was chosen, although the same file
  // stays open.
  EXPECT_EQ(HighlightedEntry(menu), 1);
  EXPECT_TRUE(SaveFileIsOpen());
  const std::string title = "Editing " + game_.PathOf("GAME1.SAV");
  EXPECT_EQ(Text(menu, 2, 2, title), title);
}

TEST_F(MainProgramFlow, StartUpAndEveryNewListingBuildTheCatalogs) {
  const int before = CatalogBuilds();
  VirtualConsole console(Keys({{Enter()}, std::vector<KeyText>(6, Down()), {Enter(), Esc()}}));
  RunToEnd(console);
  // Only the difference counts, as other tests may have added to the counter. One build is for the
  // start, one for Edit New File; picking a file adds none.
  EXPECT_EQ(CatalogBuilds() - before, 2);
}

TEST_F(MainProgramFlow, EditNewFileListsAgainAndEscThereEnds) {
  const std::vector<KeyText> toListing =
      Keys({{Enter()}, std::vector<KeyText>(6, Down()), {Enter()}});
  ActingConsole chooser(toListing, 7, [this] { game_.AddSave("GAME0.SAV"); });
  RunUntilWaiting(chooser);
  EXPECT_TRUE(ShowsChooser(chooser));
  // The new save is listed ahead of GAME1, so it takes the first place on row 2.
  EXPECT_EQ(Text(chooser, 2, 5, "GAME0.SAV"), "GAME0.SAV");
  // Once the new listing has files to offer, the old file is closed, unlike on an emptied
  // directory.
  EXPECT_FALSE(SaveFileIsOpen());

  VirtualConsole console(Keys({toListing, {Esc()}}));
  RunToEnd(console);
  EXPECT_TRUE(ScreenIsBlank(console));
}

// Row 22 tells that GAME1.SAV could not be opened, and why; a long temporary
// path is shortened from the left so the reason stays in sight.
bool ToldCannotOpen(const VirtualConsole& screen, const std::string& reason) {
  const std::string row = screen.TrimmedAt(22, 1, 80);
  return row.starts_with("Cannot open ") && row.ends_with("/SAVEGAME/GAME1.SAV: " + reason);
}

TEST_F(MainProgramFlow, AFileThatVanishedIsToldAndTheChooserComesBack) {
  const auto removeGame1 = [this] { game_.Remove("GAME1.SAV"); };
  // Acting before key 0 removes the file when the chooser already shows it, so the Enter picks a
  // name that is gone.
  ActingConsole message({Enter()}, 0, removeGame1);
  RunUntilWaiting(message);
  // A long temporary path is shortened from the left so the reason stays in sight.
  EXPECT_TRUE(ToldCannotOpen(message, "No such file or directory")) << message.Dump();
  EXPECT_EQ(Text(message, 23, 1, "Press any key to continue"), "Press any key to continue");

  // Without this the second run would not list GAME1 at all, and Enter would pick another file.
  game_.AddSave("GAME1.SAV");
  ActingConsole chooser({Enter(), Key(' ')}, 0, removeGame1);
  RunUntilWaiting(chooser);
  EXPECT_TRUE(ShowsChooser(chooser));
  EXPECT_FALSE(SaveFileIsOpen());
}

// Permissions are what only a real file system shows.
TEST(MainProgramOnDisk, AFileThatCannotBeWrittenIsToldAndTheChooserComesBack) {
  GameDirectory game({.storage = Storage::kOnDisk});
  game.AddSave("GAME1.SAV");
  const std::vector<std::uint8_t> before = game.Bytes("GAME1.SAV");
  if (!MakeReadOnly(game.PathOf("GAME1.SAV"))) {
    GTEST_SKIP() << "read-only does not bind here: running as root";
  }
  VirtualConsole message({Enter()});
  RunUntilWaiting(message);
  // The refusal comes when the file is picked, before any edit, so no one can work on a save that
  // could not be written back.
  EXPECT_TRUE(ToldCannotOpen(message, "Permission denied")) << message.Dump();
  EXPECT_EQ(Text(message, 23, 1, "Press any key to continue"), "Press any key to continue");

  VirtualConsole chooser({Enter(), Key(' ')});
  RunUntilWaiting(chooser);
  EXPECT_TRUE(ShowsChooser(chooser));
  EXPECT_EQ(game.Bytes("GAME1.SAV"), before);
}

// The first listing finds nothing: no file is open and nothing may be read.
class EmptyGameDirectory : public ::testing::Test {
 protected:
  GameDirectory game_;
};

TEST_F(EmptyGameDirectory, FirstListingToldThenTheMenuWithoutAPath) {
  VirtualConsole console({Key(' ')});
  RunUntilWaiting(console);
  EXPECT_TRUE(ShowsMenu(console)) << console.Dump();
  // The literal is split because "E" is a hexadecimal digit: written together, "\xBAE" would be
  // read as one escape. The row is full at 1 + 8 + 70 + 1 = 80 cells, with nothing after "Editing
  // ".
  EXPECT_EQ(console.Row(2),
            "\xBA"
            "Editing " +
                std::string(70, ' ') + "\xBA");
  EXPECT_EQ(HighlightedEntry(console), 1);

  // An empty script stops the program at its first wait, which here is the message about the
  // listing.
  VirtualConsole message;
  RunUntilWaiting(message);
  const std::string text = "I could find no files in " + game_.Expected();
  EXPECT_EQ(Text(message, 22, 5, text), text);
  EXPECT_EQ(Text(message, 23, 5, "Press any key to continue"), "Press any key to continue");
}

TEST_F(EmptyGameDirectory, EditorEntriesSayNoFileIsOpen) {
  // Entries 7 and 8 are left out: they need no open file.
  for (int entry = 1; entry <= 6; ++entry) {
    VirtualConsole console(Keys({{Key(' ')}, std::vector<KeyText>(entry - 1, Down()), {Enter()}}));
    RunUntilWaiting(console);
    EXPECT_EQ(Text(console, 22, 1, "No save file is open. "), "No save file is open. ")
        << "entry " << entry << "\n"
        << console.Dump();
    EXPECT_EQ(Text(console, 23, 1, "Press any key to continue"), "Press any key to continue");
  }
  // A key after the message must lead back to the menu with the chosen entry, here the third,
  // still highlighted.
  VirtualConsole back({Key(' '), Down(), Down(), Enter(), Key(' ')});
  RunUntilWaiting(back);
  EXPECT_TRUE(ShowsMenu(back));
  EXPECT_EQ(HighlightedEntry(back), 3);
}

TEST_F(EmptyGameDirectory, EscInTheMenuListsTheDirectoryAgain) {
  const std::vector<KeyText> keys = {Key(' '), Esc(), Key(' ')};
  // Key 0 answers the first message and key 1 is the Esc, so the save appears just before the
  // directory is listed again.
  ActingConsole console(keys, 1, [this] { game_.AddSave("NEW.SAV"); });
  RunUntilWaiting(console);
  EXPECT_TRUE(ShowsChooser(console)) << console.Dump();
  EXPECT_EQ(Text(console, 2, 5, "NEW.SAV"), "NEW.SAV");
}

TEST_F(EmptyGameDirectory, EscWithTheDirectoryStillEmptyComesBackToTheMenu) {
  // Each key has its own screen: the first message, the menu, the message of the second listing,
  // and the menu again, where "q" ends the program. RunToEnd fails if one of these screens is
  // missing and a key is left over.
  VirtualConsole console({Key(' '), Esc(), Key(' '), Key('q')});
  RunToEnd(console);
  EXPECT_FALSE(SaveFileIsOpen());
}

}  // namespace
}  // namespace savedit::test
