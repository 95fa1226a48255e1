/*
 * Hands a stretch to the caller's search piece by piece, until one answers a position.
 */
#include "savefile/forward_search.h"

#include <algorithm>

namespace savedit {

FilePos SearchForward(std::int64_t first, std::int64_t last, const PieceSearch& searchPiece,
                      const ProgressStep& step) {
  for (std::int64_t p = std::max<std::int64_t>(first, 1); p <= last;) {
    if (p % kProgressSpacing == 0 && step) step();
    // From 196645 the first piece ends at 199999 at most, so the next starts on 200000 and steps.
    const std::int64_t pieceEnd = std::min(last, (p / kProgressSpacing + 1) * kProgressSpacing - 1);
    if (const FilePos found = searchPiece(p, pieceEnd); found != 0) return found;
    p = pieceEnd + 1;
  }
  return 0;
}

}  // namespace savedit
