/*
 * Sets up a game directory in memory or in a temporary directory on disk, and puts its file system
 * in use. The constructor clears the program's state, picks the storage and makes the save
 * subdirectory; later calls choose their branch by whether memory_ is set. File names go through
 * PathOf, so they land in SAVEGAME whatever subdirectory the setup named.
 */
#include "support/game_directory.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <stdexcept>

#include "console/screen_keyboard.h"
#include "driver/save_chooser.h"
#include "platform/platform_file_system.h"
#include "savefile/save_file.h"
#include "savefile/structure_scan.h"

namespace savedit::test {

GameDirectory::GameDirectory(GameDirectorySetup setup) {
  ForgetEverything();
  if (setup.storage == Storage::kInMemory) {
    memory_ = std::make_unique<MemoryFileSystem>(setup.root);
    root_ = memory_->CurrentDirectory();
    filesInUse_.emplace(*memory_);
  } else {
    disk_ = std::make_unique<TempDir>();
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(disk_->Path());
    // Asked after the change of directory, as the system may spell the path differently from
    // disk_, for instance where a symbolic link is involved.
    root_ = PlatformFileSystem().CurrentDirectory();
    separator_ = PlatformFileSystem().PathSeparator();
    filesInUse_.emplace(PlatformFileSystem());
  }
  if (!setup.saveSubdirectory.empty()) AddDirectory(setup.saveSubdirectory);
}

GameDirectory::~GameDirectory() {
  // Runs before the members go, so the save file is closed while filesInUse_ is still in place.
  ForgetEverything();
  if (disk_) {
    // The overload with an error code does not throw, which a destructor must not do.
    std::error_code ignored;
    std::filesystem::current_path(previous_, ignored);
  }
}

std::string GameDirectory::Expected(const std::string& subdirectory) const {
  // A root that ends in the separator gets no second one: / gives /SAVEGAME/.
  const std::string join = root_.ends_with(separator_) ? "" : std::string(1, separator_);
  return root_ + join + subdirectory + separator_;
}

void GameDirectory::AddDirectory(const std::string& name) {
  const std::string path = root_ + separator_ + name;
  if (memory_) {
    memory_->AddDirectory(path);
  } else {
    std::filesystem::create_directories(path);
  }
}

// In memory, missing parent directories are made; on disk they must exist, or the stream does not
// open and the check at the end throws.
void GameDirectory::AddFile(const std::string& name, const std::vector<std::uint8_t>& bytes) {
  if (memory_) {
    memory_->WriteFile(PathOf(name), bytes);
    return;
  }
  std::ofstream out(PathOf(name), std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + PathOf(name));
}

void GameDirectory::AddSave(const std::string& name, const SaveBuilder& save) {
  AddFile(name, save.Bytes());
}

void GameDirectory::AddFiles(const std::vector<std::string>& names) {
  for (const std::string& name : names) AddFile(name);
}

void GameDirectory::Remove(const std::string& name) {
  if (memory_) {
    memory_->Remove(PathOf(name));
  } else {
    std::filesystem::remove(PathOf(name));
  }
}

std::vector<std::uint8_t> GameDirectory::Bytes(const std::string& name) const {
  return memory_ ? memory_->Bytes(PathOf(name)) : ReadFileBytes(PathOf(name));
}

FileSystem& GameDirectory::Files() {
  if (memory_) return *memory_;
  return PlatformFileSystem();
}

MemoryFileSystem& GameDirectory::Memory() {
  if (!memory_) throw std::logic_error("the game directory is on disk");
  return *memory_;
}

const MemoryFileSystem& GameDirectory::Memory() const {
  if (!memory_) throw std::logic_error("the game directory is on disk");
  return *memory_;
}

void GameDirectory::ForgetEverything() {
  CloseSaveFile();
  ResetLayout();
  ForgetSaveFiles();
  SetAbortFlag(false);
}

void AddStandardSaves(GameDirectory& game, int count, FilePos length) {
  std::vector<std::uint8_t> bytes = SaveBuilder::Standard().Bytes();
  // The length can pad the save but not cut it: anything below kLength gives kLength bytes.
  bytes.resize(static_cast<std::size_t>(std::max(length, StandardLayout::kLength)), 0);
  for (int n = 1; n <= count; ++n) {
    char name[32];
    std::snprintf(name, sizeof name, "SAVE%02d.SAV", n);
    game.AddFile(name, bytes);
  }
}

std::vector<std::uint8_t> NumberedBytes(FilePos length) {
  SaveBuilder save(length);
  // Positions count from 1; position 255 holds 255, 256 holds 0 and 257 holds 1.
  for (FilePos p = 1; p <= length; ++p) save.Byte(p, p % 256);
  return save.Bytes();
}

}  // namespace savedit::test
