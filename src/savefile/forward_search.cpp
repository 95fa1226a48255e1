#include "savefile/forward_search.h"

#include <algorithm>
#include <array>

#include "console/screen_keyboard.h"

namespace savedit {

namespace {

constexpr std::int64_t kDotSpacing = 50000;
constexpr int kProgressRow = kPromptRow + 2;

// "Searching for <what>" and its dots, held in the width of the row: every
// open searches four times, and this text costs no allocation. What would
// pass the row's end could not be shown anyway.
class ProgressText {
 public:
  explicit ProgressText(std::string_view what) {
    Add("Searching for ");
    Add(what);
  }

  void AddDot() {
    if (length_ == text_.size()) return;
    Add(".");
    PrintAt(kProgressRow, 1, std::string_view(text_.data(), length_));
  }

 private:
  void Add(std::string_view more) {
    const std::size_t count = std::min(more.size(), text_.size() - length_);
    std::copy_n(more.begin(), count, text_.begin() + static_cast<std::ptrdiff_t>(length_));
    length_ += count;
  }

  std::array<char, kScreenColumns> text_{};
  std::size_t length_ = 0;
};

}  // namespace

FilePos SearchForward(std::string_view what, std::int64_t first, std::int64_t last,
                      const PieceSearch& searchPiece) {
  ProgressText progress(what);
  FlushScreen();
  for (std::int64_t p = std::max<std::int64_t>(first, 1); p <= last;) {
    if (p % kDotSpacing == 0) progress.AddDot();
    const std::int64_t pieceEnd = std::min(last, (p / kDotSpacing + 1) * kDotSpacing - 1);
    if (const FilePos found = searchPiece(p, pieceEnd); found != 0) return found;
    p = pieceEnd + 1;
  }
  return 0;
}

}  // namespace savedit
