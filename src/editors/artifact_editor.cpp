/*
 * Swaps one artifact byte in the open save file for another picked from a paged grid.
 * EditArtifacts drives the steps: ChooseArtifact yields a catalog entry, FindArtifact looks for
 * its stored byte after the current character's name, and ArtifactScreen runs only when exactly
 * one place is settled on. Both grid screens share one loop: draw the page, wait for a key, and
 * draw again while the key only moved the highlight. ESC travels through the AbortFlag rather than
 * through return values. Nothing is written before the closing yes/no question.
 */
#include "editors/artifact_editor.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "catalogs/name_catalogs.h"
#include "console/screen_keyboard.h"
#include "console/value_fields.h"
#include "editors/character_lookup.h"
#include "editors/file_work.h"

namespace savedit {

namespace {

constexpr int kArtifactByteBase = 160;
constexpr int kMarkedEntry = 128;
constexpr FilePos kWindow = 2000;
constexpr int kCellsPerPage = 24;
constexpr int kRowsPerColumn = 12;
constexpr int kFirstGridRow = 6;
constexpr int kLeftGridColumn = 5;
constexpr int kRightGridColumn = 45;
constexpr int kMessageRow = 21;

enum class GridKey { kMoved, kChosen, kEscape };

// Entries count from 1, hence the k - 1: entry 24 gives 23 / 24 + 1 = page 1, entry 25 gives page
// 2.
int PageOf(int k) {
  return (k - 1) / kCellsPerPage + 1;
}

int ScreenRowOf(int k) {
  return kFirstGridRow + (k - 1) % kRowsPerColumn;
}

// The place within the page picks the column: entry 13 has remainder 12, so it heads the right
// column on row 6.
int ScreenColumnOf(int k) {
  return (k - 1) % kCellsPerPage < kRowsPerColumn ? kLeftGridColumn : kRightGridColumn;
}

void PrintCell(int row, int column, int k) {
  PrintPadded(row, column, ArtifactName(k), kArtifactNameWidth);
}

// Every cell of k's page in normal colours, then k's name highlighted: the new
// page overwrites the old one and the old highlight with it.
void DrawArtifactPage(int k) {
  const int first = kCellsPerPage * (PageOf(k) - 1);
  for (int r = 1; r <= kRowsPerColumn; ++r) {
    // Padding to the full name width wipes a longer name left by the page before.
    PrintCell(kFirstGridRow + r - 1, kLeftGridColumn, first + r);
    PrintCell(kFirstGridRow + r - 1, kRightGridColumn, first + kRowsPerColumn + r);
  }
  PrintHighlighted(ScreenRowOf(k), ScreenColumnOf(k), ArtifactName(k));
}

// Waits for an arrow, Enter or ESC; the arrows move k around the 95 entries.
GridKey WaitForGridKey(int& k) {
  for (;;) {
    const KeyText key = NextKey();
    if (IsOrdinary(key, kEnter)) return GridKey::kChosen;
    if (IsOrdinary(key, kEscape)) return GridKey::kEscape;
    switch (ScanCode(key)) {
      case kScanUp:
        k = k > 1 ? k - 1 : kArtifacts;
        return GridKey::kMoved;
      case kScanDown:
        k = k < kArtifacts ? k + 1 : 1;
        return GridKey::kMoved;
      case kScanLeft:
        // Left and Right wrap through the whole list, not within a page: Left from 5 gives 5 - 12
        // + 95 = 88, and Right from 88 gives 100 - 95 = 5.
        k = k > kRowsPerColumn ? k - kRowsPerColumn : k - kRowsPerColumn + kArtifacts;
        return GridKey::kMoved;
      case kScanRight:
        k = k + kRowsPerColumn <= kArtifacts ? k + kRowsPerColumn : k + kRowsPerColumn - kArtifacts;
        return GridKey::kMoved;
      default:
        break;
    }
  }
}

void PrintActiveTexts() {
  PrintPathInFrame(2, 3, "Active File ", SavePath());
  PrintInFrame(3, 3, "Active Character " + CharacterName());
}

// k is a place in the name order, so it goes through ArtifactCode before the base is added.
int ArtifactByte(int k) {
  return ArtifactCode(k) + kArtifactByteBase;
}

// The byte at p + offset, 0 past the end of the file; worked out in 64 bits so
// that no position near 2^31 overflows.
int ByteAfter(FilePos p, int offset) {
  const std::int64_t q = std::int64_t{p} + offset;
  return q <= SaveFileLength() ? ReadByteAt(static_cast<FilePos>(q)) : 0;
}

bool IsUnmarkedEntry(FilePos p) {
  const int byteAt8 = ByteAfter(p, 8);
  if (byteAt8 == 0 || byteAt8 == 255) return false;
  for (int offset = 1; offset <= 14; ++offset) {
    if (offset != 8 && ByteAfter(p, offset) != 0) return false;
  }
  return true;
}

void TellAndPause(const char* message) {
  ClearPromptLines();
  PrintAt(kMessageRow, 1, message);
  PressAnyKey(kMessageRow + 1, 1);
}

}  // namespace

// The AbortFlag must be clear on entry, since ChooseArtifact only raises it. ESC in the pick list
// is cleared here, while ESC in the replacement screen leaves it set for the caller.
void EditArtifacts() {
  const int chosen = ChooseArtifact();
  if (AbortFlag()) {
    SetAbortFlag(false);
    return;
  }
  const ArtifactSearch found = FindArtifact(CurrentCharacter(), chosen);
  if (found.hits == 1) {
    ArtifactScreen(found.firstPosition, chosen);
  } else if (found.hits > 1) {
    TellAndPause("Cannot resolve location.");
  } else {
    TellAndPause("Cannot find artifact.");
  }
}

int ChooseArtifact() {
  DrawScreenFrame();
  int k = 1;
  GridKey key = GridKey::kMoved;
  while (key == GridKey::kMoved) {
    PrintActiveTexts();
    PrintAt(kPromptRow, 1, "Use arrow keys to hilite choice.");
    PrintAt(kPromptRow + 1, 1, "Press <Enter> to select or <ESC> to exit.");
    DrawArtifactPage(k);
    key = WaitForGridKey(k);
  }
  // The highlighted entry is returned even on ESC, so the flag has to be tested before the result
  // is used.
  if (key == GridKey::kEscape) SetAbortFlag(true);
  return k;
}

// A marked entry settles the search at once; unmarked ones are counted, and
// only a single one is trusted.
ArtifactSearch FindArtifact(FilePos character, int chosenArtifact) {
  ArtifactSearch result;
  if (ArtifactCode(chosenArtifact) < 1) return result;
  const int wanted = ArtifactByte(chosenArtifact);
  // Past the end every byte reads as 0, which is no artifact's byte.
  const auto last = std::min<std::int64_t>(std::int64_t{character} + kWindow - 1, SaveFileLength());
  for (std::int64_t q = character; q <= last; ++q) {
    const auto p = static_cast<FilePos>(q);
    if (ReadByteAt(p) != wanted) continue;
    // Returning a fresh result drops unmarked hits counted earlier, so they cannot make a marked
    // entry ambiguous.
    if (ByteAfter(p, 18) == kMarkedEntry) return {1, p};
    if (!IsUnmarkedEntry(p)) continue;
    if (++result.hits == 1) result.firstPosition = p;
  }
  return result;
}

void ArtifactScreen(FilePos artifactPosition, int chosenArtifact) {
  SetAbortFlag(false);
  DrawScreenFrame();
  int k = chosenArtifact;
  GridKey key = GridKey::kMoved;
  while (key == GridKey::kMoved) {
    PrintActiveTexts();
    PrintAt(4, 3, "Offset " + NumberText(artifactPosition));
    PrintAt(19, 3, "* Greater Artifacts");
    PrintAt(kPromptRow, 1, ArtifactName(chosenArtifact) + " found!");
    PrintAt(kPromptRow + 1, 1, "Use arrow keys to hilite choice.");
    PrintAt(kPromptRow + 2, 1, "Press <Enter> to change or <ESC> to exit.");
    DrawArtifactPage(k);
    key = WaitForGridKey(k);
  }
  if (key == GridKey::kEscape) {
    SetAbortFlag(true);
    return;
  }
  if (!AskYesNo("Do you want to save the change? (Y/N)")) return;
  std::vector<ByteWrite> writes;
  // Only the artifact byte changes; the bytes that identify the entry stay, so a later search can
  // recognise it under its new artifact.
  AddByte(writes, artifactPosition, ArtifactByte(k));
  SaveChanges(writes);
}

}  // namespace savedit
