#include <windows.h>

#include <filesystem>

#include "support/special_files.h"

namespace savedit::test {

// Marked sparse before it is lengthened, so that NTFS gives it no clusters;
// a file system that keeps no sparse files lengthens it all the same.
bool MakeSparseFile(const std::string& path, std::int64_t length) {
  const HANDLE file = CreateFileW(std::filesystem::path(path).c_str(), GENERIC_READ | GENERIC_WRITE,
                                  0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD ignored = 0;
  DeviceIoControl(file, FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &ignored, nullptr);
  const bool made =
      SetFilePointerEx(file, LARGE_INTEGER{.QuadPart = length}, nullptr, FILE_BEGIN) &&
      SetEndOfFile(file);
  CloseHandle(file);
  return made;
}

}  // namespace savedit::test
