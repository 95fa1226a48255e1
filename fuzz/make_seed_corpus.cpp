// Writes the seed corpus of the two fuzz targets: key decoder inputs with the
// sequences terminals send, and whole-program inputs whose keys walk into
// every editor and answer its save question. Run as
//   make_seed_corpus <corpus directory>
// to refresh fuzz/corpus/key_decoder and fuzz/corpus/whole_program.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

void Write(const std::filesystem::path& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

Bytes Text(const std::string& text) {
  return Bytes(text.begin(), text.end());
}

Bytes Join(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// Keys in the whole-program encoding: 0 and a scan code, or the character.
Bytes Down(int times = 1) {
  Bytes keys;
  for (int k = 0; k < times; ++k) keys.insert(keys.end(), {0, 80});
  return keys;
}
const Bytes kRight{0, 77};
const Bytes kPageDown{0, 81};
const Bytes kEnter{13};
const Bytes kEsc{27};

// Into the menu, down to an entry, and in.
Bytes Entry(int entry) {
  return Join({kEnter, Down(entry - 1), kEnter});
}

// Base save, cut (0: none), the patches and their count, then the keys.
Bytes Run(int base, int cut, const Bytes& patches, int patchCount, const Bytes& keys) {
  const auto byte = [](int v) { return static_cast<unsigned char>(v); };
  return Join({{byte(base), byte(cut), byte(patchCount)}, patches, keys});
}

void WholeProgramSeeds(const std::filesystem::path& dir) {
  const Bytes roland = Text("Roland");
  const std::vector<std::pair<std::string, Bytes>> scripts{
      {"map", Join({Entry(1), Text("Y"), kEnter, Down(7), kEnter})},
      {"cities", Join({Entry(2), kRight, Text("7"), kEnter, kPageDown, Text("SY"), kEsc, kEsc})},
      {"resources", Join({Entry(3), Text("1234"), kEnter, Text("Y"), Text("Q")})},
      {"unit", Join({Entry(4), roland, kEnter, kRight, Text("99"), kEnter, kEnter, Text("Y")})},
      {"artifacts", Join({Entry(5), roland, kEnter, kEnter, kRight, kEnter, Text("Y")})},
      {"spells", Join({Entry(6), Text(" A"), kPageDown, Text("DS"), Text("Y"), Text("X")})},
      {"new file", Join({Entry(7), kEnter, Down(7), kEnter})},
  };
  for (int base = 0; base < 5; ++base) {
    for (const auto& [name, keys] : scripts) {
      Write(dir / (std::to_string(base) + "-" + name), Run(base, 0, {}, 0, keys));
    }
  }
  // A city record's faith code and a tag's first letter changed.
  const Bytes patches{5, 48, 0, 8, 2, 0, 0, 'X'};
  Write(dir / "patched-cities", Run(0, 0, patches, 2, Join({Entry(2), Text("SY")})));
  // The complete save cut right behind LS_REG, and right behind its first city.
  Write(dir / "cut-after-reg", Run(0, 128 + 4 + 6 * 15, {}, 0, Entry(6)));
  Write(dir / "cut-in-cities", Run(0, 128 + 5, {}, 0, Entry(2)));
}

void KeyDecoderSeeds(const std::filesystem::path& dir) {
  const std::vector<std::pair<std::string, std::string>> inputs{
      {"arrows", "\x01\x1b[A\x1b[B\x1bOC\x1bOD"},
      {"pages", "\x03\x1b[5~\x1b[6~\x1b[5;5~\x1b[6^"},
      {"modifiers", "\x02\x1b[1;5A\x1b[1;2D\x1b[[A\x1bOP\x1b[24~"},
      {"alt and escape",
       "\x05\x1bx\x1b\x1b[A\x1b\x1b"
       "a\x1b"},
      {"keypad and utf8", "\x04\x1bOM\x1bOp\xc3\xa9\xe2\x95\x94z\r\x7f"},
      {"long", "\x06\x1b[111111111111111111111111111111111111A"},
  };
  for (const auto& [name, bytes] : inputs) Write(dir / name, Text(bytes));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_seed_corpus <corpus directory>\n");
    return 1;
  }
  const std::filesystem::path root = argv[1];
  std::filesystem::create_directories(root / "key_decoder");
  std::filesystem::create_directories(root / "whole_program");
  KeyDecoderSeeds(root / "key_decoder");
  WholeProgramSeeds(root / "whole_program");
  return 0;
}
