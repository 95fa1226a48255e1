// make_demo_saves <dir>: writes a demo game directory, <dir>/SAVEGAME/, with a
// few synthetic saves to try the editor on:
//   CAMPAIGN.SAV  a complete save: named cities with buildings and followers,
//                 the player "Arkan" with resources and a few known spells, and
//                 characters (among them "Balkoth") each carrying an artifact;
//   SKIRMISH.SAV  a second valid save, another player and two characters;
//   DAMAGED.SAV   a save without its LS_REG tag, which fails the structure check.
// The saves are the same on every run; the ones written before are replaced.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "save_builder/save_builder.h"

namespace {

using savedit::CharacterFields;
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

void AddCarriers(SaveBuilder& save, const std::vector<Carrier>& carriers) {
  FilePos name = kFirstCharacter;
  for (const Carrier& carrier : carriers) {
    save.Character(name, carrier.character);
    save.ArtifactEntry(name + kArtifactBehindName, carrier.artifactNumber, carrier.marked, 3);
    name += kCharacterSpacing;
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
  AddCarriers(save, {
                        {{"Balkoth", 115, 90, 5000}, 64, true},    // Balkoth's Scythe*
                        {{"Seraphine", 14, 32, 1800}, 55, false},  // Staff of Light*, Elf Mage
                        {{"Grimnar", 85, 48, 2600}, 19, true},     // Axe of Mauling*
                        {{"Thalia", 71, 41, 950}, 7, false},       // Bow of Quall*, Amazon
                        {{"Morgath", 1, 37, 3100}, 65, false},     // Soul Stealer*
                        {{"Ombra", 111, 55, 7200}, 86, true},      // Ring of Protection
                    });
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
  AddCarriers(save, {
                        {{"Brannoc", 43, 28, 400}, 80, false},  // Great Axe, Barbarian
                        {{"Ilse", 98, 22, 150}, 93, true},      // Aqua Ring, Storm Giant
                    });
  return save;
}

SaveBuilder Damaged() {
  return Campaign().Text(L::kRegPos, "LS_RE?");
}

int Usage() {
  std::fprintf(stderr, "usage: make_demo_saves <dir>\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 || argv[1][0] == '\0' || argv[1][0] == '-') return Usage();
  const std::filesystem::path saveDirectory = std::filesystem::path(argv[1]) / "SAVEGAME";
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
  std::printf("%zu saves written to %s\n", saves.size(), saveDirectory.c_str());
  return 0;
}
