// The forward search that every long look through the save makes, cut so that
// whoever shows its progress hears of it where a byte-by-byte search would be.
//
// The stretch first..last is searched in pieces that end just before each
// multiple of 50000; at every multiple reached, before its position is looked
// at, the search calls its progress step. Nothing here draws: the screens turn
// the steps into the dots of "Searching for <what>" (editors/file_work.h).
//
// Positions are 64-bit here: the end of a piece may pass 2^31.
#pragma once

#include <cstdint>
#include <functional>

#include "savefile/save_file.h"

namespace savedit {

inline constexpr std::int64_t kProgressSpacing = 50000;

// Looks through one piece (both ends included) and answers the first position
// it finds there, or 0.
using PieceSearch = std::function<FilePos(std::int64_t first, std::int64_t last)>;
// Called at every multiple of kProgressSpacing the search reaches.
using ProgressStep = std::function<void()>;

// Finds a position in first..last (both included), or 0. An empty step is not called.
FilePos SearchForward(std::int64_t first, std::int64_t last, const PieceSearch& searchPiece,
                      const ProgressStep& step);

}  // namespace savedit
