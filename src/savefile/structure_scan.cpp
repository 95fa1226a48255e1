#include "savefile/structure_scan.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>
#include <span>
#include <string>
#include <utility>

#include "savefile/forward_search.h"

namespace savedit {

namespace {

constexpr FilePos kLsSprSearchStart = 20;
constexpr FilePos kLsUseSearchStart = 196645;

constexpr std::uint8_t kCityMarker = 252;
constexpr FilePos kCityEndOffset = 764;
constexpr int kCityEndMarker = 4;
constexpr FilePos kCityFaithOffset = 48;
constexpr int kCityRecordsTaken = 8;

constexpr std::uint8_t kBuildingMarker = 68;
constexpr FilePos kBuildingFaithOffset = 12;
constexpr FilePos kBuildingLevelOffset = 20;
constexpr FilePos kBuildingSpacing = 111;
constexpr int kBuildingRecordsTaken = kLayoutFaiths * kBuildingsPerFaith;
// The training word lies 31 positions before the next record's marker; the
// last record has no next one, and with records 112 apart that is its own + 81.
constexpr FilePos kTrainingBeforeNextRecord = 31;
constexpr FilePos kTrainingAfterLastRecord = 81;

SaveLayout layout;
// The contents of the copy (CopyContents) that the last passed scan read; 0
// while no scan has passed since the layout was forgotten.
std::uint64_t scannedContents = 0;

// The working state of the record harvest during the LS_USE search.
struct Harvest {
  int cityRecordCount = 0;
  int buildingRecordCount = 0;
  std::array<FilePos, kBuildingRecordsTaken> buildingRecordPos{};
  FilePos lastBuildingRecordPos = 0;
};

// The byte at a position that may lie past the end of the file (a record's
// far field, a tag cut by the end) or even past 2^31: 0 outside the file.
int ByteAt(FileBytes bytes, std::int64_t p) {
  return p >= 1 && p <= static_cast<std::int64_t>(bytes.size()) ? bytes[p - 1] : 0;
}

// A position derived from a record; 0 (not found) if it cannot be a position.
FilePos Derived(FilePos record, FilePos offset) {
  const std::int64_t p = std::int64_t{record} + offset;
  return p >= 1 && p <= std::numeric_limits<FilePos>::max() ? static_cast<FilePos>(p) : 0;
}

bool TagStartsAt(FileBytes bytes, std::string_view tag, FilePos p) {
  for (std::size_t i = 1; i < tag.size(); ++i) {
    if (ByteAt(bytes, std::int64_t{p} + static_cast<std::int64_t>(i)) !=
        static_cast<unsigned char>(tag[i])) {
      return false;
    }
  }
  return true;
}

void HarvestCityRecord(FileBytes bytes, FilePos p, Harvest& harvest, SaveLayout& found) {
  if (harvest.cityRecordCount >= kCityRecordsTaken) return;
  if (ByteAt(bytes, std::int64_t{p} + kCityEndOffset) != kCityEndMarker) return;
  const int code = ByteAt(bytes, std::int64_t{p} + kCityFaithOffset);
  if (code >= kLayoutFaiths) return;
  ++harvest.cityRecordCount;
  found.cityRecord[code] = p;
  ++found.cityClaims[code];
}

void HarvestBuildingRecord(FileBytes bytes, FilePos p, Harvest& harvest) {
  if (harvest.buildingRecordCount >= kBuildingRecordsTaken) return;
  if (ByteAt(bytes, std::int64_t{p} + 1) != 0 || ByteAt(bytes, std::int64_t{p} - 7) != 2) return;
  if (p < std::int64_t{harvest.lastBuildingRecordPos} + kBuildingSpacing) return;
  harvest.buildingRecordPos[harvest.buildingRecordCount++] = p;
  harvest.lastBuildingRecordPos = p;
}

// Sixteen positions at a time: GCC and Clang turn these vector types into the
// machine's own SIMD compares (SSE2, NEON), or into plain code where it has none.
using Block = std::uint8_t __attribute__((vector_size(16)));
using BlockHits = decltype(std::declval<Block>() == std::declval<Block>());
constexpr std::ptrdiff_t kBlockSize = sizeof(Block);

Block BlockAt(const std::uint8_t* at) {
  Block block;
  std::memcpy(&block, at, sizeof block);
  return block;
}

// The index of the first position that hits, or the block's size if none does.
std::ptrdiff_t FirstHit(const BlockHits& hits) {
  std::uint64_t halves[2];
  std::memcpy(halves, &hits, sizeof halves);
  if ((halves[0] | halves[1]) == 0) return kBlockSize;  // nearly every block: one test
  for (int half = 0; half < 2; ++half) {
    if (halves[half] == 0) continue;
    const int bit = std::endian::native == std::endian::little ? std::countr_zero(halves[half])
                                                               : std::countl_zero(halves[half]);
    return 8 * half + bit / 8;
  }
  return kBlockSize;
}

// The positions of the block at `at` where the LS_USE search can do more than
// pass on: the tag's first character followed by its second, a 68 followed by
// a 0, or a 252 with a 4 764 positions on.
BlockHits HitsAt(const std::uint8_t* at, std::uint8_t lead, std::uint8_t second) {
  const Block here = BlockAt(at);
  const Block next = BlockAt(at + 1);
  const Block far = BlockAt(at + kCityEndOffset);
  return ((here == lead) & (next == second)) | ((here == kBuildingMarker) & (next == 0)) |
         ((here == kCityMarker) & (far == kCityEndMarker));
}

constexpr std::ptrdiff_t kBlocksPerGroup = 16;

// Whole blocks from `from` while they, and the bytes 764 positions on, stay
// inside [from, end) and the file.
std::ptrdiff_t WholeBlocks(FileBytes bytes, const std::uint8_t* from, const std::uint8_t* end) {
  const std::uint8_t* fileEnd = bytes.data() + bytes.size();
  return std::max<std::ptrdiff_t>(std::min(end - from, fileEnd - from - kCityEndOffset), 0) /
         kBlockSize;
}

// The next position in [from, end) at which the LS_USE search can do more than
// pass on. Every position passed over here the byte-by-byte search would
// leave without effect. The blocks go sixteen at a time, so that a stretch
// without a candidate, nearly all of the file, costs one test for 256
// positions; the group that holds one is looked through block by block. Near
// the end of the file, where the blocks would reach past it, every first
// character, 68 and 252 is handed out.
const std::uint8_t* NextCandidate(FileBytes bytes, const std::uint8_t* from,
                                  const std::uint8_t* end, std::string_view tag) {
  const auto lead = static_cast<std::uint8_t>(tag[0]);
  const auto second = static_cast<std::uint8_t>(tag[1]);
  for (std::ptrdiff_t groups = WholeBlocks(bytes, from, end) / kBlocksPerGroup; groups > 0;
       --groups, from += kBlocksPerGroup * kBlockSize) {
    BlockHits hits = HitsAt(from, lead, second);
    for (std::ptrdiff_t block = 1; block < kBlocksPerGroup; ++block) {
      hits |= HitsAt(from + block * kBlockSize, lead, second);
    }
    if (FirstHit(hits) < kBlockSize) break;
  }
  for (std::ptrdiff_t blocks = WholeBlocks(bytes, from, end); blocks > 0;
       --blocks, from += kBlockSize) {
    if (const std::ptrdiff_t i = FirstHit(HitsAt(from, lead, second)); i < kBlockSize) {
      return from + i;
    }
  }
  for (; from < end; ++from) {
    if (*from == lead || *from == kCityMarker || *from == kBuildingMarker) return from;
  }
  return end;
}

// Positions first to last of one piece of the search.
FilePos SearchStretch(FileBytes bytes, std::string_view tag, std::int64_t first,
                      std::int64_t last) {
  const std::uint8_t* cursor = bytes.data() + (first - 1);
  const std::uint8_t* end = bytes.data() + last;
  while (cursor < end) {
    const void* hit = std::memchr(cursor, tag[0], static_cast<std::size_t>(end - cursor));
    if (hit == nullptr) return 0;
    cursor = static_cast<const std::uint8_t*>(hit);
    const auto p = static_cast<FilePos>(cursor - bytes.data() + 1);
    if (TagStartsAt(bytes, tag, p)) return p;
    ++cursor;
  }
  return 0;
}

// The record harvest of the LS_USE search and the layout it fills.
struct HarvestInto {
  Harvest& harvest;
  SaveLayout& found;
};

// The same, harvesting the records on the way: every byte that is not the
// tag's first character may be the marker of a city or a building record.
FilePos SearchStretchHarvesting(FileBytes bytes, std::string_view tag, std::int64_t first,
                                std::int64_t last, const HarvestInto& into) {
  const auto lead = static_cast<std::uint8_t>(tag[0]);
  const std::uint8_t* end = bytes.data() + last;
  for (const std::uint8_t* cursor = bytes.data() + (first - 1);; ++cursor) {
    cursor = NextCandidate(bytes, cursor, end, tag);
    if (cursor == end) return 0;
    const auto p = static_cast<FilePos>(cursor - bytes.data() + 1);
    if (*cursor == lead) {
      if (TagStartsAt(bytes, tag, p)) return p;
    } else if (*cursor == kCityMarker) {
      HarvestCityRecord(bytes, p, into.harvest, into.found);
    } else {
      HarvestBuildingRecord(bytes, p, into.harvest);
    }
  }
}

struct TagSearch {
  FileBytes bytes;
  std::string_view tag;
  const HarvestInto* harvest;
  const ScanProgress& progress;
};

// The forward search of FindTag, telling its progress as it goes.
FilePos SearchTag(FileBytes bytes, std::string_view tag, FilePos start,
                  const ScanProgress& progress, const HarvestInto* harvest) {
  if (tag.size() < 2) return 0;
  if (progress) progress({ScanEvent::Kind::kSearchStarts, tag});
  // Reached through one reference, which the piece search and the progress
  // step hold without an allocation.
  const TagSearch search{bytes, tag, harvest, progress};
  const auto searchPiece = [&search](std::int64_t first, std::int64_t last) {
    return search.harvest
               ? SearchStretchHarvesting(search.bytes, search.tag, first, last, *search.harvest)
               : SearchStretch(search.bytes, search.tag, first, last);
  };
  const auto step = [&search] { search.progress({ScanEvent::Kind::kProgressStep, search.tag}); };
  const FilePos found = SearchForward(start, std::ssize(bytes), searchPiece,
                                      progress ? ProgressStep(step) : ProgressStep());
  if (found != 0 && progress) progress({ScanEvent::Kind::kTagFound, tag});
  return found;
}

// A harvest that stopped short of 32 records treats its last record as the
// 32nd: no training word is ever counted back from a record that was not found.
std::array<FilePos, kBuildingRecordsTaken> TrainingPositions(const Harvest& harvest) {
  std::array<FilePos, kBuildingRecordsTaken> training{};
  const int count = harvest.buildingRecordCount;
  for (int n = 0; n < count; ++n) {
    training[n] = n + 1 < count
                      ? Derived(harvest.buildingRecordPos[n + 1], -kTrainingBeforeNextRecord)
                      : Derived(harvest.buildingRecordPos[n], kTrainingAfterLastRecord);
  }
  return training;
}

// Groups of four records, one group a faith, as the file holds them: Thieves
// Gulid, Mage Tower, the remaining record, Barracks. Only the group's first
// record tells the faith. A group that was not harvested whole sets nothing.
void DeriveBuildingPositions(FileBytes bytes, const Harvest& harvest, SaveLayout& found) {
  const auto training = TrainingPositions(harvest);
  const auto& record = harvest.buildingRecordPos;
  for (int first = 0; first + kBuildingsPerFaith <= harvest.buildingRecordCount;
       first += kBuildingsPerFaith) {
    const int code = ByteAt(bytes, std::int64_t{record[first]} + kBuildingFaithOffset);
    if (code >= kLayoutFaiths) continue;
    constexpr std::array<int, kBuildingsPerFaith> kRecordOfBuilding{0, 1, 3, 2};
    for (int b = 0; b < kBuildingsPerFaith; ++b) {
      const int n = first + kRecordOfBuilding[b];
      found.buildingLevel[code][b] = Derived(record[n], kBuildingLevelOffset);
      if (b < kBuildingsPerFaith - 1) found.buildingTraining[code][b] = training[n];
    }
    ++found.buildingGroupClaims[code];
  }
}

ScanResult Failed(ScanCheck check, const SaveLayout& found) {
  return {.check = check, .layout = found};
}

bool InsideFile(std::int64_t p) {
  return p >= 1 && p <= SaveFileLength();
}

}  // namespace

ScanResult ScanLayout(FileBytes bytes, const ScanProgress& progress) {
  SaveLayout found;
  found.LsSprPos = FindTag(bytes, "LS_SPR", kLsSprSearchStart, progress);
  if (found.LsSprPos == 0) return Failed(ScanCheck::kNoLsSpr, found);
  Harvest harvest;
  const HarvestInto into{harvest, found};
  found.LsUsePos = SearchTag(bytes, "LS_USE", kLsUseSearchStart, progress, &into);
  DeriveBuildingPositions(bytes, harvest, found);
  if (found.LsUsePos == 0) return Failed(ScanCheck::kNoLsUse, found);
  found.LsPlrPos = FindTag(bytes, "LS_PLR", found.LsUsePos, progress);
  if (found.LsPlrPos == 0) return Failed(ScanCheck::kNoLsPlr, found);
  found.LsRegPos = FindTag(bytes, "LS_REG", found.LsPlrPos, progress);
  if (found.LsRegPos == 0) return Failed(ScanCheck::kNoLsReg, found);
  return {.check = ScanCheck::kPassed, .layout = found};
}

FilePos FindTag(FileBytes bytes, std::string_view tag, FilePos start,
                const ScanProgress& progress) {
  return SearchTag(bytes, tag, start, progress, nullptr);
}

ScanCheck ScanOpenFile(const ScanProgress& progress) {
  ResetLayout();
  const ScanResult result = ScanLayout(SaveBytes(), progress);
  if (result.check != ScanCheck::kPassed) return result.check;
  layout = result.layout;
  scannedContents = CopyContents();
  return ScanCheck::kPassed;
}

const SaveLayout& Layout() {
  return layout;
}

void ResetLayout() {
  layout = SaveLayout{};
  scannedContents = 0;
}

bool LayoutIsOfCopy() {
  return scannedContents != 0 && scannedContents == CopyContents();
}

FilePos CityRecordPos(int f) {
  return f >= 1 && f <= kLayoutFaiths ? layout.cityRecord[f - 1] : 0;
}

FilePos BuildingLevelPos(int f, int b) {
  if (f < 1 || f > kLayoutFaiths || b < 1 || b > kBuildingsPerFaith) return 0;
  return layout.buildingLevel[f - 1][b - 1];
}

FilePos BuildingTrainingPos(int f, int b) {
  if (f < 1 || f > kLayoutFaiths || b < 1 || b > kBuildingsPerFaith - 1) return 0;
  return layout.buildingTraining[f - 1][b - 1];
}

// Also asks that every building byte, the training word's high byte included,
// lies inside the file: a record harvested near the end could point past it.
bool CityRecordsComplete() {
  for (int f = 1; f <= kLayoutFaiths; ++f) {
    if (layout.cityClaims[f - 1] != 1 || layout.buildingGroupClaims[f - 1] != 1) return false;
    if (!InsideFile(CityRecordPos(f))) return false;
    for (int b = 1; b <= kBuildingsPerFaith; ++b) {
      if (!InsideFile(BuildingLevelPos(f, b))) return false;
    }
    for (int b = 1; b < kBuildingsPerFaith; ++b) {
      if (!InsideFile(BuildingTrainingPos(f, b)) ||
          !InsideFile(std::int64_t{BuildingTrainingPos(f, b)} + 1)) {
        return false;
      }
    }
  }
  return true;
}

}  // namespace savedit
