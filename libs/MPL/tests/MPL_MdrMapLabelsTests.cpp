// Names that a family's search index leaves in the map tiles, read end to end: the index
// names a map by its record number, the thread's map cache opens that map of the family
// through the family's map index, and the engine reads the label out of the tile.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "MDB_HostPort.h"
#include "MDB_MdrFile.h"
#include "MDB_MdrLabels.h"
#include "MDB_MdrRecords.h"
#include "MPL_MapIndex.h"
#include "MPL_MdrMapCache.h"
#include "MPL_MdrFamilyFixture.h"
#include "TDB_Family.h"
#include "TDB_ProductDir.h"
#include "TLX_MapHost.h"
#include "TLX_MapIndexFile.h"
#include "TLX_MapPlaces.h"
#include "TLX_SearchIndex.h"

namespace mpl_mdr_map_labels_tests {

using namespace tlx::mapbuild;

using mpl_mdr_family_fixture::References;

std::vector<std::vector<std::string>> const kNames{{"LAKEVIEW", "MILLTOWN", "OREGON", "USA"},
                                                  {"OAKFORD", "OLD\x1D" "MILL ROAD"}};

// The search index of the family: its map table lists both maps, and its cities keep their
// names in the tiles.
std::vector<uint8_t> Index() {
  mdr::Product_t p;
  p.mapIds = {1, 2};
  std::vector<uint32_t> const refs = References(kNames[0]);
  mdr::City_t lakeview;
  lakeview.map = 1, lakeview.number = 1, lakeview.mapLabel = refs[0];
  mdr::City_t oakford;
  oakford.map = 2, oakford.number = 1, oakford.mapLabel = References(kNames[1])[0];
  p.cities = {lakeview, oakford};
  // A street of map 2 whose name (two parts around a separator) is kept in the tile.
  mdr::Street_t mill;
  mill.map = 2, mill.mapLabel = References(kNames[1])[1];
  p.streets = {mill};
  return mdr::Build(p);
}

// A family of one product of two tiles (map ids 1 and 2, named areas in each; tile 1 names
// its city, state and country in its place records), its map index, and that search index.
struct Family_t : mpl_mdr_family_fixture::MdrFamily_t {
  Family_t()
      : MdrFamily_t(kNames, Index(), [](uint32_t r, Tile_t& tile) {
          if (r != 1) return;
          std::vector<uint32_t> const refs = References(kNames[0]);
          PlaceTables_t places;
          places.countries = {Country_t{refs[3]}};
          places.regions = {Region_t{1, refs[2]}};
          places.cities = {City_t{refs[0], std::nullopt, 1}};
          AddPlaceTables(tile, places);
        }) {}

  // The name in the index's code page: status and text.
  std::pair<unsigned, std::string> Name(void const* record, uint8_t kind) {
    char text[64] = {};
    unsigned const status = MDB_mdr_get_lbl(&index, record, kind, text, sizeof text, MDB_MDR_LBL_NO_CONVERSION);
    return {status, text};
  }
};

TEST(MplMdrMapLabels, NamesKeptInTilesReadBackThroughTheIndex) {
  Family_t f;
  ASSERT_EQ(MDB_mdr_open(&f.index, "FAMILY", nullptr, f.host.Get()), MDB_OK);
  ASSERT_EQ(f.index.city.flags & 0x8, 0u) << "the cities' names are in the tiles";
  for (uint32_t n : {1u, 2u}) {
    MDB_mdr_ucity_type city;
    ASSERT_EQ(MDB_mdr_get_city(&f.index, &city, n), MDB_OK);
    EXPECT_EQ(f.Name(&city, 1), std::make_pair(0u, f.names[n - 1][0])) << n;
    EXPECT_EQ(f.index.cur_map, nullptr) << "the tile is released after the read";
  }
  // Map label references: a label offset (bit 31) and a label number (low 22 bits).
  std::vector<uint32_t> const refs = References(f.names[0]);
  MDB_mdr_tmap_lbl_info_type const byOffset{1, refs[1] | 0x80000000u};
  EXPECT_EQ(f.Name(&byOffset, 7), std::make_pair(0u, std::string("MILLTOWN")));
  MDB_mdr_tmap_lbl_info_type const byNumber{1, refs[0] | 0x01C00000u};
  EXPECT_EQ(f.Name(&byNumber, 7), std::make_pair(0u, std::string("LAKEVIEW")));
  // Wide text unless asked for the code page.
  wchar_t wide[32] = {};
  ASSERT_EQ(MDB_mdr_get_lbl(&f.index, &byOffset, 7, wide, sizeof wide, 0), MDB_OK);
  EXPECT_EQ(std::wstring(wide), L"MILLTOWN");
}

TEST(MplMdrMapLabels, TwoNamesInARowOpenTheTileOnce) {
  Family_t f;
  ASSERT_EQ(MDB_mdr_open(&f.index, "FAMILY", nullptr, f.host.Get()), MDB_OK);
  std::vector<uint32_t> const refs = References(f.names[0]);
  MDB_mdr_tmap_lbl_info_type const first{1, refs[0] | 0x80000000u};
  ASSERT_EQ(f.Name(&first, 7), std::make_pair(0u, std::string("LAKEVIEW")));
  mpl::Map_t* const map = mpl::MdrMapCache()->Find(1);
  ASSERT_NE(map, nullptr);
  // A second opening would need the tile's files, which are gone now.
  std::filesystem::remove_all(f.installed->Folder() / ImageName(1));
  MDB_mdr_tmap_lbl_info_type const second{1, refs[1] | 0x80000000u};
  EXPECT_EQ(f.Name(&second, 7), std::make_pair(0u, std::string("MILLTOWN")));
  EXPECT_EQ(mpl::MdrMapCache()->Entries().Count(), 1u);
  EXPECT_EQ(mpl::MdrMapCache()->Find(1), map);

  // The host port itself: the work area's current map, cleared by the release while the
  // map stays kept.
  ASSERT_EQ(MDB_mdr_load_usr_data(&f.index, 1, 0), MDB_OK);
  EXPECT_EQ(f.index.cur_map, &map->WorkArea());
  EXPECT_EQ(MDB_mdr_rel_usr_data(&f.index, 1), MDB_OK);
  EXPECT_EQ(f.index.cur_map, nullptr);
  EXPECT_EQ(mpl::MdrMapCache()->Find(1), map);
  EXPECT_EQ(mpl::MdrMapCache()->Open(&f.index, 2)->Id(), 2u);
}

TEST(MplMdrMapLabels, CityStateAndCountryFromTheTile) {
  Family_t f;
  ASSERT_EQ(MDB_mdr_open(&f.index, "FAMILY", nullptr, f.host.Get()), MDB_OK);
  ASSERT_EQ(f.index.lbl.sz, 0u) << "no index labels: every name is in the tiles";
  std::vector<uint32_t> const refs = References(f.names[0]);
  struct Case_t { uint32_t map, value; bool byCity; uint32_t city, state, country; };
  // An index city record; a feature's city value naming a map's state, or its country.
  for (Case_t const& c : {Case_t{1, 1, true, refs[0], refs[2], refs[3]}, Case_t{1, 1, false, 0, refs[2], refs[3]},
                          Case_t{1, 0x4001, false, 0, 0, refs[3]}}) {
    uint32_t city = 9, state = 9, country = 9;
    ASSERT_EQ(MDB_mdr_get_city_st_cntry(&f.index, c.map, c.value, &city, &state, &country, c.byCity), MDB_OK)
        << c.value;
    EXPECT_EQ(city, c.city) << c.value;
    EXPECT_EQ(state, c.state) << c.value;
    EXPECT_EQ(country, c.country) << c.value;
    EXPECT_EQ(f.index.cur_map, nullptr) << "released";
  }
  // The ids read back as the tile's names.
  MDB_mdr_tmap_lbl_info_type const state{1, refs[2]};
  EXPECT_EQ(f.Name(&state, 7), std::make_pair(0u, std::string("OREGON")));
  EXPECT_EQ(mpl::MdrMapCache()->Entries().Count(), 1u);
  // A state the tile does not have.
  uint32_t city = 9, region = 9, country = 9;
  EXPECT_EQ(MDB_mdr_get_city_st_cntry(&f.index, 1, 2, &city, &region, &country, false), 3u);
}

TEST(MplMdrMapLabels, StreetNamesKeptInTilesTakeTheLabelOptionsOnce) {
  Family_t f;
  ASSERT_EQ(MDB_mdr_open(&f.index, "FAMILY", nullptr, f.host.Get()), MDB_OK);
  ASSERT_EQ(f.index.street.flags & 0x1, 0u) << "the streets' names are in the tiles";
  MDB_mdr_ustreet_type street;
  ASSERT_EQ(MDB_mdr_get_street(&f.index, &street, 1), MDB_OK);
  MDB_mdr_tmap_lbl_info_type const ref{2, (street.map_lbl & 0x3FFFFFu) | 0x80000000u};
  // The street's name under the label options reads as the same map label does.
  for (uint32_t options : {0u, 0x1u, 0x10u, 0x80u}) {
    for (uint8_t kind : {uint8_t{2}, uint8_t{8}}) {
      char street_text[64] = {}, label_text[64] = {};
      uint32_t const o = options | MDB_MDR_LBL_NO_CONVERSION;
      ASSERT_EQ(MDB_mdr_get_lbl(&f.index, &street, kind, street_text, sizeof street_text, o), MDB_OK) << options;
      ASSERT_EQ(MDB_mdr_get_lbl(&f.index, &ref, 7, label_text, sizeof label_text, o), MDB_OK) << options;
      EXPECT_EQ(std::string(street_text), std::string(label_text)) << options << " " << int{kind};
    }
  }
  char text[64] = {};
  ASSERT_EQ(MDB_mdr_get_lbl(&f.index, &street, 2, text, sizeof text, 0x80u | MDB_MDR_LBL_NO_CONVERSION), MDB_OK);
  EXPECT_EQ(std::string(text), "MILL ROAD");
}

TEST(MplMdrMapLabels, ARecordNumberOfNoMapGivesStatusOne) {
  Family_t f;
  ASSERT_EQ(MDB_mdr_open(&f.index, "FAMILY", nullptr, f.host.Get()), MDB_OK);
  for (uint32_t const map : {0u, 3u}) {
    MDB_mdr_tmap_lbl_info_type const ref{map, 1u | 0x80000000u};
    EXPECT_EQ(f.Name(&ref, 7).first, 1u) << map;
    EXPECT_EQ(MDB_mdr_load_usr_data(&f.index, map, 0), 1u) << map;
    EXPECT_EQ(f.index.cur_map, nullptr) << map;
    EXPECT_EQ(mpl::MdrMapCache()->Open(&f.index, map), nullptr) << map;
  }
  EXPECT_EQ(mpl::MdrMapCache()->Entries().Count(), 0u) << "nothing cached";
}

}  // namespace mpl_mdr_map_labels_tests
