#include "support/opened_save.h"

#include <gtest/gtest.h>

#include "console/screen_keyboard.h"
#include "savefile/save_file.h"
#include "savefile/structure_scan.h"
#include "support/virtual_console.h"

namespace savedit::test {

OpenedSave::OpenedSave(const SaveBuilder& save, bool scanShouldPass)
    : scratch_({Enter()}),  // answers the pause of a failed scan
      path_(save.WriteTo(dir_.Path(), "GAME1.SAV")),
      before_(save.Bytes()) {
  UseConsole(scratch_);
  EXPECT_TRUE(OpenSaveFile(path_)) << scratch_.Dump();
  EXPECT_EQ(StructureScan(), scanShouldPass) << scratch_.Dump();
}

OpenedSave::~OpenedSave() {
  CloseSaveFile();
  ResetLayout();
}

}  // namespace savedit::test
