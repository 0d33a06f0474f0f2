// mpl::Map_t's own cities, states, countries and Japanese addresses over built tiles: counts
// and label ids, the address parts of point information, the city spell-find with its prefix rule, the Japanese searches with and
// without the alternate search, and the enumeration of complete addresses.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "GLO_LookupTables.h"
#include "GLO_WString.h"
#include "MDB_JapaneseAddresses.h"
#include "MDB_PlaceRecords.h"
#include "MDB_PointInfo.h"
#include "MPL_Exception.h"
#include "MPL_Map.h"
#include "MPL_MapCitySearch.h"
#include "TLX_MapLabels.h"
#include "TLX_MapPlaces.h"
#include "MPL_OpenedMap.h"
#include "TLX_MapTileFolder.h"

namespace mpl_map_cities_tests {

using namespace tlx::mapbuild;

struct CityTile_t {
  Tile_t tile;
  uint32_t bavaria = 0, land = 0;
};

// States BAVARIA (with the abbreviation BY) and HESSE of the country LAND; cities, all map
// points, in name order: AACHEN, BERG, BONN, CEDAR. With japan, Japanese tables of two
// prefectures (KYOTO/KY with cities UJI, FUSHIMI, in that record order; NARA/NR with GOJO) and their housing areas;
// alternate adds the prefecture cities' sort keys (the alternate search).
CityTile_t MakeTile(bool japan, bool alternate) {
  CityTile_t t{FullTile("CITIES", {{0, false, 24, 1}}), 0, 0};
  t.tile.mapNumber = 0x4242;
  LabelSection_t labels(9);
  t.land = labels.Add("LAND");
  t.bavaria = labels.Add("BAVARIA\x1D" "BY");
  uint32_t const hesse = labels.Add("HESSE");
  std::vector<uint32_t> cityLabels;
  for (char const* name : {"AACHEN", "BERG", "BONN", "CEDAR"}) cityLabels.push_back(labels.Add(name));
  Subdivision_t sub;
  for (uint32_t label : cityLabels) sub.points.push_back({0x2C, label, 0, 0, 0});
  t.tile.subdivisions = {sub};
  PlaceTables_t p;
  p.countries = {{t.land}};
  p.regions = {{1, t.bavaria}, {1, hesse}};
  for (uint32_t i = 0; i < 4; ++i) {
    City_t c;
    c.point = (1u << 16) | (i + 1), c.parent = static_cast<uint16_t>(1 + i % 2);
    p.cities.push_back(c);
  }
  AddPlaceTables(t.tile, p);
  if (japan) {
    JapanTables_t j;
    j.prefectureLayout.keyOffsetBytes = 1;
    j.cityLayout.labelB = false;
    j.cityLayout.keyOffsetBytes = alternate ? 1 : 0;
    auto l = [&labels](char const* text) { return labels.Add(text); };
    j.prefectures = {{l("KYOTO"), l("KY"), 1, 0, {1, 0}}, {l("NARA"), l("NR"), 3, 0, {0}}};
    // Without sort keys the cities of a prefecture are searched in record order.
    j.cities = {{l("UJI"), 0, 1, 0, {0, 1}}, {l("FUSHIMI"), 0, 3, 0, {}}, {l("GOJO"), 0, 4, 0, {}}};
    j.areas = {{l("AOI"), l("A"), 1, 1}, {l("BUN"), l("B"), 2, 2}, {l("CHO"), l("C"), 3, 3}, {l("DAI"), l("D"), 4, 4}};
    AddJapaneseTables(t.tile, j);
  }
  t.tile.labelData = labels.Data();
  return t;
}

using Opened_t = mpl_test::OpenedMap_t;

std::vector<std::string> CityNames(mpl::Map_t const& map, char const* text, mpl::SearchType_t type) {
  std::vector<std::string> out;
  mpl::MdbCityCriteria_t const criteria(glo::wstring(text, win::AsciiEncoding()), "en", map.Encoding(), type);
  for (mpl::FoundMdbCity_t const& city : map.FindCities(criteria)) {
    MDB_ucity_type info;
    map.GetCityInfo(city.index, info);
    out.push_back(win::ToNarrow(map.GetLabel(info.lbl, 0), win::AsciiEncoding()));
  }
  return out;
}

TEST(MplMapCities, CountsLabelsAndNames) {
  CityTile_t const t = MakeTile(false, false);
  Opened_t o(t.tile);
  EXPECT_TRUE(o.map.HasCityTable());
  EXPECT_EQ(o.map.CityCount(), 4);
  EXPECT_EQ(o.map.StateCount(), 2);
  EXPECT_EQ(o.map.CountryCount(), 1);
  EXPECT_FALSE(o.map.HasJpnAddressTable());
  EXPECT_EQ(o.map.GetStateLabelId(1), t.bavaria);
  EXPECT_EQ(o.map.GetCountryLabelId(1), t.land);
  EXPECT_THROW(o.map.GetStateLabelId(3), mpl::MdbException_t);
  EXPECT_THROW(o.map.GetCountryLabelId(0), mpl::MdbException_t);
  // Flags exactly 128 take the abbreviation; 0x80 with other bits does not.
  EXPECT_EQ(o.map.StateName(t.bavaria, 128), L"BY");
  EXPECT_EQ(o.map.StateName(t.bavaria, 0), o.map.GetLabel(t.bavaria, 0));
  EXPECT_EQ(o.map.StateName(t.bavaria, 0x81), o.map.GetLabel(t.bavaria, 0x81));
  EXPECT_EQ(o.map.CountryName(t.land, 128), o.map.GetLabelAbbrOrText(t.land));
  // The index 0xFFFFFFFF is stored and nothing read.
  MDB_ucity_type city;
  city.lbl = 77;
  o.map.GetCityInfo(0xFFFFFFFF, city);
  EXPECT_EQ(city.city, 0xFFFFFFFFu);
  EXPECT_EQ(city.lbl, 77u);
  o.map.GetCityInfo(2, city);
  EXPECT_EQ(o.map.GetLabel(city.lbl, 0), L"BERG");
  EXPECT_EQ(city.state_lbl, o.map.GetStateLabelId(2));
  EXPECT_EQ(city.cntry_lbl, t.land);
  EXPECT_THROW(o.map.GetCityInfo(9, city), mpl::MdbException_t);
}

// Point information as the extended-point read gives it: wide texts in the byte buffers.
MDB_upinfo_tag_type Information(uint8_t poiClass, uint32_t city, std::wstring const& street, std::wstring const& phone) {
  MDB_upinfo_tag_type info;
  info.poi_class = poiClass;
  info.city_idx = city;
  std::memcpy(info.street, street.c_str(), (street.size() + 1) * sizeof(wchar_t));
  std::memcpy(info.phone, phone.c_str(), (phone.size() + 1) * sizeof(wchar_t));
  return info;
}

TEST(MplMapCities, LocationInfoNamesTheCityItsStateAndCountry) {
  CityTile_t const t = MakeTile(false, false);
  Opened_t o(t.tile);
  std::wstring street = L"-", city = L"-", state = L"-", zip = L"kept", country = L"-", phone = L"-";
  o.map.LocationInfo(Information(0, 1, L"MAIN ST", L"5551234"), street, city, state, zip, country, phone);
  EXPECT_EQ(L"Main St", street);
  EXPECT_EQ(L"5551234", phone);
  EXPECT_EQ(L"Aachen", city);
  EXPECT_EQ(L"BY", state);  // the state's abbreviation
  EXPECT_EQ(o.map.GetLabelAbbrOrText(t.land), country);
  EXPECT_EQ(L"kept", zip);  // no postal code index
  // A city that cannot be read fails after the street and phone were filled.
  std::wstring s3, c3 = L"none", st3, z3, co3, p3;
  EXPECT_THROW(o.map.LocationInfo(Information(0, 9, L"ELM", L"1"), s3, c3, st3, z3, co3, p3), mpl::MdbException_t);
  EXPECT_EQ(L"Elm", s3);
  EXPECT_EQ(L"1", p3);
  EXPECT_EQ(L"none", c3);
}

TEST(MplMapCities, CitySearch) {
  Opened_t o(MakeTile(false, false).tile);
  // Prefix mode ends at the first city whose name does not begin with the typed name.
  EXPECT_EQ(CityNames(o.map, "b", mpl::eSearchPrefix), (std::vector<std::string>{"BERG", "BONN"}));
  EXPECT_EQ(CityNames(o.map, "BO", mpl::eSearchPrefix), (std::vector<std::string>{"BONN"}));
  EXPECT_TRUE(CityNames(o.map, "BX", mpl::eSearchPrefix).empty());
  // Other modes run to the table's end from the nearest city.
  EXPECT_EQ(CityNames(o.map, "B", mpl::eSearchFirstNotLess), (std::vector<std::string>{"BERG", "BONN", "CEDAR"}));
  EXPECT_EQ(CityNames(o.map, "", mpl::eSearchFirstNotLess), (std::vector<std::string>{"AACHEN", "BERG", "BONN", "CEDAR"}));
  // A next step compares with the typed name of the last prefix search on this map.
  mpl::MdbCitySearch_t first, second;
  mpl::MdbCityCriteria_t const b(L"B", "en", o.map.Encoding(), mpl::eSearchPrefix),
      a(L"A", "en", o.map.Encoding(), mpl::eSearchPrefix);
  mpl::FoundMdbCity_t* found = o.map.FindFirstCity(first, b);
  ASSERT_NE(found, nullptr);
  mpl::FoundMdbCity_t* other = o.map.FindFirstCity(second, a);
  ASSERT_NE(other, nullptr);
  delete other;
  o.map.FindNextCity(found, first);  // BONN, but the last prefix search typed "A"
  EXPECT_EQ(found, nullptr);
}

std::vector<mpl::FoundMdbJpnItem_t> Items(auto const& range) {
  std::vector<mpl::FoundMdbJpnItem_t> out;
  for (auto const& item : range) out.push_back(item);
  return out;
}

TEST(MplMapCities, FoundItemsNameThemselvesThroughTheMap) {
  Opened_t o(MakeTile(true, false).tile);
  mpl::MdbCityCriteria_t const criteria(L"BO", "en", o.map.Encoding(), mpl::eSearchPrefix);
  auto const cities = o.map.FindCities(criteria);
  ASSERT_FALSE(cities.empty());
  mpl::FoundMdbCity_t const bonn = *cities.begin();
  EXPECT_EQ(bonn.Name(o.map, 0), L"BONN");
  EXPECT_EQ(bonn.DisplayName(o.map), L"Bonn");
  EXPECT_EQ(mpl::FoundMdbCity_t{0xFFFFFFFF}.Name(o.map, 0), L"");
  // A Japanese item names itself by its naming label without flags and shows its display
  // label title-cased.
  auto const prefectures = Items(o.map.FindJpnPrefectures({L"nr", o.map.Encoding(), mpl::eSearchFirstNotLess}));
  ASSERT_EQ(prefectures.size(), 1u);
  EXPECT_EQ(prefectures[0].Name(o.map, 0x800), L"NR");
  EXPECT_EQ(prefectures[0].DisplayName(o.map), L"Nara");
  mpl::FoundMdbJpnItem_t unnamed = prefectures[0];
  unnamed.secondLabel = 0xFFFFFFFF;
  EXPECT_EQ(unnamed.Name(o.map, 0), L"");
  EXPECT_EQ(unnamed.DisplayName(o.map), L"Nara");
  unnamed.label = 0xFFFFFFFF;
  EXPECT_EQ(unnamed.DisplayName(o.map), L"");
}

TEST(MplMapCities, CriteriaNameReplacesTheTypedTextWithoutUpperCasing) {
  win::StringEncoding_t const latin1 = win::gcEncodingWindowsLatin1;
  mpl::MdbCityCriteria_t city(L"bonn", "en", latin1, mpl::eSearchPrefix);
  EXPECT_EQ(city.name, "BONN");
  city.Name(L"b\u00f6");
  EXPECT_EQ(city.name, "b\xf6");
  mpl::MdbJpnCityCriteria_t jpn(L"uji", 1, latin1, mpl::eSearchFirstNotLess);
  EXPECT_EQ(jpn.name, "UJI");
  jpn.Name(L"u\u00e9");
  EXPECT_EQ(jpn.name, "u\xe9");
}

TEST(MplMapCities, JapaneseSearches) {
  for (bool alternate : {false, true}) {
    Opened_t o(MakeTile(true, alternate).tile);
    ASSERT_TRUE(o.map.HasJpnAddressTable());
    EXPECT_EQ(o.map.HasJpnAddressAlternateSearch(), alternate);
    // Prefectures: label B is searched unless the alternate search asks for label A; the
    // second label is the record's label B, or with the alternate search the matched one.
    auto const prefectures = Items(o.map.FindJpnPrefectures({alternate ? L"n" : L"nr", o.map.Encoding(), mpl::eSearchFirstNotLess}));
    ASSERT_EQ(prefectures.size(), 1u) << alternate;
    MDB_unpacked_prefecture_type nara;
    o.map.GetJpnPrefectureInfo(2, nara);
    EXPECT_EQ(prefectures[0].record, 2u);
    EXPECT_EQ(prefectures[0].label, nara.lbl_a);
    EXPECT_EQ(prefectures[0].secondLabel, alternate ? prefectures[0].label : nara.lbl_b);
    // Cities of prefecture 1: in name order through the sort keys with the alternate search,
    // in record order without.
    auto const cities = Items(o.map.FindJpnCities({L"", 1, o.map.Encoding(), mpl::eSearchFirstNotLess}));
    std::vector<uint32_t> records;
    for (auto const& c : cities) records.push_back(c.record);
    EXPECT_EQ(records, (alternate ? std::vector<uint32_t>{2, 1} : std::vector<uint32_t>{1, 2}));
    auto const areas = Items(o.map.FindJpnHousingAreas({L"B", 1, o.map.Encoding(), mpl::eSearchFirstNotLess}));
    ASSERT_EQ(areas.size(), 1u) << alternate;  // BUN ends city 1's range
    EXPECT_EQ(areas[0].record, 2u);
    EXPECT_EQ(o.map.GetLabel(areas[0].label, 0), L"BUN");
  }
}

TEST(MplMapCities, JapaneseAddresses) {
  Opened_t o(MakeTile(true, true).tile);
  using A = mpl::FoundMdbJpnAddress_t;
  EXPECT_EQ(o.map.FindJpnAddresses({0, 0, 0}),
            (std::vector<A>{{1, 1, 1}, {1, 1, 2}, {1, 2, 3}, {2, 3, 4}}));
  EXPECT_EQ(o.map.FindJpnAddresses({1, 0, 0}), (std::vector<A>{{1, 1, 1}, {1, 1, 2}, {1, 2, 3}}));
  // The city's membership in the prefecture is not checked.
  EXPECT_EQ(o.map.FindJpnAddresses({1, 3, 0}), (std::vector<A>{{1, 3, 4}}));
  EXPECT_EQ(o.map.FindJpnAddresses({7, 8, 9}), (std::vector<A>{{7, 8, 9}}));
  EXPECT_THROW(o.map.FindJpnAddresses({3, 0, 0}), mpl::MdbException_t);
  Opened_t plain(MakeTile(false, false).tile);
  EXPECT_TRUE(plain.map.FindJpnAddresses({0, 0, 0}).empty());
  EXPECT_THROW(plain.map.FindJpnAddresses({1, 0, 0}), mpl::MdbException_t);
  // A map without a work area: the engine refuses, the map layer throws.
  mpl::Map_t closed;
  MDB_unpacked_prefecture_type p;
  EXPECT_THROW(closed.GetJpnPrefectureInfo(1, p), mpl::MdbException_t);
}

}  // namespace mpl_map_cities_tests
