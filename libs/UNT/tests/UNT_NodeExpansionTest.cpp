// One step of the route search over builder graphs: turn and path restrictions met at a
// node (against the path the search came by), environmental zones and one-way rules, the
// truck's preferred network, and node expansion (new entries, their costs, U-turns, the
// distance limit), checked one step at a time and, over a grid, against a plain Dijkstra
// over the graph's own adjacency lists; turning a closed path around; and the start
// entries of the two fronts; meetings of the two fronts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <queue>
#include <set>
#include <vector>

#include "MDB_AdjBlockCache.h"
#include "MDB_NearestLines.h"
#include "MDB_NodeAccess.h"
#include "MDB_RouteConfig.h"
#include "MDB_RouteCosts.h"
#include "MDB_RouteEnds.h"
#include "MTH_FixedPoint.h"
#include "RTE_Avoidance.h"
#include "RTE_DetourAvoidance.h"
#include "RTE_EntryMemory.h"
#include "RTE_MapReaders.h"
#include "RTE_Expansion.h"
#include "RTE_MapCache.h"
#include "RTE_NodeExpansion.h"
#include "RTE_SearchLists.h"
#include "RTE_Solutions.h"
#include "RTE_StartEntries.h"
#include "RTE_TurnRestrictions.h"
#include "RTE_WorkArea.h"
#include "RTE_clist.h"
#include "UNT_RestrictionGraph.h"
#include "UNT_RouteWorkArea.h"
#include "UNT_SearchFixture.h"
#include "UNT_PpdFiles.h"
#include "UNT_PrefLinksDb.h"
#include "UNT_PtrailDb.h"
#include "RTE_PreferredLinks.h"
#include "MDB_PreferredLinks.h"
#include "mdb_ppd.h"

namespace unt_node_expansion_test {

namespace mb = tlx::mapbuild;
constexpr uint32_t X = 0xFFFFFFFF;

// A node with links to the west (A), east (B) and north (C): model nodes 0 west, 1 the
// junction, 2 east, 3 north.
mb::road::Graph_t Junction() {
  mb::road::Graph_t g;
  int32_t const lat = 0x10000000, lon = 0x08000000, d = 0x4000;
  g.nodes = {{lat, lon - d, {}}, {lat, lon, {}}, {lat, lon + d, {}}, {lat + d, lon, {}}};
  auto link = [&](uint32_t from, uint32_t to, uint32_t net, uint8_t h1, uint8_t h2) {
    mb::road::Link_t k;
    k.from = from;
    k.to = to;
    k.netId = net;
    k.speedCat = 4;
    k.fromHeading = h1;
    k.toHeading = h2;
    k.length = mb::road::ModelLength(g.nodes[from], g.nodes[to]) / 256 * 256 + 256;
    g.links.push_back(k);
  };
  link(0, 1, 10, 64, 192);  // A
  link(1, 2, 13, 64, 192);  // B
  link(1, 3, 16, 0, 128);   // C
  g.nodesPerBlock = 32;
  return g;
}

// No way from A through the junction onto B (a three-node closure listed at its first node).
mb::road::Restriction_t NoAToB() {
  mb::road::Restriction_t r;
  r.type = 5;
  r.nodes = {0, 1, 2};
  r.links = {0, 1};
  return r;
}

class Expansion_t : public unt_restriction_graph::RestrictionGraph_t {
 public:
  void Setup(mb::road::Graph_t const& g, uint32_t blocks = 600) {
    Open(g);
    mSearch = std::make_unique<unt_search_fixture::Search_t>(blocks);
    RTE_wa_type* wa = W();
    unt_route_work_area::Fill(wa, &mCfg);
    mCfg.node_index_bits = 24;
    mCfg.map_slot_cnt = 4;
    mCfg.map_cache_cap2 = 4;
    wa->cos_lat = mdb_fxd_cos_factor(0x10000000);
    wa->dist_time = 512;
    Plain();
    mTable.assign(4, nullptr);
    mNodes.assign(4, RTE_map_cache_node_type{});
    wa->maps = RTE_map_cache_type{};
    wa->maps.wa_tbl = mTable.data();
    wa->maps.max_open = 4;
    wa->maps.max_maps = 4;
    int16_t ndx = -1;
    ASSERT_EQ(rte_add_map_with_mem(&wa->maps, &mWa, &ndx, 0, nullptr, 24, &mNodes[0]), 0u);
    ASSERT_EQ(ndx, 0);
    wa->node_adjacency = &Adjacency;
    wa->goal_posn = {0x10000000, 0x09000000};
    wa->start_posn = {0x10000000, 0x07000000};
    mdb_initialize_goal_type(&mStart, mWa.map_id);
    mdb_initialize_goal_type(&mGoal, mWa.map_id);
    wa->fwd.goal = &mGoal;
    wa->rev.goal = &mStart;
    // As the route finder sets them up: every node at level 0 until connections are seen.
    rte_routing_level_controller_construct(&wa->fwd.lvl_ctl, &wa->start_posn, RTE_ROUTING_LEVEL_SWITCHING_STANDARD);
    rte_routing_level_controller_construct(&wa->rev.lvl_ctl, &wa->goal_posn, RTE_ROUTING_LEVEL_SWITCHING_STANDARD);
  }

  // Link costs alone: no avoidance levels, link-type, toll or unpaved extras (the request
  // turns the default levels into these).
  void Plain() {
    for (uint8_t& l : mCfg.road_class_avoid) l = 0;
    for (uint8_t& l : mCfg.link_type_level) l = 0;
    mCfg.marked_link_factor = 0;
    mCfg.toll_factor = 0;
    mCfg.unpaved_factor = 0;
    mCfg.node_index_bits = 24;
    mCfg.map_slot_cnt = 4;
    mCfg.map_cache_cap2 = 4;
    W()->avoid_avg_lvl = rte_avoid_average_level(&mCfg);
  }

  // The feature-lookup map work area of the straight run, created here: the tile's name and
  // host let it open the tile for link kinds.
  void LookupMap(MDB_work_area_tag_type* map) {
    std::snprintf(mWa.map_name, sizeof mWa.map_name, "%s", "ROADS");
    mWa.user_hndl = mFolder.Host();
    MDB_create_work_area(map);
    W()->budget_wa = map;
  }

  RTE_wa_type* W() { return mSearch->wa.get(); }
  uint32_t Id(uint32_t model) const { return mWritten.nodeIds[model]; }
  uint32_t Net(uint32_t link) const { return mGraph.links[link].netId; }

  // The adjacency from one global node to another over a link, read from the graph.
  static unsigned Adjacency(RTE_wa_type* wa, uint32_t from, uint32_t to, uint32_t link, MDB_adj_node_info_type* out) {
    MDB_rte_nod_wa_type* nod = RTE_get_map(wa, static_cast<int16_t>(from >> 24), 1);
    if (nod == nullptr) return 3;
    MDB_adj_node_info_type adjs[30];
    uint8_t cnt = 0;
    if (MDB_get_node_adj_list(nod, from & 0xFFFFFF, adjs, 30, &cnt, nullptr, nullptr, 1) != 0) return 1;
    for (uint8_t i = 0; i < cnt; ++i)
      if (adjs[i].adj_node == (to & 0xFFFFFF) && (adjs[i].adj_link & 0xFFFFFF) == (link & 0xFFFFFF)) {
        *out = adjs[i];
        return 0;
      }
    return 3;
  }

  // A closed anchor at `from` and an open entry at `at` reached from it over `link` (model
  // ids), in the direction given; the entry is the open-list root.
  RTE_olist_entry_tag* Arrive(uint32_t from, uint32_t at, uint32_t link, RTE_srch_wa_type* srch, uint32_t cost = 100,
                              uint32_t attr = 0) {
    RTE_clist_entry_tag* anchor = mSearch->Closed(Id(from), nullptr, RTE_NO_LINK, RTE_STATE_ANCHOR, srch);
    MDB_adj_node_info_type adj;
    EXPECT_EQ(Adjacency(W(), Id(from), Id(at), Net(link), &adj), 0u);
    return mSearch->Open(Id(at), anchor, Net(link), cost, 0, srch, attr | ((adj.adj_flags >> 2) & 1) << 8);
  }

  // Runs the turn restrictions of the node under the entry; the costs per far model node.
  std::map<uint32_t, uint32_t> Costs(RTE_olist_entry_tag* e, RTE_srch_wa_type* srch, uint8_t* zone = nullptr,
                                     std::vector<MDB_adj_node_info_type>* adjs_out = nullptr) {
    MDB_rte_node_block_type blk;
    MDB_rte_node_info_type node;
    uint32_t end = 0;
    MDB_adj_node_info_type adjs[30];
    uint8_t cnt = 0;
    Node(Model(e->node_id), &blk, &node, &end, adjs, &cnt);
    uint32_t cost[30] = {};
    uint8_t zones[30] = {};
    EXPECT_EQ(rte_apply_turn_restrictions(W(), srch, e, adjs, cnt, &node, &blk, X, end, cost, 0, zones, nullptr,
                                          nullptr, nullptr),
              0u);
    std::map<uint32_t, uint32_t> out;
    for (uint8_t i = 0; i < cnt; ++i) {
      out[Model(adjs[i].adj_node)] = cost[i];
      if (zone) zone[Model(adjs[i].adj_node)] = zones[i];
    }
    if (adjs_out) adjs_out->assign(adjs, adjs + cnt);
    return out;
  }

  // The Routing I turn cost at the junction from A (arriving from node 0) onto the link to
  // far, category 4 both, in the cost model given.
  uint32_t JunctionTurn(uint8_t mode, uint32_t far, uint32_t link) {
    MDB_adj_node_info_type in, out;
    EXPECT_EQ(Adjacency(W(), Id(1), Id(0), Net(0), &in), 0u);
    EXPECT_EQ(Adjacency(W(), Id(1), Id(far), Net(link), &out), 0u);
    uint8_t uturn = 0;
    return RTE_get_turn_cost(W(), &mWa, mode, 4, 4, 0, 0, 0, 0, 0, 0, in.heading, out.heading, 0, 0, 0, 0, 0, 0, 0, 3,
                             &uturn);
  }

  uint32_t Model(uint32_t id) const {
    for (uint32_t i = 0; i < mWritten.nodeIds.size(); ++i)
      if (mWritten.nodeIds[i] == (id & 0xFFFFFF)) return i;
    return X;
  }

  // The open entries of a direction by far model node.
  std::map<uint32_t, RTE_olist_entry_tag*> OpenEntries(RTE_srch_wa_type* srch) {
    std::map<uint32_t, RTE_olist_entry_tag*> out;
    RTE_open_list_iter it;
    RTE_open_list_init_iter(&it, &srch->olist);
    for (RTE_olist_entry_tag* e = RTE_open_list_start_iter_least(&it); e != nullptr; e = RTE_open_list_incr_iter(&it))
      out[Model(e->node_id)] = e;
    return out;
  }

  void TearDown() override {
    for (auto*& t : mTable) t = nullptr;
  }

  std::unique_ptr<unt_search_fixture::Search_t> mSearch;
  MDB_rte_cfg_type mCfg{};
  std::vector<MDB_rte_nod_wa_type*> mTable;
  std::vector<RTE_map_cache_node_type> mNodes;
  MDB_rte_goal_type mStart{}, mGoal{};
};

TEST_F(Expansion_t, ThreeNodeTurnRestrictionFollowsTheArrivingLink) {
  // No turn from A (west) onto B (east) through the junction.
  mb::road::Graph_t g = Junction();
  mb::road::Restriction_t r = NoAToB();
  r.alsoListedAt = {1};  // the junction's list names it
  g.restrictions.push_back(r);
  Setup(g);
  struct Case_t {
    bool fwd;
    uint32_t from, link;  // how the entry reached the junction
    uint32_t far;         // the adjacency looked at
    uint32_t cost;
  } const cases[] = {
      {true, 0, 0, 2, X},   // forward, came over A: B forbidden
      {true, 0, 0, 3, 0},   // forward, came over A: C free
      {true, 3, 2, 2, 0},   // forward, came over C: B free
      {false, 2, 1, 0, X},  // reverse, came over B: A forbidden
      {false, 2, 1, 3, 0},
      {false, 3, 2, 0, 0},  // reverse, came over C: A free
      {false, 0, 0, 2, 0},  // reverse over A: B free (the record runs A to B)
  };
  for (Case_t const& c : cases) {
    RTE_srch_wa_type* srch = c.fwd ? &W()->fwd : &W()->rev;
    RTE_olist_entry_tag* e = Arrive(c.from, 1, c.link, srch);
    EXPECT_EQ(Costs(e, srch)[c.far], c.cost) << c.fwd << " from " << c.from << " to " << c.far;
  }
}

TEST_F(Expansion_t, TimedRestrictionWithoutDateForbidsNothing) {
  mb::road::Graph_t g = Junction();
  mb::road::Restriction_t r = NoAToB();
  r.alsoListedAt = {1};
  r.mods.push_back(unt_restriction_graph::Window(0, 1439));
  g.restrictions.push_back(r);
  Setup(g);
  mCfg.date = nullptr;
  mCfg.timed_restr_always = 0;
  RTE_olist_entry_tag* e = Arrive(0, 1, 0, &W()->fwd);
  EXPECT_EQ(Costs(e, &W()->fwd)[2], 0u);
  mCfg.timed_restr_always = 1;
  EXPECT_EQ(Costs(e, &W()->fwd)[2], mCfg.timed_restr_cost) << "always: the timed cost";
}

// Whether a link of a joined path lies in a restriction group: a timed group record on B holds
// when the route passes node 2, 2000 m from the calculation's start at 0.5 s/m, 17 minutes
// after a 07:50 departure (the windowed test: 08:01 to 08:16), not at the departure.
TEST_F(Expansion_t, TimedGroupRecordsHoldAtThePassingTime) {
  struct Case_t {
    char const* what;
    uint16_t start, end;  // the record's daily window, minutes
    bool dated;
    uint8_t in_group;
  } const cases[] = {
      {"08:00-09:00", 480, 540, true, 1},
      {"07:00-08:00, held at the departure only", 420, 480, true, 0},
      {"08:00-09:00 without a date", 480, 540, false, 0},
  };
  date_type const day{3, 3, 2027};
  time_type const dep{7, 50, 0};
  for (Case_t const& c : cases) {
    SCOPED_TRACE(c.what);
    mb::road::Graph_t g = Junction();
    g.trailingFlags = true;
    mb::road::Restriction_t r;
    r.type = 5;
    r.nodes = {1, 2};
    r.links = {1};
    r.trailing = 1;  // group flag
    r.alsoListedAt = {2};
    r.mods = {unt_restriction_graph::Window(c.start, c.end)};
    g.restrictions = {r};
    Setup(g);
    mCfg.date = c.dated ? &day : nullptr;
    mCfg.time = &dep;
    mCfg.timed_restr_always = 0;
    W()->start_posn = {mGraph.nodes[2].lat - 2 * 107166, mGraph.nodes[2].lon};
    uint8_t in = 9;
    ASSERT_EQ(rte_is_seg_in_restr_group(W(), 0, Id(2), Id(1), Net(1), &in), 0u);
    EXPECT_EQ(in, c.in_group);
  }
}

TEST_F(Expansion_t, EnteringAnEnvironmentalZoneCostsOnce) {
  // Link B lies in a zone.
  mb::road::Graph_t g = Junction();
  mb::road::Restriction_t zone;
  zone.type = 28;
  zone.nodes = {1, 2};
  zone.links = {1};
  zone.attr = 0x1;  // attribute bit 4: inside
  g.restrictions.push_back(zone);
  Setup(g);
  mCfg.env_zone_check = 1;
  mCfg.env_zone_cost = 700;
  mCfg.cost_model = 1;
  uint8_t zones[4] = {};
  RTE_olist_entry_tag* outside = Arrive(0, 1, 0, &W()->fwd);
  std::map<uint32_t, uint32_t> c = Costs(outside, &W()->fwd, zones);
  EXPECT_EQ(zones[2], 1);
  EXPECT_EQ(c[2], 700u) << "entering";
  EXPECT_EQ(c[3], 0u);
  RTE_olist_entry_tag* inside = Arrive(3, 1, 2, &W()->fwd, 100, 1u << 23);
  c = Costs(inside, &W()->fwd);
  EXPECT_EQ(c[2], 0u) << "already inside";
  EXPECT_EQ(c[0], 0u) << "leaving costs nothing forwards";
  // Reverse: an entry in the zone pays for the link that is not (the route enters there).
  RTE_olist_entry_tag* back = Arrive(2, 1, 1, &W()->rev, 100, 1u << 23);
  c = Costs(back, &W()->rev);
  EXPECT_EQ(c[3], 700u);
}

TEST_F(Expansion_t, OneWayRuleSetsTheBits) {
  struct Case_t {
    uint8_t subtype;
    uint32_t want;  // one-way bits of the adjacency from the junction to node 2
  } const cases[] = {{0, 1}, {1, 2}, {2, 0}};
  for (Case_t const& c : cases) {
    mb::road::Graph_t g = Junction();
    g.links[1].oneWay = true;
    mb::road::Restriction_t r;
    r.type = 3;
    r.subtype = c.subtype;
    r.nodes = {1, 2};
    r.links = {1};
    g.restrictions.push_back(r);
    Setup(g);
    RTE_olist_entry_tag* e = Arrive(0, 1, 0, &W()->fwd);
    std::vector<MDB_adj_node_info_type> adjs;
    std::map<uint32_t, uint32_t> costs = Costs(e, &W()->fwd, nullptr, &adjs);
    EXPECT_EQ(costs[2], 0u) << "a one-way rule costs nothing here";
    for (auto const& a : adjs) {
      if (Model(a.adj_node) == 2) {
        EXPECT_EQ(a.adj_flags & 3, c.want) << int(c.subtype);
      }
    }
  }
}

TEST(RtePreferred, TruckDimensionsForLocalLinks) {
  MDB_rte_cfg_type cfg;
  MDB_init_route_config(&cfg);
  cfg.is_truck = 1;
  cfg.ignore_hazmat = 0;
  cfg.prfrd_local_any = 0;
  cfg.local_access_dist = 0;
  cfg.trailers = 1;
  cfg.height_cm = 430;
  cfg.width_cm = 250;
  cfg.length_cm = 2600;
  cfg.weight_100kg = 625;
  scposn_type const here{0x10000000, 0x08000000}, there{0x10100000, 0x08000000};
  uint8_t p = 9;
  EXPECT_EQ(RTE_is_preferred(&cfg, 1u << 10, &here, &there, &p), 0u);
  EXPECT_EQ(p, 1);
  cfg.height_cm = 431;
  RTE_is_preferred(&cfg, 1u << 10, &here, &there, &p);
  EXPECT_EQ(p, 0) << "one centimetre higher";
  cfg.local_access_dist = 100000;  // about 1.4 km apart
  RTE_is_preferred(&cfg, 1u << 10, &here, &there, &p);
  EXPECT_EQ(p, 1) << "near the destination";
  cfg.local_access_dist = 1000;
  RTE_is_preferred(&cfg, 1u << 10, &here, &there, &p);
  EXPECT_EQ(p, 0);
  cfg.prfrd_local_any = 1;
  RTE_is_preferred(&cfg, 1u << 10, &here, &there, &p);
  EXPECT_EQ(p, 1);
  cfg.hazmat = 8;
  RTE_is_preferred(&cfg, 1u << 4, &here, &there, &p);
  EXPECT_EQ(p, 0) << "bit 4 not for class 8";
  RTE_is_preferred(&cfg, 1u << 8, &here, &there, &p);
  EXPECT_EQ(p, 1);
  cfg.is_truck = 0;
  RTE_is_preferred(&cfg, 1u, &here, &there, &p);
  EXPECT_EQ(p, 0) << "cars have no preferred network";
}

TEST_F(Expansion_t, DeadEndGivesNothingUnlessUturnsAreAllowed) {
  for (uint8_t uturns : {0, 1}) {
    Setup(unt_restriction_graph::Row(2));
    mCfg.allow_uturns = uturns;
    RTE_olist_entry_tag* e = Arrive(0, 1, 0, &W()->fwd);
    uint32_t const id = e->node_id;
    ASSERT_EQ(rte_olist_expand_root(W(), &W()->fwd), 0u);
    std::map<uint32_t, RTE_olist_entry_tag*> open = OpenEntries(&W()->fwd);
    EXPECT_EQ(open.size(), uturns ? 1u : 0u);
    if (uturns) {
      EXPECT_EQ(open.count(0), 1u) << "back where it came from";
    }
    RTE_seg_id_type const key{id, Id(0), Net(0)};
    EXPECT_NE(RTE_clist_find_seg(W(), &W()->fwd, &key), nullptr) << "the root is closed";
  }
}

TEST_F(Expansion_t, NewEntriesCostTheLinkAndTheTurn) {
  // Fastest mode: each new entry costs the root's cost, the link's time and the turn.
  Setup(Junction());
  mCfg.cost_model = 1;
  mCfg.node_cost_factor = 0;
  mCfg.ramp_cost = 0;
  Arrive(0, 1, 0, &W()->fwd, 1000);
  ASSERT_EQ(rte_olist_expand_root(W(), &W()->fwd), 0u);
  std::map<uint32_t, RTE_olist_entry_tag*> open = OpenEntries(&W()->fwd);
  ASSERT_EQ(open.size(), 2u);
  for (uint32_t far : {2u, 3u}) {
    MDB_adj_node_info_type a;
    uint32_t const link = far == 2 ? 1 : 2;
    ASSERT_EQ(Adjacency(W(), Id(1), Id(far), Net(link), &a), 0u);
    // Category 4 without a limit step: the class time of the category (17 m/s here).
    ASSERT_EQ(a.adj_attr_lo & 7, 7) << "no limit step";
    double const seconds = a.dist_m / 17.0;
    uint32_t const turn = JunctionTurn(1, far, link);
    if (far == 3) {
      EXPECT_GT(turn, 0u) << "a left turn costs";
    } else {
      EXPECT_EQ(turn, 0u) << "straight on";
    }
    RTE_olist_entry_tag const* n = open[far];
    EXPECT_NEAR(static_cast<double>(n->cost), 1000 + seconds + turn, 0.6) << far;
    EXPECT_EQ(n->link_id, Net(link));
    EXPECT_EQ(n->parent->node_id, Id(1)) << "the closed root";
    EXPECT_EQ((n->attr >> 5) & 7, 4u) << "speed category";
    EXPECT_EQ((n->attr >> 3) & 1, 1u) << "forward";
    EXPECT_EQ(n->attr & RTE_ATTR_NO_HEUR, 0u) << "an open link counts its estimate";
    scposn_type const p{mGraph.nodes[far].lat, mGraph.nodes[far].lon};
    EXPECT_NEAR(static_cast<double>(n->heur), (rte_octagonal_dist_m(&p, &W()->goal_posn, W()->cos_lat) + 1) / 2, 1)
        << "the estimate's metres as time (dist_time 512: half a second a metre)";
  }
}

TEST_F(Expansion_t, AClosedSegmentMovedWhileTheEntryIsMadeIsRepairedWhereItWentTo) {
  // The heap is full when the expansion makes its entry towards a dearer closed segment (east
  // over B): making it moves that closed entry, alone in the highest half-used block, into a
  // free slot of a lower block and hands the emptied block out for the new entry. The repair
  // then finds the closed entry where it went and gives it the cheaper cost.
  Setup(Junction(), 5);
  RTE_clist_entry_tag* at_junction = mSearch->Closed(Id(1), nullptr, RTE_NO_LINK, RTE_STATE_ANCHOR);  // block 1
  Arrive(0, 1, 0, &W()->fwd, 1000);  // its anchor in block 1, the entry block 2
  RTE_clist_entry_tag* f = mSearch->Closed(Id(3), at_junction, Net(2), RTE_STATE_CHECKPOINT);  // block 3
  RTE_clist_entry_tag* g = mSearch->Closed(Id(0), at_junction, Net(0), RTE_STATE_CHECKPOINT);
  RTE_clist_entry_tag* h = mSearch->Closed(Id(3), f, Net(2), RTE_STATE_CHECKPOINT);  // block 4
  RTE_clist_entry_tag* i = mSearch->Closed(Id(0), g, Net(0), RTE_STATE_CHECKPOINT);
  RTE_clist_entry_tag* east = mSearch->Closed(Id(2), at_junction, Net(1), RTE_STATE_CHECKPOINT);  // block 5
  ASSERT_NE(nullptr, east);
  east->cost = 50000;
  ASSERT_EQ(0u, W()->heap.free_cnt);
  ASSERT_NE(nullptr, h);
  // Two lower blocks with a free slot: one takes the moved entry, the other the repair's.
  for (RTE_clist_entry_tag* e : {i, g}) {
    rte_search_lists::UnlinkChild(e->parent, e);
    rte_search_lists::DecrementChildCount(e->parent);
    rte_clist_remove_entry(W(), &W()->fwd, e);
    rte_free_closed_entry(W(), e);
  }
  uint8_t const* const east_block = reinterpret_cast<uint8_t const*>(east);
  ASSERT_EQ(rte_olist_expand_root(W(), &W()->fwd), 0u);
  EXPECT_GE(mSearch->stats.defrag_calls, 1u);
  RTE_seg_id_type const key{Id(2), Id(1), Net(1)};
  RTE_clist_entry_tag const* now = RTE_clist_find_seg(W(), &W()->fwd, &key);
  ASSERT_NE(nullptr, now);
  EXPECT_NE(east_block, reinterpret_cast<uint8_t const*>(now)) << "moved out of its block";
  EXPECT_LT(now->cost, 50000u) << "repaired to the cost over the junction";
  EXPECT_GT(now->cost, 1000u);
  EXPECT_TRUE(rte_validate_clists(W(), false));
}

TEST_F(Expansion_t, RestrictedEntryZoneIsEnteredNever) {
  // Link C (to node 3) lies in a restricted-entry zone (access bit 7).
  mb::road::Graph_t g = Junction();
  g.links[2].access = 0x80;
  Setup(g);
  MDB_adj_node_info_type c;
  ASSERT_EQ(Adjacency(W(), Id(1), Id(3), Net(2), &c), 0u);
  ASSERT_EQ((c.adj_flags >> 24) & 1, 1u) << "the builder's access mask reaches the adjacency";
  Arrive(0, 1, 0, &W()->fwd);
  ASSERT_EQ(rte_olist_expand_root(W(), &W()->fwd), 0u);
  std::map<uint32_t, RTE_olist_entry_tag*> open = OpenEntries(&W()->fwd);
  EXPECT_EQ(open.count(3), 0u) << "entering is refused";
  EXPECT_EQ(open.count(2), 1u);
  // Coming out of the zone (the arriving link inside it) every way is open.
  Arrive(3, 1, 2, &W()->rev, 100, 1u << 17);
  ASSERT_EQ(rte_olist_expand_root(W(), &W()->rev), 0u);
  open = OpenEntries(&W()->rev);
  EXPECT_EQ(open.count(0), 1u);
  EXPECT_EQ(open.count(2), 1u);
  EXPECT_EQ((open[2]->attr >> 17) & 1, 0u) << "out of the zone";
}

TEST_F(Expansion_t, ClosedLinkNearTheStartIsTakenWithoutEstimate) {
  // The link on from node 1 is closed to cars (access bit 0) and has no access penalty:
  // before the direction has reached an open link it is taken free and without estimate;
  // afterwards never.
  mb::road::Graph_t g = unt_restriction_graph::Row(3);
  g.links[1].access = 0x01;
  Setup(g);
  mCfg.node_cost_factor = 0;
  mCfg.ramp_cost = 0;
  Arrive(0, 1, 0, &W()->fwd, 100);
  ASSERT_EQ(rte_olist_expand_root(W(), &W()->fwd), 0u);
  std::map<uint32_t, RTE_olist_entry_tag*> open = OpenEntries(&W()->fwd);
  ASSERT_EQ(open.count(2), 1u);
  EXPECT_NE(open[2]->attr & RTE_ATTR_NO_HEUR, 0u);
  MDB_adj_node_info_type a;
  ASSERT_EQ(Adjacency(W(), Id(1), Id(2), Net(1), &a), 0u);
  EXPECT_EQ(open[2]->cost, 100 + rte_link_time(W(), a.dist_m, 4, 7, 0, 0)) << "no penalty";
  EXPECT_EQ(W()->fwd.access_reached, 0);
  EXPECT_EQ(W()->fwd.no_heur_pending, 1);
  Arrive(0, 1, 0, &W()->rev, 100);
  W()->rev.access_reached = 1;
  ASSERT_EQ(rte_olist_expand_root(W(), &W()->rev), 0u);
  EXPECT_TRUE(OpenEntries(&W()->rev).empty()) << "once an open link was reached";
}

TEST_F(Expansion_t, StraightAheadFollowsTheRoadAndExcludesTheNodesPassed) {
  Setup(Junction());
  MDB_work_area_tag_type map;
  LookupMap(&map);
  MDB_adj_node_info_type b;
  ASSERT_EQ(Adjacency(W(), Id(1), Id(2), Net(1), &b), 0u);
  W()->budget_dist = b.dist_m + 500;
  Arrive(0, 1, 0, &W()->fwd);
  ASSERT_EQ(rte_olist_expand_root(W(), &W()->fwd), 0u);
  std::map<uint32_t, RTE_olist_entry_tag*> open = OpenEntries(&W()->fwd);
  EXPECT_EQ(open.size(), 1u) << "only the straight continuation";
  EXPECT_EQ(open.count(2), 1u);
  EXPECT_EQ(W()->budget_dist, 500u);
  ASSERT_EQ(W()->excl_cnt, 1u);
  EXPECT_EQ(W()->excl_nodes[0], Id(1));
  // The statistics note the step: map, link, expanded node and far node.
  MDB_rte_stats_type const& st = mSearch->stats;
  EXPECT_EQ(st.straight_steps, 1u);
  EXPECT_EQ(st.straight_map_id, mWa.map_id);
  EXPECT_EQ(st.straight_link, Net(1));
  EXPECT_EQ(st.straight_node, Id(1));
  EXPECT_EQ(st.straight_far, Id(2));
  // With less left than the link, the run ends on it.
  W()->budget_dist = 10;
  Arrive(0, 1, 0, &W()->fwd);
  ASSERT_EQ(rte_olist_expand_root(W(), &W()->fwd), 0u);
  EXPECT_EQ(W()->budget_dist, 0u);
  MDB_close(&map);
  MDB_destroy_work_area(&map);
}

// An avoided area over the middle of the north link C. Plain expansion leaves C out. A straight
// run whose continuation B reaches an end of the target stops there and every way out is
// taken: C is then a free choice, not the run, so the area still keeps it out. (This fixture
// gives the area test no link lines, so B's line, near the area, counts as touching it
// outside the run.)
TEST_F(Expansion_t, AnAvoidedAreaHoldsForTheWaysOutWhereTheStraightRunMeetsTheTarget) {
  int32_t const lat = 0x10000000, lon = 0x08000000;
  MDB_bbox_type box{lat + 0x3000, lon + 0x800, lat + 0x1000, lon - 0x800};
  for (uint32_t budget : {0u, 5000u}) {
    SCOPED_TRACE(budget);
    Setup(Junction());
    MDB_work_area_tag_type map;
    LookupMap(&map);
    // The links' own lines decide where a straight segment comes near the area.
    RTE_avoid_readers_type const rd = RTE_series_avoid_readers(&map);
    W()->avoid_rd = &rd;
    mCfg.avoid_areas = &box;
    mCfg.avoid_area_cnt = 1;
    mCfg.avoid_area_cost = RTE_COST_PROHIBITED;
    mGoal.node_a = Id(2);
    W()->fwd.goal_map = 0;
    W()->budget_dist = budget;
    Arrive(0, 1, 0, &W()->fwd);
    ASSERT_EQ(rte_olist_expand_root(W(), &W()->fwd), 0u);
    std::map<uint32_t, RTE_olist_entry_tag*> open = OpenEntries(&W()->fwd);
    EXPECT_EQ(open.count(3), 0u) << "C crosses the area";
    if (budget != 0) {
      EXPECT_EQ(open.count(2), 1u) << "the run's continuation is not tested against the area";
      EXPECT_EQ(mSearch->stats.straight_steps, 1u) << "B was taken as the run's continuation";
      EXPECT_EQ(W()->budget_dist, 0u) << "the run ended at the target";
    }
    MDB_close(&map);
    MDB_destroy_work_area(&map);
  }
}

TEST_F(Expansion_t, TruckPaysOffTheNetworkAndBelowTheSafeLevel) {
  // A truck on a link of level class 0, off the preferred network: the link cost B, plus
  // B / 32 (no truck marker), B / 16 (heur_class 4, off the network) and B << 5 below the
  // safe level 1; in the box of about 50 to 59.45 degrees north and 11.1 degrees west to
  // 2.29 degrees east the first extra counts four times and the safe level is 2 (B << 7).
  struct Case_t {
    int32_t lat, lon;
    uint64_t first_factor;
    unsigned shift;
  } const cases[] = {{0x10000000, 0x08000000, 1, 5}, {608524992, -20000000, 4, 7}};
  for (Case_t const& c : cases) {
    mb::road::Graph_t g = unt_restriction_graph::Row(3);
    for (uint32_t i = 0; i < 3; ++i) g.nodes[i] = {c.lat, static_cast<int32_t>(c.lon + i * 0x4000), {}};
    for (auto& k : g.links) k.length = mb::road::ModelLength(g.nodes[k.from], g.nodes[k.to]) / 256 * 256 + 256;
    Setup(g);
    mCfg.cost_model = 1;
    mCfg.is_truck = 1;
    mCfg.node_cost_factor = 0;
    mCfg.ramp_cost = 0;
    W()->goal_posn = {c.lat, c.lon + 0x100000};
    Arrive(0, 1, 0, &W()->fwd, 100);
    ASSERT_EQ(rte_olist_expand_root(W(), &W()->fwd), 0u);
    std::map<uint32_t, RTE_olist_entry_tag*> open = OpenEntries(&W()->fwd);
    ASSERT_EQ(open.count(2), 1u);
    MDB_adj_node_info_type a;
    ASSERT_EQ(Adjacency(W(), Id(1), Id(2), Net(1), &a), 0u);
    ASSERT_EQ((a.adj_flags >> 6) & 1, 0u);
    uint64_t const b = rte_link_time(W(), a.dist_m, 4, 7, 0, 0);
    uint64_t const want = 100 + b + c.first_factor * std::max<uint64_t>(b >> 5, 1) + std::max<uint64_t>(b >> 4, 2) +
                          (b << c.shift);
    EXPECT_EQ(open[2]->cost, want) << c.lat;
  }
}

TEST_F(Expansion_t, ShortestModeStopsAtTheDistanceLimit) {
  Setup(unt_restriction_graph::Row(3));
  MDB_init_route_config_max_distance(&mCfg, 0);
  Plain();
  MDB_adj_node_info_type a;
  ASSERT_EQ(Adjacency(W(), Id(1), Id(2), Net(1), &a), 0u);
  mCfg.max_distance = 100 + a.dist_m - 1;
  Arrive(0, 1, 0, &W()->fwd, 100);
  ASSERT_EQ(rte_olist_expand_root(W(), &W()->fwd), 0u);
  EXPECT_TRUE(OpenEntries(&W()->fwd).empty()) << "one metre too far";
  mCfg.max_distance = 100 + a.dist_m;
  Arrive(0, 1, 0, &W()->rev, 100);
  ASSERT_EQ(rte_olist_expand_root(W(), &W()->rev), 0u);
  ASSERT_EQ(OpenEntries(&W()->rev).size(), 1u);
  EXPECT_EQ(OpenEntries(&W()->rev)[2]->cost, 100 + a.dist_m) << "shortest: the link's metres";
}

TEST_F(Expansion_t, ForwardSearchOverAGridFindsDijkstraCosts) {
  // Shortest mode without turn costs: expanding until the open list is empty closes every
  // reachable segment; the cheapest closed entry at each node is within the estimate's
  // tolerance of a plain Dijkstra over the graph's adjacency lists.
  uint32_t const w = 7, h = 6;
  for (uint32_t seed : {1u, 2u, 3u}) {
    // The builder's weighted grid of one speed category (a drop in category costs extra in
    // shortest mode), one link in seven one-way.
    Setup(mb::road::WeightedGridGraph(w, h, seed, 7, w), 2000);
    MDB_init_route_config_max_distance(&mCfg, X);
    Plain();
    uint32_t const n = w * h;
    // The oracle: adjacency lists as the reader gives them, one-way bits respected.
    std::vector<uint64_t> dist(n, UINT64_MAX);
    using Item = std::pair<uint64_t, uint32_t>;
    std::priority_queue<Item, std::vector<Item>, std::greater<Item>> q;
    dist[0] = 0;
    q.push({0, 0});
    while (!q.empty()) {
      auto [d, u] = q.top();
      q.pop();
      if (d != dist[u]) continue;
      MDB_adj_node_info_type adjs[30];
      uint8_t cnt = 0;
      ASSERT_EQ(MDB_get_node_adj_list(&mWa, Id(u), adjs, 30, &cnt, nullptr, nullptr, 1), 0u);
      for (uint8_t i = 0; i < cnt; ++i) {
        if (adjs[i].adj_node == X || (adjs[i].adj_flags & 2)) continue;
        uint32_t const v = Model(adjs[i].adj_node);
        if (d + adjs[i].dist_m < dist[v]) q.push({dist[v] = d + adjs[i].dist_m, v});
      }
    }
    // The search: a start entry at node 0 below an anchor of its own.
    RTE_clist_entry_tag* anchor = mSearch->Closed(X, nullptr, RTE_NO_LINK, RTE_STATE_ANCHOR);
    mSearch->Open(Id(0), anchor, RTE_NO_LINK, 0);
    W()->goal_posn = {mGraph.nodes[n - 1].lat, mGraph.nodes[n - 1].lon};
    unsigned steps = 0;
    while (!RTE_open_list_is_empty(&W()->fwd.olist) && steps < 5000) {
      ASSERT_EQ(rte_olist_expand_root(W(), &W()->fwd), 0u);
      ++steps;
    }
    ASSERT_LT(steps, 5000u);
    for (uint32_t v = 1; v < n; ++v) {
      uint64_t best = UINT64_MAX;
      for (RTE_clist_entry_tag* c = rte_clist_find_first_node(W(), &W()->fwd, Id(v)); c != nullptr;
           c = rte_clist_find_next_node(W(), &W()->fwd, Id(v), c))
        if (c->cost < best) best = c->cost;
      if (dist[v] == UINT64_MAX) {
        EXPECT_EQ(best, UINT64_MAX) << "unreachable " << v;
        continue;
      }
      EXPECT_GE(best, dist[v]) << v;
      EXPECT_LE(static_cast<double>(best), dist[v] * 1.01) << v << " seed " << seed;
    }
  }
}

TEST_F(Expansion_t, ReadingNodesWholeFromTheBlockEntriesClosesTheSameEntries) {
  // The expansion reads a node with its block header and its list in one read of the block
  // entries where they hold them: a full search closes the same entries, at the same costs
  // and over the same links, as with the entries off (every node and list read separately).
  uint32_t const w = 8, h = 7;
  auto closed = [&](bool entries) {
    bool const was = mdb_adj_block_cache_use(entries);
    Setup(mb::road::WeightedGridGraph(w, h, 4, 5, 9), 2000);
    MDB_init_route_config_max_distance(&mCfg, X);
    Plain();
    W()->goal_posn = {mGraph.nodes[w * h - 1].lat, mGraph.nodes[w * h - 1].lon};
    RTE_clist_entry_tag* anchor = mSearch->Closed(X, nullptr, RTE_NO_LINK, RTE_STATE_ANCHOR);
    mSearch->Open(Id(0), anchor, RTE_NO_LINK, 0);
    // Every node read once before the search, so that its first arrival is served whole too.
    for (uint32_t v = 0; entries && v < w * h; ++v) {
      MDB_rte_node_block_type blk;
      MDB_rte_node_info_type node;
      node.node_id = Id(v);
      MDB_adj_node_info_type adjs[30];
      uint8_t cnt = 0;
      EXPECT_TRUE(mdb_adj_block_node(&mWa, W()->cfg, 0, 0, &blk, &node, adjs, 30, &cnt, nullptr));
    }
    uint64_t const whole = mdb_adj_block_node_hits();
    // Every root in the order expanded, then every closed entry.
    std::vector<uint64_t> t;
    unsigned steps = 0;
    while (!RTE_open_list_is_empty(&W()->fwd.olist) && steps < 5000) {
      RTE_olist_entry_tag const* root = W()->fwd.olist.root;
      t.insert(t.end(), {root->node_id, root->cost, root->link_id, root->attr});
      EXPECT_EQ(rte_olist_expand_root(W(), &W()->fwd), 0u);
      ++steps;
    }
    EXPECT_LT(steps, 5000u);
    for (uint32_t v = 0; v < w * h; ++v)
      for (RTE_clist_entry_tag* c = rte_clist_find_first_node(W(), &W()->fwd, Id(v)); c != nullptr;
           c = rte_clist_find_next_node(W(), &W()->fwd, Id(v), c)) {
        t.push_back(v);
        t.push_back(c->cost);
        t.push_back(c->link_id);
        t.push_back(c->parent != nullptr ? c->parent->node_id : X);
        t.push_back(c->attr);
      }
    // With the entries on, every arrival is served whole.
    if (entries) { EXPECT_GE(mdb_adj_block_node_hits() - whole, steps); }
    mdb_adj_block_cache_use(was);
    return t;
  };
  auto const on = closed(true);
  EXPECT_GT(on.size(), 4u * w * h);
  EXPECT_EQ(on, closed(false));
}

// Trace events of the lists: 7 comes before each open entry kept against a new one.
unsigned gKeptDuplicates = 0;
int CountKeptDuplicates(int event, void const*, uint32_t) {
  if (event == 7) ++gKeptDuplicates;
  return 0;
}

TEST_F(Expansion_t, MergingBeforeCostingClosesWhatCostingEveryCandidateCloses) {
  // A candidate whose state an open entry already holds at no more than the root's cost is
  // dropped before it is costed, except while a trace hook listens (every candidate is then
  // costed and merged as the lists report it). Over a grid, in each cost model, with and
  // without turn costs (with them a later arrival at a node may reach a state more cheaply
  // than the entry that holds it), both searches close the same segments at the same costs.
  struct Case_t {
    uint8_t model;
    uint8_t turns;
  };
  for (Case_t const c : {Case_t{1, 3}, Case_t{0, 3}, Case_t{2, 3}, Case_t{1, 0}}) {
    std::vector<std::pair<RTE_seg_id_type, uint32_t>> closed[2];
    for (int traced = 0; traced < 2; ++traced) {
      Setup(mb::road::WeightedGridGraph(8, 7, 11, 7, 8), 4000);
      mCfg.cost_model = c.model;
      mCfg.turn_cost_factor = c.turns;
      gKeptDuplicates = 0;
      if (traced) W()->trace = RTE_trace_type{1, 1, 0, &CountKeptDuplicates};
      RTE_clist_entry_tag* anchor = mSearch->Closed(X, nullptr, RTE_NO_LINK, RTE_STATE_ANCHOR);
      mSearch->Open(Id(0), anchor, RTE_NO_LINK, 0);
      W()->goal_posn = {mGraph.nodes.back().lat, mGraph.nodes.back().lon};
      unsigned steps = 0;
      while (!RTE_open_list_is_empty(&W()->fwd.olist) && steps < 5000) {
        ASSERT_EQ(rte_olist_expand_root(W(), &W()->fwd), 0u);
        ++steps;
      }
      ASSERT_LT(steps, 5000u);
      for (uint32_t i = 0; i <= W()->fwd.clist_mask; ++i) {
        RTE_closed_list_iter it;
        RTE_closed_list_init_iter(&it, &W()->fwd.clists[i]);
        for (RTE_clist_entry_tag* e = RTE_closed_list_start_iter_least(&it); e != nullptr;
             e = RTE_closed_list_incr_iter(&it))
          closed[traced].push_back({rte_entry_key(e), e->cost});
      }
      auto const before = [](auto const& a, auto const& b) { return rte_compare_seg_id(a.first, b.first) < 0; };
      std::sort(closed[traced].begin(), closed[traced].end(), before);
      if (traced) {
        EXPECT_GT(gKeptDuplicates, 0u) << "model " << int{c.model} << ": no state was reached twice";
      }
    }
    ASSERT_EQ(closed[0].size(), closed[1].size()) << "model " << int{c.model} << " turns " << int{c.turns};
    for (size_t k = 0; k < closed[0].size(); ++k) {
      EXPECT_EQ(rte_compare_seg_id(closed[0][k].first, closed[1][k].first), 0) << k;
      EXPECT_EQ(closed[0][k].second, closed[1][k].second)
          << "model " << int{c.model} << " turns " << int{c.turns} << " node " << Model(closed[0][k].first.node_id);
    }
  }
}

TEST_F(Expansion_t, FlippingAPathHangsItTheOtherWayRound) {
  Setup(unt_restriction_graph::Row(4));
  // Reverse direction: anchor at 3, entries at 2 and 1 (reached from 3 and from 2).
  RTE_srch_wa_type* rev = &W()->rev;
  RTE_clist_entry_tag* anchor = mSearch->Closed(Id(3), nullptr, RTE_NO_LINK, RTE_STATE_ANCHOR, rev);
  RTE_clist_entry_tag* e2 = mSearch->Closed(Id(2), anchor, Net(2), RTE_STATE_CLOSED, rev);
  RTE_clist_entry_tag* e1 = mSearch->Closed(Id(1), e2, Net(1), RTE_STATE_CLOSED, rev);
  // The forward side's meeting entry at 1.
  RTE_clist_entry_tag* meet = mSearch->Closed(Id(1), nullptr, RTE_NO_LINK, RTE_STATE_CLOSED, &W()->fwd);
  mGoal.node_a = Id(3);  // the reverse direction's origin is the destination
  EXPECT_EQ(rte_flip_reverse_entries(W(), rev, &W()->fwd, meet, e1), 0u);
  // e1 now stands at 2 below meet, in the forward reference lists; e2 (whose parent was the
  // anchor) stands at 3 below e1, linked but in no list.
  EXPECT_EQ(e1->node_id, Id(2));
  EXPECT_EQ(e1->parent, meet);
  EXPECT_EQ(e2->node_id, Id(3));
  EXPECT_EQ(e2->parent, e1);
  RTE_seg_id_type const k1{Id(2), Id(1), Net(1)}, k2{Id(3), Id(2), Net(2)};
  EXPECT_EQ(RTE_clist_find_seg_in_lists(W(), &W()->fwd, W()->fwd.alt_clists, &k1), e1);
  EXPECT_EQ(RTE_clist_find_seg_in_lists(W(), &W()->fwd, W()->fwd.alt_clists, &k2), nullptr);
  RTE_seg_id_type const old{Id(1), Id(2), Net(1)};
  EXPECT_EQ(RTE_clist_find_seg(W(), rev, &old), nullptr) << "gone from the source";
  EXPECT_EQ(rte_child_cnt(meet), 1u);
}

TEST_F(Expansion_t, FlipReportsAnAnchorOffTheOrigin) {
  Setup(unt_restriction_graph::Row(3));
  RTE_srch_wa_type* rev = &W()->rev;
  RTE_clist_entry_tag* anchor = mSearch->Closed(Id(2), nullptr, RTE_NO_LINK, RTE_STATE_ANCHOR, rev);
  RTE_clist_entry_tag* e1 = mSearch->Closed(Id(1), anchor, Net(1), RTE_STATE_CLOSED, rev);
  RTE_clist_entry_tag* meet = mSearch->Closed(Id(1), nullptr, RTE_NO_LINK, RTE_STATE_CLOSED, &W()->fwd);
  mGoal.node_a = Id(0);
  mGoal.node_b = X;
  EXPECT_EQ(rte_flip_reverse_entries(W(), rev, &W()->fwd, meet, e1), 1u);
}

// The reverse direction's origin is the destination record (fwd.goal); the forward one's the
// start record (rev.goal). The start record here lies on link B (nodes 1 and 2) of the
// junction, 1/4 of the way from 1.
class StartEntries_t : public Expansion_t {
 public:
  virtual mb::road::Graph_t Graph() const { return Junction(); }
  void SetUp() override {
    Setup(Graph());
    mStart.node_a = Id(1);
    mStart.node_b = Id(2);
    mStart.lnk = Net(1);
    mStart.dist_a = 0x1000;
    mStart.dist_b = 0x3000;
    mStart.cost_a = 3;
    mStart.cost_b = 5;
    // Class 2, side A: category 3 step 1 km/h; side B: category 5 step 0 mph.
    mStart.flags = kMdbGoalUseA | kMdbGoalUseB | 2u << 6 | 3u << 12 | 1u << 15 | 5u << 19 | 1u << 25;
    mStart.posn = {0x10000000, 0x08001000};
  }
  static uint32_t Metres(uint32_t semicircles) {
    return static_cast<uint32_t>(((uint64_t{semicircles} * 40076594u >> 31) + 1) >> 1);
  }
};

TEST_F(StartEntries_t, EntryAtEachEndOfTheStartLink) {
  mCfg.cost_model = 0;
  mCfg.time_to_distance = 27;
  RTE_olist_entry_tag* a = nullptr;
  ASSERT_EQ(RTE_init_goal_entry(W(), &W()->fwd, Id(1), &a), 0u);
  EXPECT_EQ(a->node_id, Id(1));
  EXPECT_EQ(a->link_id, Net(1));
  EXPECT_EQ(a->parent->node_id, Id(2)) << "the anchor stands at the far end";
  EXPECT_EQ(rte_entry_state(a->parent), RTE_STATE_ANCHOR);
  EXPECT_EQ(rte_child_cnt(a->parent), 1u);
  RTE_seg_id_type const anchor_key{Id(2), RTE_NO_NODE, RTE_NO_LINK};
  EXPECT_EQ(RTE_clist_find_seg(W(), &W()->fwd, &anchor_key), a->parent) << "the anchor is closed";
  EXPECT_EQ(a->cost, 3u * 27 + Metres(0x1000));
  EXPECT_EQ((a->attr >> 5) & 7, 3u) << "side A's category";
  EXPECT_EQ((a->attr >> 12) & 7, 1u);
  EXPECT_EQ(a->attr & 7, 2u) << "the goal's class";
  EXPECT_EQ((a->attr >> 3) & 1, 1u) << "forward";
  EXPECT_EQ((a->attr >> 8) & 1, 0u);
  scposn_type const n1{mGraph.nodes[1].lat, mGraph.nodes[1].lon};
  EXPECT_EQ(a->heur, rte_octagonal_dist_m(&n1, &W()->goal_posn, W()->cos_lat)) << "from the node to the destination";
  RTE_olist_entry_tag* b = nullptr;
  ASSERT_EQ(RTE_init_goal_entry(W(), &W()->fwd, Id(2), &b), 0u);
  EXPECT_EQ(b->cost, 5u * 27 + Metres(0x3000));
  EXPECT_EQ((b->attr >> 5) & 7, 5u) << "side B's category";
  EXPECT_EQ((b->attr >> 15) & 1, 1u) << "side B's units";
  EXPECT_EQ((b->attr >> 8) & 1, 1u) << "at node_b";
  RTE_olist_entry_tag* none = nullptr;
  EXPECT_EQ(RTE_init_goal_entry(W(), &W()->fwd, Id(3), &none), 1u) << "no end of the start link";
  EXPECT_EQ(none, nullptr);
  // The open-list insert links the entry below its anchor.
  EXPECT_EQ(RTE_olist_add_entry(W(), &W()->fwd, a), a);
  EXPECT_EQ(a->parent->first_child, a);
}

TEST_F(StartEntries_t, StartOnANodeCostsTheExtraAlone) {
  mCfg.cost_model = 0;
  mStart.dist_a = 0;
  RTE_olist_entry_tag* a = nullptr;
  ASSERT_EQ(RTE_init_goal_entry(W(), &W()->fwd, Id(1), &a), 0u);
  EXPECT_EQ(a->cost, 3u * mCfg.time_to_distance);
  // Custom class speeds in shortest mode without distance limits: the bias.
  W()->speed_ratio_set = 32768;
  ASSERT_EQ(RTE_init_goal_entry(W(), &W()->fwd, Id(1), &a), 0u);
  EXPECT_EQ(a->cost, 3u * mCfg.time_to_distance + 32768);
  mCfg.max_distance = 50000;
  ASSERT_EQ(RTE_init_goal_entry(W(), &W()->fwd, Id(1), &a), 0u);
  EXPECT_EQ(a->cost, 3u * mCfg.time_to_distance) << "a distance limit: no bias";
}

TEST_F(StartEntries_t, FastestModeTimesThePartialLink) {
  mCfg.cost_model = 1;
  mCfg.time_to_distance = 0;
  mStart.cost_a = 0;
  RTE_olist_entry_tag* a = nullptr;
  ASSERT_EQ(RTE_init_goal_entry(W(), &W()->fwd, Id(1), &a), 0u);
  // Category 3 (50 km/h) plus one step of 5: 55 km/h, 15.3 m/s.
  EXPECT_NEAR(a->cost, Metres(0x1000) / (55 / 3.6), 1.0);
}

TEST_F(StartEntries_t, LinkWithoutFarEnd) {
  mCfg.cost_model = 0;
  mStart.node_b = X;
  RTE_olist_entry_tag* a = nullptr;
  ASSERT_EQ(RTE_init_goal_entry(W(), &W()->fwd, Id(1), &a), 0u);
  EXPECT_EQ(a->parent->node_id, X);
  EXPECT_EQ(a->link_id, RTE_NO_LINK);
}

TEST_F(StartEntries_t, EntryOnAGivenSegment) {
  W()->rev.prev_adjs[0].attr = 0;
  for (auto& p : W()->fwd.prev_adjs) p.attr = 0;
  W()->fwd.prev_adjs[4].attr = 1;  // an avoidable detour five links back
  RTE_seg_id_type const seg{Id(2), Id(1), Net(1)};
  RTE_olist_entry_tag* e = nullptr;
  uint32_t const open_before = W()->fwd.olist_cnt;
  ASSERT_EQ(RTE_init_clist_goal_entry(W(), &W()->fwd, &seg, &e), 0u);
  EXPECT_EQ(e->node_id, Id(2));
  EXPECT_EQ(e->link_id, Net(1));
  EXPECT_EQ(e->parent->node_id, Id(1));
  EXPECT_EQ(e->cost, 0u);
  EXPECT_EQ(e->entry_flags, RTE_EF_SEG_START);
  EXPECT_EQ(e->aux_cnt, 5u);
  EXPECT_EQ((e->attr >> 8) & 1, 1u) << "the from-node is node_a";
  EXPECT_EQ((e->attr >> 5) & 7, 5u) << "towards node_b: side B";
  EXPECT_EQ(W()->fwd.olist_cnt, open_before) << "not counted";
  mdb_blk_heap_free(&W()->heap, e);
}

TEST_F(StartEntries_t, SegmentStartOnAMainRoadBeginsNoDetour) {
  // Default detour settings: kind 1 (line types 1 and 11) is always a main road, kinds 9 and 14
  // (line types 10 and 22) never are.
  RTE_detour_cfg_type dcfg;
  rte_init_detour_config(&dcfg);
  struct Case_t {
    uint16_t line_type;
    bool settings;
    bool main_road;
  } const cases[] = {{1, true, true}, {11, true, true}, {10, true, false}, {22, true, false}, {1, false, false}};
  for (auto& p : W()->fwd.prev_adjs) p.attr = 0;
  W()->fwd.prev_adjs[4].attr = 1;  // an avoidable detour five links back
  for (Case_t const& c : cases) {
    SCOPED_TRACE(testing::Message() << "line type " << c.line_type << (c.settings ? "" : ", no settings"));
    mStart.line_type = c.line_type;
    W()->detour_cfg = c.settings ? &dcfg : nullptr;
    RTE_seg_id_type const seg{Id(2), Id(1), Net(1)};
    RTE_olist_entry_tag* e = nullptr;
    ASSERT_EQ(RTE_init_clist_goal_entry(W(), &W()->fwd, &seg, &e), 0u);
    EXPECT_EQ((e->attr & RTE_ATTR_MAIN_ROAD) != 0, c.main_road);
    EXPECT_EQ(e->aux_cnt, c.main_road ? 0u : 5u);
    mdb_blk_heap_free(&W()->heap, e);
  }
  W()->detour_cfg = nullptr;
}

// The junction with elevations at its centre and north nodes (none east).
class StartElevations_t : public StartEntries_t {
 public:
  mb::road::Graph_t Graph() const override {
    mb::road::Graph_t g = Junction();
    g.nodes[1].elevation = 120;
    g.nodes[3].elevation = -7;
    return g;
  }
};

TEST_F(StartElevations_t, ElevationOnlyWithElevationCosts) {
  mCfg.cost_model = 0;
  mCfg.elev_kind = 0;
  RTE_olist_entry_tag* e = nullptr;
  ASSERT_EQ(RTE_init_goal_entry(W(), &W()->fwd, Id(1), &e), 0u);
  EXPECT_EQ(e->elev, static_cast<int16_t>(0x8000)) << "no elevation costs: none read";
  W()->elev_cost = 1;
  ASSERT_EQ(RTE_init_goal_entry(W(), &W()->fwd, Id(1), &e), 0u);
  EXPECT_EQ(e->elev, 120);
  ASSERT_EQ(RTE_init_goal_entry(W(), &W()->fwd, Id(2), &e), 0u) << "a node without elevation is no error";
  EXPECT_EQ(e->elev, static_cast<int16_t>(0x8000));
  // On a segment: the elevation of the segment's node.
  RTE_seg_id_type const seg{Id(3), Id(1), Net(2)};
  ASSERT_EQ(RTE_init_clist_goal_entry(W(), &W()->fwd, &seg, &e), 0u);
  EXPECT_EQ(e->elev, -7);
  mdb_blk_heap_free(&W()->heap, e);
}

TEST_F(StartEntries_t, FastestEstimateIsRaisedToThePartitionHeuristicAboveLevelZero) {
  // A partition work area without a tree puts every position in partition 0; the forward
  // estimate is the row of partition 0 towards the destination's partition 5, the reverse one
  // the column of the start's partition 3 (both cached, so no file is read).
  mCfg.cost_model = 1;
  mCfg.time_to_distance = 0;
  mStart.cost_a = 0;
  mGoal = mStart;
  uint32_t fwd_row[4] = {2000000, 1, 2, 3}, rev_col[4] = {10, 11, 12, 13};
  MDB_ppd_row_type rows[2] = {{0, fwd_row}, {0, rev_col}};
  MDB_ppd_wa_type ppd;
  ppd.capacity = 1;
  ppd.header.block_side = 4;
  ppd.far_end[0] = 3;
  ppd.far_end[1] = 5;
  ppd.cache[1] = {&rows[0], 1};
  ppd.cache[0] = {&rows[1], 1};
  MDB_ppd_stats_type stats;
  W()->ppd_wa = &ppd;
  W()->ppd_stats = &stats;
  RTE_olist_entry_tag* e = nullptr;
  ASSERT_EQ(RTE_init_goal_entry(W(), &W()->fwd, Id(1), &e), 0u);
  uint32_t const plain = e->heur;
  ASSERT_LT(plain, 2000000u);
  W()->ppd_ok = 1;
  ASSERT_EQ(RTE_init_goal_entry(W(), &W()->fwd, Id(1), &e), 0u);
  EXPECT_EQ(e->heur, plain) << "level 0: the straight estimate";
  W()->fwd.top_lvl = 1;
  ASSERT_EQ(RTE_init_goal_entry(W(), &W()->fwd, Id(1), &e), 0u);
  EXPECT_EQ(e->heur, 2000000u) << "raised to the partitions' bound";
  EXPECT_EQ(stats.cache_hits, 1u);
  // The reverse direction with a bound below the straight estimate keeps the straight one.
  W()->rev.top_lvl = 1;
  RTE_seg_id_type const seg{Id(2), Id(1), Net(1)};
  ASSERT_EQ(RTE_init_clist_goal_entry(W(), &W()->rev, &seg, &e), 0u);
  EXPECT_GT(e->heur, 10u);
  uint32_t const straight = e->heur;
  rev_col[0] = straight + 500;
  RTE_olist_entry_tag* f = nullptr;
  ASSERT_EQ(RTE_init_clist_goal_entry(W(), &W()->rev, &seg, &f), 0u);
  EXPECT_EQ(f->heur, straight + 500);
  mdb_blk_heap_free(&W()->heap, e);
  mdb_blk_heap_free(&W()->heap, f);
  // Shortest mode never uses it.
  mCfg.cost_model = 0;
  ASSERT_EQ(RTE_init_goal_entry(W(), &W()->fwd, Id(1), &e), 0u);
  EXPECT_LT(e->heur, 2000000u);
  W()->ppd_wa = nullptr;
}

// Meetings at the junction: the forward front's open entry at node 1 came from 0 over A;
// closed entries of the reverse front at node 1 came from 2 over B or from 3 over C.
class Meetings_t : public Expansion_t {
 public:
  void SetUp() override { Use(Junction()); }
  void Use(mb::road::Graph_t const& g) {
    Setup(g);
    mCfg.cost_model = 0;
    mCfg.turn_cost_factor = 0;
    mCfg.ramp_cost = 0;
    mCfg.max_solutions = 12;
    W()->eval_solution = &rte_eval_solution;
  }
  RTE_clist_entry_tag* Back(uint32_t from, uint32_t link, uint32_t cost) {
    RTE_clist_entry_tag* anchor = mSearch->Closed(Id(from), nullptr, RTE_NO_LINK, RTE_STATE_ANCHOR, &W()->rev);
    RTE_clist_entry_tag* c = mSearch->Closed(Id(1), anchor, Net(link), RTE_STATE_CLOSED, &W()->rev);
    c->cost = cost;
    return c;
  }
};

TEST_F(Meetings_t, EveryMeetingCountsTheCheaperIsBest) {
  RTE_clist_entry_tag* via_b = Back(2, 1, 50);
  RTE_clist_entry_tag* via_c = Back(3, 2, 30);
  RTE_olist_entry_tag* e = Arrive(0, 1, 0, &W()->fwd, 100);
  ASSERT_EQ(rte_eval_solution(W(), e, 1), 0u);
  EXPECT_EQ(W()->sol_cnt, 2u);
  // The turn at the joint counts even without a turn-cost factor: the base cost of a left
  // turn, 5/8 of it in shortest mode.
  EXPECT_EQ(W()->best.total, 130u + JunctionTurn(0, 3, 2) * 5 / 8);
  EXPECT_EQ(W()->best.meet_node, Id(1));
  EXPECT_EQ(W()->best.fwd_from, Id(0));
  EXPECT_EQ(W()->best.rev_from, Id(3));
  EXPECT_EQ(W()->best.fwd_link, Net(0));
  EXPECT_EQ(W()->best.rev_link, Net(2));
  EXPECT_EQ(rte_entry_state(via_b), RTE_STATE_SOLUTION);
  EXPECT_EQ(rte_entry_state(via_c), RTE_STATE_SOLUTION);
  // The limit of solutions stops the counting.
  W()->sol_cnt = 0;
  mCfg.max_solutions = 1;
  ASSERT_EQ(rte_eval_solution(W(), e, 1), 0u);
  EXPECT_EQ(W()->sol_cnt, 1u);
}

TEST_F(Meetings_t, UturnMeetingIsRefusedUnlessAllowed) {
  Back(0, 0, 40);  // the reverse front came over A too
  RTE_olist_entry_tag* e = Arrive(0, 1, 0, &W()->fwd, 100);
  mCfg.allow_uturns = 0;
  ASSERT_EQ(rte_eval_solution(W(), e, 1), 0u);
  EXPECT_EQ(W()->sol_cnt, 0u);
  mCfg.allow_uturns = 1;
  ASSERT_EQ(rte_eval_solution(W(), e, 1), 0u);
  EXPECT_EQ(W()->sol_cnt, 1u);
}

TEST_F(Meetings_t, TurnAtTheJointIsCharged) {
  mCfg.cost_model = 1;
  mCfg.turn_cost_factor = 3;
  Back(3, 2, 30);
  RTE_olist_entry_tag* e = Arrive(0, 1, 0, &W()->fwd, 100);
  uint32_t const turn = JunctionTurn(1, 3, 2);
  ASSERT_GT(turn, 0u);
  ASSERT_EQ(rte_eval_solution(W(), e, 1), 0u);
  EXPECT_EQ(W()->best.total, 130u + turn);
}

TEST_F(Meetings_t, DistanceLimitsAndExcludedNodes) {
  Back(2, 1, 50);
  RTE_olist_entry_tag* e = Arrive(0, 1, 0, &W()->fwd, 100);
  mCfg.min_distance = 151;
  ASSERT_EQ(rte_eval_solution(W(), e, 1), 0u);
  EXPECT_EQ(W()->sol_cnt, 0u) << "shorter than min_distance";
  mCfg.min_distance = 0;
  mCfg.max_distance = 149;
  ASSERT_EQ(rte_eval_solution(W(), e, 1), 0u);
  EXPECT_EQ(W()->sol_cnt, 0u) << "longer than max_distance";
  mCfg.max_distance = X;
  // A reverse entry cannot meet the forward front where it ran straight on.
  RTE_clist_entry_tag* anchor = mSearch->Closed(Id(0), nullptr, RTE_NO_LINK, RTE_STATE_ANCHOR, &W()->fwd);
  mSearch->Closed(Id(1), anchor, Net(0), RTE_STATE_CLOSED, &W()->fwd);
  RTE_olist_entry_tag* r = Arrive(2, 1, 1, &W()->rev, 20);
  W()->excl_nodes[0] = Id(1);
  W()->excl_cnt = 1;
  ASSERT_EQ(rte_eval_solution(W(), r, 0), 0u);
  EXPECT_EQ(W()->sol_cnt, 0u);
  W()->excl_cnt = 0;
  ASSERT_EQ(rte_eval_solution(W(), r, 0), 0u);
  EXPECT_EQ(W()->sol_cnt, 1u);
  EXPECT_EQ(W()->best.fwd_from, Id(0)) << "the closed side is the forward half";
  EXPECT_EQ(W()->best.rev_from, Id(2));
}

TEST_F(Meetings_t, CheaperPathBelowAMeetingLowersTheBest) {
  // A meeting without links (both fronts started at the node) is settled by the best record.
  RTE_clist_entry_tag* anchor = mSearch->Closed(Id(3), nullptr, RTE_NO_LINK, RTE_STATE_ANCHOR, &W()->rev);
  RTE_clist_entry_tag* c = mSearch->Closed(Id(1), anchor, RTE_NO_LINK, RTE_STATE_SOLUTION, &W()->rev);
  W()->sol_cnt = 1;
  W()->best.meet_node = Id(1);
  W()->best.total = 500;
  propagate_solution_cost(W(), false, c, 40);
  EXPECT_EQ(W()->best.total, 460u);
}

TEST_F(Meetings_t, PathRestrictionAcrossTheMeeting) {
  // No way from A through the junction onto B: the record is listed at its first node (the
  // forward half's side) or at its last (the reverse half's side); either way a meeting at
  // the junction joining A and B is refused, one joining A and C is not.
  for (uint32_t listed : {0u, 2u}) {
    mb::road::Graph_t g = Junction();
    g.nodFlags |= 2;  // the graph has path restrictions
    mb::road::Restriction_t r = NoAToB();
    if (listed != 0) r.alsoListedAt = {listed};
    g.restrictions.push_back(r);
    Use(g);
    Back(2, 1, 50);
    RTE_olist_entry_tag* e = Arrive(0, 1, 0, &W()->fwd, 100);
    ASSERT_EQ(rte_eval_solution(W(), e, 1), 0u);
    EXPECT_EQ(W()->sol_cnt, 0u) << "listed at " << listed;
    Back(3, 2, 70);
    ASSERT_EQ(rte_eval_solution(W(), e, 1), 0u);
    EXPECT_EQ(W()->sol_cnt, 1u) << "listed at " << listed;
    EXPECT_EQ(W()->best.rev_from, Id(3));
  }
}

TEST_F(Meetings_t, WindowHalvesEndAtTheirAnchors) {
  Use(unt_restriction_graph::Row(5));
  // Forward: anchor 0 - 1 - 2 (open at 2); reverse: anchor 4 - 3 - 2 (closed at 2).
  RTE_clist_entry_tag* fa = mSearch->Closed(Id(0), nullptr, RTE_NO_LINK, RTE_STATE_ANCHOR);
  RTE_clist_entry_tag* f1 = mSearch->Closed(Id(1), fa, Net(0));
  RTE_olist_entry_tag* f2 = mSearch->Open(Id(2), f1, Net(1), 10);
  RTE_clist_entry_tag* ra = mSearch->Closed(Id(4), nullptr, RTE_NO_LINK, RTE_STATE_ANCHOR, &W()->rev);
  RTE_clist_entry_tag* r3 = mSearch->Closed(Id(3), ra, Net(3), RTE_STATE_CLOSED, &W()->rev);
  RTE_clist_entry_tag* r2 = mSearch->Closed(Id(2), r3, Net(2), RTE_STATE_CLOSED, &W()->rev);
  uint32_t nodes[RTE_SOL_WINDOW], links[RTE_SOL_WINDOW - 1];
  for (uint32_t& v : nodes) v = X;
  for (uint32_t& v : links) v = X;
  uint32_t lo = 0, hi = 0;
  ASSERT_EQ(fill_solution_restriction_list(W(), 1, f2, links, nodes, &lo), 0u);
  ASSERT_EQ(fill_solution_restriction_list(W(), 0, r2, links, nodes, &hi), 0u);
  EXPECT_EQ(lo, 28u);
  EXPECT_EQ(hi, 33u);
  uint32_t const want_nodes[] = {Id(0), Id(1), Id(2), Id(3), Id(4)};
  uint32_t const want_links[] = {Net(0), Net(1), Net(2), Net(3)};
  for (uint32_t k = 0; k < 5; ++k) EXPECT_EQ(nodes[28 + k], want_nodes[k]) << k;
  for (uint32_t k = 0; k < 4; ++k) EXPECT_EQ(links[28 + k], want_links[k]) << k;
  // A half cut off above its meeting entry cannot be completed.
  f1->entry_flags |= RTE_EF_CUT_ABOVE;
  EXPECT_EQ(fill_solution_restriction_list(W(), 1, f2, links, nodes, &lo), 3u);
}


// One expansion at the junction of an entry arriving from A (forward, or reverse), with the
// configuration changed by `tweak` after the set-up: copies of the open entries by model node.
class StepSources_t : public Expansion_t {
 public:
  template <class F>
  std::map<uint32_t, RTE_olist_entry_tag> Step(mb::road::Graph_t const& g, F tweak, bool fwd = true) {
    Setup(g);
    mCfg.cost_model = 1;
    mCfg.node_cost_factor = 0;
    mCfg.turn_cost_factor = 0;
    mCfg.ramp_cost = 0;
    tweak();
    RTE_srch_wa_type* srch = fwd ? &W()->fwd : &W()->rev;
    RTE_olist_entry_tag* root = Arrive(0, 1, 0, srch, 1000);
    root->elev = mRootElev;
    EXPECT_EQ(rte_olist_expand_root(W(), srch), mWant);
    // Copies: the next set-up frees the search's memory.
    std::map<uint32_t, RTE_olist_entry_tag> out;
    for (auto const& [far, e] : OpenEntries(srch)) out[far] = *e;
    return out;
  }
  int16_t mRootElev = static_cast<int16_t>(0x8000);
  unsigned mWant = 0;
};

TEST_F(StepSources_t, MinorRoadJunctionCostsASignsWait) {
  auto const plain = Step(Junction(), [] {});
  uint32_t const b = plain.at(2).cost, c = plain.at(3).cost;
  // Traffic-control costs on: three ways, all of road class 0. Straight on pays three
  // quarters of the sign's cost, the turn seven eighths (the node has exactly three ways).
  auto const signed_ = Step(Junction(), [&] {
    W()->htf_cost = 1;
    mCfg.sign_cost_2 = 40;
  });
  EXPECT_EQ(signed_.at(2).cost, b + 30);
  EXPECT_EQ(signed_.at(3).cost, c + 35);
  // Shortest mode pays nothing for it.
  auto const shortest = Step(Junction(), [&] {
    mCfg.cost_model = 0;
    W()->htf_cost = 1;
  });
  auto const shortest_plain = Step(Junction(), [&] { mCfg.cost_model = 0; });
  EXPECT_EQ(shortest.at(2).cost, shortest_plain.at(2).cost);
  // A road of class 1 at the node: no longer a junction of minor roads.
  mb::road::Graph_t g = Junction();
  g.links[2].level = 1;
  auto const major = Step(g, [&] { W()->htf_cost = 1; });
  auto const major_plain = Step(g, [] {});
  EXPECT_EQ(major.at(2).cost, major_plain.at(2).cost);
}

TEST_F(StepSources_t, ASignalledJunctionWaitsAtTheLight) {
  // The junction's extension carries its second flag byte with a signal kind (bits 1-3):
  // every way out waits at the light, paid with the turn (the left turn onto C, across the
  // traffic: half as long again) or with the junction traversal (straight on to B).
  auto step = [&](mb::road::Graph_t const& graph, uint8_t htf, uint32_t light) {
    return Step(graph, [&] {
      W()->htf_cost = htf;
      mCfg.turn_cost_factor = 8;
      mCfg.node_cost_factor = 4;
      mCfg.light_cost = light;
      mCfg.sign_cost_2 = 255;  // the largest sign wait: it would show
    });
  };
  struct Case_t {
    char const* what;
    uint8_t xbyte2;
    uint8_t htf;
    int32_t a_lon;  // the west end of A, east of the plain junction's
    uint32_t b_more, c_more;
  } const cases[] = {
      {"signal kind 1", 0x02, 1, 0, 30, 45},
      {"signal kind 4", 0x08, 1, 0, 30, 45},
      {"traffic-control costs off", 0x02, 0, 0, 0, 0},
      {"a second flag byte without a signal kind", 0x10, 1, 0, 0, 0},
      {"arriving over a link shorter than 30 m", 0x02, 1, 0x4000 - 0x200, 0, 0},
  };
  for (Case_t const& c : cases) {
    SCOPED_TRACE(c.what);
    mb::road::Graph_t g = Junction();
    g.nodes[0].lon += c.a_lon;
    g.links[0].length = mb::road::ModelLength(g.nodes[0], g.nodes[1]) / 256 * 256 + 256;
    g.nodes[1].xbyte2 = c.xbyte2;
    auto const none = step(g, c.htf, 0);
    auto const lit = step(g, c.htf, 30);
    EXPECT_EQ(lit.at(2).cost, none.at(2).cost + c.b_more) << "straight on to B";
    EXPECT_EQ(lit.at(3).cost, none.at(3).cost + c.c_more) << "the turn onto C";
  }
}

TEST_F(StepSources_t, MinorRoadMeetingAHigherClassWaitsAtASign) {
  // A arrives on level class 0; C is of class 1, so the node's highest class is 1 and every
  // way out waits at a sign. The turn onto C pays it with the turn cost, straight on to B
  // (no turn) with the junction traversal, when that is charged.
  mb::road::Graph_t g = Junction();
  g.links[2].level = 1;
  auto step = [&](uint8_t htf, uint32_t sign_cost, uint8_t class_factor, uint32_t node_factor) {
    return Step(g, [&] {
      W()->htf_cost = htf;
      mCfg.turn_cost_factor = 8;
      mCfg.node_cost_factor = node_factor;
      mCfg.sign_cost_2 = sign_cost;
      mCfg.sign_class_factor_2 = class_factor;
    });
  };
  auto const none = step(1, 0, 0, 0);
  auto const signed_ = step(1, 40, 0, 0);
  EXPECT_EQ(signed_.at(3).cost, none.at(3).cost + 40) << "the turn onto C";
  EXPECT_EQ(signed_.at(2).cost, none.at(2).cost) << "straight on without junction costs";
  // One class step above the arriving road at half a sign per step: 40 + 40 / 2.
  EXPECT_EQ(step(1, 40, 128, 0).at(3).cost, none.at(3).cost + 60);
  // With junction traversal costs, straight on pays the sign too.
  auto const none_j = step(1, 0, 0, 4), signed_j = step(1, 40, 0, 4);
  EXPECT_EQ(signed_j.at(2).cost, none_j.at(2).cost + 40);
  // Traffic-control costs off: no wait.
  EXPECT_EQ(step(0, 40, 0, 4).at(3).cost, step(0, 0, 0, 4).at(3).cost);
  // Arriving on a road of class 1 itself: no sign.
  g.links[0].level = 1;
  EXPECT_EQ(step(1, 40, 0, 4).at(3).cost, step(1, 0, 0, 4).at(3).cost);
}

TEST_F(StepSources_t, FastestModeAvoidingHighwaysPaysForASpeedDrop) {
  // Link B drops from category 4 to 1, link C keeps 4.
  mb::road::Graph_t g = Junction();
  g.links[1].speedCat = 1;
  auto const plain = Step(g, [] {});
  auto const avoiding = Step(g, [&] {
    mCfg.road_class_avoid[2] = 255;
    mCfg.road_class_avoid[3] = 255;
  });
  MDB_adj_node_info_type b;
  ASSERT_EQ(Adjacency(W(), Id(1), Id(2), Net(1), &b), 0u);
  ASSERT_EQ(b.adj_attr_lo & 7, 7) << "no limit step: the class time of category 1, 50 tenths of m/s";
  // Twelve times the time of spd_drop_cost metres at 5 m/s.
  double const penalty = 12.0 * mCfg.spd_drop_cost / 5.0;
  EXPECT_NEAR(static_cast<double>(avoiding.at(2).cost - plain.at(2).cost), penalty, 12.0);
  EXPECT_EQ(avoiding.at(3).cost, plain.at(3).cost) << "no drop onto C";
  // Not from a road of category 3 or below.
  g.links[0].speedCat = 3;
  auto const slow = Step(g, [&] {
    mCfg.road_class_avoid[2] = 255;
    mCfg.road_class_avoid[3] = 255;
  });
  auto const slow_plain = Step(g, [] {});
  EXPECT_EQ(slow.at(2).cost, slow_plain.at(2).cost);
}

TEST_F(StepSources_t, ClimbCostsInTheSenseOfTravel) {
  // The junction at 100 m, B at 150 m, C at 100 m.
  mb::road::Graph_t g = Junction();
  g.nodes[1].elevation = 100;
  g.nodes[2].elevation = 150;
  g.nodes[3].elevation = 100;
  mRootElev = 100;
  auto climbing = [&] {
    mCfg.cost_model = 0;
    mCfg.elevation_mode = 3;
    mCfg.climb_time_factor = 4;
    mCfg.elev_kind = 0;
    W()->elev_cost = 1;
  };
  auto const plain = Step(g, [&] { mCfg.cost_model = 0; });
  auto const fwd = Step(g, climbing);
  EXPECT_EQ(fwd.at(2).elev, 150) << "the entry keeps its node's elevation";
  EXPECT_EQ(fwd.at(2).cost, plain.at(2).cost + 50 * 4) << "50 m up to B";
  EXPECT_EQ(fwd.at(3).cost, plain.at(3).cost) << "level to C";
  // The reverse front travels from B down to the junction: no climb.
  auto const rev_plain = Step(g, [&] { mCfg.cost_model = 0; }, false);
  auto const rev = Step(g, climbing, false);
  EXPECT_EQ(rev.at(2).cost, rev_plain.at(2).cost);
  // Without the root's elevation nothing is charged.
  mRootElev = static_cast<int16_t>(0x8000);
  EXPECT_EQ(Step(g, climbing).at(2).cost, plain.at(2).cost);
}

TEST_F(StepSources_t, TheWayBackToTheTrackJoinsTheEstimate) {
  // A track 0x8000 semicircles (about 300 m) north of the junction, west to east.
  int32_t const lat = 0x10000000 + 0x8000;
  scposn_type const track[2] = {{lat, 0x07000000}, {lat, 0x09000000}};
  auto const plain = Step(Junction(), [&] { mCfg.cost_model = 0; });
  auto const following = Step(Junction(), [&] {
    mCfg.cost_model = 0;
    mCfg.trk_first = track;
    mCfg.trk_end = track + 2;
  });
  for (uint32_t far : {2u, 3u}) {
    double const metres = (lat - mGraph.nodes[far].lat) * 40076594.0 / 4294967296.0;
    EXPECT_NEAR(static_cast<double>(following.at(far).heur - plain.at(far).heur), metres, metres * 0.01) << far;
    EXPECT_EQ(following.at(far).cost, plain.at(far).cost) << "the link costs stay";
  }
}

// The per-entry hook: what it was told, and its answer.
struct Hook_t {
  std::vector<std::pair<uint8_t, uint32_t>> events;
  unsigned answer = 0;
  uint8_t stop_kind = 255;
  static Hook_t* current;
  static unsigned Cb(RTE_wa_type*, uint8_t kind, RTE_list_entry_base_tag const* e, uint32_t) {
    current->events.emplace_back(kind, e->node_id);
    return kind == current->stop_kind ? current->answer : 0u;
  }
};
Hook_t* Hook_t::current = nullptr;

TEST_F(StepSources_t, EachNewEntryIsReportedAndTheAnswerStopsTheStep) {
  Hook_t hook;
  Hook_t::current = &hook;
  auto const open = Step(Junction(), [&] {
    W()->progress_cb = &Hook_t::Cb;
    mCfg.no_entry_progress = 0;
  });
  ASSERT_EQ(open.size(), 2u);
  ASSERT_EQ(hook.events.size(), 3u);
  EXPECT_EQ(hook.events[0].first, 0);
  EXPECT_EQ(hook.events[1].first, 0);
  EXPECT_EQ((std::set<uint32_t>{hook.events[0].second, hook.events[1].second}), (std::set<uint32_t>{Id(2), Id(3)}));
  EXPECT_EQ(hook.events[2], (std::pair<uint8_t, uint32_t>{1, Id(1)})) << "then the root's close";
  // Silenced by the configuration.
  hook.events.clear();
  Step(Junction(), [&] { W()->progress_cb = &Hook_t::Cb; });
  EXPECT_TRUE(hook.events.empty());
  // An answer that asks to stop ends the step with it; the root stays open.
  hook = Hook_t{};
  hook.stop_kind = 0;
  hook.answer = 7;
  mWant = 7;
  auto const stopped = Step(Junction(), [&] {
    W()->progress_cb = &Hook_t::Cb;
    mCfg.no_entry_progress = 0;
  });
  EXPECT_EQ(hook.events.size(), 1u);
  EXPECT_EQ(stopped.count(1), 1u) << "the root is still open";
}

TEST_F(StepSources_t, PartitionValuesRaiseTheFastestEstimate) {
  // Two partitions split a little north of the junction's latitude: C (node 3) lies in the
  // northern one with the destination's far end, the junction and B in the southern one,
  // 500000 away.
  int32_t const lat = 0x10000000, lon = 0x08000000, d = 0x8000;
  tlx::mapbuild::ppd::Ppd_t file = unt_ppd_files::TwoPartitions(lat + d, lon + d, lat - 0x6000, lon - d, 500000);
  file.valueWidth = 20;
  unt_ppd_files::Listed_t listed({file});
  unt_ppd_files::Opened_t o;
  scposn_type const at{lat, lon};
  ASSERT_EQ(MDB_open_ppd_wa(&o.wa, &at), MDB_OK);
  o.wa.far_end[0] = 0;
  o.wa.far_end[1] = 1;
  auto const plain = Step(Junction(), [] {});
  auto const ppd = Step(Junction(), [&] {
    W()->ppd_ok = 1;
    W()->ppd_wa = &o.wa;
  });
  EXPECT_EQ(ppd.at(2).heur, 500000u) << "the partitions' value beats the straight line";
  EXPECT_EQ(ppd.at(3).heur, plain.at(3).heur) << "in the far end's partition: the straight line";
  EXPECT_EQ(ppd.at(2).cost, plain.at(2).cost);
  // Only the fastest mode takes it.
  auto const shortest = Step(Junction(), [&] {
    mCfg.cost_model = 0;
    W()->ppd_ok = 1;
    W()->ppd_wa = &o.wa;
  });
  auto const shortest_plain = Step(Junction(), [&] { mCfg.cost_model = 0; });
  EXPECT_EQ(shortest.at(2).heur, shortest_plain.at(2).heur);
}

// The junction's link B as one piece from the junction to node 2 (map 77).
unsigned PieceOfB(RTE_wa_type* wa, MDB_rte_nod_wa_type*, MDB_rte_node_info_type const*, MDB_adj_node_info_type const* adj,
                  RTE_adj_seg_list_type* out) {
  auto const* ids = static_cast<std::vector<uint32_t> const*>(wa->dyn_cost_user);
  if (adj->adj_node != (*ids)[2]) return MDB_NONE;
  out->map_id = 77, out->link_id = adj->adj_link, out->count = 1;
  out->from_node_id[0] = (*ids)[1], out->node_id[0] = (*ids)[2], out->percent[0] = 100;
  return MDB_OK;
}

TEST_F(StepSources_t, ALinkOfTheLearnedRouteCostsAQuarter) {
  // The trip follows learned route 1, which runs over link B from the junction to node 2.
  unt_pref_links_db::Db_t d{false};
  scposn_type const p{0x10000000, 0x08000000};  // the junction
  Setup(Junction());
  std::vector<uint32_t> ids = mWritten.nodeIds;
  ASSERT_EQ(MDB_add_preferred_node_link_segment(d.db, 77, Id(2), Id(1), Net(1), &p, 1), MDB_OK);
  uint32_t const route = 1;
  MDB_pref_link_wa_type pl;
  ASSERT_EQ(MDB_init_preferred_link_wa(&pl, &route, true, false), MDB_OK);
  std::vector<MDB_preferred_node_link_type> links[2] = {std::vector<MDB_preferred_node_link_type>(16),
                                                        std::vector<MDB_preferred_node_link_type>(16)};
  pl.trip.bbox = MDB_bbox_type{0x11000000, 0x09000000, 0x0F000000, 0x07000000};
  pl.trip.ref_posn = &p;
  for (int k = 0; k < 2; ++k) {
    pl.cache[k].capacity = 16;
    pl.cache[k].links = links[k].data();
  }
  date_type date{12, 16, 2026};
  time_type time{8, 0, 0};
  RTE_adj_piece_lists_type lists;
  auto const plain = Step(Junction(), [] {});
  auto const preferred = Step(Junction(), [&] {
    mCfg.date = &date;
    mCfg.time = &time;
    W()->pref_links = &pl;
    W()->pref_links_on = 1;
    W()->adj_lists = &lists;
    W()->get_segs_for_adjacency = &PieceOfB;
    W()->dyn_cost_user = &ids;
  });
  MDB_adj_node_info_type b;
  ASSERT_EQ(Adjacency(W(), Id(1), Id(2), Net(1), &b), 0u);
  uint32_t const link_time = plain.at(2).cost - 1000;
  EXPECT_NEAR(static_cast<double>(preferred.at(2).cost - 1000), link_time / 4.0, 1.0) << "a quarter of the link";
  EXPECT_EQ((preferred.at(2).attr >> 18) & 1, 1u) << "arrived over a learned preferred link";
  EXPECT_EQ(preferred.at(3).cost, plain.at(3).cost) << "C is no piece of the route";
  EXPECT_EQ((preferred.at(3).attr >> 18) & 1, 0u);
  EXPECT_EQ(MDB_close_preferred_link_wa(&pl), MDB_OK);
}

TEST_F(StepSources_t, APreferredTrailDividesTheStepAndDropsTheEstimate) {
  // Link B (junction to node 2, map 77) is a segment of the preferred trail; C is not.
  Setup(Junction());
  int32_t const lat = 0x10000000, lon = 0x08000000;
  unt_ptrail_db::Trail_t trail({{77, Net(1), Id(1), Id(2), lat, lon, lat, lon + 0x4000}});
  ASSERT_EQ(trail.Open(4096), MDB_OK);
  auto const plain = Step(Junction(), [&] { mCfg.cost_model = 0; });
  auto const trails = Step(Junction(), [&] {
    mCfg.cost_model = 0;
    mCfg.ptrail_on = 1;
    mCfg.ptrail_factor = 4;
    W()->ptrail_wa = &trail.wa;
  });
  EXPECT_EQ(trails.at(2).cost, 1000 + (plain.at(2).cost - 1000) / 4) << "the step's cost over the factor";
  EXPECT_EQ(trails.at(3).cost, plain.at(3).cost);
  EXPECT_EQ(trails.at(2).heur, 0u) << "no estimate with preferred trails";
  EXPECT_EQ(trails.at(3).heur, 0u);
  EXPECT_GT(plain.at(3).heur, 0u);
}

// A forward half whose open entry starts on a given segment: past the anchor at the segment's
// from-node the half goes on with the direction's previous adjacencies, nearest first, up to
// the first empty record, and counts as complete there.
TEST_F(Meetings_t, WindowHalfFromASegmentStartGoesOnInTheHistory) {
  Use(unt_restriction_graph::Row(6));
  RTE_clist_entry_tag* fa = mSearch->Closed(Id(2), nullptr, RTE_NO_LINK, RTE_STATE_ANCHOR);
  RTE_olist_entry_tag* f3 = mSearch->Open(Id(3), fa, Net(2), 10);
  f3->entry_flags |= RTE_EF_SEG_START;
  auto record = [](RTE_prev_adj_type* r, uint32_t node, uint32_t link) {
    r->node_id = node;
    for (int i = 0; i < 3; ++i) r->link_id[i] = static_cast<uint8_t>(link >> (8 * i));
  };
  for (RTE_prev_adj_type& r : W()->fwd.prev_adjs) record(&r, X, 0xFFFFFF);
  record(&W()->fwd.prev_adjs[0], Id(1), Net(1));
  record(&W()->fwd.prev_adjs[1], Id(0), Net(0));
  uint32_t nodes[RTE_SOL_WINDOW], links[RTE_SOL_WINDOW - 1];
  for (uint32_t& v : nodes) v = X;
  for (uint32_t& v : links) v = X;
  uint32_t lo = 0;
  ASSERT_EQ(fill_solution_restriction_list(W(), 1, f3, links, nodes, &lo), 0u);
  EXPECT_EQ(lo, 27u);
  for (uint32_t k = 0; k < 4; ++k) EXPECT_EQ(nodes[27 + k], Id(k)) << k;
  for (uint32_t k = 0; k < 3; ++k) EXPECT_EQ(links[27 + k], Net(k)) << k;
  EXPECT_EQ(nodes[26], X) << "nothing past the history's last record";
}

// Two window nodes that no adjacency over their link joins, in either sense (node 2 lies
// between them on one network link, but the lists hold only its single stretches): the half
// cannot be completed along its links and the fill fails with 1.
TEST_F(Meetings_t, WindowHalfOverAPairNoAdjacencyJoinsFails) {
  mb::road::Graph_t g = unt_restriction_graph::Row(5);
  g.links[2].netId = g.links[1].netId;
  Use(g);
  RTE_clist_entry_tag* fa = mSearch->Closed(Id(1), nullptr, RTE_NO_LINK, RTE_STATE_ANCHOR);
  RTE_olist_entry_tag* f3 = mSearch->Open(Id(3), fa, Net(1), 10);
  uint32_t nodes[RTE_SOL_WINDOW], links[RTE_SOL_WINDOW - 1];
  for (uint32_t& v : nodes) v = X;
  for (uint32_t& v : links) v = X;
  uint32_t lo = 0;
  EXPECT_EQ(fill_solution_restriction_list(W(), 1, f3, links, nodes, &lo), 1u);
}

// A row whose links a and a + 1 are the two stretches of one network link, with a secondary
// adjacency at node `at` (a or a + 2) that reaches the other end over it directly: node a + 1
// lies between them without a junction, and the other end has no such adjacency back.
mb::road::Graph_t RowPassingANode(uint32_t n, uint32_t a, uint32_t at) {
  mb::road::Graph_t g = unt_restriction_graph::Row(n);
  g.links[a + 1].netId = g.links[a].netId;
  g.continuations.push_back({at, at == a ? a : a + 1, at == a ? a + 2 : a});
  return g;
}

// A half whose link passes a node between two window nodes: the node is put between them,
// in the forward half (node 3 inner, node 1 outer, node 2 passed; reading back from node 3)
// as in the reverse half, whose outermost node then drops off the window's edge.
TEST_F(Meetings_t, WindowHalfHoldsTheNodeItsLinkPasses) {
  uint32_t nodes[RTE_SOL_WINDOW], links[RTE_SOL_WINDOW - 1];
  auto clear = [&] {
    for (uint32_t& v : nodes) v = X;
    for (uint32_t& v : links) v = X;
  };
  {
    Use(RowPassingANode(5, 1, 3));
    MDB_adj_node_info_type adj;
    ASSERT_EQ(Adjacency(W(), Id(3), Id(1), Net(1), &adj), 0u) << "the secondary adjacency is written";
    ASSERT_NE(Adjacency(W(), Id(1), Id(3), Net(1), &adj), 0u);
    RTE_clist_entry_tag* fa = mSearch->Closed(Id(1), nullptr, RTE_NO_LINK, RTE_STATE_ANCHOR);
    RTE_olist_entry_tag* f3 = mSearch->Open(Id(3), fa, Net(1), 10);
    clear();
    uint32_t lo = 0;
    ASSERT_EQ(fill_solution_restriction_list(W(), 1, f3, links, nodes, &lo), 0u);
    EXPECT_EQ(lo, 28u);
    for (uint32_t k = 0; k < 3; ++k) EXPECT_EQ(nodes[28 + k], Id(1 + k)) << k;
    EXPECT_EQ(links[28], Net(1));
    EXPECT_EQ(links[29], Net(1));
    EXPECT_EQ(nodes[27], X);
  }
  {
    // Reverse: nodes 0 .. 32 without 21 fill positions 30 .. 61 exactly (node 22 reached
    // from node 20 over the link that passes 21); node 21 goes in at position 51 and node 32
    // drops out.
    Use(RowPassingANode(33, 20, 20));
    RTE_list_entry_base_tag* p = mSearch->Closed(Id(32), nullptr, RTE_NO_LINK, RTE_STATE_ANCHOR, &W()->rev);
    for (uint32_t k = 32; k-- > 0;) {
      if (k == 21) continue;
      p = mSearch->Closed(Id(k), p, Net(k), RTE_STATE_CLOSED, &W()->rev);
    }
    clear();
    uint32_t hi = 0;
    ASSERT_EQ(fill_solution_restriction_list(W(), 0, p, links, nodes, &hi), 0u);
    EXPECT_EQ(hi, RTE_SOL_WINDOW);
    for (uint32_t k = 0; k < 32; ++k) EXPECT_EQ(nodes[30 + k], Id(k)) << k;
    for (uint32_t k = 0; k < 31; ++k) EXPECT_EQ(links[30 + k], Net(k)) << k;
  }
}

// A ban from the passed node 2 through the meeting at node 3 onto node 4: the forward half
// starts on the segment from node 1 to node 3, over the link that passes node 2, so only the
// completed window names the ban's first node before the meeting. The meeting is refused
// with the ban and accepted without it.
TEST_F(Meetings_t, BanFromAPassedNodeThroughTheMeetingHolds) {
  for (bool const ban : {true, false}) {
    SCOPED_TRACE(ban ? "banned" : "free");
    mb::road::Graph_t g = RowPassingANode(5, 1, 3);
    g.nodFlags |= 2;
    if (ban) {
      mb::road::Restriction_t r;
      r.type = 5;
      r.nodes = {2, 3, 4};
      r.links = {2, 3};
      r.alsoListedAt = {3};
      g.restrictions.push_back(r);
    }
    Use(g);
    for (RTE_prev_adj_type& p : W()->fwd.prev_adjs) {
      p.node_id = X;
      p.link_id[0] = p.link_id[1] = p.link_id[2] = 0xFF;
    }
    RTE_clist_entry_tag* ra = mSearch->Closed(Id(4), nullptr, RTE_NO_LINK, RTE_STATE_ANCHOR, &W()->rev);
    RTE_clist_entry_tag* c = mSearch->Closed(Id(3), ra, Net(3), RTE_STATE_CLOSED, &W()->rev);
    c->cost = 50;
    RTE_clist_entry_tag* fa = mSearch->Closed(Id(1), nullptr, RTE_NO_LINK, RTE_STATE_ANCHOR);
    RTE_olist_entry_tag* e = mSearch->Open(Id(3), fa, Net(1), 100);
    e->entry_flags |= RTE_EF_SEG_START;
    ASSERT_EQ(rte_eval_solution(W(), e, 1), 0u);
    EXPECT_EQ(W()->sol_cnt, ban ? 0u : 1u);
  }
}

// The graph's adjacencies with the zone bit on one link.
uint32_t gZoneLink = 0xFFFFFFFF;
unsigned ZoneAdjacency(RTE_wa_type* wa, uint32_t from, uint32_t to, uint32_t link, MDB_adj_node_info_type* out) {
  unsigned const s = Expansion_t::Adjacency(wa, from, to, link, out);
  if (s == 0) out->adj_bits2 = (link & 0xFFFFFF) == gZoneLink ? 1 : 0;
  return s;
}

TEST_F(Meetings_t, ATruckEnteringAZoneAtTheMeetingPaysTheBorderEvenAfterAMapJump) {
  mCfg.vehicle_kind = 6;
  mCfg.zone_border_check = 1;
  mCfg.zone_border_cost = 7;
  mCfg.time_to_distance = 3;
  W()->node_adjacency = &ZoneAdjacency;
  // The reverse front came to node 1 from 2 over B and went on there without a link (as after a
  // map jump); the forward front arrives over A.
  RTE_clist_entry_tag* anchor = mSearch->Closed(Id(2), nullptr, RTE_NO_LINK, RTE_STATE_ANCHOR, &W()->rev);
  RTE_clist_entry_tag* over_b = mSearch->Closed(Id(1), anchor, Net(1), RTE_STATE_CLOSED, &W()->rev);
  over_b->cost = 1000;
  RTE_clist_entry_tag* jumped = mSearch->Closed(Id(1), over_b, RTE_NO_LINK, RTE_STATE_CLOSED, &W()->rev);
  jumped->cost = 50;
  RTE_olist_entry_tag* e = Arrive(0, 1, 0, &W()->fwd, 100);
  struct Case_t {
    char const* what;
    uint32_t zone_link;  // model link
    uint32_t more;
  } const cases[] = {
      {"the zone lies on the reverse side: entered at the meeting", 1, 7 * 3},
      {"the zone lies on the forward side: left at the meeting", 0, 0},
      {"no zone", 2, 0},
  };
  for (Case_t const& c : cases) {
    SCOPED_TRACE(c.what);
    gZoneLink = Net(c.zone_link);
    W()->sol_cnt = 0;
    ASSERT_EQ(rte_eval_solution(W(), e, 1), 0u);
    EXPECT_EQ(W()->sol_cnt, 2u);
    EXPECT_EQ(W()->best.rev_link, RTE_NO_LINK) << "the half after the jump is the cheaper";
    EXPECT_EQ(W()->best.total, 150u + c.more);
  }
  gZoneLink = 0xFFFFFFFF;
}

TEST_F(Meetings_t, ASignalledMeetingNodeWaitsAtTheLight) {
  // The forward front arrives at the junction over A, the reverse front's half leaves it
  // straight on over B or to the left over C (across the traffic: half as long again).
  struct Case_t {
    char const* what;
    uint8_t xbyte2;
    uint8_t htf;
    uint32_t from, link;  // the reverse half's far node and link (model)
    uint32_t more;
  } const cases[] = {
      {"straight on at a light", 0x02, 1, 2, 1, 30},
      {"across the traffic at a light", 0x08, 1, 3, 2, 45},
      {"traffic-control costs off", 0x02, 0, 2, 1, 0},
      {"a second flag byte without a signal kind", 0x10, 1, 2, 1, 0},
  };
  for (Case_t const& c : cases) {
    SCOPED_TRACE(c.what);
    auto total = [&](uint32_t light) {
      mb::road::Graph_t g = Junction();
      g.nodes[1].xbyte2 = c.xbyte2;
      Use(g);
      W()->htf_cost = c.htf;
      mCfg.light_cost = light;
      Back(c.from, c.link, 50);
      RTE_olist_entry_tag* e = Arrive(0, 1, 0, &W()->fwd, 100);
      EXPECT_EQ(rte_eval_solution(W(), e, 1), 0u);
      EXPECT_EQ(W()->sol_cnt, 1u);
      return W()->best.total;
    };
    uint32_t const none = total(0);
    EXPECT_EQ(total(30), none + c.more);
  }
}

using ExpansionDeathTest = Expansion_t;

TEST_F(ExpansionDeathTest, ListCheckAfterTheStepRaisesTheEngineAssertion) {
  Setup(Junction());
  W()->validate_lists = 1;
  Arrive(0, 1, 0, &W()->fwd);
  ASSERT_EQ(rte_olist_expand_root(W(), &W()->fwd), 0u) << "sound lists pass the check";
  // A closed entry whose child count disagrees with its children.
  RTE_olist_entry_tag* e = Arrive(3, 1, 2, &W()->fwd);
  rte_set_child_cnt(e->parent, 5);
  EXPECT_DEATH(rte_olist_expand_root(W(), &W()->fwd), "");
}

TEST_F(Expansion_t, ASearchThatMustDifferTakesNoSegmentOfTheEarlierPath) {
  // The earlier search's kept path, in the forward direction's reference lists, runs from
  // node 1 to node 2 over B. Expanding node 1 (reached from 0 over A) in either direction
  // leaves out the way over B while the calculation must differ from that search, and takes
  // no closed segment again even where it would be cheaper now.
  struct Case_t {
    char const* what;
    bool fwd;
    bool ref;
    bool closed_b;  // node 2 over B closed in the expanding direction at a higher cost
    bool to_2;      // an open entry at node 2 results
  } const cases[] = {
      {"forward, no reference", true, false, false, true},
      {"forward, the reference's path", true, true, false, false},
      {"reverse, the reference's path turned round", false, true, false, false},
      {"forward, closed more dearly, no reference: repaired", true, false, true, false},
      {"forward, closed more dearly with a reference: left", true, true, true, false},
  };
  for (Case_t const& c : cases) {
    SCOPED_TRACE(c.what);
    Setup(Junction());
    RTE_srch_wa_type* srch = c.fwd ? &W()->fwd : &W()->rev;
    RTE_srch_wa_type* ref = &W()->fwd;
    // The kept path's segment, seen as the forward direction holds it: at 2, from 1, over B.
    RTE_clist_entry_tag* at1 = rte_alloc_closed_entry(W());
    RTE_clist_entry_tag* at2 = rte_alloc_closed_entry(W());
    ASSERT_NE(at2, nullptr);
    at1->node_id = Id(1);
    at1->link_id = RTE_NO_LINK;
    at2->node_id = Id(2);
    at2->link_id = Net(1);
    at2->parent = at1;
    RTE_closed_list_insert(&ref->alt_clists[at2->node_id & ref->clist_mask], at2);
    if (!c.fwd) {
      // The reverse direction's segment over B from 1 to 2 is the kept (2 -> 1) turned round:
      // the reference holds it at 1, from 2.
      RTE_closed_list_remove(&ref->alt_clists[at2->node_id & ref->clist_mask], at2);
      at1->node_id = Id(2);
      at2->node_id = Id(1);
      RTE_closed_list_insert(&ref->alt_clists[at2->node_id & ref->clist_mask], at2);
    }
    W()->ref_srch = c.ref ? ref : nullptr;
    RTE_olist_entry_tag* root = Arrive(0, 1, 0, srch, 100);
    RTE_clist_entry_tag* dear = nullptr;
    if (c.closed_b) {
      RTE_clist_entry_tag* a1 = mSearch->Closed(Id(1), nullptr, RTE_NO_LINK, RTE_STATE_ANCHOR, srch);
      dear = mSearch->Closed(Id(2), a1, Net(1), RTE_STATE_CLOSED, srch);
      dear->cost = 1000000;
    }
    (void)root;
    ASSERT_EQ(rte_olist_expand_root(W(), srch), 0u);
    std::map<uint32_t, RTE_olist_entry_tag*> open = OpenEntries(srch);
    EXPECT_EQ(open.count(2), c.to_2 ? 1u : 0u);
    EXPECT_EQ(open.count(3), 1u) << "the way over C is taken";
    if (dear != nullptr) {
      RTE_seg_id_type const key{Id(2), Id(1), Net(1)};
      RTE_clist_entry_tag const* now = RTE_clist_find_seg(W(), srch, &key);
      ASSERT_NE(now, nullptr);
      EXPECT_EQ(now->cost < 1000000u, !c.ref) << "repaired only without a reference";
    }
    RTE_closed_list_remove(&ref->alt_clists[at2->node_id & ref->clist_mask], at2);
    W()->ref_srch = nullptr;
  }
}

TEST_F(Meetings_t, ASearchThatMustDifferMeetsNowhereTheOtherFrontCameTheOtherWay) {
  // The reverse front reached node 1 from 3 over C, and node 0 from 1 over A: the forward
  // entry's own link travelled the other way.
  Back(3, 2, 30);
  RTE_clist_entry_tag* anchor = mSearch->Closed(Id(1), nullptr, RTE_NO_LINK, RTE_STATE_ANCHOR, &W()->rev);
  mSearch->Closed(Id(0), anchor, Net(0), RTE_STATE_CLOSED, &W()->rev);
  RTE_olist_entry_tag* e = Arrive(0, 1, 0, &W()->fwd, 100);
  for (bool ref : {false, true}) {
    SCOPED_TRACE(ref ? "a reference search" : "none");
    W()->ref_srch = ref ? &W()->fwd : nullptr;
    W()->sol_cnt = 0;
    ASSERT_EQ(rte_eval_solution(W(), e, 1), 0u);
    EXPECT_EQ(W()->sol_cnt, ref ? 0u : 1u);
  }
  W()->ref_srch = nullptr;
}

// The junction with A and C one-way in the sense 0 -> 1 -> 3 (or two-way) and priority bits
// on them: the cases of the crossing turn from A onto C, and the turn they cost in eighths
// of the same turn between two-way links (both halved, one of them with priority 5/8, only
// one link one-way 3/4; priority alone changes nothing).
struct PriorityCase_t {
  char const* what;
  bool one_way_a, one_way_c, prio_a, prio_c;
  uint32_t eighths;
};
constexpr PriorityCase_t kPriorityCases[] = {
    {"both one-way, neither with priority", true, true, false, false, 4},
    {"both one-way, the leaving link with priority", true, true, false, true, 5},
    {"both one-way, the arriving link with priority", true, true, true, false, 5},
    {"only the arriving link one-way, the leaving with priority", true, false, false, true, 6},
    {"two-way links, the leaving with priority", false, false, false, true, 8},
};

mb::road::Graph_t PriorityJunction(PriorityCase_t const& c) {
  mb::road::Graph_t g = Junction();
  g.links[0].oneWay = c.one_way_a;
  g.links[2].oneWay = c.one_way_c;
  g.links[0].priority = c.prio_a;
  g.links[2].priority = c.prio_c;
  return g;
}

TEST_F(StepSources_t, ACrossingTurnBetweenOneWayLinksWeighsTheirPriority) {
  // Fastest mode, category 4 and class 0 both: the left turn onto C is a crossing turn of
  // base 4, scaled to 4 x 4 x 8 = 128 before the one-way and priority step (exact in eighths).
  auto turn = [&](mb::road::Graph_t const& g) {
    auto const with = Step(g, [&] { mCfg.turn_cost_factor = 8; });
    auto const without = Step(g, [] {});
    return with.at(3).cost - without.at(3).cost;
  };
  uint32_t const two_way = turn(Junction());
  ASSERT_EQ(two_way, 96u) << "128, three quarters of it between class-0 main roads";
  for (PriorityCase_t const& c : kPriorityCases) {
    SCOPED_TRACE(c.what);
    mb::road::Graph_t const g = PriorityJunction(c);
    uint32_t const t = turn(g);
    MDB_adj_node_info_type in, out;
    ASSERT_EQ(Adjacency(W(), Id(1), Id(0), Net(0), &in), 0u);
    ASSERT_EQ(Adjacency(W(), Id(1), Id(3), Net(2), &out), 0u);
    ASSERT_EQ((in.adj_type_bits >> 15) & 1, c.prio_a ? 1u : 0u) << "the arriving link's priority bit as read";
    ASSERT_EQ((out.adj_type_bits >> 15) & 1, c.prio_c ? 1u : 0u) << "the leaving link's priority bit as read";
    EXPECT_EQ(t * 8, two_way * c.eighths);
  }
}

TEST_F(Meetings_t, ACrossingTurnAtTheJointWeighsThePriorityOfBothLinks) {
  // The forward front arrives over A, the reverse front came over C: the turn between them
  // at the meeting is the same crossing turn as in the expansion.
  auto turn = [&](mb::road::Graph_t const& g) {
    Use(g);
    mCfg.cost_model = 1;
    mCfg.turn_cost_factor = 8;
    Back(3, 2, 30);
    RTE_olist_entry_tag* e = Arrive(0, 1, 0, &W()->fwd, 100);
    EXPECT_EQ(rte_eval_solution(W(), e, 1), 0u);
    EXPECT_EQ(W()->sol_cnt, 1u);
    return W()->best.total - 130;
  };
  uint32_t const two_way = turn(Junction());
  ASSERT_EQ(two_way, 96u);
  for (PriorityCase_t const& c : kPriorityCases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(turn(PriorityJunction(c)) * 8, two_way * c.eighths);
  }
}

}  // namespace unt_node_expansion_test
