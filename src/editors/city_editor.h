// The eight cities, one faith a page: building levels and training, the city
// level and the five follower counts, all written back by one confirmed save.
//
// Every position comes from the SaveLayout. With C the city record of a faith:
//   C + 4 .. C + 23  the city's name, ending before the first zero byte
//   C + 144          the city level (one byte)
//   C + 156          the unassigned followers (a little-endian word)
//   C + 224, + 292, + 360, + 428
//                    the followers at the magistrate, temple, tavern and
//                    market (one byte each)
// and, for the Thieves Gulid, the Mage Tower and the Barracks, a level byte
// and a training word in the faith's building records. The group's remaining
// record carries a copy of the Mage Tower's level, which the save keeps equal.
//
// The editor opens only when the structure scan found every city record and
// every building record, one of each for every faith.
#pragma once

namespace savedit {

// Pages through the faiths with Page Up and Page Down; "S" or Enter asks
// before all eight cities are written back, ESC and "N" write nothing.
void EditCities();

}  // namespace savedit
