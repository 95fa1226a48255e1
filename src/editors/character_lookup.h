// Finds a character (a unit) by the name the user types, between the LS_SPR
// and LS_USE tags, and reads the unit record stored in front of the name.
//
// With N the position of the name's first byte:
//   N - 52  class code (a catalog class code, or 115)
//   N - 48  current hit points
//   N - 35  experience, a little-endian signed word
//   N ..    the name, then a zero byte
#pragma once

#include <cstdint>
#include <string>

#include "savefile/save_file.h"

namespace savedit {

struct UnitValues {
  std::int32_t experience = 0;
  std::int16_t hitPoints = 0;
  int faith = 1;
  int classRank = 1;
};

// Asks for a name and searches for it. Sets CharacterName and CurrentCharacter
// (0 when nothing was found); the AbortFlag is set when no name was given.
void LookUpCharacter();
// The name prompt: the name without leading and trailing blanks, or empty.
std::string AskCharacterName();
// Reads the unit record of CurrentCharacter into the UnitValues. Sets the
// AbortFlag when the character is valid; otherwise it has told the user.
void CheckCharacter();

FilePos CurrentCharacter();
const std::string& CharacterName();
UnitValues& CurrentUnitValues();

}  // namespace savedit
