// The forward search that every long look through the save makes, with the
// progress text that is the player's only sign of its progress.
//
// The stretch first..last is searched in pieces that end just before each
// multiple of 50000, so that "Searching for <what>" gains one dot on row 24 at
// every multiple reached, where a byte-by-byte search would print it; the text
// stops growing once it fills the row. Nothing is printed before the first
// multiple. The screen is sent to the terminal as the search starts.
//
// Positions are 64-bit here: the end of a piece may pass 2^31.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "savefile/save_file.h"

namespace savedit {

// Finds a position in first..last (both included), or 0; searchPiece looks
// through one piece (both ends included) and answers the first position it
// finds there, or 0.
using PieceSearch = std::function<FilePos(std::int64_t first, std::int64_t last)>;
FilePos SearchForward(std::string_view what, std::int64_t first, std::int64_t last,
                      const PieceSearch& searchPiece);

}  // namespace savedit
