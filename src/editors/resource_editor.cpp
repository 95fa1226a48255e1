#include "editors/resource_editor.h"

namespace savedit {

NameRun NameScan(FilePos start) { return {"", start, false}; }
bool SignatureTest(FilePos) { return false; }
FilePos FindNameAnchor(std::string_view) { return 0; }
void EditResources() {}

}  // namespace savedit
