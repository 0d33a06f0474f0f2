// Map matching of route waypoints on a built product's tile with points of interest: a
// waypoint made on another map moves onto the nearest point of its kind and takes its
// references, or loses them when nothing lies within about 15 metres; a waypoint made on
// the map in use, or one without references, is left alone.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ART_MapMatching.h"
#include "GDB_MapIds.h"
#include "GDB_Waypoint.h"
#include "GDB_WaypointId.h"
#include "GDB_WaypointType.h"
#include "MAP_MapPoints.h"
#include "MPL_MapFeatures.h"
#include "TLX_MapDrawFixture.h"
#include "TLX_MapLabels.h"

namespace art_map_matching_test {

using namespace tlx::mapbuild;
using drawfixture::DrawProduct_t;
using drawfixture::InTile;

constexpr uint32_t kProduct = 0x4D51;
constexpr uint32_t kOtherMap = 777;

uint8_t PlainPointType() {
  for (uint16_t t = 0x40; t < 0x100; ++t) {
    if (map::MapPoints().Lookup(t, 0) == map::MapPoints_t::eDefaultPointType) return static_cast<uint8_t>(t);
  }
  return 0;
}

gdb::WaypointId_t Key(int type) {
  return gdb::WaypointId_t(gdb::Name_t(L"W"), gdb::WaypointType_t(gdb::WaypointType_t::Type_t(type)));
}

class ArtMapMatching : public ::testing::Test {
 protected:
  // Points of the plain type at the offsets (level units, about 2.4 m each) from the tile's
  // centre, and a harbour area (type 0x93, subtype 8) of 0x40 units around the centre.
  void Make(std::vector<std::pair<int16_t, int16_t>> const& offsets) {
    type = PlainPointType();
    ASSERT_NE(0, type);
    DemTileSpec_t one;
    one.regionId = 1;
    uint8_t const t = type;
    one.customize = [offsets, t](Tile_t& tile) {
      LabelSection_t labels(9);
      Subdivision_t& s = tile.subdivisions.front();
      s.points.clear();
      int n = 0;
      for (auto const& [lon, lat] : offsets) {
        s.points.push_back({t, labels.Add(std::string("P").append(std::to_string(n++))), lon, lat, 0});
      }
      Feature_t harbour;
      harbour.type = 0x13;
      harbour.subtype = 0x08;
      harbour.label = labels.Add("HARBOUR");
      harbour.points = {{-0x40, -0x40}, {0x40, -0x40}, {0x40, 0x40}, {-0x40, 0x40}};
      s.extAreas = {harbour};
      tile.labelData = labels.Data();
    };
    product = std::make_unique<DrawProduct_t>(kProduct, std::vector<DemTileSpec_t>{one}, ProductHeader_t{});
    map = product->factory.OpenMap(1, glo::Optional_t<unsigned int>(), L"");
    ASSERT_TRUE(map.IsOpen());
  }
  // A point of interest made on another map, at the tile's centre.
  gdb::Waypoint_t Made(uint32_t mapId) const {
    gdb::Waypoint_t waypoint(InTile(1));
    waypoint.DestinationMapIds(gdb::MapIds_t(type, 0, mapId, gdb::MapIds_t::gcNoId, 42, gdb::ExtFeatureId_t()));
    return waypoint;
  }

  uint8_t type = 0;
  std::unique_ptr<DrawProduct_t> product;
  mpl::Map_t map;
};

TEST_F(ArtMapMatching, APointOfInterestMovesOntoTheNearestPointOfItsKind) {
  Make({{3, 0}, {5, 5}, {40, 0}});
  gdb::Waypoint_t waypoint = Made(kOtherMap);
  geo::Position_t route(1, 2);
  art::UpdateWaypointMapMatching(map, 1, Key(8), waypoint, route);
  gdb::MapIds_t const& ids = waypoint.DestinationMapIds();
  ASSERT_TRUE(ids.IsValid());
  EXPECT_EQ(ids.MapId(), map.Id());
  EXPECT_EQ(ids.FeatureClass(), type);
  mpl::Point_t const point = map.Point(ids.FeatureId());
  EXPECT_EQ(waypoint.Position(), static_cast<geo::Position_t>(point.record.posn));
  EXPECT_NE(waypoint.Position(), InTile(1));
  // The nearest of the three: about 3 units east of the centre.
  EXPECT_LT(std::abs(waypoint.Position().Lon() - InTile(1).Lon() - 3 * 256), 256);
  EXPECT_EQ(route, geo::Position_t(1, 2)) << "a point without entry points keeps the caller's route position";

  // Matched once, the waypoint is on the map in use: nothing changes any more.
  gdb::Waypoint_t const matched = waypoint;
  art::UpdateWaypointMapMatching(map, 1, Key(8), waypoint, route);
  EXPECT_TRUE(waypoint.Equals(matched));
}

TEST_F(ArtMapMatching, NothingWithinFifteenMetresClearsTheReferences) {
  Make({{10, 0}, {0, -12}});  // about 24 and 29 metres away
  gdb::Waypoint_t waypoint = Made(kOtherMap);
  geo::Position_t route = InTile(1);
  art::UpdateWaypointMapMatching(map, 1, Key(8), waypoint, route);
  EXPECT_FALSE(waypoint.DestinationMapIds().IsValid());
  EXPECT_FALSE(waypoint.ShapingMapIds().IsValid());
  EXPECT_EQ(waypoint.Position(), InTile(1));
}

TEST_F(ArtMapMatching, AnAreaWaypointTakesTheAreaAndKeepsItsPosition) {
  Make({{3, 0}});
  struct Case_t {
    geo::Position_t at;
    bool covered;
  } const cases[] = {{InTile(1, 0.501, 0.502), true}, {InTile(1, 0.9, 0.9), false}};
  for (Case_t const& c : cases) {
    gdb::Waypoint_t waypoint(c.at);
    waypoint.DestinationMapIds(gdb::MapIds_t(0x93, 0x08, kOtherMap, gdb::MapIds_t::gcNoId, 42, gdb::ExtFeatureId_t()));
    geo::Position_t route = c.at;
    art::UpdateWaypointMapMatching(map, 1, Key(9), waypoint, route);
    EXPECT_EQ(waypoint.Position(), c.at);
    EXPECT_EQ(waypoint.DestinationMapIds().IsValid(), c.covered);
    if (c.covered) {
      EXPECT_EQ(waypoint.DestinationMapIds().MapId(), map.Id());
      EXPECT_EQ(waypoint.DestinationMapIds().FeatureClass(), 0x93);
      EXPECT_EQ(waypoint.DestinationMapIds().FeatureSubClass(), 0x08);
    }
  }
}

TEST_F(ArtMapMatching, WaypointsOfThisMapOrWithoutReferencesAreLeftAlone) {
  Make({{3, 0}});
  struct Case_t {
    char const* what;
    gdb::Waypoint_t waypoint;
    int keyType;
  } cases[] = {
      {"made on this map", Made(0), 8},
      {"no references", gdb::Waypoint_t(InTile(1)), 8},
      {"a user waypoint", Made(kOtherMap), 0},
  };
  cases[0].waypoint.DestinationMapIds(
      gdb::MapIds_t(type, 0, map.Id(), gdb::MapIds_t::gcNoId, 0xFFFFFFFF, gdb::ExtFeatureId_t()));
  for (Case_t& c : cases) {
    gdb::Waypoint_t const before = c.waypoint;
    geo::Position_t route = InTile(1);
    art::UpdateWaypointMapMatching(map, 1, Key(c.keyType), c.waypoint, route);
    EXPECT_TRUE(c.waypoint.Equals(before)) << c.what;
    EXPECT_EQ(route, InTile(1)) << c.what;
  }
}

TEST(ArtMapMatchingFilter, TheSubclassOrEverySubclass) {
  mpl::Filter_t const one = art::MapIdsFilter(gdb::MapIds_t(0x2A, 3, 1, 2, 3, gdb::ExtFeatureId_t()));
  EXPECT_TRUE(one.has(0x2A, 3));
  EXPECT_FALSE(one.has(0x2A, 4));
  EXPECT_FALSE(one.has(0x2B, 3));
  mpl::Filter_t const every = art::MapIdsFilter(gdb::MapIds_t(0x2A, 0, 1, 2, 3, gdb::ExtFeatureId_t()));
  EXPECT_TRUE(every.has(0x2A, 0));
  EXPECT_TRUE(every.has(0x2A, 17));
}

}  // namespace art_map_matching_test
