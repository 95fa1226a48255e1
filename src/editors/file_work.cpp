#include "editors/file_work.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>

#include "console/console.h"
#include "console/screen_keyboard.h"
#include "savefile/structure_scan.h"

namespace savedit {

namespace {

constexpr int kFoundRow = kPromptRow + 1;
constexpr int kProgressRow = kPromptRow + 2;
// The check's first line stays until the search of the last tag begins.
constexpr std::string_view kLastTag = "LS_REG";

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

// Row 24 is blanked as each search starts, so a search that ends before its
// first dot leaves it blank.
void ShowScanEvent(const ScanEvent& event, std::optional<ProgressText>& progress) {
  switch (event.kind) {
    case ScanEvent::Kind::kSearchStarts: {
      static const std::string blanks(kScreenColumns - 1, ' ');
      if (event.tag == kLastTag) ClearPromptLines();
      PrintAt(kProgressRow, 1, blanks);
      progress.emplace(event.tag);
      FlushScreen();
      break;
    }
    case ScanEvent::Kind::kProgressStep:
      progress->AddDot();
      break;
    case ScanEvent::Kind::kTagFound:
      PrintAt(kFoundRow, 1, std::string(event.tag) + " found.");
      break;
  }
}

bool TellScanFailed() {
  ClearPromptLines();
  PrintAt(kPromptRow, 1, "File does not have correct structure.");
  PressAnyKey(kPromptRow + 1, 1);
  return false;
}

// "<what> <path>: <reason>" in one row; a long path gives up its front rather
// than the reason its end.
std::string WithPath(std::string_view what, const SaveFileError& error) {
  const std::size_t fixed = what.size() + error.reason.size() + 3;  // " " and ": "
  const std::size_t room = fixed < kScreenColumns ? kScreenColumns - fixed : 0;
  return std::string(what) + " " + PathToShow(error.path, room) + ": " + error.reason;
}

// When the reason would not fit the row, the words give way first.
std::string CutShort(const SaveFileError& error) {
  const std::string counts =
      std::to_string(error.written) + " of " + std::to_string(error.planned) + " bytes";
  std::string text = "The save was cut short: " + counts + " written: " + error.reason;
  if (text.size() > kScreenColumns)
    text = "The save was cut short: " + counts + ": " + error.reason;
  return text;
}

std::string Described(const SaveFileError& error) {
  using Step = SaveFileError::Step;
  switch (error.step) {
    case Step::kOpen:
      return WithPath("Cannot open", error);
    case Step::kRead:
      return WithPath("Cannot read", error);
    case Step::kCheck:
      return WithPath("Cannot check", error);
    case Step::kSync:
      return WithPath("Cannot sync", error);
    case Step::kRefused:
      return "Nothing was saved: " + error.reason;
    case Step::kWrite:
      return CutShort(error);
  }
  return error.reason;
}

}  // namespace

bool OpenChosenFile(const std::string& path) {
  SaveFileError error;
  if (OpenSaveFile(path, error)) return true;
  TellFileError(error);
  return false;
}

bool StructureScan() {
  ClearPromptLines();
  PrintAt(kPromptRow, 1, "Checking File Structure.");
  std::optional<ProgressText> progress;
  const auto show = [&progress](const ScanEvent& event) { ShowScanEvent(event, progress); };
  if (ScanOpenFile(show) == ScanCheck::kPassed) return true;
  return TellScanFailed();
}

bool RefreshForEditor() {
  FlushScreen();
  SaveFileError error;
  if (RefreshSaveCopy(error)) return true;
  TellFileError(error);
  return false;
}

bool SaveChanges(const std::vector<ByteWrite>& writes) {
  FlushScreen();
  SaveFileError error;
  if (WriteConfirmed(writes, error)) return true;
  TellFileError(error);
  return false;
}

void TellFileError(const SaveFileError& error) {
  ShowMessage(Described(error));
}

FilePos SearchWithProgress(std::string_view what, const SteppedSearch& search) {
  ProgressText progress(what);
  FlushScreen();
  return search([&progress] { progress.AddDot(); });
}

}  // namespace savedit
