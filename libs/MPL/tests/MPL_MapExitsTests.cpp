// Highway exits and their services through an opened map, over label tables assembled by
// hand: a highway's exit list, the services of an exit walked as a range, and the nearest
// lines and entry points that the map hands on to the engine.
#include <gtest/gtest.h>

#include <vector>

#include "GEO_Box.h"
#include "GEO_Position.h"
#include "GLO_LookupTables.h"
#include "MDB_Exits.h"
#include "MDB_LineCrossings.h"
#include "MDB_NearestAddress.h"
#include "MDB_NearestLines.h"
#include "MPL_Exception.h"
#include "MPL_MapFeatures.h"
#include "MPL_OpenedMap.h"
#include "TLX_MapRoads.h"

namespace mpl_map_exits_tests {

using namespace tlx::mapbuild;

// Exit 1 has one service (reference 0x12345), exit 2 two (records 2 and 3); roads 1 to 3
// start at exits 1, 3 and 4 of six exit entries. One line and one point without point
// information in the tile.
Tile_t ExitTile() {
  Tile_t tile = FullTile("EXITS", {{0, false, 24, 1}});
  tile.year = 2005;
  tile.mapNumber = 0x5152;  // map id 0 stands for no map
  tile.lblTables[8] = {0, 6, 0, {0x10, 0, 0, 1, 0, 0, 0x20, 0, 0, 3, 0, 0, 0x30, 0, 0, 4, 0, 0}};
  tile.lblTables[9] = {0, 4, 2, {0x45, 0x23, 0x81, 0xA3, 0xFF, 0xFF, 0x3F, 0xFF, 0x10, 0x00, 0x80, 0x00}};
  tile.lblTables[10] = {12, 2, 0, {}};
  Subdivision_t sub;
  sub.halfWidth = sub.halfHeight = 0x100;
  Feature_t line;
  line.type = 0x06, line.label = 0;
  line.points = {{0, 0}, {20, 20}};
  sub.lines = {line};
  tlx::mapbuild::Point_t point;
  point.type = 0x2A, point.lat = 5, point.lon = 5;
  sub.points = {point};
  tile.subdivisions = {sub};
  return tile;
}

TEST(MplMapExits, ExitListsAndTheServicesOfAnExit) {
  mpl_test::OpenedMap_t opened(ExitTile());
  mpl::Map_t const& map = opened.map;
  MDB_ex_rd_type const road = map.ExitRoad(2);
  EXPECT_EQ(road.lbl_ofs, 0x20u);
  EXPECT_EQ(road.first_exit, 3u);
  EXPECT_EQ(road.n_exits, 1);
  EXPECT_THROW(map.ExitRoad(4), mpl::MdbException_t);
  auto references = [&map](unsigned int first) {
    std::vector<uint32_t> out;
    for (MDB_ex_srvc_type const& s : map.FindServices(first)) out.push_back(s.ref_ofs);
    return out;
  };
  EXPECT_EQ(references(1), (std::vector<uint32_t>{0x12345}));
  EXPECT_EQ(references(2), (std::vector<uint32_t>{0x3FFFFF, 0x10}));
  EXPECT_EQ(references(3), (std::vector<uint32_t>{0x10}));
  // An exit number past the table fails the count.
  EXPECT_THROW(references(4), mpl::MdbException_t);
}

// Every feature of the tile's one level.
mpl::Criteria_t All() {
  mpl::Criteria_t c;
  c.resolution = 24;
  c.box = geo::Box_t(MDB_bbox_type{0x10000, 0x10000, -0x10000, -0x10000});
  return c;
}

TEST(MplMapExits, NearestLinesAndEntryPoints) {
  mpl_test::OpenedMap_t opened(ExitTile());
  mpl::Map_t const& map = opened.map;
  mpl::Map_t::LineItems_t const lines = map.FindLines(All());
  ASSERT_FALSE(lines.empty());
  mpl::Line_t const first = *lines.begin();
  ASSERT_GE(first.record.ual.pnts.size(), 2u);
  MDB_uline_type line;
  MDB_nrst_linfo_type results[2];
  ASSERT_TRUE(map.GetNrstLines(static_cast<geo::Position_t>(first.record.ual.pnts[0]), line, results[0], 2));
  EXPECT_EQ(results[0].line_id, first.record.ual.lctn);
  EXPECT_EQ(results[0].metric, 0u);
  EXPECT_EQ(results[1].line_id, 0xFFFFFFFFu);  // one line only
  mpl::Map_t closed;
  EXPECT_FALSE(closed.GetNrstLines(static_cast<geo::Position_t>(first.record.ual.pnts[0]), line, results[0], 2));
  // A line that is no road link has no address: the line is still found, the answer cleared.
  MDB_nrst_adrs_type address;
  address.side[0].nmbr = 7;
  ASSERT_TRUE(map.GetNrstLines(static_cast<geo::Position_t>(first.record.ual.pnts[0]), line, results[0], 2, address));
  EXPECT_EQ(address.side[0].nmbr, 0);
  EXPECT_EQ(address.side[0].city, 0xFFFFFFFFu);
  EXPECT_FALSE(map.GetNrstAddressInfo(line, results[0], address));
  EXPECT_FALSE(closed.GetNrstAddressInfo(line, results[0], address));
  // A point without point information has no entry points.
  mpl::Map_t::PointItems_t const points = map.FindPoints(All());
  ASSERT_FALSE(points.empty());
  mpl::Point_t const point = *points.begin();
  EXPECT_EQ(point.record.pinfo, 0xFFFFFFFFu);
  EXPECT_TRUE(map.GetEntryPoints(point).empty());
}

TEST(MplMapExits, TheNearestCrossingOfTwoRoads) {
  Tile_t tile = RoadTile({RoadFeature(6, 0x10, {{-100, 0}, {0, 0}, {100, 0}}),
                          RoadFeature(3, 0x11, {{0, -100}, {0, 0}, {0, 100}})});
  tile.mapNumber = 0x5154;  // map id 0 stands for no map
  mpl_test::OpenedMap_t opened(tile);
  mpl::Map_t& map = opened.map;
  map.Resolution(24);
  map.BoundingBox(geo::Box_t(MDB_bbox_type{0x2000 * 256, 0x2000 * 256, -0x2000 * 256, -0x2000 * 256}));
  MDB_uline_type line1, line2;
  MDB_nrst_xline_type lines[4];
  MDB_nrst_xinfo_type info;
  info.lines = lines;
  geo::Position_t const near = static_cast<geo::Position_t>(scposn_type{20 * 256, 5 * 256});
  ASSERT_TRUE(map.GetNrstXLines(near, line1, line2, info, 4));
  EXPECT_EQ(info.count, 2u);
  EXPECT_EQ(info.posn.lat, 0);
  EXPECT_EQ(info.posn.lon, 0);
  // Room for one line only: no crossing can be told.
  info = MDB_nrst_xinfo_type{};
  info.lines = lines;
  EXPECT_FALSE(map.GetNrstXLines(near, line1, line2, info, 1));
  mpl::Map_t closed;
  EXPECT_FALSE(closed.GetNrstXLines(near, line1, line2, info, 4));
}

}  // namespace mpl_map_exits_tests
