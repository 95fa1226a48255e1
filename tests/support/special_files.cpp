/*
 * Tries each thing on the real file system and reports what happened, rather than asking which
 * platform this is. A false result lets a test leave its case out, while unexpected failures
 * throw.
 */
#include "support/special_files.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <system_error>

#include "platform/platform_file_system.h"

namespace savedit::test {

bool MakeSymbolicLink(const std::string& target, const std::string& link) {
  std::error_code error;
  std::filesystem::create_symlink(target, link, error);
  if (!error) return true;
  // Only these errors mean that links cannot be made here; another, such as a link path already
  // taken, throws.
  if (error == std::errc::function_not_supported || error == std::errc::operation_not_supported ||
      error == std::errc::operation_not_permitted) {
    return false;
  }
  throw std::filesystem::filesystem_error("cannot make a symbolic link", link, error);
}

bool MakeReadOnly(const std::string& path) {
  using std::filesystem::perms;
  std::filesystem::permissions(path, perms::owner_read | perms::group_read | perms::others_read);
  // Opening for reading and writing truncates nothing.
  std::fstream probe(path, std::ios::binary | std::ios::in | std::ios::out);
  return !probe.is_open();
}

bool DeletionOfAnOpenFileShows(const std::string& directory) {
  const std::string path = directory + PlatformFileSystem().PathSeparator() + "deletion-probe.tmp";
  // The temporary stream closes at the end of this statement, so the probe is written out before
  // it is opened again.
  std::ofstream(path, std::ios::binary) << "probe";
  FileError error;
  const std::unique_ptr<OpenFile> file = PlatformFileSystem().Open(path, error);
  if (!file) throw std::runtime_error("cannot open " + path + ": " + error.reason);
  std::error_code refused;
  // A removal refused because the file is open counts as a deletion that does not show.
  if (!std::filesystem::remove(path, refused)) return false;
  FileStatus status;
  return file->Status(status, error) && status.deleted;
}

}  // namespace savedit::test
