// The Japanese addresses of the search index: the level directory, the records and their
// fields, POI lists, steps that skip marked records, the comparison kinds, the natural order
// over a UTF-8 sort file and the level codes. (Names are map labels in the tiles: the name
// searches over a family's maps are tested with the map layer.)
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "MDB_MdrJapanese.h"
#include "MDB_Search.h"
#include "TLX_SearchIndexJapanese.h"
#include "TLX_SortFile.h"
#include "UNT_MdrFolder.h"

namespace unt_mdr_japanese_test {

namespace mdr = tlx::mapbuild::mdr;
namespace srt = tlx::mapbuild::srt;

// Two levels: three prefectures (the second skipped by steps, the first with a POI list);
// four housing areas with sort and name labels, two of them subject to type filtering.
mdr::JapanIndex_t Sample() {
  mdr::JapanIndex_t j;
  j.countBits = 4, j.idBits = 20;
  j.poiLists = {{0x12345, 0xFFFFF, 7}, {0x4}};
  mdr::JapanLevel_t prefectures;
  prefectures.mapBits = 2, prefectures.padBits = 5;
  prefectures.records = {{1, 0xFFFFFFFF, 0x100, 0, 7, 0, 0, 0, 0, 0, 0},
                         {2, 0xFFFFFFFF, 0x200, 0, 8, 0x10, 0, 0, 0, 0, -1},
                         {1, 0xFFFFFFFF, 0xFFFFFFFF, 0, 9, 0, 0, 0, 0, 0, 1}};
  mdr::JapanLevel_t areas;
  areas.mapBits = 2, areas.sort = true, areas.poiBits = 0;
  areas.records = {{1, 0x10, 0x11, 1, 0, 0x20, 0, 0, 3, 4, -1},
                   {1, 0x20, 0x21, 1, 0, 0, 0, 0, 0, 0, -1},
                   {2, 0xFFFFFFFF, 0x31, 3, 0, 0x20, 0, 0, 5, 6, -1},
                   {2, 0x40, 0x41, 3, 0, 0x10, 0, 0, 0, 0, -1}};
  j.levels = {prefectures, areas};
  return j;
}

mdr::Product_t Maps() {
  mdr::Product_t p;
  p.mapIds = {11, 12};
  return p;
}

class MdbMdrJapanese : public ::testing::Test {
 protected:
  void Open(mdr::JapanIndex_t const& j) {
    ASSERT_EQ(0u, mFolder.Open(mdr::BuildJapanese(Maps(), j)));
    ASSERT_EQ(0u, MDB_mdr_init_japan_addr_sws(&mFolder.Area(), &mSws));
  }
  unt_test::MdrFolder_t mFolder;
  MDB_mdr_japan_addr_sws_type mSws;
};

TEST_F(MdbMdrJapanese, DirectoryAndRecords) {
  Open(Sample());
  ASSERT_EQ(2u, mSws.level_count);
  EXPECT_EQ(3u, mSws.levels[0].count);
  EXPECT_EQ(4u, mSws.levels[1].count);
  EXPECT_EQ(24, mSws.levels[1].lbl_bits);
  EXPECT_EQ(1, mSws.levels[1].has_sort);
  EXPECT_EQ(16, mSws.levels[0].poi_bits);
  MDB_mdr_japan_addr_type r;
  ASSERT_EQ(0u, MDB_mdr_get_japan_addr_rec(&mSws, 2, 0, &r));
  EXPECT_EQ(2u, r.map);
  EXPECT_EQ(0x200u, r.name_lbl);
  EXPECT_EQ(0xFFFFFFFFu, r.sort_lbl);  // the level has no sort labels
  EXPECT_EQ(8u, r.link);
  EXPECT_EQ(0x10u, r.type);
  EXPECT_EQ(0xFFFFFFFFu, r.poi);
  // A level without coordinates gives no position for any record.
  EXPECT_EQ(0xBFFFFFFFu, r.x);
  EXPECT_EQ(0xBFFFFFFFu, r.y);
  ASSERT_EQ(0u, MDB_mdr_get_japan_addr_rec(&mSws, 3, 0, &r));
  EXPECT_EQ(0xFFFFFFFFu, r.name_lbl);  // all ones: none
  ASSERT_EQ(0u, MDB_mdr_get_japan_addr_rec(&mSws, 3, 1, &r));
  EXPECT_EQ(0xFFFFFFFFu, r.sort_lbl);
  EXPECT_EQ(0x31u, r.name_lbl);
  EXPECT_EQ(3u, r.parent);
  EXPECT_EQ(0x20u, r.type);
  EXPECT_EQ(5, r.ha_type1);
  EXPECT_EQ(6, r.ha_type2);
  EXPECT_EQ(3u, MDB_mdr_get_japan_addr_rec(&mSws, 0, 0, &r));
  EXPECT_EQ(3u, MDB_mdr_get_japan_addr_rec(&mSws, 4, 0, &r));
  EXPECT_EQ(3u, MDB_mdr_get_japan_addr_rec(&mSws, 1, 2, &r));
  EXPECT_EQ(0xFFFFFFFFu, r.name_lbl);
  EXPECT_EQ(0xBFFFFFFFu, r.x);
}

TEST_F(MdbMdrJapanese, InitialisingNeedsLevels) {
  MDB_mdr_japan_addr_sws_type s;
  EXPECT_EQ(1u, MDB_mdr_init_japan_addr_sws(nullptr, &s));
  ASSERT_EQ(0u, mFolder.Open(mdr::Build(Maps())));
  EXPECT_EQ(3u, MDB_mdr_init_japan_addr_sws(&mFolder.Area(), &s));
  EXPECT_EQ(1u, MDB_mdr_init_japan_addr_sws(&mFolder.Area(), nullptr));
}

TEST_F(MdbMdrJapanese, PoiLists) {
  Open(Sample());
  MDB_mdr_japan_addr_type r;
  ASSERT_EQ(0u, MDB_mdr_get_japan_addr_rec(&mSws, 1, 0, &r));
  uint32_t count = 0;
  ASSERT_EQ(0u, MDB_mdr_get_japan_addr_to_poi_count(&mSws, r.poi, &count));
  EXPECT_EQ(3u, count);
  // Ids unpack to the point-id form: the low 12 bits, the rest moved up to bit 16.
  std::vector<uint32_t> ids;
  for (uint32_t n = 1; n <= count; ++n) {
    uint32_t id = 0;
    ASSERT_EQ(0u, MDB_mdr_get_japan_addr_to_poi_id(&mSws, r.poi, n, &id));
    ids.push_back(id);
  }
  EXPECT_EQ((std::vector<uint32_t>{0x120345, 0xFF0FFF, 7}), ids);
  uint32_t id = 0;
  EXPECT_EQ(3u, MDB_mdr_get_japan_addr_to_poi_id(&mSws, r.poi, 4, &id));
  EXPECT_EQ(0xFFFFFFFFu, id);
  EXPECT_EQ(3u, MDB_mdr_get_japan_addr_to_poi_id(&mSws, r.poi, 0, &id));
  ASSERT_EQ(0u, MDB_mdr_get_japan_addr_rec(&mSws, 3, 0, &r));
  ASSERT_EQ(0u, MDB_mdr_get_japan_addr_to_poi_count(&mSws, r.poi, &count));
  EXPECT_EQ(1u, count);
  ASSERT_EQ(0u, MDB_mdr_get_japan_addr_to_poi_id(&mSws, r.poi, 1, &id));
  EXPECT_EQ(4u, id);
  EXPECT_EQ(1u, MDB_mdr_get_japan_addr_to_poi_count(&mSws, 0xFFFFFFFFu, &count));
  EXPECT_EQ(1u, MDB_mdr_get_japan_addr_to_poi_id(&mSws, 0xFFFFFFFFu, 1, &id));
  EXPECT_EQ(0xFFFFFFFFu, id);
  // Without count or id widths.
  mdr::JapanIndex_t j = Sample();
  j.countBits = 0;
  unt_test::MdrFolder_t other;
  ASSERT_EQ(0u, other.Open(mdr::BuildJapanese(Maps(), j)));
  MDB_mdr_japan_addr_sws_type s;
  ASSERT_EQ(0u, MDB_mdr_init_japan_addr_sws(&other.Area(), &s));
  EXPECT_EQ(3u, MDB_mdr_get_japan_addr_to_poi_count(&s, 0, &count));
  EXPECT_EQ(3u, MDB_mdr_get_japan_addr_to_poi_id(&s, 0, 1, &id));
}

TEST_F(MdbMdrJapanese, StepsSkipMarkedRecords) {
  Open(Sample());
  mSws.level = 0, mSws.first = 1, mSws.last = 3, mSws.position = 1;
  EXPECT_EQ(0u, MDB_mdr_find_nxt_japan_addr(&mSws));
  EXPECT_EQ(3u, mSws.position);
  EXPECT_EQ(3u, MDB_mdr_find_nxt_japan_addr(&mSws));
  EXPECT_EQ(0u, MDB_mdr_find_prev_japan_addr(&mSws));
  EXPECT_EQ(1u, mSws.position);
  EXPECT_EQ(3u, MDB_mdr_find_prev_japan_addr(&mSws));
  // Within a narrower range the step stops at its end.
  mSws.level = 1, mSws.first = 2, mSws.last = 4, mSws.position = 2;
  EXPECT_EQ(0u, MDB_mdr_find_nxt_japan_addr(&mSws));
  EXPECT_EQ(3u, mSws.position);
  EXPECT_EQ(3u, MDB_mdr_find_nxt_japan_addr(&mSws));  // record 4 is skipped and ends the range
  EXPECT_EQ(0u, MDB_mdr_find_prev_japan_addr(&mSws));
  EXPECT_EQ(3u, mSws.position);
}

TEST_F(MdbMdrJapanese, ComparisonKinds) {
  // Kind 2 makes every nearest search fail; natural order needs the sort file.
  for (uint32_t kind : {2u, 1u}) {
    mdr::JapanIndex_t j = Sample();
    j.comparison = kind;
    unt_test::MdrFolder_t f;
    ASSERT_EQ(0u, f.Open(mdr::BuildJapanese(Maps(), j)));
    MDB_mdr_japan_addr_sws_type s;
    ASSERT_EQ(0u, MDB_mdr_init_japan_addr_sws(&f.Area(), &s));
    s.first = 1, s.last = 3, s.key = "A";
    EXPECT_EQ(1u, MDB_mdr_find_nrst_japan_addr(&s)) << kind;
  }
  Open(Sample());
  mSws.first = 0, mSws.last = 0, mSws.key = "A";
  EXPECT_EQ(3u, MDB_mdr_find_nrst_japan_addr(&mSws));
}

TEST_F(MdbMdrJapanese, NaturalOrderOverAUtf8SortFile) {
  srt::Table_t t = srt::LatinTable(9, 1);
  t.codePage = 65001;
  t.flags = srt::kEncodingUtf8 | srt::kLevels(3) | srt::kWidePrimary;
  srt::File_t sort;
  sort.primary = {t};
  mdr::File_t index = mdr::Layout(Maps());
  index.sortId1 = 9, index.sortId2 = 1;
  ASSERT_EQ(0u, mFolder.Open(mdr::Build(index), srt::Build(sort), true));
  MDB_mdr_japan_addr_sws_type s;
  EXPECT_EQ(3u, MDB_mdr_init_japan_addr_sws(&mFolder.Area(), &s));  // no levels, but the state is filled
  EXPECT_EQ(65001, s.code_page);
  EXPECT_EQ(1u, s.srt_info);
  struct Case_t {
    char const* key;
    char const* name;
    uint8_t answer;
  };
  std::vector<Case_t> const cases = {
      {"2", "10", MDB_BSCF_KEY_LESS},                  // 2 sorts before 10
      {"10", "2", MDB_BSCF_KEY_GREATER},
      {"02", "2", MDB_BSCF_MATCH},                     // leading zeros do not count
      {"\xEF\xBC\x91\xEF\xBC\x92", "12", MDB_BSCF_MATCH},  // full-width 1 2
      {"12", "\xEF\xBC\x91\xEF\xBC\x92", MDB_BSCF_MATCH},
      {"\xEF\xBC\x90" "7", "7", MDB_BSCF_MATCH},       // a full-width leading zero
      {"1", "12", MDB_BSCF_MATCH},                     // a key that begins the name
      {"13", "12", MDB_BSCF_KEY_GREATER},
      {"9B", "9A", MDB_BSCF_KEY_GREATER},
      {"B9", "B10", MDB_BSCF_KEY_LESS},
      {"B", "BA", MDB_BSCF_MATCH},
      {"BA", "B", MDB_BSCF_KEY_GREATER},               // the name ends first
      {"3", "A", MDB_BSCF_KEY_LESS},                   // a digit sorts first
      {"A", "3", MDB_BSCF_KEY_GREATER},
      {"a", "A", MDB_BSCF_MATCH},                      // case weighs at level 2 only
      {"A", "B", MDB_BSCF_KEY_LESS},
  };
  for (Case_t const& c : cases) {
    EXPECT_EQ(c.answer, mdb_mdr_japan_natural_cmp(&s, c.key, c.name)) << c.key << " / " << c.name;
  }
}

TEST(MdbMdrJapaneseLevels, NextLevelOfAPrefectureCode) {
  EXPECT_EQ(3u, MDB_prefecture_addr_get_next_level(3));
  EXPECT_EQ(7u, MDB_prefecture_addr_get_next_level(0x40));
  EXPECT_EQ(13u, MDB_prefecture_addr_get_next_level(0x1C5));
  EXPECT_EQ(0u, MDB_prefecture_addr_get_next_level(0x38));
}

}  // namespace unt_mdr_japanese_test
