// "Show Map": makes every one of the map's 16384 cells visible. The map lies
// in the 65536 bytes before the LS_SPR tag, four bytes a cell; the first byte
// of a cell set to 255 makes it visible.
#pragma once

namespace savedit {

void MapReveal();

}  // namespace savedit
