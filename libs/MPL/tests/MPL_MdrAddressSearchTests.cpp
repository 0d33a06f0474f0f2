// The address search of a family through its search index: a street held by three maps,
// each map's tile searched through the thread's map cache, restricted to the map's own
// number of the chosen city, and the per-map results merged by key.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "MDB_Lines.h"
#include "MDB_MdrAddressSearch.h"
#include "MDB_MdrFile.h"
#include "MDB_Search.h"
#include "MPL_MdrFamilyFixture.h"
#include "MPL_MdrStreetTiles.h"
#include "TLX_AddressStreets.h"
#include "TLX_SearchIndex.h"

namespace mpl_mdr_address_search_tests {

using namespace tlx::mapbuild;

// Map r holds ELM ST, numbered by map.
adr::BuiltStreets_t StreetTile(uint32_t r) { return mpl_mdr_street_tiles::ElmStreetTile(r); }

// The index: maps 1 to 3, the city SPRINGFIELD in maps 1 and 2 (one run of identical cities,
// marked on its first record) and SHELBYVILLE in map 3.
std::vector<uint8_t> Index() {
  mdr::Product_t p;
  p.mapIds = {1, 2, 3};
  p.cityFlags |= 0x10;
  mdr::City_t a, b, c;
  a.map = 1, a.number = 2, a.mapLabel = 0x800000;
  b.map = 2, b.number = 3;
  c.map = 3, c.number = 4, c.mapLabel = 0x800000;
  p.cities = {a, b, c};
  return mdr::Build(p);
}

struct Family_t : mpl_mdr_family_fixture::MdrFamily_t {
  Family_t()
      : MdrFamily_t({{"A"}, {"B"}, {"C"}}, Index(), {}, [](uint32_t r) { return StreetTile(r).built; }) {
    label = StreetTile(1).labels[0];
  }
  uint32_t label = 0;

  // Searches the three maps' matches of the street for the number: the code, and the found
  // addresses as (map, number).
  std::pair<unsigned, std::vector<std::pair<uint32_t, int32_t>>> Search(char const* nmbr,
                                                                         MDB_mdr_locality_type locality,
                                                                         uint16_t count = 6) {
    std::vector<MDB_mdr_strt_mtch_type> matches;
    for (uint32_t map : {1u, 2u, 3u}) matches.push_back({map, label, 1, 0, 0});
    found.assign(count, MDB_mdr_ainfo_type{});
    std::vector<MDB_ainfo_type> per(4);
    MDB_uline_type line;
    unsigned const code = MDB_mdr_adr_srch(&index, matches.data(), 3, nmbr, locality, 0xFFFFFFFF, found.data(),
                                           count, &line, 257, per.data(), 4, 0, nullptr, 0);
    std::vector<std::pair<uint32_t, int32_t>> out;
    for (MDB_mdr_ainfo_type const& f : found) {
      if (f.map != 0) out.push_back({f.map, f.ainfo.nmbr});
    }
    return {code, out};
  }
  std::vector<MDB_mdr_ainfo_type> found;
};

using Found = std::vector<std::pair<uint32_t, int32_t>>;

TEST(MplMdrAddressSearch, AStreetInThreeMaps) {
  Family_t f;
  ASSERT_EQ(MDB_mdr_open(&f.index, "FAMILY", nullptr, f.host.Get()), MDB_OK);
  // Without a locality every map is searched: the exact number first, then by distance.
  auto const all = f.Search("25", {});
  ASSERT_EQ(0u, all.first);
  EXPECT_EQ((Found{{2, 25}, {1, 20}, {3, 41}}), all.second);
  EXPECT_EQ(3u, f.found[0].ainfo.city) << "the tile's own city number";
  EXPECT_NE(0, f.found[0].ainfo.posn.lat) << "placed on the road";
  // SPRINGFIELD lies in maps 1 and 2: map 3 is skipped, each tile gets its own number.
  auto const city = f.Search("25", {1, 1});
  ASSERT_EQ(0u, city.first);
  EXPECT_EQ((Found{{2, 25}, {1, 20}}), city.second);
  EXPECT_EQ(0u, f.found[0].ainfo.key & MDB_ADR_KEY_CSC);
  // SHELBYVILLE: map 3 only.
  EXPECT_EQ((Found{{3, 41}}), f.Search("25", {3, 1}).second);
  // Room for one: the best key.
  EXPECT_EQ((Found{{2, 25}}), f.Search("25", {}, 1).second);
  EXPECT_EQ(nullptr, f.index.cur_map) << "each tile released";
}

TEST(MplMdrAddressSearch, ProgressAndBadLocality) {
  Family_t f;
  ASSERT_EQ(MDB_mdr_open(&f.index, "FAMILY", nullptr, f.host.Get()), MDB_OK);
  // A callback that stops after the second map: the first two maps' results stay.
  struct Calls_t {
    int n = 0;
    std::vector<uint8_t> percents;
  } calls;
  MDB_mdr_set_srch_prg_cb(
      &f.index,
      [](uint8_t valid, uint8_t percent, void* context) -> uint8_t {
        auto* c = static_cast<Calls_t*>(context);
        EXPECT_EQ(1, valid);
        c->percents.push_back(percent);
        return ++c->n < 2 ? 1 : 0;
      },
      &calls);
  auto const stopped = f.Search("25", {});
  EXPECT_EQ(4u, stopped.first);
  EXPECT_EQ((std::vector<uint8_t>{33, 67}), calls.percents);
  EXPECT_EQ((Found{{1, 20}}), stopped.second) << "the stopping map is not merged";
  MDB_mdr_set_srch_prg_cb(&f.index, nullptr, nullptr);
  // A city the index does not have ends the search before any map.
  EXPECT_NE(0u, f.Search("25", {9, 1}).first);
}

}  // namespace mpl_mdr_address_search_tests
