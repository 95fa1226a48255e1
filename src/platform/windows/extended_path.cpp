#include "platform/windows/extended_path.h"

namespace savedit {

namespace {

constexpr std::wstring_view kExtended = LR"(\\?\)";
constexpr std::wstring_view kDevice = LR"(\\.\)";
constexpr std::wstring_view kShare = LR"(\\)";

bool IsDriveLetter(wchar_t letter) {
  return (letter >= L'A' && letter <= L'Z') || (letter >= L'a' && letter <= L'z');
}

// Names between "\", none of them empty, "." or "..", and no "/" anywhere; a
// "\" at the end (a directory's path) is allowed.
bool TakenAsItIs(std::wstring_view names) {
  if (names.find(L'/') != std::wstring_view::npos) return false;
  while (!names.empty()) {
    const std::size_t end = names.find(L'\\');
    const std::wstring_view name = names.substr(0, end);
    if (name.empty() || name == L"." || name == L"..") return false;
    if (end == std::wstring_view::npos) break;
    names.remove_prefix(end + 1);
  }
  return true;
}

}  // namespace

std::wstring ExtendedLengthPath(std::wstring_view path) {
  if (path.starts_with(kExtended) || path.starts_with(kDevice)) return std::wstring(path);
  if (path.size() >= 3 && IsDriveLetter(path[0]) && path[1] == L':' && path[2] == L'\\') {
    if (!TakenAsItIs(path.substr(3))) return {};
    return std::wstring(kExtended) + std::wstring(path);
  }
  if (path.starts_with(kShare)) {
    const std::wstring_view names = path.substr(kShare.size());
    const std::size_t server = names.find(L'\\');
    // A share's path names at least its server and its share.
    if (server == std::wstring_view::npos || server + 1 >= names.size()) return {};
    if (!TakenAsItIs(names)) return {};
    return std::wstring(kExtended) + L"UNC\\" + std::wstring(names);
  }
  return {};
}

}  // namespace savedit
