// The city spell-find of a built tile whose name order is known by construction: typed
// text, mode, end behaviour and restriction against the expected sequence of cities.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MDB_CitySpellFind.h"
#include "MDB_Search.h"
#include "TLX_MapLabels.h"
#include "TLX_MapPlaces.h"
#include "TLX_MapTileFolder.h"

namespace unt_city_spell_find_test {

using namespace tlx::mapbuild;

// Regions 1 and 2 lie in country 1, region 3 in country 2. Cities by name, then region
// reference (a country's regions and the country itself before the next country's):
//   1 AMBER r1, 2 BERG r1, 3 BERG country 1, 4 BERG r3, 5 CEDAR r2 (first of a chain),
//   6 CEDAR r2 (its second record), 7 DUNE r2 (a map point), 8 ELM r3.
Tile_t SpellTile(bool pointCities = true) {
  Tile_t t = FullTile("SPELL", {{0, false, 24, 1}});
  LabelSection_t labels(9);
  uint32_t const land = labels.Add("LAND"), pays = labels.Add("PAYS");
  uint32_t const amber = labels.Add("AMBER"), berg = labels.Add("BERG"), cedar = labels.Add("CEDAR"),
                 cedre = labels.Add("CEDRE"), dune = labels.Add("DUNE"), elm = labels.Add("ELM");
  t.labelData = labels.Data();
  Subdivision_t sub;
  sub.points = {{0x2C, dune, 0, 0, 0}};
  t.subdivisions = {sub};
  PlaceTables_t p;
  p.languages = true;
  p.pointCities = pointCities;
  p.countries = {{land}, {pays}};
  p.regions = {{1, land}, {1, land}, {2, pays}};
  auto city = [](uint32_t label, uint16_t parent, bool country = false, uint8_t chain = 0) {
    City_t c;
    c.label = label, c.parent = parent, c.countryParent = country, c.chain = chain;
    return c;
  };
  City_t point = city(0, 2);
  point.point = (1u << 16) | 1;
  p.cities = {city(amber, 1), city(berg, 1), city(berg, 1, true), city(berg, 3), city(cedar, 2, false, 1),
              city(cedre, 2, false, 3), point, city(elm, 3)};
  AddPlaceTables(t, p);
  return t;
}

class UntCitySpellFind : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(folder.Open(Build(SpellTile())), 0u); }

  // Nearest, then nexts until 3: the cities listed and their names.
  std::vector<uint32_t> Run(char const* text, uint32_t flags, uint32_t country = 0xFFFFFFFF, uint32_t state = 0xFFFFFFFF,
                            uint8_t points = 0, unsigned* first = nullptr) {
    sws = MDB_city_sws_type{};
    sws.name = name, sws.name_size = sizeof name;
    sws.name_len = static_cast<uint8_t>(std::string(text).size());
    sws.flags = flags;
    std::vector<uint32_t> out;
    unsigned s = MDB_splfnd_nrst_city(&folder.Area(), text, points, country, state, &sws, &count);
    if (first) *first = s;
    while (s == MDB_OK && out.size() < 20) {
      out.push_back(sws.current);
      EXPECT_EQ(sws.nearest, static_cast<int32_t>(sws.current));
      s = MDB_splfnd_nxt_city(&folder.Area(), &sws, 0);
    }
    EXPECT_EQ(s, MDB_NONE);
    return out;
  }

  TileFolder_t folder;
  MDB_city_sws_type sws;
  char name[64] = {};
  uint32_t count = 0;
};

TEST_F(UntCitySpellFind, SequencesByTextModeAndRestriction) {
  struct Case {
    char const* text;
    uint32_t flags;
    uint32_t country, state;
    uint8_t points;
    std::vector<uint32_t> cities;
  };
  constexpr uint32_t kNone = 0xFFFFFFFF;
  // A chain is listed once, under its first record (6 never appears).
  for (Case const& c : {Case{"B", 0, kNone, kNone, 0, {2, 3, 4, 5, 7, 8}},
                        Case{"", 0, kNone, kNone, 0, {1, 2, 3, 4, 5, 7, 8}},
                        // Modes 1 and 2 move within the names that begin with all but the
                        // text's last element: past BERG to its last, before CE to CEDAR.
                        Case{"BERG", 1, kNone, kNone, 0, {4, 5, 7, 8}},
                        Case{"CE", 2, kNone, kNone, 0, {5, 7, 8}},
                        Case{"AMBER", 1, kNone, kNone, 0, {1, 2, 3, 4, 5, 7, 8}},
                        Case{"BE", 3, kNone, kNone, 0, {2, 3, 4, 5, 7, 8}},
                        Case{"B", 0, 1, kNone, 0, {2, 3, 5, 7}},         // country 1: its regions and itself
                        Case{"B", 0, 2, kNone, 0, {4, 8}},
                        Case{"A", 0, kNone, 2, 0, {5, 7}},               // region 2
                        Case{"", 0, kNone, kNone, 1, {7}},               // points only
                        Case{"E", 0, 1, kNone, 0, {7}},                  // forward fails: looks backward
                        Case{"ZZ", 0x10, kNone, kNone, 0, {8}}}) {       // clamped to the end
    EXPECT_EQ(Run(c.text, c.flags, c.country, c.state, c.points), c.cities) << c.text << " " << c.flags;
  }
  // Mode 3: a text no name begins with gives 3.
  unsigned first = 0;
  EXPECT_TRUE(Run("BX", 3, kNone, kNone, 0, &first).empty());
  EXPECT_EQ(first, MDB_NONE);
}

TEST_F(UntCitySpellFind, NamesCountsAndSteps) {
  ASSERT_EQ(Run("BERG", 0).front(), 2u);
  EXPECT_EQ(count, 3u);
  // The point city's name is the point's label.
  ASSERT_EQ(mdb_get_city_with_idx(&folder.Area(), &sws, 0, 7), 0u);
  EXPECT_STREQ(name, "DUNE");
  EXPECT_EQ(mdb_get_city_with_idx(&folder.Area(), &sws, 0, 6), MDB_NONE);  // inside a chain
  // Previous walks back; next from the last city gives 3.
  ASSERT_EQ(mdb_get_city_with_idx(&folder.Area(), &sws, 0, 5), 0u);
  ASSERT_EQ(MDB_splfnd_prev_city(&folder.Area(), &sws, 0), 0u);
  EXPECT_EQ(sws.current, 4u);
  ASSERT_EQ(mdb_get_city_with_idx(&folder.Area(), &sws, 0, 8), 0u);
  EXPECT_EQ(MDB_splfnd_nxt_city(&folder.Area(), &sws, 0), MDB_NONE);
  // Last-of-name: the last BERG.
  EXPECT_EQ(Run("BERG", MDB_CITY_SWS_LAST).front(), 4u);
}

TEST_F(UntCitySpellFind, RefusalsAndCancel) {
  MDB_city_sws_type s;
  EXPECT_EQ(MDB_splfnd_nrst_city(nullptr, "A", 0, 0xFFFFFFFF, 0xFFFFFFFF, &s, nullptr), MDB_FAIL);
  MDB_set_srch_prg_cb(&folder.Area(), [](uint8_t, uint8_t, void*) -> uint8_t { return 0; }, nullptr);
  EXPECT_EQ(MDB_splfnd_nrst_city(&folder.Area(), "A", 0, 0xFFFFFFFF, 0xFFFFFFFF, &s, nullptr), MDB_STOPPED);
  MDB_set_srch_prg_cb(&folder.Area(), nullptr, nullptr);
  // A tile whose cities cannot be points has no points-only result.
  TileFolder_t plain;
  ASSERT_EQ(plain.Open(Build(SpellTile(false))), 0u);
  EXPECT_EQ(MDB_splfnd_nrst_city(&plain.Area(), "", 1, 0xFFFFFFFF, 0xFFFFFFFF, &s, nullptr), MDB_NONE);
  EXPECT_EQ(MDB_splfnd_nrst_city(&plain.Area(), "", 0, 0xFFFFFFFF, 0xFFFFFFFF, &s, nullptr), 0u);
}

}  // namespace unt_city_spell_find_test
