// What the user sees when the file system fails under the program: each
// failure told in the prompt area with the pause below it, the program going
// on to the chooser or the menu, and the save's bytes as the failure left them.
// The failing file system makes a call fail in memory; what only a real file
// system shows (a file another program cuts or deletes, a directory or FIFO
// named like the save, a read-only file) runs on disk.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "console/screen_keyboard.h"
#include "driver/main_program.h"
#include "savefile/error_reasons.h"
#include "savefile/save_file.h"
#include "support/failing_file_system.h"
#include "support/game_directory.h"
#include "support/scoped_use.h"
#include "support/special_files.h"
#include "support/virtual_console.h"

namespace savedit::test {
namespace {

using L = StandardLayout;

// A script, and the key that answers the pause of a message it leads to.
struct Flow {
  std::vector<KeyText> keys;
  std::size_t pauseKey;
};

// Choose GAME1.SAV, "Show Map", "Y", and a key for the pause.
Flow ShowMap() {
  return {{Enter(), Enter(), Key('Y'), Key(' ')}, 3};
}
// Choose GAME1.SAV, "Edit Resources", Ale 5000, save with "y", a key for the pause.
Flow EditResources() {
  return {Keys({{Enter(), Down(), Down(), Enter()}, Typed("5000"), {Enter(), Key('y'), Key(' ')}}),
          10};
}
constexpr std::size_t kResourcesAnswerKey = 9;

// The positions each save writes, in its order.
std::vector<FilePos> MapPositions() {
  std::vector<FilePos> positions;
  for (int h = 1; h <= 16384; ++h) positions.push_back(L::kSprPos - 65536 + 4 * (h - 1));
  return positions;
}
std::vector<FilePos> ResourcePositions() {
  std::vector<FilePos> positions;
  for (int k = 1; k <= 4; ++k) {
    positions.push_back(L::Resource(k));
    positions.push_back(L::Resource(k) + 1);
  }
  return positions;
}

// A standard save in a game directory in memory, behind the failing file
// system, or on disk.
class FileFaultFlow : public ::testing::Test {
 protected:
  explicit FileFaultFlow(Storage storage = Storage::kInMemory) : game_({.storage = storage}) {
    game_.AddSave("GAME1.SAV");
    before_ = Now();
  }

  std::string Path() const { return game_.PathOf("GAME1.SAV"); }
  std::vector<std::uint8_t> Now() const { return game_.Bytes("GAME1.SAV"); }
  std::vector<FilePos> Changed() const { return ChangedPositions(before_, Now()); }
  const std::vector<ByteWrite>& Writes() const { return game_.Writes("GAME1.SAV"); }

  // Runs the program until the script is used up at the screen after the
  // pause, and checks the message and the pause.
  void Run(ActingConsole& console, std::size_t pauseKey, const std::string& message) const {
    const ScopedConsole inUse(console);
    EXPECT_THROW(MainProgram(), ScriptExhausted) << console.Dump();
    ASSERT_EQ(console.KeysLeft(), 0u);
    const VirtualConsole& paused = console.AtKey(pauseKey);
    ExpectMessage(paused, message);
    EXPECT_EQ(paused.Row(23), Padded("Press any key to continue"));
  }

  // A message that fits the row is expected exactly; one whose path is too
  // long for it (a long TMPDIR) must keep its start and its reason in view.
  void ExpectMessage(const VirtualConsole& screen, const std::string& message) const {
    const std::string row = screen.Row(22);
    if (message.size() <= 80) {
      EXPECT_EQ(row, Padded(message)) << screen.Dump();
      return;
    }
    const std::string start = message.substr(0, message.find(" " + game_.Root())) + " ...";
    const std::string reason = message.substr(message.rfind(": "));
    const std::string shown = screen.TrimmedAt(22, 1, 80);
    EXPECT_TRUE(shown.starts_with(start) && shown.ends_with(reason)) << shown;
  }

  static std::string Padded(std::string text) {
    text.resize(80, ' ');
    return text;
  }

  GameDirectory game_;
  FailingFileSystem failing_{game_.Files()};
  ScopedFileSystem failingInUse_{failing_};
  std::vector<std::uint8_t> before_;
};

class FileFaultFlowOnDisk : public FileFaultFlow {
 protected:
  FileFaultFlowOnDisk() : FileFaultFlow(Storage::kOnDisk) {}
};

bool ShowsMenu(const VirtualConsole& console) {
  return console.Row(22).starts_with("Use up or down arrow to make selection and press <enter>.");
}

bool ShowsChooser(const VirtualConsole& console) {
  return console.Row(22).starts_with("Use up, down, right, or left arrows to hilite file.");
}

std::string Failure(const std::string& what, const std::string& path, int error) {
  return what + " " + path + ": " + ReasonFor(error);
}

TEST_F(FileFaultFlow, FailedOpen_IsToldAndTheChooserComesBack) {
  for (int error : {EACCES, EMFILE, EIO}) {
    SCOPED_TRACE(ReasonFor(error));
    failing_.FailNext(FileOperation::kOpen, error);
    ActingConsole console({Enter(), Key(' ')});
    Run(console, 1, Failure("Cannot open", Path(), error));
    EXPECT_TRUE(ShowsChooser(console)) << console.Dump();
    EXPECT_FALSE(SaveFileIsOpen());
    EXPECT_TRUE(Changed().empty());
  }
}

TEST_F(FileFaultFlow, FailedReadAtOpen_IsToldAndTheChooserComesBack) {
  failing_.FailNext(FileOperation::kRead, EIO);
  ActingConsole console({Enter(), Key(' ')});
  Run(console, 1, Failure("Cannot read", Path(), EIO));
  EXPECT_TRUE(ShowsChooser(console)) << console.Dump();
  EXPECT_FALSE(SaveFileIsOpen());
}

TEST_F(FileFaultFlow, FailedReadBeforeAnEditor_IsToldAndTheMenuComesBackWithoutTheEditor) {
  ActingConsole console({Enter(), Enter(), Key(' ')});
  console.Before(1, [this] { failing_.FailNext(FileOperation::kRead, EIO); });
  Run(console, 2, Failure("Cannot read", Path(), EIO));
  EXPECT_TRUE(ShowsMenu(console)) << console.Dump();
  EXPECT_TRUE(console.IsHighlighted(5, 30)) << "Show Map stays highlighted";
  EXPECT_TRUE(SaveFileIsOpen());
  EXPECT_TRUE(Writes().empty());
  EXPECT_TRUE(Changed().empty());
}

struct CutCase {
  const char* name;
  Flow (*flow)();
  std::vector<FilePos> (*positions)();
  int failingWrite;  // 1: the first
};

void PrintTo(const CutCase& c, std::ostream* out) {
  *out << c.name;
}

class CutShortSave : public FileFaultFlow, public ::testing::WithParamInterface<CutCase> {};

TEST_P(CutShortSave, SaysHowFarItGotAndChangesOnlyTheBytesBeforeTheCut) {
  const CutCase& c = GetParam();
  const Flow flow = c.flow();
  const std::vector<FilePos> planned = c.positions();
  const auto written = static_cast<std::size_t>(c.failingWrite - 1);
  failing_.FailNext(FileOperation::kWrite, ENOSPC, c.failingWrite);
  ActingConsole console(flow.keys);
  Run(console, flow.pauseKey,
      "The save was cut short: " + std::to_string(written) + " of " +
          std::to_string(planned.size()) + " bytes written: No space left on device");
  EXPECT_TRUE(ShowsMenu(console)) << console.Dump();

  std::vector<FilePos> expected(planned.begin(),
                                planned.begin() + static_cast<std::ptrdiff_t>(written));
  ASSERT_EQ(Writes().size(), written);
  for (std::size_t i = 0; i < written; ++i) EXPECT_EQ(Writes()[i].position, expected[i]);
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(Changed(), expected);
  EXPECT_EQ(Now().size(), before_.size());
}

INSTANTIATE_TEST_SUITE_P(
    Table, CutShortSave,
    ::testing::Values(CutCase{"MapAtItsFirstByte", ShowMap, MapPositions, 1},
                      CutCase{"MapHalfWay", ShowMap, MapPositions, 8193},
                      CutCase{"ResourcesAtTheirFirstByte", EditResources, ResourcePositions, 1},
                      CutCase{"ResourcesAfterAle", EditResources, ResourcePositions, 3}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FileFaultFlow, FailedSync_IsToldAfterEveryByteWasWritten) {
  failing_.FailNext(FileOperation::kSync, EIO);
  ActingConsole console(ShowMap().keys);
  Run(console, ShowMap().pauseKey, Failure("Cannot sync", Path(), EIO));
  EXPECT_TRUE(ShowsMenu(console)) << console.Dump();
  std::vector<FilePos> map = MapPositions();
  EXPECT_EQ(Changed(), map);
}

TEST_F(FileFaultFlowOnDisk, ASaveCutByAnotherProgram_IsRefusedAndNothingIsAppended) {
  constexpr FilePos kCutLength = L::kLength - 1000;
  ActingConsole console(EditResources().keys);
  console.Before(kResourcesAnswerKey, [this] { std::filesystem::resize_file(Path(), kCutLength); });
  Run(console, EditResources().pauseKey, "Nothing was saved: the file has changed its length");
  EXPECT_TRUE(ShowsMenu(console)) << console.Dump();
  const std::vector<std::uint8_t> cut(before_.begin(), before_.begin() + kCutLength);
  EXPECT_EQ(Now(), cut);
}

TEST_F(FileFaultFlowOnDisk, ASaveDeletedByAnotherProgram_IsRefusedAndNoFileIsCreated) {
  if (!DeletionOfAnOpenFileShows(game_.Root())) {
    GTEST_SKIP() << "this system keeps an open file that was deleted as if it were not";
  }
  ActingConsole console(EditResources().keys);
  console.Before(kResourcesAnswerKey, [this] { game_.Remove("GAME1.SAV"); });
  Run(console, EditResources().pauseKey, "Nothing was saved: the file has been deleted");
  EXPECT_TRUE(ShowsMenu(console)) << console.Dump();
  EXPECT_FALSE(std::filesystem::exists(Path()));
}

// The listing offers only regular files, so a directory or a FIFO reaches the
// open only by taking a listed save's name between the listing and the choice.
TEST_F(FileFaultFlowOnDisk, ADirectoryOrFifoNamedLikeTheChosenSave_IsRefusedWithoutWaiting) {
  const std::string path = Path();
  std::vector<std::pair<std::function<void()>, std::string>> cases{
      {[path] { std::filesystem::create_directory(path); }, ReasonFor(EISDIR)}};
  if (PlatformHasFifos()) cases.push_back({[path] { MakeFifo(path); }, "not a regular file"});
  for (const auto& [make, reason] : cases) {
    SCOPED_TRACE(reason);
    ActingConsole console({Enter(), Key(' ')});
    console.Before(0, [this, make = make] {
      game_.Remove("GAME1.SAV");
      make();
    });
    Run(console, 1, "Cannot open " + Path() + ": " + reason);
    EXPECT_TRUE(ShowsChooser(console)) << console.Dump();
    EXPECT_FALSE(SaveFileIsOpen());
    std::filesystem::remove(Path());
    game_.AddSave("GAME1.SAV");
  }
}

// As root, where permissions do not bind, the refusal the system would give
// is injected instead; the test says which one it saw.
TEST_F(FileFaultFlowOnDisk, AReadOnlySave_IsRefusedAtOpenWithTheReason) {
  if (MakeReadOnly(Path())) {
    RecordProperty("refusal", "read-only file");
  } else {
    RecordProperty("refusal", "injected EACCES (read-only does not bind: running as root)");
    failing_.FailNext(FileOperation::kOpen, EACCES);
  }
  ActingConsole console({Enter(), Key(' ')});
  Run(console, 1, Failure("Cannot open", Path(), EACCES));
  EXPECT_TRUE(ShowsChooser(console)) << console.Dump();
  EXPECT_TRUE(Changed().empty());
}

TEST(FileFaultLongPath, AMessageWithALongPath_GivesUpThePathsFrontNotTheReason) {
  const std::string deep(40, 'd');
  GameDirectory game({.root = "/" + deep + "/" + deep});
  game.AddSave("GAME1.SAV");
  FailingFileSystem failing(game.Files());
  const ScopedFileSystem failingInUse(failing);
  failing.FailNext(FileOperation::kOpen, EACCES);
  ActingConsole console({Enter()});
  const ScopedConsole inUse(console);
  EXPECT_THROW(MainProgram(), ScriptExhausted);
  const std::string expected = "Cannot open .../SAVEGAME/GAME1.SAV: Permission denied";
  EXPECT_EQ(console.Row(22), expected + std::string(80 - expected.size(), ' ')) << console.Dump();
}

}  // namespace
}  // namespace savedit::test
