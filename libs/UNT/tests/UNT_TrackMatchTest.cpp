// The track-to-route conversion end to end over a built road tile: tracks recorded along known
// paths of a street grid, with bounded noise, become routes on exactly those streets; parts of
// a track away from the streets stay raw positions; and the order of the candidate table.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "MDB_AdjListCache.h"
#include "MDB_LinkGeometry.h"
#include "MDB_LinkLines.h"
#include "MDB_Lines.h"
#include "MDB_LinkRouting.h"
#include "MDB_NearestLines.h"
#include "MDB_NearestNodes.h"
#include "MDB_NetLinks.h"
#include "MDB_RouteConfig.h"
#include "MDB_TrackMatcher.h"
#include "MDB_TrackToRoute.h"
#include "RTE_CalcRoute.h"
#include "UNT_TrackGrid.h"

namespace unt_track_match_test {

constexpr int32_t kStep = 0x4000;  // about 153 m between junctions

// The links a route runs over, in order, each once; raw positions, nodes without a link and
// nodes of no length (a junction passed on a crossing street) are left out.
std::vector<uint32_t> LinkSequence(MDB_rte_type const& rte) {
  std::vector<uint32_t> out;
  for (uint32_t i = 0; i < rte.link_cnt; ++i) {
    MDB_rte_node_id_type const& n = rte.links[i];
    uint32_t const link = mdb_rte_node_link(n);
    if ((n.mnvr & kMdbRteKindMask) == 23 || link == kMdbRteNoLink || n.dist == 0) continue;
    if (out.empty() || out.back() != link) out.push_back(link);
  }
  return out;
}

uint32_t CountKind(MDB_rte_type const& rte, uint8_t kind) {
  uint32_t n = 0;
  for (uint32_t i = 0; i < rte.link_cnt; ++i) n += (rte.links[i].mnvr & kMdbRteKindMask) == kind;
  return n;
}

class TrackMatch_t : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    sGrid = new unt_track_grid::TrackGrid_t(8, 8, kStep);
    ASSERT_EQ(sGrid->Build(), 0u);
  }
  static void TearDownTestSuite() {
    delete sGrid;
    sGrid = nullptr;
  }
  void SetUp() override {
    MDB_init_route_config(&mCfg);
    sGrid->Request(&mReq, mBuf.data(), mBuf.size() * 8, &mCfg);
  }
  unsigned Convert(std::vector<scposn_type>& track) {
    return MDB_trk_2_arte_opt(&mReq, track.data(), static_cast<uint32_t>(track.size()), nullptr);
  }
  // The track converted, and the route's length, distance and every link's fields as one record
  // to compare routes node for node.
  std::vector<uint64_t> RouteRecord(std::vector<scposn_type>& track) {
    EXPECT_EQ(Convert(track), 0u);
    std::vector<uint64_t> out{mReq.rte->link_cnt, mReq.rte->dist};
    for (uint32_t i = 0; i < mReq.rte->link_cnt; ++i) {
      MDB_rte_node_id_type const& n = mReq.rte->links[i];
      out.insert(out.end(), {n.map_id, mdb_rte_node_link(n), mdb_rte_node_node(n), n.mnvr, n.dist, n.time,
                             static_cast<uint32_t>(n.posn.lat), static_cast<uint32_t>(n.posn.lon)});
    }
    return out;
  }
  // A snake over the rows from the south-west corner: east along row 0, north, west along
  // row 1, and so on, `links` links in all.
  static std::vector<uint32_t> Snake(uint32_t links) {
    std::vector<uint32_t> path{sGrid->Node(0, 0)};
    uint32_t x = 0, y = 0;
    int dx = 1;
    while (path.size() <= links) {
      if ((dx > 0 && x == 7) || (dx < 0 && x == 0)) {
        ++y;
        dx = -dx;
      } else {
        x = static_cast<uint32_t>(static_cast<int>(x) + dx);
      }
      path.push_back(sGrid->Node(x, y));
    }
    return path;
  }

  static unt_track_grid::TrackGrid_t* sGrid;
  MDB_rte_cfg_type mCfg{};
  MDB_rte_srch_wa_type mReq;
  std::vector<uint64_t> mBuf = std::vector<uint64_t>(size_t{4} << 20 >> 3);
};
unt_track_grid::TrackGrid_t* TrackMatch_t::sGrid = nullptr;

TEST_F(TrackMatch_t, ATrackAlongStreetsBecomesARouteOnThoseStreets) {
  // East two blocks, north two, east one: five links with a left and a right turn.
  std::vector<uint32_t> const path = {sGrid->Node(1, 1), sGrid->Node(2, 1), sGrid->Node(3, 1), sGrid->Node(3, 2),
                                      sGrid->Node(3, 3), sGrid->Node(4, 3)};
  auto track = sGrid->Walk(path, 250, 5.0, 3);
  ASSERT_EQ(Convert(track), 0u);
  ASSERT_NE(mReq.rte, nullptr);
  EXPECT_EQ(static_cast<void*>(mReq.rte), static_cast<void*>(mBuf.data()));
  MDB_rte_type const& rte = *mReq.rte;
  EXPECT_EQ(LinkSequence(rte), sGrid->Links(path));
  // The track's last point ends no leg and stays a raw position; there is no other.
  EXPECT_EQ(CountKind(rte, 23), 1u);
  EXPECT_EQ(rte.links[rte.link_cnt - 1].mnvr & kMdbRteKindMask, 23);
  EXPECT_EQ(rte.links[rte.link_cnt - 1].posn.lat, track.back().lat);
  EXPECT_EQ(rte.links[0].mnvr & kMdbRteKindMask, 22) << "the stretch starts with its start node";
  // Five links less a tenth at each end, in whole metres per node.
  uint64_t sum = 0;
  for (uint32_t i = 0; i < rte.link_cnt; ++i) sum += rte.links[i].dist;
  EXPECT_EQ(rte.dist, sum);
  // Three blocks east and two north, less a tenth at each end.
  double const north_m = kStep / 107.0, east_m = north_m * std::cos(22.5 / 180 * 3.14159265358979);
  double const length = 3 * east_m + 2 * north_m - 0.1 * (east_m + east_m);
  EXPECT_NEAR(static_cast<double>(rte.dist), length, 0.15 * length);
  EXPECT_EQ(mReq.start_nod_wa.map_id, 0u) << "the routing graphs are closed";
}

TEST_F(TrackMatch_t, AnOffRoadStartIsKeptAsSimplifiedRawPositions) {
  // From the middle of a block (77 m from every street) straight north onto the middle of the
  // street of row 2, then east along it.
  scposn_type const corner = sGrid->Posn(sGrid->Node(2, 1));
  std::vector<scposn_type> track;
  for (int32_t i = 0; i < 40; ++i)
    track.push_back({(corner.lat + kStep / 2 + i * (kStep / 2 / 40)) & ~63, corner.lon + kStep / 2});
  std::vector<uint32_t> const path = {sGrid->Node(2, 2), sGrid->Node(3, 2), sGrid->Node(4, 2), sGrid->Node(5, 2)};
  for (scposn_type const& p : sGrid->Walk(path, 150, 3.0, 5, 0.5)) track.push_back(p);
  ASSERT_EQ(Convert(track), 0u);
  MDB_rte_type const& rte = *mReq.rte;
  ASSERT_GE(rte.link_cnt, 3u);
  // The straight off-road part keeps its two ends and nothing between them.
  EXPECT_EQ(rte.links[0].mnvr & kMdbRteKindMask, 23);
  EXPECT_EQ(rte.links[0].posn.lat, track[0].lat);
  uint32_t raw = 0;
  while (raw < rte.link_cnt && (rte.links[raw].mnvr & kMdbRteKindMask) == 23) ++raw;
  EXPECT_EQ(raw, 2u);
  ASSERT_LT(raw, rte.link_cnt);
  EXPECT_EQ(rte.links[raw].mnvr & kMdbRteKindMask, 22);
  EXPECT_EQ(LinkSequence(rte), sGrid->Links(path));
}

TEST_F(TrackMatch_t, AnOffRoadExcursionBetweenTwoStretchesStaysRawPositions) {
  // East along row 2 to the middle of a block's south side, north into the block, a loop of
  // 15 m round its middle (more than 50 m from every street), back south and on east.
  scposn_type const sw = sGrid->Posn(sGrid->Node(0, 2));
  double const cos_lat = std::cos(22.5 / 180 * 3.14159265358979);
  auto at = [&](double x, double y) {
    return scposn_type{static_cast<int32_t>(sw.lat + y * kStep) & ~63, static_cast<int32_t>(sw.lon + x * kStep) & ~63};
  };
  std::vector<scposn_type> track;
  for (int i = 0; i < 100; ++i) track.push_back(at(0.2 + 2.3 * i / 100, 0));
  for (int i = 0; i < 40; ++i) track.push_back(at(2.5, 0.5 * i / 40));
  double const r = 15.0 * 107 / kStep;
  for (int i = 0; i < 40; ++i) {
    double const a = 2 * 3.14159265358979 * i / 40;
    track.push_back(at(2.5 + r * std::sin(a) / cos_lat, 0.5 - r * std::cos(a)));
  }
  for (int i = 0; i < 40; ++i) track.push_back(at(2.5, 0.5 - 0.5 * i / 40));
  for (int i = 0; i <= 100; ++i) track.push_back(at(2.5 + 2.3 * i / 100, 0));
  ASSERT_EQ(Convert(track), 0u);
  MDB_rte_type const& rte = *mReq.rte;
  EXPECT_EQ(CountKind(rte, 22), 2u) << "two matched stretches";
  // The raw positions between the stretches are track points of the loop's side of the block.
  uint32_t i = 0;
  while (i < rte.link_cnt && (rte.links[i].mnvr & kMdbRteKindMask) != 23) ++i;
  uint32_t raw = 0;
  for (; i < rte.link_cnt && (rte.links[i].mnvr & kMdbRteKindMask) == 23; ++i, ++raw) {
    double const y = (rte.links[i].posn.lat - sw.lat) / static_cast<double>(kStep);
    EXPECT_GT(y, 0.5 - 3 * r) << "raw position " << i << " lies in the block";
  }
  EXPECT_GE(raw, 4u) << "the loop keeps its shape";
  ASSERT_LT(i, rte.link_cnt);
  EXPECT_EQ(rte.links[i].mnvr & kMdbRteKindMask, 22) << "the second stretch follows the raw positions";
  std::vector<uint32_t> const row = sGrid->Links(
      {sGrid->Node(0, 2), sGrid->Node(1, 2), sGrid->Node(2, 2), sGrid->Node(3, 2), sGrid->Node(4, 2), sGrid->Node(5, 2)});
  EXPECT_EQ(LinkSequence(rte), row);
}

TEST_F(TrackMatch_t, AViaPointOffTheStreetIsVisitedFromTheRoadNearestToIt) {
  // East along row 1 over three links; the middle point lies 30 m north of the street.
  std::vector<uint32_t> const path = {sGrid->Node(1, 1), sGrid->Node(2, 1), sGrid->Node(3, 1), sGrid->Node(4, 1)};
  auto const walked = sGrid->Walk(path, 150, 2.0, 11);
  uint32_t const k = 75;
  scposn_type const off{(walked[k].lat + 30 * 107) & ~63, walked[k].lon};
  for (bool const marked : {false, true}) {
    auto track = walked;
    track[k] = off;
    if (marked) track[k].lat |= kTrkMarkVia;
    ASSERT_EQ(Convert(track), 0u) << marked;
    MDB_rte_type const& rte = *mReq.rte;
    EXPECT_EQ(LinkSequence(rte), sGrid->Links(path)) << marked;
    // Unmarked, the point is noise and the track's last point is the only raw position; marked,
    // the route leaves the street at its node nearest to the point, visits the point (its mark
    // cleared) and starts again where it left.
    uint32_t visit = rte.link_cnt;
    for (uint32_t i = 0; i < rte.link_cnt; ++i)
      if (rte.links[i].posn.lat == off.lat && rte.links[i].posn.lon == off.lon) visit = i;
    if (!marked) {
      EXPECT_EQ(CountKind(rte, 23), 1u);
      EXPECT_EQ(visit, rte.link_cnt);
      continue;
    }
    EXPECT_EQ(CountKind(rte, 23), 3u);
    ASSERT_TRUE(visit > 0 && visit + 1 < rte.link_cnt);
    MDB_rte_node_id_type const& before = rte.links[visit - 1];
    MDB_rte_node_id_type const& after = rte.links[visit + 1];
    EXPECT_EQ(rte.links[visit].mnvr & kMdbRteKindMask, 23);
    EXPECT_EQ(before.mnvr & kMdbRteKindMask, 23);
    EXPECT_EQ(after.mnvr & kMdbRteKindMask, 22);
    EXPECT_EQ(before.posn.lat, after.posn.lat);
    EXPECT_EQ(before.posn.lon, after.posn.lon);
    // The point was looked for where it lies, so the step's destination, its foot on the
    // middle street, is the road position nearest to it: the visit leaves and rejoins there.
    EXPECT_EQ(mdb_rte_node_link(before), sGrid->Links(path)[1]);
    EXPECT_EQ(before.posn.lat, sGrid->Posn(path[1]).lat);
    EXPECT_NEAR(before.posn.lon, off.lon, 2 * 107);
  }
}

TEST_F(TrackMatch_t, AViaPointWhereTheFirstRoadIsLookedForStartsTheStretchOnTheRoadNearestIt) {
  // The track starts 30 m north of the street of row 1 and runs east along it, its points
  // 10 m apart, so that the first leg's midpoint lies about 5 m east of the first point.
  // Marked as a via, the first point is where the first road is looked for.
  std::vector<uint32_t> const path = {sGrid->Node(1, 1), sGrid->Node(2, 1), sGrid->Node(3, 1)};
  auto const walked = sGrid->Walk(path, 25, 0.0, 13);
  scposn_type const off{(walked[0].lat + 30 * 107) & ~63, walked[0].lon};
  int32_t const two_metres = 2 * 116;  // longitude units at 22.5 degrees north
  for (bool const marked : {false, true}) {
    auto track = walked;
    track[0] = {off.lat | (marked ? kTrkMarkVia : 0), off.lon};
    ASSERT_EQ(Convert(track), 0u) << marked;
    MDB_rte_type const& rte = *mReq.rte;
    EXPECT_EQ(LinkSequence(rte), sGrid->Links(path)) << marked;
    uint32_t s = 0;
    while (s < rte.link_cnt && (rte.links[s].mnvr & kMdbRteKindMask) != 22) ++s;
    ASSERT_LT(s, rte.link_cnt);
    int32_t const east = rte.links[s].posn.lon - off.lon;
    if (marked) {
      EXPECT_LE(std::abs(east), two_metres);
    } else {
      EXPECT_GT(east, two_metres);
    }
  }
}

TEST_F(TrackMatch_t, AViaPointPassedOverByASkipIsVisitedFromTheNearestJunction) {
  // As above, but the point before the via point is marked to skip ahead: the matching passes
  // over the via point, and the path visits it once a single path is left, from the junction
  // of the path nearest to it. Skipping alone changes nothing.
  std::vector<uint32_t> const path = {sGrid->Node(1, 1), sGrid->Node(2, 1), sGrid->Node(3, 1), sGrid->Node(4, 1)};
  auto const walked = sGrid->Walk(path, 150, 2.0, 11);
  uint32_t const k = 70;  // nearer the middle link's west end
  scposn_type const off{(walked[k].lat + 30 * 107) & ~63, walked[k].lon};
  for (bool const via : {false, true}) {
    auto track = walked;
    track[k - 1].lat |= kTrkMarkSkip;
    if (via) track[k] = {off.lat | kTrkMarkVia, off.lon};
    ASSERT_EQ(Convert(track), 0u) << via;
    MDB_rte_type const& rte = *mReq.rte;
    EXPECT_EQ(LinkSequence(rte), sGrid->Links(path)) << via;
    EXPECT_EQ(CountKind(rte, 23), via ? 3u : 1u);
    if (!via) continue;
    uint32_t visit = rte.link_cnt;
    for (uint32_t i = 0; i < rte.link_cnt; ++i)
      if (rte.links[i].posn.lat == off.lat && rte.links[i].posn.lon == off.lon) visit = i;
    ASSERT_TRUE(visit > 0 && visit + 1 < rte.link_cnt);
    MDB_rte_node_id_type const& before = rte.links[visit - 1];
    MDB_rte_node_id_type const& after = rte.links[visit + 1];
    EXPECT_EQ(before.mnvr & kMdbRteKindMask, 23);
    EXPECT_EQ(after.mnvr & kMdbRteKindMask, 22);
    scposn_type const junction = sGrid->Posn(path[1]);
    EXPECT_EQ(before.posn.lat, junction.lat);
    EXPECT_EQ(before.posn.lon, junction.lon);
    EXPECT_EQ(after.posn.lon, junction.lon);
  }
}

// The links a route runs over without its short detours into streets off the path (at most
// 20 m on such a street at a time), which come back in `detours`.
std::vector<uint32_t> WithoutDetours(MDB_rte_type const& rte, std::vector<uint32_t> const& path, uint32_t* detours) {
  std::vector<std::pair<uint32_t, uint64_t>> visits;  // link, metres on it
  for (uint32_t i = 0; i < rte.link_cnt; ++i) {
    MDB_rte_node_id_type const& n = rte.links[i];
    uint32_t const link = mdb_rte_node_link(n);
    if ((n.mnvr & kMdbRteKindMask) == 23 || link == kMdbRteNoLink || n.dist == 0) continue;
    if (visits.empty() || visits.back().first != link) visits.push_back({link, 0});
    visits.back().second += n.dist;
  }
  std::vector<uint32_t> main;
  *detours = 0;
  for (auto const& [link, metres] : visits) {
    if (std::find(path.begin(), path.end(), link) == path.end() && metres <= 20) {
      ++*detours;
      continue;
    }
    if (main.empty() || main.back() != link) main.push_back(link);
  }
  return main;
}

TEST_F(TrackMatch_t, TwoThousandNoisyPointsAlongThirtyLinksGiveThoseLinks) {
  std::vector<uint32_t> const path = Snake(30);
  ASSERT_EQ(path.size(), 31u);
  std::vector<uint32_t> const links = sGrid->Links(path);
  for (uint32_t seed : {11u, 12u, 13u}) {
    SCOPED_TRACE(seed);
    {
      SCOPED_TRACE("noise up to 10 m: exactly the path's links");
      auto track = sGrid->Walk(path, 2000, 10.0, seed);
      ASSERT_EQ(Convert(track), 0u);
      EXPECT_EQ(LinkSequence(*mReq.rte), links);
      EXPECT_EQ(CountKind(*mReq.rte, 22), 1u) << "one matched stretch";
    }
    {
      // Less noise can still leave a step of a few metres into a crossing street and back
      // that the cleaning rules do not fold (about one track in three here).
      SCOPED_TRACE("noise up to 5 m: the path's links and at most one short detour");
      auto track = sGrid->Walk(path, 2000, 5.0, seed);
      ASSERT_EQ(Convert(track), 0u);
      uint32_t detours = 0;
      EXPECT_EQ(WithoutDetours(*mReq.rte, links, &detours), links);
      EXPECT_LE(detours, 1u);
    }
  }
}

// The engine keeps link lines, link blocks, goal nodes and headings, node segment points,
// link indices and decoded lines read by location per thread, and the candidates' goals and
// the lines around the last nearest-road query for each conversion: over tracks along random walks through the grid (noise up to 10 m,
// some with a stretch away from the streets), the routes are the same node for node with all of
// them kept, kept from an earlier conversion, and read afresh every time.
TEST_F(TrackMatch_t, KeptReadsGiveTheSameRoutes) {
  auto set_kept = [](bool on) {
    mdb_set_lnk_line_memo(on);
    mdb_set_link_block_memo(on);
    mdb_set_goal_nodes_memo(on);
    mdb_set_node_segpoint_memo(on);
    mdb_set_lnk_node_info_memo(on);
    mdb_set_kept_goals(on);
    mdb_set_direct_kept_lines(on);
    mdb_trk_set_lines_hint(on);
    mdb_trk_set_link_routes(on);
    mdb_trk_set_clip_hint(on);
    mdb_trk_set_no_line_record(on);
  };
  auto route = [&](std::vector<scposn_type> track) { return RouteRecord(track); };
  uint32_t rnd = 12345;
  auto next = [&rnd](uint32_t n) {
    rnd = rnd * 1664525u + 1013904223u;
    return (rnd >> 8) % n;
  };
  uint64_t const hits = mdb_lnk_line_memo_hits();
  uint64_t const goal_hits = mdb_kept_goals_hits();
  for (uint32_t seed = 1; seed <= 6; ++seed) {
    SCOPED_TRACE(seed);
    // A random walk of 24 links that never turns straight back.
    std::vector<uint32_t> path{sGrid->Node(next(8), next(8))};
    int x = static_cast<int>(path[0] % 8), y = static_cast<int>(path[0] / 8), px = -1, py = -1;
    for (uint32_t k = 0; k < 24; ++k) {
      int const dx[4] = {1, -1, 0, 0}, dy[4] = {0, 0, 1, -1};
      for (;;) {
        uint32_t const d = next(4);
        int const nx = x + dx[d], ny = y + dy[d];
        if (nx < 0 || ny < 0 || nx > 7 || ny > 7 || (nx == px && ny == py)) continue;
        px = x, py = y, x = nx, y = ny;
        break;
      }
      path.push_back(sGrid->Node(static_cast<uint32_t>(x), static_cast<uint32_t>(y)));
    }
    ASSERT_EQ(path[0], sGrid->Node(static_cast<uint32_t>(path[0] % 8), static_cast<uint32_t>(path[0] / 8)));
    auto track = sGrid->Walk(path, 800, seed % 2 ? 10.0 : 4.0, seed);
    // Every third track leaves the streets for a while: its middle points moved 60 m north-east.
    if (seed % 3 == 0)
      for (size_t i = 300; i < 380; ++i) track[i].lat += 60 * 107, track[i].lon += 60 * 107;
    set_kept(false);
    auto const plain = route(track);
    set_kept(true);
    EXPECT_EQ(route(track), plain);
    EXPECT_GT(mdb_trk_lines_hint_replays(), 400u) << "nearest-road queries started from the lines held";
    EXPECT_GT(mdb_trk_clip_hint_skips(), 400u) << "coverage queries answered without reading";
    EXPECT_EQ(route(track), plain);
  }
  EXPECT_GT(mdb_lnk_line_memo_hits(), hits);
  EXPECT_GT(mdb_kept_goals_hits(), goal_hits);
  set_kept(true);
}

// The same comparison over the whole grid with tracks on the streets, beside them and jumping
// away: a snake over every row with runs of points moved sideways (15, 35 and 76 m, half-way to
// the next street, and back across), runs of a few points moved to random places of the grid
// and back, and random walks over the grid with such jumps. The routes with every kept read,
// the decoded lists shared by configurations that change no list, the link records kept per
// block, the link node walks kept per link and the steps on one link routed without the route
// finder's set-up are those read afresh (and routed by the whole finder) every time, kept from
// cold and from an earlier conversion.
TEST_F(TrackMatch_t, KeptReadsGiveTheSameRoutesOnAndBesideTheStreetsWithJumps) {
  auto set_kept = [](bool on) {
    mdb_set_lnk_line_memo(on);
    mdb_set_link_block_memo(on);
    mdb_set_goal_nodes_memo(on);
    mdb_set_node_segpoint_memo(on);
    mdb_set_lnk_node_info_memo(on);
    mdb_set_kept_goals(on);
    mdb_set_direct_kept_lines(on);
    mdb_trk_set_lines_hint(on);
    mdb_set_adj_list_cfg_shared(on);
    mdb_set_lnk_node_walk_memo(on);
    // The line walk's remembered lines too, so that the plain conversion decodes every line.
    mdb_set_line_boxes(on);
    mdb_set_line_box_runs(on);
    mdb_set_road_ref_heads(on);
    // The steps on one link answered without the route finder's set-up.
    mdb_trk_set_link_routes(on);
    // The coverage queries answered without reading where no background area is near.
    mdb_trk_set_clip_hint(on);
    mdb_trk_set_no_line_record(on);
  };
  auto route = [&](std::vector<scposn_type> track) { return RouteRecord(track); };
  // A grid of its own, built with every read plain (the builder reads the engine's link
  // lookups for its road references), so that the kept reads run only in the conversions.
  set_kept(false);
  unt_track_grid::TrackGrid_t grid(8, 8, kStep);
  ASSERT_EQ(grid.Build(), 0u);
  set_kept(true);
  grid.Request(&mReq, mBuf.data(), mBuf.size() * 8, &mCfg);
  std::mt19937 rng(2026);
  auto pick = [&rng](uint32_t n) { return static_cast<uint32_t>(rng() % n); };
  scposn_type const corner = grid.Posn(grid.Node(0, 0));
  // Runs of 3 to 20 points moved to a random place of the grid (on a junction or anywhere
  // within it), the track going on where it was afterwards.
  auto jumps = [&](std::vector<scposn_type>* track, uint32_t count) {
    for (uint32_t j = 0; j < count; ++j) {
      size_t const at = pick(static_cast<uint32_t>(track->size() - 25)) + 2;
      size_t const len = 3 + pick(18);
      scposn_type to = corner;
      if (pick(2) == 0) {
        to = grid.Posn(grid.Node(pick(8), pick(8)));
      } else {
        to.lat += static_cast<int32_t>(pick(7 * kStep));
        to.lon += static_cast<int32_t>(pick(7 * kStep));
      }
      for (size_t i = at; i < at + len; ++i)
        (*track)[i] = {(to.lat + static_cast<int32_t>(pick(600)) - 300) & ~63,
                       (to.lon + static_cast<int32_t>(pick(600)) - 300) & ~63};
    }
  };
  std::vector<std::vector<scposn_type>> tracks;
  {
    // The snake over every row, as Snake gives it on the fixture's grid of the same shape.
    auto on = grid.Walk(Snake(63), 1000, 5.0, 3);
    tracks.push_back(on);
    // Beside the streets: runs of 100 points moved sideways, north-east and south-west.
    auto beside = on;
    int32_t const offsets[] = {0, 15 * 107, 35 * 107, kStep / 2, -25 * 107, -(kStep / 2), 60 * 107, 0};
    for (size_t i = 0; i < beside.size(); ++i) {
      int32_t const d = offsets[(i / 100) % std::size(offsets)];
      beside[i].lat = (beside[i].lat + d) & ~63;
      beside[i].lon = (beside[i].lon + d) & ~63;
    }
    tracks.push_back(beside);
    auto jumping = on;
    jumps(&jumping, 12);
    tracks.push_back(jumping);
    jumps(&beside, 8);
    tracks.push_back(beside);
  }
  for (uint32_t w = 0; w < 4; ++w) {
    // A random walk of 30 links over the grid that never turns straight back, with jumps.
    uint32_t x = pick(8), y = pick(8);
    int px = -1, py = -1;
    std::vector<uint32_t> path{grid.Node(x, y)};
    while (path.size() <= 30) {
      int const dx[4] = {1, -1, 0, 0}, dy[4] = {0, 0, 1, -1};
      uint32_t const d = pick(4);
      int const nx = static_cast<int>(x) + dx[d], ny = static_cast<int>(y) + dy[d];
      if (nx < 0 || ny < 0 || nx > 7 || ny > 7 || (nx == px && ny == py)) continue;
      px = static_cast<int>(x), py = static_cast<int>(y);
      x = static_cast<uint32_t>(nx), y = static_cast<uint32_t>(ny);
      path.push_back(grid.Node(x, y));
    }
    auto track = grid.Walk(path, 600, w % 2 ? 12.0 : 3.0, 40 + w);
    jumps(&track, 6);
    tracks.push_back(track);
  }
  uint64_t const blocks = mdb_lnk_node_blocks_kept();
  uint64_t const list_hits = mdb_adj_list_cache_hits();
  for (size_t t = 0; t < tracks.size(); ++t) {
    SCOPED_TRACE("track " + std::to_string(t));
    set_kept(true);
    auto const kept = route(tracks[t]);
    EXPECT_GT(mdb_trk_link_routes(), 100u) << "steps on one link taken without the route finder's set-up";
    set_kept(false);
    auto const plain = route(tracks[t]);
    EXPECT_EQ(kept, plain);
    set_kept(true);
    EXPECT_EQ(route(tracks[t]), plain);
  }
  EXPECT_GT(mdb_lnk_node_blocks_kept(), blocks) << "link lookups searched the records kept per block";
  EXPECT_GT(mdb_adj_list_cache_hits(), list_hits);
  set_kept(true);
}

TEST_F(TrackMatch_t, SmallBuffersGiveNoRoomOrShorterStretchesNeverAnOverrun) {
  // With little room beside the route the corridor searches run out of room: pairs are
  // skipped and stretches end early (or the map records do not fit: 2, the caller's signal to
  // retry with a larger buffer); the searches never write past the buffer.
  std::vector<uint32_t> const path = Snake(30);
  std::vector<uint32_t> const links = sGrid->Links(path);
  auto const track = sGrid->Walk(path, 2000, 5.0, 11);
  struct Case_t {
    uint32_t kib;
    unsigned rc;
  } const cases[] = {{64, 2}, {96, 0}, {128, 0}};
  for (auto const& c : cases) {
    SCOPED_TRACE(c.kib);
    std::vector<uint64_t> buf(size_t{c.kib} << 10 >> 3);
    sGrid->Request(&mReq, buf.data(), buf.size() * 8, &mCfg);
    auto points = track;
    ASSERT_EQ(MDB_trk_2_arte_opt(&mReq, points.data(), 2000, nullptr), c.rc);
    if (c.rc != 0) continue;
    EXPECT_GT(CountKind(*mReq.rte, 22), 1u) << "the stretches end early";
    uint32_t detours = 0;
    if (c.kib == 128) { EXPECT_EQ(WithoutDetours(*mReq.rte, links, &detours), links); }
  }
}

TEST(TrackMatchTable, AlternativesKeepTheirOrderOfPreference) {
  auto alt = [](uint32_t dist, uint16_t product, uint8_t covered, uint8_t base) {
    trk_alt_t a;
    a.dist = dist;
    a.product_id = product;
    a.covered = covered;
    a.is_base = base;
    return a;
  };
  struct Case_t {
    char const* name;
    trk_alt_t add, at;
    bool before;
  } const cases[] = {
      {"nearer in one map", alt(10, 1, 1, 0), alt(20, 1, 1, 0), true},
      {"as near in one map", alt(20, 1, 1, 0), alt(20, 1, 1, 0), false},
      {"farther", alt(30, 1, 1, 0), alt(20, 1, 1, 0), false},
      {"a base map not before a detailed one", alt(10, 1, 1, 1), alt(20, 2, 1, 0), false},
      {"a detailed map before a base one", alt(10, 1, 1, 0), alt(20, 2, 1, 1), true},
      {"an uncovered position not before a covered one", alt(10, 1, 0, 0), alt(20, 2, 1, 0), false},
      {"a covered position before an uncovered one", alt(20, 1, 1, 0), alt(20, 2, 0, 0), true},
      {"another covering map: three quarters as far", alt(15, 1, 1, 0), alt(20, 2, 1, 0), true},
      {"another covering map: not near enough", alt(16, 1, 1, 0), alt(20, 2, 1, 0), false},
      {"another map as near, neither covering", alt(20, 1, 0, 0), alt(20, 2, 0, 0), true},
  };
  for (auto const& c : cases) EXPECT_EQ(mdb_trk_alt_goes_before(c.add, c.at), c.before) << c.name;

  // At most six are kept; a seventh nearer one pushes the farthest out, a farther one stays out.
  trk_alt_t table[kTrkMaxAlternatives];
  uint32_t cnt = 0;
  for (uint32_t d : {50u, 30u, 40u, 10u, 20u, 60u}) EXPECT_EQ(mdb_trk_insert_alt(table, &cnt, alt(d, 1, 1, 0)), 1);
  ASSERT_EQ(cnt, 6u);
  for (uint32_t i = 0; i < 6; ++i) EXPECT_EQ(table[i].dist, 10u * (i + 1));
  EXPECT_EQ(mdb_trk_insert_alt(table, &cnt, alt(70, 1, 1, 0)), 0);
  EXPECT_EQ(mdb_trk_insert_alt(table, &cnt, alt(5, 1, 1, 0)), 1);
  EXPECT_EQ(cnt, 6u);
  EXPECT_EQ(table[0].dist, 5u);
  EXPECT_EQ(table[5].dist, 50u);
}

}  // namespace unt_track_match_test

namespace unt_track_match_test {

// The grid with a coverage clip area over its western columns 0-3 (reaching half a block past
// them): inside it the first road of a stretch is taken only once the track runs along it.
class TrackMatchClip_t : public TrackMatch_t {
 protected:
  static void SetUpTestSuite() {
    sClipped = new unt_track_grid::TrackGrid_t(8, 8, kStep);
    sClipped->Clip(0, 0, 3, 7, kStep / 2);
    ASSERT_EQ(sClipped->Build(), 0u);
  }
  static void TearDownTestSuite() {
    delete sClipped;
    sClipped = nullptr;
  }
  void SetUp() override {
    MDB_init_route_config(&mCfg);
    sClipped->Request(&mReq, mBuf.data(), mBuf.size() * 8, &mCfg);
  }
  // From 40 m south of row 2 at column x0 + 0.5, 20 points north-east at 60 degrees to the
  // street onto it, then `along` points 1.5 m apart east along it.
  static std::vector<scposn_type> Approach(uint32_t x0, uint32_t along) {
    double const cos_lat = std::cos(22.5 / 180 * 3.14159265358979);
    scposn_type const row = sClipped->Posn(sClipped->Node(x0, 2));
    double const lat0 = row.lat - 40.0 * 107, lon0 = row.lon + kStep / 2;
    std::vector<scposn_type> track;
    for (int i = 0; i < 20; ++i) {
      double const n = 2.0 * i, e = n / std::tan(60.0 / 180 * 3.14159265358979);
      track.push_back({static_cast<int32_t>(std::lround(lat0 + n * 107)) & ~63,
                       static_cast<int32_t>(std::lround(lon0 + e * 107 / cos_lat)) & ~63});
    }
    double const lon1 = lon0 + 40.0 / std::tan(60.0 / 180 * 3.14159265358979) * 107 / cos_lat;
    for (uint32_t i = 0; i < along; ++i)
      track.push_back({row.lat & ~63, static_cast<int32_t>(std::lround(lon1 + 1.5 * i * 107 / cos_lat)) & ~63});
    return track;
  }
  // The raw nodes before the first stretch and the metres of the last of them from row 2.
  static std::pair<uint32_t, double> RawLead(MDB_rte_type const& rte) {
    uint32_t raw = 0;
    while (raw < rte.link_cnt && (rte.links[raw].mnvr & kMdbRteKindMask) == 23) ++raw;
    if (raw == 0) return {0, 0.0};
    double const off = std::abs(rte.links[raw - 1].posn.lat - sClipped->Posn(sClipped->Node(0, 2)).lat) / 107.0;
    return {raw, off};
  }

  static unt_track_grid::TrackGrid_t* sClipped;
};
unt_track_grid::TrackGrid_t* TrackMatchClip_t::sClipped = nullptr;

TEST_F(TrackMatchClip_t, InsideTheClipAreaTheStretchStartsWhereTheTrackRunsAlongTheRoad) {
  // Inside the area from column 1.5, over its eastern edge at column 3.5 to column 4.5.
  auto track = Approach(1, 300);
  ASSERT_EQ(Convert(track), 0u);
  MDB_rte_type const& rte = *mReq.rte;
  auto const [raw, off] = RawLead(rte);
  // The oblique approach stays off road up to the street; the stretch follows it over the edge.
  EXPECT_GE(raw, 2u);
  EXPECT_LT(off, 12.0);
  ASSERT_LT(raw, rte.link_cnt);
  EXPECT_EQ(rte.links[raw].mnvr & kMdbRteKindMask, 22);
  uint32_t const y = 2;
  EXPECT_EQ(LinkSequence(rte), sClipped->Links({sClipped->Node(1, y), sClipped->Node(2, y), sClipped->Node(3, y),
                                                sClipped->Node(4, y), sClipped->Node(5, y)}));
  // Outside the area the approach is matched as soon as the street lies within the radius.
  auto outside = Approach(5, 60);
  ASSERT_EQ(Convert(outside), 0u);
  auto const [raw_out, off_out] = RawLead(*mReq.rte);
  EXPECT_TRUE(raw_out == 0 || off_out > 25.0) << raw_out << " " << off_out;
}

TEST_F(TrackMatchClip_t, QueriesInsideTheCachedPolygonReadNoPolygonAgain) {
  std::vector<uint32_t> const path = {sClipped->Node(0, 5), sClipped->Node(1, 5), sClipped->Node(2, 5),
                                      sClipped->Node(3, 5)};
  auto track = sClipped->Walk(path, 150, 3.0, 7);
  ASSERT_EQ(Convert(track), 0u);
  EXPECT_EQ(LinkSequence(*mReq.rte), sClipped->Links(path));
  EXPECT_EQ(mdb_trk_clip_poly_reads(), 1u);
  // Past the polygon's edge every query looks for a polygon of its own.
  std::vector<uint32_t> const east = {sClipped->Node(3, 5), sClipped->Node(4, 5), sClipped->Node(5, 5)};
  auto across = sClipped->Walk(east, 100, 3.0, 8);
  ASSERT_EQ(Convert(across), 0u);
  EXPECT_EQ(LinkSequence(*mReq.rte), sClipped->Links(east));
  EXPECT_GT(mdb_trk_clip_poly_reads(), 10u);
}

// The coverage queries answered without reading where a walk around the points before found
// no background area give the routes of the queries read every time: tracks over the grid with
// the clip area (a snake over every row, in and out of the area and past it, the approaches of
// the tests above, and the snake moved 40 m off the streets in runs), routes compared node for
// node with the hint on and off.
TEST_F(TrackMatchClip_t, CoverageQueriesAnsweredWithoutReadingGiveTheSameRoutes) {
  std::vector<uint32_t> snake;
  for (uint32_t y = 0; y < 8; ++y)
    for (uint32_t k = 0; k < 8; ++k) snake.push_back(sClipped->Node(y % 2 ? 7 - k : k, y));
  std::vector<std::vector<scposn_type>> tracks;
  tracks.push_back(sClipped->Walk(snake, 1200, 5.0, 21));
  auto off = tracks.back();
  for (size_t i = 0; i < off.size(); ++i)
    if ((i / 80) % 3 == 1) off[i] = {(off[i].lat + 40 * 107) & ~63, (off[i].lon - 40 * 107) & ~63};
  tracks.push_back(off);
  tracks.push_back(Approach(1, 300));
  tracks.push_back(Approach(5, 60));
  tracks.push_back(Approach(2, 500));
  uint64_t skips = 0;
  for (size_t t = 0; t < tracks.size(); ++t) {
    SCOPED_TRACE("track " + std::to_string(t));
    mdb_trk_set_clip_hint(false);
    auto const plain = RouteRecord(tracks[t]);
    uint32_t const reads = mdb_trk_clip_poly_reads();
    mdb_trk_set_clip_hint(true);
    EXPECT_EQ(RouteRecord(tracks[t]), plain);
    skips += mdb_trk_clip_hint_skips();
    EXPECT_EQ(mdb_trk_clip_poly_reads() + mdb_trk_clip_hint_skips(), reads);
  }
  EXPECT_GT(skips, 300u);
}

}  // namespace unt_track_match_test
