// The structure check of a save file and the SaveLayout it yields: the only
// map of the file the editors have.
//
// Four chunk tags mark the regions the editors work in, each found by a plain
// forward search: "LS_SPR" from position 20, "LS_USE" from 196645, "LS_PLR"
// from LS_USE and "LS_REG" from LS_PLR. While LS_USE is searched, two kinds of
// fixed-form records are harvested (p is the record's marker byte):
//   city record      252 at p, 4 at p + 764, the faith code 0..7 at p + 48;
//   building record  68 ("D") at p, 0 at p + 1, 2 at p - 7, its faith code at
//                    p + 12, its level at p + 20; records taken lie at least
//                    111 positions apart.
// Eight city records and 32 building records are taken at most, the building
// records in eight groups of four, one group a faith: Thieves Gulid, Mage
// Tower, the remaining record, Barracks. A city record whose faith code is 8
// or more is not taken and does not count; a group whose first record holds a
// code of 8 or more, or that was not harvested whole, sets no positions. A
// position not found is 0.
//
// A file whose tags are all found passes, even when the harvest is incomplete;
// CityRecordsComplete tells whether every faith has its city and buildings,
// every one of their positions inside the file.
//
// The scan draws nothing: it says which check failed as a value, and tells its
// progress (each tag's search starting, every 50000 positions it passes, each
// tag found) to a callback, from which the screens draw it (StructureScan in
// editors/file_work.h).
//
// The layout holds for the contents the scan read (and the program's own saves
// into them). LayoutIsOfCopy tells whether the copy still holds those
// contents; once another program has changed the file, the file must be
// scanned again before any position of the layout is used.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string_view>

#include "savefile/save_file.h"

namespace savedit {

// Faith codes 0 to 7 own the cities and the groups of building records; faith
// f = code + 1 indexes the layout's tables.
inline constexpr int kLayoutFaiths = 8;
inline constexpr int kBuildingsPerFaith = 4;

struct SaveLayout {
  FilePos LsSprPos = 0;
  FilePos LsUsePos = 0;
  FilePos LsPlrPos = 0;
  FilePos LsRegPos = 0;
  std::array<FilePos, kLayoutFaiths> cityRecord{};
  std::array<std::array<FilePos, kBuildingsPerFaith>, kLayoutFaiths> buildingLevel{};
  std::array<std::array<FilePos, kBuildingsPerFaith - 1>, kLayoutFaiths> buildingTraining{};
  // How many city records and building groups claimed each faith.
  std::array<int, kLayoutFaiths> cityClaims{};
  std::array<int, kLayoutFaiths> buildingGroupClaims{};
  bool operator==(const SaveLayout&) const = default;
};

// The first tag the scan did not find, each searched only after the one before.
enum class ScanCheck { kPassed, kNoLsSpr, kNoLsUse, kNoLsPlr, kNoLsReg };

struct ScanEvent {
  enum class Kind {
    kSearchStarts,  // the search of `tag` begins
    kProgressStep,  // it reached another multiple of 50000
    kTagFound,      // it found `tag`
  };
  Kind kind;
  std::string_view tag;
};
// An empty callback is not called.
using ScanProgress = std::function<void(const ScanEvent&)>;

struct ScanResult {
  ScanCheck check = ScanCheck::kPassed;
  // What the scan found up to the check that failed; every position after it is 0.
  SaveLayout layout;
};

using FileBytes = std::span<const std::uint8_t>;

// The scan of the bytes of a file (position p at index p - 1).
ScanResult ScanLayout(FileBytes bytes, const ScanProgress& progress);
// The forward search of one tag (one of the four, or any text of two
// characters or more) from start (inclusive): its position, or 0.
FilePos FindTag(FileBytes bytes, std::string_view tag, FilePos start, const ScanProgress& progress);

// Scans the open file's copy and keeps the layout of a scan that passed; a
// failed scan leaves every position 0.
ScanCheck ScanOpenFile(const ScanProgress& progress);
const SaveLayout& Layout();
// Forgets every position, as when no file is open.
void ResetLayout();
// A passed scan found the layout in the contents the copy holds now.
bool LayoutIsOfCopy();

// Faith f = 1..8, building b = 1..4 (levels) or 1..3 (training); 0 outside.
FilePos CityRecordPos(int f);
FilePos BuildingLevelPos(int f, int b);
FilePos BuildingTrainingPos(int f, int b);
// Every faith has exactly one city record and one group of building records.
bool CityRecordsComplete();

}  // namespace savedit
