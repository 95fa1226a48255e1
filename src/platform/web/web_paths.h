// The paths the program forms in the browser, and what they name in the
// folder the page holds.
//
// A page cannot know where a folder lies on the player's disk, so the
// program's paths start at the folder itself: the game's folder the player
// picked is its own name ("GAME", whose SAVEGAME is "GAME/SAVEGAME/"); a
// folder that is itself the saves (a picked SAVEGAME, or the files opened or
// dropped, held in memory) has no name above it, and its saves are
// "SAVEGAME/NAME". These are the paths the titles and the account show.
#pragma once

#include <optional>
#include <string>

namespace savedit {

struct WebFolderPaths {
  // The folder's own name, or empty when the folder is the SAVEGAME itself.
  std::string rootName;

  // The current directory as the program sees it: the root's name, or empty.
  std::string CurrentDirectory() const { return rootName; }
  // What a program's path names inside the folder, as names joined by "/"
  // ("" for the folder itself); none when it lies outside it. With no root
  // name, "SAVEGAME" is the folder, and the empty path is above it.
  std::optional<std::string> Inside(const std::string& path) const;
  // Whether the path is the top of the program's tree when the folder is the
  // SAVEGAME itself: the one place whose only subdirectory is SAVEGAME.
  bool IsAboveSaveGame(const std::string& path) const;
};

}  // namespace savedit
