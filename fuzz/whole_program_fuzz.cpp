// The whole program on the virtual console, from the chooser through whatever
// screens the keys reach, over a game directory in memory: a save changed in
// a few bytes among other files, file operations that fail, and another
// program that changes, cuts or removes a file meanwhile. Any broken promise
// of the run (see support/whole_program_run.h) or a sanitizer report is a
// finding; a script that runs out ends the run cleanly.
//
// Input, each part read in turn (a read past the end gives 0):
//   byte 0     bits 0-2 how the save directory is named (modulo 5: SAVEGAME,
//              another case, two other cases, SAVEGAME beside another, none),
//              bits 3-4 where the current directory lies (modulo 3: a usual
//              path, the root, a long path)
//   byte 1     the save: bits 0-2 its base save (BaseSaves(), modulo their
//              number), bits 3-7 its name (kNames, modulo their number)
//   byte 2     below 128 the save keeps its length; from 128 on it is cut to end
//              a few bytes past one of the base's anchors
//   byte 3     how many patches of the save follow (modulo 33), 4 bytes each:
//              an anchor of the base (modulo their number), a signed 16-bit
//              distance from it (low byte first), the value
//   1 byte     how many other files (modulo 41). The first four are a byte each:
//              bits 0-2 what it is (modulo 6: empty, one byte, the first 4 KiB
//              of a save, the next base save whole, a directory, the save's
//              first 225000 bytes), bits 3-7 its name; the others are small
//              files named F05.SAV, F06.SAV, ...
//   1 byte     how many file faults (modulo 4), 3 bytes each: the operation
//              (modulo 5: open, status, read, write, sync), the error (kErrors,
//              modulo their number), the call that fails (below 192 the byte
//              + 1, from 192 on a multiple of 256, so that a fault can fall
//              anywhere in the map's 16384 writes)
//   1 byte     how many changes by another program (modulo 4), 6 bytes each:
//              the key before which it comes, what (bits 0-1, modulo 3: a byte,
//              the length, removing the file) and to which file (the rest,
//              modulo their number, the save first), an anchor of the base, a
//              signed 16-bit distance from it, the value
//   the rest   the key script: byte 0 and the next byte are an extended key
//              with that scan code, any other byte an ordinary key
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "support/whole_program_run.h"

namespace {

using savedit::ByteWrite;
using savedit::FilePos;
using savedit::KeyText;
using savedit::test::BaseSave;
using savedit::test::FileFault;
using savedit::test::GameFile;
using savedit::test::GameSetup;
using savedit::test::OutsideChange;

constexpr std::size_t kPatchBytes = 4;
constexpr int kMostPatches = 32;
constexpr int kMostOtherFiles = 40;  // beyond the 36 the chooser lists
constexpr int kDescribedFiles = 4;
constexpr int kCutFrom = 128;
constexpr std::size_t kHeadBytes = 4096;
constexpr std::size_t kThroughLsUse = 225000;  // the standard save's LS_USE, not LS_PLR

// Names that sort against each other, that the chooser must shorten, that
// hold UTF-8, a character code page 437 lacks, an escape sequence, or that the
// listing must not show.
const std::string kNames[] = {"GAME1.SAV",
                              "GAME2.SAV",
                              "A.SAV",
                              "AB.SAV",
                              "B.SAV",
                              "a.sav",
                              "SAVE10.SAV",
                              "SAVE9.SAV",
                              "Campaign against the dark lord, turn 100.SAV",
                              "\xC3\xA9t\xC3\xA9.SAV",
                              "\xE2\x82\xAC.SAV",
                              ".hidden.SAV",
                              "\x1B[2J\x07.SAV",
                              std::string(79, 'N'),
                              "GAME1.SAV~",
                              "Z"};

// Every error the program gives words to, one it does not expect, and none.
constexpr int kErrors[] = {EACCES, EIO,       ENOSPC,  EINTR,  EROFS,  EMFILE, ENOENT,
                           EISDIR, EPERM,     ENXIO,   EBADF,  EAGAIN, ENOMEM, EBUSY,
                           EEXIST, ENODEV,    ENOTDIR, EINVAL, ENFILE, EFBIG,  ENAMETOOLONG,
                           ELOOP,  EOVERFLOW, ENOTTY,  0};

const std::uint8_t kOneByte[] = {0x4C};

class Input {
 public:
  Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool Empty() const { return next_ == size_; }
  int Byte() { return Empty() ? 0 : data_[next_++]; }
  int Word() {
    const int low = Byte();
    return static_cast<std::int16_t>(low | (Byte() << 8));
  }
  std::size_t Left() const { return size_ - next_; }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t next_ = 0;
};

template <typename T, std::size_t N>
const T& Pick(const T (&table)[N], int byte) {
  return table[static_cast<std::size_t>(byte) % N];
}

const BaseSave& BaseOf(int byte) {
  const std::vector<BaseSave>& bases = savedit::test::BaseSaves();
  return bases[static_cast<std::size_t>(byte) % bases.size()];
}

FilePos Anchor(const BaseSave& base, int byte) {
  return base.anchors[static_cast<std::size_t>(byte) % base.anchors.size()];
}

// A save cut short right behind a structure: a tag, a record or a name that
// the file's end interrupts.
std::span<const std::uint8_t> CutSave(const BaseSave& base, Input& in) {
  const std::span<const std::uint8_t> whole = base.bytes;
  const int cut = in.Byte();
  if (cut < kCutFrom) return whole;
  const std::size_t end = static_cast<std::size_t>(Anchor(base, cut - kCutFrom)) + cut % 8;
  return end < whole.size() ? whole.first(end) : whole;
}

std::vector<ByteWrite> Patches(const BaseSave& base, Input& in) {
  std::vector<ByteWrite> patches;
  const int count = in.Byte() % (kMostPatches + 1);
  patches.reserve(static_cast<std::size_t>(count));
  for (int k = 0; k < count && in.Left() >= kPatchBytes; ++k) {
    const std::int64_t p = std::int64_t{Anchor(base, in.Byte())} + in.Word();
    const int value = in.Byte();
    if (p >= 1 && p <= static_cast<std::int64_t>(base.bytes.size())) {
      patches.push_back({static_cast<FilePos>(p), value});
    }
  }
  return patches;
}

GameFile OtherFile(int byte, int baseByte) {
  const BaseSave& base = BaseOf(baseByte);
  const std::span<const std::uint8_t> whole = base.bytes;
  GameFile file{.name = Pick(kNames, byte >> 3), .bytes = {}, .patches = {}};
  switch (byte % 8 % 6) {
    case 1:
      file.bytes = kOneByte;
      break;
    case 2:
      file.bytes = whole.first(kHeadBytes);
      break;
    case 3:
      file.bytes = BaseOf(baseByte + 1).bytes;
      break;
    case 4:
      file.directory = true;
      break;
    case 5:
      file.bytes = whole.first(std::min(kThroughLsUse, whole.size()));
      break;
    default:
      break;
  }
  return file;
}

void AddOtherFiles(GameSetup& setup, int baseByte, Input& in) {
  const int count = in.Byte() % (kMostOtherFiles + 1);
  for (int k = 1; k <= count; ++k) {
    if (k <= kDescribedFiles) {
      setup.files.push_back(OtherFile(in.Byte(), baseByte));
      continue;
    }
    char name[16];
    std::snprintf(name, sizeof name, "F%02d.SAV", k);
    setup.files.push_back({.name = name, .bytes = kOneByte, .patches = {}});
  }
}

int FailingCall(int byte) {
  return byte < 192 ? byte + 1 : (byte - 191) * 256;
}

void AddFaults(GameSetup& setup, Input& in) {
  const int count = in.Byte() % 4;
  setup.faults.reserve(static_cast<std::size_t>(count));
  for (int k = 0; k < count; ++k) {
    const auto operation = static_cast<savedit::test::FileOperation>(in.Byte() % 5);
    const int error = Pick(kErrors, in.Byte());
    setup.faults.push_back({operation, error, FailingCall(in.Byte())});
  }
}

void AddOutsideChanges(GameSetup& setup, const BaseSave& base, Input& in) {
  const int count = in.Byte() % 4;
  setup.changes.reserve(static_cast<std::size_t>(count));
  for (int k = 0; k < count; ++k) {
    OutsideChange change;
    change.beforeKey = static_cast<std::size_t>(in.Byte());
    const int what = in.Byte();
    change.kind = static_cast<OutsideChange::Kind>(what % 4 % 3);
    change.file = static_cast<std::size_t>(what >> 2) % setup.files.size();
    change.position = std::int64_t{Anchor(base, in.Byte())} + in.Word();
    change.value = in.Byte();
    setup.changes.push_back(change);
  }
}

std::vector<KeyText> Script(Input& in) {
  std::vector<KeyText> keys;
  keys.reserve(in.Left());  // at most a key a byte
  while (!in.Empty()) {
    const int byte = in.Byte();
    keys.push_back(byte == 0 ? savedit::ExtendedKey(in.Byte())
                             : KeyText(1, static_cast<char>(byte)));
  }
  return keys;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Input in(data, size);
  GameSetup setup;
  setup.files.reserve(1 + kMostOtherFiles);  // the save and the others, in one allocation
  const int where = in.Byte();
  setup.saveDirectory =
      static_cast<savedit::test::SaveDirectoryForm>(where % 8 % savedit::test::kSaveDirectoryForms);
  setup.currentDirectory = static_cast<savedit::test::CurrentDirectoryForm>(
      (where >> 3) % 4 % savedit::test::kCurrentDirectoryForms);
  const int saveByte = in.Byte();
  const BaseSave& base = BaseOf(saveByte);
  GameFile save{.name = Pick(kNames, saveByte >> 3), .bytes = CutSave(base, in), .patches = {}};
  save.patches = Patches(base, in);
  setup.files.push_back(std::move(save));
  AddOtherFiles(setup, saveByte, in);
  AddFaults(setup, in);
  AddOutsideChanges(setup, base, in);
  const std::vector<KeyText> script = Script(in);

  const savedit::test::WholeProgramRun run = savedit::test::RunWholeProgram(
      setup, script, {.countScreens = false, .keepFirstFile = false});
  if (run.faults.empty()) return 0;
  for (const std::string& fault : run.faults)
    std::fprintf(stderr, "whole program: %s\n", fault.c_str());
  std::abort();
}
