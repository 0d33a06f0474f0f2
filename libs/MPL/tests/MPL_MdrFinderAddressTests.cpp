// The address search from a postal-code finder and a house number, over a family through
// its search index: the finder's nearest road gives its street names, each name of the
// region's street list is searched with the finder's postal code, and the results merge by
// key; a name missing from the list is skipped, a finder without a postal code gives 3.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "MDB_Lines.h"
#include "MDB_MdrFile.h"
#include "MDB_MdrFinderAddress.h"
#include "MDB_Search.h"
#include "MPL_MdrFamilyFixture.h"
#include "TLX_AddressStreets.h"
#include "TLX_MapPlaces.h"
#include "TLX_SearchIndex.h"

namespace mpl_mdr_finder_address_tests {

using namespace tlx::mapbuild;

// Map 1: one road named ELM ST and OAK ST with numbers 1-19 / 2-20, its postal code the
// tile's first; a finder record of the postal code AB1 whose one entry (flagged or not)
// lies on the road.
adr::BuiltStreets_t StreetTile(bool flagged) {
  adr::StreetTile_t t;
  t.name = ImageName(1);
  t.mapNumber = 1;
  t.year = 2005;
  t.streets = {"ELM ST", "OAK ST"};
  t.links = {{0, true, adr::OddEven(1, 19, 2, 20), 2, 1, {}}};
  t.moreNames = {{1}};
  t.adjust = [flagged](Tile_t& tile, LabelSection_t& labels) {
    // Every city of the tile lies in the region NORTH of the country LAND.
    PlaceTables_t places;
    places.countries = {{labels.Add("LAND")}};
    places.regions = {{1, labels.Add("NORTH")}};
    uint32_t const town = labels.Add("TOWN");
    for (int i = 0; i < 20; ++i) {
      City_t c;
      c.label = town, c.parent = 1;
      places.cities.push_back(c);
    }
    AddPlaceTables(tile, places);
    FinderSection_t f;
    f.suffixChars = 1;
    f.postalCodes = {labels.Add("AB1")};
    FinderRecord_t r;
    r.flag = flagged;
    r.postalCode = 1;
    // The road's first point: (-600, -300) level units from the subdivision centre.
    FinderEntry_t e;
    e.suffix = "X";
    e.lat = 0x100000 - 300 + 10, e.lon = 0x200000 - 600 + 10;
    r.entries = {e};
    f.records = {r};
    AddPostalCodeFinder(tile, f, 0);
  };
  return adr::BuildStreetTile(t);
}

// The index: state NORTH of map 1, whose street list holds ELM ST (and OAK ST with both);
// the postal code AB1; a finder of NORTH at the tile's first finder record.
std::vector<uint8_t> Index(bool both) {
  using mdr::Product_t;
  Product_t p;
  p.mapIds = {1};
  auto name = [&p](std::string const& text) {
    uint32_t const at = p.Label(p.names.size());
    p.names.push_back(text);
    return at;
  };
  uint32_t const land = name("LAND"), north = name("NORTH");
  p.countries = {{1, 1, land}};
  p.states = {{1, 1, 1, north}};
  p.countryLists = {{1, 1, 0x10}};
  p.stateLists = {{1, 1, 1, 0x20}};
  p.stateSpellingFlags = 0x1 | 0x2;  // label and locality list start
  mdr::Spelling_t spelling;
  spelling.list = 1, spelling.label = north, spelling.locality = 1;
  p.stateSpellings = {spelling};
  adr::BuiltStreets_t const tile = StreetTile(true);
  p.streetFlags = 0;  // names read from the map
  mdr::Street_t elm;
  elm.map = 1, elm.mapLabel = tile.labels[0], elm.label = name("ELM ST");
  mdr::Street_t oak;
  oak.map = 1, oak.mapLabel = tile.labels[1], oak.label = name("OAK ST");
  p.streets = {elm, oak};
  p.stateLocalityFlags = 0;
  p.stateLocalities = both ? std::vector<mdr::Street_t>{elm, oak} : std::vector<mdr::Street_t>{elm};
  p.postalCodeFlags = 0x1 | 0x4;
  p.postalCodes = {{1, 1, name("AB1")}};
  p.finderFlags = 0x1 | 0x2;
  p.finderBlockFlags = 0x3;
  p.finderBlocks = {{1, 0, 1}};
  p.finders = {{0, 0, name("AB"), true}};
  p.stateFinderBits = 3;
  p.stateFinders = {1};
  return mdr::Build(p);
}

struct Family_t : mpl_mdr_family_fixture::MdrFamily_t {
  Family_t(bool both, bool flagged)
      : MdrFamily_t({{"A"}}, Index(both), {}, [flagged](uint32_t) { return StreetTile(flagged).built; }) {}

  std::pair<unsigned, std::vector<std::pair<uint32_t, int32_t>>> Search(char const* nmbr, uint16_t count = 6) {
    found.assign(count, MDB_mdr_ainfo_type{});
    std::vector<MDB_mdr_ainfo_type> work(4);
    std::vector<MDB_ainfo_type> per(4);
    MDB_uline_type line;
    unsigned const code = MDB_mdr_pcode_fndr_adr_srch(&index, nmbr, 1, found.data(), count, work.data(), 4, &line, 257,
                                                      per.data(), 4);
    std::vector<std::pair<uint32_t, int32_t>> out;
    for (MDB_mdr_ainfo_type const& f : found)
      if (f.map != 0) out.push_back({f.map, f.ainfo.nmbr});
    return {code, out};
  }
  std::vector<MDB_mdr_ainfo_type> found;
};

using Found = std::vector<std::pair<uint32_t, int32_t>>;

uint8_t Record(uint8_t valid, uint8_t percent, void* context) {
  if (valid == 1) static_cast<std::vector<uint8_t>*>(context)->push_back(percent);
  return 1;
}

// The search for number 7 in a family whose region lists OAK ST too (both) or not: the
// found addresses, the code and the index progress reports.
struct Run_t {
  unsigned code = 0;
  Found found;
  std::vector<uint8_t> percents;
  std::vector<MDB_mdr_ainfo_type> records;
};
Run_t SearchSeven(bool both) {
  Family_t f(both, true);
  Run_t r;
  EXPECT_EQ(MDB_mdr_open(&f.index, "FAMILY", nullptr, f.host.Get()), MDB_OK);
  MDB_mdr_set_srch_prg_cb(&f.index, Record, &r.percents);
  std::tie(r.code, r.found) = f.Search("7");
  MDB_mdr_set_srch_prg_cb(&f.index, nullptr, nullptr);
  r.records = f.found;
  return r;
}

TEST(MplMdrFinderAddress, BothNamesOfTheNearestRoadAreSearched) {
  Run_t const r = SearchSeven(true);
  ASSERT_EQ(MDB_OK, r.code);
  // The road's address 7 under each of its two names.
  EXPECT_EQ((Found{{1, 7}, {1, 7}}), r.found);
  EXPECT_EQ(r.records[0].ainfo.key, r.records[1].ainfo.key);
  // Each name's index address search reports its one map (100), then the finder search its
  // share of the names.
  EXPECT_EQ((std::vector<uint8_t>{100, 50, 100, 100}), r.percents);
}

TEST(MplMdrFinderAddress, ANameMissingFromTheRegionsListIsSkipped) {
  Run_t const r = SearchSeven(false);
  ASSERT_EQ(MDB_OK, r.code);
  EXPECT_EQ((Found{{1, 7}}), r.found);
  EXPECT_EQ((std::vector<uint8_t>{100, 50}), r.percents);  // no report for the skipped name
}

TEST(MplMdrFinderAddress, AFinderWithoutPostalCodeGivesNothing) {
  Family_t f(true, false);
  ASSERT_EQ(MDB_mdr_open(&f.index, "FAMILY", nullptr, f.host.Get()), MDB_OK);
  auto const r = f.Search("7");
  EXPECT_EQ(MDB_NONE, r.first);
  EXPECT_TRUE(r.second.empty());
  EXPECT_EQ(nullptr, f.index.cur_map) << "the tile released";
}

}  // namespace mpl_mdr_finder_address_tests
