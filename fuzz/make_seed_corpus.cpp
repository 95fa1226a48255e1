// Writes the seed corpus of the two fuzz targets: key reader inputs with the
// sequences terminals send, and whole-program inputs whose keys walk into
// every editor and answer its save question, over directories of several
// files, with file operations failing and another program at work. Run as
//   make_seed_corpus <corpus directory>
// and merge what it writes into fuzz/corpus/key_reader and
// fuzz/corpus/whole_program (see the README's Reliability section).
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

unsigned char Byte(int v) {
  return static_cast<unsigned char>(v);
}

// Keys in the whole-program encoding: 0 and a scan code, or the character.
Bytes Down(int times = 1) {
  Bytes keys;
  for (int k = 0; k < times; ++k) keys.insert(keys.end(), {0, 80});
  return keys;
}
const Bytes kUp{0, 72};
const Bytes kRight{0, 77};
const Bytes kLeft{0, 75};
const Bytes kPageDown{0, 81};
const Bytes kEnter{13};
const Bytes kEsc{27};
const Bytes kAnyKey{' '};

// Into the menu, down to an entry, and in.
Bytes Entry(int entry) {
  return Join({kEnter, Down(entry - 1), kEnter});
}

// One whole-program input, its parts in the order the target reads them.
struct Run {
  int where = 0;  // the save directory's form, the current directory's << 3
  int save = 0;   // the base save, its name << 3
  int cut = 0;    // 0: none
  std::vector<Bytes> patches;
  std::vector<int> otherFiles;  // kind | name << 3; 0 for an undescribed one
  std::vector<Bytes> faults;    // operation, error, call
  std::vector<Bytes> changes;   // key, kind | file << 2, anchor, distance (2), value
  Bytes keys;

  Bytes Encoded() const {
    Bytes all{Byte(where), Byte(save), Byte(cut), Byte(static_cast<int>(patches.size()))};
    for (const Bytes& patch : patches) all.insert(all.end(), patch.begin(), patch.end());
    all.push_back(Byte(static_cast<int>(otherFiles.size())));
    for (std::size_t k = 0; k < otherFiles.size() && k < 4; ++k) all.push_back(Byte(otherFiles[k]));
    all.push_back(Byte(static_cast<int>(faults.size())));
    for (const Bytes& fault : faults) all.insert(all.end(), fault.begin(), fault.end());
    all.push_back(Byte(static_cast<int>(changes.size())));
    for (const Bytes& change : changes) all.insert(all.end(), change.begin(), change.end());
    all.insert(all.end(), keys.begin(), keys.end());
    return all;
  }
};

// The operations and errors as the target numbers them.
constexpr int kOpen = 0, kStatus = 1, kRead = 2, kWrite = 3, kSync = 4;
constexpr int kEacces = 0, kEio = 1, kEnospc = 2, kEintr = 3, kErofs = 4;

// A save directory's form, the base saves and their anchors as the target
// numbers them: those of the complete save, then two of the save at the edges.
constexpr int kTwoOtherCases = 2;
constexpr int kFaithCodesOutOfRange = 3, kAtTheEdges = 4;
constexpr int kUse = 2, kCity1 = 5, kCity5 = 6, kBuilding1 = 7, kBuilding17 = 8, kPlayerName = 11;
constexpr int kEntryBehindRoland = 14;  // an unmarked entry of the second artifact
constexpr int kZzAtTheEdges = 6, kBeforeLsRegAtTheEdges = 7;

// The bytes of the chooser's first two artifacts (Amulet of Chance, number 88,
// and Amulet of Control, number 42): 160 and the number.
constexpr int kFirstArtifactByte = 248, kSecondArtifactByte = 202;

// A patch: the byte at distance from an anchor of the base becomes value.
Bytes Patch(int anchor, int distance, int value) {
  return {Byte(anchor), Byte(distance), Byte(distance >> 8), Byte(value)};
}

// The bytes of a text from distance on.
void PatchText(std::vector<Bytes>& patches, int anchor, int distance, const std::string& text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    patches.push_back(Patch(anchor, distance + static_cast<int>(i), text[i]));
  }
}

// A building record as the scan recognises it: 68, then 0, with a 2 seven before.
void PatchBuildingRecord(std::vector<Bytes>& patches, int anchor, int distance) {
  patches.push_back(Patch(anchor, distance, 68));
  patches.push_back(Patch(anchor, distance + 1, 0));
  patches.push_back(Patch(anchor, distance - 7, 2));
}

// Inputs that a mutation rarely makes: a character typed whole, entries and
// records laid out just so, a file cut right behind its tags.
void CornerSeeds(const std::filesystem::path& dir) {
  const auto write = [&dir](const std::string& name, const Run& run) {
    Write(dir / name, run.Encoded());
  };
  const auto typed = [](const std::string& name) { return Join({Text(name), kEnter}); };

  // With no save listed (two directories named SAVEGAME in other cases, so
  // neither is taken) the menu has no file to edit, and ESC lists again.
  write("nothing to open", {.where = kTwoOtherCases,
                            .keys = Join({kAnyKey, kEnter, kAnyKey, kEsc, kAnyKey, Text("Q")})});
  // Balkoth keeps his own class code; a class code no table holds is no character.
  write("Balkoth saved", {.keys = Join({Entry(4), typed("Balkoth"), kEnter, Text("Y")})});
  write("not a character",
        {.save = kFaithCodesOutOfRange, .keys = Join({Entry(4), typed("Strange"), kAnyKey})});

  // The second artifact's entry behind Roland spoilt by its eighth byte, then
  // candidates with no eighth byte, with a stray byte, and two good ones.
  std::vector<Bytes> entries{Patch(kEntryBehindRoland, 8, 255)};
  for (const int at : {200, 400, 600, 800})
    entries.push_back(Patch(kEntryBehindRoland, at, kSecondArtifactByte));
  for (const int at : {408, 608, 808}) entries.push_back(Patch(kEntryBehindRoland, at, 1));
  entries.push_back(Patch(kEntryBehindRoland, 403, 7));
  write("artifact entries",
        {.patches = entries, .keys = Join({Entry(5), typed("Roland"), Down(), kEnter, kAnyKey})});
  // The first artifact's byte a byte before LS_REG, its entry cut by the file's end.
  write("artifact at the end",
        {.save = kAtTheEdges,
         .patches = {Patch(kBeforeLsRegAtTheEdges, 9, kFirstArtifactByte)},
         .keys = Join({Entry(5), typed(std::string(20, 'Q')), kEnter, kAnyKey})});

  // The player's signature spoilt before Arkan, and after Zz, whose next name
  // stands so near the end that its signature would lie past it.
  const Bytes declined = Join({Entry(3), Text("NN"), kAnyKey});
  write("signature spoilt before", {.patches = {Patch(kPlayerName, -280, 1)}, .keys = declined});
  write("signature spoilt after",
        {.save = kAtTheEdges, .patches = {Patch(kZzAtTheEdges, 39, 0)}, .keys = declined});

  // A ninth city record, a building record too near the one before, a 33rd,
  // and a city name without its zero.
  std::vector<Bytes> crowded{Patch(kCity5, 3200, 252), Patch(kCity5, 3964, 4)};
  PatchBuildingRecord(crowded, kBuilding1, 50);
  PatchBuildingRecord(crowded, kBuilding17, 1792);
  PatchText(crowded, kCity1, 9, std::string(15, 'x'));
  write("crowded records", {.patches = crowded, .keys = Join({Entry(2), kEsc})});

  // The file cut right behind LS_PLR and LS_REG, which follow LS_USE at once,
  // before the chooser's first key; the last building record moved so near
  // the end that its level, its training word, or its training word's high
  // byte lies past it.
  const std::string tags = "LS_USELS_PLRLS_REG";
  for (const int before : {2, 30, 64}) {
    std::vector<Bytes> patches;
    PatchText(patches, kUse, 6, tags.substr(6));
    patches.push_back(Patch(kBuilding17, 1680, 0));
    PatchBuildingRecord(patches, kUse, -before);
    Bytes keys = Join({Entry(2), kAnyKey});
    // A name that runs on past the end of the file, then one that ends with it.
    if (before == 30) {
      keys = Join({keys, Down(2), kEnter, typed(tags + "QQ"), kAnyKey, kEnter, typed(tags)});
    }
    write("last building record " + std::to_string(before) + " before LS_USE",
          {.patches = patches,
           .changes = {{0, 1, kUse, Byte(static_cast<int>(tags.size()) - 1), 0, 0}},
           .keys = keys});
  }
}

void WholeProgramSeeds(const std::filesystem::path& dir) {
  const Bytes roland = Text("Roland");
  // Ale 1234 saved: key 9 is the "Y".
  const Bytes resources = Join({Entry(3), Text("1234"), kEnter, Text("Y")});
  const std::vector<std::pair<std::string, Bytes>> scripts{
      {"map", Join({Entry(1), Text("Y"), kAnyKey, Down(7), kEnter})},
      {"cities", Join({Entry(2), kRight, Text("7"), kEnter, kPageDown, Text("SY"), kEsc, kEsc})},
      {"resources", Join({resources, Text("Q")})},
      {"unit", Join({Entry(4), roland, kEnter, kRight, Text("99"), kEnter, kEnter, Text("Y")})},
      {"artifacts", Join({Entry(5), roland, kEnter, kEnter, kRight, kEnter, Text("Y")})},
      {"spells", Join({Entry(6), Text(" A"), kPageDown, Text("DS"), Text("Y"), Text("X")})},
      {"new file", Join({Entry(7), kEnter, Down(7), kEnter})},
  };
  const auto write = [&dir](const std::string& name, const Run& run) {
    Write(dir / name, run.Encoded());
  };
  for (int base = 0; base < 5; ++base) {
    for (const auto& [name, keys] : scripts) {
      write(std::to_string(base) + "-" + name, {.save = base, .keys = keys});
    }
  }
  // A city record's faith code and a tag's first letter changed.
  write("patched cities",
        {.patches = {{5, 48, 0, 8}, {2, 0, 0, 'X'}}, .keys = Join({Entry(2), Text("SY")})});
  // The complete save cut right behind LS_REG, and right behind its first city.
  write("cut after LS_REG", {.cut = 128 + 4 + 6 * 15, .keys = Entry(6)});
  write("cut in the cities", {.cut = 128 + 5, .keys = Entry(2)});

  // Several files: one empty, one too short, one whole, a directory; the
  // chooser moves over them, opens the short one, then the save.
  write("several files", {.otherFiles = {0 | 2 << 3, 2 | 4 << 3, 3 | 5 << 3, 4 | 3 << 3},
                          .keys = Join({Down(), kRight, kLeft, kUp, Down(2), kEnter, kAnyKey,
                                        Down(3), kEnter, Down(6), kEnter, kEsc})});
  std::vector<int> forty(40, 0);
  for (int k = 0; k < 4; ++k) forty[k] = (k + 1) << 3;
  write("forty files", {.otherFiles = forty,
                        .keys = Join({kRight, kRight, Down(3), kLeft, kEnter, kAnyKey, kEsc})});
  write("names to shorten", {.save = 8 << 3,
                             .otherFiles = {1 | 13 << 3, 1 | 9 << 3, 1 | 10 << 3, 1 | 12 << 3},
                             .keys = Join({Down(), kEnter, kAnyKey, kUp, kEnter})});
  for (int form = 1; form < 5; ++form) {
    write("save directory form " + std::to_string(form),
          {.where = form, .keys = Join({kEnter, kAnyKey, Down(2), kEnter, kEsc})});
  }
  write("root directory", {.where = 1 << 3, .keys = Join({Entry(3), kEsc, Down(4), kEnter, kEsc})});
  write("long directory",
        {.where = 2 << 3, .keys = Join({Entry(1), Text("Y"), kAnyKey, Down(2), kEnter, kEsc})});

  // File faults: each operation, at the call that matters for a resource save.
  const std::vector<std::pair<std::string, Bytes>> faults{
      {"open fails", {kOpen, kEacces, 0}},       {"status fails", {kStatus, kEio, 1}},
      {"refresh fails", {kRead, kEio, 1}},       {"comparing fails", {kRead, kEio, 2}},
      {"write fails", {kWrite, kEnospc, 2}},     {"sync fails", {kSync, kErofs, 0}},
      {"write interrupted", {kWrite, kEintr, 0}}};
  for (const auto& [name, fault] : faults) {
    write(name, {.faults = {fault}, .keys = Join({resources, kAnyKey, Down(5), kEnter})});
  }
  write("map write fails", {.faults = {{kWrite, kEio, 200}},
                            .keys = Join({Entry(1), Text("Y"), kAnyKey, Down(7), kEnter})});

  // Another program at work: a byte changed, the file cut, the file removed,
  // each just before the "Y" of a resource save, and the save removed
  // before the chooser's first key.
  for (int kind = 0; kind < 3; ++kind) {
    write("changed meanwhile " + std::to_string(kind),
          {.changes = {{9, Byte(kind), 9, 0, 0, 7}}, .keys = Join({resources, kAnyKey, kEsc})});
  }
  write("removed before opening",
        {.changes = {{0, 2, 0, 0, 0, 0}}, .keys = Join({kEnter, kAnyKey, kEsc})});
  CornerSeeds(dir);
}

void KeyReaderSeeds(const std::filesystem::path& dir) {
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
  // Scripts of what a terminal sends (the first byte 0x80 and above), without
  // and with pauses before and inside its sequences.
  Write(dir / "script", {0x80, 0x00, 0x41, 0x01, 0x00, 0x02, 0x03, 0x03, 0x00, 0x03, 0x01, 0x02,
                         0x85, 0x01, 0x07, 0x00, 0x06, 0x00, 0x05, 0x58, 0x04, 0x00, 0x2b});
  Write(dir / "script with pauses",
        {0x80, 0xa2, 0x00, 0x2a, 0x07, 0x26, 0x01, 0x18, 0x41, 0x89, 0x02, 0xa3,
         0x00, 0x04, 0x01, 0x0b, 0x02, 0x80, 0x3c, 0x47, 0x00, 0x04, 0x01, 0x01});
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_seed_corpus <corpus directory>\n");
    return 1;
  }
  const std::filesystem::path root = argv[1];
  std::filesystem::create_directories(root / "key_reader");
  std::filesystem::create_directories(root / "whole_program");
  KeyReaderSeeds(root / "key_reader");
  WholeProgramSeeds(root / "whole_program");
  return 0;
}
