// Whether restrictions concern the configured vehicle and link, whether they hold at the
// time of travel, and what they cost: case tables over single records and adjacencies, and
// records of builder graphs with their date and time modifiers.
#include <gtest/gtest.h>

#include <memory>

#include "RTE_WorkArea.h"

#include "MDB_NodeAccess.h"
#include "MDB_RestrictionCosts.h"
#include "MDB_RouteConfig.h"
#include "MDB_TollBooths.h"
#include "UNT_RestrictionGraph.h"

namespace unt_restriction_costs_test {

namespace mb = tlx::mapbuild;
using unt_restriction_graph::RestrictionGraph_t;
using unt_restriction_graph::Row;
using unt_restriction_graph::Step;
using unt_restriction_graph::Window;
constexpr uint32_t X = 0xFFFFFFFF;

MDB_rte_cfg_type Car() {
  MDB_rte_cfg_type cfg;
  MDB_init_route_config(&cfg);
  return cfg;
}

MDB_rte_restriction_type Record(uint8_t type, uint16_t attr = 0, uint16_t access = 0, uint32_t dtm = 0) {
  MDB_rte_restriction_type r;
  r.restr_type = type;
  r.restr_attr = attr;
  r.access = access;
  r.dtm_ofst = dtm;
  r.path_node_cnt = 2;
  return r;
}

TEST(RestrictionCosts, CostsByType) {
  MDB_rte_cfg_type cfg = Car();
  MDB_rte_nod_wa_type nod;
  MDB_adj_node_info_type adj;
  adj.dist_m = 250;
  struct Case_t {
    char const* what;
    MDB_rte_restriction_type r;
    uint32_t cost;
  } const cases[] = {
      {"closure", Record(5), X},
      {"timed closure", Record(5, 0, 0, 99), 600},
      {"one-way rule", Record(3), X},
      {"timed one-way rule", Record(3, 0, 0, 99), 30},
      {"type 1 with attribute", Record(1, 1), 900},
      {"type 1 without", Record(1, 0), 0},
      {"type 2 entry 1", Record(2, 1), 600},
      {"type 2 entry 2", Record(2, 2), 2400},
      {"type 2 other", Record(2, 5), 600},
      {"carpool lane, carpool avoided", Record(4, 0), X},
      {"type 20", Record(20), 0},
      {"environmental zone", Record(28, 0x10), 0},
      {"unknown type", Record(30), 0},
  };
  for (Case_t const& c : cases) {
    EXPECT_EQ(get_restriction_time_cost(&cfg, 0, nullptr, &c.r, nullptr, &nod, &adj, nullptr, 0, nullptr), c.cost)
        << c.what;
  }
  // Toll booths: 40 per toll factor step from 2, prohibited at 255; toll lanes by distance,
  // free for kinds that never pay.
  MDB_rte_restriction_type booth = Record(0);
  booth.path_node_cnt = 1;
  MDB_rte_restriction_type const lane = Record(4, 10);
  struct Toll_t {
    uint8_t factor, kind;
    uint32_t booth, lane;
  } const tolls[] = {{1, 0, 0, 0}, {2, 0, 80, 250}, {3, 0, 120, 500}, {255, 0, X, X}, {3, 5, 120, 0}, {3, 9, 120, 0}};
  for (Toll_t const& t : tolls) {
    cfg.toll_factor = t.factor;
    cfg.vehicle_kind = t.kind;
    EXPECT_EQ(get_restriction_time_cost(&cfg, 0, nullptr, &booth, nullptr, &nod, &adj, nullptr, 0, nullptr), t.booth)
        << int{t.factor};
    EXPECT_EQ(get_restriction_time_cost(&cfg, 0, nullptr, &lane, nullptr, &nod, &adj, nullptr, 0, nullptr), t.lane)
        << int{t.factor} << " " << int{t.kind};
  }
  cfg = Car();
  cfg.avoid_carpool = 0;
  MDB_rte_restriction_type const carpool = Record(4, 0);
  EXPECT_EQ(get_restriction_time_cost(&cfg, 0, nullptr, &carpool, nullptr, &nod, &adj, nullptr, 0, nullptr), 0u);
  cfg.avoid_carpool = 1;
  cfg.vehicle_kind = 3;
  EXPECT_EQ(get_restriction_time_cost(&cfg, 0, nullptr, &carpool, nullptr, &nod, &adj, nullptr, 0, nullptr), 0u);
  // Zones report inside or outside.
  cfg = Car();
  uint8_t zone = 0;
  MDB_rte_restriction_type const in = Record(28, 0x10), out = Record(28, 0);
  get_restriction_time_cost(&cfg, 0, nullptr, &in, nullptr, &nod, &adj, nullptr, 0, &zone);
  EXPECT_EQ(zone, 1);
  get_restriction_time_cost(&cfg, 0, nullptr, &out, nullptr, &nod, &adj, nullptr, 0, &zone);
  EXPECT_EQ(zone, 2);
  cfg.prohibit_t20 = 1;
  MDB_rte_restriction_type const t20 = Record(20);
  EXPECT_EQ(get_restriction_time_cost(&cfg, 0, nullptr, &t20, nullptr, &nod, &adj, nullptr, 0, nullptr), X);
}

TEST(RestrictionCosts, TransportAndAvoidListCosts) {
  MDB_rte_cfg_type cfg = Car();
  cfg.trans_cost_0_4 = 11;
  cfg.trans_cost_5_8 = 22;
  cfg.trans_cost_10 = 33;
  MDB_rte_nod_wa_type nod;
  MDB_rte_transport_type tunnel;
  tunnel.trans_subtype = 13;
  struct Case_t {
    uint16_t attr;
    MDB_rte_transport_type const* trans;
    uint32_t cost;
  } const cases[] = {{0x000, nullptr, 11}, {0x140, nullptr, 11}, {0x150, nullptr, 22}, {0x150, &tunnel, 5000},
                     {0x080, nullptr, 22}, {0x090, nullptr, 0},   {0x0A0, nullptr, 33}, {0x0B0, nullptr, 0}};
  for (Case_t const& c : cases) {
    MDB_rte_restriction_type const r = Record(17, c.attr);
    EXPECT_EQ(get_restriction_time_cost(&cfg, 0, nullptr, &r, c.trans, &nod, nullptr, nullptr, 0, nullptr), c.cost)
        << std::hex << c.attr;
  }
  // The avoid list: level 1 free, 255 prohibited, else (level - 1) x the link's metres.
  uint8_t list[3 * 8] = {7, 0, 0, 0, 1, 0, 0, 0, 8, 0, 0, 0, 255, 0, 0, 0, 9, 1, 0, 0, 4, 0, 0, 0};
  cfg.avoid_list_on = 1;
  cfg.avoid_list = list;
  cfg.avoid_list_cnt = 3;
  MDB_adj_node_info_type adj;
  adj.dist_m = 100;
  struct Avoid_t {
    uint32_t id, cost;
  } const avoids[] = {{7, 0}, {8, X}, {0x109, 300}, {10, 0}};
  for (Avoid_t const& a : avoids) {
    MDB_rte_restriction_type r = Record(10, 0x60);
    r.t10_value6 = a.id;
    EXPECT_EQ(get_restriction_time_cost(&cfg, 0, nullptr, &r, nullptr, &nod, &adj, nullptr, 0, nullptr), a.cost) << a.id;
  }
  cfg.avoid_list_on = 0;
  MDB_rte_restriction_type r = Record(10, 0x60);
  r.t10_value6 = 8;
  EXPECT_EQ(get_restriction_time_cost(&cfg, 0, nullptr, &r, nullptr, &nod, &adj, nullptr, 0, nullptr), 0u);
}

TEST(RestrictionCosts, AccessRestrictionsAndSeasonalClosures) {
  MDB_rte_cfg_type cfg = Car();
  cfg.timed_restr_always = 0;
  MDB_rte_nod_wa_type nod;
  date_type const july{7, 14, 2027}, january{1, 14, 2027};
  MDB_rte_restriction_type const seasonal = Record(6, 1);
  MDB_rte_restriction_type const plain = Record(6, 0);
  auto cost = [&](MDB_rte_restriction_type const& r, scposn_type const* posn = nullptr, scposn_type const* dest = nullptr,
                  uint8_t lvl = 0) {
    return get_restriction_time_cost(&cfg, 0, posn, &r, nullptr, &nod, nullptr, dest, lvl, nullptr);
  };
  cfg.date = &july;
  EXPECT_EQ(cost(seasonal), 0u);
  cfg.date = &january;
  EXPECT_EQ(cost(seasonal), X);
  cfg.access_cost[0] = 77;
  EXPECT_EQ(cost(seasonal), 77u);
  EXPECT_EQ(cost(plain), 77u);
  cfg.ignore_seasonal = 1;
  EXPECT_EQ(cost(seasonal), 0u);
  cfg.ignore_seasonal = 0;
  MDB_rte_restriction_type const timed = Record(6, 0, 0, 99);
  EXPECT_EQ(cost(timed), 600u);
  // A truck near its destination: seasonal closures by month, destination traffic at the
  // local access cost, truck restrictions at the truck's access cost.
  cfg.vehicle_kind = 6;
  cfg.access_cost[6] = 66;
  cfg.local_access_dist = 2000;
  scposn_type const here{0x10000000, 0x08000000}, near{0x10000000, 0x08000800}, far{0x10000000, 0x09000000};
  cfg.date = &july;
  EXPECT_EQ(cost(seasonal, &here, &near), 0u);
  cfg.date = &january;
  EXPECT_EQ(cost(seasonal, &here, &near), 66u);
  cfg.date = nullptr;
  EXPECT_EQ(cost(seasonal, &here, &near), 0u);
  cfg.timed_restr_always = 1;
  EXPECT_EQ(cost(seasonal, &here, &near), 66u);
  cfg.timed_restr_always = 0;
  // access: the kinds allowed; its complement the kinds restricted. 0xEBF: bit 6 (truck)
  // and bit 8 (destination traffic) restricted -> destination bit 6 without 8 = 0x40 of
  // the complement.
  MDB_rte_restriction_type const dest_only = Record(6, 0, static_cast<uint16_t>(~0x40u & 0xFFF));
  MDB_rte_restriction_type const truck_ban = Record(6, 0, static_cast<uint16_t>(~0x140u & 0xFFF));
  MDB_rte_restriction_type const others = Record(6, 0, 0xFFF);
  EXPECT_EQ(cost(dest_only, &here, &near), 300u);
  EXPECT_EQ(cost(truck_ban, &here, &near), 66u);
  EXPECT_EQ(cost(others, &here, &near), 0u);
  // Far from the destination, or on a map whose safe truck level is 1, the general rule.
  EXPECT_EQ(cost(dest_only, &here, &far), 66u);
  EXPECT_EQ(cost(dest_only, &here, &near, 1), 66u);
}

TEST(RestrictionCosts, VehicleMarksAndDisqualification) {
  MDB_rte_cfg_type cfg = Car();
  MDB_rte_nod_wa_type nod;
  nod.nod.access_mask = 0x3FF;
  // The carpool rule: with carpool lanes not avoided, a word naming every kind but 1, 2,
  // 3 and 9 (or 1, 3 and 9) names no car.
  cfg.avoid_carpool = 0;
  EXPECT_EQ(rte_restr_marks_vehicle(&cfg, &nod, 0x3FF & ~0x20E), 0);
  EXPECT_EQ(rte_restr_marks_vehicle(&cfg, &nod, 0x3FF & ~0x20A), 0);
  EXPECT_EQ(rte_restr_marks_vehicle(&cfg, &nod, 0x3FF & ~0x20C), 1);
  cfg.avoid_carpool = 1;
  EXPECT_EQ(rte_restr_marks_vehicle(&cfg, &nod, 0x3FF & ~0x20E), 1);
  // Kinds the map does not support: 9 never marked, 11 always.
  nod.nod.access_mask = 0x1FF;
  cfg.vehicle_kind = 9;
  EXPECT_EQ(rte_restr_marks_vehicle(&cfg, &nod, 0x3FF), 0);
  cfg.vehicle_kind = 11;
  EXPECT_EQ(rte_restr_marks_vehicle(&cfg, &nod, 0), 1);
  nod.nod.access_mask = 0x3FF;
  cfg.vehicle_kind = 0;

  MDB_adj_node_info_type adj;
  adj.adj_flags = 0;
  // Other types: the access word names the exempt kinds.
  MDB_rte_restriction_type const exempt_car = Record(3, 0, 0x001), for_car = Record(3, 0, 0x040);
  EXPECT_EQ(rte_adj_disqualifies_restriction(&nod, &cfg, &exempt_car, nullptr), 1);
  EXPECT_EQ(rte_adj_disqualifies_restriction(&nod, &cfg, &for_car, nullptr), 0);
  // ... unless the adjacency marks the car too.
  adj.adj_flags = 1u << 17;
  EXPECT_EQ(rte_adj_disqualifies_restriction(&nod, &cfg, &exempt_car, &adj), 0);
  // Type 6: the complement of the word (with the adjacency's bits) must mark the vehicle.
  MDB_rte_restriction_type const car_allowed = Record(6, 0, 0x001), car_banned = Record(6, 0, 0x040);
  EXPECT_EQ(rte_adj_disqualifies_restriction(&nod, &cfg, &car_allowed, nullptr), 1);
  EXPECT_EQ(rte_adj_disqualifies_restriction(&nod, &cfg, &car_banned, nullptr), 0);
  EXPECT_EQ(rte_adj_disqualifies_restriction(&nod, &cfg, &car_allowed, &adj), 0);
  EXPECT_EQ(rte_adj_access_bits(&adj), 1);
  adj.adj_type_bits = 0x21;
  EXPECT_EQ(rte_adj_access_bits(&adj), 0x8401);

  // Area speeds at block or graph level must also match the link.
  struct Area_t {
    uint32_t nod_flags;
    uint16_t attr;
    uint8_t attr_lo, cls;
    uint16_t type_bits;
    uint8_t out;
  } const areas[] = {
      {0, 0x1E0, 0, 1 << 2, 0, 0},          // link type 1 (word bits 10-14: class byte bits 2-6), all bits
      {0, 0x0E0, 0, 1 << 2, 0, 1},          // bit 8 missing
      {0, 0x1C0, 0, 1 << 2, 0, 1},          // bit 5 missing
      {1u << 16, 0x160, 0x20, 1 << 2, 0, 1},  // attribute bit 5 needs bit 7
      {1u << 16, 0x0E0, 0x20, 1 << 2, 0, 0},
      {1u << 16, 0x160, 0x00, 1 << 2, 0, 0},  // without it, bit 8
      {1u << 24, 0x1C0, 0, (1 << 2) | 2, 0, 0},  // attribute word bit 9 needs bit 6
      {1u << 24, 0x1A0, 0, (1 << 2) | 2, 0, 1},
      {0, 0x3E0, 0, 2 << 2, 0x8000, 0},   // k 1: types 2-3 with type bit 15
      {0, 0x3E0, 0, 2 << 2, 0, 1},
      {0, 0x5E0, 0, 3 << 2, 0, 0},        // k 2: types 2-3 without it
      {0, 0x7E0, 0, 11 << 2, 0, 1},       // k 3: not type 11
      {0, 0x7E0, 0, 12 << 2, 0, 0},
      {0, 0x7E0, 0, 13 << 2, 0, 1},
      {0, 0x1E0, 0, 2 << 2, 0, 1},        // k 0 only type 1
  };
  for (Area_t const& a : areas) {
    nod.nod.nod_flags = a.nod_flags;
    MDB_rte_restriction_type r = Record(19, a.attr);
    r.path_node_cnt = 0;
    // The attribute word: adj_attr_lo its low byte, adj_class its high byte.
    MDB_adj_node_info_type w;
    w.adj_attr_lo = a.attr_lo;
    w.adj_class = a.cls;
    w.adj_type_bits = a.type_bits;
    EXPECT_EQ(rte_adj_disqualifies_restriction(&nod, &cfg, &r, &w), a.out)
        << std::hex << a.nod_flags << " " << a.attr << " " << int{a.attr_lo} << " " << int{a.cls};
  }
}

TEST(RestrictionCosts, ConfigurationSwitches) {
  MDB_rte_nod_wa_type nod;
  struct Case_t {
    char const* what;
    void (*set)(MDB_rte_cfg_type*);
    MDB_rte_restriction_type r;
    uint8_t ignored;
  } const cases[] = {
      {"lane restriction", nullptr, Record(12), 1},
      {"landmark", nullptr, Record(27), 1},
      {"type 7", nullptr, Record(7), 1},
      {"type 1 without bit 0", nullptr, Record(1, 0), 1},
      {"type 1 with bit 0", nullptr, Record(1, 1), 0},
      {"one-way rule", nullptr, Record(3), 0},
      {"type 30", nullptr, Record(30), 0},
      {"speed restriction", [](MDB_rte_cfg_type* c) { c->ignore_speed_restr = 1; }, Record(8), 1},
      {"type 9", [](MDB_rte_cfg_type* c) { c->ignore_type9 = 1; }, Record(9), 1},
      {"type 10", [](MDB_rte_cfg_type* c) { c->ignore_type10 = 1; }, Record(10), 1},
      {"toll lane", [](MDB_rte_cfg_type* c) { c->ignore_type10 = 1; }, Record(4, 10), 1},
      {"carpool lane", [](MDB_rte_cfg_type* c) { c->ignore_type10 = 1; }, Record(4, 0), 0},
      {"type 10 with avoid list", [](MDB_rte_cfg_type* c) { c->ignore_type10 = c->avoid_list_on = 1; }, Record(10), 0},
      {"transport, car", nullptr, Record(17, 0x100), 1},
  };
  for (Case_t const& c : cases) {
    MDB_rte_cfg_type cfg = Car();
    if (c.set) c.set(&cfg);
    EXPECT_EQ(rte_config_ignores_restriction(&cfg, &c.r, nullptr, &nod, nullptr), c.ignored) << c.what;
  }
  // Car-only type-10 records when the graph's flags byte has bit 6.
  MDB_rte_cfg_type cfg = Car();
  cfg.ignore_car_only = 1;
  MDB_rte_restriction_type const car_only = Record(10, 0, 0x001), with_truck = Record(10, 0, 0x041);
  EXPECT_EQ(rte_config_ignores_restriction(&cfg, &car_only, nullptr, &nod, nullptr), 0);
  nod.nod.restr_flags = 0x40;
  EXPECT_EQ(rte_config_ignores_restriction(&cfg, &car_only, nullptr, &nod, nullptr), 1);
  EXPECT_EQ(rte_config_ignores_restriction(&cfg, &with_truck, nullptr, &nod, nullptr), 0);
  // A truck's transport test.
  cfg = Car();
  cfg.is_truck = 1;
  cfg.height_cm = 450;
  MDB_rte_restriction_type const height = Record(17, 0x100);
  MDB_rte_transport_type t;
  t.trans_type = 0;
  t.trans_metric = 1;
  t.trans_value = 400;
  EXPECT_EQ(rte_config_ignores_restriction(&cfg, &height, &t, &nod, nullptr), 0);
  t.trans_value = 450;
  EXPECT_EQ(rte_config_ignores_restriction(&cfg, &height, &t, &nod, nullptr), 1);
  EXPECT_EQ(rte_ignore_restriction(&cfg, &height, &t, nullptr, &nod, nullptr), 1);
}

TEST(RestrictionCosts, PassingWindow) {
  // A departure at 23:50 with 20 minutes to the restriction: the window opens 13 minutes
  // later, at 00:03 of the next day, and lasts 18 minutes.
  date_type const day{3, 2, 2027};
  time_type const dep{23, 50, 0};
  MDB_dtm_type m;
  m.dtm_kind = 1;
  m.dtm_from = m.dtm_to = 2027u << 12 | 3u << 8 | 3u;  // 3 March only
  struct Case_t {
    uint16_t start, end;
    uint8_t holds;
  } const cases[] = {{0, 2, 0}, {0, 3, 5}, {20, 30, 5}, {21, 30, 0}};
  for (Case_t const& c : cases) {
    m.dtm_start_min = c.start;
    m.dtm_end_min = c.end;
    EXPECT_EQ(windowed_is_time_restricted(&day, &dep, nullptr, nullptr, &m, 1, 20, 15), c.holds) << c.start;
  }
  // Without the estimate the window stays on 2 March.
  m.dtm_start_min = 0;
  m.dtm_end_min = 1439;
  EXPECT_EQ(windowed_is_time_restricted(&day, &dep, nullptr, nullptr, &m, 1, 0, 15), 0);
  // A window across midnight tests each day on its own: with 2000 minutes it opens at
  // 23:50 + 1399 = 23:09 on 3 March and lasts 1440 minutes, into 4 March.
  m.dtm_from = m.dtm_to = 2027u << 12 | 3u << 8 | 4u;
  EXPECT_EQ(windowed_is_time_restricted(&day, &dep, nullptr, nullptr, &m, 1, 2000, 15), 1u << 2);
  m.dtm_from = m.dtm_to = 2027u << 12 | 3u << 8 | 3u;
  EXPECT_EQ(windowed_is_time_restricted(&day, &dep, nullptr, nullptr, &m, 1, 2000, 15), 1u);
  // Point tests without a work area test the departure itself.
  EXPECT_EQ(check_time_restrictions(nullptr, &day, &dep, nullptr, nullptr, nullptr, 0, &m, 1, 15), 0);
  date_type const third{3, 3, 2027};
  EXPECT_EQ(check_time_restrictions(nullptr, &third, &dep, nullptr, nullptr, nullptr, 0, &m, 1, 15), 5);
  EXPECT_EQ(check_time_restrictions(nullptr, &third, nullptr, nullptr, nullptr, nullptr, 1, &m, 1, 15), 5);
}

TEST(RestrictionCosts, PassingTimeFromTheRouteStart) {
  // A calculation that starts 1000 m south of the restriction at 1 s/m: it is passed 17
  // minutes after the 23:50 departure, at 00:07 of the next day.
  auto wa = std::make_unique<RTE_wa_type>();
  wa->start_posn = {0, 0};
  wa->cos_lat = 0x7FFFFFFF;
  wa->dist_time = 1024;
  scposn_type const at{107166, 0};
  date_type const day{3, 2, 2027};
  time_type const dep{23, 50, 0};
  MDB_dtm_type m;
  m.dtm_kind = 1;
  m.dtm_from = m.dtm_to = 2027u << 12 | 3u << 8 | 3u;  // 3 March only
  struct Case_t {
    uint16_t start, end;
    uint8_t windowed, holds;
  } const cases[] = {
      {5, 10, 0, 5},  // the point 00:07
      {8, 30, 0, 0},
      {0, 6, 0, 0},
      {0, 1, 1, 5},   // window 00:01 to 00:16 (opens after 11 minutes, lasts 15)
      {17, 30, 1, 0},
  };
  for (Case_t const& c : cases) {
    m.dtm_start_min = c.start;
    m.dtm_end_min = c.end;
    EXPECT_EQ(check_time_restrictions(wa.get(), &day, &dep, nullptr, nullptr, &at, c.windowed, &m, 1, 15), c.holds)
        << c.start << "-" << c.end << " windowed " << int(c.windowed);
  }
  // Without a position the restriction is taken at the departure (2 March: not held).
  m.dtm_start_min = 0;
  m.dtm_end_min = 1439;
  EXPECT_EQ(check_time_restrictions(wa.get(), &day, &dep, nullptr, nullptr, nullptr, 0, &m, 1, 15), 0);
}

class RestrictionGraphCosts_t : public RestrictionGraph_t {};

TEST_F(RestrictionGraphCosts_t, ModifierListsAndApplicability) {
  mb::road::Graph_t g = Row(4);
  // A closure in the morning, a closure with an exception window at noon on top of an
  // all-day rule, and a list of 14 modifiers (two chunks) whose last one holds.
  mb::road::Restriction_t morning = Step(0, 5);
  mb::DateTimeMod_t w = Window(420, 540);
  morning.mods = {w};
  mb::road::Restriction_t except = Step(0, 5);
  mb::DateTimeMod_t all;
  mb::DateTimeMod_t noon = w;
  noon.startMin = 600;
  noon.endMin = 840;
  noon.exception = true;
  except.mods = {all, noon};
  mb::road::Restriction_t longList = Step(0, 5);
  for (int i = 0; i < 13; ++i) {
    mb::DateTimeMod_t d;
    d.kind = 3;
    d.from = 20 + i % 5;  // days of the month 20-24: never the 3rd
    longList.mods.push_back(d);
  }
  mb::DateTimeMod_t third;
  third.kind = 3;
  third.from = 3;
  longList.mods.push_back(third);
  // Vehicle kinds: a closure for trucks only (car exempt); and one named from node 1.
  mb::road::Restriction_t trucks = Step(0, 5);
  trucks.access = 0x001;
  mb::road::Restriction_t other = Step(1, 5);
  g.restrictions = {morning, except, longList, trucks, other};
  Open(g);
  std::vector<MDB_rte_restriction_type> const r = Records(0);
  ASSERT_EQ(r.size(), 4u);
  date_type const day{3, 3, 2027};
  struct Case_t {
    uint32_t record;
    time_type time;
    uint8_t holds;
  } const cases[] = {{0, {8, 0, 0}, 1}, {0, {12, 0, 0}, 0}, {1, {8, 0, 0}, 1}, {1, {12, 0, 0}, 0},
                     {2, {12, 0, 0}, 1}};
  for (Case_t const& c : cases) {
    uint8_t holds = 0;
    ASSERT_EQ(rte_restriction_check_date_time_mods(nullptr, &mWa, &day, &c.time, nullptr, nullptr, nullptr,
                                                   r[c.record].dtm_ofst, 0, &holds),
              0u);
    EXPECT_EQ(holds, c.holds) << c.record << " " << c.time.hour;
  }
  date_type const fourth{3, 4, 2027};
  time_type const noonTime{12, 0, 0};
  uint8_t holds = 0;
  ASSERT_EQ(rte_restriction_check_date_time_mods(nullptr, &mWa, &fourth, &noonTime, nullptr, nullptr, nullptr,
                                                 r[2].dtm_ofst, 0, &holds),
            0u);
  EXPECT_EQ(holds, 0);
  // Without a date a timed record does not hold.
  ASSERT_EQ(rte_restriction_check_date_time_mods(nullptr, &mWa, nullptr, &noonTime, nullptr, nullptr, nullptr,
                                                 r[0].dtm_ofst, 0, &holds),
            0u);
  EXPECT_EQ(holds, 0);

  // Applicability with the adjacency along the path: the car is exempt from the truck
  // closure, the truck is not.
  MDB_rte_cfg_type cfg = Car();
  uint8_t applies = 9;
  ASSERT_EQ(RTE_restr_applies_to_cfg(&cfg, &mWa, &r[3], nullptr, nullptr, &applies), 0u);
  EXPECT_EQ(applies, 0);
  ASSERT_EQ(RTE_restr_applies_to_cfg(&cfg, &mWa, &r[0], nullptr, nullptr, &applies), 0u);
  EXPECT_EQ(applies, 1);
  cfg.vehicle_kind = 6;
  ASSERT_EQ(RTE_restr_applies_to_cfg(&cfg, &mWa, &r[3], nullptr, nullptr, &applies), 0u);
  EXPECT_EQ(applies, 1);
  // A path whose adjacency does not exist answers 1 and leaves the answer alone.
  MDB_rte_restriction_type broken = r[0];
  broken.nodes[1] = mWritten.nodeIds[3];
  applies = 9;
  EXPECT_EQ(RTE_restr_applies_to_cfg(&cfg, &mWa, &broken, nullptr, nullptr, &applies), 1u);
  EXPECT_EQ(applies, 9);
  // The configuration decides before the path is read.
  MDB_rte_restriction_type lane = broken;
  lane.restr_type = 12;
  EXPECT_EQ(RTE_restr_applies_to_cfg(&cfg, &mWa, &lane, nullptr, nullptr, &applies), 0u);
  EXPECT_EQ(applies, 0);
}

TEST_F(RestrictionGraphCosts_t, TollBoothsWithClosedTollLanes) {
  // A toll booth over the path 0-1-2; toll lanes on its steps, closed to the vehicle kind
  // or at the travel time.
  mb::road::Graph_t g = Row(4);
  mb::road::Restriction_t booth;
  booth.type = 0;
  booth.nodes = {0, 1, 2};
  booth.links = {0, 1};
  mb::road::Restriction_t lane1 = Step(0, 4, 10);  // restr_attr 10: subtype nibble 10
  mb::road::Restriction_t lane2 = Step(1, 4, 10);
  mb::DateTimeMod_t w = Window(420, 540);
  lane2.mods = {w};
  lane1.access = 0x001;  // the car is exempt from this toll lane
  g.restrictions = {booth, lane1, lane2};
  Open(g);
  std::vector<MDB_rte_restriction_type> const r = Records(0);
  ASSERT_EQ(r.size(), 2u);
  ASSERT_EQ(r[0].restr_type, 0);
  ASSERT_EQ(r[0].path_node_cnt, 3);
  MDB_rte_cfg_type cfg = Car();
  cfg.toll_factor = 2;
  cfg.timed_restr_always = 0;
  date_type const day{3, 3, 2027};
  time_type t{12, 0, 0};
  cfg.date = &day;
  cfg.time = &t;
  uint8_t free_booth = 9;
  // At noon the timed lane is closed, the other exempts the car: the booth is free.
  ASSERT_EQ(rte_is_non_costed_toll_booth(nullptr, &cfg, &mWa, &r[0], &free_booth), 0u);
  EXPECT_EQ(free_booth, 1);
  EXPECT_EQ(get_restriction_time_cost(&cfg, 0, nullptr, &r[0], nullptr, &mWa, nullptr, nullptr, 0, nullptr), 0u);
  // In the morning the timed lane holds.
  t = {8, 0, 0};
  ASSERT_EQ(rte_is_non_costed_toll_booth(nullptr, &cfg, &mWa, &r[0], &free_booth), 0u);
  EXPECT_EQ(free_booth, 0);
  EXPECT_EQ(get_restriction_time_cost(&cfg, 0, nullptr, &r[0], nullptr, &mWa, nullptr, nullptr, 0, nullptr), 80u);
  // With timed restrictions holding always, the timed lane holds at noon too.
  t = {12, 0, 0};
  cfg.timed_restr_always = 1;
  ASSERT_EQ(rte_is_non_costed_toll_booth(nullptr, &cfg, &mWa, &r[0], &free_booth), 0u);
  EXPECT_EQ(free_booth, 0);
  cfg.timed_restr_always = 0;
  // A path step without its adjacency.
  MDB_rte_restriction_type broken = r[0];
  broken.links[1] = 999;
  EXPECT_EQ(rte_is_non_costed_toll_booth(nullptr, &cfg, &mWa, &broken, &free_booth), 1u);
  // A truck pays the first lane at any time.
  cfg.vehicle_kind = 6;
  ASSERT_EQ(rte_is_non_costed_toll_booth(nullptr, &cfg, &mWa, &r[0], &free_booth), 0u);
  EXPECT_EQ(free_booth, 0);
  // Without toll lanes on its path a booth is not free.
  MDB_rte_restriction_type lone = r[0];
  lone.nodes[0] = mWritten.nodeIds[2];
  lone.nodes[1] = mWritten.nodeIds[3];
  lone.links[0] = r[0].links[1] + 3;
  lone.path_node_cnt = 2;
  cfg.vehicle_kind = 0;
  ASSERT_EQ(rte_is_non_costed_toll_booth(nullptr, &cfg, &mWa, &lone, &free_booth), 0u);
  EXPECT_EQ(free_booth, 0);
}

TEST(RestrictionCosts, FeeTable) {
  MDB_detailed_fee_info_t lines[2];
  set_detailed_fee_info(lines, 2, 978, 2, 150);
  set_detailed_fee_info(lines, 2, 978, 2, 250);  // same currency and kind: added up
  set_detailed_fee_info(lines, 2, 978, 3, 70);
  set_detailed_fee_info(lines, 2, 840, 1, 99);  // no free line left: dropped
  EXPECT_EQ(lines[0].fee_total, 400u);
  EXPECT_EQ(lines[0].fee_currency, 978);
  EXPECT_EQ(lines[0].fee_kind, 2);
  EXPECT_EQ(lines[1].fee_total, 70u);
  EXPECT_EQ(lines[1].fee_kind, 3);
  set_detailed_fee_info(lines, 2, 978, 3, 5);
  EXPECT_EQ(lines[1].fee_total, 75u);
  // A line of the currency and kind behind a free line still takes the fee.
  MDB_detailed_fee_info_t gap[3];
  gap[1].fee_currency = 36;
  gap[1].fee_kind = 1;
  gap[1].fee_total = 10;
  set_detailed_fee_info(gap, 3, 36, 1, 5);
  EXPECT_EQ(gap[1].fee_total, 15u);
  EXPECT_EQ(gap[0].fee_kind, 0);
}

}  // namespace unt_restriction_costs_test
