// A built save put into a game directory in memory, opened, and put through
// the structure scan, the way the main program hands a file to the editors.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "save_builder/save_builder.h"
#include "support/game_directory.h"
#include "support/scoped_use.h"
#include "support/temp_dir.h"
#include "support/virtual_console.h"

namespace savedit::test {

class OpenedSave {
 public:
  // The scan's own screen output goes to a scratch console. The save stands
  // at <root>/SAVEGAME/GAME1.SAV.
  explicit OpenedSave(const SaveBuilder& save, bool scanShouldPass = true,
                      const std::string& root = kMemoryGameRoot);

  const std::string& Path() const { return path_; }
  const std::vector<std::uint8_t>& Before() const { return before_; }
  std::vector<std::uint8_t> Now() const { return game_.Bytes(kName); }
  // Positions whose bytes differ from what was built.
  std::vector<FilePos> Changed() const { return ChangedPositions(before_, Now()); }
  int ByteNow(FilePos p) const { return Now().at(static_cast<std::size_t>(p) - 1); }
  // Every byte the program wrote into the file, in order.
  const std::vector<ByteWrite>& Writes() const { return game_.Writes(kName); }
  // How many of them the file held when it was last synced.
  std::size_t WritesSynced() const { return game_.Memory().WritesSynced(path_); }

 private:
  static constexpr const char* kName = "GAME1.SAV";

  VirtualConsole scratch_;
  ScopedConsole scratchInUse_{scratch_};
  GameDirectory game_;
  std::string path_;
  std::vector<std::uint8_t> before_;
};

}  // namespace savedit::test
