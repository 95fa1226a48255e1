// The fixed name tables of the game: faiths in two orders, the spells of each
// faith, the unit classes with the codes the save file stores them by, and the
// artifacts with their numbers, sorted by name.
//
// Every table is indexed from 1, and every reader checks its index: outside
// the table a name is the empty text and a code is -1.
#pragma once

#include <string>

namespace savedit {

// The eight faiths; faith f is stored in a save as the code f - 1.
inline constexpr int kFaiths = 8;
inline constexpr int kSpellRows = 21;
inline constexpr int kClassRanks = 6;
inline constexpr int kArtifacts = 95;
inline constexpr int kArtifactCells = 96;
inline constexpr int kArtifactNameWidth = 23;
// The class code of a class the table does not hold; shown as faith 2, rank 3.
inline constexpr int kBalkothClassCode = 115;

// Makes the tables ready. They never change, so they are filled and sorted
// once, at the first use; a later build finds them ready.
void BuildCatalogs();

// f = 1..8 in the order of the save file's faith codes (code = f - 1).
const std::string& FaithName(int f);
// s = 1..8 in the spell editor's order: Air, Life, Order, Water, Earth, Death, Chaos, Fire.
const std::string& SpellFaithName(int s);
const std::string& SpellName(int s, int r);
const std::string& ClassName(int f, int c);
int ClassCode(int f, int c);
// k = 1..96 in ascending order of name; entry 96 is 23 blanks.
const std::string& ArtifactName(int k);
// The artifact number 1..95 of entry k = 1..95.
int ArtifactCode(int k);

}  // namespace savedit
