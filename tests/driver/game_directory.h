// A game directory for the driver's tests: a fresh temporary directory, made
// the current directory for the test's lifetime, with a SAVEGAME subdirectory
// to put saves and other entries in. On leaving it closes the save file and
// forgets the listing, so no test sees another's state.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "driver/save_chooser.h"
#include "save_builder/save_builder.h"
#include "savefile/save_file.h"
#include "savefile/structure_scan.h"
#include "support/temp_dir.h"

namespace savedit::test {

class GameDirectory {
 public:
  explicit GameDirectory(const std::string& saveSubdirectory = "SAVEGAME")
      : previous_(std::filesystem::current_path()) {
    std::filesystem::current_path(dir_.Path());
    if (!saveSubdirectory.empty()) std::filesystem::create_directory(saveSubdirectory);
    ForgetSaveFiles();
  }
  ~GameDirectory() {
    CloseSaveFile();
    ResetLayout();
    ForgetSaveFiles();
    std::error_code ignored;
    std::filesystem::current_path(previous_, ignored);
  }
  GameDirectory(const GameDirectory&) = delete;
  GameDirectory& operator=(const GameDirectory&) = delete;

  // The SaveDirectory the program is expected to form.
  static std::string Expected(const std::string& subdirectory = "SAVEGAME") {
    return std::filesystem::current_path().string() + "/" + subdirectory + "/";
  }
  static std::string PathOf(const std::string& name) { return Expected() + name; }

  static void AddFile(const std::string& name, const std::vector<std::uint8_t>& bytes = {}) {
    std::ofstream out(PathOf(name), std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + name);
  }
  static void AddSave(const std::string& name, const SaveBuilder& save = SaveBuilder::Standard()) {
    AddFile(name, save.Bytes());
  }
  static void AddFiles(const std::vector<std::string>& names) {
    for (const std::string& name : names) AddFile(name);
  }
  static void Remove(const std::string& name) { std::filesystem::remove(PathOf(name)); }

 private:
  std::filesystem::path previous_;
  TempDir dir_;
};

}  // namespace savedit::test
