// The whole program on the virtual console, from the chooser through whatever
// screens the keys reach, on a save changed in a few bytes. Any broken promise
// of the run (see support/whole_program_run.h) or a sanitizer report is a
// finding; a script that runs out ends the run cleanly.
//
// Input:
//   byte 0          which base save (BaseSaves(), modulo their number)
//   byte 1          below 128 the file keeps its length; from 128 on it is cut
//                   to end a few bytes past one of the base's anchors
//   byte 2          how many patches follow (modulo 33)
//   4 bytes each    a patch: an anchor of the base (modulo their number), a
//                   signed 16-bit distance from it (low byte first), the value
//   the rest        the key script: byte 0 and the next byte are an extended
//                   key with that scan code, any other byte an ordinary key
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "support/whole_program_run.h"

namespace {

using savedit::FilePos;
using savedit::KeyText;
using savedit::test::BaseSave;

constexpr std::size_t kPatchBytes = 4;
constexpr int kMostPatches = 32;

class Input {
 public:
  Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool Empty() const { return next_ == size_; }
  int Byte() { return Empty() ? 0 : data_[next_++]; }
  std::size_t Left() const { return size_ - next_; }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t next_ = 0;
};

constexpr int kCutFrom = 128;

FilePos Anchor(const BaseSave& base, int byte) {
  return base.anchors[static_cast<std::size_t>(byte) % base.anchors.size()];
}

// A save cut short right behind a structure: a tag, a record or a name that
// the file's end interrupts.
std::vector<std::uint8_t> CutSave(const BaseSave& base, Input& in) {
  std::vector<std::uint8_t> bytes = base.bytes;
  const int cut = in.Byte();
  if (cut < kCutFrom) return bytes;
  const std::size_t end = static_cast<std::size_t>(Anchor(base, cut - kCutFrom)) + cut % 8;
  if (end < bytes.size()) bytes.resize(end);
  return bytes;
}

std::vector<std::uint8_t> PatchedSave(const BaseSave& base, Input& in) {
  std::vector<std::uint8_t> bytes = CutSave(base, in);
  const int patches = in.Byte() % (kMostPatches + 1);
  for (int k = 0; k < patches && in.Left() >= kPatchBytes; ++k) {
    const FilePos anchor = Anchor(base, in.Byte());
    const int low = in.Byte();
    const auto distance = static_cast<std::int16_t>(low | (in.Byte() << 8));
    const int value = in.Byte();
    const std::int64_t p = std::int64_t{anchor} + distance;
    if (p >= 1 && p <= static_cast<std::int64_t>(bytes.size())) {
      bytes[static_cast<std::size_t>(p) - 1] = static_cast<std::uint8_t>(value);
    }
  }
  return bytes;
}

std::vector<KeyText> Script(Input& in) {
  std::vector<KeyText> keys;
  while (!in.Empty()) {
    const int byte = in.Byte();
    keys.push_back(byte == 0 ? savedit::ExtendedKey(in.Byte())
                             : KeyText(1, static_cast<char>(byte)));
  }
  return keys;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<BaseSave>& bases = savedit::test::BaseSaves();
  Input in(data, size);
  const BaseSave& base = bases[static_cast<std::size_t>(in.Byte()) % bases.size()];
  const std::vector<std::uint8_t> save = PatchedSave(base, in);
  const std::vector<KeyText> script = Script(in);
  const savedit::test::WholeProgramRun run = savedit::test::RunWholeProgram(save, script);
  if (run.faults.empty()) return 0;
  for (const std::string& fault : run.faults)
    std::fprintf(stderr, "whole program: %s\n", fault.c_str());
  std::abort();
}
