#include "editors/city_editor.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "catalogs/name_catalogs.h"
#include "console/screen_keyboard.h"
#include "console/value_fields.h"
#include "editors/file_work.h"
#include "savefile/save_file.h"
#include "savefile/structure_scan.h"

namespace savedit {

namespace {

constexpr int kShownBuildings = 3;  // Thieves Gulid, Mage Tower, Barracks
constexpr int kMageTower = 2;
constexpr int kMirrorRecord = 4;
constexpr int kFollowerSlots = 5;
constexpr int kLoweredSlots = 4;  // the market keeps its followers
constexpr int kNameLength = 20;

// Offsets from the city record's marker byte.
constexpr FilePos kNameOffset = 4;
constexpr FilePos kLevelOffset = 144;
constexpr FilePos kUnassignedOffset = 156;
constexpr FilePos kMagistrateOffset = 224;
constexpr FilePos kSlotSpacing = 68;

// The screen: field column c and row r, a value of row r on screen row r + 11.
constexpr int kLevelColumn = 1;
constexpr int kTrainingColumn = 2;
constexpr int kFollowersColumn = 3;
constexpr std::array<int, 3> kRowsInColumn{4, 3, 5};
constexpr int kCityRow = 4;  // the city level, below the three buildings
constexpr int kRowOffset = 11;

constexpr int kLevelShownBefore = 25;
constexpr int kLevelField = 24;
constexpr int kTrainingShownBefore = 41;
constexpr int kTrainingField = 36;
constexpr int kTrainingWidth = 5;
constexpr int kFollowersShownBefore = 75;
constexpr int kUnassignedField = 72;
constexpr int kUnassignedWidth = 3;
constexpr int kSlotField = 73;
constexpr int kSlotWidth = 2;

constexpr std::int32_t kHighestLevel = 3;
constexpr std::int32_t kMostTraining = 32000;
constexpr std::int32_t kMostUnassigned = 999;
constexpr std::int32_t kLargestInteger = 32767;

struct FixedText {
  int row;
  int column;
  const char* text;
};

constexpr FixedText kFixedTexts[] = {
    {10, 20, "Level"},
    {10, 33, "Training"},
    {10, 66, "Followers"},
    {12, 5, "Thieves Gulid"},
    {13, 5, "Mage Tower"},
    {14, 5, "Barracks"},
    {15, 5, "City"},
    {12, 52, "Unassigned"},
    {13, 52, "Magistrate"},
    {14, 52, "Temple"},
    {15, 52, "Tavern"},
    {16, 52, "Market"},
    {22, 1, "Use <PgUp> and <PgDn> to select faith."},
    {23, 1, "Use arrow keys to select field."},
    {24, 1, "Press <ESC> to exit or <S> to save."},
};

// One faith's entry of the CityTable. Two-byte values read with a high byte of
// 128 or more are held negative, so they write back as the bytes they came from.
struct City {
  std::string name;
  std::int16_t level = 0;
  std::array<std::int16_t, kShownBuildings> buildingLevel{};
  std::array<std::int32_t, kShownBuildings> training{};
  std::array<std::int16_t, kFollowerSlots> followers{};
};

static_assert(kLayoutFaiths == kFaiths, "the layout's cities are the catalogs' faiths");
using CityTable = std::array<City, kFaiths>;

// The screen state: the shown faith p, the field column c and row r.
struct Selection {
  int faith = 1;
  int column = kLevelColumn;
  int row = 1;
};

// Faiths, buildings, rows and slots count from 1. Row 4 of the level column
// is the city level.
template <typename Table>
auto& CityOf(Table& table, int f) {
  return table.at(static_cast<std::size_t>(f - 1));
}
template <typename SomeCity>
auto& LevelAt(SomeCity& city, int row) {
  return row == kCityRow ? city.level : city.buildingLevel.at(static_cast<std::size_t>(row - 1));
}
template <typename SomeCity>
auto& TrainingOf(SomeCity& city, int b) {
  return city.training.at(static_cast<std::size_t>(b - 1));
}
template <typename SomeCity>
auto& FollowersIn(SomeCity& city, int slot) {
  return city.followers.at(static_cast<std::size_t>(slot - 1));
}

FilePos FollowerPos(FilePos c, int slot) {
  return slot == 1 ? c + kUnassignedOffset : c + kMagistrateOffset + kSlotSpacing * (slot - 2);
}

int LastRow(int column) {
  return kRowsInColumn.at(static_cast<std::size_t>(column - 1));
}

int ScreenRow(int row) {
  return row + kRowOffset;
}

std::string ReadCityName(FilePos c) {
  std::string name;
  for (int t = 1; t <= kNameLength; ++t) {
    const int byte = ReadByteAt(c + kNameOffset - 1 + t);
    if (byte == 0) break;
    name += static_cast<char>(byte);
  }
  return name;
}

City ReadCity(int f) {
  const FilePos c = CityRecordPos(f);
  City city;
  city.name = ReadCityName(c);
  city.level = static_cast<std::int16_t>(ReadByteAt(c + kLevelOffset));
  for (int b = 1; b <= kShownBuildings; ++b) {
    TrainingOf(city, b) = ReadWordAt(BuildingTrainingPos(f, b));
    LevelAt(city, b) = static_cast<std::int16_t>(ReadByteAt(BuildingLevelPos(f, b)));
  }
  FollowersIn(city, 1) = static_cast<std::int16_t>(ReadWordAt(FollowerPos(c, 1)));
  for (int slot = 2; slot <= kFollowerSlots; ++slot) {
    FollowersIn(city, slot) = static_cast<std::int16_t>(ReadByteAt(FollowerPos(c, slot)));
  }
  return city;
}

CityTable ReadCityTable() {
  CityTable table;
  for (int f = 1; f <= kFaiths; ++f) CityOf(table, f) = ReadCity(f);
  return table;
}

// 4 L², and 8 for a city of level 0. A level above 3 comes only from the file;
// its cap is held within the 16-bit bounds a field takes.
std::int32_t FollowerCap(int level) {
  if (level == 0) return 8;
  return std::min(4 * level * level, kLargestInteger);
}

void DrawFixedTexts() {
  for (const FixedText& fixed : kFixedTexts) PrintAt(fixed.row, fixed.column, fixed.text);
}

// The value areas of the five value rows, each as wide as its widest number: a
// byte read from the file shows up to 4 characters (" 255"), a word up to 6
// ("-32768"), so a value of the faith shown before leaves nothing behind.
void BlankValueAreas() {
  constexpr int kByteText = 4;
  constexpr int kWordText = 6;
  for (int row = 1; row <= kFollowerSlots; ++row) {
    PrintAt(ScreenRow(row), kLevelShownBefore - kByteText, std::string(kByteText, ' '));
    PrintAt(ScreenRow(row), kTrainingShownBefore - kWordText, std::string(kWordText, ' '));
    PrintAt(ScreenRow(row), kFollowersShownBefore - kWordText, std::string(kWordText, ' '));
  }
}

// The heading rows and every value of the shown faith, none highlighted.
void DrawPass(const City& city, int faith) {
  BlankValueAreas();
  const std::string tenBlanks(10, ' ');
  PrintPathInFrame(3, 2, "Editing file - ", SavePath());
  PrintAt(4, 2, "Editing - " + FaithName(faith) + tenBlanks);
  // Padded to the longest name, so a long name shown before leaves nothing behind.
  const std::string name = city.name + std::string(kNameLength - city.name.size(), ' ');
  PrintAt(5, 2, "City Name - " + name + tenBlanks);
  for (int row = 1; row <= kCityRow; ++row) {
    ShowInteger(ScreenRow(row), kLevelShownBefore, LevelAt(city, row), false);
    if (row <= kShownBuildings) {
      ShowLong(ScreenRow(row), kTrainingShownBefore, TrainingOf(city, row), false);
    }
  }
  for (int slot = 1; slot <= kFollowerSlots; ++slot) {
    ShowInteger(ScreenRow(slot), kFollowersShownBefore, FollowersIn(city, slot), false);
  }
}

FieldExit EditSelectedField(City& city, const Selection& at) {
  const int row = ScreenRow(at.row);
  if (at.column == kLevelColumn) {
    const std::int32_t lowest = at.row == kCityRow ? 1 : 0;
    return EditIntegerField(row, kLevelField, LevelAt(city, at.row), lowest, kHighestLevel, 1);
  }
  if (at.column == kTrainingColumn) {
    return EditLongField(row, kTrainingField, TrainingOf(city, at.row), 0, kMostTraining,
                         kTrainingWidth);
  }
  if (at.row == 1) {
    return EditIntegerField(row, kUnassignedField, FollowersIn(city, 1), 0, kMostUnassigned,
                            kUnassignedWidth);
  }
  return EditIntegerField(row, kSlotField, FollowersIn(city, at.row), 0, FollowerCap(city.level),
                          kSlotWidth);
}

// Closing the city level field brings the followers of slots 1 to 4 within
// what the level now allows; the market is left to its own field.
void LowerFollowers(City& city) {
  const int most = 4 * city.level * city.level;
  for (int slot = 1; slot <= kLoweredSlots; ++slot) {
    std::int16_t& followers = FollowersIn(city, slot);
    if (followers > most) followers = static_cast<std::int16_t>(most);
  }
}

void Move(Selection& at, FieldExit exit) {
  switch (exit) {
    case 'U':
      at.row = Wrapped(at.row - 1, LastRow(at.column));
      break;
    case 'D':
      at.row = Wrapped(at.row + 1, LastRow(at.column));
      break;
    case 'R':
    case 'L':
      at.column = Wrapped(at.column + (exit == 'R' ? 1 : -1), kFollowersColumn);
      at.row = std::min(at.row, LastRow(at.column));
      break;
    case 'A':
      at.faith = Wrapped(at.faith - 1, kFaiths);
      break;
    case 'Z':
      at.faith = Wrapped(at.faith + 1, kFaiths);
      break;
    default:
      break;
  }
}

// Every field of all eight faiths, changed or not, in the order the game's
// records are laid down: first the buildings of each faith, then the cities.
void WriteBackCities(const CityTable& table) {
  std::vector<ByteWrite> writes;
  for (int f = 1; f <= kFaiths; ++f) {
    const City& city = CityOf(table, f);
    for (int b = 1; b <= kShownBuildings; ++b) {
      AddWord(writes, BuildingTrainingPos(f, b), TrainingOf(city, b));
      AddByte(writes, BuildingLevelPos(f, b), LevelAt(city, b));
    }
    // The group's remaining record carries the Mage Tower's level too.
    AddByte(writes, BuildingLevelPos(f, kMirrorRecord), LevelAt(city, kMageTower));
  }
  for (int f = 1; f <= kFaiths; ++f) {
    const City& city = CityOf(table, f);
    const FilePos c = CityRecordPos(f);
    AddByte(writes, c + kLevelOffset, city.level);
    AddWord(writes, FollowerPos(c, 1), FollowersIn(city, 1));
    for (int slot = 2; slot <= kFollowerSlots; ++slot) {
      AddByte(writes, FollowerPos(c, slot), FollowersIn(city, slot));
    }
  }
  SaveChanges(writes);
}

}  // namespace

void EditCities() {
  if (!CityRecordsComplete()) {
    ShowMessage("City records not found in this file.");
    return;
  }
  DrawScreenFrame();
  CityTable table = ReadCityTable();
  DrawFixedTexts();
  Selection at;
  for (;;) {
    City& city = CityOf(table, at.faith);
    DrawPass(city, at.faith);
    const FieldExit exit = EditSelectedField(city, at);
    if (at.column == kLevelColumn && at.row == kCityRow) LowerFollowers(city);
    if (AbortFlag()) return;
    if (exit == 'S') break;
    Move(at, exit);
  }
  if (AskYesNo("Are you sure you want to save changes? (Y/N)")) WriteBackCities(table);
}

}  // namespace savedit
