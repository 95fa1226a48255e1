#include "support/scoped_use.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "console/screen_keyboard.h"

namespace savedit::test {

namespace {

class NoConsole final : public Console {
 public:
  void ClearScreen() override { Refuse(); }
  void SetTextColours(int, int) override { Refuse(); }
  void SetCursor(int, int) override { Refuse(); }
  void WriteText(std::string_view) override { Refuse(); }
  KeyText PollKey() override { Refuse(); }
  void Flush() override { Refuse(); }

 private:
  // Being [[noreturn]], this lets the overrides that return a value end without a return
  // statement.
  [[noreturn]] static void Refuse() { throw std::logic_error("no console is in use"); }
};

class NoFileSystem final : public FileSystem {
 public:
  std::string CurrentDirectory() override { Refuse(); }
  std::vector<std::string> RegularFiles(const std::string&, std::size_t) override { Refuse(); }
  std::vector<std::string> Subdirectories(const std::string&) override { Refuse(); }
  std::unique_ptr<OpenFile> Open(const std::string&, FileError&) override { Refuse(); }

 private:
  [[noreturn]] static void Refuse() { throw std::logic_error("no file system is in use"); }
};

// The guards alive, oldest first, each with what it set.
template <typename Seam>
using Guards = std::vector<std::pair<const void*, Seam*>>;

template <typename Seam>
Seam& Youngest(const Guards<Seam>& guards, Seam& none) {
  return guards.empty() ? none : *guards.back().second;
}

template <typename Seam>
void Forget(Guards<Seam>& guards, const void* guard) {
  // Matched by the guard's address, not popped from the end: with A, B and C alive, ending B must
  // leave C in use.
  std::erase_if(guards, [guard](const auto& entry) { return entry.first == guard; });
}

// The list is built at first use, so a guard that is itself a static object finds it ready.
Guards<Console>& ConsoleGuards() {
  static Guards<Console> guards;
  return guards;
}

Guards<FileSystem>& FileSystemGuards() {
  static Guards<FileSystem> guards;
  return guards;
}

Console& NoConsoleInUse() {
  static NoConsole none;
  return none;
}

FileSystem& NoFileSystemInUse() {
  static NoFileSystem none;
  return none;
}

}  // namespace

ScopedConsole::ScopedConsole(Console& console) {
  ConsoleGuards().emplace_back(this, &console);
  UseConsole(console);
}

ScopedConsole::~ScopedConsole() {
  Forget(ConsoleGuards(), this);
  UseConsole(Youngest(ConsoleGuards(), NoConsoleInUse()));
}

ScopedFileSystem::ScopedFileSystem(FileSystem& files) {
  FileSystemGuards().emplace_back(this, &files);
  UseFileSystem(files);
}

ScopedFileSystem::~ScopedFileSystem() {
  Forget(FileSystemGuards(), this);
  UseFileSystem(Youngest(FileSystemGuards(), NoFileSystemInUse()));
}

}  // namespace savedit::test
