#include "editors/map_reveal.h"

#include <vector>

#include "console/screen_keyboard.h"
#include "editors/file_work.h"
#include "savefile/save_file.h"
#include "savefile/structure_scan.h"

namespace savedit {

namespace {

constexpr int kMapCells = 16384;
constexpr int kCellBytes = 4;
constexpr FilePos kMapBytes = kMapCells * kCellBytes;
constexpr int kVisible = 255;

}  // namespace

void MapReveal() {
  if (!AskYesNo("Do you want to make the map visible? (Y/N)")) {
    ClearPromptLines();
    return;
  }
  // A tag this near the start leaves no room for the whole map before it, so
  // whatever lies there is not the map.
  const FilePos mapStart = Layout().LsSprPos - kMapBytes;
  if (mapStart < 1) {
    ShowMessage("The map was not found in this file.");
    return;
  }
  ClearPromptLines();
  PrintAt(kPromptRow, 1, "Making changes.");
  std::vector<ByteWrite> writes;
  writes.reserve(kMapCells);
  for (int h = 1; h <= kMapCells; ++h) {
    AddByte(writes, mapStart + kCellBytes * (h - 1), kVisible);
  }
  if (!SaveChanges(writes)) return;
  ShowMessage("Map is now visible.");
}

}  // namespace savedit
