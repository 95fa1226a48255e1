// The player's resources (Ale, Fame, Gold, Crystals): four little-endian words
// 12 bytes apart, before the player's name in the LS_PLR chunk. With A the
// position of the name's first character, the low byte of value k = 1..4 lies
// at A - 103 + 12 (k - 1) and its high byte right behind it.
//
// The name, the NameAnchor, is the first run of two or more name characters
// (letters, "_", "-", "'" and the blank) behind the LS_PLR tag, confirmed by a
// four-byte signature (0 at A - 280 and A - 276, 1 at A + 35 and A + 39) or by
// the user. The spell editor anchors on the same name. Both rely on LsPlrPos
// and LsRegPos of the SaveLayout: no name is looked for beyond LsRegPos.
#pragma once

#include <string>
#include <string_view>

#include "savefile/save_file.h"

namespace savedit {

struct NameRun {
  std::string text;
  FilePos start = 0;
  bool closed = false;  // a non-name byte ended it inside the range
};

// The first run of two or more name characters from start up to LsRegPos.
// When the range ends first, the run left open (empty, one character, or one
// that reaches LsRegPos) and the start noted last (start itself when no name
// character was seen).
NameRun NameScan(FilePos start);
bool SignatureTest(FilePos anchor);
// The three-scan search, asking the user about the names the signature does
// not confirm; firstMethodMessage is the screen's own "Cannot find ... by first
// method." text. 0 when no name was accepted (the user has been told).
FilePos FindNameAnchor(std::string_view firstMethodMessage);

void EditResources();

}  // namespace savedit
