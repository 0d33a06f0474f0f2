// Turn, node traversal, traffic-control, track and climb costs, worked out by hand from the
// rules for small cases.
#include <gtest/gtest.h>

#include <climits>

#include "MDB_Coordinates.h"
#include "MDB_FileBuffers.h"
#include "MDB_Frame.h"
#include "MDB_NodeAdjacency.h"
#include "MDB_RoadGraph.h"
#include "MDB_RouteConfig.h"
#include "MDB_RouteCosts.h"
#include "MDB_RouteFuel.h"
#include "RTE_WorkArea.h"
#include "TLX_MapBuilder.h"
#include "TLX_MapTileFolder.h"
#include "TLX_RoadGraph.h"
#include "UNT_RouteWorkArea.h"

namespace unt_route_costs_test {

class MdbRouteCosts : public ::testing::Test {
 protected:
  void SetUp() override {
    unt_route_work_area::Fill(&wa_, &cfg_);
    nod_.map_id = 7;
  }
  void LeftTraffic(bool on) { nod_.nod.nod_flags = on ? 0x100 : 0; }

  // A turn of angle x with the arriving link's adjacency heading north.
  struct Turn_t {
    unsigned x = 0;
    uint8_t mode = 1, cat_in = 4, cat_out = 4, class_in = 1, class_out = 1;
    uint8_t oneway_in = 0, oneway_out = 0, round_in = 0, round_out = 0, prio_in = 0, prio_out = 0;
    uint8_t rev = 0, adj_cnt = 4;
  };
  uint32_t Cost(Turn_t const& t, uint8_t* uturn = nullptr) {
    auto const out = static_cast<uint8_t>(t.x + 128);
    uint8_t head_in = 0, head_out = out;
    if (t.rev) std::swap(head_in, head_out);
    return RTE_get_turn_cost(&wa_, &nod_, t.mode, t.cat_in, t.cat_out, 0, 0, 0, 0, t.class_in, t.class_out, head_in,
                             head_out, t.oneway_in, t.oneway_out, t.round_in, t.round_out, t.prio_in, t.prio_out,
                             t.rev, t.adj_cnt, uturn);
  }

  MDB_rte_cfg_type cfg_;
  RTE_wa_type wa_;
  MDB_rte_nod_wa_type nod_;
};

TEST_F(MdbRouteCosts, BaseValuesByAngle) {
  cfg_.turn_cost_factor = 0;  // the base values stay unscaled
  struct Case_t {
    unsigned x;
    bool left, main, truck;
    uint32_t p;
  };
  Case_t const cases[] = {
      {0, false, true, false, 0},     {32, false, true, false, 0},    {224, true, true, false, 0},
      {33, false, true, false, 1},    {48, false, true, false, 1},    {33, true, true, false, 2},
      {49, false, true, false, 2},    {64, false, true, false, 2},    {64, true, true, false, 4},
      {80, false, false, false, 2},   {81, false, true, false, 4},    {81, false, false, false, 2},
      {96, true, true, false, 6},     {96, true, false, false, 4},    {100, false, true, false, 8},
      {100, false, false, false, 4},  {100, false, true, true, 30},   {100, false, false, true, 18},
      {100, true, true, false, 10},   {100, true, true, true, 24},    {112, false, true, false, 20},
      {128, true, false, false, 20},  {144, false, true, true, 20},   {150, false, true, false, 10},
      {150, false, false, true, 12},  {150, true, true, true, 30},    {150, true, true, false, 8},
      {170, false, true, false, 8},   {170, true, true, false, 4},    {170, true, false, false, 2},
      {190, false, true, false, 4},   {190, true, true, false, 2},    {210, false, true, false, 2},
      {223, true, true, false, 1},
  };
  for (Case_t const& c : cases) {
    LeftTraffic(c.left);
    cfg_.is_truck = c.truck ? 1 : 0;
    Turn_t t;
    t.x = c.x;
    // Not main: both road classes 0 and a mean speed category below 3.
    t.class_in = t.class_out = c.main ? 1 : 0;
    t.cat_in = t.cat_out = c.main ? 4 : 2;
    EXPECT_EQ(c.p, Cost(t)) << c.x << (c.left ? " left" : " right") << (c.main ? " main" : "") << (c.truck ? " truck" : "");
  }
}

TEST_F(MdbRouteCosts, ScaledTurns) {
  Turn_t t;
  EXPECT_EQ(0u, Cost(t));  // straight on between ordinary links
  t.round_out = 1;
  EXPECT_EQ(1u * 4 * 3 / 2, Cost(t));  // into a roundabout: P = 1, scaled, halved
  t.round_in = 1;
  EXPECT_EQ(0u, Cost(t));  // along the roundabout

  Turn_t r;
  r.x = 64;
  EXPECT_EQ(2u * 4 * 3, Cost(r));  // P × mean category × turn_cost_factor
  r.rev = 1;
  EXPECT_EQ(24u, Cost(r));  // the backward search sees the same turn
  r.rev = 0;
  r.round_in = r.round_out = 1;
  EXPECT_EQ(0u, Cost(r));
  cfg_.vehicle_kind = 6;
  cfg_.is_truck = 1;
  EXPECT_EQ(24u * 3 / 2 / 2, Cost(r));  // a truck pays half along a roundabout
  r.round_in = r.round_out = 0;
  EXPECT_EQ(36u, Cost(r));
  cfg_.is_truck = 0;
  EXPECT_EQ(96u, Cost(r));  // a truck kind without dimensions pays four times
  cfg_.vehicle_kind = 0;

  // Crossing turns (left turns in right traffic) with one-way links and priorities.
  Turn_t c;
  c.x = 192;
  EXPECT_EQ(4u * 12, Cost(c));
  c.oneway_in = c.oneway_out = 1;
  EXPECT_EQ(24u, Cost(c));
  c.prio_in = 1;
  EXPECT_EQ(48u * 5 / 8, Cost(c));
  c.prio_out = 1;
  EXPECT_EQ(36u, Cost(c));
  c.prio_in = c.prio_out = 0;
  c.oneway_in = 0;
  EXPECT_EQ(36u, Cost(c));
  c.cat_in = c.cat_out = 0;  // mean category 0 scales to 0; a crossing turn costs at least 1
  EXPECT_EQ(1u, Cost(c));

  // Main roads of road class 0.
  Turn_t m;
  m.x = 64;
  m.class_in = m.class_out = 0;
  EXPECT_EQ(24u * 3 / 4, Cost(m));
  m.mode = 0;  // shortest: × the category's distance factor (20), then a quarter
  EXPECT_EQ(24u * 20 / 4, Cost(m));

  // A node in the map the current map jump leads into.
  MDB_rte_nod_wa_type jump;
  jump.map_id = 7;
  wa_.jump_nod = &jump;
  Turn_t j;
  j.x = 64;
  EXPECT_EQ((3u * 24 + 3) / 4, Cost(j));
  j.class_in = 4;
  EXPECT_EQ((24u + 3) / 4, Cost(j));
  jump.map_id = 8;
  EXPECT_EQ(24u, Cost(j));
}

TEST_F(MdbRouteCosts, UTurnsAndPedestrians) {
  uint8_t uturn = 9;
  Turn_t u;
  u.x = 128;
  EXPECT_EQ(20u * 12, Cost(u, &uturn));
  EXPECT_EQ(0, uturn);  // two-way links, no minimum distance
  u.oneway_in = u.oneway_out = 1;
  Cost(u, &uturn);
  EXPECT_EQ(1, uturn);
  u.adj_cnt = 2;
  Cost(u, &uturn);
  EXPECT_EQ(0, uturn);
  u.adj_cnt = 3;
  u.round_in = 1;
  Cost(u, &uturn);
  EXPECT_EQ(0, uturn);
  u.round_in = 0;
  u.oneway_in = 0;
  cfg_.min_distance = 100;
  Cost(u, &uturn);
  EXPECT_EQ(1, uturn);

  // Pedestrians turn for free unless a minimum distance is set without U-turns allowed.
  Turn_t p;
  p.x = 64;
  cfg_.vehicle_kind = 4;
  cfg_.min_distance = 0;
  EXPECT_EQ(0u, Cost(p));
  cfg_.min_distance = 500;
  EXPECT_EQ(24u, Cost(p));
  cfg_.allow_uturns = 1;
  EXPECT_EQ(0u, Cost(p));
  cfg_.allow_uturns = 0;
  p.mode = 2;
  EXPECT_EQ(0u, Cost(p));  // no fuel

  MDB_adj_node_info_type a, b;
  a.adj_link = 1;
  b.adj_link = 2;
  a.heading = 10;
  b.heading = 105;
  EXPECT_EQ(5u, rte_get_ped_turn_cost(&a, &b, 5));
  b.heading = 106;
  EXPECT_EQ(0u, rte_get_ped_turn_cost(&a, &b, 5));
  b.heading = static_cast<uint8_t>(10 - 95);
  EXPECT_EQ(5u, rte_get_ped_turn_cost(&a, &b, 5));
  b.adj_link = 1;
  b.heading = 20;
  EXPECT_EQ(0u, rte_get_ped_turn_cost(&a, &b, 5));
}

TEST_F(MdbRouteCosts, FuelTurns) {
  Turn_t f;
  f.mode = 2;
  EXPECT_EQ(0u, Cost(f));  // straight on at an equal speed
  f.x = 64;
  uint32_t const turn = Cost(f);
  // Braking for the 24 steps of the turn at 40 mph and speeding up again.
  EXPECT_EQ(rte_fuel_get_cost_to_decelerate_accelerate(&wa_, 4, 0, 0, 4, 0, 0, 0, 24), turn);
  EXPECT_GT(turn, 0u);
  f.x = 192;
  EXPECT_GT(Cost(f), turn);  // a longer stop across the traffic
}

TEST_F(MdbRouteCosts, NodeTraversal) {
  // Arriving from the north (adjacency heading 0), leaving south (128), class 1, category 3.
  auto adj = [](uint8_t heading, uint32_t cat, uint32_t road_class, bool oneway, bool prio) {
    MDB_adj_node_info_type a;
    a.heading = heading;
    a.adj_flags = cat << 14 | road_class << 28 | (oneway ? kMdbAdjOneWayAlong : 0u);
    a.adj_type_bits = prio ? 0x8000 : 0;
    return a;
  };
  auto cost = [&](std::initializer_list<MDB_adj_node_info_type> others, uint8_t mode = 1, uint8_t rev = 0) {
    MDB_adj_node_info_type list[8];
    uint8_t n = 0;
    list[n++] = adj(0, 3, 1, false, false);
    list[n++] = adj(128, 3, 1, false, false);
    for (MDB_adj_node_info_type const& o : others) list[n++] = o;
    return rte_get_node_traversal_cost(&wa_, list, n, mode, 0, 128, 1, 1, 3, 0, 0, 3, 0, 0, rev);
  };
  EXPECT_EQ(0u, cost({}));
  EXPECT_EQ(0u, cost({adj(64, 1, 2, false, false)}));   // below node_cost_class
  EXPECT_EQ(0u, cost({adj(20, 5, 2, false, false)}));   // not across
  // Two crossing roads: n 2, A 4, C 2: 4 × 4 + 4 (A above the leaving category) + 4 × 2
  // (C above the arriving class) = 28; an open road without priority halves it.
  EXPECT_EQ(14u, cost({adj(64, 4, 2, false, false), adj(192, 3, 1, false, false)}));
  // One crossing road halves once; one-way with priority keeps it.
  EXPECT_EQ(14u, cost({adj(70, 4, 2, true, true)}));
  // One open road with priority: three quarters.
  EXPECT_EQ(14u * 3 / 4, cost({adj(70, 4, 2, false, true)}));
  // A crossing road of lower class and category: 4 × 2 - 4 (A below 3) = 4, then 4 × 1 less
  // for C below the arriving class: 0.
  EXPECT_EQ(0u, cost({adj(64, 2, 0, true, true)}));
  // Shortest: × the distance factor of category A (20).
  EXPECT_EQ((28u * 20 + 1) / 2, cost({adj(70, 4, 2, true, true)}, 0));
  // Fuel: stopping for the crossing.
  EXPECT_EQ(rte_fuel_get_cost_to_decelerate_accelerate(&wa_, 3, 0, 0, 3, 0, 0, 0, 14),
            cost({adj(70, 4, 2, true, true)}, 2));
  EXPECT_EQ(0u, cost({}, 2));  // no crossing roads, no speed-up between equal speeds
}

// The same crossing read from a builder graph: the node's adjacency list as the graph reader
// delivers it, with the arriving link from the north and the leaving one to the south.
TEST_F(MdbRouteCosts, NodeTraversalOverABuilderGraph) {
  namespace mb = tlx::mapbuild;
  mb::road::Graph_t g;
  g.nodes = {{0, 0, {}}, {4096, 0, {}}, {-4096, 0, {}}, {0, 4096, {}}, {0, -4096, {}}};
  struct Arm_t {
    uint8_t heading, cat, road_class;
    bool one_way;
  };
  Arm_t const arms[4] = {{0, 3, 1, false}, {128, 3, 1, false}, {64, 4, 2, false}, {192, 3, 1, true}};
  for (uint32_t i = 0; i < 4; ++i) {
    mb::road::Link_t k;
    k.from = 0;
    k.to = i + 1;
    k.netId = 100 + 16 * i;
    k.speedCat = arms[i].cat;
    k.level = arms[i].road_class;
    k.oneWay = arms[i].one_way;
    k.fromHeading = arms[i].heading;
    k.toHeading = static_cast<uint8_t>(arms[i].heading + 128);
    k.length = mb::road::ModelLength(g.nodes[0], g.nodes[i + 1]) & ~255u;
    g.links.push_back(k);
  }
  mb::road::Written_t const w = mb::road::BuildNod(g);
  mb::Tile_t tile;
  tile.name = "CROSS";
  tile.roadGraph = g;
  mb::Built_t const built = mb::Build(tile);
  mb::TileFolder_t folder;
  folder.Place(built);
  MDB_rte_nod_wa_type wa;
  ASSERT_EQ(0u, MDB_open_nod_file(&wa.nod, built.Name().c_str(), folder.Host(), nullptr, 0));
  MDB_rte_node_block_type blk;
  blk.blk_id = w.blockIds[0];
  ASSERT_EQ(0u, MDB_rte_get_node_block_header(&wa, &blk, nullptr));
  MDB_rte_node_info_type node;
  node.node_id = w.nodeIds[0];
  ASSERT_EQ(0u, mdb_rte_get_node_info_frmt2(&wa.nod, &blk, &node, 0));
  MDB_adj_node_info_type list[8];
  uint8_t count = 0;
  MDB_rte_adj_wa_type req;
  req.aw_nod = &wa.nod;
  req.aw_node = &node;
  req.aw_blk = &blk;
  req.aw_cnt_out = &count;
  req.aw_out = list;
  req.aw_max_cnt = 8;
  ASSERT_EQ(0u, MDB_rte_get_node_adj_list_frmt2(&wa, &req, nullptr));
  ASSERT_EQ(4, count);
  MDB_adj_node_info_type const* in = nullptr;
  MDB_adj_node_info_type const* out = nullptr;
  MDB_adj_node_info_type const* east = nullptr;
  for (uint8_t i = 0; i < count; ++i) {
    if (list[i].adj_link == 100) in = &list[i];
    if (list[i].adj_link == 116) out = &list[i];
    if (list[i].adj_link == 132) east = &list[i];
  }
  ASSERT_NE(nullptr, in);
  ASSERT_NE(nullptr, out);
  ASSERT_NE(nullptr, east);
  // The east road (category 4, class 2, two-way) and the one-way west road cross: 14 as above.
  EXPECT_EQ(14u, rte_get_node_traversal_cost(&wa_, list, count, 1, in->heading, out->heading, 1, 1, 3, 0, 0, 3, 0, 0, 0));
  // Turning east instead, coming south, is a left turn across the traffic (angle 192): P 4 ×
  // mean category 3 × turn_cost_factor 3.
  EXPECT_EQ(36u, RTE_get_turn_cost(&wa_, &wa, 1, 3, 4, 0, 0, 0, 0, 1, 2, in->heading, east->heading, 0, 0, 0, 0, 0, 0,
                                   0, count, nullptr));
  mdb_fclose(&wa.nod.file);
  mdb_fclose(&wa.nod.file2);
}

TEST_F(MdbRouteCosts, TrafficLightsAndSigns) {
  wa_.htf_cost = 1;
  // Straight on (x 0), a left turn (x 192) across the traffic in right traffic.
  EXPECT_EQ(30u, rte_get_traffic_light_cost(&wa_, &nod_, 1, 1, 1, 1, 0, 128, 0));
  EXPECT_EQ(45u, rte_get_traffic_light_cost(&wa_, &nod_, 1, 1, 1, 1, 0, 64, 0));
  EXPECT_EQ(30u, rte_get_traffic_light_cost(&wa_, &nod_, 1, 1, 1, 1, 0, 192, 0));
  // Two road classes up at the node: + 2 × 64 / 256 of the cost.
  EXPECT_EQ(45u + 2 * 64 * 45 / 256, rte_get_traffic_light_cost(&wa_, &nod_, 1, 1, 1, 3, 0, 64, 0));
  // In reverse the arriving class is class_out.
  EXPECT_EQ(45u, rte_get_traffic_light_cost(&wa_, &nod_, 1, 1, 3, 3, 64, 0, 1));
  LeftTraffic(true);
  EXPECT_EQ(45u, rte_get_traffic_light_cost(&wa_, &nod_, 1, 1, 1, 1, 0, 192, 0));
  EXPECT_EQ(30u, rte_get_traffic_light_cost(&wa_, &nod_, 1, 1, 1, 1, 0, 64, 0));
  LeftTraffic(false);
  cfg_.vehicle_kind = 6;
  EXPECT_EQ(60u, rte_get_traffic_light_cost(&wa_, &nod_, 1, 1, 1, 1, 0, 128, 0));
  cfg_.vehicle_kind = 4;
  EXPECT_EQ(0u, rte_get_traffic_light_cost(&wa_, &nod_, 1, 1, 1, 1, 0, 128, 0));
  cfg_.vehicle_kind = 0;
  EXPECT_EQ(0u, rte_get_traffic_light_cost(&wa_, &nod_, 0, 1, 1, 1, 0, 128, 0));
  cfg_.light_cost = 0;
  EXPECT_EQ(0u, rte_get_traffic_light_cost(&wa_, &nod_, 1, 1, 1, 3, 0, 64, 0));
  cfg_.light_cost = 30;

  EXPECT_EQ(40u + 2 * 32 * 40 / 256, rte_get_traffic_sign_cost(&wa_, &nod_, 2, 0, 0, 2, 0, 0, 0));
  EXPECT_EQ(40u, rte_get_traffic_sign_cost(&wa_, &nod_, 2, 2, 0, 2, 0, 0, 0));
  EXPECT_EQ(10u + 2 * 64 * 10 / 256, rte_get_traffic_sign_cost(&wa_, &nod_, 3, 0, 0, 2, 0, 0, 0));
  EXPECT_EQ(0u, rte_get_traffic_sign_cost(&wa_, &nod_, 1, 0, 0, 2, 0, 0, 0));
  cfg_.vehicle_kind = 6;
  EXPECT_EQ(30u, rte_get_traffic_sign_cost(&wa_, &nod_, 3, 1, 1, 1, 0, 0, 0));

  wa_.htf_cost = 0;  // traffic-control costs off
  EXPECT_EQ(0u, rte_get_traffic_light_cost(&wa_, &nod_, 1, 1, 1, 1, 0, 128, 0));
  EXPECT_EQ(0u, rte_get_traffic_sign_cost(&wa_, &nod_, 3, 1, 1, 1, 0, 0, 0));
}

TEST_F(MdbRouteCosts, TrackToFollow) {
  wa_.cos_lat = INT32_MAX;
  scposn_type const track[3] = {{0, 0}, {0, 1000000}, {500000, 1000000}};
  scposn_type const p{10000, 400000};
  EXPECT_EQ(0u, rte_get_trk_cost(&wa_, &p));  // no track configured
  cfg_.trk_first = track;
  cfg_.trk_end = track;
  EXPECT_EQ(0u, rte_get_trk_cost(&wa_, &p));
  cfg_.trk_end = track + 3;
  // 10000 semicircles north of the first segment: 10000 × 40076594 / 2^32 = 93.3 m.
  EXPECT_EQ(93u, rte_get_trk_cost(&wa_, &p));
  scposn_type const q{300000, 1010000};
  EXPECT_EQ(93u, rte_get_trk_cost(&wa_, &q));  // beside the second segment
  cfg_.trk_end = track + 1;
  // One point: the distance to it, sqrt(399999² + 10000²) = 400124 semicircles.
  EXPECT_EQ(3734u, rte_get_trk_cost(&wa_, &p));
}

TEST_F(MdbRouteCosts, Climbs) {
  // Mode 1: a pedestrian in the fastest model pays round(rise × 2.7).
  cfg_.elevation_mode = 1;
  cfg_.vehicle_kind = 4;
  cfg_.vehicle_subkind = 0;
  EXPECT_EQ(27u, RTE_get_elevation_cost(&wa_, 100, 110, 200, 1, 0, 0, 0));
  EXPECT_EQ(0u, RTE_get_elevation_cost(&wa_, 110, 100, 200, 1, 0, 0, 0));
  EXPECT_EQ(14u, RTE_get_elevation_cost(&wa_, 0, 5, 200, 1, 0, 0, 0));
  cfg_.vehicle_subkind = 2;
  EXPECT_EQ(0u, RTE_get_elevation_cost(&wa_, 100, 110, 200, 1, 0, 0, 0));
  cfg_.vehicle_kind = 0;
  EXPECT_EQ(0u, RTE_get_elevation_cost(&wa_, 100, 110, 200, 1, 0, 0, 0));

  // Mode 3: rise × climb_time_factor, turned into time by the link's speed in the fastest model.
  cfg_.elevation_mode = 3;
  cfg_.cost_model = 0;
  EXPECT_EQ(200u, RTE_get_elevation_cost(&wa_, 0, 10, 50, 4, 0, 0, 100));
  cfg_.cost_model = 1;
  EXPECT_EQ((200u * (10240 / 100) + 512) / 1024, RTE_get_elevation_cost(&wa_, 0, 10, 50, 4, 0, 0, 100));
  // Without a speed: category 7 limit 6 is 357 (mph); 50 km/h is 50 × 2850 >> 10 = 139.
  EXPECT_EQ((200u * (10240 / 357) + 512) / 1024, RTE_get_elevation_cost(&wa_, 0, 10, 50, 7, 6, 1, 0));
  EXPECT_EQ((200u * (10240 / 139) + 512) / 1024, RTE_get_elevation_cost(&wa_, 0, 10, 50, 3, 0, 0, 0));
  // Limit index 7 without a speed: the category's time table entry.
  EXPECT_EQ((200u * wa_.class_time[2] + 512) / 1024, RTE_get_elevation_cost(&wa_, 0, 10, 50, 2, 7, 0, 0));

  // Mode 2: length × the factor of the grade.
  cfg_.elevation_mode = 2;
  cfg_.cost_model = 0;
  cfg_.vehicle_kind = 5;
  cfg_.vehicle_subkind = 1;
  EXPECT_EQ(0u, RTE_get_elevation_cost(&wa_, 0, 5, 100, 1, 0, 0, 0));    // 5 %: flat factor 0
  EXPECT_EQ(100u, RTE_get_elevation_cost(&wa_, 0, 7, 100, 1, 0, 0, 0));  // 7 %: middle factor 1
  EXPECT_EQ(300u, RTE_get_elevation_cost(&wa_, 0, 12, 100, 1, 0, 0, 0)); // 12 %: steep factor 3
  cfg_.vehicle_subkind = 0;
  EXPECT_EQ(300u, RTE_get_elevation_cost(&wa_, 0, 6, 100, 1, 0, 0, 0));
  cfg_.vehicle_subkind = 2;
  EXPECT_EQ(0u, RTE_get_elevation_cost(&wa_, 0, 15, 100, 1, 0, 0, 0));
  EXPECT_EQ(100u, RTE_get_elevation_cost(&wa_, 0, 16, 100, 1, 0, 0, 0));
  // A pedestrian in the fastest model: the time of 100 × 3 at the category's time entry plus
  // the climb time round(5 × 2.7).
  cfg_.vehicle_kind = 4;
  cfg_.vehicle_subkind = 0;
  cfg_.cost_model = 1;
  EXPECT_EQ((300u * wa_.class_time[1] + 512) / 1024 + 14, RTE_get_elevation_cost(&wa_, 0, 5, 100, 1, 0, 0, 0));
  // The fuel model: that time (without the walker's climb time) × the link's cruising rate.
  cfg_.vehicle_kind = 5;
  cfg_.vehicle_subkind = 0;
  cfg_.cost_model = 2;
  EXPECT_EQ((300u * (10240 / 100) + 512) / 1024 * RTE_fuel_get_consumption_rate(&wa_, 3, 0, 0),
            RTE_get_elevation_cost(&wa_, 0, 6, 100, 3, 0, 0, 100));
  cfg_.elevation_mode = 0;
  EXPECT_EQ(0u, RTE_get_elevation_cost(&wa_, 0, 60, 100, 3, 0, 0, 100));
}

}  // namespace unt_route_costs_test
