#include "driver/main_program.h"

#include <iterator>
#include <string>
#include <string_view>

#include "catalogs/name_catalogs.h"
#include "console/screen_keyboard.h"
#include "driver/save_chooser.h"
#include "editors/artifact_editor.h"
#include "editors/character_lookup.h"
#include "editors/city_editor.h"
#include "editors/file_work.h"
#include "editors/map_reveal.h"
#include "editors/resource_editor.h"
#include "editors/spell_editor.h"
#include "editors/unit_editor.h"
#include "savefile/save_file.h"
#include "savefile/structure_scan.h"

namespace savedit {

namespace {

enum class Step { kListing, kChoosing, kMenu, kLeaving };

Step Listing(int& menuSelection);
Step Choosing(int& menuSelection);
Step MainMenu(int& menuSelection);
void EditUnitEntry();
void EditArtifactsEntry();
Step RunOnOpenFile(void (*editor)());

// An editor's entry: the editor runs on the open file, and the menu comes back.
template <void (*editor)()>
Step Editing() {
  return RunOnOpenFile(editor);
}

// An entry's text, and what Enter on it does: where the run goes next.
struct MenuEntry {
  std::string_view text;
  Step (*operation)();
};

// The main menu, in the order it is drawn: the one place that names its
// entries and what each starts.
constexpr MenuEntry kMainMenu[] = {
    {"Show Map", Editing<MapReveal>},
    {"Edit Cities", Editing<EditCities>},
    {"Edit Resources", Editing<EditResources>},
    {"Edit Unit", Editing<EditUnitEntry>},
    {"Edit Artifacts", Editing<EditArtifactsEntry>},
    {"Edit Spells", Editing<EditSpells>},
    {"Edit New File", [] { return Step::kListing; }},
    {"Exit", [] { return Step::kLeaving; }},
};
constexpr int kMenuEntries = static_cast<int>(std::size(kMainMenu));

}  // namespace

int MenuEntries() {
  return kMenuEntries;
}

std::string_view MenuEntryText(int entry) {
  return entry >= 1 && entry <= kMenuEntries ? kMainMenu[entry - 1].text : std::string_view();
}

void MainProgram() {
  SetTextColours(NormalColours);
  int menuSelection = 1;
  Step step = Step::kListing;
  while (step != Step::kLeaving) {
    switch (step) {
      case Step::kListing:
        step = Listing(menuSelection);
        break;
      case Step::kChoosing:
        step = Choosing(menuSelection);
        break;
      case Step::kMenu:
        step = MainMenu(menuSelection);
        break;
      case Step::kLeaving:
        break;
    }
  }
  ClearScreen();
  CloseSaveFile();
  ResetLayout();
}

namespace {

Step Listing(int& menuSelection) {
  DrawScreenFrame();
  BuildCatalogs();
  if (ListSaveFiles() == 0) {
    menuSelection = 1;
    return Step::kMenu;
  }
  SortFileNames();
  return Step::kChoosing;
}

// Choosing and checking: the file picked in the chooser is opened and must pass
// the structure check before the menu opens on it.
Step Choosing(int& menuSelection) {
  CloseSaveFile();
  ResetLayout();
  const std::string name = FileChooser();
  if (AbortFlag()) return Step::kLeaving;
  if (!OpenChosenFile(FileListDirectory() + name)) return Step::kChoosing;
  if (!StructureScan()) return Step::kChoosing;
  menuSelection = 1;
  return Step::kMenu;
}

// The lookup that both character editors start with; false when it found none.
bool LookedUpCharacter() {
  LookUpCharacter();
  if (CurrentCharacter() != 0) return true;
  ShowMessage("Could not find character.");
  return false;
}

void EditUnitEntry() {
  if (!LookedUpCharacter()) return;
  CheckCharacter();
  if (!AbortFlag()) return;  // not a valid character: it has said so
  EditUnit();
  if (AbortFlag()) return;
  WriteBackUnit();
}

void EditArtifactsEntry() {
  if (LookedUpCharacter()) EditArtifacts();
}

Step RunOnOpenFile(void (*editor)()) {
  if (!SaveFileIsOpen()) {
    ShowMessage("No save file is open.");
    return Step::kMenu;
  }
  // Each editor starts from what is in the file now; a failed read has been told.
  if (!RefreshForEditor()) return Step::kMenu;
  // Positions found in contents that another program has since changed would
  // put the editor's bytes into the wrong places: the new contents are checked
  // and mapped first, and a file that fails the check is not edited.
  if (!LayoutIsOfCopy() && !StructureScan()) return Step::kChoosing;
  editor();
  return Step::kMenu;
}

void DrawMenuScreen() {
  DrawScreenFrame();
  // Only an open file is named: at the first listing nothing has been opened.
  PrintPathInFrame(2, 2, "Editing ", SaveFileIsOpen() ? SavePath() : std::string());
  PrintAt(kPromptRow, 1, "Use up or down arrow to make selection and press <enter>.");
}

int AfterArrow(int menuSelection, int scanCode) {
  if (scanCode == kScanDown) return Wrapped(menuSelection + 1, kMenuEntries);
  if (scanCode == kScanUp) return Wrapped(menuSelection - 1, kMenuEntries);
  return menuSelection;
}

Step MainMenu(int& menuSelection) {
  DrawMenuScreen();
  for (;;) {
    for (int entry = 1; entry <= kMenuEntries; ++entry) {
      PrintAt(entry + kFirstMenuRow - 1, kMenuColumn, MenuEntryText(entry));
    }
    PrintHighlighted(menuSelection + kFirstMenuRow - 1, kMenuColumn, MenuEntryText(menuSelection));
    const KeyText key = NextKey();
    if (IsExtended(key)) {
      menuSelection = AfterArrow(menuSelection, ScanCode(key));
      continue;
    }
    // With no list to choose from (the first listing found nothing), ESC lists again.
    if (key[0] == kEscape) return FileList().empty() ? Step::kListing : Step::kChoosing;
    if (key[0] != kEnter) return Step::kLeaving;
    return kMainMenu[menuSelection - 1].operation();
  }
}

}  // namespace

}  // namespace savedit
