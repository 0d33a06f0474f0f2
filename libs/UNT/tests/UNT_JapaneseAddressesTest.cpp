// The Japanese address tables of built tiles: records, child ranges (shared, last), sort
// keys, and the prefecture, city and housing-area spell-finds with their steps, as tables of
// typed text and flags against the expected sequence.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MDB_JapaneseAddresses.h"
#include "MDB_Search.h"
#include "TLX_MapLabels.h"
#include "TLX_MapPlaces.h"
#include "TLX_MapTileFolder.h"

namespace unt_japanese_addresses_test {

using namespace tlx::mapbuild;

// Prefectures (label A shown, B searched): 1 OSAKA/OS (cities 1-2), 2 KYOTO/KY (3-4),
// 3 NANIWA/NA sharing prefecture 1's cities, 4 NARA/NR (5-6, to the table's end).
// Cities, by record: 1 SAKAI, 2 IKEDA, 3 UJI, 4 FUSHIMI, 5 GOJO, 6 TENRI; the sort keys give
// each prefecture's cities in name order. Housing areas (A and B, sorted by B in record
// order): city 1 has 1-3 (AOI/A, BUN/B, CHUO/C), city 2 has 4, cities 3-6 have 5.
struct Labels_t {
  LabelSection_t section{9};
  uint32_t operator()(char const* text) { return section.Add(text); }
};

Tile_t JapanTile(bool coordinates = true) {
  Tile_t t = FullTile("JAPAN", {{0, false, 24, 1}});
  Labels_t l;
  JapanTables_t j;
  j.prefectureLayout.keyOffsetBytes = 1;
  j.cityLayout.labelB = false;
  j.cityLayout.keyOffsetBytes = 1;
  j.areaLayout.coordinates = coordinates;
  j.prefectures = {{l("OSAKA"), l("OS"), 1, 0, {1, 0}}, {l("KYOTO"), l("KY"), 3, 0, {1, 0}},
                   {l("NANIWA"), l("NA"), 0, 1, {}}, {l("NARA"), l("NR"), 5, 0, {0, 1}}};
  j.cities = {{l("SAKAI"), 0, 1, 0, {0, 1, 2}}, {l("IKEDA"), 0, 4, 0, {}}, {l("UJI"), 0, 5, 0, {}},
              {l("FUSHIMI"), 0, 5, 3, {}}, {l("GOJO"), 0, 5, 3, {}}, {l("TENRI"), 0, 5, 3, {}}};
  j.areas = {{l("AOI"), l("A"), 0x123456, 0x654321}, {l("BUN"), l("B"), 1, 2}, {l("CHUO"), l("C"), 3, 4},
             {l("DAI"), l("D"), 5, 6}, {l("EKI"), l("E"), 7, 8}};
  t.labelData = l.section.Data();
  AddJapaneseTables(t, j);
  return t;
}

uint32_t U32(Bytes const& b, std::size_t at) {
  return uint32_t{b[at]} | uint32_t{b[at + 1]} << 8 | uint32_t{b[at + 2]} << 16 | uint32_t{b[at + 3]} << 24;
}

TEST(UntJapanTables, AsAssembledByHand) {
  Built_t const built = Build(JapanTile());
  Bytes const& lbl = built.SubFile(".LBL");
  // Record 16 (header 236): prefectures of 8 bytes: label A (bit 23: shares), label B, the
  // first child in one byte (6 cities), the sort-key block offset in one byte.
  EXPECT_EQ(U32(lbl, 236 + 4), 32u);
  EXPECT_EQ(lbl[236 + 8], 8);
  uint32_t const prefectures = U32(lbl, 236);
  Bytes const third(lbl.begin() + prefectures + 16, lbl.begin() + prefectures + 24);
  EXPECT_EQ(third[2] & 0x80, 0x80);
  EXPECT_EQ(third[6], 1);  // the prefecture whose cities it uses
  EXPECT_EQ(third[7], 2);
  // Record 24 (header 346): the blocks of one-bit entries, least significant bit first:
  // {1, 0}, {1, 0}, {0, 1}.
  uint32_t const keys = U32(lbl, 346);
  EXPECT_EQ(U32(lbl, 350), 3u);
  EXPECT_EQ(Bytes(lbl.begin() + keys, lbl.begin() + keys + 3), (Bytes{0x01, 0x01, 0x02}));
  // Record 18 (header 264): housing areas of 12 bytes, the coordinates last.
  EXPECT_EQ(lbl[264 + 8], 12);
  uint32_t const areas = U32(lbl, 264);
  EXPECT_EQ(Bytes(lbl.begin() + areas + 6, lbl.begin() + areas + 12), (Bytes{0x56, 0x34, 0x12, 0x21, 0x43, 0x65}));
}

class UntJapan : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(folder.Open(Build(JapanTile())), 0u); }
  MDB_work_area_tag_type& A() { return folder.Area(); }
  TileFolder_t folder;
  char name[32] = {};
};

TEST_F(UntJapan, RecordsRangesAndSortKeys) {
  struct Case {
    uint32_t prefecture;
    uint32_t first, last, keys;
  };
  for (Case const& c : {Case{1, 1, 2, 0}, Case{2, 3, 4, 1}, Case{3, 1, 2, 0}, Case{4, 5, 6, 2}}) {
    MDB_unpacked_prefecture_type p;
    ASSERT_EQ(MDB_get_prefecture_rec(&A(), c.prefecture, &p), 0u) << c.prefecture;
    EXPECT_EQ(p.first_city, c.first) << c.prefecture;
    EXPECT_EQ(p.last_city, c.last) << c.prefecture;
    EXPECT_EQ(p.skey_ofs, c.keys) << c.prefecture;
    EXPECT_NE(p.lbl_b, 0xFFFFFFFFu);
  }
  MDB_unpacked_prefecture_type p;
  EXPECT_EQ(MDB_get_prefecture_rec(&A(), 0, &p), MDB_NONE);
  EXPECT_EQ(MDB_get_prefecture_rec(&A(), 5, &p), MDB_NONE);
  EXPECT_EQ(MDB_get_prefecture_rec(&A(), 1, nullptr), MDB_FAIL);
  MDB_unpacked_prefecture_city_type c;
  ASSERT_EQ(MDB_get_prefecture_city_rec(&A(), 1, &c), 0u);
  EXPECT_EQ(c.first_area, 1u);
  EXPECT_EQ(c.last_area, 3u);
  EXPECT_EQ(c.lbl_b, 0xFFFFFFFFu);  // the city table has no label B
  ASSERT_EQ(MDB_get_prefecture_city_rec(&A(), 6, &c), 0u);
  EXPECT_EQ(c.first_area, 5u);
  EXPECT_EQ(c.last_area, 5u);
  MDB_unpacked_housing_area_type h;
  ASSERT_EQ(MDB_get_housing_area_rec(&A(), 1, &h), 0u);
  EXPECT_EQ(h.coord1, 0x12345600u);
  EXPECT_EQ(h.coord2, 0x65432100u);
  // Sort keys: place k of the prefecture's name order as a 0-based record index.
  uint32_t id = 0;
  ASSERT_EQ(MDB_get_pref_city_id_by_skey(&A(), 1, 0, &id), 0u);
  EXPECT_EQ(id, 1u);  // IKEDA, record 2
  ASSERT_EQ(MDB_get_pref_city_id_by_skey(&A(), 2, 1, &id), 0u);
  EXPECT_EQ(id, 2u);  // UJI, record 3
  EXPECT_EQ(MDB_get_pref_city_id_by_skey(&A(), 1, 2, &id), MDB_NONE);
  ASSERT_EQ(MDB_get_housing_area_id_by_skey(&A(), 1, 2, &id), 0u);
  EXPECT_EQ(id, 2u);
}

TEST_F(UntJapan, PrefectureSearch) {
  struct Case {
    char const* text;
    uint8_t use_a;
    uint32_t flags;
    std::vector<uint32_t> sequence;
    std::string shown;  // the first result's name
  };
  // Label B is searched (KY finds KYOTO) unless label A is asked for; next keeps to the
  // names that begin with the text, and wraps once with flag bit 3.
  for (Case const& c : {Case{"K", 0, 0, {2}, "KYOTO"}, Case{"N", 0, 0, {3, 4}, "NANIWA"},
                        Case{"NA", 1, 0, {3, 4}, "NANIWA"}, Case{"NAR", 1, 0, {4}, "NARA"},
                        Case{"N", 1, MDB_JPN_SWS_WRAP, {3, 4, 3, 4}, "NANIWA"}, Case{"", 0, 0, {1, 2, 3, 4}, "OSAKA"}}) {
    MDB_prefecture_sws_type s;
    s.name = name, s.name_size = sizeof name, s.flags = c.flags;
    s.name_len = static_cast<uint8_t>(std::string(c.text).size());
    std::vector<uint32_t> got;
    unsigned st = MDB_splfnd_nrst_prefecture(&A(), c.text, &s, c.use_a);
    EXPECT_EQ(std::string(name), c.shown) << c.text;
    while (st == MDB_OK && got.size() < c.sequence.size()) {
      got.push_back(s.current);
      st = MDB_splfnd_nxt_prefecture(&A(), &s);
    }
    if (!(c.flags & MDB_JPN_SWS_WRAP)) { EXPECT_EQ(st, MDB_NONE) << c.text; }
    EXPECT_EQ(got, c.sequence) << c.text;
  }
  MDB_prefecture_sws_type s;
  s.name = name, s.name_size = sizeof name, s.name_len = 1;
  EXPECT_EQ(MDB_splfnd_nrst_prefecture(&A(), "Z", &s, 0), MDB_NONE);
  s.current = 9;
  EXPECT_EQ(MDB_splfnd_nxt_prefecture(&A(), &s), MDB_FAIL);
  // Previous at the first without wrap: 3, the label cleared.
  s.current = 1, s.name_len = 0;
  EXPECT_EQ(MDB_splfnd_prev_prefecture(&A(), &s), MDB_NONE);
  EXPECT_EQ(s.label, 0xFFFFFFFFu);
}

TEST_F(UntJapan, CityAndHousingAreaSearch) {
  // Cities of a prefecture in name order through its sort keys.
  struct Case {
    uint32_t prefecture;
    char const* text;
    uint32_t flags;
    std::vector<std::string> names;
  };
  for (Case const& c : {Case{1, "I", 0, {"IKEDA", "SAKAI"}}, Case{1, "S", 0, {"SAKAI"}},
                        Case{3, "", 0, {"IKEDA", "SAKAI"}},  // shares prefecture 1's cities
                        Case{2, "U", MDB_JPN_SWS_WRAP, {"UJI", "FUSHIMI", "UJI"}}, Case{4, "A", 0, {"GOJO", "TENRI"}},
                        Case{4, "Z", 0, {"TENRI"}}}) {
    MDB_prefecture_city_sws_type s;
    s.name = name, s.name_size = sizeof name, s.flags = c.flags, s.prefecture = c.prefecture;
    s.name_len = static_cast<uint8_t>(std::string(c.text).size());
    std::vector<std::string> got;
    unsigned st = MDB_splfnd_nrst_prefecture_city(&A(), c.text, &s, 1);
    while (st == MDB_OK && got.size() < c.names.size()) {
      got.push_back(name);
      st = MDB_splfnd_nxt_prefecture_city(&A(), &s);
    }
    EXPECT_EQ(got, c.names) << c.prefecture << " " << c.text;
    if (!(c.flags & MDB_JPN_SWS_WRAP)) { EXPECT_EQ(st, MDB_NONE) << c.prefecture << " " << c.text; }
  }
  // Housing areas of city 1 without sort keys: label B searched, label A shown.
  MDB_housing_area_sws_type h;
  h.name = name, h.name_size = sizeof name, h.city = 1, h.name_len = 1;
  ASSERT_EQ(MDB_splfnd_nrst_housing_area(&A(), "B", &h, 0), 0u);
  EXPECT_EQ(h.current, 2u);
  EXPECT_STREQ(name, "BUN");
  ASSERT_EQ(MDB_splfnd_prev_housing_area(&A(), &h), 0u);
  EXPECT_STREQ(name, "AOI");
  EXPECT_EQ(MDB_splfnd_prev_housing_area(&A(), &h), MDB_NONE);
  h.current = 9;
  EXPECT_EQ(MDB_splfnd_nxt_housing_area(&A(), &h), MDB_FAIL);
  // The progress callback stops the city search.
  MDB_set_srch_prg_cb(&A(), [](uint8_t, uint8_t, void*) -> uint8_t { return 0; }, nullptr);
  MDB_prefecture_city_sws_type s;
  s.name = name, s.name_size = sizeof name, s.prefecture = 1;
  EXPECT_EQ(MDB_splfnd_nrst_prefecture_city(&A(), "", &s, 1), MDB_STOPPED);
  MDB_set_srch_prg_cb(&A(), nullptr, nullptr);
}

TEST(UntJapanTables, WithoutCoordinatesOrTables) {
  TileFolder_t folder;
  ASSERT_EQ(folder.Open(Build(JapanTile(false))), 0u);
  MDB_unpacked_housing_area_type h;
  ASSERT_EQ(MDB_get_housing_area_rec(&folder.Area(), 2, &h), 0u);
  EXPECT_EQ(h.coord1, 0x80000000u);
  EXPECT_EQ(h.coord2, 0x80000000u);
  TileFolder_t bare;
  ASSERT_EQ(bare.Open(Build(FullTile("BARE", {{0, false, 24, 1}}))), 0u);
  MDB_unpacked_prefecture_type p;
  EXPECT_EQ(MDB_get_prefecture_rec(&bare.Area(), 1, &p), MDB_NONE);
  MDB_prefecture_sws_type s;
  EXPECT_EQ(MDB_splfnd_nrst_prefecture(&bare.Area(), "A", &s, 0), MDB_NONE);
  MDB_prefecture_city_sws_type c;
  c.prefecture = 1;
  EXPECT_EQ(MDB_splfnd_nrst_prefecture_city(&bare.Area(), "A", &c, 0), MDB_NONE);
}

}  // namespace unt_japanese_addresses_test
