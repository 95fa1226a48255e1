// Finds a character (a unit) by the name the user types, between the LS_SPR
// and LS_USE tags, and reads the unit record stored in front of the name.
//
// The name is found byte for byte (case matters), whole, followed by a zero
// byte; the lowest position wins. With N the position of the name's first byte:
//   N - 52  class code (a catalog class code, or 115)
//   N - 48  current hit points
//   N - 35  experience, a little-endian signed word
//   N ..    the name, then a zero byte
// The unit and artifact editors work from CurrentCharacter and CharacterName.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "savefile/forward_search.h"
#include "savefile/save_file.h"

namespace savedit {

inline constexpr int kCharacterNameLength = 20;
// Distances of the unit record's fields in front of the name.
inline constexpr FilePos kClassCodeBefore = 52;
inline constexpr FilePos kHitPointsBefore = 48;
inline constexpr FilePos kExperienceBefore = 35;

struct UnitValues {
  std::int32_t experience = 0;  // the signed word as read
  std::int16_t hitPoints = 0;
  int faith = 1;      // 1..8, FaithName order
  int classRank = 1;  // 1..6
};

// Asks for a name and searches for it. Sets CharacterName and CurrentCharacter
// (0 when nothing was found); the AbortFlag is set when no name was given.
void LookUpCharacter();
// The search of LookUpCharacter, drawing nothing: the lowest position from
// LS_SPR to LS_USE where the name stands whole, or 0. The step is called at
// every multiple of 50000 reached.
FilePos FindCharacterName(std::string_view name, const ProgressStep& step);
// The name prompt: the name without leading and trailing blanks, or empty
// when the user cancelled with "X" or "x" or typed only blanks.
std::string AskCharacterName();
// Reads the unit record of CurrentCharacter into the UnitValues. Sets the
// AbortFlag when the character is valid; otherwise it has told the user.
void CheckCharacter();

FilePos CurrentCharacter();
const std::string& CharacterName();
UnitValues& CurrentUnitValues();

}  // namespace savedit
