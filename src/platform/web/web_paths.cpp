/*
 * Places a program path relative to the held folder by comparing text alone, after reducing both
 * "GAME//SAVEGAME/" and "./GAME/SAVEGAME" to one spelling.
 */
#include "platform/web/web_paths.h"

#include <string_view>

namespace savedit {

namespace {

constexpr std::string_view kSaveGame = "SAVEGAME";

// The path without the separators at its ends; "." parts dropped.
std::string Trimmed(const std::string& path) {
  std::string out;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    const std::string_view part(path.data() + start, end - start);
    if (!part.empty() && part != ".") {
      if (!out.empty()) out += '/';
      out += part;
    }
    start = end + 1;
  }
  return out;
}

}  // namespace

std::optional<std::string> WebFolderPaths::Inside(const std::string& path) const {
  const std::string trimmed = Trimmed(path);
  const std::string top = rootName.empty() ? std::string(kSaveGame) : rootName;
  if (trimmed == top) return std::string();
  // The slash belongs to the match: with root "GAME", "GAME/A" gives "A" while "GAME2/A" lies
  // outside.
  if (trimmed.starts_with(top + "/")) return trimmed.substr(top.size() + 1);
  return std::nullopt;
}

bool WebFolderPaths::IsAboveSaveGame(const std::string& path) const {
  // A path of only separators and dots, such as "./", trims to empty too.
  return rootName.empty() && Trimmed(path).empty();
}

}  // namespace savedit
