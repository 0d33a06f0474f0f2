// The nearest points of an opened tile through mpl::Map_t: random tiles against a linear
// scan of the tile's points (with and without a lower-case name, which is compared upper-
// cased in the tile's code page), result slots as many as the vector holds, and the false
// answers of a closed map, of no match and of no slot.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "GEO_Box.h"
#include "MDB_Nearest.h"
#include "MDB_NearestPoints.h"
#include "MPL_Filter.h"
#include "MPL_MapFeatures.h"
#include "MPL_MapsDatabase.h"
#include "MTH_FixedPoint.h"
#include "TLX_MapLabels.h"
#include "TLX_MapTileFolder.h"

namespace mpl_map_nearest_tests {

using namespace tlx::mapbuild;

constexpr int32_t kUnit = 256;  // a level unit at 24 bits, in 32-bit semicircles

// The straight distance the engine measures (the cosine of the halved latitudes' sum).
uint32_t Straight(scposn_type const& a, scposn_type const& b) {
  int32_t k = mdb_fxd_cos_s32((a.lat >> 1) + (b.lat >> 1));
  if (k == 0) k = 1;
  return mdb_seglen(static_cast<int32_t>(static_cast<uint32_t>(a.lon) - static_cast<uint32_t>(b.lon)),
                    static_cast<int32_t>(static_cast<uint32_t>(a.lat) - static_cast<uint32_t>(b.lat)), k);
}

struct Named_t {
  int16_t lat, lon;
  std::string name;  // in code page 1252
};

Tile_t NamedTile(std::vector<Named_t> const& points) {
  Tile_t t = FullTile("NEARPNT", {{0, false, 24, 1}});
  t.mapNumber = 0x2718;
  LabelSection_t section(9);
  Subdivision_t s;
  s.halfWidth = s.halfHeight = 0x4000;
  for (Named_t const& p : points) s.points.push_back({0x2A, section.Add(p.name), p.lon, p.lat, 0});
  t.labelData = section.Data();
  t.subdivisions = {s};
  return t;
}

class MplMapNearest : public ::testing::Test {
 protected:
  void Open(std::vector<Named_t> const& named) {
    map.Close();
    folder = std::make_unique<TileFolder_t>();
    folder->Place(Build(NamedTile(named)));
    database = mpl::MapsDatabase_t(
        glo::SmartPtr_t<mpl::MapsDatabaseIntf_t const>(new mpl::MapsDatabaseBundle_t(folder->PathOf(""))));
    map.Open(1, database, L"NEARPNT", L"");
    map.Resolution(24);
    map.BoundingBox(MDB_bbox_type{0x4000 * kUnit, 0x4000 * kUnit, -0x4000 * kUnit, -0x4000 * kUnit});
    map.ValidPointTypes(mpl::Filter_t(mpl::Filter_t::Exclusive));
  }
  // Every point of the tile, with its name, in the order the point walk meets them.
  std::vector<std::pair<MDB_upnt_type, std::string>> All(std::vector<Named_t> const& named) const {
    std::vector<std::pair<MDB_upnt_type, std::string>> out;
    for (mpl::Point_t const& p : map.FindPoints(map.PointCriteria()))
      out.emplace_back(p.record, named[(p.record.lctn & 0xFFF) - 1].name);
    return out;
  }
  std::unique_ptr<TileFolder_t> folder;
  mpl::MapsDatabase_t database;
  mpl::Map_t map;
};

TEST_F(MplMapNearest, RandomTilesAgreeWithALinearScan) {
  std::mt19937 rng(3111);
  std::vector<std::string> const names = {"CAFE ROMA", "ROMA BAR", "BAKERY", "CAF\xC9 NOIR", "OLD MILL", "BARN"};
  struct Query_t {
    std::wstring name;   // as the caller gives it
    std::string upper;   // what the points' names must hold
  };
  std::vector<Query_t> const queries = {
      {L"", ""}, {L"cafe", "CAFE"}, {L"Bar", "BAR"}, {L"caf\u00e9", "CAF\xC9"}, {L"zzz", "ZZZ"}};
  for (int round = 0; round < 2; ++round) {
    std::uniform_int_distribution<int> coord(-0x3000, 0x3000);
    std::vector<Named_t> named;
    for (int i = 0; i < 200; ++i)
      named.push_back({static_cast<int16_t>(coord(rng) & ~7), static_cast<int16_t>(coord(rng) & ~7), names[rng() % names.size()]});
    Open(named);
    auto const all = All(named);
    ASSERT_EQ(all.size(), named.size());
    for (int q = 0; q < 15; ++q) {
      scposn_type const at{coord(rng) * kUnit, coord(rng) * kUnit};
      for (Query_t const& query : queries) {
        std::size_t const n = 1 + rng() % 10;
        std::vector<std::pair<uint32_t, uint32_t>> expected;  // distance, point id
        for (auto const& [record, name] : all)
          if (name.find(query.upper) != std::string::npos) expected.emplace_back(Straight(at, record.posn), record.lctn);
        std::stable_sort(expected.begin(), expected.end(), [](auto const& a, auto const& b) { return a.first < b.first; });
        if (expected.size() > n) expected.resize(n);

        std::vector<MDB_nrst_pinfo_type> slots(n);
        MDB_upnt_type point;
        bool const found = map.GetNrstPoints(geo::Position_t(at), point, slots, query.name);
        ASSERT_EQ(found, !expected.empty()) << round << " " << q << " " << query.upper;
        ASSERT_EQ(slots.size(), n);  // the slots are not resized
        for (std::size_t i = 0; i < n; ++i) {
          if (i < expected.size()) {
            EXPECT_EQ(slots[i].point_id, expected[i].second) << query.upper << " slot " << i;
            EXPECT_EQ(slots[i].distance, expected[i].first) << query.upper << " slot " << i;
          } else {
            EXPECT_EQ(slots[i].point_id, 0u) << query.upper << " empty slot " << i;
          }
        }
        if (found) {
          EXPECT_EQ(point.lctn, expected[0].second);
        }
      }
    }
  }
}

TEST_F(MplMapNearest, NoSlotNoMatchAndAClosedMapGiveFalse) {
  Open({{0, 100, "EAST"}, {10, 10, "NEAR"}});
  MDB_upnt_type point;
  std::vector<MDB_nrst_pinfo_type> none;
  EXPECT_FALSE(map.GetNrstPoints(geo::Position_t(scposn_type{0, 0}), point, none, L""));
  std::vector<MDB_nrst_pinfo_type> slots(3);
  ASSERT_TRUE(map.GetNrstPoints(geo::Position_t(scposn_type{0, 0}), point, slots, L"east"));
  EXPECT_EQ(slots[0].posn.lon, 100 * kUnit);
  EXPECT_EQ(slots[1].point_id, 0u);
  EXPECT_FALSE(map.GetNrstPoints(geo::Position_t(scposn_type{0, 0}), point, slots, L"west"));
  EXPECT_EQ(slots[0].point_id, 0u);
  // A search box beside the tile finds nothing.
  map.BoundingBox(MDB_bbox_type{0x20000000, 0x20000000, 0x1F000000, 0x1F000000});
  EXPECT_FALSE(map.GetNrstPoints(geo::Position_t(scposn_type{0, 0}), point, slots, L""));
  map.Close();
  slots[0].point_id = 77;
  EXPECT_FALSE(map.GetNrstPoints(geo::Position_t(scposn_type{0, 0}), point, slots, L""));
  EXPECT_EQ(slots[0].point_id, 77u);  // untouched
}

// A progress callback set on the map reaches the engine's search through the shared work
// area: it is called with its user pointer, and an answer of 0 stops the search (nothing found).
unsigned char CountCalls(unsigned char, unsigned char, void* context) {
  auto* calls = static_cast<std::pair<int, unsigned char>*>(context);
  ++calls->first;
  return calls->second;
}

TEST_F(MplMapNearest, TheProgressCallbackIsCalledAndCanStopTheSearch) {
  Open({{0, 100, "EAST"}, {10, 10, "NEAR"}});
  MDB_upnt_type point;
  std::vector<MDB_nrst_pinfo_type> slots(2);
  std::pair<int, unsigned char> calls{0, 1};
  mpl::Map_t const copy = map;
  copy.SetSearchProgressCallback(CountCalls, &calls);
  ASSERT_TRUE(map.GetNrstPoints(geo::Position_t(scposn_type{0, 0}), point, slots, L""));
  EXPECT_GT(calls.first, 0);
  calls = {0, 0};
  EXPECT_FALSE(map.GetNrstPoints(geo::Position_t(scposn_type{0, 0}), point, slots, L""));
  EXPECT_EQ(calls.first, 1);
  map.SetSearchProgressCallback(nullptr, nullptr);
  EXPECT_TRUE(map.GetNrstPoints(geo::Position_t(scposn_type{0, 0}), point, slots, L""));
  EXPECT_EQ(calls.first, 1);
}

}  // namespace mpl_map_nearest_tests
