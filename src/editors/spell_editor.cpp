#include "editors/spell_editor.h"

namespace savedit {

void EditSpells() {}

}  // namespace savedit
