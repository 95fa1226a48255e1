#include "editors/unit_editor.h"

#include "console/screen_keyboard.h"

namespace savedit {

void EditUnit() { SetAbortFlag(true); }
void WriteBackUnit() {}

}  // namespace savedit
