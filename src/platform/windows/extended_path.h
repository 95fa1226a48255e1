// Paths as Windows takes them at any length and with every name as it is:
// behind "\\?\", which lifts the limit of MAX_PATH (260 characters) and keeps
// Windows from rewriting the names (dropping a trailing dot or space, taking
// "NUL" or "CON.SAV" as a device), so that a file is opened under the very
// name it was listed with. Behind it Windows resolves nothing either: only a
// full path with "\" between its names and no "." or ".." among them can go
// there as it is; any other the platform makes full first, then asks again.
//
// Rules on the text alone, with no system call, so that they are tested on
// every platform.
#pragma once

#include <string>
#include <string_view>

namespace savedit {

// "C:\dir\name" as "\\?\C:\dir\name", a share's "\\server\share\name" as
// "\\?\UNC\server\share\name", and a path already behind "\\?\" or "\\.\" as
// it is. Empty for a path that is not yet full in that way.
std::wstring ExtendedLengthPath(std::wstring_view path);

}  // namespace savedit
