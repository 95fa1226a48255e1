// The player's known spells: 160 flags in the 20 bytes from NameAnchor - 40
// (byte k at NameAnchor - 41 + k), found through the resource editor's name
// search. Flag n = 1..160 is bit (n - 1) mod 8, the lowest bit being 0, of byte
// (n - 1) div 8 + 1. The flags run faith by faith in the order Air, Life,
// Order, Water, Earth, Death (21 spells), Chaos, Fire (19 spells); the others
// have 20. Spell names come from the catalogs, in the same faith order.
#pragma once

namespace savedit {

// One faith a page: Space toggles the spell under the cursor, "A" and "D" set
// and clear the whole faith, "S" saves all 20 bytes after "Y", "X" leaves.
void EditSpells();

}  // namespace savedit
