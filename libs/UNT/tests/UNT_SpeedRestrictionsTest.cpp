// Speed limits of links, the speed-to-category conversion, and the speed and zone
// restrictions of builder graphs applied to single adjacencies.
#include <gtest/gtest.h>

#include <memory>

#include "MDB_NodeAccess.h"
#include "MDB_RouteConfig.h"
#include "MDB_SpeedLimits.h"
#include "MDB_SpeedRestrictions.h"
#include "RTE_TurnRestrictions.h"
#include "RTE_WorkArea.h"
#include "RTE_util.h"
#include "UNT_RestrictionGraph.h"

namespace unt_speed_restrictions_test {

namespace mb = tlx::mapbuild;
using unt_restriction_graph::RestrictionGraph_t;
using unt_restriction_graph::Row;
using unt_restriction_graph::Step;
using unt_restriction_graph::Window;

TEST(SpeedLimits, SpeedsFromCodes) {
  struct Case_t {
    uint8_t cat, step, mph;
    unsigned result;
    uint8_t speed;
  } const cases[] = {{4, 2, 0, 0, 80}, {7, 6, 0, 0, 254}, {7, 6, 1, 0, 254}, {7, 5, 0, 0, 155}, {5, 1, 1, 0, 60},
                     {0, 0, 0, 0, 0},  {4, 7, 0, 1, 0},   {8, 0, 0, 1, 0},   {9, 0, 0, 1, 0}};
  for (Case_t const& c : cases) {
    uint8_t v = 0;
    EXPECT_EQ(MDB_get_speed_lmt(c.cat, c.step, c.mph, &v), c.result) << int{c.cat} << "/" << int{c.step};
    if (c.result == 0) { EXPECT_EQ(v, c.speed) << int{c.cat} << "/" << int{c.step}; }
  }
  EXPECT_EQ(MDB_get_speed_lmt(4, 2, 0, nullptr), 1u);
}

TEST(SpeedLimits, LimitInfo) {
  // Category ranges of links without a limit, in both units.
  uint8_t const kph[8][2] = {{0, 10}, {11, 30}, {31, 50}, {51, 70}, {71, 90}, {91, 100}, {101, 130}, {131, 254}};
  uint8_t const mph[8][2] = {{0, 5}, {6, 20}, {21, 30}, {31, 40}, {41, 54}, {55, 64}, {65, 80}, {81, 254}};
  for (uint8_t c = 0; c < 8; ++c) {
    MDB_speed_lmt_info_type info;
    ASSERT_EQ(get_speed_lmt_info(c, 7, 0, 8, 7, 0, 8, 7, 0, &info), 0u);
    EXPECT_EQ(info.spd_min, kph[c][0]) << int{c};
    EXPECT_EQ(info.spd_max, kph[c][1]) << int{c};
    EXPECT_EQ(info.lmt2, 255);
    EXPECT_EQ(info.lmt3, 255);
    ASSERT_EQ(get_speed_lmt_info(c, 7, 1, 8, 7, 0, 8, 7, 0, &info), 0u);
    EXPECT_EQ(info.spd_min, mph[c][0]) << int{c};
    EXPECT_EQ(info.spd_max, mph[c][1]) << int{c};
    EXPECT_EQ(info.spd_mph, 1);
  }
  MDB_speed_lmt_info_type info;
  ASSERT_EQ(get_speed_lmt_info(7, 6, 0, 2, 2, 1, 4, 1, 0, &info), 0u);
  EXPECT_EQ(info.spd_min, 0);
  EXPECT_EQ(info.spd_max, 254);
  EXPECT_EQ(info.lmt2, 30);
  EXPECT_EQ(info.lmt2_mph, 1);
  EXPECT_EQ(info.lmt3, 75);
  EXPECT_EQ(info.lmt3_mph, 0);
  ASSERT_EQ(get_speed_lmt_info(4, 2, 0, 8, 7, 0, 8, 7, 0, &info), 0u);
  EXPECT_EQ(info.spd_min, 80);
  EXPECT_EQ(info.spd_max, 80);
  ASSERT_EQ(get_speed_lmt_info(8, 0, 0, 8, 7, 0, 8, 7, 0, &info), 0u);
  EXPECT_EQ(info.spd_min, 0);
  EXPECT_EQ(info.spd_max, 255);
  EXPECT_EQ(get_speed_lmt_info(9, 0, 0, 8, 7, 0, 8, 7, 0, &info), 1u);
  EXPECT_EQ(get_speed_lmt_info(4, 2, 0, 8, 0, 0, 8, 7, 0, &info), 1u);
}

TEST(SpeedLimits, SpeedToCategory) {
  struct Case_t {
    uint32_t speed;
    uint8_t mph, cat, lim;
  } const cases[] = {{0, 0, 0, 0},   {10, 0, 0, 2},  {11, 0, 1, 0},  {30, 0, 1, 4},  {40, 0, 2, 2},  {80, 0, 4, 2},
                     {100, 0, 5, 2}, {130, 0, 6, 6}, {131, 0, 7, 0}, {155, 0, 7, 5}, {156, 0, 7, 5}, {250, 0, 7, 5},
                     {5, 1, 0, 1},   {6, 1, 1, 0},   {54, 1, 4, 2},  {55, 1, 5, 0},  {80, 1, 6, 3},  {100, 1, 7, 4},
                     {106, 1, 7, 5}};
  for (Case_t const& c : cases) {
    uint8_t cat = 9, lim = 9;
    rte_convert_speed_to_spd_cat_lmt(c.speed, c.mph, &cat, &lim);
    EXPECT_EQ(cat, c.cat) << c.speed << (c.mph ? " mph" : " km/h");
    EXPECT_EQ(lim, c.lim) << c.speed << (c.mph ? " mph" : " km/h");
  }
}

MDB_rte_cfg_type Car() {
  MDB_rte_cfg_type cfg;
  MDB_init_route_config(&cfg);
  cfg.timed_restr_always = 0;
  return cfg;
}

// A speed restriction of subtype 0 of 40 km/h (category 2, limit index 2).
mb::road::Restriction_t Speed(uint32_t from, uint8_t subtype, uint8_t v5, bool mph = false) {
  mb::road::Restriction_t r = Step(from, 8, subtype);
  r.attr = static_cast<uint16_t>(v5 | (mph ? 0x20 : 0));
  return r;
}

class SpeedRestrictions_t : public RestrictionGraph_t {
 public:
  // The adjacency of model node `model` towards model node `to`, with the node, its block
  // and the position of its restriction list.
  MDB_adj_node_info_type Adj(uint32_t model, uint32_t to) {
    uint8_t cnt = 0;
    MDB_adj_node_info_type out[16];
    Node(model, &mBlk, &mNode, &mListEnd, out, &cnt);
    for (uint8_t i = 0; i < cnt; ++i)
      if (out[i].adj_node == mWritten.nodeIds[to]) return out[i];
    ADD_FAILURE() << "no adjacency";
    return {};
  }
  unsigned Find(MDB_rte_cfg_type const& cfg, MDB_adj_node_info_type* adj, uint8_t lower, uint8_t area_apply,
                uint8_t* link_out, uint8_t* area_out) {
    return RTE_find_speed_restr(&mWa, nullptr, &cfg, &mNode, &mBlk, mListEnd, 0, lower, area_apply, adj, link_out,
                                area_out);
  }
  static uint8_t Cat(MDB_adj_node_info_type const& a) { return (a.adj_flags >> 14) & 7; }
  static uint8_t Lim(MDB_adj_node_info_type const& a) { return a.adj_attr_lo & 7; }

  MDB_rte_node_block_type mBlk;
  MDB_rte_node_info_type mNode;
  uint32_t mListEnd = 0;
};

TEST_F(SpeedRestrictions_t, MidpointRuleAndLowerLink) {
  for (uint8_t linkCat : {6, 3}) {
    SCOPED_TRACE(int{linkCat});
    mb::road::Graph_t g = Row(3, linkCat);
    g.restrictions = {Speed(0, 0, 8)};
    Open(g);
    MDB_rte_cfg_type const cfg = Car();
    MDB_adj_node_info_type adj = Adj(0, 1);
    ASSERT_EQ(Cat(adj), linkCat);
    ASSERT_EQ(Lim(adj), 7);  // no limit stored
    MDB_adj_node_info_type const before = adj;
    uint8_t link = 0x80, area = 0;
    ASSERT_EQ(Find(cfg, &adj, 0, 0, &link, &area), 0u);
    // Without lower_link the subtype-0 speed only fills the link speed.
    EXPECT_EQ(adj.adj_flags, before.adj_flags);
    EXPECT_EQ(adj.adj_attr_lo, before.adj_attr_lo);
    EXPECT_EQ(link, 0x80 | 2 | 2 << 3);
    EXPECT_EQ(area, 7 | 7 << 3);
    ASSERT_EQ(Find(cfg, &adj, 1, 0, &link, &area), 0u);
    if (linkCat == 6) {
      EXPECT_EQ(Cat(adj), 4);  // halfway from 6 to 2
      EXPECT_EQ(Lim(adj), 1);  // half the limit index
      EXPECT_EQ(rte_adj_speed_value(&adj), 75 * 2850 >> 10);
    } else {
      EXPECT_EQ(Cat(adj), 2);
      EXPECT_EQ(Lim(adj), 2);
      EXPECT_EQ(rte_adj_speed_value(&adj), 40 * 2850 >> 10);
    }
    EXPECT_EQ(adj.adj_attr_lo & 8, 0);
  }
}

TEST_F(SpeedRestrictions_t, DirectionsSubtypesAndTrucks) {
  mb::road::Graph_t g = Row(4, 6);
  // Node 1: a timed subtype-1 speed (60 mph) towards node 2; a subtype-2 speed that never
  // counts; a both-ways subtype-8 record stored at node 2 (from 2 to 1) and listed at node 1.
  mb::road::Restriction_t timed = Speed(1, 1, 12, true);
  mb::DateTimeMod_t morning = Window(420, 540);
  timed.mods = {morning};
  mb::road::Restriction_t never = Speed(1, 2, 2);
  mb::road::Restriction_t both = Speed(2, 8, 10);
  both.nodes = {2, 1};
  both.links = {1};
  both.bothWays = true;
  both.alsoListedAt = {1};
  mb::road::Restriction_t oneWay = Speed(2, 8, 4);
  oneWay.nodes = {2, 1};
  oneWay.links = {1};
  oneWay.alsoListedAt = {1};
  // A truck speed of 30 km/h on the link from node 0.
  mb::road::TransportInfo_t t{9, 0, 0, 0, true, true, 30};
  mb::road::Restriction_t truck = Step(0, 17);
  truck.attr = 0x19;
  truck.payload = mb::road::EncodeTransportInfo(t);
  g.restrictions = {timed, never, both, oneWay, truck};
  Open(g);
  MDB_rte_cfg_type cfg = Car();
  date_type const day{3, 3, 2027};
  time_type now{8, 0, 0};
  cfg.date = &day;
  cfg.time = &now;
  // At 8:00 the timed speed holds: 60 mph is category 5, index 1; the both-ways speed of
  // 50 km/h (category 2, index 4) is lower still; the one-way record from 2 to 1 does not
  // count at node 1 going to node 2.
  MDB_adj_node_info_type adj = Adj(1, 2);
  ASSERT_EQ(Find(cfg, &adj, 0, 0, nullptr, nullptr), 0u);
  EXPECT_EQ(Cat(adj), 2);
  EXPECT_EQ(Lim(adj), 4);
  // Without the both-ways record, the timed one (mph) at 8:00 and none at noon.
  cfg.ignore_speed_restr = 0;
  adj = Adj(1, 2);
  now = {12, 0, 0};
  ASSERT_EQ(Find(cfg, &adj, 0, 0, nullptr, nullptr), 0u);
  EXPECT_EQ(Cat(adj), 2);  // the both-ways record holds at any time
  // The one-way record applies from node 2 towards node 1 only.
  adj = Adj(2, 1);
  ASSERT_EQ(Find(cfg, &adj, 0, 0, nullptr, nullptr), 0u);
  EXPECT_EQ(Cat(adj), 1);  // 20 km/h
  EXPECT_EQ(Lim(adj), 2);
  // Speeds in mph are applied with their unit.
  mb::road::Graph_t g2 = Row(3, 6);
  mb::road::Restriction_t timed2 = timed;
  timed2.nodes = {0, 1};
  timed2.links = {0};
  g2.restrictions = {timed2};
  Open(g2);
  now = {8, 0, 0};
  adj = Adj(0, 1);
  ASSERT_EQ(Find(cfg, &adj, 0, 0, nullptr, nullptr), 0u);
  EXPECT_EQ(Cat(adj), 5);
  EXPECT_EQ(Lim(adj), 1);
  EXPECT_EQ(adj.adj_attr_lo & 8, 8);
  EXPECT_EQ(rte_adj_speed_value(&adj), 60 * 4580 >> 10);
  now = {12, 0, 0};
  adj = Adj(0, 1);
  uint8_t const cat0 = Cat(adj);
  ASSERT_EQ(Find(cfg, &adj, 0, 0, nullptr, nullptr), 0u);
  EXPECT_EQ(Cat(adj), cat0);
  cfg.date = nullptr;  // a timed record without a date does not hold
  ASSERT_EQ(Find(cfg, &adj, 0, 0, nullptr, nullptr), 0u);
  EXPECT_EQ(Cat(adj), cat0);

  // The truck speed counts only for trucks.
  Open(g);
  cfg = Car();
  adj = Adj(0, 1);
  ASSERT_EQ(Find(cfg, &adj, 0, 0, nullptr, nullptr), 0u);
  EXPECT_EQ(Cat(adj), 6);
  cfg.is_truck = 1;
  cfg.vehicle_kind = 6;
  ASSERT_EQ(Find(cfg, &adj, 0, 0, nullptr, nullptr), 0u);
  EXPECT_EQ(Cat(adj), 1);
  EXPECT_EQ(Lim(adj), 4);
}

// An area speed record of block or graph level for the builder's links (link type 1, all
// link-match bits set), speed v x 5.
mb::road::HighRestriction_t Area(uint8_t v, bool mph = false) {
  mb::road::HighRestriction_t h;
  h.type = 19;
  h.attr = 0x1E;  // attribute bits 5-8
  h.payload = {static_cast<uint8_t>(v | (mph ? 0x20 : 0))};
  return h;
}

mb::road::HighRestriction_t Zone(bool inside) {
  mb::road::HighRestriction_t h;
  h.type = 28;
  h.attr = inside ? 1 : 0;  // attribute bit 4
  return h;
}

TEST_F(SpeedRestrictions_t, AreaSpeedsAndZonesOfThreeLevels) {
  struct Case_t {
    char const* what;
    std::vector<mb::road::HighRestriction_t> block, file;
    bool linkArea;
    uint8_t area;  // packed area speed out
    uint8_t zone;
  } const cases[] = {
      {"file level only", {}, {Area(12)}, false, 3 | 2 << 3, 0},
      {"block wins over file", {Area(16)}, {Area(12)}, false, 4 | 2 << 3, 0},
      {"an area speed of 0 counts as found", {Area(0)}, {Area(12)}, false, 7 | 7 << 3, 0},
      {"link level first", {Area(16)}, {Area(12)}, true, 1 | 4 << 3, 0},
      {"lowest of one level", {Area(16), Area(8)}, {}, false, 2 | 2 << 3, 0},
      {"mph area speed", {Area(11, true)}, {}, false, 5 | 0 << 3 | 1 << 6, 0},
  };
  for (Case_t const& c : cases) {
    SCOPED_TRACE(c.what);
    mb::road::Graph_t g = Row(3, 7);
    g.blockRestrictions[0] = c.block;
    g.fileRestrictions = c.file;
    if (c.linkArea) {
      mb::road::Restriction_t r = Step(0, 19);
      r.payload = {6};  // 30 km/h
      g.restrictions = {r};
    }
    Open(g);
    MDB_rte_cfg_type const cfg = Car();
    MDB_adj_node_info_type adj = Adj(0, 1);
    uint8_t area = 0;
    ASSERT_EQ(Find(cfg, &adj, 0, 1, nullptr, &area), 0u);
    EXPECT_EQ(area, c.area);
    if ((c.area >> 3 & 7) != 7) {
      EXPECT_EQ(Cat(adj), c.area & 7);
      EXPECT_EQ(Lim(adj), c.area >> 3 & 7);
    } else {
      EXPECT_EQ(Cat(adj), 7);
    }
  }
  // Zones: link level, block level before graph level.
  struct Zone_t {
    char const* what;
    std::vector<mb::road::HighRestriction_t> block, file;
    int link;  // -1 none, else inside flag
    uint8_t zone;
  } const zones[] = {
      {"none", {}, {}, -1, 0},
      {"graph level", {}, {Zone(true)}, -1, 1},
      {"block outside stops the graph level", {Zone(false)}, {Zone(true)}, -1, 2},
      {"block inside", {Zone(true)}, {}, -1, 1},
      {"link level outside", {}, {Zone(true)}, 0, 2},
      {"link level inside", {}, {}, 1, 1},
  };
  for (Zone_t const& z : zones) {
    SCOPED_TRACE(z.what);
    mb::road::Graph_t g = Row(3, 7);
    g.blockRestrictions[0] = z.block;
    g.fileRestrictions = z.file;
    if (z.link >= 0) {
      mb::road::Restriction_t r = Step(0, 28);
      r.nodes = {1, 0};
      r.alsoListedAt = {0};
      r.attr = z.link ? 1 : 0;
      g.restrictions = {r};
    }
    Open(g);
    MDB_rte_cfg_type const cfg = Car();
    uint8_t zone = 9;
    ASSERT_EQ(RTE_find_env_zone_restr(&mWa, &cfg, mWritten.nodeIds[0], mWritten.nodeIds[1], 10, &zone), 0u);
    EXPECT_EQ(zone, z.zone);
    // By direction: the forward adjacency of link 10 leads to node 1.
    uint32_t far = 0;
    uint8_t const fwd = 1;
    ASSERT_EQ(rte_find_env_zone_restr(nullptr, &mWa, &cfg, mWritten.nodeIds[0], &far, 10, &fwd, &zone), 0u);
    EXPECT_EQ(far, mWritten.nodeIds[1]);
    EXPECT_EQ(zone, z.zone);
    // Each level alone: the block level's zone, then the graph level's.
    MDB_adj_node_info_type const adj = Adj(0, 1);
    uint8_t block_zone = 0, file_zone = 0;
    ASSERT_EQ(rte_find_block_level_env_zone_restr(nullptr, &cfg, &mWa, &mNode, &mBlk, &adj, &block_zone), 0u);
    ASSERT_EQ(rte_find_nod_level_env_zone_restr(nullptr, &cfg, &mWa, &mNode, &mBlk, &adj, &file_zone), 0u);
    EXPECT_EQ(block_zone, z.block.empty() ? 0 : (z.block[0].attr & 1 ? 1 : 2));
    EXPECT_EQ(file_zone, z.file.empty() ? 0 : 1);
  }
  // A link the node does not have.
  mb::road::Graph_t g = Row(3, 7);
  Open(g);
  MDB_rte_cfg_type const cfg = Car();
  uint8_t zone = 9;
  EXPECT_EQ(RTE_find_env_zone_restr(&mWa, &cfg, mWritten.nodeIds[0], mWritten.nodeIds[1], 13, &zone), 1u);
  ASSERT_EQ(RTE_find_env_zone_restr(&mWa, &cfg, mWritten.nodeIds[0], mWritten.nodeIds[2], 10, &zone), 0u);
  EXPECT_EQ(zone, 0);
}

TEST_F(SpeedRestrictions_t, AreaSpeedsOfTheSearchKeepTheLinksUnit) {
  // The search lowers a km/h link's category and limit index to an area speed given in mph
  // as that speed in km/h: 55 mph is 88 km/h, category 4, index 3 (55 mph would read as
  // category 5, index 0, i.e. 90 km/h, on a km/h link).
  struct Case_t {
    char const* what;
    mb::road::HighRestriction_t area;
    uint8_t cat, lim;
  } const cases[] = {
      {"km/h area speed", Area(12), 3, 2},       // 60 km/h
      {"mph area speed", Area(11, true), 4, 3},  // 55 mph
      {"fast mph area speed", Area(15, true), 6, 4},  // 75 mph is 120 km/h
  };
  for (Case_t const& c : cases) {
    SCOPED_TRACE(c.what);
    mb::road::Graph_t g = Row(3, 7);
    g.blockRestrictions[0] = {c.area};
    Open(g);
    MDB_rte_cfg_type const cfg = Car();
    auto wa = std::make_unique<RTE_wa_type>();
    wa->cfg = &cfg;
    MDB_adj_node_info_type adj = Adj(0, 1);
    ASSERT_EQ((adj.adj_attr_lo >> 3) & 1, 0) << "a km/h link";
    uint8_t found = 0, zone = 0;
    ASSERT_EQ(rte_apply_block_restrictions(wa.get(), &adj, 1, &mNode, &mBlk, &mWa, &found, &zone), 0u);
    EXPECT_EQ(found, 1);
    EXPECT_EQ(Cat(adj), c.cat);
    EXPECT_EQ(Lim(adj), c.lim);
    EXPECT_EQ((adj.adj_attr_lo >> 3) & 1, 0) << "the link keeps its unit";
  }
}

TEST_F(SpeedRestrictions_t, TransportModifiersOfAreaSpeeds) {
  // An area speed for vehicles over 3.5 m: it holds while every modifier restricts the
  // vehicle.
  mb::road::Graph_t g = Row(3, 7);
  mb::road::HighRestriction_t h = Area(12);
  h.attr |= 1;  // transport modifiers follow the speed byte
  mb::road::Bytes const mods = mb::road::EncodeTransMods({{0, 350, 2, false}});
  h.payload.insert(h.payload.end(), mods.begin(), mods.end());
  g.fileRestrictions = {h};
  Open(g);
  MDB_rte_cfg_type cfg = Car();
  cfg.height_cm = 300;
  MDB_adj_node_info_type adj = Adj(0, 1);
  uint8_t area = 0;
  ASSERT_EQ(Find(cfg, &adj, 0, 0, nullptr, &area), 0u);
  EXPECT_EQ(area, 7 | 7 << 3);
  cfg.height_cm = 400;
  ASSERT_EQ(Find(cfg, &adj, 0, 0, nullptr, &area), 0u);
  EXPECT_EQ(area, 3 | 2 << 3);
}

TEST_F(SpeedRestrictions_t, OneRecordsLimitAndLinkLimits) {
  mb::road::Graph_t g = Row(3, 6);
  mb::road::Restriction_t timed = Speed(0, 0, 8);
  mb::DateTimeMod_t morning = Window(420, 540);
  timed.mods = {morning};
  mb::road::Restriction_t plain = Speed(0, 4, 14);
  g.restrictions = {timed, plain};
  Open(g);
  std::vector<MDB_rte_restriction_type> const r = Records(0);
  ASSERT_EQ(r.size(), 2u);
  MDB_rte_cfg_type cfg = Car();
  date_type const day{3, 3, 2027};
  time_type now{8, 0, 0};
  cfg.date = &day;
  cfg.time = &now;
  MDB_adj_node_info_type const adj = Adj(0, 1);
  uint8_t type = 0, lmt = 0, unit = 0, timedOut = 0;
  // The timed record at 8:00: 40 km/h met halfway on a category-6 link: (4, 1) = 75.
  ASSERT_EQ(RTE_get_speed_restr_typ_lmt_ex(&mWa, &mNode, &r[0], &adj, nullptr, &cfg, &type, &lmt, &unit, 0, &timedOut), 0u);
  EXPECT_EQ(type, 0);
  EXPECT_EQ(lmt, 75);
  EXPECT_EQ(unit, 0);
  EXPECT_EQ(timedOut, 1);
  now = {12, 0, 0};
  EXPECT_EQ(RTE_get_speed_restr_typ_lmt(&mWa, &mNode, &r[0], &adj, nullptr, &cfg, &type, &lmt, &unit), 3u);
  // An untimed record counts only when asked with include_timed.
  EXPECT_EQ(RTE_get_speed_restr_typ_lmt(&mWa, &mNode, &r[1], &adj, nullptr, &cfg, &type, &lmt, &unit), 3u);
  ASSERT_EQ(RTE_get_speed_restr_typ_lmt_ex(&mWa, &mNode, &r[1], &adj, nullptr, &cfg, &type, &lmt, &unit, 1, &timedOut), 0u);
  EXPECT_EQ(type, 4);
  EXPECT_EQ(lmt, 70);
  EXPECT_EQ(timedOut, 0);
  EXPECT_EQ(RTE_get_speed_restr_typ_lmt_ex(&mWa, &mNode, &r[1], &adj, nullptr, &cfg, &type, &lmt, &unit, 1, nullptr), 1u);
  EXPECT_EQ(RTE_get_speed_restr_typ_lmt(&mWa, &mNode, &r[1], &adj, nullptr, &cfg, nullptr, &lmt, &unit), 1u);

  // The adjacency's limits: its own (no limit: the category's range) and the conditional
  // ones the restrictions give at the time asked.
  MDB_speed_lmt_info_type info;
  time_type const eight{8, 0, 0};
  ASSERT_EQ(MDB_get_speed_lmt_info(nullptr, &mWa, &cfg, &adj, &mBlk, &mNode, adj.adj_link, &eight, &info), 0u);
  EXPECT_EQ(info.spd_min, 101);  // no limit stored: the range of category 6
  EXPECT_EQ(info.spd_max, 130);
  EXPECT_EQ(info.lmt2, 40);      // the subtype-0 speed itself
  EXPECT_EQ(info.lmt3, 255);
  ASSERT_EQ(MDB_get_speed_lmt_info(nullptr, &mWa, &cfg, &adj, &mBlk, &mNode, adj.adj_link, &now, &info), 0u);
  EXPECT_EQ(info.lmt2, 255);
  // A stub (no far node) asks the link itself, which needs the map.
  MDB_adj_node_info_type stub = adj;
  stub.adj_node = 0xFFFFFFFF;
  EXPECT_EQ(MDB_get_speed_lmt_info(nullptr, &mWa, &cfg, &stub, &mBlk, &mNode, adj.adj_link, &now, &info), 1u);
  // A limit stored on the adjacency, which pedestrian mode disregards.
  MDB_adj_node_info_type limited = adj;
  limited.adj_attr_lo = static_cast<uint8_t>((limited.adj_attr_lo & ~7u) | 2);
  ASSERT_EQ(MDB_get_speed_lmt_info(nullptr, &mWa, &cfg, &limited, &mBlk, &mNode, adj.adj_link, &now, &info), 0u);
  EXPECT_EQ(info.spd_min, 110);
  EXPECT_EQ(info.spd_max, 110);
  cfg.ped_mode = 1;
  ASSERT_EQ(MDB_get_speed_lmt_info(nullptr, &mWa, &cfg, &limited, &mBlk, &mNode, adj.adj_link, &now, &info), 0u);
  EXPECT_EQ(info.spd_min, 101);
  EXPECT_EQ(info.spd_max, 130);
}

// The search's time tests of records beyond the node's own turns: a block-level zone read
// while a node is expanded, and a path record checked over the joined path where the two
// directions meet. Both hold at the time the route passes node 0, 1000 m from the
// calculation's start at 1 s/m: 17 minutes after a 07:50 departure (the joined path's
// windowed test: 08:01 to 08:16), not at the departure and not at the goal, 30 km on.
TEST_F(SpeedRestrictions_t, TimedRecordsOfTheSearchHoldAtThePassingTime) {
  struct Case_t {
    char const* what;
    uint16_t start, end;  // daily window of the records, minutes
    bool holds;
  } const cases[] = {
      {"08:00-09:00", 480, 540, true},
      {"07:00-08:00, held at the departure only", 420, 480, false},
      {"10:00-18:00, held at the goal's passing only", 600, 1080, false},
  };
  date_type const day{3, 3, 2027};
  time_type const dep{7, 50, 0};
  for (Case_t const& c : cases) {
    SCOPED_TRACE(c.what);
    mb::road::Graph_t g = Row(4, 7);
    mb::road::HighRestriction_t zone = Zone(true);
    zone.mods = {Window(c.start, c.end)};
    g.blockRestrictions[0] = {zone};
    mb::road::Restriction_t closure;
    closure.type = 5;
    closure.nodes = {0, 1, 2};
    closure.links = {0, 1};
    closure.mods = {Window(c.start, c.end)};
    g.restrictions = {closure};
    Open(g);
    MDB_rte_cfg_type cfg = Car();
    cfg.date = &day;
    cfg.time = &dep;
    cfg.timed_restr_cost = 0xFFFFFFFF;  // a closure that holds prohibits
    MDB_adj_node_info_type adj = Adj(0, 1);
    auto wa = std::make_unique<RTE_wa_type>();
    wa->cfg = &cfg;
    wa->start_posn = {mNode.posn.lat - 107166, mNode.posn.lon};
    wa->cos_lat = 0x7FFFFFFF;
    wa->dist_time = 1024;
    scposn_type const goal{mNode.posn.lat + 30 * 107166, mNode.posn.lon};
    uint8_t found = 0, zone_mark = 0;
    ASSERT_EQ(rte_apply_block_restrictions(wa.get(), &adj, 1, &mNode, &mBlk, &mWa, &found, &zone_mark), 0u);
    EXPECT_EQ(zone_mark, c.holds ? 1 : 0) << "block-level zone";
    uint32_t const nodes[] = {mWritten.nodeIds[0], mWritten.nodeIds[1], mWritten.nodeIds[2]};
    uint32_t const maps[] = {mWa.map_id, mWa.map_id, mWa.map_id};
    auto const open = [](uint32_t, MDB_rte_nod_wa_type** out, void* data) -> unsigned {
      *out = static_cast<MDB_rte_nod_wa_type*>(data);
      return 0;
    };
    uint8_t restricted = 9;
    uint32_t cost = 0;
    ASSERT_EQ(RTE_is_generic_path_restricted(nodes, maps, 3, 1, 0, &restricted, &cost, 3, 3, &cfg, &goal, wa->cos_lat,
                                             wa.get(), open, &mWa),
              0u);
    EXPECT_EQ(restricted, c.holds ? 1 : 0) << "closure over the joined path";
  }
}

}  // namespace unt_speed_restrictions_test
