// The player's known spells: 160 flags in the 20 bytes from NameAnchor - 40,
// faith by faith in the order Air, Life, Order, Water, Earth, Death (21
// spells), Chaos, Fire (19 spells); the others have 20.
#pragma once

namespace savedit {

void EditSpells();

}  // namespace savedit
