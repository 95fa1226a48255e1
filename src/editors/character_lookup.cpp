#include "editors/character_lookup.h"

#include "console/screen_keyboard.h"

namespace savedit {

namespace {
std::string characterName;
UnitValues unitValues;
}  // namespace

// Until the lookup is built, no character is ever found.
void LookUpCharacter() { SetAbortFlag(true); }
std::string AskCharacterName() { return ""; }
void CheckCharacter() {}
FilePos CurrentCharacter() { return 0; }
const std::string& CharacterName() { return characterName; }
UnitValues& CurrentUnitValues() { return unitValues; }

}  // namespace savedit
