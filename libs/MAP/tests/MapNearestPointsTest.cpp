// The nearest points of a built product's tile: the ring search against a linear scan of the
// tile's points (every point within the radius once, the nearest, a name), the one ring
// searched after enough points were found, names by point class, the default result and the
// search settings kept.
#include <gtest/gtest.h>

#include <algorithm>
#include <cwctype>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "MAP_MapPoints.h"
#include "MAP_Nearest.h"
#include "MDB_Nearest.h"
#include "MPL_Filter.h"
#include "MPL_MapFeatures.h"
#include "MTH_FixedPoint.h"
#include "TLX_MapDrawFixture.h"
#include "TLX_MapLabels.h"
#include "WIN_ResourceString.h"

namespace map_nearest_points_test {

using namespace tlx::mapbuild;
using drawfixture::DrawProduct_t;
using drawfixture::InTile;

constexpr uint32_t kProduct = 0x4D50;
constexpr int32_t kUnit = 256;  // a level unit at 24 bits, in semicircles

struct Placed_t {
  int16_t lon, lat;
  std::string name;
  uint8_t type = 0;  // 0: a type of the default point class
};

// The straight distance the engine measures (the cosine of the halved latitudes' sum).
uint32_t Straight(scposn_type const& a, scposn_type const& b) {
  int32_t k = mdb_fxd_cos_s32((a.lat >> 1) + (b.lat >> 1));
  if (k == 0) k = 1;
  return mdb_seglen(static_cast<int32_t>(static_cast<uint32_t>(a.lon) - static_cast<uint32_t>(b.lon)),
                    static_cast<int32_t>(static_cast<uint32_t>(a.lat) - static_cast<uint32_t>(b.lat)), k);
}

// A point type of the default class, whose name is its label as it is.
uint8_t PlainPointType() {
  for (uint16_t t = 0x40; t < 0x100; ++t) {
    if (map::MapPoints().Lookup(t, 0) == map::MapPoints_t::eDefaultPointType) return static_cast<uint8_t>(t);
  }
  return 0;
}

std::wstring Upper(std::wstring text) {
  for (wchar_t& c : text) c = static_cast<wchar_t>(std::towupper(static_cast<wint_t>(c)));
  return text;
}

class MapNearestPoints : public ::testing::Test {
 protected:
  void Make(std::vector<Placed_t> const& placed) {
    uint8_t const type = PlainPointType();
    ASSERT_NE(0, type);
    DemTileSpec_t one;
    one.regionId = 1;
    one.customize = [placed, type](Tile_t& t) {
      LabelSection_t labels(9);
      Subdivision_t& s = t.subdivisions.front();
      s.points.clear();
      for (Placed_t const& p : placed) s.points.push_back({p.type != 0 ? p.type : type, labels.Add(p.name), p.lon, p.lat, 0});
      t.labelData = labels.Data();
    };
    DemTileSpec_t two;
    two.regionId = 2;
    product = std::make_unique<DrawProduct_t>(kProduct, std::vector<DemTileSpec_t>{one, two}, ProductHeader_t{});
    map = product->factory.OpenMap(1, glo::Optional_t<unsigned int>(), L"");
    ASSERT_TRUE(map.IsOpen());
    maps.clear();
    maps.emplace_back(map, 7, true, true, true);
  }
  map::Nearest_t Query(uint32_t radius) {
    return map::Nearest_t(geo::Circle_t(InTile(1), geo::Semidiff_t(radius)), maps, 24);
  }
  // Every point of the tile within the radius of the centre: distance, feature index, name.
  std::vector<std::pair<uint32_t, uint32_t>> Scan(uint32_t radius, std::vector<Placed_t> const& placed,
                                                  std::string const& part = "") {
    scposn_type centre;
    centre.cvt(InTile(1));
    mpl::Criteria_t all;
    all.resolution = 24;
    all.box = geo::Box_t(geo::Position_t(0x7FFFFFFF / 2, 0x7FFFFFFF), geo::Position_t(-0x7FFFFFFF / 2, -0x7FFFFFFF));
    all.types = mpl::Filter_t(mpl::Filter_t::Exclusive);
    std::vector<std::pair<uint32_t, uint32_t>> out;
    for (mpl::Point_t const& p : map.FindPoints(all)) {
      uint32_t const d = Straight(centre, p.record.posn);
      if (d <= radius && placed[(p.record.lctn & 0xFFF) - 1].name.find(part) != std::string::npos)
        out.emplace_back(d, p.record.lctn);
    }
    std::sort(out.begin(), out.end());
    return out;
  }
  std::unique_ptr<DrawProduct_t> product;
  mpl::Map_t map;
  std::vector<map::Nearest_t::MapInfo_t> maps;
};

TEST_F(MapNearestPoints, RingsFindEveryPointWithinTheRadiusOnce) {
  std::mt19937 rng(32113);
  std::uniform_int_distribution<int> offset(-0x60, 0x60);
  std::vector<Placed_t> placed;
  for (int i = 0; i < 80; ++i) {
    std::string name = std::string("P").append(std::to_string(i));
    placed.push_back({static_cast<int16_t>(offset(rng)), static_cast<int16_t>(offset(rng)), std::move(name)});
  }
  Make(placed);
  mpl::Filter_t const every(mpl::Filter_t::Exclusive);
  for (uint32_t radius : {30u, 1000u, 0x20u * kUnit, 0x50u * kUnit}) {
    uint8_t const resolution = map.Resolution();
    geo::Box_t const box = map.BoundingBox();
    std::vector<map::Nearest_t::NearestPoint_t> const found = Query(radius).NearestPointList(every, L"", 500);
    EXPECT_EQ(resolution, map.Resolution());
    EXPECT_TRUE(box == map.BoundingBox());
    std::vector<std::pair<uint32_t, uint32_t>> got;
    for (map::Nearest_t::NearestPoint_t const& p : found) {
      got.emplace_back(p.distance, p.info.featureIndex);
      EXPECT_EQ(p.point.record.lctn, p.info.featureIndex);
      EXPECT_EQ(Upper(p.name), Upper(std::wstring(placed[(p.info.featureIndex & 0xFFF) - 1].name.begin(),
                                                  placed[(p.info.featureIndex & 0xFFF) - 1].name.end())));
      EXPECT_EQ(7u, p.info.regionId);
      EXPECT_TRUE(p.info.map.IsKnown());
      EXPECT_NE(0xFF, p.info.tmapId.bytes[15] & p.info.tmapId.bytes[0]);
    }
    std::sort(got.begin(), got.end());
    EXPECT_EQ(Scan(radius, placed), got) << radius;
  }
  // The nearest, and the nearest with a name.
  uint32_t const radius = 0x50 * kUnit;
  auto const all = Scan(radius, placed);
  ASSERT_FALSE(all.empty());
  map::Nearest_t::NearestPoint_t const nearest = Query(radius).NearestPoint(every, L"");
  EXPECT_EQ(all.front().first, nearest.distance);
  auto const named = Scan(radius, placed, "P1");
  ASSERT_FALSE(named.empty());
  std::vector<std::pair<uint32_t, uint32_t>> got;
  for (auto const& p : Query(radius).NearestPointList(every, L"p1", 500)) got.emplace_back(p.distance, p.info.featureIndex);
  std::sort(got.begin(), got.end());
  EXPECT_EQ(named, got);
  EXPECT_EQ(named.front().first, Query(radius).NearestPoint(every, L"p1").distance);
}

TEST_F(MapNearestPoints, OneMoreRingAfterEnoughPoints) {
  // Three points a unit from the centre, two points two units north and south, two far off.
  Make({{0, 1, "N1"}, {0, -1, "S1"}, {1, 0, "E1"}, {0, 2, "N2"}, {0, -2, "S2"}, {0, 20, "FAR N"}, {0, -20, "FAR S"}});
  mpl::Filter_t const every(mpl::Filter_t::Exclusive);
  // Rings of 46, 92, 184, 368: two of the near three fill the slots; the ring of 736 adds
  // the two at 512 and ends the search before the far points.
  std::vector<map::Nearest_t::NearestPoint_t> const found = Query(40 * kUnit).NearestPointList(every, L"", 2);
  ASSERT_EQ(4u, found.size());
  EXPECT_LE(found[0].distance, found[1].distance);
  EXPECT_LE(found[1].distance, 256u);
  EXPECT_EQ(512u, found[2].distance);
  EXPECT_EQ(512u, found[3].distance);
  // With room for all, every point within the radius.
  EXPECT_EQ(7u, Query(40 * kUnit).NearestPointList(every, L"", 25).size());
}

TEST_F(MapNearestPoints, NamesByPointClass) {
  // Each point a unit further north, so that the list is in this order.
  struct Case_t {
    uint8_t type;
    std::wstring name;
  };
  std::vector<Case_t> const cases = {
      {0, L"Hill Top"},                                                          // title case
      {0x16, L"HILL TOP"},                                                       // class 17: as labelled
      {0x20, win::ResourceString(L"map", L"IDS_MAP_35") + L" HILL TOP"},        // class 22: prefixed
      {0x62, win::ResourceString(L"map", L"IDS_MAP_300")},                       // sounding without a depth
      {0x63, win::ResourceString(L"map", L"IDS_MAP_299")},                       // spot height without a height
  };
  std::vector<Placed_t> placed;
  for (std::size_t i = 0; i < cases.size(); ++i)
    placed.push_back({0, static_cast<int16_t>(i + 1), "HILL TOP", cases[i].type});
  Make(placed);
  std::vector<map::Nearest_t::NearestPoint_t> const found =
      Query(40 * kUnit).NearestPointList(mpl::Filter_t(mpl::Filter_t::Exclusive), L"", 25);
  ASSERT_EQ(cases.size(), found.size());
  for (std::size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(cases[i].name, found[i].name) << i;
    EXPECT_EQ(static_cast<uint32_t>(i + 1) * kUnit, found[i].distance) << i;
  }
}

TEST_F(MapNearestPoints, NoMatchOrNoPointSearchGivesDefaults) {
  Make({{0, 1, "N1"}});
  mpl::Filter_t const every(mpl::Filter_t::Exclusive);
  map::Nearest_t::NearestPoint_t const none = Query(10 * kUnit).NearestPoint(every, L"zz");
  EXPECT_TRUE(none.name.empty());
  EXPECT_EQ(0u, none.distance);
  EXPECT_EQ(0xFFFFFFFFu, none.info.featureIndex);
  EXPECT_FALSE(none.info.map.IsKnown());
  EXPECT_TRUE(none == map::Nearest_t::NearestPoint_t());
  ASSERT_EQ(1u, Query(10 * kUnit).NearestPointList(every, L"", 25).size());
  maps.front().searchPoints = false;
  EXPECT_TRUE(Query(10 * kUnit).NearestPointList(every, L"", 25).empty());
}

}  // namespace map_nearest_points_test
