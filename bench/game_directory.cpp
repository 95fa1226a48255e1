/*
 * Builds one save image in memory and writes it under each numbered name, so the files differ in
 * name only.
 */
#include "game_directory.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "save_builder/save_builder.h"

namespace savedit::bench {

void WriteGameDirectory(const std::string& root, int saves, FilePos length) {
  const std::string directory = root + "/SAVEGAME";
  std::filesystem::create_directories(directory);
  const SaveBuilder standard = SaveBuilder::Standard();
  // A shorter length is raised to StandardLayout::kLength. Positions count from 1, so bytes[0]
  // goes to position 1.
  SaveBuilder save(std::max(length, StandardLayout::kLength));
  const auto& bytes = standard.Bytes();
  for (std::size_t i = 0; i < bytes.size(); ++i) save.Byte(static_cast<FilePos>(i + 1), bytes[i]);
  for (int n = 1; n <= saves; ++n) {
    char name[32];
    std::snprintf(name, sizeof name, "SAVE%02d.SAV", n);
    save.WriteTo(directory, name);
  }
}

}  // namespace savedit::bench
