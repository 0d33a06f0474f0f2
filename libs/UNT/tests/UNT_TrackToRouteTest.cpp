// The track-to-route conversion's pieces: heading bytes of legs and their folded differences,
// the query position of a leg across 180 degrees, off-road stretches simplified so that no
// dropped point lies more than 5 units from the kept polyline (checked in floating point),
// break marks, lack of room, the judging and cleaning of a matched stretch, and the
// conversion's walk over the track with stand-in road searches.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "MDB_TrackToRoute.h"
#include "RTE_CalcRoute.h"
#include "UNT_TrackToRouteTracks.h"

namespace unt_track_to_route_test {

// An output route in a buffer of room for `nodes` route nodes.
class Route_t {
 public:
  explicit Route_t(uint32_t nodes) : mem_((sizeof(MDB_rte_type) + nodes * sizeof(MDB_rte_node_id_type)) / 8 + 1) {
    rte_ = new (mem_.data()) MDB_rte_type{};
    rte_->links = reinterpret_cast<MDB_rte_node_id_type*>(mem_.data() + sizeof(MDB_rte_type) / 8);
    wa_.out_rte = rte_;
    wa_.out_cursor = rte_->links;
    wa_.out_left = nodes * static_cast<uint32_t>(sizeof(MDB_rte_node_id_type));
  }
  trk_wa_t* wa() { return &wa_; }
  MDB_rte_type* rte() { return rte_; }
  MDB_rte_node_id_type& operator[](uint32_t i) { return rte_->links[i]; }
  // A road node on a link with a kind and a length.
  void Road(uint32_t link, uint8_t kind, uint32_t dist, uint32_t map = 1) {
    ASSERT_GE(wa_.out_left, sizeof(MDB_rte_node_id_type));
    MDB_rte_node_id_type n;
    n.map_id = map;
    mdb_rte_set_node_link(&n, link);
    mdb_rte_set_node_node(&n, link + 1000);
    n.mnvr = kind;
    n.dist = dist;
    n.time = dist * 2;
    n.fuel = 1;
    n.corr_time = 3;
    *wa_.out_cursor++ = n;
    wa_.out_left -= sizeof(MDB_rte_node_id_type);
    ++rte_->link_cnt;
    rte_->dist += dist;
    rte_->time += n.time;
  }
  // The header's totals are the sums over the nodes.
  void ExpectTotals() const {
    uint64_t dist = 0, time = 0;
    for (uint32_t i = 0; i < rte_->link_cnt; ++i) dist += rte_->links[i].dist, time += rte_->links[i].time;
    EXPECT_EQ(rte_->dist, dist);
    EXPECT_EQ(rte_->time, time);
  }
  std::vector<scposn_type> Positions() const {
    std::vector<scposn_type> out;
    for (uint32_t i = 0; i < rte_->link_cnt; ++i) out.push_back(rte_->links[i].posn);
    return out;
  }

 private:
  std::vector<uint64_t> mem_;
  MDB_rte_type* rte_;
  trk_wa_t wa_{};
};

// Perpendicular distance in floating point on the coordinates the simplification uses.
double Distance(scposn_type const& s, scposn_type const& e, scposn_type const& x) {
  double const sy = s.lat >> 7, sx = s.lon >> 7;
  double const dy = (e.lat >> 7) - sy, dx = (e.lon >> 7) - sx;
  double const chord = std::hypot(dx, dy);
  if (chord == 0) return 0;  // a chord of no length: nothing deviates from it
  return std::fabs(((x.lon >> 7) - sx) * dy - ((x.lat >> 7) - sy) * dx) / chord;
}

// The bound of a dropped point's distance: an integer deviation of at most 5 is a quotient
// below 6 over a chord rounded to the nearest unit.
double Bound(scposn_type const& s, scposn_type const& e) {
  double const chord = std::hypot((e.lon >> 7) - (s.lon >> 7), (e.lat >> 7) - (s.lat >> 7));
  return chord == 0 ? 0 : 6.0 * (chord + 0.5) / chord;
}

bool operator==(scposn_type const& a, scposn_type const& b) { return a.lat == b.lat && a.lon == b.lon; }

// Checks the kept points against the input: every node is a raw node of the input, in order,
// both ends kept, and every dropped point within 5 units (plus rounding) of its kept chord.
void ExpectSimplified(Route_t& route, std::vector<scposn_type> const& track) {
  auto const kept = route.Positions();
  ASSERT_GE(kept.size(), 2u);
  EXPECT_TRUE(kept.front() == track.front());
  EXPECT_TRUE(kept.back() == track.back());
  std::size_t k = 0;
  std::vector<std::size_t> at;
  for (std::size_t i = 0; i < track.size() && k < kept.size(); ++i)
    if (track[i] == kept[k]) at.push_back(i), ++k;
  ASSERT_EQ(at.size(), kept.size()) << "the kept points are a subsequence of the track";
  for (uint32_t i = 0; i < route.rte()->link_cnt; ++i) {
    EXPECT_EQ(route[i].mnvr, 23);
    EXPECT_EQ(mdb_rte_node_link(route[i]), kMdbRteNoLink);
    EXPECT_EQ(mdb_rte_node_node(route[i]), kMdbRteNoLink);
    EXPECT_EQ(route[i].map_id, 0u);
  }
  for (std::size_t j = 0; j + 1 < at.size(); ++j)
    for (std::size_t i = at[j] + 1; i < at[j + 1]; ++i)
      EXPECT_LT(Distance(track[at[j]], track[at[j + 1]], track[i]), Bound(track[at[j]], track[at[j + 1]]))
          << "point " << i;
}

TEST(TrackToRoute, HeadingBytesOfLegs) {
  constexpr int32_t kOne = 0x7FFFFFFF;
  // Exact on the axes; elsewhere within one step of the geometric heading, as the arc
  // tangent is an approximation.
  struct Case_t {
    int32_t dlon, dlat, cos;
    uint8_t heading;
    int slack;
  } const cases[] = {
      {0, 100000, kOne, 0, 0},        {100000, 0, kOne, 64, 0},       {100000, 100000, kOne, 32, 1},
      {-100000, 100000, kOne, 224, 1}, {100000, -100000, kOne, 96, 1}, {-50000, -86603, kOne, 149, 1},
      // Directions south of east have negative angles, whose half steps round towards east.
      {0, -100000, kOne, 127, 0},     {-100000, 0, kOne, 191, 0},
      // At 60 degrees a degree of longitude is half as long: east 2, north 1 is north-east.
      {200000, 100000, kOne / 2, 32, 1},
  };
  for (auto const& c : cases) {
    int const got = mdb_cmpt_angle(c.dlon, c.dlat, c.cos);
    int const off = std::abs(static_cast<int8_t>(static_cast<uint8_t>(got - c.heading)));
    EXPECT_LE(off, c.slack) << c.dlon << "," << c.dlat << " gives " << got;
  }

  std::vector<scposn_type> const pts = {{0, 0}, {1000, 0}, {2000, 0}, {2000, 1000}};
  int32_t cos = 0;
  EXPECT_EQ(calc_back_angle(pts.data(), 1, 1, &cos), 0);  // from point 0 to point 2
  EXPECT_GT(cos, 0x7FFFFF00);
  EXPECT_EQ(calc_back_angle(pts.data(), 2, 1, &cos), 32);  // from point 1 to point 3: north-east
}

TEST(TrackToRoute, HeadingDifferencesFold) {
  struct Case_t {
    uint8_t a, b, directed, undirected;
  } const cases[] = {
      {0, 0, 0, 0},      {0, 255, 1, 1},   {10, 200, 66, 62}, {0, 128, 128, 0},
      {0, 64, 64, 64},   {0, 200, 56, 56}, {200, 0, 56, 56},  {96, 0, 96, 32},
  };
  for (auto const& c : cases) {
    EXPECT_EQ(mdb_trk_heading_diff(c.a, c.b), c.directed) << int{c.a} << " " << int{c.b};
    EXPECT_EQ(mdb_trk_line_heading_diff(c.a, c.b), c.undirected) << int{c.a} << " " << int{c.b};
  }
}

TEST(TrackToRoute, LegMidpointKeepsBetweenEndsAcrossTheDateLine) {
  struct Case_t {
    scposn_type p, q, mid;
  } const cases[] = {
      {{0x1000, 0x2000}, {0x3000, 0x4000}, {0x2000, 0x3000}},
      {{0x10FF, 0x20FF}, {0x30FF, 0x40FF}, {0x2000, 0x3000}},  // the low eight bits are cleared first
      // Across 180 degrees: +179.99 and -179.99 meet at 180, not at 0.
      {{0, 0x7FFFF000}, {0, static_cast<int32_t>(0x80001000u)}, {0, static_cast<int32_t>(0x80000000u)}},
      // Across 0 degrees, southwards.
      {{0x1000, -0x1000}, {-0x3000, 0x3000}, {-0x1000, 0x1000}},
  };
  for (auto const& c : cases) {
    scposn_type const m = mdb_trk_leg_midpoint(c.p, c.q);
    EXPECT_EQ(m.lat, c.mid.lat);
    EXPECT_EQ(m.lon, c.mid.lon);
  }
}

TEST(TrackToRoute, OffRoadStretchesKeepTheirShape) {
  {
    SCOPED_TRACE("100 collinear points keep their two ends");
    auto const track = unt_track_to_route_tracks::Straight({1 << 24, 1 << 24}, {37 << 8, -53 << 8}, 100);
    Route_t route(200);
    EXPECT_EQ(save_off_road_segments(route.wa(), track.data(), 100), 0u);
    ExpectSimplified(route, track);
    EXPECT_EQ(route.rte()->link_cnt, 2u);
  }
  {
    SCOPED_TRACE("points all at one place give the first and the last");
    std::vector<scposn_type> const track(50, scposn_type{123456 << 8, -654321 << 6});
    Route_t route(200);
    EXPECT_EQ(save_off_road_segments(route.wa(), track.data(), 50), 0u);
    EXPECT_EQ(route.rte()->link_cnt, 2u);
  }
  for (uint32_t seed = 1; seed <= 20; ++seed) {
    SCOPED_TRACE(seed);
    auto const track = unt_track_to_route_tracks::Wander(seed, 300);
    Route_t route(400);
    EXPECT_EQ(save_off_road_segments(route.wa(), track.data(), 300), 0u);
    ExpectSimplified(route, track);
    EXPECT_LT(route.rte()->link_cnt, 300u) << "a wandering track loses points";
    EXPECT_GT(route.rte()->link_cnt, 2u) << "and keeps its bends";
  }
  {
    SCOPED_TRACE("a bend of 6 units stays, one of 5 goes");
    for (int32_t const off : {5, 6}) {
      std::vector<scposn_type> const track = {{0, 0}, {off << 7, 1000 << 7}, {0, 2000 << 7}};
      Route_t route(10);
      save_off_road_segments(route.wa(), track.data(), 3);
      EXPECT_EQ(route.rte()->link_cnt, off == 5 ? 2u : 3u);
    }
  }
}

TEST(TrackToRoute, BreakMarksSplitOffRoadPieces) {
  // A straight line with a break in the middle: the break point is kept once, as the end of
  // one piece and the start of the next.
  auto track = unt_track_to_route_tracks::Straight({1 << 20, 1 << 20}, {1 << 10, 1 << 10}, 21);
  track[10].lat |= kTrkMarkBreak;
  Route_t route(50);
  EXPECT_EQ(save_off_road_segments(route.wa(), track.data(), 21), 0u);
  auto const kept = route.Positions();
  ASSERT_EQ(kept.size(), 3u);
  EXPECT_TRUE(kept[1] == track[10]);
  EXPECT_TRUE(kept[2] == track[20]);

  // Breaks at both ends and twice in a row add nothing.
  track[0].lat |= kTrkMarkBreak;
  track[11].lat |= kTrkMarkBreak;
  track[20].lat |= kTrkMarkBreak;
  Route_t route2(50);
  EXPECT_EQ(save_off_road_segments(route2.wa(), track.data(), 21), 0u);
  EXPECT_EQ(route2.rte()->link_cnt, 4u);
}

TEST(TrackToRoute, OffRoadNodesThatDoNotFitEndThePiece) {
  auto const track = unt_track_to_route_tracks::Wander(7, 200);
  Route_t full(400);
  ASSERT_EQ(save_off_road_segments(full.wa(), track.data(), 200), 0u);
  ASSERT_GT(full.rte()->link_cnt, 3u);
  Route_t room(3);
  EXPECT_EQ(save_off_road_segments(room.wa(), track.data(), 200), 2u);
  EXPECT_EQ(room.rte()->link_cnt, 3u);
  EXPECT_EQ(room.wa()->out_left, 0u);
  for (uint32_t i = 0; i < 3; ++i) EXPECT_TRUE(room[i].posn == full[i].posn);
}

// A route of raw off-road positions (kind 23) spaced `step` semicircles apart northwards,
// followed by a matched stretch.
Route_t WithOffRoad(uint32_t raw, int32_t step) {
  Route_t route(raw + 40);
  std::vector<scposn_type> track;
  for (uint32_t i = 0; i < raw; ++i) track.push_back({static_cast<int32_t>(i) * step, 0});
  // Simplification would merge a straight line; write the raw nodes one by one.
  for (auto const& p : track) build_off_road_segment(route.wa(), &p, 1, true);
  return route;
}

TEST(TrackToRoute, ShortStretchesAfterLongOffRoadAreDiscarded) {
  // 10 raw nodes 1070 semicircles (10 m) apart: 90 m off road.
  struct Case_t {
    char const* name;
    std::vector<std::pair<uint8_t, uint32_t>> nodes;  // kind, metres
    bool via;
    bool discard;
  } const cases[] = {
      {"short stretch", {{22, 0}, {0, 20}, {0, 24}}, false, true},
      {"half the off-road length", {{22, 0}, {0, 20}, {0, 25}}, false, false},
      {"short but through a via point", {{22, 0}, {0, 20}}, true, false},
      {"short but with a manoeuvre", {{22, 0}, {7, 20}}, false, false},
      {"three U-turns in a row", {{22, 0}, {4, 100}, {4, 100}, {4, 100}}, true, true},
      {"two U-turns, eighth of the off-road length", {{22, 0}, {4, 5}, {4, 5}, {7, 1}}, true, true},
      {"two U-turns, long enough", {{22, 0}, {4, 6}, {4, 6}, {7, 0}}, true, false},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.name);
    Route_t route = WithOffRoad(10, 1070);
    EXPECT_EQ(mdb_trk_off_road_length(route.rte(), 10), 90u);
    for (std::size_t i = 0; i < c.nodes.size(); ++i) route.Road(static_cast<uint32_t>(i), c.nodes[i].first, c.nodes[i].second);
    EXPECT_EQ(mdb_trk_discard_stretch(route.rte(), 10, c.via), c.discard);
  }
  // Only the raw nodes directly before the stretch count.
  Route_t route = WithOffRoad(10, 1070);
  route.Road(1, 0, 5);
  build_off_road_segment(route.wa(), &route[0].posn, 1, true);
  route.Road(2, 22, 0);
  route.Road(3, 0, 7);
  EXPECT_EQ(mdb_trk_off_road_length(route.rte(), 12), 0u);
  EXPECT_FALSE(mdb_trk_discard_stretch(route.rte(), 12, false));

  // A dropped stretch gives its room back.
  uint32_t const left = route.wa()->out_left;
  mdb_trk_drop_stretch(route.wa(), 11);
  EXPECT_EQ(route.rte()->link_cnt, 11u);
  EXPECT_EQ(route.rte()->dist, 5u);
  EXPECT_EQ(route.rte()->time, 10u) << "the dropped nodes' time leaves the total";
  route.ExpectTotals();
  EXPECT_EQ(route.wa()->out_left, left + 3 * 48);
}

// A stretch of road nodes (link, kind, metres) after cleaning.
struct Node_t {
  uint32_t link;
  uint8_t kind;
  uint32_t dist;
};
std::unique_ptr<Route_t> Cleaned(std::vector<Node_t> const& nodes) {
  auto route = std::make_unique<Route_t>(10);
  for (Node_t const& n : nodes) route->Road(n.link, n.kind, n.dist);
  mdb_trk_clean_stretch(route->wa(), 0);
  route->ExpectTotals();
  return route;
}

TEST(TrackToRoute, CleaningFoldsShortUTurnsAndMergesNodesOnOneLink) {
  {
    SCOPED_TRACE("out and back over 9 metres");
    auto const route = Cleaned({{1, 22, 0}, {2, 7, 9}, {2, 4, 9}, {3, 7, 40}});
    // The detour's nodes lose kinds and lengths; the U-turn on link 2 merges into link 2.
    ASSERT_EQ(route->rte()->link_cnt, 3u);
    EXPECT_EQ(mdb_rte_node_link((*route)[1]), 2u);
    EXPECT_EQ((*route)[1].dist, 0u);
    EXPECT_EQ((*route)[1].mnvr, 0);
    EXPECT_EQ((*route)[2].mnvr, 0);
    EXPECT_EQ((*route)[2].dist, 40u);
    EXPECT_EQ(route->rte()->dist, 40u);
  }
  {
    SCOPED_TRACE("the same over 10 metres stays");
    auto const route = Cleaned({{1, 22, 0}, {2, 7, 10}, {2, 4, 10}, {3, 7, 40}});
    EXPECT_EQ(route->rte()->link_cnt, 4u);
    EXPECT_EQ(route->rte()->dist, 60u);
  }
  {
    SCOPED_TRACE("two U-turns in a row cancel");
    auto const route = Cleaned({{1, 22, 0}, {1, 4, 8}, {1, 4, 30}, {2, 7, 40}});
    ASSERT_EQ(route->rte()->link_cnt, 2u);
    EXPECT_EQ((*route)[0].mnvr, 22);
    EXPECT_EQ(route->rte()->dist, 40u);
  }
  {
    SCOPED_TRACE("road nodes on one link become one holding the sums");
    Route_t route(10);
    route.Road(1, 22, 0);
    route.Road(2, 0, 10);
    route.Road(2, 0, 15);
    route.Road(2, 0, 20, 9);  // another map
    route.Road(2, 7, 5);      // a manoeuvre of its own
    route.Road(2, 0, 1);
    uint32_t const left = route.wa()->out_left;
    mdb_trk_clean_stretch(route.wa(), 0);
    ASSERT_EQ(route.rte()->link_cnt, 4u);
    EXPECT_EQ(route[1].dist, 25u);
    EXPECT_EQ(route[1].time, 50u);
    EXPECT_EQ(route[1].fuel, 1u) << "the third value is not added";
    EXPECT_EQ(route[1].corr_time, 6u);
    EXPECT_EQ(route[2].map_id, 9u);
    EXPECT_EQ(route[3].dist, 6u);
    EXPECT_EQ(route.rte()->dist, 51u);
    route.ExpectTotals();
    EXPECT_EQ(route.wa()->out_left, left + 2 * 48);
    EXPECT_EQ(route.wa()->out_cursor, route.rte()->links + 4);
  }
}

// A conversion's request: a buffer, the map enumeration offering `maps` maps that cover the
// world, and a progress callback that stops after `stop_after` calls.
struct Request_t {
  explicit Request_t(std::size_t bytes, uint32_t maps = 1) : buf(bytes / 8 + 1), maps(maps) {
    MDB_init_rte_srch_wa(&search);
    search.buf = buf.data();
    search.buf_size = bytes;
    search.start_radius = 50;
    search.map_enum_cb = &Request_t::Maps;
    search.map_enum_ud = this;
  }
  static uint8_t Maps(uint8_t first, MDB_rte_map_info_type* info, MDB_bbox_type const*, MDB_bbox_type const*,
                      MDB_rte_cfg_type const*, void* ud) {
    auto* const self = static_cast<Request_t*>(ud);
    if (first) self->next = 0;
    if (self->next >= self->maps) return 1;
    info->map_id = 100 + self->next++;
    info->map_flags = 1u << 14;
    info->bbox = {0x3FFFFFFF, 0x7FFFFFFF, -0x3FFFFFFF, -0x7FFFFFFF};
    return 0;
  }
  static uint8_t Progress(uint8_t event, uint32_t, uint32_t, uint8_t percent, void* ud) {
    auto* const self = static_cast<Request_t*>(ud);
    self->events.push_back({event, percent});
    return self->events.size() < self->stop_after;
  }
  std::vector<uint64_t> buf;
  MDB_rte_srch_wa_type search;
  uint32_t maps;
  uint32_t next = 0;
  std::size_t stop_after = 1u << 30;
  std::vector<std::pair<uint8_t, uint8_t>> events;
};

TEST(TrackToRoute, ConversionEndsAndErrors) {
  std::vector<scposn_type> track = unt_track_to_route_tracks::Wander(3, 40);
  {
    SCOPED_TRACE("one point");
    Request_t req(1 << 16);
    EXPECT_EQ(MDB_trk_2_arte_opt(&req.search, track.data(), 1, nullptr), 1u);
    EXPECT_EQ(MDB_trk_2_arte_opt(&req.search, track.data(), 1 | kTrkCountScale25, nullptr), 1u);
  }
  {
    SCOPED_TRACE("no room for the work areas");
    Request_t req(sizeof(trk_wa_t) + sizeof(MDB_rte_type) - 8);
    EXPECT_EQ(MDB_trk_2_arte_opt(&req.search, track.data(), 40, nullptr), 2u);
  }
  {
    SCOPED_TRACE("room for the work areas, not for one map record");
    Request_t req(sizeof(trk_wa_t) + sizeof(MDB_rte_type) + sizeof(MDB_rte_map_info_type) - 8);
    EXPECT_EQ(MDB_trk_2_arte_opt(&req.search, track.data(), 40, nullptr), 2u);
  }
  {
    SCOPED_TRACE("no map");
    Request_t req(1 << 16, 0);
    EXPECT_EQ(MDB_trk_2_arte_opt(&req.search, track.data(), 40, nullptr), 3u);
  }
  {
    SCOPED_TRACE("a stop at the first point");
    MDB_trk_2_arte_steps_type steps;
    steps.search_map = [](MDB_rte_map_info_type const*, scposn_type const*, uint8_t, uint32_t, uint32_t*, void*) {
      return 0u;
    };
    Request_t req(1 << 16);
    req.search.progress_cb = &Request_t::Progress;
    req.search.progress_ud = &req;
    req.stop_after = 1;
    EXPECT_EQ(mdb_trk_2_arte_run(&req.search, track.data(), 40, nullptr, &steps), 1u);
    ASSERT_EQ(req.events.size(), 1u);
    EXPECT_EQ(req.events[0].first, 7);
    EXPECT_EQ(req.events[0].second, 0);
  }
  {
    SCOPED_TRACE("points all at one place never form a leg");
    std::vector<scposn_type> same(30, scposn_type{0x12345600, 0x01234500});
    for (std::size_t i = 0; i < same.size(); ++i) same[i].lon |= static_cast<int32_t>(i * 7 % 256);
    Request_t req(1 << 16, 0);  // no map: the search for a road is never reached
    ASSERT_EQ(MDB_trk_2_arte_opt(&req.search, same.data(), 30, nullptr), 0u);
    ASSERT_EQ(static_cast<void*>(req.search.rte), req.buf.data());
    MDB_rte_type const& rte = *req.search.rte;
    ASSERT_EQ(rte.link_cnt, 2u);
    EXPECT_EQ(reinterpret_cast<uint8_t*>(rte.links), reinterpret_cast<uint8_t*>(req.buf.data()) + sizeof(MDB_rte_type));
    EXPECT_TRUE(rte.links[0].posn == same.front());
    EXPECT_TRUE(rte.links[1].posn == same.back());
    EXPECT_EQ(rte.links[1].mnvr, 23);
    EXPECT_EQ(req.search.rte_size, sizeof(MDB_rte_type) + 2 * sizeof(MDB_rte_node_id_type));
  }
  {
    SCOPED_TRACE("maps that cannot be opened are passed over: raw positions only");
    Request_t req(1 << 16);
    ASSERT_EQ(MDB_trk_2_arte_opt(&req.search, track.data(), 40, nullptr), 0u);
    ASSERT_GE(req.search.rte->link_cnt, 2u);
    for (uint32_t i = 0; i < req.search.rte->link_cnt; ++i) EXPECT_EQ(req.search.rte->links[i].mnvr, 23);
  }
}

TEST(TrackToRoute, MapsOfOneRankAreSearchedInTheOrderOffered) {
  // Tiles of one product rank alike: they are searched as the map callback offers them, wherever
  // the records lie (here in room on the stack, above the sort's own temporaries).
  Request_t req(1 << 16, 5);
  // Map 103 of a higher priority goes first, base map 101 last.
  req.search.map_enum_cb = [](uint8_t first, MDB_rte_map_info_type* info, MDB_bbox_type const* a,
                              MDB_bbox_type const* b, MDB_rte_cfg_type const* cfg, void* ud) -> uint8_t {
    if (Request_t::Maps(first, info, a, b, cfg, ud) != 0) return 1;
    if (info->map_id == 103) info->priority = 5;
    if (info->map_id == 101) info->is_base = 1;
    return 0;
  };
  MDB_trk_2_arte_steps_type steps;
  std::vector<uint32_t> order;
  steps.ud = &order;
  steps.search_map = [](MDB_rte_map_info_type const* map, scposn_type const*, uint8_t, uint32_t, uint32_t*, void* ud) {
    static_cast<std::vector<uint32_t>*>(ud)->push_back(map->map_id);
    return 0u;
  };
  alignas(8) uint8_t room[6 * sizeof(MDB_rte_map_info_type)];
  uint32_t found = 0;
  ASSERT_EQ(find_nrst_road_alternatives(&req.search, &steps, room, sizeof room, scposn_type{0, 0}, 0, 0, &found), 0u);
  EXPECT_EQ(order, (std::vector<uint32_t>{103, 100, 102, 104, 101}));
}

// A stand-in road: points 100 to 149 of the track lie on it; the stand-in search finds one
// alternative at a position of those points, and the stand-in stretch writes a start node and
// one road node per matched point up to the road's end.
struct Road_t {
  std::vector<scposn_type> track;
  std::vector<uint32_t> searched;  // the track indices of the searches
  uint32_t follows = 0;
  static unsigned Search(MDB_rte_map_info_type const* map, scposn_type const*, uint8_t, uint32_t index,
                         uint32_t* found, void* ud) {
    auto* const self = static_cast<Road_t*>(ud);
    EXPECT_EQ(map->map_id, 100u);
    self->searched.push_back(index);
    if (index >= 100 && index < 150) ++*found;
    return 0;
  }
  static unsigned Follow(trk_wa_t* wa, scposn_type const* points, uint32_t, uint32_t index, uint32_t* last, uint8_t*,
                         void* ud) {
    auto* const self = static_cast<Road_t*>(ud);
    ++self->follows;
    for (uint32_t i = index; i < 150; ++i) {
      if (wa->out_left < sizeof(MDB_rte_node_id_type)) return 2;
      MDB_rte_node_id_type n;
      n.map_id = 100;
      mdb_rte_set_node_link(&n, 7);
      n.mnvr = i == index ? 22 : 0;
      n.dist = 10;
      n.posn = points[i];
      *wa->out_cursor++ = n;
      wa->out_left -= sizeof(MDB_rte_node_id_type);
      ++wa->out_rte->link_cnt;
      wa->out_rte->dist += 10;
    }
    *last = 149;
    return 0;
  }
};

TEST(TrackToRoute, OffRoadThenRoadThenOffRoad) {
  Road_t road;
  // Successive points at least 1024 semicircles apart, so that every leg is searched.
  for (scposn_type const& p : unt_track_to_route_tracks::Wander(11, 600)) {
    if (!road.track.empty() && std::abs(p.lat - road.track.back().lat) < 1024 &&
        std::abs(p.lon - road.track.back().lon) < 1024)
      continue;
    if (road.track.size() < 200) road.track.push_back(p);
  }
  ASSERT_EQ(road.track.size(), 200u);
  MDB_trk_2_arte_steps_type steps;
  steps.search_map = &Road_t::Search;
  steps.follow = &Road_t::Follow;
  steps.ud = &road;
  Request_t req(1 << 20);
  req.search.progress_cb = &Request_t::Progress;
  req.search.progress_ud = &req;
  ASSERT_EQ(mdb_trk_2_arte_run(&req.search, road.track.data(), 200 | kTrkCountScale25, nullptr, &steps), 0u);
  EXPECT_EQ(road.follows, 1u);
  MDB_rte_type const& rte = *req.search.rte;
  // Raw nodes up to point 99, the stretch from 100 to 149, raw nodes from 150 to 199.
  uint32_t at = 0;
  std::vector<scposn_type> before, after;
  while (at < rte.link_cnt && rte.links[at].mnvr == 23) before.push_back(rte.links[at++].posn);
  ASSERT_LT(at, rte.link_cnt);
  EXPECT_EQ(rte.links[at].mnvr, 22);
  EXPECT_TRUE(rte.links[at].posn == road.track[100]);
  at += 50;
  EXPECT_EQ(rte.dist, 500u);
  while (at < rte.link_cnt && rte.links[at].mnvr == 23) after.push_back(rte.links[at++].posn);
  EXPECT_EQ(at, rte.link_cnt);
  ASSERT_GE(before.size(), 2u);
  EXPECT_TRUE(before.front() == road.track[0]);
  EXPECT_TRUE(before.back() == road.track[99]);
  EXPECT_LT(before.size(), 100u);
  ASSERT_GE(after.size(), 2u);
  EXPECT_TRUE(after.front() == road.track[150]);
  EXPECT_TRUE(after.back() == road.track[199]);
  // Searches at every point off the road, none along the followed stretch.
  std::vector<uint32_t> expected;
  for (uint32_t i = 0; i <= 100; ++i) expected.push_back(i);
  for (uint32_t i = 150; i < 199; ++i) expected.push_back(i);
  EXPECT_EQ(road.searched, expected);
  // Progress on a scale of 25, never falling.
  ASSERT_FALSE(req.events.empty());
  for (std::size_t k = 1; k < req.events.size(); ++k) EXPECT_GE(req.events[k].second, req.events[k - 1].second);
  EXPECT_EQ(req.events.back().second, 198 * 25 / 200);
}

}  // namespace unt_track_to_route_test
