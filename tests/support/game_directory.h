// A game directory for a test or a measuring tool: a current directory with a
// SAVEGAME subdirectory to put saves and other entries in, and the file system
// the program uses put in place for the directory's lifetime (the one in use
// before comes back when it goes).
//   - In memory (the default), for the flow tests, the property test and the
//     fuzz target: a MemoryFileSystem whose current directory is the root.
//   - On disk, where a test needs what only a real file system shows (a FIFO,
//     a symbolic link, permissions, a file another program cuts) or a tool runs
//     the real program: a fresh temporary directory, made the current
//     directory, and the platform's file system.
// On leaving it closes the save file and forgets the listing, the layout and
// the AbortFlag, so that no test sees another's state.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "save_builder/save_builder.h"
#include "savefile/file_system.h"
#include "support/memory_file_system.h"
#include "support/scoped_use.h"
#include "support/temp_dir.h"

namespace savedit::test {

enum class Storage { kInMemory, kOnDisk };

inline constexpr const char* kMemoryGameRoot = "/home/player/game";

struct GameDirectorySetup {
  Storage storage = Storage::kInMemory;
  std::string saveSubdirectory = "SAVEGAME";  // empty: none
  std::string root = kMemoryGameRoot;         // in memory only
};

class GameDirectory {
 public:
  explicit GameDirectory(GameDirectorySetup setup = {});
  ~GameDirectory();
  GameDirectory(const GameDirectory&) = delete;
  GameDirectory& operator=(const GameDirectory&) = delete;

  // The current directory, as the file system tells it.
  const std::string& Root() const { return root_; }
  // The SaveDirectory the program is expected to form.
  std::string Expected(const std::string& subdirectory = "SAVEGAME") const;
  // A name in SAVEGAME.
  std::string PathOf(const std::string& name) const { return Expected() + name; }

  // A directory under the root.
  void AddDirectory(const std::string& name);
  // Files in SAVEGAME; one that exists is written over.
  void AddFile(const std::string& name, const std::vector<std::uint8_t>& bytes = {});
  void AddSave(const std::string& name, const SaveBuilder& save = SaveBuilder::Standard());
  void AddFiles(const std::vector<std::string>& names);
  void Remove(const std::string& name);
  std::vector<std::uint8_t> Bytes(const std::string& name) const;

  // The file system the program uses.
  FileSystem& Files();
  // The in-memory one; only for a directory in memory.
  MemoryFileSystem& Memory();
  const MemoryFileSystem& Memory() const;
  const std::vector<ByteWrite>& Writes(const std::string& name) const {
    return Memory().Writes(PathOf(name));
  }

 private:
  static void ForgetEverything();

  std::unique_ptr<MemoryFileSystem> memory_;
  std::unique_ptr<TempDir> disk_;
  std::filesystem::path previous_;
  std::string root_;
  char separator_ = '/';
  std::optional<ScopedFileSystem> filesInUse_;
};

// Complete, valid saves named SAVE01.SAV, SAVE02.SAV and so on: the standard
// save, zero-padded after its last tag to the length asked for, as the
// measuring tools start the program on.
void AddStandardSaves(GameDirectory& game, int count, FilePos length);

// A file of the length whose byte p holds p % 256: every byte tells its
// position, so a byte written in the wrong place shows.
std::vector<std::uint8_t> NumberedBytes(FilePos length);

}  // namespace savedit::test
