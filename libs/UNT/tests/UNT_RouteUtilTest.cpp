// The route search's small helpers: speed codes and speeds, the mean of two stretches, live
// speeds from the host, dead reckoning against a great-circle oracle, progress reports, and
// node, link and adjacency reads of a builder graph through the search's caches.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "FIL_FileIntf.h"
#include "MDB_G2s.h"
#include "MDB_Mph.h"
#include "MDB_RouteConfig.h"
#include "RTE_EdgeNodes.h"
#include "RTE_PreferredLinks.h"
#include "RTE_SearchLists.h"
#include "RTE_WorkArea.h"
#include "RTE_util.h"
#include "TLX_G2sFile.h"
#include "UNT_MemoryFile.h"
#include "UNT_RestrictionGraph.h"

namespace unt_route_util_test {

// The preset goes into speed before the call, so the table shows both what is written and what is
// only added to. Category 7 with limit 5 gives 80 + 5 x 5 = 105, category 5 with limit 2 gives 55
// + 2 x 5 = 65, and category 0 with limit 0 overwrites the preset 9 with 0.
TEST(RouteSpeeds, CategoryAndLimitToMph) {
  struct Case_t {
    uint32_t cat;
    uint8_t lim, preset, want;
  } const cases[] = {
      {7, 6, 0, 80},   // the fixed top speed, not 80 + 30
      {7, 5, 0, 105},  //
      {3, 7, 0, 30},   // no limit data: the base alone
      {0, 0, 9, 0},    //
      {5, 2, 0, 65},   //
      {9, 2, 40, 50},  // a category beyond the table writes no base: 5 a step onto what was there
  };
  for (Case_t const& c : cases) {
    uint8_t speed = c.preset;
    rte_convert_spd_cat_lmt_to_speed(c.cat, c.lim, &speed);
    EXPECT_EQ(speed, c.want) << c.cat << "/" << int{c.lim};
  }
  uint8_t out = 0;
  // With 1 as the second argument the speed passes through unchanged; with 0 it is scaled from
  // km/h to mph and the fraction is cut, so 255 x 0.62 = 158.1 gives 158.
  rte_convert_speed(50, 1, &out);
  EXPECT_EQ(out, 50);
  rte_convert_speed(50, 0, &out);
  EXPECT_EQ(out, 31) << "50 km/h x 0.62";
  rte_convert_speed(100, 0, &out);
  EXPECT_EQ(out, 62);
  rte_convert_speed(255, 0, &out);
  EXPECT_EQ(out, 158);
}

// The unit of the result depends on the limit code. Limit 7 falls back to the class table and
// yields tenths of a mph, while the other limits used here yield whole mph. The last argument
// tells whether the limit itself is in mph (1) or km/h (0).
TEST(RouteSpeeds, MphLimitOfACategory) {
  uint16_t const table[8] = {0, 30, 60, 100, 150, 200, 250, 300};  // 0.1 m/s
  // 100 x 2291 / 1024 = 223.7, cut to 223 tenths of a mph.
  EXPECT_EQ(rte_speed_cat_lmt_to_mph_lmt(table, 3, 7, 0), 223) << "10 m/s is 22.4 mph";
  // 250 x 2291 / 1024 is 559, which does not fit the 8-bit result: 559 - 512 = 47 is what remains.
  EXPECT_EQ(rte_speed_cat_lmt_to_mph_lmt(table, 6, 7, 1), (250u * 2291 >> 10) & 0xFF) << "8 bits kept";
  EXPECT_EQ(rte_speed_cat_lmt_to_mph_lmt(table, 5, 2, 1), 65);
  EXPECT_EQ(rte_speed_cat_lmt_to_mph_lmt(table, 5, 2, 0), 62) << "100 km/h";
  // Category 7 with limit 5 is 155 km/h here, and 155 x 159 / 256 gives 96 mph.
  EXPECT_EQ(rte_speed_cat_lmt_to_mph_lmt(table, 7, 5, 0), (155u * 159 >> 8));
}

// The expected values follow the scaling from mph (4580 / 1024) or km/h (2850 / 1024) to 0.1 m/s,
// with the fraction cut: 65 mph gives 290 and 55 km/h gives 153. The top speed fits the same
// factors, as 80 mph gives 357 and 130 km/h gives 361.
TEST(RouteSpeeds, AdjacencySpeedsFromTheirCodes) {
  struct Case_t {
    uint8_t cls, lim, mph;
    bool table;
    uint16_t want;  // 0.1 m/s
  } const cases[] = {
      {7, 6, 1, true, 357}, {7, 6, 0, true, 361},
      {5, 2, 1, true, 65 * 4580 / 1024},  // 65 mph
      {3, 1, 0, true, 55 * 2850 / 1024},  // 55 km/h
      {4, 7, 0, true, 150},               // no limit data: the class speed
      {4, 7, 1, false, 0},                // ... and none without a table
      {0, 0, 0, true, 0},
  };
  uint16_t const table[8] = {0, 30, 60, 100, 150, 200, 250, 300};
  std::vector<MDB_adj_node_info_type> adjs(std::size(cases));
  for (size_t i = 0; i < adjs.size(); ++i) {
    // The class sits from bit 14 upwards. The two low bits are set only as bystanders, so that the
    // check after the loop can tell whether the call disturbed other flags.
    adjs[i].adj_flags = uint32_t{cases[i].cls} << 14 | 0x3u;
    // The limit code takes the low three bits and bit 3 says that the limit is in mph.
    adjs[i].adj_attr_lo = static_cast<uint8_t>(cases[i].lim | cases[i].mph << 3);
    // A value that no case expects, so that the cases wanting 0 prove that a zero is really
    // written and not just left over.
    adjs[i].reserved2 = 9999;
  }
  // The table-less cases one at a time, the others together.
  for (size_t i = 0; i < adjs.size(); ++i) {
    // The count is 1, so a call touches one adjacency; a null table reaches the function only for
    // the case that asks for it.
    rte_assign_adj_speeds_from_speed_cat_lmt(&adjs[i], 1, cases[i].table ? table : nullptr);
    EXPECT_EQ(adjs[i].reserved2, cases[i].want) << i;
  }
  EXPECT_EQ(adjs[0].adj_flags, 7u << 14 | 0x3u) << "only the speed is written";
}

// The mean is total length over the sum of length / speed, with every quotient cut to a whole
// number. In the row 30, 100, 60, 20 that is 120 / (3 + 0) = 40, although the exact mean would be
// near 33. A stretch with speed 0 counts as unknown and the other speed is taken. Equal speeds are
// returned as they are: 40, 100, 40, 7 would otherwise give 107 / (2 + 0) = 53.
TEST(RouteSpeeds, MeanSpeedOfTwoStretches) {
  struct Case_t {
    uint8_t s1;
    uint32_t l1;
    uint8_t s2;
    uint32_t l2;
    uint8_t want;
  } const cases[] = {
      {0, 100, 0, 100, 0},   {0, 100, 50, 100, 50}, {40, 100, 40, 7, 40}, {50, 100, 0, 100, 50},
      {50, 0, 30, 0, 0},     {60, 600, 30, 300, 45},  // 900 / (10 + 10)
      {30, 100, 60, 20, 40},                          // 120 / (3 + 0)
      // Both stretches shorter than their speeds: the quotients are both 0; the exact mean
      // 70 x 100 x 50 / (50 x 50 + 20 x 100) = 77 stands in.
      {100, 50, 50, 20, 77},
      {200, 0, 100, 1, 100},  // one of them has no length
  };
  for (Case_t const& c : cases) {
    EXPECT_EQ(rte_get_average_hist_speed(c.s1, c.l1, c.s2, c.l2), c.want)
        << int{c.s1} << "/" << c.l1 << " " << int{c.s2} << "/" << c.l2;
  }
}

// Live speeds: the host's answers through a callback that records its request.
struct DynHost_t {
  // A copy of the request taken before the answer is filled in, so the test can inspect what the
  // host was asked after the call has returned.
  MDB_dyn_cost_data_type seen{};
  int calls = 0;
  uint8_t answer = 0;
  uint16_t speed = 0;
  unsigned ret = 0;
  // Static, so that it fits a plain function pointer; the object comes back through the user
  // pointer. The answer travels in the request itself, and the return value separately tells
  // whether the request was accepted (0) or refused.
  static unsigned Fn(MDB_dyn_cost_data_type* req, void* user) {
    auto* self = static_cast<DynHost_t*>(user);
    ++self->calls;
    self->seen = *req;
    req->answer = self->answer;
    req->new_speed = self->speed;
    return self->ret;
  }
};

// One adjacency is sent through the live speed call again and again, while cost, changed and the
// given speed carry over from call to call. The order of the steps therefore matters, and a step
// that needs a fresh value resets it first.
TEST(RouteSpeeds, LiveSpeedsFromTheHost) {
  MDB_rte_cfg_type cfg;
  MDB_init_route_config(&cfg);
  cfg.closure_cost = 123456;
  RTE_wa_type wa{};
  wa.cfg = &cfg;
  // The entries differ from class to class, so the pedestrian case below can show that entry 3,
  // and not a neighbour, was used.
  for (int c = 0; c < 8; ++c) wa.class_time[c] = static_cast<uint16_t>(100 + c);
  MDB_adj_node_info_type adj;
  adj.adj_node = 42;
  adj.adj_link = 0x1234;
  adj.dist_m = 1000;
  adj.adj_flags = 3u << 14;
  adj.adj_attr_lo = 2;  // 60 km/h
  adj.reserved2 = 100;  // 10 m/s given
  uint32_t cost = 500;
  // Starts at neither 0 nor 1, to show that the flag is written even when there is no speed
  // source.
  uint8_t changed = 9;
  EXPECT_EQ(rte_apply_dynamic_speed_to_adj(&wa, nullptr, 7, nullptr, nullptr, 0, &adj, &cost, &changed), 0u);
  EXPECT_EQ(changed, 0) << "no source";

  DynHost_t host;
  RTE_dyn_speed_src_type src;
  src.fn = &DynHost_t::Fn;
  src.user = &host;
  src.wa_value = 0xABCDEF;
  src.ctx_u32 = 77;
  wa.dyn_speed = &src;
  int h1 = 0, h2 = 0;
  // Answer 0 means that the host supplies a new speed: it replaces the adjacency's speed and
  // leaves the cost alone, since the caller's cost stays 500.
  host.answer = 0, host.speed = 250;
  ASSERT_EQ(rte_apply_dynamic_speed_to_adj(&wa, nullptr, 7, &h1, &h2, 5, &adj, &cost, &changed), 0u);
  EXPECT_EQ(changed, 1);
  EXPECT_EQ(adj.reserved2, 250);
  EXPECT_EQ(cost, 500u);
  // The request: 1000 m at 10 m/s is 100 s (time factor 10240 / 100 = 102, rounded x length / 1024).
  EXPECT_EQ(host.seen.base_time, 100u);
  EXPECT_EQ(host.seen.speed, 100);
  EXPECT_EQ(host.seen.length, 1000u);
  EXPECT_EQ(host.seen.link_id, 0x1234u);
  EXPECT_EQ(host.seen.from_node, 7u);
  EXPECT_EQ(host.seen.to_node, 42u);
  EXPECT_EQ(host.seen.speed_class, 3);
  EXPECT_EQ(host.seen.host_flag, 5);
  EXPECT_EQ(host.seen.by_distance, 0) << "the fastest route costs time";
  EXPECT_EQ(host.seen.host1, &h1);
  EXPECT_EQ(host.seen.host2, &h2);
  EXPECT_EQ(host.seen.wa_value, 0xABCDEFu);
  EXPECT_EQ(host.seen.ctx_u32, 77u);
  EXPECT_EQ(host.seen.idx_from, 0xFFFF);

  // Without a given speed the limit codes count (60 km/h, 166 in 0.1 m/s); for pedestrians
  // the class time table.
  adj.reserved2 = 0;
  rte_apply_dynamic_speed_to_adj(&wa, nullptr, 7, nullptr, nullptr, 0, &adj, &cost, &changed);
  // 10240 / 166 is cut to 61, and 1000 x 61 / 1024 rounds to 60.
  EXPECT_EQ(host.seen.base_time, ((1000u * (10240u / 166u) >> 9) + 1) >> 1);
  // Vehicle kind 4 takes its time factor from class_time, here 103 for class 3, which gives 101
  // for 1000 m. Cost model 0 makes the request say that the route costs distance.
  cfg.vehicle_kind = 4;
  cfg.cost_model = 0;
  adj.reserved2 = 0;
  rte_apply_dynamic_speed_to_adj(&wa, nullptr, 7, nullptr, nullptr, 0, &adj, &cost, &changed);
  EXPECT_EQ(host.seen.base_time, ((1000u * 103u >> 9) + 1) >> 1);
  EXPECT_EQ(host.seen.by_distance, 1);

  // Closed: the closure cost; a refused request and an unknown answer change nothing; a cost
  // of all ones is not asked about.
  host.answer = 1;
  ASSERT_EQ(rte_apply_dynamic_speed_to_adj(&wa, nullptr, 7, nullptr, nullptr, 0, &adj, &cost, &changed), 0u);
  EXPECT_EQ(changed, 1);
  EXPECT_EQ(cost, 123456u);
  cost = 500;
  // The answer still says closed, so only the non-zero return value can keep the cost at 500. The
  // flag was 1 after the previous call, which shows that a refusal clears it.
  host.ret = 1;
  rte_apply_dynamic_speed_to_adj(&wa, nullptr, 7, nullptr, nullptr, 0, &adj, &cost, &changed);
  EXPECT_EQ(changed, 0);
  EXPECT_EQ(cost, 500u);
  host.ret = 0, host.answer = 2;
  rte_apply_dynamic_speed_to_adj(&wa, nullptr, 7, nullptr, nullptr, 0, &adj, &cost, &changed);
  EXPECT_EQ(changed, 0);
  // An all-ones cost has to stop the call before the host is asked, so the call count is compared
  // as well as the cost; a closure answer would otherwise have replaced the cost by 123456.
  int const calls = host.calls;
  cost = 0xFFFFFFFF;
  host.answer = 1;
  rte_apply_dynamic_speed_to_adj(&wa, nullptr, 7, nullptr, nullptr, 0, &adj, &cost, &changed);
  EXPECT_EQ(host.calls, calls);
  EXPECT_EQ(cost, 0xFFFFFFFFu);
}

// Great-circle destination on a sphere of the engine's metre scale (2^31 semicircles to
// 20038297 m), the oracle for dead reckoning.
scposn_type Destination(scposn_type from, double bearing_deg, double metres) {
  double const k = M_PI / 2147483648.0;
  double const lat1 = from.lat * k, lon1 = from.lon * k, d = metres / 20038297.0 * M_PI;
  double const b = bearing_deg * M_PI / 180.0;
  double const lat2 = std::asin(std::sin(lat1) * std::cos(d) + std::cos(lat1) * std::sin(d) * std::cos(b));
  double const lon2 =
      lon1 + std::atan2(std::sin(b) * std::sin(d) * std::cos(lat1), std::cos(d) - std::sin(lat1) * std::sin(lat2));
  return {static_cast<int32_t>(std::lround(lat2 / k)), static_cast<int32_t>(std::lround(lon2 / k))};
}

// Haversine distance on the same sphere as Destination, which keeps its accuracy for the few
// metres compared here. The longitude difference is taken modulo 2^32 and read as signed, so two
// points on either side of the 180th meridian still come out close together.
double Metres(scposn_type a, scposn_type b) {
  double const k = M_PI / 2147483648.0;
  double const dlat = (b.lat - a.lat) * k, dlon = static_cast<int32_t>(static_cast<uint32_t>(b.lon) - a.lon) * k;
  double const h = std::pow(std::sin(dlat / 2), 2) + std::cos(a.lat * k) * std::cos(b.lat * k) * std::pow(std::sin(dlon / 2), 2);
  return 2 * std::asin(std::sqrt(h)) * 20038297.0 / M_PI;
}

// Checks the dead reckoning at the equator and in both hemispheres, at headings in 256ths of a
// turn. The factor depends on latitude alone, so one set-up serves all headings and distances from
// the same point.
TEST(RouteDeadReckoning, FollowsTheQuantisedHeading) {
  for (double lat_deg : {0.0, 45.0, -60.0}) {
    scposn_type const from{static_cast<int32_t>(lat_deg / 180.0 * 2147483648.0), 0x12345678};
    RTE_position_factor_type f;
    rte_init_position_factor(&f, from.lat);
    // A step of 3 is no divisor of 4 or 64, so the headings fall on all remainders within a step
    // of four.
    for (unsigned h = 0; h < 256; h += 3) {
      for (int32_t d : {150, 2000, 30000}) {
        scposn_type out{};
        rte_estimate_position(&f, &from, static_cast<uint8_t>(h), d, &out);
        // The heading counts in steps of four within its quadrant.
        unsigned const q = h / 64 * 64, in = h % 64;
        // The first and third quadrants round the heading down, while the other two count from
        // their far end and so round up. Heading 6 becomes 4, or 5.6 degrees; heading 70 has 6 in
        // its quadrant, 64 - 58 / 4 * 4 = 8, and becomes 72, or 101.25 degrees.
        unsigned const rest = (q == 0 || q == 128) ? in / 4 * 4 : 64 - (64 - in) / 4 * 4;
        double const bearing = (q + rest) * 360.0 / 256.0;
        scposn_type const want = Destination(from, bearing, d);
        // One percent of the distance plus 2 m: 3.5 m at 150 m and 302 m at 30 km.
        EXPECT_LT(Metres(out, want), 0.01 * d + 2) << lat_deg << " " << h << " " << d;
      }
    }
  }
  // The quadrants' signs, due east and due south.
  scposn_type const from{0x10000000, 0};
  RTE_position_factor_type f;
  rte_init_position_factor(&f, from.lat);
  scposn_type out{};
  rte_estimate_position(&f, &from, 64, 1000, &out);
  EXPECT_EQ(out.lat, from.lat);
  EXPECT_GT(out.lon, 0);
  rte_estimate_position(&f, &from, 128, 1000, &out);
  EXPECT_EQ(out.lon, 0);
  // A metre is 2^31 / 20038297 = 107.17 semicircles, of which the whole 107 counts. Because the
  // cosine falls just short of 1, the 1000 m are cut to 999.
  EXPECT_EQ(out.lat, from.lat - 107 * 999) << "cosine 1 is 0x7FFFFFFF in Q31";
}

// Progress: one report record per entry, recorded by the host callback.
struct ProgressHost_t {
  std::vector<RTE_progress_node_type> first, second;
  std::vector<uint8_t> kinds, bytes;
  bool go_on = true;
  // Both records are dereferenced and copied, so the reporting side must pass a filled record even
  // where there is no second entry. Returning false asks the search to stop.
  static bool Fn(uint8_t kind, RTE_progress_node_type const* a, RTE_progress_node_type const* b, uint8_t byte,
                 void* user) {
    auto* self = static_cast<ProgressHost_t*>(user);
    self->kinds.push_back(kind);
    self->first.push_back(*a);
    self->second.push_back(*b);
    self->bytes.push_back(byte);
    return self->go_on;
  }
};

// Five reports are made in a row and then checked by their position in the vectors, so a report
// inserted between them shifts all later indices.
TEST(RouteProgress, ReportsCarryMapNodeAndEntryFields) {
  MDB_rte_cfg_type cfg;
  MDB_init_route_config(&cfg);  // 24 node bits
  RTE_wa_type wa{};
  wa.cfg = &cfg;
  RTE_map_cache_node_type maps[2];
  maps[0].cache_ndx = 0, maps[0].map_id = 0x77, maps[0].next = &maps[1];
  maps[1].cache_ndx = 1, maps[1].map_id = 0x99;
  wa.maps.node_list = &maps[0];
  RTE_olist_entry_tag parent{}, child{};
  parent.node_id = 0x123456;
  // The bits above the 24 node bits are the map's cache index: 1 leads through the node list to
  // map 0x99, while the parent's index 0 leads to map 0x77.
  child.node_id = 1u << 24 | 0xABCDEF;
  child.parent = &parent;
  child.cost = 4242;
  child.entry_flags = 0x1234;
  child.attr = 0x80000001;
  child.heur = 999;
  EXPECT_EQ(rte_update_progress(&wa, 3, &child, nullptr), 0u) << "no callback";

  ProgressHost_t host;
  RTE_progress_report_type rpt;
  rpt.fn = &ProgressHost_t::Fn;
  rpt.user = &host;
  rpt.report_byte = 6;
  wa.progress_rpt = &rpt;
  EXPECT_EQ(rte_update_progress(&wa, 3, &child, nullptr), 0u);
  // This form takes the second record from the entry's parent, which the caller does not pass.
  EXPECT_EQ(rte_update_progress_with_olist_entry(&wa, 4, &child), 0u);
  EXPECT_EQ(rte_update_progress_with_base_entry(&wa, 1, &child, 55), 0u);
  EXPECT_EQ(rte_update_progress_with_base_entry(&wa, 2, &child, 55), 0u);
  // Only the fifth report is answered with a stop; the four before it return 0.
  host.go_on = false;
  EXPECT_EQ(rte_update_progress(&wa, 5, &parent, &child), 1u) << "the host asks to stop";
  ASSERT_EQ(host.kinds, (std::vector<uint8_t>{3, 4, 1, 2, 5}));
  EXPECT_EQ(host.bytes[0], 6);

  // A reference into the vector, good only until the next report is recorded: the push_back behind
  // the last call of this test may move the records.
  RTE_progress_node_type const& c = host.first[0];
  EXPECT_EQ(c.map_id, 0x99u);
  // The 24-bit node id 0xABCDEF is split into its low 16 and its high 8 bits. The link has the
  // same split and is all ones here.
  EXPECT_EQ(c.node_lo, 0xCDEF);
  EXPECT_EQ(c.node_hi, 0xAB);
  EXPECT_EQ(c.link_lo, 0xFFFF);
  EXPECT_EQ(c.link_hi, 0xFF);
  EXPECT_EQ(c.cost, 0u) << "the plain report has no entry fields";
  EXPECT_EQ(host.second[0].map_id, 0u);
  EXPECT_EQ(host.second[0].node_lo, 0xFFFF) << "no other entry";
  // The open entry's report: its flag word, cost, flags and estimate; the parent second.
  EXPECT_EQ(host.first[1].flags, 0x80000001u);
  EXPECT_EQ(host.first[1].cost, 4242u);
  EXPECT_EQ(host.first[1].entry_flags, 0x1234);
  EXPECT_EQ(host.first[1].value, 999u);
  EXPECT_EQ(host.second[1].map_id, 0x77u);
  EXPECT_EQ(host.second[1].node_lo, 0x3456);
  EXPECT_EQ(host.second[1].node_hi, 0x12);
  // Entry fields for kinds 0 and 1 only.
  EXPECT_EQ(host.first[2].cost, 4242u);
  EXPECT_EQ(host.first[2].value, 55u);
  EXPECT_EQ(host.first[2].flags, 0u);
  EXPECT_EQ(host.first[3].cost, 0u);
  EXPECT_EQ(host.first[3].value, 0u);
  EXPECT_EQ(host.second[4].map_id, 0x99u);
  // A second entry whose local id means no node counts as none.
  child.node_id = 1u << 24 | 0xFFFFFF;
  rte_update_progress(&wa, 5, &parent, &child);
  EXPECT_EQ(host.second.back().map_id, 0u);
  EXPECT_EQ(host.second.back().node_hi, 0xFF);
}

// The walk climbs the parent pointers and stops at the entry whose parent is the root. The root
// has no parent and is returned itself, so the result is not null for any of these entries.
TEST(RouteSearchTree, EarliestAncestorIsTheRootsChild) {
  RTE_clist_entry_tag root{}, a{}, b{}, c{};
  a.parent = &root;
  b.parent = &a;
  c.parent = &b;
  EXPECT_EQ(RTE_get_earliest_ancestor(nullptr, nullptr, &c), &a);
  EXPECT_EQ(RTE_get_earliest_ancestor(nullptr, nullptr, &b), &a);
  EXPECT_EQ(RTE_get_earliest_ancestor(nullptr, nullptr, &a), &a);
  EXPECT_EQ(RTE_get_earliest_ancestor(nullptr, nullptr, &root), &root);
}

namespace mb = tlx::mapbuild;

// A read-only speed-segment index file in memory.
using IndexFile_t = unt_memory_file::MemoryFile_t;

// A row of nodes in one block; links 0 and 1 are the two stretches of one network link.
class RouteNodeReads : public unt_restriction_graph::RestrictionGraph_t {
 public:
  void SetUp() override {
    mb::road::Graph_t g = unt_restriction_graph::Row(5);
    // Links 0 and 1 now form one network link over nodes 0, 1 and 2, which gives the tests a link
    // with an inner node to split at.
    g.links[1].netId = g.links[0].netId;
    Open(g);
    MDB_init_route_config(&mCfg);
    mWa.cfg = &mCfg;
    mWa.node_cache.slots = mSlots;
    mWa.node_cache.cap = 4;
  }
  // Turns a model node index into the id it got when the graph was written, so it may be used only
  // after Open and follows the graph opened last.
  uint32_t Id(uint32_t model) const { return mWritten.nodeIds[model]; }
  // The mWa declared below hides the base class member of the same name. This accessor is the way
  // to the base's node reader, while plain mWa is the search's work area with the node cache.
  MDB_rte_nod_wa_type& Nod() { return RestrictionGraph_t::mWa; }

  MDB_rte_cfg_type mCfg{};
  RTE_wa_type mWa{};
  MDB_rte_node_info_type mSlots[4];
};

// The counters run on through the whole test, so each expected number includes the reads before
// it.
TEST_F(RouteNodeReads, NodeCacheCountsAMissThenHitsAndMovesToTheFront) {
  MDB_rte_node_block_type plain_blk, blk;
  MDB_rte_node_info_type plain, node;
  plain.node_id = Id(0);
  // Without a work area the read goes past the cache and its counters. It serves as the reference
  // for the cached reads.
  ASSERT_EQ(RTE_get_node_info(&Nod(), &plain_blk, &plain, nullptr), 0u);
  node.node_id = Id(0);
  ASSERT_EQ(RTE_get_node_info(&Nod(), &blk, &node, &mWa), 0u);
  EXPECT_EQ(mWa.node_cache.misses, 1u);
  EXPECT_EQ(mWa.node_cache.hits, 0u);
  for (int i = 0; i < 2; ++i) {
    // Node and block are wiped before each read, so that matching values afterwards must come from
    // the hit and not from the previous round.
    node = MDB_rte_node_info_type{};
    node.node_id = Id(0);
    blk = MDB_rte_node_block_type{};
    ASSERT_EQ(RTE_get_node_info(&Nod(), &blk, &node, &mWa), 0u);
  }
  EXPECT_EQ(mWa.node_cache.misses, 1u);
  EXPECT_EQ(mWa.node_cache.hits, 2u);
  EXPECT_EQ(node.posn.lat, plain.posn.lat);
  EXPECT_EQ(node.posn.lon, plain.posn.lon);
  EXPECT_EQ(node.map_id, 77u);
  EXPECT_EQ(blk.blk_id, plain_blk.blk_id) << "a hit reads the block header too";
  EXPECT_EQ(blk.link_cnt, plain_blk.link_cnt);

  node.node_id = Id(1);
  ASSERT_EQ(RTE_get_node_info(&Nod(), &blk, &node, &mWa), 0u);
  EXPECT_EQ(mSlots[0].node_id, Id(1));
  EXPECT_EQ(mSlots[1].node_id, Id(0));
  node.node_id = Id(0);
  ASSERT_EQ(RTE_get_node_info(&Nod(), &blk, &node, &mWa), 0u);
  EXPECT_EQ(mSlots[0].node_id, Id(0)) << "the hit moved to the front";
  EXPECT_EQ(mSlots[1].node_id, Id(1));
  EXPECT_EQ(mWa.node_cache.hits, 3u);
  // Five different nodes through four slots: the oldest falls out and misses again.
  for (uint32_t m : {2u, 3u, 4u, 0u}) {
    node.node_id = Id(m);
    ASSERT_EQ(RTE_get_node_info(&Nod(), &blk, &node, &mWa), 0u);
  }
  EXPECT_EQ(mWa.node_cache.misses, 5u) << "node 0 had been pushed out";
  // A failed read is not cached.
  node.node_id = 0xFFFFFF;
  EXPECT_NE(RTE_get_node_info(&Nod(), &blk, &node, &mWa), 0u);
  EXPECT_NE(mSlots[0].node_id, 0xFFFFFFu);

  MDB_rte_node_block_type by_node;
  EXPECT_EQ(RTE_get_cached_node_blk_by_node(Id(2), &Nod(), &by_node, nullptr), 1u) << "needs the work area";
  ASSERT_EQ(RTE_get_cached_node_blk_by_node(Id(2), &Nod(), &by_node, &mWa), 0u);
  EXPECT_EQ(by_node.blk_id, mWritten.blockIds[2]);
}

// Model link 2 joins nodes 2 and 3, and network link 0 ends at node 2. The status tells failures
// apart: 3 means that the node has no such adjacency, 1 that the link index itself cannot be
// resolved.
TEST_F(RouteNodeReads, AdjacenciesByNodeLinkAndIndex) {
  uint32_t const net0 = mGraph.links[0].netId, net2 = mGraph.links[2].netId;
  MDB_adj_node_info_type adj;
  ASSERT_EQ(RTE_get_node_adjacency(&mWa, &Nod(), Id(2), Id(3), net2, false, &adj), 0u);
  EXPECT_EQ(adj.adj_node, Id(3));
  EXPECT_EQ(adj.adj_link, net2);
  EXPECT_EQ(RTE_get_node_adjacency(&mWa, &Nod(), Id(2), Id(3), net0, false, &adj), 3u) << "another link";
  EXPECT_EQ(RTE_get_node_adjacency(nullptr, &Nod(), Id(2), Id(4), net2, false, &adj), 3u) << "not adjacent";

  // The link with the adjacency's index at the node, and the adjacency by that index.
  MDB_adj_node_info_type by_link;
  ASSERT_EQ(RTE_get_node_adjacency(nullptr, &Nod(), Id(2), Id(3), net2, false, &by_link), 0u);
  // The index counts among the links known at the node, and an index with no link, such as 200 or
  // 255, gives all ones instead of a status.
  EXPECT_EQ(RTE_get_link_id_from_node(&mWa, &Nod(), Id(2), by_link.adj_link_ndx, 0, false), net2);
  EXPECT_EQ(RTE_get_link_id_from_node(nullptr, &Nod(), Id(2), by_link.adj_link_ndx, 0, true), net2);
  EXPECT_EQ(RTE_get_link_id_from_node(&mWa, &Nod(), Id(2), 255, 0, false), 0xFFFFFFFFu);
  EXPECT_EQ(RTE_get_link_id_from_node(&mWa, &Nod(), Id(2), 200, 0, false), 0xFFFFFFFFu);
  // With the flag true, the same argument is read as the link index at the node instead of a
  // network link id.
  ASSERT_EQ(RTE_get_node_adjacency(&mWa, &Nod(), Id(2), Id(3), by_link.adj_link_ndx, true, &adj), 0u);
  EXPECT_EQ(adj.adj_node, Id(3));
  EXPECT_EQ(RTE_get_node_adjacency(&mWa, &Nod(), Id(2), Id(3), 200, true, &adj), 1u) << "unknown link index";

  // Along a link, by the direction bit (set on the adjacency along the link's stored
  // direction, which the link's first node holds): node 2 on to node 3, node 3 back to node 2.
  ASSERT_EQ(RTE_get_node_adjacency_along_link(&mWa, &Nod(), Id(2), net2, 1, &adj), 0u);
  EXPECT_EQ(adj.adj_node, Id(3));
  EXPECT_EQ(RTE_get_node_adjacency_along_link(&mWa, &Nod(), Id(2), net2, 0, &adj), 3u);
  ASSERT_EQ(RTE_get_node_adjacency_along_link(&mWa, &Nod(), Id(3), net2, 0, &adj), 0u);
  EXPECT_EQ(adj.adj_node, Id(2));
  EXPECT_EQ(RTE_get_node_adjacency_along_link(&mWa, &Nod(), Id(3), net2, 1, &adj), 3u);

  // The list reader with its conditions; a list cut at its capacity gives 2.
  MDB_rte_node_block_type blk;
  MDB_rte_node_info_type node;
  node.node_id = Id(2);
  ASSERT_EQ(RTE_get_node_info(&Nod(), &blk, &node, &mWa), 0u);
  MDB_adj_node_info_type list[4];
  uint8_t cnt = 0;
  // Node 2 has the neighbours 1 and 3. The fourth argument from the end of the list, when given,
  // points to the one far node to keep, as the next call shows.
  ASSERT_EQ(RTE_get_node_adj_list(&Nod(), &mWa, &node, &blk, 0, list, 4, &cnt, nullptr, nullptr, nullptr, 1), 0u);
  EXPECT_EQ(cnt, 2);
  uint32_t const want = Id(1);
  ASSERT_EQ(RTE_get_node_adj_list(&Nod(), nullptr, &node, &blk, 0, list, 4, &cnt, nullptr, &want, nullptr, 1), 0u);
  ASSERT_EQ(cnt, 1);
  EXPECT_EQ(list[0].adj_node, Id(1));
  // Two adjacencies match but there is room for one, so the call reports the cut by its status
  // instead of passing the short list off as whole.
  EXPECT_EQ(RTE_get_node_adj_list(&Nod(), &mWa, &node, &blk, 0, list, 1, &cnt, nullptr, nullptr, nullptr, 1), 2u);
  uint8_t level = 9;
  ASSERT_EQ(RTE_get_node_max_rte_lvl(&Nod(), &mWa, &blk, &node, &level), 0u);
  EXPECT_EQ(level, 0);
}

// An adjacency can span several stretches of one network link. The split walks from node to node
// along the link until it meets the far node, and writes both ends and the share of the length for
// each stretch.
TEST_F(RouteNodeReads, AnAdjacencySplitsIntoTheSegmentsOfItsLink) {
  // The network link of model links 0 and 1 runs from node 0 through node 1 to node 2.
  uint32_t const net0 = mGraph.links[0].netId;
  MDB_rte_node_block_type blk;
  MDB_rte_node_info_type from;
  from.node_id = Id(0);
  ASSERT_EQ(RTE_get_node_info(&Nod(), &blk, &from, &mWa), 0u);
  MDB_adj_node_info_type first;
  ASSERT_EQ(RTE_get_node_adjacency_along_link(&mWa, &Nod(), Id(0), net0, 1, &first), 0u);
  // A spanning adjacency is made up from the first stretch by moving its far node to node 2 and
  // doubling its length; the first stretch then holds 50 percent of it.
  MDB_adj_node_info_type whole = first;
  whole.adj_node = Id(2);
  whole.dist_m = 2 * first.dist_m;
  RTE_adj_seg_list_type segs;
  ASSERT_EQ(rte_get_segs_for_adjacency(&mWa, &Nod(), &from, &whole, &segs), 0u);
  ASSERT_EQ(segs.count, 2);
  EXPECT_EQ(segs.map_id, 77u);
  EXPECT_EQ(segs.link_id, net0);
  EXPECT_EQ(segs.from_node_id[0], Id(0));
  EXPECT_EQ(segs.node_id[0], Id(1));
  EXPECT_EQ(segs.from_node_id[1], Id(1));
  EXPECT_EQ(segs.node_id[1], Id(2));
  EXPECT_EQ(segs.percent[0], 50);
  // Reversed, from node 2 back to node 0.
  from.node_id = Id(2);
  ASSERT_EQ(RTE_get_node_info(&Nod(), &blk, &from, &mWa), 0u);
  whole.adj_node = Id(0);
  // Bit 2 is the direction bit, set because the adjacency was read along the link. Going back from
  // node 2 needs it cleared, or the walk would look for the link in the wrong direction.
  whole.adj_flags &= ~(1u << 2);
  ASSERT_EQ(rte_get_segs_for_adjacency(&mWa, &Nod(), &from, &whole, &segs), 0u);
  ASSERT_EQ(segs.count, 2);
  EXPECT_EQ(segs.node_id[0], Id(1));
  EXPECT_EQ(segs.node_id[1], Id(0));
  // A far node the link never reaches: the chain breaks off at the link's end.
  whole.adj_flags |= 1u << 2;
  from.node_id = Id(0);
  ASSERT_EQ(RTE_get_node_info(&Nod(), &blk, &from, &mWa), 0u);
  whole.adj_node = Id(4);
  EXPECT_EQ(rte_get_segs_for_adjacency(&mWa, &Nod(), &from, &whole, &segs), 3u);
  // The share is a division by the whole length, so length 0 needs its own result, 0 percent, and
  // the split still succeeds.
  whole.dist_m = 0;
  whole.adj_node = Id(1);
  ASSERT_EQ(rte_get_segs_for_adjacency(&mWa, &Nod(), &from, &whole, &segs), 0u);
  EXPECT_EQ(segs.percent[0], 0) << "no length: no share";
}

// The row has 52 links, all made one network link. Reaching node 50 fills the list with exactly 50
// segments; node 52 would need 52 and fails with 1, not with the 3 of a chain that breaks off.
TEST_F(RouteNodeReads, ALinkOfMoreThanFiftySegmentsFails) {
  mb::road::Graph_t g = unt_restriction_graph::Row(53);
  g.nodesPerBlock = 64;
  for (auto& k : g.links) k.netId = 10;
  // Replaces the graph opened by SetUp. It comes before the first read, so no slot of the node
  // cache can hold a node of the old graph.
  Open(g);
  MDB_rte_node_block_type blk;
  MDB_rte_node_info_type from;
  from.node_id = Id(0);
  ASSERT_EQ(RTE_get_node_info(&Nod(), &blk, &from, &mWa), 0u);
  MDB_adj_node_info_type adj;
  ASSERT_EQ(RTE_get_node_adjacency_along_link(&mWa, &Nod(), Id(0), 10, 1, &adj), 0u);
  RTE_adj_seg_list_type segs;
  adj.adj_node = Id(50);
  ASSERT_EQ(rte_get_segs_for_adjacency(&mWa, &Nod(), &from, &adj, &segs), 0u);
  EXPECT_EQ(segs.count, 50);
  adj.adj_node = Id(52);
  EXPECT_EQ(rte_get_segs_for_adjacency(&mWa, &Nod(), &from, &adj, &segs), 1u);
}

TEST_F(RouteNodeReads, SpeedSegmentIdsComeFromTheIndex) {
  namespace g2s = tlx::mapbuild::g2s;
  uint32_t const net2 = mGraph.links[2].netId;
  g2s::File_t f;
  f.mapIdBase = 0;
  g2s::Block_t b;
  b.mapId = 77, b.blockId = mWritten.blockIds[2];
  b.ssidBase = 5000;
  g2s::Adjacency_t a;
  // Travel along the link's stored direction: the lists are held by the from-node's block.
  a.linkId = net2, a.holderNode = Id(2), a.otherNode = Id(3);
  a.items = {{5001, true, 512, 0, 0}, {5002, true, 0, 0, 0}};
  b.adjacencies.push_back(a);
  f.blocks.push_back(b);
  std::vector<uint8_t> const bytes = g2s::Build(f, MDB_mph_lookup);
  struct Opener_t {
    std::vector<uint8_t> const* bytes;
    std::unique_ptr<IndexFile_t> file;
    // Opens the file on demand. The file is kept in the opener, since the index only gets a raw
    // pointer to it. Operation 2 and a request while the file is already open do nothing and
    // report success.
    static unsigned Op(MDB_g2s_wa_type* wa, uint8_t op, void* user) {
      auto* self = static_cast<Opener_t*>(user);
      if (op == 2 || self->file != nullptr) return MDB_NONE;
      self->file = std::make_unique<IndexFile_t>(*self->bytes);
      return MDB_g2s_open_wa(self->file.get(), wa);
    }
  } opener{&bytes, nullptr};
  // The work area borrows the callback record, the opener and the index, so these locals have to
  // stay alive as long as lookups are made.
  MDB_g2s_file_op_cb_info_type const cb{&Opener_t::Op, &opener};
  auto index = std::make_unique<MDB_g2s_wa_type>();
  MDB_g2s_init_wa(index.get());

  MDB_rte_node_block_type blk;
  MDB_rte_node_info_type from;
  from.node_id = Id(2);
  ASSERT_EQ(RTE_get_node_info(&Nod(), &blk, &from, &mWa), 0u);
  MDB_adj_node_info_type adj;
  ASSERT_EQ(RTE_get_node_adjacency(&mWa, &Nod(), Id(2), Id(3), net2, false, &adj), 0u);
  MDB_g2s_ssid_list_type list;
  // Without an index the call fails with 1, whereas an index that lacks the adjacency gives 3 and
  // a count of 0 further down.
  EXPECT_EQ(rte_get_ssids_for_adjacency(&mWa, &Nod(), &from, &adj, 0, &list), 1u) << "no index";
  mWa.g2s_wa = index.get();
  mWa.g2s_cb = &cb;
  ASSERT_EQ(rte_get_ssids_for_adjacency(&mWa, &Nod(), &from, &adj, 0, &list), 0u);
  ASSERT_EQ(list.count, 2u);
  std::vector<uint32_t> got{list.items[0].ssid.low_ssid, list.items[1].ssid.low_ssid};
  // Sorted because the test asks for the right two ids and not for their order in the list.
  std::sort(got.begin(), got.end());
  EXPECT_EQ(got, (std::vector<uint32_t>{5001, 5002}));
  // An index of another map knows none: count 0.
  f.blocks[0].mapId = 78;
  std::vector<uint8_t> const other = g2s::Build(f, MDB_mph_lookup);
  Opener_t other_opener{&other, nullptr};
  MDB_g2s_file_op_cb_info_type const other_cb{&Opener_t::Op, &other_opener};
  // A fresh index and opener are needed: the first opener already holds its file and would not
  // open the new bytes.
  auto other_index = std::make_unique<MDB_g2s_wa_type>();
  MDB_g2s_init_wa(other_index.get());
  mWa.g2s_wa = other_index.get();
  mWa.g2s_cb = &other_cb;
  // Set to a wrong count beforehand, to show that the failing lookup clears it.
  list.count = 9;
  EXPECT_EQ(rte_get_ssids_for_adjacency(&mWa, &Nod(), &from, &adj, 0, &list), 3u);
  EXPECT_EQ(list.count, 0u);
}

}  // namespace unt_route_util_test
