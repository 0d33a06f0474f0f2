// Country, region and city records and photos of built tiles: record bytes against bytes
// assembled by hand, language chains, region and country labels, point cities, and the
// photo index with its blobs.
#include <gtest/gtest.h>

#include <stdexcept>

#include "MDB_Photos.h"
#include "MDB_PlaceRecords.h"
#include "TLX_MapPlaces.h"
#include "TLX_MapTileFolder.h"

namespace unt_place_records_test {

using namespace tlx::mapbuild;

PlaceTables_t Places(bool languages) {
  PlaceTables_t p;
  p.languages = languages;
  // Country 1 in two languages (a chain), country 2 alone.
  p.countries = {{0x123456, 1, 5}, {0x000111, 3, 7}, {0x000222, 0, 5}};
  // Region 1 of country 1, region 2 of country 3 (the second country record).
  p.regions = {{1, 0x010203, 0, 5}, {3, 0x000333, 0, 5}};
  City_t plain;
  plain.label = 0x000444, plain.parent = 1;
  City_t point;
  point.point = (2u << 16) | 0x8000 | 0x0305, point.parent = 3, point.countryParent = true;
  p.cities = {plain, point};
  return p;
}

Tile_t PlaceTile(PlaceTables_t const& places = Places(true)) {
  Tile_t t = FullTile("PLACES", {{0, false, 24, 1}});
  t.mapNumber = 0x7777;
  AddPlaceTables(t, places);
  AddPhotoTable(t, {{{1, 2, 3}, Bytes{4, 5}, 2u}, {{6}, Bytes{}, 0xFFFFFFFFu}, {{7, 8}, Bytes{9}, 1u}});
  return t;
}

uint32_t U32(Bytes const& b, std::size_t at) {
  return uint32_t{b[at]} | uint32_t{b[at + 1]} << 8 | uint32_t{b[at + 2]} << 16 | uint32_t{b[at + 3]} << 24;
}

TEST(UntPlaceRecords, TablesAsAssembledByHand) {
  Built_t const built = Build(PlaceTile());
  Bytes const& lbl = built.SubFile(".LBL");
  // Countries (record 1 at header offset 31): label bits 0-21 and chain position in 24 bits,
  // then the language byte; record size 4, flags bit 0.
  uint32_t const countries = U32(lbl, 31);
  EXPECT_EQ(U32(lbl, 35), 12u);
  EXPECT_EQ(lbl[39], 4);
  EXPECT_EQ(U32(lbl, 41), 1u);
  EXPECT_EQ(Bytes(lbl.begin() + countries, lbl.begin() + countries + 8), (Bytes{0x56, 0x34, 0x52, 5, 0x11, 0x01, 0xC0, 7}));
  // Regions (record 2 at 45): country number, label bits 0-15, label bits 16-21 and chain, language.
  uint32_t const regions = U32(lbl, 45);
  EXPECT_EQ(Bytes(lbl.begin() + regions, lbl.begin() + regions + 6), (Bytes{1, 0, 0x03, 0x02, 0x01, 5}));
  // Cities (record 3 at 59): the point city's item low byte, subdivision bytes, parent
  // word with the country and point bits, language word with item bits 8-11 and the
  // extended bit 13.
  uint32_t const cities = U32(lbl, 59);
  EXPECT_EQ(Bytes(lbl.begin() + cities + 7, lbl.begin() + cities + 14), (Bytes{0x05, 0x02, 0x00, 0x03, 0xC0, 0x00, 0x23}));
}

class UntPlaces : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(folder.Open(Build(PlaceTile())), 0u); }
  mdb_csc_rec_type Read(uint8_t kind, uint32_t number, unsigned want = MDB_OK) {
    mdb_csc_rec_type r;
    r.kind = kind, r.num = number;
    EXPECT_EQ(mdb_csc_get_rec(&folder.Area(), &r), want) << int{kind} << " " << number;
    return r;
  }
  TileFolder_t folder;
};

TEST_F(UntPlaces, Records) {
  mdb_csc_rec_type r = Read(MDB_CSC_COUNTRY, 1);
  EXPECT_EQ(r.lbl, 0x123456u);
  EXPECT_EQ(r.chain, 1);
  EXPECT_EQ(r.lang, 5);
  EXPECT_EQ(r.ref, 0xFFFFFFFFu);
  r = Read(MDB_CSC_REGION, 1);
  EXPECT_EQ(r.lbl, 0x010203u);
  EXPECT_EQ(r.ref, 1u);
  r = Read(MDB_CSC_CITY, 1);
  EXPECT_EQ(r.lbl, 0x444u);
  EXPECT_EQ(r.ref, 0xFFFFFFFFu);
  EXPECT_EQ(r.parent, 1u);
  r = Read(MDB_CSC_CITY, 2);
  EXPECT_EQ(r.lbl, 0xFFFFFFFFu);
  EXPECT_EQ(r.ref, (2u << 16) | 0x8000 | 0x0305);
  EXPECT_EQ(r.parent, 0x4003u);
  Read(MDB_CSC_CITY, 0, MDB_NONE);
  Read(MDB_CSC_CITY, 3, MDB_NONE);
  Read(MDB_CSC_COUNTRY, 4, MDB_NONE);
  Read(4, 1, MDB_FAIL);
  EXPECT_EQ(mdb_csc_get_rec(nullptr, &r), MDB_FAIL);
}

TEST_F(UntPlaces, LanguageChains) {
  MDB_work_area_tag_type& a = folder.Area();
  mdb_csc_rec_type r = Read(MDB_CSC_COUNTRY, 2);
  ASSERT_EQ(mdb_csc_get_base_or_last_rec(&a, &r, true), 0u);
  EXPECT_EQ(r.num, 1u);
  ASSERT_EQ(mdb_csc_get_base_or_last_rec(&a, &r, false), 0u);
  EXPECT_EQ(r.num, 2u);
  EXPECT_EQ(mdb_csc_get_nxt_prv(&a, &r, true), MDB_NONE);  // the chain's end
  EXPECT_EQ(r.num, 2u);
  ASSERT_EQ(mdb_csc_get_lang(&a, &r, 7), 0u);
  EXPECT_EQ(r.lbl, 0x111u);
  ASSERT_EQ(mdb_csc_get_lang(&a, &r, 5), 0u);
  EXPECT_EQ(r.lbl, 0x123456u);
  ASSERT_EQ(mdb_csc_get_lang(&a, &r, 9), 0u);  // no such language: the chain's first record
  EXPECT_EQ(r.num, 1u);
  r = Read(MDB_CSC_COUNTRY, 3);  // a record alone
  ASSERT_EQ(mdb_csc_get_lang(&a, &r, 7), 0u);
  EXPECT_EQ(r.num, 3u);
}

TEST_F(UntPlaces, RegionAndCountryLabels) {
  MDB_work_area_tag_type& a = folder.Area();
  struct Case {
    uint32_t reference;
    unsigned status;
    uint32_t country, region;
  };
  for (Case const& c : {Case{1, 0, 0x123456, 0x010203}, Case{2, 0, 0x222, 0x333}, Case{0x4001, 0, 0x123456, 0},
                        Case{0, 0, 0, 0}, Case{3, 3, 0, 0xFFFFFFFF}, Case{0x4009, 3, 0xFFFFFFFF, 0}}) {
    uint32_t country = 1, region = 1;
    EXPECT_EQ(mdb_get_st_cntry(&a, c.reference, &country, &region), c.status) << c.reference;
    EXPECT_EQ(country, c.country) << c.reference;
    EXPECT_EQ(region, c.region) << c.reference;
  }
  // In the engine's language: the label of the chain's record in it, else the first one.
  mdb_csc_rec_type r = Read(MDB_CSC_COUNTRY, 1);
  ASSERT_EQ(mdb_csc_get_lang(&a, &r, 0), 0u);
  uint32_t country = 0, region = 0;
  ASSERT_EQ(mdb_get_st_cntry_ex(&a, 0x4002, &country, &region, true), 0u);
  EXPECT_EQ(country, r.lbl);
}

TEST(UntPlacesPlain, TablesWithoutLanguages) {
  TileFolder_t folder;
  PlaceTables_t places = Places(false);
  places.cities.back().point = (2u << 16) | 5;  // item 5 of subdivision 2
  ASSERT_EQ(folder.Open(Build(PlaceTile(places))), 0u);
  // Item bits 8-11 and the extended bit need the language word.
  places.cities.back().point = (2u << 16) | 0x105;
  EXPECT_THROW(PlaceTile(places), std::invalid_argument);
  mdb_csc_rec_type r;
  r.kind = MDB_CSC_CITY, r.num = 2;
  ASSERT_EQ(mdb_csc_get_rec(&folder.Area(), &r), 0u);
  EXPECT_EQ(r.ref, (2u << 16) | 5);
  EXPECT_EQ(r.chain, 0);
  r.kind = MDB_CSC_COUNTRY, r.num = 2;
  ASSERT_EQ(mdb_csc_get_rec(&folder.Area(), &r), 0u);
  EXPECT_EQ(r.lbl, 0x111u);
  EXPECT_EQ(r.lang, 0);
}

TEST(UntPlacesDamaged, LanguageWordBit12) {
  Built_t built = Build(PlaceTile());
  Bytes const& lbl = built.SubFile(".LBL");
  built.Patch(".LBL", U32(lbl, 59) + 7 + 6, {0x33});  // the point city's language word, bit 12 set
  TileFolder_t folder;
  ASSERT_EQ(folder.Open(built), 0u);
  mdb_csc_rec_type r;
  r.kind = MDB_CSC_CITY, r.num = 2;
  EXPECT_EQ(mdb_csc_get_rec(&folder.Area(), &r), MDB_FAIL);
  EXPECT_EQ(r.ref, (2u << 16) | 0x8000 | 0x05);  // bits 8-11 left clear
  EXPECT_EQ(r.parent, 0x4003u);
}

TEST(UntPhotos, IndexAndBlobs) {
  Built_t built = Build(PlaceTile());
  TileFolder_t folder;
  ASSERT_EQ(folder.Open(built), 0u);
  Bytes const& lbl = built.SubFile(".LBL");
  auto blob = [&lbl](int32_t at, int32_t n) { return Bytes(lbl.begin() + at, lbl.begin() + at + n); };
  MDB_photo_info_type info;
  ASSERT_EQ(MDB_get_photo_info(&folder.Area(), 0, &info), 0u);
  EXPECT_EQ(blob(info.data_off, info.data_len), (Bytes{1, 2, 3}));
  EXPECT_EQ(blob(info.data2_off, info.data2_len), (Bytes{4, 5}));
  EXPECT_EQ(info.related, 2u);
  ASSERT_EQ(MDB_get_photo_info(&folder.Area(), 1, &info), 0u);
  EXPECT_EQ(blob(info.data_off, info.data_len), (Bytes{6}));
  EXPECT_EQ(info.data2_len, 0);
  EXPECT_EQ(info.related, 0xFFFFFFFFu);
  // The last photo ends at the data end.
  ASSERT_EQ(MDB_get_photo_info(&folder.Area(), 2, &info), 0u);
  EXPECT_EQ(blob(info.data_off, info.data_len), (Bytes{7, 8}));
  EXPECT_EQ(blob(info.data2_off, info.data2_len), (Bytes{9}));
  EXPECT_EQ(MDB_get_photo_info(&folder.Area(), 3, &info), MDB_FAIL);
  // A related photo beyond the table, and offsets that run backwards.
  uint32_t const index = U32(lbl, 388);
  for (auto const& [offset, bytes] : {std::pair{index + 8u, Bytes{9, 0, 0, 0}}, std::pair{index + 4u, Bytes{0xFF, 0, 0, 0}}}) {
    Built_t damaged = built;
    damaged.Patch(".LBL", offset, bytes);
    TileFolder_t other;
    ASSERT_EQ(other.Open(damaged), 0u);
    EXPECT_EQ(MDB_get_photo_info(&other.Area(), 0, &info), MDB_FAIL) << offset;
  }
}

}  // namespace unt_place_records_test
