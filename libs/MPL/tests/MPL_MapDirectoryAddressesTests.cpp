// The address and intersection searches of a map directory over a family whose search index
// names streets of its tiles: the street's maps searched (all of a full match list, none
// outside the map filter), each address moved off its road to its side in the map it lies
// in, a point address kept on its point, a failed read ending the search, and the crossings
// of two streets in the maps that hold both.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "GLO_LookupTables.h"
#include "MDB_HouseNumbers.h"
#include "MDB_Lines.h"
#include "MDB_MdrAddressSearch.h"
#include "MDB_MdrFile.h"
#include "MDB_NearestAddress.h"
#include "MPL_MapDirectory.h"
#include "MPL_MdrFamilyFixture.h"
#include "MPL_MdrFinderFamily.h"
#include "MPL_MdrStreetTiles.h"
#include "MDB_MdrFinderAddress.h"
#include "MPL_MdrMapCache.h"
#include "TLX_AddressStreets.h"
#include "TLX_MapRoads.h"
#include "TLX_StreetIndex.h"
#include "WIN_Encoding.h"

namespace mpl_map_directory_addresses_tests {

using namespace tlx::mapbuild;

// An index of the entries whose streets carry the given tile label (with the run marks the
// builder set), one label per name; a further entry of a name in one map keeps the
// builder's label, which names no street of the tile.
std::vector<uint8_t> StreetIndex(std::vector<uint32_t> const& mapIds, std::vector<mdr::StreetEntry_t> const& entries,
                                 std::vector<std::pair<std::string, uint32_t>> const& labels) {
  mdr::Product_t p;
  p.mapIds = mapIds;
  mdr::StreetLayout_t const layout;
  mdr::StreetTables_t const tables = mdr::AddStreets(p, entries, layout);
  std::set<std::pair<std::string, uint32_t>> labelled;
  for (std::size_t i = 0; i < p.streets.size(); ++i) {
    for (auto const& [name, label] : labels) {
      if (tables.streets[i].name == name && labelled.insert({name, tables.streets[i].map}).second) {
        p.streets[i].mapLabel = (p.streets[i].mapLabel & 0x800000u) | label;
      }
    }
  }
  return mdr::BuildStreets(p, tables, layout);
}

mdr::StreetEntry_t In(std::string name, uint32_t map) {
  mdr::StreetEntry_t e;
  e.name = std::move(name);
  e.map = map;
  return e;
}

// ELM ST, numbered by map; map 2's road runs the other way.
adr::BuiltStreets_t StreetTile(uint32_t r) {
  if (r != 2) return mpl_mdr_street_tiles::ElmStreetTile(r);
  return mpl_mdr_street_tiles::ElmStreetTile(r, [](Tile_t& tile, LabelSection_t&) {
    auto& points = tile.subdivisions.at(0).lines.at(0).points;
    std::reverse(points.begin(), points.end());
  });
}

// ELM ST in maps 1 to 3, OAK ST in map 3 only; mapIds is the index's map table. Street
// records: ELM ST 1 to 3, OAK ST 4.
std::vector<uint8_t> AddressIndex(std::vector<uint32_t> const& mapIds) {
  uint32_t const elm = StreetTile(1).labels[0];
  return StreetIndex(mapIds, {In("ELM ST", 1), In("ELM ST", 2), In("ELM ST", 3), In("OAK ST", 3)},
                     {{"ELM ST", elm}, {"OAK ST", elm}});
}

constexpr uint32_t kElm = 1, kOak = 4;

// The family with its directory open; the product goes with it, and with it the directory.
template <class Base>
struct Opened_t : Base {
  template <class... Args>
  explicit Opened_t(Args&&... args) : Base(std::forward<Args>(args)...) {
    directory = mpl::MapDirectory(mpl_mdr_family_fixture::kProduct);
  }
  ~Opened_t() {
    directory.reset();
    try {
      tdb::ProductDir().RemoveProduct(mpl_mdr_family_fixture::kProduct);
    } catch (...) {
      // The last product gone: nothing left to undo.
    }
  }
  mpl::MapDirectoryPtr_t directory;
};

struct AddressFamily_t : mpl_mdr_family_fixture::MdrFamily_t {
  explicit AddressFamily_t(std::vector<uint32_t> const& mapIds = {1, 2, 3})
      : MdrFamily_t({{"A"}, {"B"}, {"C"}}, AddressIndex(mapIds), {}, [](uint32_t r) { return StreetTile(r).built; },
                    true) {}
};
using Addresses_t = Opened_t<AddressFamily_t>;

struct Found_t {
  uint32_t map;
  int32_t number;
  friend bool operator==(Found_t const& a, Found_t const& b) { return a.map == b.map && a.number == b.number; }
};

std::vector<MDB_mdr_ainfo_type> All(mpl::MapDirectory_t const& directory, mpl::AddressCriteria_t const& criteria) {
  std::vector<MDB_mdr_ainfo_type> out;
  for (MDB_mdr_ainfo_type const& a : directory.FindAddresses(criteria)) out.push_back(a);
  return out;
}
std::vector<Found_t> Numbers(std::vector<MDB_mdr_ainfo_type> const& found) {
  std::vector<Found_t> out;
  for (MDB_mdr_ainfo_type const& a : found) out.push_back({a.map, a.ainfo.nmbr});
  return out;
}

// The engine's own results for the street in maps 1 to 3, before they are placed.
std::vector<MDB_mdr_ainfo_type> EngineResults(Addresses_t& f, char const* number) {
  EXPECT_EQ(MDB_mdr_open(&f.index, "FAMILY", nullptr, f.host.Get()), MDB_OK);
  uint32_t const elm = StreetTile(1).labels[0];
  std::vector<MDB_mdr_strt_mtch_type> matches;
  for (uint32_t map : {1u, 2u, 3u}) matches.push_back({map, elm, 1, 0, 0});
  std::vector<MDB_mdr_ainfo_type> found(50);
  std::vector<MDB_ainfo_type> per(50);
  std::vector<MDB_uline_type> lines(50);
  EXPECT_EQ(0u, MDB_mdr_adr_srch(&f.index, matches.data(), 3, number, {}, 0xFFFFFFFF, found.data(), 50, lines.data(),
                                 50, per.data(), 50, 0, nullptr, 0));
  MDB_mdr_close(&f.index);
  found.erase(std::find_if(found.begin(), found.end(), [](MDB_mdr_ainfo_type const& a) { return a.ainfo.nmbr < 0; }),
              found.end());
  return found;
}

// Runs a test on a thread of its own: the search-index map cache that the directory's
// searches fill is the thread's and keeps a handle on its map factory for the life of the
// process, which must not be the main thread's, whose factory other tests watch.
template <class Body>
void OnItsOwnThread(Body body) {
  std::thread(body).join();
}

TEST(MplMapDirectoryAddresses, TheStreetsMapsAreSearchedWithinTheFilter) {
  OnItsOwnThread([] {
    struct Case_t {
      std::vector<uint32_t> mapTable;
      uint32_t street;
      std::set<unsigned int> maps;
      std::vector<Found_t> expected;
    } const cases[] = {
        // Best first; the results end at the first unused record.
        {{1, 2, 3}, kElm, {}, {{2, 25}, {1, 20}, {3, 41}}},
        {{1, 2, 3}, kElm, {1, 3}, {{1, 20}, {3, 41}}},
        // OAK ST lies only in map 3: outside the filter nothing is searched.
        {{1, 2, 3}, kOak, {1, 2}, {}},
        // A map table of two maps while the street lies in three: the list fills up and is
        // searched whole.
        {{1, 2}, kElm, {}, {{2, 25}, {1, 20}}},
    };
    for (Case_t const& c : cases) {
      Addresses_t f(c.mapTable);
      mpl::MapDirectory_t const& d = *f.directory;
      ASSERT_TRUE(d.IsOpen());
      mpl::AddressCriteria_t const criteria(L"25", d.Encoding(), c.street, mpl::kNoDirectoryRecord,
                                            mpl::kNoDirectoryRecord, c.maps);
      EXPECT_EQ(c.expected, Numbers(All(d, criteria))) << c.street << " in " << c.maps.size() << " maps";
    }
  });
}

TEST(MplMapDirectoryAddresses, AddressesMoveOffTheirRoadToTheirSideInTheirOwnMap) {
  OnItsOwnThread([] {
    Addresses_t f;
    std::vector<MDB_mdr_ainfo_type> const raw = EngineResults(f, "25");
    mpl::MapDirectory_t const& d = *f.directory;
    std::vector<MDB_mdr_ainfo_type> const placed = All(d, mpl::AddressCriteria_t(L"25", d.Encoding(), kElm));
    ASSERT_EQ(3u, raw.size());
    ASSERT_EQ(Numbers(raw), Numbers(placed));
    std::vector<std::pair<int32_t, int32_t>> moved;
    for (std::size_t i = 0; i < raw.size(); ++i) {
      int32_t const dlat = placed[i].ainfo.posn.lat - raw[i].ainfo.posn.lat;
      int32_t const dlon = placed[i].ainfo.posn.lon - raw[i].ainfo.posn.lon;
      EXPECT_NEAR(512.0, std::hypot(dlat, dlon), 1.5) << i;
      moved.push_back({dlat, dlon});
    }
    // 25 (map 2, reversed road) and 20 (map 1, the even side) lie on one side of the road,
    // 41 (map 3, odd) on the other: each read in its own map, the map reopened at each change.
    EXPECT_EQ(moved[0], moved[1]);
    EXPECT_EQ(moved[1].first, -moved[2].first);
    EXPECT_EQ(moved[1].second, -moved[2].second);
  });
}

TEST(MplMapDirectoryAddresses, APointAddressKeepsItsPointAndAFailedReadEndsThePass) {
  OnItsOwnThread([] {
    Addresses_t f;
    std::vector<MDB_mdr_ainfo_type> const raw = EngineResults(f, "25");
    ASSERT_FALSE(raw.empty());
    mpl::MapDirectory_t& d = *f.directory;
    mpl::AddressSearch_t search;
    std::fill(search.records.begin(), search.records.end(), MDB_mdr_ainfo_type{});
    search.records[0] = raw[0];
    search.records[0].ainfo.fmt = 0x20 | 17;  // kind 17 in the low five bits
    ASSERT_TRUE(d.ProcessAddressResults(search));
    EXPECT_EQ(1u, search.Index()) << "the pass ends at the first negative number";
    // The engine's point of the address's side, as the map reads it.
    mpl::Map_t const map = mpl::OpenMdrMap(mpl_mdr_family_fixture::kFamily, d.ConvertMapRNumToId(raw[0].map));
    mdb_extract_adr_type request;
    request.lnk = raw[0].ainfo.lnk, request.pnt_ndx = raw[0].ainfo.ofs, request.ofs = raw[0].ainfo.ofs;
    request.seg = raw[0].ainfo.seg, request.slot = raw[0].ainfo.slot, request.sub_rng = raw[0].ainfo.sub_rng;
    MDB_uline_type line;
    MDB_nrst_adrs_type answer;
    ASSERT_EQ(0u, mdb_extract_adr(&map.WorkArea(), &line, 257, 0, &request, &answer));
    scposn_type const expected = answer.side[raw[0].ainfo.side != 0 ? 1 : 0].adr_posn;
    EXPECT_EQ(expected.lat, search.records[0].ainfo.posn.lat);
    EXPECT_EQ(expected.lon, search.records[0].ainfo.posn.lon);
    // A record whose road cannot be read fails the pass.
    search.records[0] = raw[0];
    search.records[0].ainfo.lnk = 0xFFFFFFFF;
    EXPECT_FALSE(d.ProcessAddressResults(search));
  });
}

// Maps 1 and 2 hold the crossing streets; the index names MAIN ST in both, ASH ST in map 2
// only, and ELM ST (not in the tiles) in map 1. Street records: ASH ST 1, ELM ST 2, MAIN ST
// 3 and 4.
std::vector<uint8_t> CrossingIndex() {
  CrossingStreets_t const s = CrossingStreetsTile();
  return StreetIndex({1, 2}, {In("MAIN ST", 1), In("MAIN ST", 2), In("ASH ST", 2), In("ELM ST", 1)},
                     {{"MAIN ST", s.main}, {"ASH ST", s.ash}, {"ELM ST", s.ash}});
}
constexpr uint32_t kAsh = 1, kElmInOne = 2, kMain = 3;

struct CrossingFamily_t : mpl_mdr_family_fixture::MdrFamily_t {
  CrossingFamily_t()
      : MdrFamily_t({{"A"}, {"B"}}, CrossingIndex(), {},
                    [](uint32_t r) { return mpl_mdr_street_tiles::CrossingTile(r); }, true) {}
};

TEST(MplMapDirectoryAddresses, CrossingsInTheMapsThatHoldBothStreets) {
  OnItsOwnThread([] {
    Opened_t<CrossingFamily_t> f;
    mpl::MapDirectory_t const& d = *f.directory;
    ASSERT_TRUE(d.IsOpen());
    CrossingStreets_t const s = CrossingStreetsTile();
    auto crossings = [&](mpl::IntersectionCriteria_t const& criteria) {
      std::vector<MDB_mdr_iinfo_type> out;
      for (MDB_mdr_iinfo_type const& x : d.FindIntersections(criteria)) out.push_back(x);
      return out;
    };
    // MAIN ST of maps 1 and 2 meets ASH ST only in map 2: its two crossings, then the end.
    std::vector<MDB_mdr_iinfo_type> const found = crossings({kMain, kAsh});
    ASSERT_EQ(2u, found.size());
    for (MDB_mdr_iinfo_type const& x : found) {
      EXPECT_EQ(2u, x.map);
      EXPECT_EQ(1, (x.iinfo.lbl1 == s.main && x.iinfo.lbl2 == s.ash) +
                       (x.iinfo.lbl1 == s.ash && x.iinfo.lbl2 == s.main));
    }
    EXPECT_NE(found[0].iinfo.posn.lat, found[1].iinfo.posn.lat);
    // The second street is looked up only in the first street's maps.
    EXPECT_TRUE(crossings({kMain, kAsh, mpl::kNoDirectoryRecord, mpl::kNoDirectoryRecord, {1}}).empty());
    EXPECT_TRUE(crossings({kElmInOne, kMain, mpl::kNoDirectoryRecord, mpl::kNoDirectoryRecord, {2}}).empty());
    // The first street in map 1 only: ELM ST there carries ASH ST's label and meets MAIN ST.
    std::vector<MDB_mdr_iinfo_type> const elm = crossings({kElmInOne, kMain});
    ASSERT_EQ(2u, elm.size());
    EXPECT_EQ(1u, elm[0].map);
  });
}

// One map with a finder entry on a road of two names; the finder's region is state 1
// (NORTH) or 0, which names no state.
struct FinderFamily_t : mpl_mdr_family_fixture::MdrFamily_t {
  explicit FinderFamily_t(uint32_t region)
      : MdrFamily_t({{"A"}}, mpl_mdr_finder_family::Index(true, region), {},
                    [](uint32_t) { return mpl_mdr_finder_family::StreetTile(true).built; }, true) {}
};

TEST(MplMapDirectoryAddresses, EuroAddressesOfAFinderArePlacedOffTheirRoad) {
  OnItsOwnThread([] {
    Opened_t<FinderFamily_t> f(1);
    // The engine's own results: number 7 under each of the road's two names.
    ASSERT_EQ(MDB_mdr_open(&f.index, "FAMILY", nullptr, f.host.Get()), MDB_OK);
    std::vector<MDB_mdr_ainfo_type> raw(50), work(50);
    std::vector<MDB_ainfo_type> per(50);
    std::vector<MDB_uline_type> lines(50);
    ASSERT_EQ(0u, MDB_mdr_pcode_fndr_adr_srch(&f.index, "7", 1, raw.data(), 50, work.data(), 50, lines.data(), 50,
                                              per.data(), 50));
    MDB_mdr_close(&f.index);
    mpl::MapDirectory_t const& d = *f.directory;
    std::vector<MDB_mdr_ainfo_type> found;
    for (MDB_mdr_ainfo_type const& a : d.FindEuroAddresses(mpl::EuroAddressCriteria_t(L"7", d.Encoding(), 1))) {
      found.push_back(a);
    }
    ASSERT_EQ(2u, found.size());
    for (std::size_t i = 0; i < found.size(); ++i) {
      EXPECT_EQ(7, found[i].ainfo.nmbr);
      EXPECT_NEAR(512.0, std::hypot(found[i].ainfo.posn.lat - raw[i].ainfo.posn.lat,
                                    found[i].ainfo.posn.lon - raw[i].ainfo.posn.lon), 1.5);
    }
    // A finder the index does not have: no results.
    EXPECT_TRUE(d.FindEuroAddresses(mpl::EuroAddressCriteria_t(L"7", d.Encoding(), 9)).empty());
  });
}

TEST(MplMapDirectoryAddresses, AFinderEntrysPositionTextAndRegion) {
  OnItsOwnThread([] {
    for (uint32_t const region : {1u, 0u}) {
      Opened_t<FinderFamily_t> f(region);
      mpl::MapDirectory_t const& d = *f.directory;
      mpl::EuroPostalCodePosition_t position;
      ASSERT_TRUE(d.FindEuroPostalCodePosition(1, position)) << region;
      EXPECT_TRUE(position.map.IsOpen());
      EXPECT_EQ(mpl_mdr_family_fixture::kProduct, position.productId);
      EXPECT_EQ(L"AB1X", position.postalCode);
      // The entry's place, 10 level units north-east of the road's first point.
      EXPECT_EQ((0x100000 - 300 + 10) << 8, position.position.Lat());
      EXPECT_EQ((0x200000 - 600 + 10) << 8, position.position.Lon());
      // A region that matches no state leaves the name empty.
      EXPECT_EQ(region == 1 ? L"NORTH" : L"", position.regionName) << region;
      EXPECT_FALSE(d.FindEuroPostalCodePosition(5, position)) << "no such finder record";
    }
  });
}

// The engine reads only capital letters in a house number: a letter typed in lower case is
// searched as its capital, not dropped (n12 would otherwise be searched as plain 12).
TEST(MplMapDirectoryAddresses, ATypedLowerCaseHouseNumberLetterIsSearchedAsItsCapital) {
  auto readings = [](std::string const& text) {
    mdb_adr_fmt_nmbr_type found[8] = {};
    uint8_t const n = mdb_decode_address_number(text.c_str(), found, 8);
    std::vector<std::pair<int, int32_t>> out;
    for (uint8_t i = 0; i < n; ++i) out.push_back({found[i].fmt, found[i].nmbr});
    return out;
  };
  struct Case_t {
    wchar_t const* typed;
    char const* capital;
  } const cases[] = {{L"n12", "N12"}, {L"ab12", "AB12"}, {L"12b3", "12B3"}, {L"12e", "12E"}};
  for (Case_t const& c : cases) {
    std::wstring const typed(c.typed);
    ASSERT_NE(readings(c.capital), readings(std::string(typed.begin(), typed.end())))
        << c.capital << ": the engine drops the small letter";
    mpl::AddressCriteria_t const address(c.typed, win::gcEncodingWindowsLatin1, 3);
    EXPECT_EQ(c.capital, address.houseNumber) << "in the criteria";
    EXPECT_EQ(readings(c.capital), readings(address.houseNumber)) << "as the engine reads it";
    mpl::EuroAddressCriteria_t const finder(c.typed, win::gcEncodingWindowsLatin1, 1);
    EXPECT_EQ(c.capital, finder.houseNumber) << "in the finder criteria";
  }
}

TEST(MplMapDirectoryAddresses, CriteriaKeepTheTextAndTablesStartEmpty) {
  mpl::AddressCriteria_t const address(L"12B", win::gcEncodingWindowsLatin1, 3);
  EXPECT_EQ("12B", address.houseNumber);
  EXPECT_EQ(win::gcEncodingWindowsLatin1, address.encoding);
  EXPECT_EQ(mpl::kNoDirectoryRecord, address.city);
  EXPECT_EQ(mpl::kNoDirectoryRecord, address.postalCode);
  EXPECT_TRUE(address.mapFilter.empty());
  mpl::IntersectionSearch_t crossings;
  ASSERT_EQ(50u, crossings.records.size());
  for (MDB_mdr_iinfo_type const& r : crossings.records) EXPECT_EQ(0u, r.map + r.iinfo.lnk1 + r.iinfo.key);
  // A table the engine left empty gives nothing: the first record has map 0.
  mpl::MapDirectory_t directory;
  auto* found = new MDB_mdr_iinfo_type;
  directory.FindNextIntersection(found, crossings);
  EXPECT_EQ(nullptr, found);
  mpl::AddressSearch_t addresses;
  EXPECT_EQ(50u, addresses.records.size());
  EXPECT_LT(addresses.records[0].ainfo.nmbr, 0);
}

TEST(MplMapDirectoryAddresses, AClosedDirectoryFailsTheFirstStep) {
  mpl::MapDirectory_t closed;
  mpl::AddressSearch_t search;
  EXPECT_DEATH(closed.FindFirstAddress(search, mpl::AddressCriteria_t(L"1", 0, 1)), "");
  mpl::IntersectionSearch_t crossings;
  EXPECT_DEATH(closed.FindFirstIntersection(crossings, {1, 2}), "");
}

}  // namespace mpl_map_directory_addresses_tests
