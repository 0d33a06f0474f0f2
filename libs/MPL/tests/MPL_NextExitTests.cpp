// The next exit sign of an opened map: a road arriving at a junction whose turn is announced
// by a sign along it, turned so that the arriving road's direction lies at the edge of the
// headings the engine accepts; the heading in degrees becomes the engine's binary angle
// (359.9 degrees gives 0, inside the edge, and -1 degree 255, outside it), and the map's own
// work area is left as it was.
#include <gtest/gtest.h>

#include <string>

#include "GEO_Position.h"
#include "MDB_Lines.h"
#include "MDB_NearestLines.h"
#include "TLX_RoadGraph.h"
#include "MPL_OpenedMap.h"
#include "TLX_MapRoads.h"

namespace mpl_next_exit_tests {

using namespace tlx::mapbuild;

TEST(MplNextExit, SignAheadByHeading) {
  // 23.2 degrees north of east: a direction of binary angle 48 (67.5 degrees from north); a
  // heading up to 48 steps left of it or 48 right still drives towards the junction.
  SignJunction_t const j = SignJunctionTile(0, true, true, 23.2);
  mpl_test::OpenedMap_t opened(j.road.tile, j.built);
  mpl::Map_t& map = opened.map;
  ASSERT_TRUE(map.IsOpen());
  MDB_work_area_tag_type& wa = map.WorkArea();
  wa.cur_lvl = wa.min_lvl;
  // Half-way along the arriving road, a little north of it.
  auto const& nodes = j.road.tile.roadGraph->nodes;
  geo::Position_t const at = {geo::Semicircle_t((nodes[0].lat + nodes[1].lat) / 2 + 16),
                              geo::Semicircle_t((nodes[0].lon + nodes[1].lon) / 2)};
  MDB_uline_type line;
  MDB_nrst_linfo_type info;
  info.lnk_ofs = j.road.netIds[0];
  ASSERT_TRUE(map.XrefLine(at, line, info));
  ASSERT_EQ(48, mdb_rte_calc_seg_angle(&info.seg_a, &info.seg_b));
  uint8_t const level = wa.cur_lvl;
  struct Case_t {
    double heading;
    bool found;
  };
  // -0.7 degrees is -0.498 steps (0) and -0.71 degrees -0.505 (255); driving away from the
  // junction (247.5 degrees) finds the road's far end, no junction.
  for (Case_t const c : {Case_t{359.9, true}, Case_t{-1.0, false}, Case_t{0.0, true}, Case_t{-0.7, true},
                         Case_t{-0.71, false}, Case_t{67.5, true}, Case_t{247.5, false}}) {
    std::wstring t1 = L"x", t2 = L"x", t3 = L"x";
    bool ramp = true;
    EXPECT_EQ(c.found, map.GetNextExit(info, at, c.heading, t1, t2, t3, ramp)) << c.heading;
    EXPECT_EQ(c.found ? L"12A" : L"", t1) << c.heading;
    EXPECT_EQ(c.found ? L"North" : L"", t2) << c.heading;
    EXPECT_EQ(L"", t3);
    EXPECT_FALSE(ramp);
  }
  EXPECT_EQ(level, wa.cur_lvl);
}

}  // namespace mpl_next_exit_tests
