// A game directory for the measuring tools: root/SAVEGAME/ holding complete,
// valid saves (the standard synthetic save, zero-padded after its last tag to
// the length asked for), named SAVE01.SAV, SAVE02.SAV and so on.
#pragma once

#include <string>

#include "savefile/save_file.h"

namespace savedit::bench {

void WriteGameDirectory(const std::string& root, int saves, FilePos length);

}  // namespace savedit::bench
