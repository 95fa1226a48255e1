/*
 * Builds a save as a byte vector in memory, which starts as all zeros. Each setter ends in Byte,
 * which turns positions counted from 1 into indexes and throws outside the vector. The setters
 * return the builder, so calls chain and a later write replaces an earlier one. WriteTo puts the
 * finished bytes on disk.
 */
#include "save_builder/save_builder.h"

#include <fstream>
#include <stdexcept>

namespace savedit {

namespace {

constexpr int kCityMarker = 252;
constexpr int kCityEndMarker = 4;
constexpr int kBuildingMarker = 68;

int RecordOfBuilding(int f, int b) {
  // Buildings 3 and 4 swap places in file order: for f = 2, b = 1, 2, 3, 4 give records 5, 6, 8,
  // 7. Entry 0 only pads the table.
  constexpr int kRecordOfBuilding[] = {0, 3, 2, 0, 1};  // 4f - this value
  return 4 * f - kRecordOfBuilding[b];
}

}  // namespace

FilePos StandardLayout::BuildingLevel(int f, int b) {
  return BuildingRecord(RecordOfBuilding(f, b)) + 20;
}

FilePos StandardLayout::BuildingTraining(int f, int b) {
  return BuildingRecord(RecordOfBuilding(f, b)) + 81;
}

SaveBuilder::SaveBuilder(FilePos length) : bytes_(static_cast<std::size_t>(length), 0) {}

SaveBuilder SaveBuilder::Standard() {
  using L = StandardLayout;
  SaveBuilder save;
  save.Text(L::kSprPos, "LS_SPR").Text(L::kUsePos, "LS_USE");
  save.Text(L::kPlrPos, "LS_PLR").Text(L::kRegPos, "LS_REG");
  for (int f = 1; f <= 8; ++f) {
    CityFields city;
    city.name = "City" + std::to_string(f);
    save.City(L::City(f), f, city);
    for (int r = 4 * f - 3; r <= 4 * f; ++r) save.BuildingRecord(L::BuildingRecord(r), f, 1, 0);
  }
  save.PlayerName(L::kAnchor, L::kPlayerName);
  return save;
}

SaveBuilder& SaveBuilder::Byte(FilePos p, int v) {
  if (p < 1 || static_cast<std::size_t>(p) > bytes_.size()) {
    throw std::out_of_range("SaveBuilder: position " + std::to_string(p) + " is outside the file");
  }
  // Only the low 8 bits of v are kept.
  bytes_[static_cast<std::size_t>(p) - 1] = static_cast<std::uint8_t>(v);
  return *this;
}

SaveBuilder& SaveBuilder::Word(FilePos p, int v) {
  // Low byte first: 1200 (0x04B0) puts 176 at p and 4 at p + 1.
  return Byte(p, v & 0xFF).Byte(p + 1, v >> 8);
}

SaveBuilder& SaveBuilder::Text(FilePos p, std::string_view text) {
  // Writes no closing zero; callers that need one add it.
  for (std::size_t i = 0; i < text.size(); ++i) Byte(p + static_cast<FilePos>(i), text[i]);
  return *this;
}

SaveBuilder& SaveBuilder::Fill(FilePos from, FilePos to, int v) {
  for (FilePos p = from; p <= to; ++p) Byte(p, v);
  return *this;
}

SaveBuilder& SaveBuilder::City(FilePos c, int f, const CityFields& fields) {
  Byte(c, kCityMarker).Byte(c + 764, kCityEndMarker).Byte(c + 48, f - 1);
  // The 20 name bytes are cleared first, so a shorter name leaves no tail of the one it replaces.
  Fill(c + 4, c + 23, 0).Text(c + 4, fields.name.substr(0, 20));
  Byte(c + 144, fields.level);
  Word(c + 156, fields.followers.at(0));
  // Slots 2 to 5 lie 68 apart, from c + 224 to c + 428; a list of fewer than five followers
  // throws.
  for (int slot = 2; slot <= 5; ++slot)
    Byte(c + 224 + 68 * (slot - 2), fields.followers.at(slot - 1));
  return *this;
}

SaveBuilder& SaveBuilder::BuildingRecord(FilePos p, int f, int level, int training) {
  Byte(p, kBuildingMarker).Byte(p + 1, 0).Byte(p - 7, 2).Byte(p + 12, f - 1);
  return Byte(p + 20, level).Word(p + 81, training);
}

SaveBuilder& SaveBuilder::Building(int f, int b, int level, int training) {
  Byte(StandardLayout::BuildingLevel(f, b), level);
  return Word(StandardLayout::BuildingTraining(f, b), training);
}

SaveBuilder& SaveBuilder::Character(FilePos n, const CharacterFields& fields) {
  using C = CharacterLayout;
  Byte(C::ClassCode(n), fields.classCode).Byte(C::HitPoints(n), fields.hitPoints);
  Word(C::Experience(n), fields.experience);
  Text(n, fields.name);
  return Byte(n + static_cast<FilePos>(fields.name.size()), 0);
}

SaveBuilder& SaveBuilder::PlayerName(FilePos anchor, std::string_view name, bool signature) {
  Text(anchor, name).Byte(anchor + static_cast<FilePos>(name.size()), 0);
  // Without the signature these four bytes keep what they held.
  if (signature)
    Byte(anchor - 280, 0).Byte(anchor - 276, 0).Byte(anchor + 35, 1).Byte(anchor + 39, 1);
  return *this;
}

SaveBuilder& SaveBuilder::Resource(int k, int value) {
  return Word(StandardLayout::Resource(k), value);
}

SaveBuilder& SaveBuilder::SpellByte(int k, int value) {
  return Byte(StandardLayout::SpellByte(k), value);
}

SaveBuilder& SaveBuilder::ArtifactEntry(FilePos p, int artifactNumber, bool marked, int byteAt8) {
  // Number 95 gives 255, the largest a byte holds.
  Byte(p, artifactNumber + 160);
  if (marked) return Byte(p + 18, 128);
  // Clearing comes before the byte at p + 8, which lies inside the cleared range.
  Fill(p + 1, p + 14, 0);
  return Byte(p + 8, byteAt8);
}

int SaveBuilder::At(FilePos p) const {
  // Position 0 wraps to a huge index, so at() throws for it too.
  return bytes_.at(static_cast<std::size_t>(p) - 1);
}

std::string SaveBuilder::WriteTo(const std::string& dir, const std::string& name) const {
  const std::string path = dir + "/" + name;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes_.data()),
            static_cast<std::streamsize>(bytes_.size()));
  // Also catches a failed open, since the stream then stays in its failed state.
  if (!out) throw std::runtime_error("SaveBuilder: cannot write " + path);
  return path;
}

}  // namespace savedit
