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
#include "MPL_MdrFinderFamily.h"

namespace mpl_mdr_finder_address_tests {

using namespace tlx::mapbuild;

using mpl_mdr_finder_family::Index;
using mpl_mdr_finder_family::StreetTile;

struct Family_t : mpl_mdr_family_fixture::MdrFamily_t {
  Family_t(bool both, bool flagged, bool decoy = false)
      : MdrFamily_t({{"A"}}, Index(both, 1, decoy), {}, [flagged](uint32_t) { return StreetTile(flagged).built; }) {}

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

// The finder's postal code is the tile's record that its entry names (stored less one), not
// the record before it: with another postal code sorting first in the index, the search
// still uses AB1 and finds the road's address.
TEST(MplMdrFinderAddress, TheFindersOwnPostalCodeIsSearched) {
  Family_t f(true, true, true);
  ASSERT_EQ(MDB_mdr_open(&f.index, "FAMILY", nullptr, f.host.Get()), MDB_OK);
  auto const r = f.Search("7");
  ASSERT_EQ(MDB_OK, r.first);
  EXPECT_EQ((Found{{1, 7}, {1, 7}}), r.second);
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
