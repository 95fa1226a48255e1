// Builds synthetic save files with every structure the program relies on
// placed where a test (or the demo) wants it. SaveBuilder::Standard() gives a complete save
// whose structures stand at the positions of StandardLayout; tests then change
// single bytes, add characters, or start from an empty file of a length.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "savefile/save_file.h"

namespace savedit {

// Where Standard() puts things. Faith f = 1..8 as the catalogs number them.
struct StandardLayout {
  static constexpr FilePos kLength = 250000;
  static constexpr FilePos kSprPos = 70001;  // map at 4465 .. 70000
  static constexpr FilePos kUsePos = 220001;
  static constexpr FilePos kPlrPos = 230001;
  static constexpr FilePos kRegPos = 240001;
  static constexpr FilePos kFirstCity = 200001;
  static constexpr FilePos kCitySpacing = 800;
  static constexpr FilePos kFirstBuilding = 210001;
  static constexpr FilePos kBuildingSpacing = 112;
  static constexpr FilePos kAnchor = 230401;  // the player's name
  static constexpr const char* kPlayerName = "Arkan";

  static FilePos City(int f) { return kFirstCity + kCitySpacing * (f - 1); }
  // The n-th building record in file order, n = 1..32; faith f holds records
  // 4f - 3 .. 4f: Thieves Gulid, Mage Tower, the remaining one, Barracks.
  static FilePos BuildingRecord(int n) { return kFirstBuilding + kBuildingSpacing * (n - 1); }
  // b = 1 Thieves Gulid, 2 Mage Tower, 3 Barracks, 4 the remaining record.
  static FilePos BuildingLevel(int f, int b);
  static FilePos BuildingTraining(int f, int b);
  static FilePos Resource(int k) { return kAnchor - 103 + 12 * (k - 1); }
  static FilePos SpellByte(int k) { return kAnchor - 41 + k; }
};

// Where Character() puts a unit's fields, counted from the name at n.
struct CharacterLayout {
  static FilePos ClassCode(FilePos n) { return n - 52; }
  static FilePos HitPoints(FilePos n) { return n - 48; }
  static FilePos Experience(FilePos n) { return n - 35; }
};

struct CityFields {
  std::string name = "City";
  int level = 1;
  std::vector<int> buildingLevels{1, 1, 1};    // Thieves Gulid, Mage Tower, Barracks
  std::vector<int> buildingTraining{0, 0, 0};  // 16-bit words
  std::vector<int> followers{0, 0, 0, 0, 0};   // slot 1 is a word, 2..5 bytes
};

struct CharacterFields {
  std::string name;
  int classCode = 15;
  int hitPoints = 20;
  int experience = 0;  // a 16-bit word
};

class SaveBuilder {
 public:
  explicit SaveBuilder(FilePos length = StandardLayout::kLength);
  // A complete save: the four tags, eight cities, 32 building records, the
  // player's name with its signature, resources and spells all zero.
  static SaveBuilder Standard();

  SaveBuilder& Byte(FilePos p, int v);
  SaveBuilder& Word(FilePos p, int v);
  SaveBuilder& Text(FilePos p, std::string_view text);
  SaveBuilder& Fill(FilePos from, FilePos to, int v);

  // A city record of faith code f - 1 at C, in the form the scan takes.
  SaveBuilder& City(FilePos c, int f, const CityFields& fields = {});
  // A building record at p: faith code f - 1, its level, its training word at
  // p + 81 (where the next record 112 positions on puts it).
  SaveBuilder& BuildingRecord(FilePos p, int f, int level, int training);
  // Level and training of a Standard() building b = 1..3 of faith f.
  SaveBuilder& Building(int f, int b, int level, int training);
  // The name (and its zero byte) at n, the unit record in front of it.
  SaveBuilder& Character(FilePos n, const CharacterFields& fields);
  // The player's name at anchor with its four signature bytes around it.
  SaveBuilder& PlayerName(FilePos anchor, std::string_view name, bool signature = true);
  // Value k = 1..4 (Ale, Fame, Gold, Crystals) of the Standard() block.
  SaveBuilder& Resource(int k, int value);
  SaveBuilder& SpellByte(int k, int value);
  // An artifact entry of artifact number (1..95) at p: marked with 128 at
  // p + 18, or unmarked with the byte at p + 8.
  SaveBuilder& ArtifactEntry(FilePos p, int artifactNumber, bool marked, int byteAt8 = 1);

  int At(FilePos p) const;
  const std::vector<std::uint8_t>& Bytes() const { return bytes_; }
  // Writes the bytes to dir/name and returns the path.
  std::string WriteTo(const std::string& dir, const std::string& name) const;

 private:
  std::vector<std::uint8_t> bytes_;
};

}  // namespace savedit
