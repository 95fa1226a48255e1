/*
 * Checks the tables of faiths, spells, classes and artifacts that BuildCatalogs fills. The fixture
 * builds them before each test, and the tests read them back through free lookup functions whose
 * indexes start at 1. Parameterised suites pin single entries, while the plain tests walk whole
 * tables for duplicates, order and code arithmetic, and probe indexes outside the range. The
 * lookups take no table argument, so they all read the state that BuildCatalogs leaves behind, and
 * a new test needs this fixture or its own call first.
 */
#include "catalogs/name_catalogs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace savedit::test {
namespace {

class Catalogs : public ::testing::Test {
 protected:
  // Runs before each test, also in the parameterised suites, which inherit from this class for
  // that reason.
  void SetUp() override { BuildCatalogs(); }
};

TEST_F(Catalogs, FaithNames_InBothOrders) {
  // The same eight faiths are numbered in two ways, so a bare faith number is ambiguous: 1 is Life
  // in byCode but Air in bySpells.
  const std::vector<std::string> byCode{"Life", "Death", "Order", "Chaos",
                                        "Fire", "Water", "Earth", "Air"};
  const std::vector<std::string> bySpells{"Air",   "Life",  "Order", "Water",
                                          "Earth", "Death", "Chaos", "Fire"};
  for (int f = 1; f <= 8; ++f) {
    EXPECT_EQ(FaithName(f), byCode[f - 1]);
    EXPECT_EQ(SpellFaithName(f), bySpells[f - 1]);
  }
}

struct SpellCase {
  // Counts in the order of SpellFaithName, not of FaithName, so the cases with faith 1 are spells
  // of Air.
  int faith;
  int row;
  const char* name;
};

class SpellNames : public Catalogs, public ::testing::WithParamInterface<SpellCase> {};

TEST_P(SpellNames, StandAsTheGameSpellsThem) {
  // The comparison is exact. Spellings such as "Chain Lighning" and "Foreced March" are the
  // expected data, and correcting one here would make its case fail.
  EXPECT_EQ(SpellName(GetParam().faith, GetParam().row), GetParam().name);
}

INSTANTIATE_TEST_SUITE_P(
    Table, SpellNames,
    ::testing::Values(SpellCase{1, 1, "Head Wind"}, SpellCase{1, 6, "Chain Lighning"},
                      SpellCase{1, 20, "Detect Earth"}, SpellCase{2, 20, "Ressurection"},
                      SpellCase{3, 4, "Summon Spirit Warrior"}, SpellCase{3, 12, "Foreced March"},
                      SpellCase{4, 17, "Cleans Wounds"}, SpellCase{5, 12, "Ranger's Vision"},
                      SpellCase{5, 18, "Poultice"}, SpellCase{6, 2, "Balkoth's Word"},
                      SpellCase{6, 20, "Purge Wound"}, SpellCase{6, 21, "Teleport Artifact"},
                      SpellCase{7, 11, "Polymorph Self"}, SpellCase{7, 20, "Reincarnation"},
                      SpellCase{8, 17, "Cauterize Wounds"}, SpellCase{8, 19, "Dispell Magic"},
                      SpellCase{8, 20, "Error"}, SpellCase{8, 21, "Error"}));

TEST_F(Catalogs, EveryFaith_HasTeleportAndDispellOnceAndErrorOnlyWhereItHasNoSpell) {
  for (int s = 1; s <= 8; ++s) {
    // Adds the faith's name to each failure message, since the checks below would otherwise not
    // tell which round of the loop failed.
    SCOPED_TRACE(SpellFaithName(s));
    std::vector<std::string> rows;
    for (int r = 1; r <= kSpellRows; ++r) rows.push_back(SpellName(s, r));
    EXPECT_EQ(std::count(rows.begin(), rows.end(), "Teleport Artifact"), 1);
    EXPECT_EQ(std::count(rows.begin(), rows.end(), "Dispell Magic"), 1);
    // "Error" fills the rows where a faith has no spell: none for Death, two for Fire (rows 20 and
    // 21 in the cases above) and one for the other six.
    const int errors = SpellFaithName(s) == "Death" ? 0 : SpellFaithName(s) == "Fire" ? 2 : 1;
    EXPECT_EQ(std::count(rows.begin(), rows.end(), "Error"), errors);
    // A set drops repeats, and only "Error" may repeat. Fire's two errors leave one name fewer
    // than there are rows. For Death, max turns 0 - 1 into 0; without it the check would expect
    // one name more than there are rows.
    EXPECT_EQ(std::set<std::string>(rows.begin(), rows.end()).size(),
              rows.size() - std::max(errors - 1, 0));
  }
}

TEST_F(Catalogs, ClassCodes_OfFaithsOneToThree_AreTheirOwn) {
  // Faiths 2 and 3 start at 0 and 28 and put ranks 4, 5 and 6 at offsets 13, 11 and 12. Faith 1
  // does the same from 14, except that rank 5 is 116 where the pattern would give 25.
  const int expected[3][6] = {
      {14, 15, 16, 27, 116, 26}, {0, 1, 2, 13, 11, 12}, {28, 29, 30, 41, 39, 40}};
  for (int f = 1; f <= 3; ++f) {
    for (int c = 1; c <= 6; ++c) EXPECT_EQ(ClassCode(f, c), expected[f - 1][c - 1]) << f << c;
  }
}

TEST_F(Catalogs, ClassCodes_OfFaithsFourToEight_FollowTheirBase) {
  for (int f = 4; f <= 8; ++f) {
    // Each of these faiths has a block of 14 codes: faith 4 starts at 42 and faith 8 at 98, whose
    // ranks 4 to 6 are therefore 109, 110 and 111. Here ranks 4 to 6 rise in order, unlike those
    // of faiths 1 to 3.
    const int base = 42 + 14 * (f - 4);
    const int expected[6] = {base, base + 1, base + 2, base + 11, base + 12, base + 13};
    for (int c = 1; c <= 6; ++c) EXPECT_EQ(ClassCode(f, c), expected[c - 1]) << f << c;
  }
}

TEST_F(Catalogs, ClassCodes_AreDistinctAndNoneIsBalkoths) {
  std::set<int> codes;
  for (int f = 1; f <= 8; ++f) {
    for (int c = 1; c <= 6; ++c) codes.insert(ClassCode(f, c));
  }
  // Eight faiths with six ranks make 48 codes only if no two are equal, because the set keeps one
  // of each.
  EXPECT_EQ(codes.size(), 48u);
  EXPECT_EQ(codes.count(kBalkothClassCode), 0u);
}

struct ClassCase {
  int faith;
  int rank;
  const char* name;
};

class ClassNames : public Catalogs, public ::testing::WithParamInterface<ClassCase> {};

TEST_P(ClassNames, StandAsListed) {
  EXPECT_EQ(ClassName(GetParam().faith, GetParam().rank), GetParam().name);
}

// Faiths 1 and 7 differ in word order at rank 5, "Warrior Lord" against "Earth Lord Warrior", so
// the names do not follow one pattern.
INSTANTIATE_TEST_SUITE_P(
    Table, ClassNames,
    ::testing::Values(ClassCase{1, 1, "Elf Mage"}, ClassCase{1, 5, "Warrior Lord"},
                      ClassCase{2, 2, "Dark Elf Paladin"}, ClassCase{3, 3, "Human Thief"},
                      ClassCase{4, 2, "Barbarian Warrior"}, ClassCase{5, 3, "Dwarf Thief"},
                      ClassCase{6, 1, "Amazon Mage"}, ClassCase{7, 2, "Dwarf Warrior"},
                      ClassCase{7, 3, "Halfling Thief"}, ClassCase{7, 5, "Earth Lord Warrior"},
                      ClassCase{8, 3, "Fairy Thief"}, ClassCase{8, 4, "Mage Lord"},
                      ClassCase{8, 6, "Thief Lord"}));

struct ArtifactCase {
  // Position in the sorted list, which is independent of the artifact's own number in code: entry
  // 1 has number 88.
  int entry;
  const char* name;
  int code;
};

class SortedArtifacts : public Catalogs, public ::testing::WithParamInterface<ArtifactCase> {};

TEST_P(SortedArtifacts, EntryHoldsTheNameAndItsNumber) {
  EXPECT_EQ(ArtifactName(GetParam().entry), GetParam().name);
  EXPECT_EQ(ArtifactCode(GetParam().entry), GetParam().code);
}

// The cases sit at both ends of the list, where an entry lost or added in sorting would shift the
// names.
INSTANTIATE_TEST_SUITE_P(Table, SortedArtifacts,
                         ::testing::Values(ArtifactCase{1, "Amulet of Chance", 88},
                                           ArtifactCase{2, "Amulet of Control", 42},
                                           ArtifactCase{93, "Thunderblade*", 1},
                                           ArtifactCase{94, "Tidalblade*", 28},
                                           ArtifactCase{95, "Waterstaff", 85}));

// Matches the whole name, including a trailing asterisk. An unknown name gives 0, an index outside
// the table, for which ArtifactCode returns -1.
int EntryOf(const std::string& name) {
  for (int k = 1; k <= kArtifacts; ++k) {
    if (ArtifactName(k) == name) return k;
  }
  return 0;
}

TEST_F(Catalogs, Artifacts_AreInAscendingByteOrderWithTheirOwnNumbers) {
  std::set<int> numbers;
  for (int k = 1; k <= kArtifacts; ++k) {
    EXPECT_LE(ArtifactName(k).size(), static_cast<std::size_t>(kArtifactNameWidth));
    // The first entry has no predecessor. The strict comparison also rules out two entries with
    // the same name.
    if (k > 1) {
      EXPECT_LT(ArtifactName(k - 1), ArtifactName(k)) << k;
    }
    numbers.insert(ArtifactCode(k));
  }
  // 95 different numbers with 1 as the lowest and 95 as the highest mean that each number from 1
  // to 95 occurs exactly once.
  EXPECT_EQ(numbers.size(), 95u);
  EXPECT_EQ(*numbers.begin(), 1);
  EXPECT_EQ(*numbers.rbegin(), 95);
  EXPECT_LT(EntryOf("Bow of Bakal*"), EntryOf("Bow of Balladine*"));
  EXPECT_LT(EntryOf("Axe of Chaos*"), EntryOf("Axe of Mauling*"));
  EXPECT_EQ(ArtifactCode(EntryOf("Bow of Bakal*")), 61);
  EXPECT_EQ(ArtifactCode(EntryOf("Polymorph Self*")), 49);
  EXPECT_EQ(ArtifactCode(EntryOf("Ring of Azz'taroth")), 69);
  EXPECT_EQ(ArtifactCode(EntryOf("Ring of Marksmanship")), 95);
}

TEST_F(Catalogs, LastArtifactCell_IsBlankAndHasNoCode) {
  // This cell belongs to the table, so it gives 23 spaces and not the empty name of an index
  // outside it. Only the code, -1, is the same for both.
  EXPECT_EQ(ArtifactName(kArtifactCells), std::string(23, ' '));
  EXPECT_EQ(ArtifactCode(kArtifactCells), -1);
}

TEST_F(Catalogs, IndexOutsideATable_GivesEmptyNameOrMinusOne) {
  EXPECT_EQ(FaithName(0), "");
  EXPECT_EQ(FaithName(9), "");
  EXPECT_EQ(SpellFaithName(-1), "");
  EXPECT_EQ(SpellName(1, 0), "");
  // Row 21 is the last one, so 0 and 22 are the nearest indexes outside on either side, as 0 and 9
  // are for the faiths.
  EXPECT_EQ(SpellName(1, 22), "");
  EXPECT_EQ(SpellName(9, 1), "");
  EXPECT_EQ(ClassName(1, 7), "");
  EXPECT_EQ(ClassName(200, 1), "");
  EXPECT_EQ(ClassCode(0, 1), -1);
  EXPECT_EQ(ClassCode(1, 0), -1);
  EXPECT_EQ(ArtifactName(0), "");
  EXPECT_EQ(ArtifactName(97), "");
  EXPECT_EQ(ArtifactCode(0), -1);
}

// Every table as one text, to compare two builds.
std::string AllTables() {
  std::string all;
  for (int f = 1; f <= 8; ++f) {
    all += FaithName(f) + SpellFaithName(f);
    // The separator keeps neighbouring spell names apart, so a letter that moved from the end of
    // one to the start of the next would still change the text.
    for (int r = 1; r <= kSpellRows; ++r) all += SpellName(f, r) + "|";
    for (int c = 1; c <= kClassRanks; ++c) all += ClassName(f, c) + std::to_string(ClassCode(f, c));
  }
  // Runs to kArtifactCells and not just kArtifacts, so that the blank cell is compared too.
  for (int k = 1; k <= kArtifactCells; ++k)
    all += ArtifactName(k) + std::to_string(ArtifactCode(k));
  return all;
}

TEST_F(Catalogs, BuildingASecondTime_GivesTheSameTables) {
  const std::string first = AllTables();
  // SetUp has already built the tables once, so this is the second build. The text in first is a
  // copy that the rebuild cannot change.
  BuildCatalogs();
  EXPECT_EQ(AllTables(), first);
}

}  // namespace
}  // namespace savedit::test
