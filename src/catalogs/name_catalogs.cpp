/*
 * Serves the names and codes of faiths, spells, unit classes and artifacts, looked up by 1-based
 * number. The literal tables are copied once into a single Catalogs object, with the artifacts
 * sorted by name and their numbers moved along with them. The lookups check their indices, go
 * through Tables() and read that object, which never changes after it is built. An index out of
 * range gives an empty name or the code -1, so callers need no check of their own before asking.
 */
#include "catalogs/name_catalogs.h"

#include <array>
#include <utility>

namespace savedit {

namespace {

using SpellColumn = std::array<const char*, kSpellRows>;

// The order here is the faith index of kClasses too: the two tables are joined by position alone,
// so reordering one without the other would give a faith another's classes.
constexpr std::array<const char*, kFaiths> kFaithNames{"Life", "Death", "Order", "Chaos",
                                                       "Fire", "Water", "Earth", "Air"};
// The same eight faiths in a second order, which indexes kSpellNames. A faith number of one order
// must not be used in the other: 1 is Life for FaithName and ClassName, but Air for SpellFaithName
// and SpellName.
constexpr std::array<const char*, kFaiths> kSpellFaithNames{"Air",   "Life",  "Order", "Water",
                                                            "Earth", "Death", "Chaos", "Fire"};

// In SpellFaithName order; "Error" fills a row for which a faith has no spell.
constexpr std::array<SpellColumn, kFaiths> kSpellNames{{
    {"Head Wind",
     "Lightning",
     "Poison Cloud",
     "Cone of Cold",
     "Stun",
     "Chain Lighning",
     "Swiftness",
     "Essence of the Wind",
     "Guardian Wind",
     "Cloud of War",
     "Lightning Charge",
     "Wind Walk",
     "Wind Mills",
     "Sand Storm",
     "Ice",
     "Teleport Artifact",
     "Dispell Magic",
     "Ether Gauze",
     "Seer",
     "Detect Earth",
     "Error"},
    {"Spirit Arrow",
     "Bless",
     "Turn Undead",
     "Ray of Hope",
     "Protect",
     "Cure Wounds",
     "Blessing",
     "Heal",
     "Regeneration",
     "Holy Visit",
     "Commune with Nature",
     "Holy Enchantment",
     "Sanctuary",
     "Invigorate",
     "Create Plain",
     "Purify Wounds",
     "Teleport Artifact",
     "Dispell Magic",
     "Detect Death",
     "Ressurection",
     "Error"},
    {"Righteous Bolt",
     "Righteous Cause",
     "Justice",
     "Summon Spirit Warrior",
     "Possession",
     "Leadership",
     "Protection",
     "Reflection Shield",
     "Heroic Demise",
     "Crusade",
     "Falcon's Eye",
     "Foreced March",
     "Inspire",
     "Watch Tower",
     "Survey",
     "First Aid",
     "Teleport Artifact",
     "Dispell Magic",
     "Detect Chaos",
     "Seer",
     "Error"},
    {"Ice Bolt",      "Blood Lust",    "Rust",           "Freeze",
     "Light Rain",    "Quick Silver",  "Heal Self",      "Steam Cloud",
     "Gift of Life",  "Guardian Wave", "Riptide",        "Whisper of the Waves",
     "Fog",           "Make Land",     "Healing Waters", "Teleport Artifact",
     "Cleans Wounds", "Dispell Magic", "Detect Fire",    "Seer",
     "Error"},
    {"Rock Sling",    "Earthbind",         "Slow",        "Entanglement",  "Sand of Sleep",
     "Turn to Stone", "Stone Hands",       "Stone Skin",  "Create Rocks",  "Earth Meld",
     "Trailblaze",    "Ranger's Vision",   "Detect Cave", "Gold Rush",     "Clay Earth",
     "Earthquake",    "Teleport Artifact", "Poultice",    "Dispell Magic", "Detect Chaos",
     "Error"},
    {"Curse",
     "Balkoth's Word",
     "Primal Fear",
     "Golgotha's Gift",
     "Decay",
     "Dark Shadow",
     "Lost Soul",
     "Unholy Word",
     "Visage of Horror",
     "Embrace of Golgotha",
     "Walk Among Us",
     "Funeral March",
     "Raise Skeleton",
     "Spawn Cave",
     "Locust",
     "Pestilence",
     "Raise Shade",
     "Dispell Magic",
     "Detect Life",
     "Purge Wound",
     "Teleport Artifact"},
    {"Blind Rage",    "Wheel of Fortune", "Hand of Fate",    "Blades of Fury",
     "Confusion",     "Vortex",           "Polymorph Other", "Crash",
     "Blink",         "Shimmering Veil",  "Polymorph Self",  "Minor Fate",
     "Invoke Fate",   "Wanderlust",       "Winds of Change", "Teleport Artifact",
     "Dispell Magic", "Tourniquet",       "Detect Order",    "Reincarnation",
     "Error"},
    {"Flame Dart",    "Fury Fire",        "Heat Metal",        "Fire Storm",    "Fire Ball",
     "Flame Arrow",   "Inferno",          "Immolation",        "Frenzy",        "Flame Sword",
     "Heat Shield",   "Burning Skin",     "Wildfire",          "Fireworks",     "Lava Flow",
     "Meteor Shower", "Cauterize Wounds", "Teleport Artifact", "Dispell Magic", "Error",
     "Error"},
}};

// A name does not identify a class, since "Mage Lord" stands under all eight faiths with a
// different code each time. The codes follow no formula from faith and rank either: ranks 4 to 6
// of Life are 27, 116 and 26. So each code is written beside its name.
struct UnitClass {
  const char* name;
  // 0 is a real code (Dark Elf Mage), which is why ClassCode answers -1, not 0, when there is no
  // class.
  int code;
};

// In FaithName order, class ranks 1 to 6: three plain classes, three lords.
constexpr std::array<std::array<UnitClass, kClassRanks>, kFaiths> kClasses{{
    {{{"Elf Mage", 14},
      {"Elf Warrior", 15},
      {"Elf Thief", 16},
      {"Mage Lord", 27},
      {"Warrior Lord", 116},
      {"Thief Lord", 26}}},
    {{{"Dark Elf Mage", 0},
      {"Dark Elf Paladin", 1},
      {"Dark Elf Thief", 2},
      {"Mage Lord", 13},
      {"Warrior Lord", 11},
      {"Thief Lord", 12}}},
    {{{"Human Mage", 28},
      {"Human Warrior", 29},
      {"Human Thief", 30},
      {"Mage Lord", 41},
      {"Warrior Lord", 39},
      {"Thief Lord", 40}}},
    {{{"Barbarian Mage", 42},
      {"Barbarian Warrior", 43},
      {"Barbarian Thief", 44},
      {"Mage Lord", 53},
      {"Warrior Lord", 54},
      {"Thief Lord", 55}}},
    {{{"Fire Giant Mage", 56},
      {"Fire Giant Warrior", 57},
      {"Dwarf Thief", 58},
      {"Mage Lord", 67},
      {"Warrior Lord", 68},
      {"Thief Lord", 69}}},
    {{{"Amazon Mage", 70},
      {"Amazon Warrior", 71},
      {"Amazon Thief", 72},
      {"Mage Lord", 81},
      {"Warrior Lord", 82},
      {"Thief Lord", 83}}},
    {{{"Gnome Mage", 84},
      {"Dwarf Warrior", 85},
      {"Halfling Thief", 86},
      {"Mage Lord", 95},
      {"Earth Lord Warrior", 96},
      {"Thief Lord", 97}}},
    {{{"Storm Giant Mage", 98},
      {"Storm Giant Warrior", 99},
      {"Fairy Thief", 100},
      {"Mage Lord", 109},
      {"Warrior Lord", 110},
      {"Thief Lord", 111}}},
}};

// By artifact number 1 to 95; a name ending in "*" is a greater artifact.
constexpr std::array<const char*, kArtifacts> kArtifactsByNumber{
    "Thunderblade*",
    "Feather Chain Mail",
    "Kapelke's Ring",
    "Staff of Asphyxiation*",
    "Ring of Four Winds",
    "Eyes of the Hawk",
    "Bow of Quall*",
    "Pixie Dust",
    "Aramoug's Amulet",
    "Sword of Flames*",
    "Ring of Brimstone",
    "Dragonscale Armor",
    "Staff of Incineration*",
    "Eternal Flame",
    "Ring of Embers",
    "Spitfire*",
    "Ring of Dancing Flame",
    "Borchert's Torch",
    "Axe of Mauling*",
    "Crystal Ring",
    "Obsidian Plate",
    "Gordar's Staff",
    "Stone Ring",
    "Crystalmight",
    "Bow of Balladine*",
    "Ring of Entanglment",
    "Luckstone",
    "Tidalblade*",
    "Coral Shield",
    "Sharktooth",
    "Staff of Drowning*",
    "Rocca's Chalice",
    "Ring of Elements",
    "Blowgun of the*",
    "Ring of Shelter",
    "Amulet of Persuasion",
    "Guardian*",
    "Armor of Inspiration",
    "Shield of Righteousness",
    "Staff of Enlightenment",
    "Ring of Productivity*",
    "Amulet of Control",
    "Crossbow of Balance*",
    "Ring of Coincidence",
    "Amulet of Order",
    "Axe of Chaos*",
    "Amulet of Indecision",
    "Helm of Asymmetry",
    "Polymorph Self*",
    "Amulet of Illusion",
    "Ring of Anything",
    "Amulet of Fate*",
    "Ring of Mazes",
    "Chakram of Entropy",
    "Staff of Light*",
    "Elven Chainmail",
    "Ring of Healing",
    "Resurrection Staff*",
    "Chalice of Life",
    "Ring of Arcana",
    "Bow of Bakal*",
    "Ring of Redemption",
    "Amulet of Revelation",
    "Balkoth's Scythe*",
    "Soul Stealer*",
    "Ebony Plate of the Void",
    "Ring of Leeches",
    "Staff of Animation*",
    "Ring of Azz'taroth",
    "Lich Cloak",
    "Life Stealing Blade*",
    "Amulet of Poison",
    "Ashes of Infestation",
    "Stormbreaker",
    "Burning Blade",
    "Swift Axe",
    "Ice Sword",
    "Sword of Quality",
    "Peace Maker",
    "Great Axe",
    "Darkblade",
    "Cloudstaff",
    "Flameshaft",
    "Goldenrod",
    "Waterstaff",
    "Ring of Protection",
    "Healthbringer",
    "Amulet of Chance",
    "Shadowstaff",
    "Faerie Ring",
    "Flint Ring",
    "Reed Bow",
    "Aqua Ring",
    "Amulet of Defence",
    "Ring of Marksmanship",
};

// Indexed from 0, while the public lookups count from 1. The artifactName and artifactCode arrays
// run in parallel: cell k of both describes the same artifact, and whatever moves one must move
// the other.
struct Catalogs {
  std::array<std::string, kFaiths> faithName;
  std::array<std::string, kFaiths> spellFaithName;
  std::array<std::array<std::string, kSpellRows>, kFaiths> spellName;
  std::array<std::array<std::string, kClassRanks>, kFaiths> className;
  std::array<std::array<int, kClassRanks>, kFaiths> classCode{};
  // Sized by kArtifactCells, not kArtifacts as the codes are, because the last cell holds a blank
  // entry that has no code.
  std::array<std::string, kArtifactCells> artifactName;
  std::array<int, kArtifacts> artifactCode{};
};

// The lookups return references, so the answer for a bad index must be an object that outlives the
// call. As it has the same type as the table entries, the conditional expressions yield a
// reference to it and make no temporary.
const std::string kNoName;

// Both ends count as inside. Refusing 0 and negative numbers matters because the callers subtract
// 1 and use the result as an array index.
bool Inside(int index, int count) {
  return index >= 1 && index <= count;
}

// Byte by byte as unsigned character codes; a name that begins another comes first.
bool NameAfter(const std::string& a, const std::string& b) {
  for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
    // Plain char may be signed, which would put bytes from 128 up before the letters; the casts
    // make the order the same on every platform.
    const auto x = static_cast<unsigned char>(a[i]);
    const auto y = static_cast<unsigned char>(b[i]);
    // The first difference decides: "Amulet of Chance" and "Amulet of Control" part at offset 11,
    // where 'h' (104) is less than 'o' (111), so Chance comes first.
    if (x != y) return x > y;
  }
  return a.size() > b.size();
}

// Bubble sort, ascending: pass i carries the largest name left to cell kArtifacts - i, so each
// pass can stop one pair earlier. The blank last cell is never compared; by its leading spaces it
// would otherwise sort to the front.
void SortArtifacts(Catalogs& tables) {
  for (int i = 1; i <= kArtifacts - 1; ++i) {
    for (int j = 1; j <= kArtifacts - i; ++j) {
      if (NameAfter(tables.artifactName[j - 1], tables.artifactName[j])) {
        std::swap(tables.artifactName[j - 1], tables.artifactName[j]);
        // Without this swap a name would keep its new place but show another artifact's number.
        // After the sort cell 0 holds "Amulet of Chance" with 88, its place in kArtifactsByNumber.
        std::swap(tables.artifactCode[j - 1], tables.artifactCode[j]);
      }
    }
  }
}

// Every cell of the literal tables needs a string: a row left out at the end would be a null
// pointer, and building a std::string from that is undefined. The "Error" entries keep the spell
// columns full.
Catalogs Built() {
  Catalogs tables;
  for (int f = 0; f < kFaiths; ++f) {
    tables.faithName[f] = kFaithNames[f];
    tables.spellFaithName[f] = kSpellFaithNames[f];
    for (int r = 0; r < kSpellRows; ++r) tables.spellName[f][r] = kSpellNames[f][r];
    for (int c = 0; c < kClassRanks; ++c) {
      tables.className[f][c] = kClasses[f][c].name;
      tables.classCode[f][c] = kClasses[f][c].code;
    }
  }
  for (int k = 1; k <= kArtifacts; ++k) {
    tables.artifactName[k - 1] = kArtifactsByNumber[k - 1];
    // The number is recorded before sorting, as the position in kArtifactsByNumber is the only
    // place it comes from.
    tables.artifactCode[k - 1] = k;
  }
  tables.artifactName[kArtifactCells - 1] = std::string(kArtifactNameWidth, ' ');
  SortArtifacts(tables);
  return tables;
}

// Every build gives the same tables, so they are sorted once, at the first
// use: the bubble sort of 95 names is the costliest part of a listing. Filled
// before any reader comes, so that none ever meets an empty table.
const Catalogs& Tables() {
  // A function-local static is initialised once even if several threads arrive together, and it
  // lives until the program ends, so references handed out by the lookups stay valid.
  static const Catalogs tables = Built();
  return tables;
}

}  // namespace

// Only brings the cost of the build forward. The lookups work without this call, since the first
// of them would build the tables itself, and repeated calls do nothing more.
void BuildCatalogs() {
  Tables();
}

const std::string& FaithName(int f) {
  return Inside(f, kFaiths) ? Tables().faithName[f - 1] : kNoName;
}

const std::string& SpellFaithName(int s) {
  return Inside(s, kFaiths) ? Tables().spellFaithName[s - 1] : kNoName;
}

// s counts in SpellFaithName order. Filler rows are inside the range, so SpellName(1, 21) is
// "Error", not an empty name, while SpellName(6, 21) is a real spell, "Teleport Artifact".
const std::string& SpellName(int s, int r) {
  return Inside(s, kFaiths) && Inside(r, kSpellRows) ? Tables().spellName[s - 1][r - 1] : kNoName;
}

const std::string& ClassName(int f, int c) {
  return Inside(f, kFaiths) && Inside(c, kClassRanks) ? Tables().className[f - 1][c - 1] : kNoName;
}

// Takes the same f and c as ClassName, so the two answers for one pair belong together:
// ClassCode(1, 5) is 116, for the Warrior Lord of Life.
int ClassCode(int f, int c) {
  return Inside(f, kFaiths) && Inside(c, kClassRanks) ? Tables().classCode[f - 1][c - 1] : -1;
}

// k is a place in the sorted list, not an artifact number: ArtifactName(1) is "Amulet of Chance".
// The bound takes in the blank last cell.
const std::string& ArtifactName(int k) {
  return Inside(k, kArtifactCells) ? Tables().artifactName[k - 1] : kNoName;
}

// Turns a place in the sorted list into the artifact's number, as 1 into 88. The bound is
// kArtifacts, so the blank cell that ArtifactName accepts gives -1 here.
int ArtifactCode(int k) {
  return Inside(k, kArtifacts) ? Tables().artifactCode[k - 1] : -1;
}

}  // namespace savedit
