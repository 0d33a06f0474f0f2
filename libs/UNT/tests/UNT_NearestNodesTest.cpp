// Route points tied to the road network over a builder tile of second-format road links that
// the subdivision names by road references: the goal moved onto a near node, the one-way and
// heading rules with their retry, the wanted label's preference, the vehicle access rule and
// the access class of the nearest-line query, and the widening search rings.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "MDB_Frame.h"
#include "MDB_LinkGeometry.h"
#include "MDB_Lines.h"
#include "MDB_MapInfo.h"
#include "MDB_NearestLines.h"
#include "MDB_NearestNodes.h"
#include "MDB_NetLinks.h"
#include "MDB_NetSpans.h"
#include "MDB_LinkRouting.h"
#include "MDB_RouteConfig.h"
#include "MDB_RouteEnds.h"
#include "TLX_LinkGeometry.h"
#include "TLX_MapLabels.h"
#include "TLX_MapRoads.h"
#include "TLX_MapTileFolder.h"
#include "UNT_TrackGrid.h"

namespace unt_nearest_nodes_test {

using namespace tlx::mapbuild;

constexpr uint16_t kRead = 0x101;
constexpr uint32_t kNone = 0xFFFFFFFF;
constexpr int32_t kLat = 0x10000000, kLon = 0x08000000;  // 22.5 degrees north, 11.25 east
constexpr double kCos = 0.9238795;                       // the cosine of 22.5 degrees

// Model links of the tile, by index.
enum Link_e { kMainLink, kAshLink, kMainSouthLink, kElmLink, kOakLink, kPineLink, kBayLink };

class UntNearestNodes : public ::testing::Test {
 protected:
  void SetUp() override {
    RouteEndRoads_t const roads = RouteEndRoadsTile();
    mRoad = roads.road;
    mNodes = roads.nodes;
    mMain = roads.main;
    ASSERT_EQ(MDB_OK, mFolder.Open(roads.built));
    Area().cur_lvl = Area().min_lvl;
    mNodeIds = road::BuildNod(*mRoad.tile.roadGraph).nodeIds;
    MDB_init_route_config(&mCfg);
    mReq.cfg = &mCfg;
    mReq.srch_limit = 1000;
  }
  MDB_work_area_tag_type& Area() { return mFolder.Area(); }
  scposn_type At(int32_t dlat, int32_t dlon) const { return {kLat + dlat, kLon + dlon}; }
  unsigned Nodes(MDB_rte_goal_type* goal, MDB_nrst_linfo_type* chosen) {
    MDB_uline_type line;
    return MDB_get_nrst_nodes(&Area(), &mReq, &line, kRead, chosen, goal);
  }

  std::vector<road::Node_t> mNodes;
  std::vector<uint32_t> mNodeIds;
  uint32_t mMain = 0;
  linkgeo::RoadTile_t mRoad;
  TileFolder_t mFolder;
  MDB_rte_cfg_type mCfg;
  MDB_rte_start_info_type mReq;
};

TEST_F(UntNearestNodes, RoadReferencesNameEveryLink) {
  // The builder places each link by its record's place in its node block: every link's line
  // reads back through one of the subdivision's road references.
  for (uint32_t i = 0; i < mRoad.netIds.size(); ++i) {
    bool seen = false;
    for (uint32_t ref = 1; ref <= mRoad.netIds.size() && !seen; ++ref) {
      MDB_uline_type l;
      MDB_init_line(&l, (1u << 16) | kMdbLctnRoadRef | ref);
      if (MDB_get_line(&Area(), &l, kRead, nullptr) == MDB_OK && l.net_off == mRoad.netIds[i]) seen = true;
    }
    EXPECT_TRUE(seen) << i;
  }
}

TEST_F(UntNearestNodes, AGoalNearANodeMovesOntoIt) {
  // 200 semicircles short of node 1 along MAIN ST's first segment, just north of it.
  mReq.posn = At(16, 0x4000 - 200);
  MDB_rte_goal_type goal;
  MDB_nrst_linfo_type chosen;
  ASSERT_EQ(MDB_OK, Nodes(&goal, &chosen));
  EXPECT_EQ(mRoad.netIds[kMainLink], goal.lnk);
  EXPECT_EQ(mRoad.netIds[kMainLink], chosen.lnk_ofs);
  EXPECT_EQ(16u, goal.line_dist);
  EXPECT_EQ(kNone, goal.node_a);
  EXPECT_EQ(mNodeIds[1], goal.node_b);
  EXPECT_EQ(kMdbGoalUseB | kMdbGoalOnNode, goal.flags & (kMdbGoalUseA | kMdbGoalUseB | kMdbGoalOnNode));
  EXPECT_EQ(0u, goal.dist_b);
  EXPECT_EQ(mNodes[1].lat, goal.posn.lat);
  EXPECT_EQ(mNodes[1].lon, goal.posn.lon);
  EXPECT_EQ(mMain, goal.road_lbl);
  EXPECT_EQ(0x1357u, goal.map_id);
  // Kept on the link, the goal stays on the segment between nodes 0 and 1, both ways open,
  // with the distances to both along the link and the headings arriving at them.
  mReq.keep_on_link = 1;
  ASSERT_EQ(MDB_OK, Nodes(&goal, &chosen));
  EXPECT_EQ(mNodeIds[0], goal.node_a);
  EXPECT_EQ(mNodeIds[1], goal.node_b);
  EXPECT_EQ(0, goal.node_a_num);
  EXPECT_EQ(1, goal.node_b_num);
  EXPECT_EQ(kMdbGoalUseA | kMdbGoalUseB, goal.flags & (kMdbGoalUseA | kMdbGoalUseB | kMdbGoalOnNode));
  // Longitude steps count with the cosine of latitude 22.5 degrees.
  EXPECT_NEAR((0x4000 - 200) * kCos, static_cast<double>(goal.dist_a), 2);
  EXPECT_NEAR(200 * kCos, static_cast<double>(goal.dist_b), 2);
  EXPECT_EQ(goal.lnk_dist, goal.dist_a);
  EXPECT_EQ(0, goal.seg_num);
  EXPECT_EQ(mNodes[0].lon, goal.seg_start.lon);
  // Arriving at node 0 from the goal heads west, at node 1 east.
  EXPECT_NEAR(192, goal.heading_a, 1);
  EXPECT_NEAR(64, goal.heading_b, 1);
  // Past node 1 on the second segment: node A is node 1, reached over one routing node.
  mReq.posn = At(16, 0x6000);
  ASSERT_EQ(MDB_OK, Nodes(&goal, &chosen));
  EXPECT_EQ(mNodeIds[1], goal.node_a);
  EXPECT_EQ(mNodeIds[2], goal.node_b);
  EXPECT_EQ(1, goal.node_a_num);
  EXPECT_EQ(1, goal.seg_num);
  EXPECT_NEAR(0x2000 * kCos, static_cast<double>(goal.dist_a), 2);
}

TEST_F(UntNearestNodes, OneWayAgainstTheHeadingIsTakenOnlyByTheRetry) {
  // On ELM ST (one-way east) as a route start wanting to head west.
  mReq.posn = At(0x10000 + 8, 0x2000);
  mReq.is_start = 1;
  mReq.opt34 = 1;
  mReq.heading = 192;
  mReq.use_heading = 1;
  MDB_rte_goal_type goal;
  MDB_nrst_linfo_type chosen;
  MDB_uline_type line;
  MDB_nrst_linfo_type cands[4];
  MDB_set_srch_bbox(&Area(), &mReq.posn, 42800, 0);
  ASSERT_EQ(MDB_OK, mdb_get_nrst_lines_ex(&Area(), &mReq.posn, &line, kRead, cands, 4, nullptr, nullptr, nullptr));
  ASSERT_EQ(mRoad.netIds[kElmLink], cands[0].lnk_ofs);
  EXPECT_EQ(4, cands[0].dir);  // its nearest segment runs east
  uint8_t found = 9;
  ASSERT_EQ(MDB_OK, nrst_lines_filter_take_one(&Area(), &mReq, &line, kRead, cands, 1, &goal, &chosen, &found));
  EXPECT_EQ(0, found);
  ASSERT_EQ(MDB_OK, Nodes(&goal, &chosen));
  EXPECT_EQ(mRoad.netIds[kElmLink], goal.lnk);
  EXPECT_EQ(kMdbGoalUseB, goal.flags & (kMdbGoalUseA | kMdbGoalUseB));
  EXPECT_EQ(1u, goal.flags & 1);  // the link's one-way attribute
  // Heading east, the strict pass takes it.
  mReq.heading = 64;
  ASSERT_EQ(MDB_OK, nrst_lines_filter_take_one(&Area(), &mReq, &line, kRead, cands, 1, &goal, &chosen, &found));
  EXPECT_EQ(1, found);
  // A count of all ones or no chosen record is refused; no candidate is no error.
  EXPECT_EQ(MDB_FAIL, nrst_lines_filter_take_one(&Area(), &mReq, &line, kRead, cands, kNone, &goal, &chosen, &found));
  EXPECT_EQ(MDB_FAIL, nrst_lines_filter_take_one(&Area(), &mReq, &line, kRead, cands, 1, &goal, nullptr, &found));
  EXPECT_EQ(MDB_OK, nrst_lines_filter_take_one(&Area(), &mReq, &line, kRead, cands, 0, &goal, &chosen, &found));
  EXPECT_EQ(0, found);
}

TEST_F(UntNearestNodes, AWantedLabelWithinTenMetresComesFirst) {
  // Between MAIN ST (0x200 away) and ASH ST (0x100 away), with the south MAIN ST 0x300 away.
  mReq.posn = At(0x200, 0x2000);
  mReq.keep_on_link = 1;
  MDB_rte_goal_type goal;
  MDB_nrst_linfo_type chosen;
  ASSERT_EQ(MDB_OK, Nodes(&goal, &chosen));
  EXPECT_EQ(mRoad.netIds[kAshLink], goal.lnk);
  EXPECT_NEAR(0x100, static_cast<double>(goal.line_dist), 1);
  // Wanting MAIN ST: both MAIN ST roads lie within 1070, become 1 and 2 and sort first.
  mReq.lbl = mMain;
  ASSERT_EQ(MDB_OK, Nodes(&goal, &chosen));
  EXPECT_EQ(mRoad.netIds[kMainLink], goal.lnk);
  EXPECT_EQ(1u, goal.line_dist);
  EXPECT_EQ(1u, chosen.metric);
  // Far north of ASH ST (1500 away; MAIN ST 2268) nothing carrying the label is that near:
  // the candidates keep their search order, ASH ST first.
  mReq.posn = At(0x300 + 1500, 0x2000);
  ASSERT_EQ(MDB_OK, Nodes(&goal, &chosen));
  EXPECT_EQ(mRoad.netIds[kAshLink], goal.lnk);
  EXPECT_NEAR(1500, static_cast<double>(goal.line_dist), 1);
  // A given candidate is the only one, whatever lies nearer.
  MDB_nrst_linfo_type given = chosen;
  mReq.lbl = 0;
  mReq.posn = At(0, 0x2000);
  mReq.cand = &given;
  ASSERT_EQ(MDB_OK, Nodes(&goal, &chosen));
  EXPECT_EQ(mRoad.netIds[kAshLink], goal.lnk);
}

TEST_F(UntNearestNodes, VehicleAccessRanksAndRules) {
  // Nearer OAK ST is closed to road vehicles; PINE ST, farther, is open.
  scposn_type const p = At(0x20000 + 0x100, 0x2000);
  MDB_uline_type line;
  MDB_nrst_linfo_type cands[4];
  MDB_set_srch_bbox(&Area(), &p, 42800, 0);
  ASSERT_EQ(MDB_OK, mdb_get_nrst_lines_ex(&Area(), &p, &line, kRead, cands, 4, nullptr, nullptr, nullptr));
  EXPECT_EQ(mRoad.netIds[kOakLink], cands[0].lnk_ofs);
  EXPECT_EQ(0, cands[0].access);
  uint8_t const car = 0, bike = 5;
  MDB_bbox_type const box = Area().srch_bbox;
  ASSERT_EQ(MDB_OK, mdb_get_nrst_lines_ex(&Area(), &p, &line, kRead, cands, 4, nullptr, &car, nullptr));
  EXPECT_EQ(mRoad.netIds[kPineLink], cands[0].lnk_ofs);
  EXPECT_EQ(0, cands[0].access);
  EXPECT_EQ(mRoad.netIds[kOakLink], cands[1].lnk_ofs);
  EXPECT_EQ(2, cands[1].access);
  EXPECT_EQ(box.north, Area().srch_bbox.north);
  EXPECT_EQ(box.west, Area().srch_bbox.west);
  // A bicycle may use OAK ST: the nearer comes first again.
  ASSERT_EQ(MDB_OK, mdb_get_nrst_lines_ex(&Area(), &p, &line, kRead, cands, 4, nullptr, &bike, nullptr));
  EXPECT_EQ(mRoad.netIds[kOakLink], cands[0].lnk_ofs);
  EXPECT_EQ(0, cands[0].access);
  // The route point: the access rule rejects OAK ST given alone, the retry takes it.
  mReq.posn = p;
  mReq.check_access = 1;
  mReq.keep_on_link = 1;
  MDB_nrst_linfo_type oak = cands[0];
  MDB_rte_goal_type goal;
  MDB_nrst_linfo_type chosen;
  uint8_t found = 9;
  ASSERT_EQ(MDB_OK, nrst_lines_filter_take_one(&Area(), &mReq, &line, kRead, &oak, 1, &goal, &chosen, &found));
  EXPECT_EQ(0, found);
  mReq.cand = &oak;
  ASSERT_EQ(MDB_OK, Nodes(&goal, &chosen));
  EXPECT_EQ(mRoad.netIds[kOakLink], goal.lnk);
  EXPECT_EQ(kMdbGoalUseA | kMdbGoalUseB, goal.flags & (kMdbGoalUseA | kMdbGoalUseB));
  // Searching with access checked, the open road is found first and taken.
  mReq.cand = nullptr;
  ASSERT_EQ(MDB_OK, Nodes(&goal, &chosen));
  EXPECT_EQ(mRoad.netIds[kPineLink], goal.lnk);
}

// The access classes of the candidates, kept with the tile's remembered lines, are those
// found afresh: for each vehicle kind (road vehicles, for which OAK ST is closed, and others)
// at places over the tile, asked twice in the work area that holds the tile and once more
// after the tile was closed and opened again into another work area; the kept ones are taken.
TEST_F(UntNearestNodes, KeptAccessClassesAsFoundAfresh) {
  struct Query_t {
    scposn_type p;
    uint8_t v;
  };
  std::vector<Query_t> queries;
  for (int32_t dlat = 0; dlat <= 0x22000; dlat += 0x1100)
    for (int32_t dlon = -0x800; dlon <= 0x8800; dlon += 0x880)
      for (uint8_t v : {0, 3, 5, 6, 8, 9}) queries.push_back({At(dlat, dlon), v});
  struct Found_t {
    unsigned status;
    uint32_t lnk, line;
    uint32_t metric;
    uint8_t access;
    bool operator==(Found_t const&) const = default;
  };
  auto run = [&](MDB_work_area_tag_type* area, bool kept) {
    bool const was = mdb_set_kept_access_classes(kept);
    std::vector<Found_t> out;
    for (Query_t const& q : queries) {
      MDB_uline_type line;
      MDB_nrst_linfo_type c[4];
      MDB_set_srch_bbox(area, &q.p, 42800, 0);
      unsigned const s = mdb_get_nrst_lines_ex(area, &q.p, &line, kRead, c, 4, nullptr, &q.v, nullptr);
      for (int i = 0; i < 4; ++i)
        out.push_back(s == MDB_OK ? Found_t{s, c[i].lnk_ofs, c[i].line_id, c[i].metric, c[i].access} : Found_t{s, 0, 0, 0, 0});
    }
    mdb_set_kept_access_classes(was);
    return out;
  };
  std::vector<Found_t> const afresh = run(&Area(), false);
  unsigned closed = 0, open = 0;
  for (Found_t const& f : afresh) (f.access == 2 ? closed : open) += f.status == MDB_OK;
  EXPECT_GT(closed, 50u);
  EXPECT_GT(open, 50u);
  uint64_t const hits = mdb_kept_access_class_hits();
  EXPECT_EQ(afresh, run(&Area(), true));
  EXPECT_EQ(afresh, run(&Area(), true));
  uint64_t const in_area = mdb_kept_access_class_hits() - hits;
  EXPECT_GT(in_area, queries.size());
  std::string const name(Area().map_name);
  MDB_close(&Area());
  MDB_work_area_tag_type other;
  MDB_create_work_area(&other);
  ASSERT_EQ(MDB_OK, MDB_open(&other, name.c_str(), nullptr, mFolder.Host()));
  other.cur_lvl = other.min_lvl;
  uint64_t const reopened = mdb_kept_access_class_hits();
  EXPECT_EQ(afresh, run(&other, true));
  EXPECT_GT(mdb_kept_access_class_hits() - reopened, queries.size());
  MDB_close(&other);
  MDB_destroy_work_area(&other);
}

TEST_F(UntNearestNodes, NetworkLinesOfALinkListComeWhole) {
  // ASH ST alone in a list whose start and end would trim it to longitudes 0x6000-0x7000:
  // the nearest-line query measures its whole line.
  auto list = std::make_unique<MDB_lnk_dscrptr_type>();
  list->list.kind = 0;
  list->list.count = 1;
  list->list.links[0] = mRoad.netIds[kAshLink];
  list->list.start = At(0x300, 0x6000);
  list->list.end = At(0x300, 0x7000);
  // Nearer to MAIN ST (not in the list) than to ASH ST.
  scposn_type const p = At(0x80, 0x1000);
  MDB_set_srch_bbox(&Area(), &p, 42800, 0);
  MDB_bbox_type const box = Area().srch_bbox;
  MDB_uline_type line;
  MDB_nrst_linfo_type r;
  ASSERT_EQ(MDB_OK, MDB_get_nrst_net_line(&Area(), &p, &line, kRead, &r, list.get()));
  EXPECT_EQ(mRoad.netIds[kAshLink], r.lnk_ofs);
  EXPECT_NEAR(0x280, static_cast<double>(r.metric), 1);
  EXPECT_NEAR(kLon + 0x1000, r.posn.lon, 1);
  EXPECT_EQ(mRoad.netIds[kAshLink], line.net_off);
  ASSERT_EQ(2u, line.ual.pnts.size());
  EXPECT_EQ(kLon, line.ual.pnts[0].lon);
  EXPECT_EQ(box.north, Area().srch_bbox.north);
  EXPECT_EQ(box.west, Area().srch_bbox.west);
  // The ordinary query finds MAIN ST.
  ASSERT_EQ(MDB_OK, MDB_get_nrst_lines(&Area(), &p, &line, kRead, &r, 1, nullptr));
  EXPECT_EQ(mRoad.netIds[kMainLink], r.lnk_ofs);
}

TEST_F(UntNearestNodes, AGivenNodeSetsTheGoalsSegment) {
  // MAIN ST's candidate with node 1 (its line's vertex 1) already chosen for the point: the
  // goal's segment is the one ending there.
  scposn_type const p = At(16, 0x5000);
  MDB_set_srch_bbox(&Area(), &p, 42800, 0);
  MDB_uline_type line;
  MDB_nrst_linfo_type r;
  ASSERT_EQ(MDB_OK, MDB_get_nrst_lines(&Area(), &p, &line, kRead, &r, 1, nullptr));
  ASSERT_EQ(1, r.seg_ndx);
  uint32_t const node = mNodeIds[1];
  mReq.node = &node;
  MDB_rte_goal_type goal;
  mdb_initialize_goal_type(&goal, Area().map_id);
  MDB_rte_aseg_info_tag_type point;
  MDB_ulnk_hdr_type hdr;
  ASSERT_EQ(MDB_OK, mdb_fill_goal_from_linfo(&Area(), &mReq, &line, kRead, &r, &goal, &point, &hdr));
  EXPECT_EQ(mRoad.netIds[kMainLink], goal.lnk);
  EXPECT_EQ(0, goal.seg_num);
  EXPECT_EQ(0, goal.line_num);
  EXPECT_EQ(mNodes[0].lon, goal.seg_start.lon);
  EXPECT_EQ(mNodes[1].lon, point.pnt.lon);
  EXPECT_EQ(mMain, goal.road_lbl);
  EXPECT_EQ(mMain, hdr.names[0].lbl_ofs);
  // Without it, the cross-reference places the goal on segment 1.
  mdb_initialize_goal_type(&goal, Area().map_id);
  ASSERT_EQ(MDB_OK, mdb_fill_goal_from_linfo(&Area(), nullptr, &line, kRead, &r, &goal, &point, nullptr));
  EXPECT_EQ(1, goal.seg_num);
  EXPECT_EQ(mNodes[1].lon, goal.seg_start.lon);
  EXPECT_EQ(r.metric, goal.offset);
}

TEST_F(UntNearestNodes, TheSideOfTheRoadCountsWhereTheGuidanceSaysSo) {
  // BAY ST's first segment has the side attribute: the direction that leaves from the wrong
  // side of the road is forbidden (side-of-road value all ones) or carries the value.
  mReq.keep_on_link = 1;
  uint32_t sides[2] = {};
  for (int north = 0; north < 2; ++north) {
    mReq.posn = At(0x30000 + (north ? 64 : -64), 0x2000);
    mReq.side_value = 0xFFFFFFFF;
    MDB_rte_goal_type goal;
    MDB_nrst_linfo_type chosen;
    ASSERT_EQ(MDB_OK, Nodes(&goal, &chosen));
    ASSERT_EQ(mRoad.netIds[kBayLink], goal.lnk);
    // The map's side flag is clear and so is the request's: the rule takes the direction
    // towards node A for a point on the left, towards node B for one on the right.
    uint32_t const cleared = chosen.side ? kMdbGoalUseB : kMdbGoalUseA;
    EXPECT_EQ((kMdbGoalUseA | kMdbGoalUseB) & ~cleared, goal.flags & (kMdbGoalUseA | kMdbGoalUseB)) << north;
    sides[north] = chosen.side;
    mReq.side_value = 300;
    ASSERT_EQ(MDB_OK, Nodes(&goal, &chosen));
    EXPECT_EQ(kMdbGoalUseA | kMdbGoalUseB, goal.flags & (kMdbGoalUseA | kMdbGoalUseB));
    EXPECT_EQ(255, chosen.side ? goal.side_b : goal.side_a);
    EXPECT_EQ(0, chosen.side ? goal.side_a : goal.side_b);
    // The request's side flag turns the rule round.
    mReq.side_flag = 1;
    mReq.side_value = 0xFFFFFFFF;
    ASSERT_EQ(MDB_OK, Nodes(&goal, &chosen));
    EXPECT_EQ(cleared, goal.flags & (kMdbGoalUseA | kMdbGoalUseB)) << north;
    mReq.side_flag = 0;
  }
  EXPECT_NE(sides[0], sides[1]);
  // A road without the attribute (MAIN ST) keeps both directions.
  mReq.posn = At(16, 0x2000);
  mReq.side_value = 0xFFFFFFFF;
  MDB_rte_goal_type goal;
  MDB_nrst_linfo_type chosen;
  ASSERT_EQ(MDB_OK, Nodes(&goal, &chosen));
  EXPECT_EQ(kMdbGoalUseA | kMdbGoalUseB, goal.flags & (kMdbGoalUseA | kMdbGoalUseB));
}

// Every field of a goal and of the candidate taken, for comparing two answers whole.
std::vector<int64_t> Fields(unsigned status, MDB_rte_goal_type const& g, MDB_nrst_linfo_type const& c) {
  std::vector<int64_t> out{status, g.posn.lat, g.posn.lon, g.node_a, g.node_b, g.node_a_num, g.node_b_num, g.dist_a,
                           g.dist_b, g.heading_a, g.heading_b, g.side_a, g.side_b, g.flags, g.line_type, g.road_lbl,
                           g.lnk, g.line_id, g.line_num, g.seg_num, g.seg_start.lat, g.seg_start.lon, g.lnk_dist,
                           g.map_id, g.offset, g.line_dist, g.cost_a, g.cost_b};
  if (status == MDB_OK)
    out.insert(out.end(), {c.line_id, c.lnk_ofs, c.line_val, c.seg_a.lat, c.seg_a.lon, c.seg_b.lat, c.seg_b.lon,
                           c.seg_ndx, c.line_type, c.side, c.dir, c.seg_pos, c.metric, c.posn.lat, c.posn.lon,
                           c.access});
  return out;
}

TEST_F(UntNearestNodes, KeptGoalsAnswerAsReadAfresh) {
  // Positions along every road of the tile, on both sides and past the ends, asked in requests
  // that differ in what the goal's link part reads (access rule, side flag, start) and in what
  // follows it (heading rule, side-of-road value, kept on the link or moved onto a node), some
  // with the nearest line given as the only candidate (OAK ST, closed to road vehicles, is then
  // ruled out by the access rule and taken by the retry without it): inside
  // a conversion's scope, where candidates on a segment seen before take what was kept, every
  // answer equals the one read afresh, on the first pass and on a second one from what was kept.
  struct Variant_t {
    uint8_t keep_on_link, check_access, side_flag, is_start, use_heading;
    uint32_t side_value;
    bool given;
  } const variants[] = {
      {1, 0, 0, 0, 0, 0, false},          {0, 0, 0, 0, 0, 0, false},          {1, 1, 0, 0, 0, 0, false},
      {1, 0, 1, 0, 0, 0xFFFFFFFF, false}, {1, 0, 0, 0, 0, 0xFFFFFFFF, false}, {0, 1, 0, 1, 1, 300, false},
      {1, 1, 1, 1, 1, 0xFFFFFFFF, false}, {1, 1, 0, 0, 0, 0, true},           {1, 0, 0, 0, 0, 0, true},
  };
  int32_t const road_lats[] = {0, 0x300, -0x100, 0x10000, 0x20000, 0x20400, 0x30000};
  uint32_t rnd = 99;
  auto next = [&rnd](uint32_t n) {
    rnd = rnd * 1664525u + 1013904223u;
    return (rnd >> 8) % n;
  };
  struct Ask_t {
    scposn_type posn;
    uint8_t heading;
  };
  std::vector<Ask_t> asks;
  for (int i = 0; i < 240; ++i) {
    int32_t const dlat = road_lats[next(7)] + static_cast<int32_t>(next(801)) - 400;
    int32_t const dlon = static_cast<int32_t>(next(0x8800)) - 0x400;
    asks.push_back({At(dlat, dlon), static_cast<uint8_t>(next(256))});
  }
  auto ask = [&](Ask_t const& a, Variant_t const& v) {
    mReq.posn = a.posn;
    mReq.heading = a.heading;
    mReq.keep_on_link = v.keep_on_link;
    mReq.check_access = v.check_access;
    mReq.side_flag = v.side_flag;
    mReq.is_start = v.is_start;
    mReq.use_heading = v.use_heading;
    mReq.side_value = v.side_value;
    MDB_nrst_linfo_type given[4];
    mReq.cand = nullptr;
    if (v.given) {
      MDB_uline_type line;
      MDB_set_srch_bbox(&Area(), &a.posn, 42800, 0);
      if (mdb_get_nrst_lines_ex(&Area(), &a.posn, &line, kRead, given, 4, nullptr, nullptr, nullptr) == MDB_OK)
        mReq.cand = &given[0];
    }
    MDB_rte_goal_type goal;
    MDB_nrst_linfo_type chosen;
    unsigned const s = Nodes(&goal, &chosen);
    mReq.cand = nullptr;
    return Fields(s, goal, chosen);
  };
  std::vector<std::vector<int64_t>> plain;
  for (Ask_t const& a : asks)
    for (Variant_t const& v : variants) plain.push_back(ask(a, v));
  uint64_t const hits = mdb_kept_goals_hits();
  {
    mdb_nrst_goal_scope_t const scope(&mCfg);
    for (int pass = 0; pass < 2; ++pass) {
      SCOPED_TRACE(pass);
      size_t k = 0;
      for (size_t i = 0; i < asks.size(); ++i)
        for (Variant_t const& v : variants) {
          EXPECT_EQ(ask(asks[i], v), plain[k]) << "ask " << i << " variant " << (&v - variants);
          ++k;
        }
    }
  }
  EXPECT_GT(mdb_kept_goals_hits(), hits + asks.size());
  // Outside the scope nothing is taken from what was kept.
  uint64_t const after = mdb_kept_goals_hits();
  EXPECT_EQ(ask(asks[0], variants[0]), plain[0]);
  EXPECT_EQ(mdb_kept_goals_hits(), after);
}

// Records the radius of the search box at each line query's first progress call.
struct Rings_t {
  MDB_work_area_tag_type* area = nullptr;
  int32_t lat = 0;
  std::vector<int32_t> radii;
  MDB_bbox_type last{};
};

uint8_t RecordRing(uint8_t, uint8_t, void* context) {
  auto* r = static_cast<Rings_t*>(context);
  MDB_bbox_type const& b = r->area->srch_bbox;
  if (b.north != r->last.north || b.south != r->last.south) {
    r->radii.push_back(b.north - r->lat);
    r->last = b;
  }
  return 1;
}

TEST_F(UntNearestNodes, SearchRingsWidenToTheLimit) {
  // Far from every road, with a limit of 5000 m.
  mReq.posn = At(-0xC0000, 0);
  mReq.srch_limit = 5000;
  Rings_t rings;
  rings.area = &Area();
  rings.lat = mReq.posn.lat;
  Area().srch_prg_cb = &RecordRing;
  Area().srch_prg_ctx = &rings;
  MDB_bbox_type const box = Area().srch_bbox;
  uint8_t const level = Area().cur_lvl;
  MDB_rte_goal_type goal;
  MDB_nrst_linfo_type chosen;
  EXPECT_EQ(MDB_NONE, Nodes(&goal, &chosen));
  EXPECT_EQ((std::vector<int32_t>{42800, 214000, 535000}), rings.radii);
  wchar_t const name[] = L"MAIN ST";
  mReq.name = name;
  rings.radii.clear();
  rings.last = {};
  EXPECT_EQ(MDB_NONE, Nodes(&goal, &chosen));
  EXPECT_EQ((std::vector<int32_t>{107000, 535000}), rings.radii);
  EXPECT_EQ(box.north, Area().srch_bbox.north);
  EXPECT_EQ(box.east, Area().srch_bbox.east);
  EXPECT_EQ(level, Area().cur_lvl);
  Area().srch_prg_cb = nullptr;
}

// The nearest-node step's kept links and goals over a grid of more streets than their tables
// hold (24 x 24 junctions, 1,104 streets), asked along random walks, at random places, in turn
// between two and then three far streets (whose entries may fall on one slot) and again at the
// first walk's points once the tables were filled over: every answer with the kept candidates
// equals the one read afresh, in request forms that differ in what the keys hold (access rule,
// side flag, start) and in the search limit. A second grid open in a second work area at the
// same time is asked in between, along its streets of the same numbers as the first grid's
// (their links may have the same offsets and map id, and so fall on the same slots).
TEST(UntNearestNodesKept, TwoOpenGridsAnswerAsReadAfresh) {
  unt_track_grid::TrackGrid_t big(24, 24, 0x4000), small(9, 7, 0x2C00);
  ASSERT_EQ(0u, big.Build());
  ASSERT_EQ(0u, small.Build());
  MDB_rte_cfg_type cfg;
  MDB_init_route_config(&cfg);
  MDB_work_area_tag_type areas[2];
  for (int i = 0; i < 2; ++i) {
    MDB_create_work_area(&areas[i]);
    MDB_init_work_area(&areas[i]);
    ASSERT_EQ(MDB_OK, (i == 0 ? big : small).OpenInto(&areas[i]));
    areas[i].cur_lvl = areas[i].min_lvl;
  }
  struct Form_t {
    uint8_t check_access, side_flag, is_start, keep_on_link;
    uint32_t limit;
  } const forms[] = {{0, 0, 0, 0, 50}, {1, 0, 0, 0, 400}, {0, 1, 1, 1, 1000}, {1, 1, 0, 1, 50}};
  std::mt19937 rng(3030);
  auto pick = [&rng](uint32_t n) { return static_cast<uint32_t>(rng() % n); };
  // A point a fraction along street k of a grid, moved up to 8 m off it.
  auto on_street = [&](unt_track_grid::TrackGrid_t const& g, uint32_t k, double f) {
    auto const [a, b] = g.Ends(k);
    scposn_type const p = g.Posn(a), q = g.Posn(b);
    return scposn_type{static_cast<int32_t>(p.lat + f * (q.lat - p.lat)) + static_cast<int32_t>(pick(1713)) - 856,
                       static_cast<int32_t>(p.lon + f * (q.lon - p.lon)) + static_cast<int32_t>(pick(1713)) - 856};
  };
  struct Ask_t {
    scposn_type posn;
    int grid;
  };
  std::vector<Ask_t> asks;
  std::vector<Ask_t> first_walk;
  for (uint32_t walk = 0; walk < 4; ++walk) {
    // A random walk of 40 streets that never turns straight back, eight points a street.
    uint32_t x = pick(24), y = pick(24), px = 24, py = 24;
    std::vector<uint32_t> path{big.Node(x, y)};
    while (path.size() < 41) {
      int const dx[4] = {1, -1, 0, 0}, dy[4] = {0, 0, 1, -1};
      uint32_t const d = pick(4);
      int const nx = static_cast<int>(x) + dx[d], ny = static_cast<int>(y) + dy[d];
      if (nx < 0 || ny < 0 || nx >= 24 || ny >= 24) continue;
      if (static_cast<uint32_t>(nx) == px && static_cast<uint32_t>(ny) == py) continue;
      px = x, py = y, x = static_cast<uint32_t>(nx), y = static_cast<uint32_t>(ny);
      path.push_back(big.Node(x, y));
    }
    for (scposn_type const& p : big.Walk(path, 320, 6.0, walk + 1)) asks.push_back({p, 0});
    if (walk == 0) first_walk = asks;
  }
  // Random places over the grid and a little past it.
  scposn_type const lo = big.Posn(big.Node(0, 0)), hi = big.Posn(big.Node(23, 23));
  for (int i = 0; i < 300; ++i) {
    double const fy = pick(1201) / 1000.0 - 0.1, fx = pick(1201) / 1000.0 - 0.1;
    asks.push_back(
        {{static_cast<int32_t>(lo.lat + fy * (hi.lat - lo.lat)), static_cast<int32_t>(lo.lon + fx * (hi.lon - lo.lon))},
         0});
  }
  // Two streets in turn, then three.
  for (int round = 0; round < 4; ++round) {
    uint32_t const k[3] = {pick(big.LinkCount()), pick(big.LinkCount()), pick(big.LinkCount())};
    for (int i = 0; i < 24; ++i) asks.push_back({on_street(big, k[i % 2], pick(1000) / 1000.0), 0});
    for (int i = 0; i < 36; ++i) asks.push_back({on_street(big, k[i % 3], pick(1000) / 1000.0), 0});
  }
  // Streets of the same numbers in both grids, in turn.
  for (int i = 0; i < 400; ++i) {
    uint32_t const k = pick(small.LinkCount());
    double const f = pick(1000) / 1000.0;
    asks.push_back({on_street(big, k, f), 0});
    asks.push_back({on_street(small, k, f), 1});
  }
  asks.insert(asks.end(), first_walk.begin(), first_walk.end());
  uint64_t const hits = mdb_kept_goals_hits();
  size_t found = 0;
  {
    mdb_nrst_goal_scope_t const scope(&cfg);
    for (size_t i = 0; i < asks.size(); ++i) {
      // The form changes every 50 asks, as from one conversion to the next.
      Form_t const& f = forms[i / 50 % 4];
      MDB_rte_start_info_type req;
      req.cfg = &cfg;
      req.posn = asks[i].posn;
      req.srch_limit = f.limit;
      req.check_access = f.check_access;
      req.side_flag = f.side_flag;
      req.is_start = f.is_start;
      req.keep_on_link = f.keep_on_link;
      auto ask = [&](bool kept) {
        bool const was = mdb_set_kept_goals(kept);
        MDB_uline_type line;
        MDB_rte_goal_type goal;
        MDB_nrst_linfo_type chosen;
        unsigned const s = MDB_get_nrst_nodes(&areas[asks[i].grid], &req, &line, kRead, &chosen, &goal);
        mdb_set_kept_goals(was);
        return Fields(s, goal, chosen);
      };
      auto const plain = ask(false);
      ASSERT_EQ(ask(true), plain) << "ask " << i << " grid " << asks[i].grid;
      found += plain[0] == MDB_OK;
    }
  }
  for (MDB_work_area_tag_type& area : areas) {
    MDB_close(&area);
    MDB_destroy_work_area(&area);
  }
  EXPECT_GT(found, asks.size() * 3 / 4);
  EXPECT_GT(mdb_kept_goals_hits(), hits + asks.size() / 2);
}

}  // namespace unt_nearest_nodes_test
