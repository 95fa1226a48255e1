/*
 * Plays scripted answers to the question of MapReveal and compares the writes with the cells of
 * the map, which fills the 65536 bytes right in front of the LS_SPR tag. The save has to be opened
 * first, since MapReveal takes no argument and works on the open one. Two results are kept apart:
 * Writes() lists what was written, in order, and Changed() the positions whose value differs from
 * before.
 */
#include "editors/map_reveal.h"

#include <gtest/gtest.h>

#include <vector>

#include "save_builder/save_builder.h"
#include "savefile/save_file.h"
#include "support/opened_save.h"
#include "support/virtual_console_gtest.h"

namespace savedit::test {
namespace {

using L = StandardLayout;
constexpr FilePos kMapBytes = 65536;
constexpr int kCells = 16384;

// Blanks the six bytes of the standard tag before placing the new one, so that the place of the
// map follows from sprPos alone.
SaveBuilder WithSprAt(FilePos sprPos) {
  SaveBuilder save = SaveBuilder::Standard();
  save.Fill(L::kSprPos, L::kSprPos + 5, 0).Text(sprPos, "LS_SPR");
  return save;
}

TEST(MapReveal, AnsweringYes_SetsTheFirstByteOfEveryCellAndNothingElse) {
  const FilePos mapStart = L::kSprPos - kMapBytes;
  SaveBuilder save = SaveBuilder::Standard();
  // Hidden cells, cells already visible, and other bytes of the cells set.
  for (FilePos p = mapStart; p < L::kSprPos; ++p) save.Byte(p, p % 7 == 0 ? 255 : p % 251);
  OpenedSave opened(save);
  // The y answers the question and the q ends the pause after the message.
  RecordingConsole console(Typed("yq"));

  ASSERT_TRUE(RunScreen(console, MapReveal));

  EXPECT_EQ(console.AtKey(0).Row(22).substr(0, 42), "Do you want to make the map visible? (Y/N)");
  EXPECT_EQ(console.Row(22).substr(0, 20), "Map is now visible. ");
  EXPECT_EQ(console.Row(23).substr(0, 25), "Press any key to continue");
  std::vector<ByteWrite> expectedWrites;
  std::vector<FilePos> expectedChanges;
  for (int h = 1; h <= kCells; ++h) {
    // A cell takes 4 bytes, so cell 1 starts at mapStart and cell 16384 at mapStart + 65532. A
    // cell already at 255 is written again but does not count as changed.
    const FilePos p = mapStart + 4 * (h - 1);
    expectedWrites.push_back({p, 255});
    if (save.At(p) != 255) expectedChanges.push_back(p);
  }
  EXPECT_EQ(opened.Writes(), expectedWrites);
  EXPECT_EQ(opened.Changed(), expectedChanges);
}

// The screen is sent before the save, not only when the next key is awaited:
// "Making changes." stands while the bytes are written.
TEST(MapReveal, MakingChangesIsShownBeforeTheFirstByteIsWritten) {
  OpenedSave opened(SaveBuilder::Standard());
  VirtualConsole console(Typed("Yq"));
  int shownBeforeWriting = 0;
  console.OnFlush([&] {
    // Counts a flush only while the file is still unaltered, so text that appeared after the
    // writing would leave the count at 0.
    if (console.Row(22).starts_with("Making changes.") && opened.Changed().empty()) {
      ++shownBeforeWriting;
    }
  });

  ASSERT_TRUE(RunScreen(console, MapReveal));

  EXPECT_EQ(shownBeforeWriting, 1);
  EXPECT_EQ(opened.Changed().empty(), false);
}

TEST(MapReveal, AnsweringNo_LeavesFileUnchanged) {
  OpenedSave opened(SaveBuilder::Standard());
  // ESC, Enter and arrows do not answer the question.
  VirtualConsole console({Esc(), Enter(), Down(), Key('n')});

  ASSERT_TRUE(RunScreen(console, MapReveal));

  // The n is the last key read: a refusal shows no message that waits for another.
  EXPECT_TRUE(console.ScriptUsedUp());
  EXPECT_TRUE(opened.Writes().empty());
  EXPECT_TRUE(opened.Changed().empty());
  for (int row = 22; row <= 25; ++row) EXPECT_EQ(console.Row(row), std::string(80, ' '));
}

TEST(MapReveal, TagTooNearTheStartForTheMap_WritesNothingAndSaysSo) {
  // With the tag at 65536 the map would start at position 0, one before the first byte. The
  // question still comes first, and the refusal follows the answer.
  OpenedSave opened(WithSprAt(kMapBytes));
  RecordingConsole console(Typed("Yq"));

  ASSERT_TRUE(RunScreen(console, MapReveal));

  EXPECT_EQ(console.AtKey(0).Row(22).substr(0, 42), "Do you want to make the map visible? (Y/N)");
  EXPECT_EQ(console.Row(22).substr(0, 36), "The map was not found in this file. ");
  EXPECT_EQ(console.Row(23).substr(0, 25), "Press any key to continue");
  EXPECT_TRUE(opened.Writes().empty());
  EXPECT_TRUE(opened.Changed().empty());
}

TEST(MapReveal, MapStartingAtTheFirstByte_IsWrittenFromPositionOne) {
  OpenedSave opened(WithSprAt(kMapBytes + 1));
  VirtualConsole console(Typed("Yq"));

  ASSERT_TRUE(RunScreen(console, MapReveal));

  const std::vector<ByteWrite>& writes = opened.Writes();
  // An ASSERT, because front and back of an empty list are undefined. The last cell starts at 1 +
  // 4 * 16383 = 65533, which is kMapBytes - 3.
  ASSERT_EQ(writes.size(), static_cast<std::size_t>(kCells));
  EXPECT_EQ(writes.front(), (ByteWrite{1, 255}));
  EXPECT_EQ(writes.back(), (ByteWrite{kMapBytes - 3, 255}));
  EXPECT_EQ(opened.Changed().size(), static_cast<std::size_t>(kCells));
}

TEST(MapReveal, ASecondSave_WritesEveryCellOnceMore) {
  OpenedSave opened(SaveBuilder::Standard());
  VirtualConsole console(Typed("YqYq"));

  // The second pass finds 255 in the cells and still writes the full list.
  ASSERT_TRUE(RunScreen(console, [] {
    MapReveal();
    MapReveal();
  }));

  std::vector<ByteWrite> once;
  for (int h = 1; h <= kCells; ++h) once.push_back({L::kSprPos - kMapBytes + 4 * (h - 1), 255});
  std::vector<ByteWrite> twice = once;
  twice.insert(twice.end(), once.begin(), once.end());
  EXPECT_EQ(opened.Writes(), twice);
}

}  // namespace
}  // namespace savedit::test
