#include "editors/artifact_editor.h"

namespace savedit {

void EditArtifacts() {}
int ChooseArtifact() { return 1; }
ArtifactSearch FindArtifact(FilePos, int) { return {}; }
void ArtifactScreen(FilePos, int) {}

}  // namespace savedit
