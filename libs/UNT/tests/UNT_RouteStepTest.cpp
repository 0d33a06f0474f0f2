// The costs and choices of one search step: the avoidance costs of a link (levels, group
// changes, toll, avoided sections and areas, dynamic cost), the straight-on continuation at a
// node and the walk along a road.
#include <gtest/gtest.h>

#include <map>
#include <tuple>
#include <utility>
#include <vector>

#include "MDB_Frame.h"
#include "MDB_NodeAdjacency.h"
#include "MDB_StraightAdj.h"
#include "RTE_Avoidance.h"
#include "UNT_RouteWorkArea.h"

namespace {

// A level-only configuration: no link-type, marked-link or toll extras.
struct Costs_t {
  Costs_t() {
    unt_route_work_area::Fill(&wa, &cfg);
    for (uint8_t& l : cfg.link_type_level) l = 0;
    cfg.marked_link_factor = 0;
    cfg.toll_factor = 0;
    cfg.unpaved_factor = 0;
    cfg.cost_model = 1;
    wa.avoid_avg_lvl = rte_avoid_average_level(&cfg);
  }
  RTE_wa_type wa;
  MDB_rte_cfg_type cfg;
};

TEST(RteAvoidance, RoadClassGroupLevels) {
  struct Case_t {
    uint8_t level;
    uint32_t extra;
  };
  uint32_t const a = 800;
  for (Case_t const c : {Case_t{128, 2 * a}, Case_t{129, a + a / 8}, Case_t{255, 9 * a}, Case_t{0, 0}, Case_t{64, a}}) {
    Costs_t t;
    t.cfg.road_class_avoid[2] = c.level;
    MDB_adj_node_info_type adj;
    EXPECT_EQ(RTE_get_avoidance_cost(&t.wa, 1, nullptr, &adj, a, 2, 2, 0, 0, nullptr, nullptr), c.extra)
        << int{c.level};
  }
}

TEST(RteAvoidance, GroupChangeTollAndLinkType) {
  Costs_t t;
  t.cfg.road_class_avoid[3] = 255;
  MDB_adj_node_info_type adj;
  uint32_t const a = 1000;
  // Leaving group 0 into group 3: ((127 x 120) + 120) >> 8 = 60 on top, independent of a; the
  // reverse search counts the change the other way round.
  EXPECT_EQ(RTE_get_avoidance_cost(&t.wa, 1, nullptr, &adj, a, 0, 3, 0, 0, nullptr, nullptr), 2 * a + 60);
  EXPECT_EQ(RTE_get_avoidance_cost(&t.wa, 1, nullptr, &adj, a, 0, 3, 1, 0, nullptr, nullptr), 2 * a);
  EXPECT_EQ(RTE_get_avoidance_cost(&t.wa, 1, nullptr, &adj, a, 3, 0, 1, 0, nullptr, nullptr), 9 * a + 60);
  // A toll link with toll factor 2 adds a; the avoid list's no-toll mark waives it.
  t.cfg.toll_factor = 2;
  adj.adj_flags = 1u << 27;
  EXPECT_EQ(RTE_get_avoidance_cost(&t.wa, 1, nullptr, &adj, a, 0, 0, 0, 0, nullptr, nullptr), 3 * a);
  t.cfg.avoid_list_on = 1;
  EXPECT_EQ(RTE_get_avoidance_cost(&t.wa, 1, nullptr, &adj, a, 0, 0, 0, 1, nullptr, nullptr), 2 * a);
  // Link type 5 (attribute bits 10-14) at level 255.
  adj.adj_flags = 0;
  adj.adj_class = 5 << 2;
  t.cfg.link_type_level[5] = 255;
  EXPECT_EQ(RTE_get_avoidance_cost(&t.wa, 1, nullptr, &adj, a, 0, 0, 0, 0, nullptr, nullptr), 2 * a + 9 * a);
}

// A link 1 with nodes 10, 11, 12, 13 at line-point indexes 0, 3, 5, 9 (node 14 at 7), along
// the equator from lon 0 eastwards; node n sits at lon (n - 10) x 0x10000.
struct Graph_t {
  static scposn_type Pos(uint32_t node) { return {0, static_cast<int32_t>((node - 10) * 0x10000)}; }
  std::map<uint32_t, uint16_t> idx{{10, 0}, {11, 3}, {12, 5}, {13, 9}, {14, 7}};
  int idx_reads = 0, posn_reads = 0, geometry_reads = 0;
  // The link's real line between two positions: a detour north when bow is set.
  int32_t bow = 0;

  static unsigned Idx(void* ctx, MDB_rte_nod_wa_type*, uint32_t link, uint32_t node, uint16_t* out) {
    auto* g = static_cast<Graph_t*>(ctx);
    ++g->idx_reads;
    auto const it = g->idx.find(node);
    if (link != 1 || it == g->idx.end()) return 3;
    *out = it->second;
    return 0;
  }
  static unsigned Posn(void* ctx, MDB_rte_nod_wa_type*, uint32_t node, scposn_type* out) {
    ++static_cast<Graph_t*>(ctx)->posn_reads;
    *out = Pos(node);
    return 0;
  }
  static unsigned Sublink(void* ctx, MDB_rte_nod_wa_type*, uint32_t, scposn_type const* from, scposn_type const* to,
                          scposn_type* pts, uint16_t, uint16_t* cnt) {
    auto* g = static_cast<Graph_t*>(ctx);
    ++g->geometry_reads;
    pts[0] = *from;
    pts[1] = {from->lat + g->bow, from->lon};
    pts[2] = {to->lat + g->bow, to->lon};
    pts[3] = *to;
    *cnt = 4;
    return 0;
  }
  RTE_avoid_readers_type Readers() { return {&Idx, &Posn, nullptr, &Sublink, this}; }
};

struct Avoid_t : Costs_t {
  Avoid_t() {
    nod.map_id = 7;
    rd = g.Readers();
    wa.avoid_rd = &rd;
  }
  // The traversal from node `from` to node `to` over link 1.
  uint32_t Traverse(uint32_t from, uint32_t to) {
    MDB_adj_node_info_type adj;
    adj.adj_node = to;
    adj.adj_link = 1;
    scposn_type const p = Graph_t::Pos(from), q = Graph_t::Pos(to);
    return rte_get_avoid_cost(&wa, &nod, from, &adj, &p, &q, 1);
  }
  Graph_t g;
  RTE_avoid_readers_type rd;
  MDB_rte_nod_wa_type nod;
};

TEST(RteAvoidance, AvoidedSectionOverlap) {
  Avoid_t t;
  RTE_avoid_seg_type seg{7, 1, 11, 14, 500, 0, 0xFFFF, 0xFFFF};  // indexes 3 and 7
  t.cfg.avoid_seg_list = &seg;
  t.cfg.avoid_seg_cnt = 1;
  EXPECT_EQ(t.Traverse(12, 13), 500u);  // 5 to 9 overlaps 3-7
  EXPECT_EQ(seg.seg_idx_a, 3);          // stored back on first use
  EXPECT_EQ(seg.seg_idx_b, 7);
  EXPECT_EQ(t.Traverse(14, 13), 0u);  // 7 to 9 only touches it
  EXPECT_EQ(t.Traverse(13, 12), 500u);
  // Another map or another link: not this section.
  seg.seg_map_id = 8;
  EXPECT_EQ(t.Traverse(12, 13), 0u);
}

TEST(RteAvoidance, AvoidedAreaBoxes) {
  Avoid_t t;
  t.cfg.avoid_area_cost = 900;
  t.cfg.avoid_area_cnt = 1;
  // Far north of the link: even the widened box misses the straight segment, no reads.
  MDB_bbox_type far_box{0x80000, 0x28000, 0x70000, 0x18000};
  t.cfg.avoid_areas = &far_box;
  EXPECT_EQ(t.Traverse(10, 13), 0u);
  EXPECT_EQ(t.g.posn_reads + t.g.geometry_reads, 0);
  // Just north of the straight line, within the widening: the real line decides.
  MDB_bbox_type near_box{0x3000, 0x28000, 0x1000, 0x18000};
  t.cfg.avoid_areas = &near_box;
  EXPECT_EQ(t.Traverse(10, 13), 0u);
  EXPECT_EQ(t.g.geometry_reads, 1);
  t.g.bow = 0x2000;
  EXPECT_EQ(t.Traverse(10, 13), 900u);
  // The start inside the box is a hit at once; a prohibiting cost prohibits.
  MDB_bbox_type start_box{0x100, 0x100, -0x100, -0x100};
  t.cfg.avoid_areas = &start_box;
  t.cfg.avoid_area_cost = RTE_COST_PROHIBITED;
  EXPECT_EQ(t.Traverse(10, 13), RTE_COST_PROHIBITED);
}

// The second box is crossed by the link while the start lies outside it, after the first box
// made the search read the far end's exact position: it counts all the same.
TEST(RteAvoidance, LaterBoxTestedAgainstTheSegment) {
  Avoid_t t;
  t.cfg.avoid_area_cost = 900;
  MDB_bbox_type boxes[2] = {
      {0x3000, 0x28000, 0x1000, 0x18000},   // near the line, missed by its real course
      {0x1000, 0x12000, -0x1000, 0x8000},  // across the line
  };
  t.cfg.avoid_areas = boxes;
  t.cfg.avoid_area_cnt = 2;
  EXPECT_EQ(t.Traverse(10, 13), 900u);
  EXPECT_EQ(t.g.posn_reads, 1);  // the far end is read once
}

TEST(RteAvoidance, DynamicCostCallback) {
  Avoid_t t;
  t.cfg.dyn_cost_on = 1;
  t.cfg.dyn_cost_default = 40;
  struct Seen_t {
    uint32_t answer;
    RTE_dyn_cost_rec_type rec;
    int calls;
  } seen{RTE_COST_PROHIBITED, {}, 0};
  t.wa.dyn_cost_user = &seen;
  t.wa.dyn_cost_fn = [](RTE_dyn_cost_rec_type const* rec, void* user) {
    auto* s = static_cast<Seen_t*>(user);
    s->rec = *rec;
    ++s->calls;
    return s->answer;
  };
  // No answer: the configured default stands (time model: as is).
  EXPECT_EQ(t.Traverse(12, 13), 40u);
  EXPECT_EQ(seen.rec.idx_from, 5);
  EXPECT_EQ(seen.rec.idx_to, 9);
  EXPECT_EQ(seen.rec.node_from, 12u);
  seen.answer = 16;
  EXPECT_EQ(t.Traverse(12, 13), 16u);
  // Distance model: (answer + 7) / 8, then times time_to_distance.
  t.cfg.cost_model = 0;
  EXPECT_EQ(t.Traverse(12, 13), ((16u + 7) / 8) * t.cfg.time_to_distance);
  // An answer just short of all ones stays a near-prohibitive cost, not a free link.
  seen.answer = 0xFFFFFFFEu;
  EXPECT_EQ(t.Traverse(12, 13), 0xFFFFFFFEu);
  uint8_t const ttd = t.cfg.time_to_distance;
  seen.answer = 0xFFFFFFF9u;
  t.cfg.time_to_distance = 1;
  EXPECT_EQ(t.Traverse(12, 13), 0x20000000u);
  t.cfg.time_to_distance = ttd;
  // Both unanswered: prohibited. With a second callback set the time model leaves it alone.
  seen.answer = RTE_COST_PROHIBITED;
  t.cfg.dyn_cost_default = RTE_COST_PROHIBITED;
  EXPECT_EQ(t.Traverse(12, 13), RTE_COST_PROHIBITED);
  t.cfg.cost_model = 1;
  t.wa.dyn_cost_fn2 = t.wa.dyn_cost_fn;
  int const calls = seen.calls;
  EXPECT_EQ(t.Traverse(12, 13), 0u);
  EXPECT_EQ(seen.calls, calls);
}

TEST(RteAvoidance, NodeIndicesOfAnEndThatIsNoNode) {
  Avoid_t t;
  uint16_t ia, ib;
  get_node_indices(&t.wa, &t.nod, 1, 0xFFFFFFFF, 12, &ia, &ib);
  EXPECT_EQ(std::make_pair(ia, ib), std::make_pair(uint16_t{4}, uint16_t{6}));
  get_node_indices(&t.wa, &t.nod, 1, 10, 0xFFFFFFFF, &ia, &ib);
  EXPECT_EQ(std::make_pair(ia, ib), std::make_pair(uint16_t{0}, uint16_t{1}));
  get_node_indices(&t.wa, &t.nod, 1, 99, 12, &ia, &ib);
  EXPECT_EQ(std::make_pair(ia, ib), std::make_pair(uint16_t{0xFFFF}, uint16_t{5}));
}

TEST(RteAvoidance, SegmentCrossesBox) {
  MDB_bbox_type const box{10, 10, -10, -10};
  struct Case_t {
    scposn_type p, q;
    int cross;
    uint8_t inside;
  };
  for (Case_t const& c : {Case_t{{0, 0}, {50, 50}, 1, 1}, Case_t{{-50, 0}, {50, 0}, 1, 0},
                          Case_t{{20, -50}, {20, 50}, 0, 0}, Case_t{{10, -50}, {10, 50}, 1, 0},
                          Case_t{{30, 0}, {0, 30}, 0, 0}, Case_t{{15, 0}, {0, 15}, 1, 0}}) {
    uint8_t inside = 0;
    EXPECT_EQ(does_seg_cross_box(&c.p, &c.q, &box, &inside), c.cross) << c.p.lat << "," << c.p.lon;
    EXPECT_EQ(inside, c.inside);
  }
}

// Adjacencies of one node: the arriving one first.
MDB_adj_node_info_type Adj(uint32_t node, uint32_t link, uint8_t heading, uint8_t cls = 2, uint32_t dist_m = 100) {
  MDB_adj_node_info_type a;
  a.adj_node = node;
  a.adj_link = link;
  a.heading = heading;
  a.adj_flags = uint32_t{cls} << 28;
  a.dist_m = dist_m;
  return a;
}

// Routing kinds by link id.
struct Kinds_t {
  std::map<uint32_t, uint8_t> kind;
  static unsigned Read(void* ctx, MDB_work_area_tag_type*, MDB_ulnk_hdr_type*, uint32_t link, uint8_t* out) {
    auto const& k = static_cast<Kinds_t*>(ctx)->kind;
    auto const it = k.find(link);
    *out = it == k.end() ? 0 : it->second;
    return 0;
  }
  MDB_lnk_kind_reader_type Reader() { return {&Read, this}; }
};

TEST(MdbStraightAdj, Continuations) {
  // The arriving adjacency points back along the arriving road (heading 0x80: it came from the
  // south, going north, so straight on is heading 0).
  struct Case_t {
    char const* what;
    std::vector<MDB_adj_node_info_type> adjs;
    std::map<uint32_t, uint8_t> kinds;
    uint8_t expect;  // index, or the count for none
  };
  std::vector<Case_t> const cases = {
      {"two adjacencies: the other at any deviation", {Adj(1, 1, 0x80), Adj(2, 2, 100)}, {}, 1},
      {"two, the other of kind 3", {Adj(1, 1, 0x80), Adj(2, 2, 100)}, {{2, 3}}, 2},
      {"two, both of kind 3", {Adj(1, 1, 0x80), Adj(2, 2, 100)}, {{1, 3}, {2, 3}}, 1},
      {"deviations 10 and 20 of equal class", {Adj(1, 1, 0x80), Adj(2, 2, 10), Adj(3, 3, 20)}, {}, 3},
      {"deviations 10 and 20, the first on the arriving link", {Adj(1, 1, 0x80), Adj(2, 1, 10), Adj(3, 3, 20)}, {}, 3},
      {"the same link, a rival of lower class", {Adj(1, 1, 0x80), Adj(2, 1, 10), Adj(3, 3, 20, 1)}, {}, 1},
      {"another link, a rival of lower class", {Adj(1, 1, 0x80), Adj(2, 2, 10), Adj(3, 3, 20, 1)}, {}, 3},
      {"deviation 10 and a side road at 64", {Adj(1, 1, 0x80), Adj(2, 2, 10), Adj(3, 3, 64)}, {}, 1},
      {"three, the only one beyond 32", {Adj(1, 1, 0x80), Adj(2, 2, 40), Adj(3, 3, 192)}, {}, 3},
      {"the same link wins over a straighter one", {Adj(1, 1, 0x80), Adj(2, 2, 4), Adj(3, 1, 20, 1)}, {}, 2},
  };
  for (Case_t const& c : cases) {
    Kinds_t k{c.kinds};
    MDB_lnk_kind_reader_type const rd = k.Reader();
    uint8_t out = 99;
    uint8_t const n = static_cast<uint8_t>(c.adjs.size());
    uint8_t const found = MDB_find_straight_adj(nullptr, c.adjs.data(), n, nullptr, 0, &out, 0, &rd);
    EXPECT_EQ(out, c.expect) << c.what;
    EXPECT_EQ(found, c.expect != n ? 1 : 0) << c.what;
  }
}

TEST(MdbStraightAdj, UnusableAndUnknownAdjacencies) {
  std::vector<MDB_adj_node_info_type> adjs = {Adj(1, 1, 0x80), Adj(0xFFFFFFFF, 0xFFFFFFFF, 0), Adj(3, 3, 20)};
  uint8_t out;
  EXPECT_EQ(MDB_find_straight_adj(nullptr, adjs.data(), 3, nullptr, 0, &out, 0, nullptr), 1);
  EXPECT_EQ(out, 2);
  // An unknown node admitted: a stub straight ahead and the link at 20 make it ambiguous.
  EXPECT_EQ(MDB_find_straight_adj(nullptr, adjs.data(), 3, nullptr, 0, &out, 1, nullptr), 0);
  // One-way against the travel: not usable forwards, usable in the reverse search.
  adjs[1] = Adj(2, 1, 0);
  adjs[1].adj_flags |= kMdbAdjOneWayAgainst;
  adjs[2].heading = 40;
  EXPECT_EQ(MDB_find_straight_adj(nullptr, adjs.data(), 3, nullptr, 0, &out, 0, nullptr), 0);
  EXPECT_EQ(out, 3);
  EXPECT_EQ(MDB_find_straight_adj_bidirectional(nullptr, adjs.data(), 3, nullptr, 0, &out, 0, 32, 1, nullptr), 1);
  EXPECT_EQ(out, 1);
}

TEST(MdbStraightAdj, MapTransition) {
  std::vector<MDB_adj_node_info_type> adjs = {Adj(1, 1, 0x80, 3), Adj(2, 2, 8, 3), Adj(3, 3, 30, 1)};
  Kinds_t k;
  MDB_lnk_kind_reader_type const rd = k.Reader();
  uint8_t out;
  // Heading 0: adjacency 1 at 8; the one at 30 is of a lower class and tolerated.
  EXPECT_EQ(MDB_map_transition_best_match_adj_ex(nullptr, adjs.data(), 3, nullptr, 0, 0, 3, 0, &out, &rd), 1);
  EXPECT_EQ(out, 1);
  adjs[2].adj_flags = 3u << 28;
  EXPECT_EQ(MDB_map_transition_best_match_adj_ex(nullptr, adjs.data(), 3, nullptr, 0, 0, 3, 0, &out, &rd), 0);
  EXPECT_EQ(out, 3);
  // A kind-3 rival does not count against a link that is not of kind 3.
  k.kind[3] = 3;
  EXPECT_EQ(MDB_map_transition_best_match_adj_ex(nullptr, adjs.data(), 3, nullptr, 0, 0, 3, 0, &out, &rd), 1);
  EXPECT_EQ(out, 1);
}

// A road 0 - 1 - 2 - 3 - 4 running north: link n joins node n and node n + 1 with length
// len[n]; the start lies on link 0 with 50 m to node 1.
struct Road_t {
  std::vector<uint32_t> len;
  int adj_reads = 0;
  static unsigned Place(void*, MDB_work_area_tag_type*, scposn_type const*, MDB_uline_type*, uint16_t,
                        MDB_road_place_type* out) {
    *out = {0, 1, 0, 50 * 107, 10 * 107, 1, 0};
    return 0;
  }
  static unsigned Adjs(void* ctx, MDB_work_area_tag_type*, uint32_t node, MDB_adj_node_info_type* out, uint8_t,
                       uint8_t* cnt) {
    auto* r = static_cast<Road_t*>(ctx);
    ++r->adj_reads;
    *cnt = 0;
    if (node > 0) out[(*cnt)++] = Adj(node - 1, node - 1, 0x80, 2, r->len[node - 1]);
    if (node < r->len.size()) out[(*cnt)++] = Adj(node + 1, node, 0, 2, r->len[node]);
    out[(*cnt)++] = Adj(100 + node, 100 + node, 64);  // a side road
    return 0;
  }
  MDB_road_readers_type Readers() { return {&Place, &Adjs, {nullptr, nullptr}, this}; }
};

TEST(MdbProjectDist, RemainingDistanceAgainstTheNextLink) {
  struct Case_t {
    uint32_t dist;
    std::vector<uint32_t> len;
    uint32_t link, from, node;
  };
  for (Case_t const& c : {
           Case_t{70, {60, 25, 40, 40}, 0, 0, 1},   // 20 m left, a 25 m link: stop before it
           Case_t{70, {60, 35, 40, 40}, 1, 1, 2},   // 20 m left, a 35 m link: onto it, nothing left
           Case_t{70, {60, 10, 40, 40}, 2, 2, 3},   // a short link covered, then a long one
           Case_t{40, {60, 10, 10, 40}, 0, 0, 1},   // the first piece covers the distance
       }) {
    Road_t r{c.len};
    MDB_road_readers_type const rd = r.Readers();
    scposn_type const start{};
    uint32_t link, from, node;
    ASSERT_EQ(MDB_project_dist_along_road(nullptr, c.dist, &start, nullptr, 0, &link, &from, &node, &rd), 0);
    EXPECT_EQ(std::make_tuple(link, from, node), std::make_tuple(c.link, c.from, c.node)) << c.dist << " " << c.len[1];
  }
}

}  // namespace
