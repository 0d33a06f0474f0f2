// The segment crossing test on hand-made segments, and the crossing nearest to a position
// over built road tiles: shared vertices, the entry order and capacity, pieces of one road,
// proper crossings only on request, one-way directions, the caller's line, the progress
// stop and the query settings left as they were.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "MDB_Frame.h"
#include "MDB_LineCrossings.h"
#include "MDB_Lines.h"
#include "MDB_Nearest.h"
#include "MDB_Search.h"
#include "MTH_FixedPoint.h"
#include "TLX_MapRoads.h"
#include "TLX_MapTileFolder.h"
#include "UNT_ProgressStop.h"

namespace unt_line_crossings_test {

using namespace tlx::mapbuild;

constexpr uint16_t kRead = 0x101;
constexpr uint32_t kNone = 0xFFFFFFFF;

// 24-bit semicircles as engine positions.
scposn_type At(int32_t lat24, int32_t lon24) { return {lat24 * 256, lon24 * 256}; }

TEST(UntSegmentCrossing, CrossesOnlyProperly) {
  struct Case_t {
    scposn_type a0, a1, b0, b1;
    uint8_t crosses;
    char const* what;
  };
  Case_t const cases[] = {
      {{0, 0}, {0x20000, 0x20000}, {0, 0x20000}, {0x20000, 0}, 1, "an X"},
      {{0, 0}, {0x20000, 0x20000}, {0, 0}, {0x20000, -0x20000}, 0, "shared starts"},
      {{0, 0}, {0x20000, 0x20000}, {0x20000, -0x20000}, {0, 0}, 0, "a's start is b's end"},
      {{0, 0}, {0x20000, 0x20000}, {0x20000, 0x20000}, {0x40000, 0}, 0, "a's end is b's start"},
      {{1, 0}, {0x20000, 0x20000}, {0, 0}, {0x20000, -0x20000}, 0, "starts apart only in the lowest bit"},
      {{0, 0}, {0x20000, 0x20000}, {0x10000, 0x10000}, {0x30000, 0x30000}, 0, "collinear overlap"},
      {{0, 0}, {0, 0x20000}, {0x100, 0}, {0x100, 0x20000}, 0, "parallel"},
      {{0, 0}, {0x10000, 0x10000}, {0x20000, 0x30000}, {0x30000, 0x20000}, 0, "boxes apart"},
      {{0, 0}, {0x10000, 0x10000}, {0, 0x30000}, {0x18000, 0x18000}, 0, "b ends short of a"},
  };
  for (Case_t const& c : cases) {
    scposn_type const a[2] = {c.a0, c.a1}, b[2] = {c.b0, c.b1};
    scposn_type out{5, 5};
    EXPECT_EQ(c.crosses, mdb_segx_chk(a, b, &out)) << c.what;
    if (c.crosses == 0) {
      EXPECT_EQ(kMdbNoPosnLat, out.lat) << c.what;
    }
  }
  scposn_type const a[2] = {{0, 0}, {0x20000, 0x20000}}, b[2] = {{0, 0x20000}, {0x20000, 0}};
  scposn_type out;
  ASSERT_EQ(1, mdb_segx_chk(a, b, &out));
  EXPECT_EQ(0x10000, out.lat);
  EXPECT_EQ(0x10000, out.lon);
  // Crossings off the grid are rounded to multiples of 256 semicircles, within half a step
  // of the exact point (computed here in floating point).
  struct Skew_t {
    scposn_type a0, a1, b0, b1;
  };
  for (Skew_t const& s : {Skew_t{{-3000, 17}, {5000, 9001}, {7001, -77}, {-2999, 4321}},
                          Skew_t{{100000, -100000}, {-98765, 123457}, {-50001, -70003}, {60007, 90011}}}) {
    scposn_type const sa[2] = {s.a0, s.a1}, sb[2] = {s.b0, s.b1};
    ASSERT_EQ(1, mdb_segx_chk(sa, sb, &out));
    EXPECT_EQ(0, out.lat & 0xFF);
    EXPECT_EQ(0, out.lon & 0xFF);
    double const x1 = s.a0.lon, y1 = s.a0.lat, x2 = s.a1.lon, y2 = s.a1.lat;
    double const x3 = s.b0.lon, y3 = s.b0.lat, x4 = s.b1.lon, y4 = s.b1.lat;
    double const den = (x1 - x2) * (y3 - y4) - (y1 - y2) * (x3 - x4);
    double const t = ((x1 - x3) * (y3 - y4) - (y1 - y3) * (x3 - x4)) / den;
    EXPECT_NEAR(x1 + t * (x2 - x1), out.lon, 129);
    EXPECT_NEAR(y1 + t * (y2 - y1), out.lat, 129);
  }
}

using unt_test::Calls_t;
using unt_test::Progress;

class Crossings : public ::testing::Test {
 protected:
  void Open(std::vector<Feature_t> roads) {
    ASSERT_EQ(MDB_OK, mFolder.Open(Build(RoadTile(std::move(roads)))));
    Area().srch_bbox = {0x2000 * 256, 0x2000 * 256, -0x2000 * 256, -0x2000 * 256};
    mBox = Area().srch_bbox;
    mLevel = Area().cur_lvl;
    mIds.clear();
    MDB_uline_type l;
    for (unsigned s = MDB_get_1st_line(&Area(), &l, kRead, nullptr); s == MDB_OK; s = MDB_get_nxt_line(&Area(), &l, kRead, nullptr))
      mIds.push_back(l.ual.lctn);
  }
  MDB_work_area_tag_type& Area() { return mFolder.Area(); }
  // The query with room for capacity lines (at most 4).
  unsigned Query(scposn_type const& p, uint16_t capacity, uint8_t mode) {
    mInfo = MDB_nrst_xinfo_type{};
    mInfo.lines = mLines;
    for (MDB_nrst_xline_type& e : mLines) e = MDB_nrst_xline_type{};
    return MDB_get_nrst_xlines(&Area(), &p, &mNearest, &mOther, kRead, &mInfo, capacity, mode);
  }
  void ExpectSettingsKept() {
    MDB_bbox_type const& b = Area().srch_bbox;
    EXPECT_TRUE(b.north == mBox.north && b.east == mBox.east && b.south == mBox.south && b.west == mBox.west);
    EXPECT_EQ(mLevel, Area().cur_lvl);
    EXPECT_TRUE(Area().line_filter.empty());
  }
  std::vector<uint32_t> Ids() const {
    std::vector<uint32_t> ids;
    for (uint16_t i = 0; i < mInfo.count; ++i) ids.push_back(mLines[i].line_id);
    return ids;
  }

  TileFolder_t mFolder;
  std::vector<uint32_t> mIds;
  MDB_bbox_type mBox{};
  uint8_t mLevel = 0;
  MDB_uline_type mNearest, mOther;
  MDB_nrst_xinfo_type mInfo;
  MDB_nrst_xline_type mLines[4];
};

TEST_F(Crossings, TwoRoadsSharingAVertex) {
  // West-east road of type 6 on link 0x10 and south-north road of type 3 on link 0x11 meet at
  // (0, 0); a third road far east never meets them.
  Open({RoadFeature(6, 0x10, {{-100, 0}, {0, 0}, {100, 0}}), RoadFeature(3, 0x11, {{0, -100}, {0, 0}, {0, 100}}),
        RoadFeature(2, 0x12, {{500, -100}, {500, 100}})});
  ASSERT_EQ(3u, mIds.size());
  scposn_type const p = At(5, 20);
  ASSERT_EQ(MDB_OK, Query(p, 4, 0));
  ExpectSettingsKept();
  EXPECT_EQ(mIds[0], mNearest.ual.lctn);  // the nearest line
  EXPECT_EQ(0, mInfo.posn.lat);
  EXPECT_EQ(0, mInfo.posn.lon);
  int32_t const k = mdb_fxd_cos_s32(p.lat);
  EXPECT_EQ(mdb_seglen(-20 * 256, -5 * 256, k), mInfo.metric);
  // By type: the type-3 road first.
  ASSERT_EQ((std::vector<uint32_t>{mIds[1], mIds[0]}), Ids());
  MDB_nrst_xline_type const& ns = mLines[0];
  MDB_nrst_xline_type const& we = mLines[1];
  EXPECT_EQ(0x11u, ns.lnk_ofs);
  EXPECT_EQ(3, ns.line_type);
  EXPECT_EQ(1, ns.vtx_ndx);
  EXPECT_EQ(At(-100, 0).lat, ns.prev.lat);
  EXPECT_EQ(At(100, 0).lat, ns.next.lat);
  EXPECT_EQ(10, ns.dir);
  EXPECT_EQ(1, ns.side);  // east of the northward road: to its right
  EXPECT_EQ(0x10u, we.lnk_ofs);
  EXPECT_EQ(At(0, -100).lon, we.prev.lon);
  EXPECT_EQ(0, we.side);  // north of the eastward road: to its left
  EXPECT_EQ(kNone, we.line_val);  // roads carry their link, not a label, in the label field
}

TEST_F(Crossings, EqualTypesByLineIdAndTheCapacity) {
  // Three roads of one type meet at (0, 0); the nearest is the third.
  Open({RoadFeature(4, 0x20, {{-100, -100}, {0, 0}}), RoadFeature(4, 0x21, {{100, -100}, {0, 0}}),
        RoadFeature(4, 0x22, {{-100, 0}, {0, 0}, {100, 0}})});
  scposn_type const p = At(2, 50);
  ASSERT_EQ(MDB_OK, Query(p, 4, 0));
  EXPECT_EQ(mIds[2], mNearest.ual.lctn);
  EXPECT_EQ((std::vector<uint32_t>{mIds[0], mIds[1], mIds[2]}), Ids());
  EXPECT_EQ(1, mLines[0].vtx_ndx);
  EXPECT_EQ(kMdbNoPosnLat, mLines[0].next.lat);  // the crossing is the line's last vertex
  // Room for two: the nearest line and the first other line met.
  ASSERT_EQ(MDB_OK, Query(p, 2, 0));
  EXPECT_EQ((std::vector<uint32_t>{mIds[0], mIds[2]}), Ids());
  EXPECT_EQ(MDB_NONE, Query(p, 1, 0));
  EXPECT_EQ(0, mInfo.count);
  ExpectSettingsKept();
}

TEST_F(Crossings, PiecesOfOneRoadDoNotCross) {
  Open({RoadFeature(4, 0x30, {{-100, 0}, {0, 0}}), RoadFeature(4, 0x30, {{0, 0}, {100, 0}})});
  EXPECT_EQ(MDB_NONE, Query(At(3, 10), 4, 0));
  EXPECT_EQ(0, mInfo.count);
  ExpectSettingsKept();
}

TEST_F(Crossings, ProperCrossingsOnlyWithTheSegmentBit) {
  // The roads cross at (0, 10) without a vertex there.
  Open({RoadFeature(6, 0x40, {{-100, 0}, {100, 0}}), RoadFeature(5, 0x41, {{10, -100}, {10, 100}})});
  scposn_type const p = At(2, 30);
  EXPECT_EQ(MDB_NONE, Query(p, 4, 0));
  ASSERT_EQ(MDB_OK, Query(p, 4, kMdbXlinesSegments));
  EXPECT_EQ(0, mInfo.posn.lat);
  EXPECT_EQ(10 * 256, mInfo.posn.lon);
  ASSERT_EQ((std::vector<uint32_t>{mIds[1], mIds[0]}), Ids());
  EXPECT_EQ(1, mLines[0].vtx_ndx);  // the vertex ending the segment through the crossing
  EXPECT_EQ(1, mLines[1].vtx_ndx);
  ExpectSettingsKept();
}

TEST_F(Crossings, OneWayDirectionsAtTheCrossing) {
  // An eastward one-way road through (0, 0), a one-way road starting there northward and a
  // two-way road ending there from the south-west.
  Open({RoadFeature(6, 0x50, {{-100, 0}, {0, 0}, {100, 0}}, true), RoadFeature(5, 0x51, {{0, 0}, {0, 100}}, true),
        RoadFeature(4, 0x52, {{-100, -100}, {0, 0}})});
  ASSERT_EQ(MDB_OK, Query(At(3, 40), 4, 0));
  ASSERT_EQ((std::vector<uint32_t>{mIds[2], mIds[1], mIds[0]}), Ids());
  EXPECT_EQ(10, mLines[0].dir);
  EXPECT_EQ(2, mLines[1].dir);  // no vertex before: from the crossing to the next, north
  EXPECT_EQ(kMdbNoPosnLat, mLines[1].prev.lat);
  EXPECT_EQ(4, mLines[2].dir);  // from the previous vertex to the crossing, east
}

TEST_F(Crossings, TheCallersLineAndTheProgressStop) {
  // Position nearest to road A; road B crosses A at (0, 0) and road C at (0, 300).
  Open({RoadFeature(6, 0x60, {{-100, 0}, {0, 0}, {100, 0}}), RoadFeature(6, 0x61, {{0, -100}, {0, 0}, {0, 300}, {0, 400}}),
        RoadFeature(3, 0x62, {{-100, 300}, {0, 300}, {100, 300}})});
  scposn_type const p = At(5, 50);
  ASSERT_EQ(MDB_OK, Query(p, 4, 0));
  EXPECT_EQ(mIds[0], mNearest.ual.lctn);
  EXPECT_EQ(0, mInfo.posn.lat);
  // With the caller's line C the crossing is that of C with B, although A lies nearer.
  mNearest.ual.lctn = mIds[2];
  ASSERT_EQ(MDB_OK, MDB_get_line(&Area(), &mNearest, kRead, nullptr));
  ASSERT_EQ(MDB_OK, Query(p, 4, kMdbXlinesGivenLine));
  EXPECT_EQ(At(300, 0).lat, mInfo.posn.lat);
  EXPECT_EQ((std::vector<uint32_t>{mIds[2], mIds[1]}), Ids());
  ExpectSettingsKept();
  // A stop of the callback ends the query.
  Calls_t calls;
  calls.stopAt = 2;
  MDB_set_srch_prg_cb(&Area(), Progress, &calls);
  EXPECT_EQ(MDB_STOPPED, Query(p, 4, 0));
  EXPECT_EQ(0, mInfo.count);
  MDB_set_srch_prg_cb(&Area(), nullptr, nullptr);
  ExpectSettingsKept();
  // Mode 1 on a tile of one level refines nothing: the same answer as mode 0.
  ASSERT_EQ(MDB_OK, Query(p, 4, kMdbXlinesRefine));
  EXPECT_EQ((std::vector<uint32_t>{mIds[0], mIds[1]}), Ids());
  EXPECT_EQ(kNone, mLines[0].line_val);
}

}  // namespace unt_line_crossings_test

namespace unt_line_crossings_test {

// Two levels: at the coarse one roads A (link 0x70) and B (0x71) meet at (0, 0); at the most
// detailed one they meet at (3, 2), where road C (0x72) joins them.
TEST_F(Crossings, RefinementFindsTheSameRoadsAtTheMostDetailedLevel) {
  Tile_t t = FullTile("ROADS", {{0, false, 24, 1}, {1, false, 20, 1}});
  t.year = 2006;
  t.mapNumber = 0x1337;
  Subdivision_t top, child;
  top.lines = {RoadFeature(6, 0x70, {{-10, 0}, {0, 0}, {10, 0}}), RoadFeature(4, 0x71, {{0, -10}, {0, 0}, {0, 10}})};
  child.parent = 0;
  child.lines = {RoadFeature(6, 0x70, {{-160, 3}, {2, 3}, {160, 3}}), RoadFeature(4, 0x71, {{2, -160}, {2, 3}, {2, 160}}),
                 RoadFeature(2, 0x72, {{-100, -100}, {2, 3}})};
  t.subdivisions = {top, child};
  ASSERT_EQ(MDB_OK, mFolder.Open(Build(t)));
  Area().srch_bbox = {0x2000 * 256, 0x2000 * 256, -0x2000 * 256, -0x2000 * 256};
  mBox = Area().srch_bbox;
  ASSERT_EQ(0, Area().min_lvl);
  Area().cur_lvl = mLevel = 1;
  scposn_type const p = At(10, 50);
  ASSERT_EQ(MDB_OK, Query(p, 4, 0));
  EXPECT_EQ(0, mInfo.posn.lat);
  EXPECT_EQ(2, mInfo.count);
  ASSERT_EQ(MDB_OK, Query(p, 4, kMdbXlinesRefine));
  ExpectSettingsKept();
  EXPECT_EQ(0x70u, mNearest.net_off);  // the same nearest road, at the detailed level
  EXPECT_EQ(2u, mNearest.ual.lctn >> 16);  // read from the detailed subdivision
  EXPECT_EQ(At(3, 2).lat, mInfo.posn.lat);
  EXPECT_EQ(At(3, 2).lon, mInfo.posn.lon);
  // C meets them there too, but its link was not among the coarse answer's.
  ASSERT_EQ(2, mInfo.count);
  EXPECT_EQ(0x71u, mLines[0].lnk_ofs);
  EXPECT_EQ(0x70u, mLines[1].lnk_ofs);
  EXPECT_EQ(kNone, mLines[0].line_val);
  // A plain query at the detailed level has all three.
  Area().cur_lvl = mLevel = 0;
  ASSERT_EQ(MDB_OK, Query(p, 4, 0));
  EXPECT_EQ(3, mInfo.count);
}

}  // namespace unt_line_crossings_test
