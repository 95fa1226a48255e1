#include "savefile/forward_search.h"

#include <algorithm>
#include <string>

#include "console/screen_keyboard.h"

namespace savedit {

namespace {

constexpr std::int64_t kDotSpacing = 50000;
constexpr int kProgressRow = kPromptRow + 2;

void AddProgressDot(std::string& progress) {
  if (progress.size() >= static_cast<std::size_t>(kScreenColumns)) return;
  progress += '.';
  PrintAt(kProgressRow, 1, progress);
}

}  // namespace

FilePos SearchForward(std::string_view what, std::int64_t first, std::int64_t last,
                      const PieceSearch& searchPiece) {
  std::string progress = "Searching for " + std::string(what);
  FlushScreen();
  for (std::int64_t p = std::max<std::int64_t>(first, 1); p <= last;) {
    if (p % kDotSpacing == 0) AddProgressDot(progress);
    const std::int64_t pieceEnd = std::min(last, (p / kDotSpacing + 1) * kDotSpacing - 1);
    if (const FilePos found = searchPiece(p, pieceEnd); found != 0) return found;
    p = pieceEnd + 1;
  }
  return 0;
}

}  // namespace savedit
