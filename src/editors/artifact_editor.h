// Replaces an artifact that the current character carries by another one.
//
// An artifact is stored as its number + 160. Its entry lies in the 2000
// positions from the character's name: at P the artifact byte, then either 128
// at P + 18 (a marked entry), or a byte other than 0 and 255 at P + 8 with
// zeros at P + 1..P + 7 and P + 9..P + 14.
#pragma once

#include "savefile/save_file.h"

namespace savedit {

struct ArtifactSearch {
  int hits = 0;
  FilePos firstPosition = 0;
};

void EditArtifacts();
// The pick list; the catalog entry chosen (1..95), the AbortFlag set on ESC.
int ChooseArtifact();
ArtifactSearch FindArtifact(FilePos character, int chosenArtifact);
void ArtifactScreen(FilePos artifactPosition, int chosenArtifact);

}  // namespace savedit
