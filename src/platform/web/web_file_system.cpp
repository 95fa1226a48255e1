// The two file systems of the browser, chosen by what the page holds:
//   - the folder the player picked, through the File System Access API: the
//     files are read from its handles and a save is written back in place,
//     as the native program writes; the checks before a save (the path still
//     names the file, its bytes are still those read) read from the handles,
//     so a file changed on the disk after it was opened is refused;
//   - the files opened or dropped, in memory as a SAVEGAME: a save writes
//     into the page's copy, and each save that ended is told to the page,
//     which offers the file as a download with its own name.
// The page's side of both is in web_folder.js.
#include <emscripten.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/platform_file_system.h"
#include "platform/web/web_paths.h"

namespace savedit {

// clang-format off
EM_JS(int, web_files_in_memory, (), { return Module.saveditFiles.memory ? 1 : 0; });
EM_JS(char*, web_root_name, (), {
  return allocateUTF8(Module.saveditFiles.rootName || "");
});
EM_JS(char*, web_memory_names, (), {
  return allocateUTF8(Array.from(Module.saveditFiles.memory.keys()).join("\n"));
});
EM_JS(int, web_memory_length, (const char* name), {
  var bytes = Module.saveditFiles.memory.get(UTF8ToString(name));
  return bytes ? bytes.length : -1;
});
EM_JS(int, web_memory_read, (const char* name, double offset, std::uint8_t* into, int most), {
  var bytes = Module.saveditFiles.memory.get(UTF8ToString(name));
  if (!bytes) return -1;
  var part = bytes.subarray(Math.min(offset, bytes.length), Math.min(offset + most, bytes.length));
  HEAPU8.set(part, into);
  return part.length;
});
EM_JS(int, web_memory_write, (const char* name, double offset, int byte), {
  var bytes = Module.saveditFiles.memory.get(UTF8ToString(name));
  if (!bytes) return -1;
  bytes[offset] = byte;
  return 0;
});
EM_JS(void, web_memory_saved, (const char* name), {
  Module.saveditFiles.saved(UTF8ToString(name));
});

EM_ASYNC_JS(char*, web_folder_names, (const char* inside, int directories), {
  try {
    var folder = await saveditWalk(UTF8ToString(inside), "directory");
    var names = [];
    for await (var handle of folder.values()) {
      if (handle.kind === (directories ? "directory" : "file")) names.push(handle.name);
    }
    return allocateUTF8(names.join("\n"));
  } catch (error) {
    return allocateUTF8("");
  }
});
EM_ASYNC_JS(int, web_folder_open, (const char* inside), {
  try {
    var handle = await saveditWalk(UTF8ToString(inside), "file");
    await handle.getFile();
    saveditOpened.push(handle);
    return saveditOpened.length;
  } catch (error) {
    return saveditFailureOf(error);
  }
});
EM_JS(void, web_folder_close, (int file), {
  saveditOpened[file - 1] = null;
  saveditWhole[file - 1] = null;
});
EM_ASYNC_JS(double, web_folder_length, (int file), {
  try {
    return (await saveditOpened[file - 1].getFile()).size;
  } catch (error) {
    return saveditFailureOf(error);
  }
});
// 0: this very file, 1: another one, 2: nothing.
EM_ASYNC_JS(int, web_folder_what_path_names, (int file, const char* inside), {
  var there;
  try {
    there = await saveditWalk(UTF8ToString(inside), "file");
  } catch (error) {
    var failure = saveditFailureOf(error);
    return failure === -1 ? 2 : failure;
  }
  try {
    return (await there.isSameEntry(saveditOpened[file - 1])) ? 0 : 1;
  } catch (error) {
    return saveditFailureOf(error);
  }
});
EM_ASYNC_JS(int, web_folder_read, (int file, double offset, std::uint8_t* into, int most), {
  try {
    var whole = await saveditOpened[file - 1].getFile();
    var part = new Uint8Array(await whole.slice(offset, offset + most).arrayBuffer());
    HEAPU8.set(part, into);
    return part.length;
  } catch (error) {
    return saveditFailureOf(error);
  }
});
// The whole file, read at once and kept on this side for the reads that go on
// through it; its length.
EM_ASYNC_JS(int, web_folder_take_whole, (int file), {
  try {
    var whole = await saveditOpened[file - 1].getFile();
    saveditWhole[file - 1] = new Uint8Array(await whole.arrayBuffer());
    return saveditWhole[file - 1].length;
  } catch (error) {
    saveditWhole[file - 1] = null;
    return saveditFailureOf(error);
  }
});
EM_JS(int, web_folder_from_whole, (int file, double offset, std::uint8_t* into, int most), {
  var part = saveditWhole[file - 1].subarray(offset, offset + most);
  HEAPU8.set(part, into);
  return part.length;
});
// One write of the whole stretch, which the browser puts in place when the
// stream is closed.
EM_ASYNC_JS(int, web_folder_write, (int file, double offset, const std::uint8_t* bytes, int count), {
  var data = HEAPU8.slice(bytes, bytes + count);
  saveditWhole[file - 1] = null;
  try {
    var stream = await saveditOpened[file - 1].createWritable({ keepExistingData: true });
    try {
      await stream.write({ type: "write", position: offset, data: data });
      await stream.close();
    } catch (error) {
      await stream.abort().catch(() => {});
      throw error;
    }
    return 0;
  } catch (error) {
    return saveditFailureOf(error);
  }
});
// clang-format on

namespace {

// The page's failures as the program names file errors.
FileError FailureOf(int kind) {
  switch (kind) {
    case -1:
      return SystemError(ENOENT);
    case -2:
      return SystemError(EACCES);
    case -3:
      return SystemError(ENOSPC);
    default:
      return SystemError(EIO);
  }
}

std::string TakeText(char* text) {
  std::string taken = text;
  std::free(text);
  return taken;
}

// The names of a listing, the hidden ones left out, at most `most`.
std::vector<std::string> Names(const std::string& listing, std::size_t most) {
  std::vector<std::string> names;
  std::size_t start = 0;
  while (names.size() < most && start < listing.size()) {
    std::size_t end = listing.find('\n', start);
    if (end == std::string::npos) end = listing.size();
    const std::string name = listing.substr(start, end - start);
    if (!name.empty() && name.front() != '.') names.push_back(name);
    start = end + 1;
  }
  return names;
}

// A file of the picked folder. Its writes wait in memory until the save syncs
// them: the browser writes a file through a stream that it puts in place
// whole, so a byte at a time would rewrite the file for every byte.
class FolderFile final : public OpenFile {
 public:
  FolderFile(int file, WebFolderPaths paths, std::string inside)
      : file_(file), paths_(std::move(paths)), inside_(std::move(inside)) {}
  ~FolderFile() override {
    FileError ignored;
    WriteWaiting(ignored);
    web_folder_close(file_);
  }
  FolderFile(const FolderFile&) = delete;
  FolderFile& operator=(const FolderFile&) = delete;

  bool Status(FileStatus& status, FileError& error) override {
    const double length = web_folder_length(file_);
    if (length < 0) return Failed(static_cast<int>(length), error);
    const int names = web_folder_what_path_names(file_, inside_.c_str());
    if (names < 0) return Failed(names, error);
    status = {.length = static_cast<std::int64_t>(length), .deleted = names == 2};
    return true;
  }

  bool WhatPathNames(const std::string& path, PathNames& names, FileError& error) override {
    const std::optional<std::string> inside = paths_.Inside(path);
    if (!inside) {
      names = PathNames::kNothing;
      return true;
    }
    const int answer = web_folder_what_path_names(file_, inside->c_str());
    if (answer < 0) return Failed(answer, error);
    names = answer == 0 ? PathNames::kThisFile
                        : (answer == 1 ? PathNames::kAnotherFile : PathNames::kNothing);
    return true;
  }

  // A read from the file's start takes the whole file in one read of the
  // handle, and the reads that go on from where the last ended are served
  // from it: the checks before a save read the file through in blocks, and
  // each read of the handle is a round trip to the browser. Any other read,
  // and every write, goes to the handle again.
  std::int64_t ReadAt(std::int64_t offset, std::span<std::uint8_t> into,
                      FileError& error) override {
    if (offset == 0) {
      const int length = web_folder_take_whole(file_);
      if (length < 0) {
        Failed(length, error);
        return -1;
      }
      served_ = 0;
      reading_ = true;
    } else if (!reading_ || offset != served_) {
      reading_ = false;
      return ReadDirectly(offset, into, error);
    }
    const int got = web_folder_from_whole(file_, static_cast<double>(served_), into.data(),
                                          static_cast<int>(into.size()));
    served_ += got;
    return got;
  }

  bool WriteByteAt(std::int64_t offset, std::uint8_t byte, FileError& /*error*/) override {
    reading_ = false;
    waiting_.push_back({offset, byte});
    return true;
  }

  bool Sync(FileError& error) override { return WriteWaiting(error); }

 private:
  struct Waiting {
    std::int64_t offset;
    std::uint8_t byte;
  };

  // The stretch from the first byte waiting to the last, as the file holds
  // it now with the waiting bytes in place, in one write.
  bool WriteWaiting(FileError& error) {
    if (waiting_.empty()) return true;
    std::int64_t first = waiting_.front().offset;
    std::int64_t last = first;
    for (const Waiting& each : waiting_) {
      first = std::min(first, each.offset);
      last = std::max(last, each.offset);
    }
    std::vector<std::uint8_t> stretch(static_cast<std::size_t>(last - first + 1));
    const std::int64_t got = ReadDirectly(first, stretch, error);
    if (got < 0) return false;
    if (got < static_cast<std::int64_t>(stretch.size()))
      stretch.resize(static_cast<std::size_t>(got));
    for (const Waiting& each : waiting_) {
      const auto at = static_cast<std::size_t>(each.offset - first);
      if (at < stretch.size()) stretch[at] = each.byte;
    }
    waiting_.clear();
    const int written = web_folder_write(file_, static_cast<double>(first), stretch.data(),
                                         static_cast<int>(stretch.size()));
    return written == 0 || Failed(written, error);
  }

  std::int64_t ReadDirectly(std::int64_t offset, std::span<std::uint8_t> into, FileError& error) {
    const int got = web_folder_read(file_, static_cast<double>(offset), into.data(),
                                    static_cast<int>(into.size()));
    if (got < 0) Failed(got, error);
    return got;
  }

  static bool Failed(int kind, FileError& error) {
    error = FailureOf(kind);
    return false;
  }

  int file_;
  WebFolderPaths paths_;
  std::string inside_;
  std::vector<Waiting> waiting_;
  std::int64_t served_ = 0;  // where the next read from the whole file goes on
  bool reading_ = false;
};

// A file held in the page's memory, by its name.
class MemoryFile final : public OpenFile {
 public:
  explicit MemoryFile(std::string name) : name_(std::move(name)) {}

  bool Status(FileStatus& status, FileError& error) override {
    const int length = web_memory_length(name_.c_str());
    if (length < 0) {
      error = SystemError(ENOENT);
      return false;
    }
    status = {.length = length, .deleted = false};
    return true;
  }

  bool WhatPathNames(const std::string& path, PathNames& names, FileError& /*error*/) override {
    const std::optional<std::string> inside = WebFolderPaths{}.Inside(path);
    names = inside && *inside == name_ ? PathNames::kThisFile : PathNames::kNothing;
    return true;
  }

  std::int64_t ReadAt(std::int64_t offset, std::span<std::uint8_t> into,
                      FileError& error) override {
    const int got = web_memory_read(name_.c_str(), static_cast<double>(offset), into.data(),
                                    static_cast<int>(into.size()));
    if (got < 0) error = SystemError(ENOENT);
    return got;
  }

  bool WriteByteAt(std::int64_t offset, std::uint8_t byte, FileError& error) override {
    if (web_memory_write(name_.c_str(), static_cast<double>(offset), byte) < 0) {
      error = SystemError(ENOENT);
      return false;
    }
    written_ = true;
    return true;
  }

  // The end of a save: the page offers the file as it now is.
  bool Sync(FileError& /*error*/) override {
    if (written_) web_memory_saved(name_.c_str());
    written_ = false;
    return true;
  }

 private:
  std::string name_;
  bool written_ = false;
};

class FolderFileSystem final : public FileSystem {
 public:
  explicit FolderFileSystem(std::string rootName) : paths_{std::move(rootName)} {}

  std::string CurrentDirectory() override { return paths_.CurrentDirectory(); }

  std::vector<std::string> RegularFiles(const std::string& directory, std::size_t most) override {
    const std::optional<std::string> inside = paths_.Inside(directory);
    if (!inside) return {};
    return Names(TakeText(web_folder_names(inside->c_str(), 0)), most);
  }

  std::vector<std::string> Subdirectories(const std::string& directory) override {
    if (paths_.IsAboveSaveGame(directory)) return {"SAVEGAME"};
    const std::optional<std::string> inside = paths_.Inside(directory);
    if (!inside) return {};
    return Names(TakeText(web_folder_names(inside->c_str(), 1)), static_cast<std::size_t>(-1));
  }

  std::unique_ptr<OpenFile> Open(const std::string& path, FileError& error) override {
    const std::optional<std::string> inside = paths_.Inside(path);
    if (!inside || inside->empty()) {
      error = SystemError(inside ? EISDIR : ENOENT);
      return nullptr;
    }
    const int file = web_folder_open(inside->c_str());
    if (file < 0) {
      error = file == -1 ? SystemError(ENOENT) : FailureOf(file);
      return nullptr;
    }
    return std::make_unique<FolderFile>(file, paths_, *inside);
  }

 private:
  WebFolderPaths paths_;
};

class MemoryFileSystem final : public FileSystem {
 public:
  std::string CurrentDirectory() override { return {}; }

  std::vector<std::string> RegularFiles(const std::string& directory, std::size_t most) override {
    const std::optional<std::string> inside = WebFolderPaths{}.Inside(directory);
    if (!inside || !inside->empty()) return {};
    return Names(TakeText(web_memory_names()), most);
  }

  std::vector<std::string> Subdirectories(const std::string& directory) override {
    if (WebFolderPaths{}.IsAboveSaveGame(directory)) return {"SAVEGAME"};
    return {};
  }

  std::unique_ptr<OpenFile> Open(const std::string& path, FileError& error) override {
    const std::optional<std::string> inside = WebFolderPaths{}.Inside(path);
    if (!inside || inside->empty() || web_memory_length(inside->c_str()) < 0) {
      error = SystemError(inside && inside->empty() ? EISDIR : ENOENT);
      return nullptr;
    }
    return std::make_unique<MemoryFile>(*inside);
  }
};

}  // namespace

FileSystem& PlatformFileSystem() {
  static const std::unique_ptr<FileSystem> files =
      web_files_in_memory() ? std::unique_ptr<FileSystem>(std::make_unique<MemoryFileSystem>())
                            : std::make_unique<FolderFileSystem>(TakeText(web_root_name()));
  return *files;
}

}  // namespace savedit
