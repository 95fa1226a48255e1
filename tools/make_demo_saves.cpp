// make_demo_saves <dir>: writes a demo game directory, <dir>/SAVEGAME/, with a
// few synthetic saves to try the editor on:
//   CAMPAIGN.SAV  a complete save: named cities with buildings and followers,
//                 the player "Arkan" with resources and a few known spells, and
//                 characters (among them "Balkoth") each carrying an artifact;
//   SKIRMISH.SAV  a second valid save, another player and two characters;
//   DAMAGED.SAV   a save without its LS_REG tag, which fails the structure check.
// The saves are the same on every run; the ones written before are replaced.
//
// make_demo_saves --positions lists where the demo saves hold things, one
// "name position" a line, so that a test of the real program need not know
// the layout; make_demo_saves --position <name> prints one of them:
//   LS_SPR LS_USE LS_PLR LS_REG    the four tags (the map's cells end before LS_SPR)
//   player-name                    the player's name, which the resources and spells follow
//   ale fame gold crystals         the words of the resources
//   spell-byte.1 .. spell-byte.20  the spell block
//   city.<f>                       the city record of faith f = 1..8
//   building.<f>.<b>.level         building b of faith f, b = 1 Thieves Gulid, 2 Mage
//   building.<f>.<b>.training        Tower, 3 Barracks, 4 the faith's remaining record
//   <character>                    the name of a demo character ("Balkoth"), and its
//   <character>.class                unit record's fields and the artifact entry it
//   <character>.hit-points           carries; the characters differ between the saves,
//   <character>.experience           the rest of the layout is the same in all of them
//   <character>.artifact
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "save_builder/save_builder.h"

namespace {

using savedit::CharacterFields;
using savedit::CharacterLayout;
using savedit::CityFields;
using savedit::FilePos;
using savedit::SaveBuilder;
using L = savedit::StandardLayout;

// A character in the stretch between LS_SPR and LS_USE, and the artifact it
// carries, stored 150 positions behind its name.
struct Carrier {
  CharacterFields character;
  int artifactNumber;
  bool marked;
};

constexpr FilePos kFirstCharacter = 100001;
constexpr FilePos kCharacterSpacing = 3000;  // more than the artifact editor's 2000
constexpr FilePos kArtifactBehindName = 150;
constexpr int kSpellBytes = 20;

FilePos NameOfCarrier(std::size_t i) {
  return kFirstCharacter + kCharacterSpacing * static_cast<FilePos>(i);
}

const std::vector<Carrier>& CampaignCarriers() {
  static const std::vector<Carrier> carriers{
      {{"Balkoth", 115, 90, 5000}, 64, true},    // Balkoth's Scythe*
      {{"Seraphine", 14, 32, 1800}, 55, false},  // Staff of Light*, Elf Mage
      {{"Grimnar", 85, 48, 2600}, 19, true},     // Axe of Mauling*
      {{"Thalia", 71, 41, 950}, 7, false},       // Bow of Quall*, Amazon
      {{"Morgath", 1, 37, 3100}, 65, false},     // Soul Stealer*
      {{"Ombra", 111, 55, 7200}, 86, true},      // Ring of Protection
  };
  return carriers;
}

const std::vector<Carrier>& SkirmishCarriers() {
  static const std::vector<Carrier> carriers{
      {{"Brannoc", 43, 28, 400}, 80, false},  // Great Axe, Barbarian
      {{"Ilse", 98, 22, 150}, 93, true},      // Aqua Ring, Storm Giant
  };
  return carriers;
}

void AddCarriers(SaveBuilder& save, const std::vector<Carrier>& carriers) {
  for (std::size_t i = 0; i < carriers.size(); ++i) {
    const FilePos name = NameOfCarrier(i);
    save.Character(name, carriers[i].character);
    save.ArtifactEntry(name + kArtifactBehindName, carriers[i].artifactNumber, carriers[i].marked,
                       3);
  }
}

void AddCities(SaveBuilder& save, const std::vector<std::string>& names, int seed) {
  for (int f = 1; f <= 8; ++f) {
    CityFields city;
    city.name = names[f - 1];
    city.level = 1 + (f + seed) % 3;  // within the bounds of the editor's fields
    city.followers = {40 * f + seed, f % 4, (f + seed) % 3, f % 2, 1};
    save.City(L::City(f), f, city);
    for (int b = 1; b <= 3; ++b) save.Building(f, b, (f + b + seed) % 4, 25 * b * f);
  }
}

// Resource values and spell bytes are chosen so that no two neighbouring bytes
// before the player's name are letters or blanks: the name stays the first
// run of name characters behind LS_PLR.
SaveBuilder Campaign() {
  SaveBuilder save = SaveBuilder::Standard();
  AddCities(save,
            {"Lorien Vale", "Grimhold", "Highcrown", "Ravenmoor", "Emberforge", "Tidewater",
             "Stonehelm", "Skyreach"},
            0);
  const int resources[] = {250, 1200, 15000, 320};  // Ale, Fame, Gold, Crystals
  for (int k = 1; k <= 4; ++k) save.Resource(k, resources[k - 1]);
  // Air 1-4, Life 1-2, Order 1-2, Death 1 and Fire 1-2 are known.
  save.SpellByte(1, 0x0F).SpellByte(3, 0x30).SpellByte(6, 0x03);
  save.SpellByte(13, 0x10).SpellByte(18, 0x60);
  AddCarriers(save, CampaignCarriers());
  return save;
}

SaveBuilder Skirmish() {
  SaveBuilder save = SaveBuilder::Standard();
  AddCities(save,
            {"Elderglade", "Duskmire", "Lawgate", "Wildspire", "Cinderhold", "Coralreach",
             "Deepdelve", "Galeholm"},
            2);
  save.PlayerName(L::kAnchor, "Velia");
  const int resources[] = {40, 300, 2500, 75};
  for (int k = 1; k <= 4; ++k) save.Resource(k, resources[k - 1]);
  save.SpellByte(8, 0x50);  // Water 1 and 3
  AddCarriers(save, SkirmishCarriers());
  return save;
}

SaveBuilder Damaged() {
  return Campaign().Text(L::kRegPos, "LS_RE?");
}

struct Position {
  std::string name;
  FilePos position;
};

std::vector<Position> Positions() {
  std::vector<Position> list{{"LS_SPR", L::kSprPos},
                             {"LS_USE", L::kUsePos},
                             {"LS_PLR", L::kPlrPos},
                             {"LS_REG", L::kRegPos},
                             {"player-name", L::kAnchor}};
  const char* const resources[] = {"ale", "fame", "gold", "crystals"};
  for (int k = 1; k <= 4; ++k) list.push_back({resources[k - 1], L::Resource(k)});
  for (int k = 1; k <= kSpellBytes; ++k)
    list.push_back({"spell-byte." + std::to_string(k), L::SpellByte(k)});
  for (int f = 1; f <= 8; ++f) {
    list.push_back({"city." + std::to_string(f), L::City(f)});
    for (int b = 1; b <= 4; ++b) {
      const std::string building = "building." + std::to_string(f) + "." + std::to_string(b);
      list.push_back({building + ".level", L::BuildingLevel(f, b)});
      list.push_back({building + ".training", L::BuildingTraining(f, b)});
    }
  }
  for (const auto* carriers : {&CampaignCarriers(), &SkirmishCarriers()}) {
    for (std::size_t i = 0; i < carriers->size(); ++i) {
      const std::string& name = (*carriers)[i].character.name;
      const FilePos at = NameOfCarrier(i);
      list.push_back({name, at});
      list.push_back({name + ".class", CharacterLayout::ClassCode(at)});
      list.push_back({name + ".hit-points", CharacterLayout::HitPoints(at)});
      list.push_back({name + ".experience", CharacterLayout::Experience(at)});
      list.push_back({name + ".artifact", at + kArtifactBehindName});
    }
  }
  return list;
}

int PrintPositions(std::string_view only) {
  bool found = false;
  for (const Position& entry : Positions()) {
    if (only.empty()) {
      std::printf("%s %ld\n", entry.name.c_str(), static_cast<long>(entry.position));
    } else if (entry.name == only) {
      std::printf("%ld\n", static_cast<long>(entry.position));
      found = true;
    }
  }
  if (only.empty() || found) return 0;
  std::fprintf(stderr, "make_demo_saves: no position '%.*s' (--positions lists them)\n",
               static_cast<int>(only.size()), only.data());
  return 2;
}

int WriteDemo(const std::filesystem::path& directory) {
  const std::filesystem::path saveDirectory = directory / "SAVEGAME";
  const std::vector<std::pair<std::string, SaveBuilder (*)()>> saves{
      {"CAMPAIGN.SAV", Campaign}, {"SKIRMISH.SAV", Skirmish}, {"DAMAGED.SAV", Damaged}};
  try {
    std::filesystem::create_directories(saveDirectory);
    for (const auto& [name, build] : saves) std::filesystem::remove(saveDirectory / name);
    for (const auto& [name, build] : saves) build().WriteTo(saveDirectory.string(), name);
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "make_demo_saves: %s\n", failure.what());
    return 1;
  }
  std::printf("%zu saves written to %s\n", saves.size(), saveDirectory.string().c_str());
  return 0;
}

int Usage() {
  std::fprintf(stderr,
               "usage: make_demo_saves <dir>\n"
               "       make_demo_saves --positions\n"
               "       make_demo_saves --position <name>\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string_view first = argc > 1 ? argv[1] : "";
  if (argc == 2 && first == "--positions") return PrintPositions("");
  if (argc == 3 && first == "--position" && argv[2][0] != '\0') return PrintPositions(argv[2]);
  if (argc != 2 || first.empty() || first[0] == '-') return Usage();
  return WriteDemo(first);
}
