// The search index's Japanese address searches over a family whose tile holds the names:
// the first record whose name begins with the typed text in natural and in collation order,
// the steps from it, housing areas filtered by type and the positions scaled from the
// tile's resolution.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "MDB_MdrFile.h"
#include "MDB_MdrJapanese.h"
#include "MPL_MdrFamilyFixture.h"
#include "TLX_SearchIndexJapanese.h"
#include "TLX_SortFile.h"

namespace mpl_mdr_japanese_tests {

using namespace tlx::mapbuild;
using mpl_mdr_family_fixture::References;
namespace srt = tlx::mapbuild::srt;

// Tile 1's names; level 0 lists the first six in natural order, level 1 the next four in
// collation order (GAMMA skipped by steps), level 2 the housing areas.
std::vector<std::string> const kNames{"1",    "2",      "10",    "12",    "B2",      "B10",     "ALPHA",
                                      "BETA", "BETTER", "GAMMA", "HA-EAST", "HA-NORTH", "HA-WEST"};

mdr::JapanLevel_t Level(std::vector<uint32_t> const& names, std::vector<uint32_t> const& types = {}) {
  std::vector<uint32_t> const refs = References(kNames);
  mdr::JapanLevel_t l;
  l.mapBits = 2, l.lblBits = 32, l.coordBits = 20, l.poiBits = 0;
  for (std::size_t i = 0; i < names.size(); ++i) {
    mdr::JapanAddress_t a;
    a.map = 1, a.nameLabel = refs[names[i]] | 0x80000000u;
    a.type = i < types.size() ? types[i] : 0;
    a.x = 0x1000 + static_cast<uint32_t>(i), a.y = 0x2000;
    a.ha1 = static_cast<uint8_t>(i + 1), a.ha2 = static_cast<uint8_t>(10 + i);
    l.records.push_back(a);
  }
  return l;
}

std::vector<uint8_t> Index(uint32_t comparison) {
  mdr::Product_t p;
  p.mapIds = {1};
  mdr::JapanIndex_t j;
  j.comparison = comparison;
  j.sortId = 9, j.sortVersion = 1;
  j.levels = {Level({0, 1, 2, 3, 4, 5}), Level({6, 7, 8, 9}, {0, 0, 0, 0x10}), Level({10, 11, 12}, {0x20, 0x20, 0})};
  return mdr::BuildJapanese(p, j);
}

struct Search_t {
  mpl_mdr_family_fixture::MdrFamily_t family;
  MDB_mdr_japan_addr_sws_type s;
  unsigned status = 1;
  explicit Search_t(uint32_t comparison, bool withSort)
      : family({kNames}, Index(comparison), [](uint32_t, Tile_t&) {}) {
    if (withSort) {
      srt::File_t sort;
      sort.primary = {srt::LatinTable(9, 1)};
      std::vector<uint8_t> const bytes = srt::Build(sort);
      family.folder.MakeFile("FAMILY.SRT", tlx::test::Bytes(bytes.begin(), bytes.end()));
      // The host lists the folder's files when it is made.
      family.host = BundleHost(family.folder.Path());
      family.host->family_id = mpl_mdr_family_fixture::kFamily;
    }
    status = MDB_mdr_open(&family.index, "FAMILY", withSort ? "FAMILY" : nullptr, family.host.Get());
    if (status == 0) status = MDB_mdr_init_japan_addr_sws(&family.index, &s);
  }
  // The nearest search over a level's records 1 to last: the position and match count.
  std::pair<unsigned, uint32_t> Nearest(uint32_t level, uint32_t last, char const* key) {
    s.level = level, s.first = 1, s.last = last, s.key = key;
    unsigned const st = MDB_mdr_find_nrst_japan_addr(&s);
    return {st, st == 0 ? s.position : 0};
  }
};

TEST(MplMdrJapanese, CollationOrderAndSteps) {
  Search_t q(0, false);
  ASSERT_EQ(0u, q.status);
  EXPECT_EQ((std::pair<unsigned, uint32_t>{0, 2}), q.Nearest(1, 4, "BET"));
  EXPECT_EQ(2u, q.s.match_count);
  EXPECT_EQ(0u, MDB_mdr_find_nxt_japan_addr(&q.s));
  EXPECT_EQ(3u, q.s.position);
  EXPECT_EQ(3u, MDB_mdr_find_nxt_japan_addr(&q.s));  // GAMMA is skipped and ends the level
  EXPECT_EQ((std::pair<unsigned, uint32_t>{0, 1}), q.Nearest(1, 4, "AL"));
  EXPECT_EQ(3u, MDB_mdr_find_prev_japan_addr(&q.s));
  // A key after every name: the last record.
  EXPECT_EQ((std::pair<unsigned, uint32_t>{0, 4}), q.Nearest(1, 4, "ZZ"));
  EXPECT_EQ(0u, q.s.match_count);
  EXPECT_EQ(nullptr, q.family.index.cur_map) << "the tile is released after each name";
}

TEST(MplMdrJapanese, HousingAreasFilteredByType) {
  Search_t q(0, false);
  ASSERT_EQ(0u, q.status);
  // HA-EAST and HA-NORTH are subject to type filtering; unfiltered they are found.
  q.s.no_ha_filter = 1;
  EXPECT_EQ((std::pair<unsigned, uint32_t>{0, 1}), q.Nearest(2, 3, "HA-E"));
  // Filtering with types off: flagged records are invalid, the search moves on to HA-WEST.
  q.s.no_ha_filter = 0;
  EXPECT_EQ((std::pair<unsigned, uint32_t>{0, 3}), q.Nearest(2, 3, "HA-E"));
  // By type: HA-NORTH (types 2 and 11) passes for type 11; HA-EAST (1, 10) does not.
  uint8_t const types[] = {11};
  q.s.ha_by_type = 1, q.s.ha_types = types, q.s.ha_type_count = 1;
  EXPECT_EQ((std::pair<unsigned, uint32_t>{0, 2}), q.Nearest(2, 3, "HA-E"));
  // An empty list accepts every type.
  q.s.ha_type_count = 0;
  EXPECT_EQ((std::pair<unsigned, uint32_t>{0, 1}), q.Nearest(2, 3, "HA-E"));
}

TEST(MplMdrJapanese, PositionsFromTheTileResolution) {
  Search_t q(0, false);
  ASSERT_EQ(0u, q.status);
  MDB_mdr_japan_addr_type r;
  ASSERT_EQ(0u, MDB_mdr_get_japan_addr_rec(&q.s, 3, 0, &r));
  // The tile's most detailed level has 26 bits: coordinates move up by 6.
  EXPECT_EQ(0x1002u << 6, r.x);
  EXPECT_EQ(0x2000u << 6, r.y);
  EXPECT_EQ(nullptr, q.family.index.cur_map);
}

TEST(MplMdrJapanese, NaturalOrderNeedsTheSortFile) {
  Search_t q(1, false);
  ASSERT_EQ(0u, q.status);
  EXPECT_EQ(1u, q.Nearest(0, 6, "2").first);
}

TEST(MplMdrJapanese, NaturalOrder) {
  // Level 0: 1, 2, 10, 12, B2, B10.
  Search_t q(1, true);
  ASSERT_EQ(0u, q.status);
  struct Case_t {
    char const* key;
    uint32_t position, matches;
  };
  for (Case_t const& c : {Case_t{"2", 2, 1}, Case_t{"02", 2, 1}, Case_t{"10", 3, 1}, Case_t{"12", 4, 1},
                          Case_t{"B", 5, 2}, Case_t{"B3", 6, 0}, Case_t{"B10", 6, 1}, Case_t{"C", 6, 0}}) {
    EXPECT_EQ((std::pair<unsigned, uint32_t>{0, c.position}), q.Nearest(0, 6, c.key)) << c.key;
    EXPECT_EQ(c.matches, q.s.match_count) << c.key;
  }
  EXPECT_EQ(0u, MDB_mdr_find_prev_japan_addr(&q.s));
  EXPECT_EQ(5u, q.s.position);
}

}  // namespace mpl_mdr_japanese_tests
