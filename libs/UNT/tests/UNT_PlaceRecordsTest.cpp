// Country, region and city records and photos of built tiles: record bytes against bytes
// assembled by hand, language chains, region and country labels, point cities, and the
// photo index with its blobs.
#include <gtest/gtest.h>

#include <stdexcept>

#include "MDB_HostPort.h"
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
  // A chain whose records carry no language gives its first record.
  ASSERT_EQ(mdb_csc_get_lang(&folder.Area(), &r, 5), 0u);
  EXPECT_EQ(r.num, 1u);
  EXPECT_EQ(r.lbl, 0x123456u);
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

// A tile whose cities name their regions and countries in chains of two languages (5 and
// 7), with a country parent, point cities (one labelled by the point, one by its point
// information), country-information records and region ISO codes.
struct CityTile_t {
  Tile_t tile;
  PlaceLayout_t layout;
};

CityTile_t CityTile() {
  CityTile_t t{FullTile("CITIES", {{0, false, 24, 1}}), {}};
  Subdivision_t sub;
  sub.points = {{0x2C, 0x55, 0, 0, 0}, {0x2D, 0x400000, 1, 1, 0}};
  t.tile.subdivisions = {sub};
  t.tile.lblTables[5] = {3, 0, 0, {0x66, 0, 0}};
  PlaceTables_t p;
  p.languages = true;
  p.countries = {{0x100, 1, 5, 1}, {0x101, 3, 7, 0}, {0x200, 0, 5, 2}};
  p.regions = {{1, 0x300, 1, 5}, {1, 0x301, 3, 7}};
  City_t a, a7, b, pt, info, none;
  a.label = 0x400, a.parent = 2, a.chain = 1, a.language = 5, a.iso = 2;
  a7.label = 0x401, a7.parent = 2, a7.chain = 3, a7.language = 7;
  b.label = 0x500, b.parent = 3, b.countryParent = true;
  pt.point = (1u << 16) | 1, pt.parent = 1;
  info.point = (1u << 16) | 2, info.parent = 1, info.language = 7;
  none.label = 0x600;
  p.cities = {a, a7, b, pt, info, none};
  CountryInfo_t first;
  first.value4 = 9, first.value3 = 5, first.value22 = 0x2ABCDE, first.value16 = 0x1234;
  first.countByte = 0, first.language = 7, first.languageValue = 0xC;
  first.value24 = 0xFEDCBA, first.value16b = 0x4321, first.value10 = 0x2AA;
  CountryInfo_t second;
  second.countByte = 255, second.value22 = 1;
  p.countryInfo = {first, second};
  p.countryInfoPresence = 7;
  p.isoCodes = {0x010203, 0x0A0B0C};
  t.layout = AddPlaceTables(t.tile, p);
  return t;
}

TEST(UntPlaceSections, CountryInformationAsAssembledByHand) {
  CityTile_t t = CityTile();
  Built_t const built = Build(t.tile);
  Bytes const& lbl = built.SubFile(".LBL");
  // Record 28 (header 410): the section; the first record's bits, least significant first:
  // flags 01, 4 bits 9 and 22 bits 0x2ABCDE, 3 bits 5, 16 bits 0x1234, count 0, language 7
  // and value 0xC, then 24, 16 and 10 bits.
  uint32_t const at = U32(lbl, 410);
  EXPECT_EQ(U32(lbl, 414), 32u);
  EXPECT_EQ(U32(lbl, 418), 7u);
  EXPECT_EQ(Bytes(lbl.begin() + at, lbl.begin() + at + 16),
            (Bytes{0x01, 0xE9, 0xCD, 0xAB, 0x96, 0x46, 0x02, 0xE0, 0x80, 0x75, 0xB9, 0xFD, 0x43, 0x86, 0x54, 0x05}));
  EXPECT_EQ(t.layout.countryInfoOffsets, (std::vector<uint32_t>{0, 16}));
  // Countries carry the reference (offset + 1) in one byte after the language byte.
  uint32_t const countries = U32(lbl, 31);
  EXPECT_EQ(lbl[39], 5);
  EXPECT_EQ(lbl[countries + 4], 1);
  EXPECT_EQ(lbl[countries + 9], 0);
  EXPECT_EQ(lbl[countries + 14], 17);
  // Record 37 (header 528): 3-byte ISO codes; cities end in a one-byte ISO reference.
  EXPECT_EQ(U32(lbl, 532), 6u);
  EXPECT_EQ(lbl[U32(lbl, 528) + 3], 0x0C);
  EXPECT_EQ(lbl[U32(lbl, 59) + 7], 2);
}

class UntCityInfo : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(folder.Open(Build(CityTile().tile)), 0u); }
  TileFolder_t folder;
};

TEST_F(UntCityInfo, SideSections) {
  MDB_work_area_tag_type& a = folder.Area();
  mdb_csc_rec_type r;
  r.kind = MDB_CSC_COUNTRY, r.num = 1;
  ASSERT_EQ(mdb_csc_get_rec(&a, &r), 0u);
  EXPECT_EQ(r.ref, 0u);
  MDB_cntry_info_type info;
  ASSERT_EQ(MDB_csc_get_cntry_info(&a, r.ref, &info), 0u);
  EXPECT_EQ(info.bits, 0x59);
  EXPECT_EQ(info.v22, 0x2ABCDEu);
  EXPECT_EQ(info.v16, 0x1234);
  EXPECT_EQ(info.lang_cnt, 1);
  EXPECT_EQ(info.lang_entry.lang, 7);
  EXPECT_EQ(info.lang_entry.value, 0xC);
  EXPECT_EQ(info.v24_lo, 0xDCBA);
  EXPECT_EQ(info.v24_hi, 0xFE);
  EXPECT_EQ(info.v16b, 0x4321);
  EXPECT_EQ(info.v10, 0x2AA);
  ASSERT_EQ(MDB_csc_get_cntry_info(&a, 16, &info), 0u);  // count byte 255: no entry
  EXPECT_EQ(info.lang_cnt, 0);
  EXPECT_EQ(info.v22, 1u);
  // A stored 0 is no reference, and no reference has no record.
  r.num = 2;
  ASSERT_EQ(mdb_csc_get_rec(&a, &r), 0u);
  EXPECT_EQ(r.ref, 0xFFFFFFFFu);
  EXPECT_EQ(MDB_csc_get_cntry_info(&a, r.ref, &info), MDB_NONE);
  EXPECT_EQ(MDB_csc_get_cntry_info(&a, 32, &info), MDB_NONE);
  MDB_region_iso_code_rec_type iso;
  ASSERT_EQ(MDB_csc_get_region_iso_code(&a, 2, &iso), 0u);
  EXPECT_EQ(iso.lo, 0x0B0C);
  EXPECT_EQ(iso.hi, 0x0A);
  EXPECT_EQ(MDB_csc_get_region_iso_code(&a, 0, &iso), MDB_NONE);
  EXPECT_EQ(MDB_csc_get_region_iso_code(&a, 3, &iso), MDB_FAIL);
  r.kind = MDB_CSC_CITY, r.num = 1;
  ASSERT_EQ(mdb_csc_get_rec(&a, &r), 0u);
  EXPECT_EQ(r.iso, 2u);
}

TEST_F(UntCityInfo, LabelsByLanguage) {
  MDB_work_area_tag_type& a = folder.Area();
  struct Case {
    uint32_t city;
    uint8_t language;
    uint32_t point, label, state, country;
  };
  // City 2 is the second record of city 1's chain: the chain's record in the language is the
  // answer wherever it starts; a missing language gives the chain's first record.
  for (Case const& c : {Case{1, 5, 0xFFFFFFFF, 0x400, 0x300, 0x100}, Case{1, 7, 0xFFFFFFFF, 0x401, 0x301, 0x101},
                        Case{2, 5, 0xFFFFFFFF, 0x400, 0x300, 0x100}, Case{1, 9, 0xFFFFFFFF, 0x400, 0x300, 0x100},
                        Case{3, 7, 0xFFFFFFFF, 0x500, 0, 0x200}, Case{4, 5, 0x10001, 0xFFFFFFFF, 0x300, 0x100},
                        Case{6, 5, 0xFFFFFFFF, 0x600, 0, 0}}) {
    uint32_t point = 1, label = 1, state = 1, country = 1;
    ASSERT_EQ(mdb_csc_get_lang_lbl_ids(&a, c.city, &point, &label, &state, &country, c.language), 0u) << c.city;
    EXPECT_EQ(point, c.point) << c.city;
    EXPECT_EQ(label, c.label) << c.city;
    EXPECT_EQ(state, c.state) << c.city;
    EXPECT_EQ(country, c.country) << c.city;
  }
  uint32_t label = 0;
  EXPECT_EQ(mdb_csc_get_lang_lbl_ids(&a, 7, nullptr, &label, nullptr, nullptr, 5), MDB_NONE);
  EXPECT_EQ(mdb_csc_get_lang_lbl_ids(&a, 1, nullptr, nullptr, nullptr, &label, 7), 0u);
  EXPECT_EQ(label, 0x101u);
}

TEST_F(UntCityInfo, Summaries) {
  MDB_work_area_tag_type& a = folder.Area();
  // Without the user's language the region and country come in the city record's own
  // language: city 2 (language 7) names region and country in 7; city 5's point information
  // names it.
  struct Case {
    uint32_t city;
    uint32_t point, label, state, country;
  };
  for (Case const& c : {Case{2, 0xFFFFFFFF, 0x401, 0x301, 0x101}, Case{3, 0xFFFFFFFF, 0x500, 0, 0x200},
                        Case{4, 0x10001, 0x55, 0x300, 0x100}, Case{5, 0x10002, 0x66, 0x301, 0x101}}) {
    MDB_ucity_type u;
    u.city = c.city;
    ASSERT_EQ(MDB_get_city_info(&a, &u, false), 0u) << c.city;
    EXPECT_EQ(u.pnt, c.point) << c.city;
    EXPECT_EQ(u.lbl, c.label) << c.city;
    EXPECT_EQ(u.state_lbl, c.state) << c.city;
    EXPECT_EQ(u.cntry_lbl, c.country) << c.city;
  }
  // With it, every label is the one of the engine's language.
  uint8_t const mine = MDB_get_language();
  MDB_ucity_type u;
  u.city = 2;
  ASSERT_EQ(MDB_get_city_info(&a, &u, true), 0u);
  uint32_t label = 0, state = 0, country = 0;
  ASSERT_EQ(mdb_csc_get_lang_lbl_ids(&a, 2, nullptr, &label, &state, &country, mine), 0u);
  EXPECT_EQ(u.lbl, label);
  EXPECT_EQ(u.state_lbl, state);
  EXPECT_EQ(u.cntry_lbl, country);
  u.city = 9;
  EXPECT_EQ(MDB_get_city_info(&a, &u, false), MDB_NONE);
  EXPECT_EQ(u.lbl, 0xFFFFFFFFu);
}

TEST_F(UntCityInfo, RegionCountryAndLocality) {
  MDB_work_area_tag_type& a = folder.Area();
  struct Case {
    uint32_t city;
    unsigned status;
    uint16_t state, country;
  };
  for (Case const& c : {Case{1, 0, 2, 1}, Case{3, 0, 0, 3}, Case{6, MDB_NONE, 0, 0}, Case{0, MDB_NONE, 0, 0}}) {
    uint16_t state = 9, country = 9;
    EXPECT_EQ(mdb_get_city_sc_info(&a, c.city, &state, &country), c.status) << c.city;
    EXPECT_EQ(state, c.state) << c.city;
    EXPECT_EQ(country, c.country) << c.city;
  }
  struct Has {
    uint32_t city;
    uint8_t kind;
    uint32_t number;
    uint8_t answer;
  };
  for (Has const& h : {Has{1, MDB_CSC_CITY, 1, 1}, Has{2, MDB_CSC_CITY, 1, 0}, Has{1, MDB_CSC_REGION, 2, 1},
                       Has{1, MDB_CSC_REGION, 1, 0}, Has{1, MDB_CSC_COUNTRY, 1, 1}, Has{3, MDB_CSC_COUNTRY, 3, 1},
                       Has{3, MDB_CSC_REGION, 0, 0}, Has{0, MDB_CSC_CITY, 0, 0}, Has{0xFFFFFFFF, MDB_CSC_CITY, 0xFFFFFFFF, 0},
                       Has{1, 4, 1, 0}, Has{6, MDB_CSC_REGION, 1, 0}, Has{6, MDB_CSC_COUNTRY, 1, 0}}) {
    mdb_csc_rec_type locality;
    locality.kind = h.kind, locality.num = h.number;
    uint8_t answer = 9;
    ASSERT_EQ(mdb_city_has_csc(&a, h.city, &locality, &answer), 0u) << h.city << " " << int{h.kind};
    EXPECT_EQ(answer, h.answer) << h.city << " " << int{h.kind} << " " << h.number;
  }
}

TEST(UntPlaceSections, ReferenceWidths) {
  // A country-information section of 254 bytes takes 1-byte references, of 255 bytes 2;
  // 255 ISO-code records 1-byte references, 256 records 2.
  struct Case {
    uint32_t infoSize;
    size_t isoCount;
    uint32_t countrySize, citySize;
  };
  for (Case const& c : {Case{254, 255, 4, 6}, Case{255, 256, 5, 7}}) {
    PlaceTables_t p;
    p.countries = {{0x10, 0, 0, 1}};
    p.countryInfo = {CountryInfo_t{}};
    p.countryInfoSize = c.infoSize;
    City_t city;
    city.label = 0x20, city.parent = 1, city.countryParent = true, city.iso = uint32_t(c.isoCount);
    p.cities = {city};
    p.isoCodes.assign(c.isoCount, 0x414243);
    Tile_t tile = FullTile("WIDTHS", {{0, false, 24, 1}});
    AddPlaceTables(tile, p);
    EXPECT_EQ(tile.lblTables[1].recordSize, c.countrySize);
    EXPECT_EQ(tile.lblTables[3].recordSize, c.citySize);
    TileFolder_t folder;
    ASSERT_EQ(folder.Open(Build(tile)), 0u);
    mdb_csc_rec_type r;
    r.kind = MDB_CSC_COUNTRY, r.num = 1;
    ASSERT_EQ(mdb_csc_get_rec(&folder.Area(), &r), 0u) << c.infoSize;
    EXPECT_EQ(r.ref, 0u);
    EXPECT_EQ(r.lbl, 0x10u);
    r = mdb_csc_rec_type{};
    r.kind = MDB_CSC_CITY, r.num = 1;
    ASSERT_EQ(mdb_csc_get_rec(&folder.Area(), &r), 0u);
    EXPECT_EQ(r.iso, c.isoCount);
    MDB_region_iso_code_rec_type iso;
    ASSERT_EQ(MDB_csc_get_region_iso_code(&folder.Area(), r.iso, &iso), 0u);
    EXPECT_EQ(iso.hi, 0x41);
  }
}

TEST(UntPlacesMany, CityNumbersAbove14Bits) {
  // Region and country numbers are 14-bit, city numbers are not: city 0x4001 is its own
  // record, not city 1's, with its own region and country.
  PlaceTables_t p;
  p.countries = {{0x10, 0, 0}, {0x11, 0, 0}};
  p.regions = {{1, 0x20, 0, 0}, {2, 0x21, 0, 0}};
  p.cities.resize(0x4001);
  for (uint32_t i = 0; i < p.cities.size(); ++i) p.cities[i].label = 0x1000 + i, p.cities[i].parent = 1;
  p.cities.back().parent = 2;
  Tile_t tile = FullTile("CITIES", {{0, false, 24, 1}});
  AddPlaceTables(tile, p);
  TileFolder_t folder;
  ASSERT_EQ(folder.Open(Build(tile)), 0u);
  MDB_work_area_tag_type& a = folder.Area();
  for (uint32_t number : {0x4000u, 0x4001u}) {
    mdb_csc_rec_type r;
    r.kind = MDB_CSC_CITY, r.num = number;
    ASSERT_EQ(mdb_csc_get_rec(&a, &r), 0u) << number;
    EXPECT_EQ(r.lbl, 0x1000u + number - 1) << number;
  }
  uint16_t state = 0, country = 0;
  ASSERT_EQ(mdb_get_city_sc_info(&a, 0x4001, &state, &country), 0u);
  EXPECT_EQ(state, 2);
  EXPECT_EQ(country, 2);
  uint32_t label = 0, state_label = 0;
  ASSERT_EQ(mdb_csc_get_lang_lbl_ids(&a, 0x4001, nullptr, &label, &state_label, nullptr, 0), 0u);
  EXPECT_EQ(label, 0x5000u);
  EXPECT_EQ(state_label, 0x21u);
  mdb_csc_rec_type beyond;
  beyond.kind = MDB_CSC_CITY, beyond.num = 0x4002;
  EXPECT_EQ(mdb_csc_get_rec(&a, &beyond), MDB_NONE);
}

}  // namespace unt_place_records_test
