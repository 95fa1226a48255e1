// Replaces an artifact that the current character carries by another one.
//
// An artifact is stored as its number + 160 (161..255). Its entry lies in the
// 2000 positions from the character's name: at P the artifact byte, then
// either 128 at P + 18 (a marked entry), or a byte other than 0 and 255 at
// P + 8 with zeros at P + 1..P + 7 and P + 9..P + 14 (an unmarked entry).
// A marked entry settles the search; of unmarked ones, only a single one is
// trusted. Bytes past the end of the file read as 0.
//
// Both screens show the 95 artifacts of the catalog, in name order, in a grid
// of four pages of two columns of 12; the 96th cell stays blank.
#pragma once

#include "savefile/save_file.h"

namespace savedit {

struct ArtifactSearch {
  int hits = 0;
  FilePos firstPosition = 0;
};

// The pick list, the search, and the replacement screen with its save.
void EditArtifacts();
// The pick list; the catalog entry chosen (1..95), the AbortFlag set on ESC.
int ChooseArtifact();
ArtifactSearch FindArtifact(FilePos character, int chosenArtifact);
// The replacement screen for the entry at artifactPosition; after "Y" it
// writes the one byte there. The AbortFlag is set when left with ESC.
void ArtifactScreen(FilePos artifactPosition, int chosenArtifact);

}  // namespace savedit
