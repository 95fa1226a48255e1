/*
 * Opens and scans a built save on construction. A failed open or an unexpected scan result is
 * recorded without ending the constructor, and later comparisons start from the builder's bytes,
 * not from the opened file.
 */
#include "support/opened_save.h"

#include <gtest/gtest.h>

#include "console/screen_keyboard.h"
#include "savefile/save_file.h"
#include "savefile/structure_scan.h"

namespace savedit::test {

OpenedSave::OpenedSave(const SaveBuilder& save, bool scanShouldPass, const std::string& root)
    : scratch_({Enter()}),  // answers the pause of a failed scan
      game_({.root = root}),
      path_(game_.PathOf(kName)),
      before_(save.Bytes()) {
  game_.AddSave(kName, save);
  SaveFileError error;
  EXPECT_TRUE(OpenSaveFile(path_, error)) << error.reason;
  EXPECT_EQ(StructureScan(), scanShouldPass) << scratch_.Dump();
}

}  // namespace savedit::test
