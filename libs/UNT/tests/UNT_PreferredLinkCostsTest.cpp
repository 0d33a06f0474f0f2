// Preferred-link costs during the route search: the cache refilled from a registered class-6
// database around the search front, a piece on the trip's learned route costing a quarter of
// its share, the weighted reductions off it (with the cases that have no divisor or would go
// below nothing), and a configuration without date and time leaving costs alone.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "MDB_Frame.h"
#include "MDB_PreferredLinks.h"
#include "MDB_RouteConfig.h"
#include "RTE_PreferredLinks.h"
#include "RTE_WorkArea.h"
#include "UNT_PrefLinksDb.h"

namespace unt_preferred_link_costs_test {

using unt_pref_links_db::Db_t;

// One adjacency's pieces as the list fetchers hand them over.
struct Pieces_t {
  std::vector<uint8_t> percent;     // node mode: map 1, link 7, piece i from node 10 + i to 11 + i
  std::vector<uint16_t> fraction;   // SSID mode: piece i is SSID 100 + i
  int fetches = 0;
};

unsigned Segs(RTE_wa_type* wa, MDB_rte_nod_wa_type*, MDB_rte_node_info_type const*, MDB_adj_node_info_type const*,
              RTE_adj_seg_list_type* out) {
  auto* p = static_cast<Pieces_t*>(wa->dyn_cost_user);
  ++p->fetches;
  out->map_id = 1, out->link_id = 7, out->count = static_cast<uint8_t>(p->percent.size());
  for (uint8_t i = 0; i < out->count; ++i) {
    out->from_node_id[i] = 10u + i, out->node_id[i] = 11u + i, out->percent[i] = p->percent[i];
  }
  return out->count == 0 ? MDB_NONE : MDB_OK;
}

unsigned Ssids(RTE_wa_type* wa, MDB_rte_nod_wa_type*, MDB_rte_node_info_type const*, MDB_adj_node_info_type const*,
               uint8_t, MDB_g2s_ssid_list_type* out) {
  auto* p = static_cast<Pieces_t*>(wa->dyn_cost_user);
  ++p->fetches;
  out->count = static_cast<uint8_t>(p->fraction.size());
  for (uint8_t i = 0; i < out->count; ++i) {
    out->items[i].ssid = MDB_ssid_direction_type{100u + i, 0}, out->items[i].fraction = p->fraction[i];
  }
  return MDB_OK;
}

// A route search's work area around a preferred-link work area, with the trip's date and time.
struct Search_t {
  MDB_rte_cfg_type cfg;
  std::unique_ptr<RTE_wa_type> wa = std::make_unique<RTE_wa_type>();
  std::unique_ptr<RTE_adj_piece_lists_type> lists = std::make_unique<RTE_adj_piece_lists_type>();
  MDB_pref_link_wa_type pl;
  std::vector<MDB_preferred_node_link_type> nodes = std::vector<MDB_preferred_node_link_type>(16);
  std::vector<MDB_preferred_ssid_link_type> ssids = std::vector<MDB_preferred_ssid_link_type>(16);
  date_type date{12, 16, 2026};  // a Wednesday
  time_type time{8, 0, 0};
  scposn_type start{0, 0};
  Pieces_t pieces;

  explicit Search_t(bool ssid) {
    MDB_init_route_config(&cfg);
    cfg.date = &date, cfg.time = &time;
    wa->cfg = &cfg;
    wa->cos_lat = 0x7FFFFFFF;
    wa->dist_time = 1024;
    wa->pref_links = &pl;
    wa->adj_by_ssid = ssid ? 1 : 0;
    wa->adj_lists = lists.get();
    wa->get_segs_for_adjacency = Segs;
    wa->get_ssids_for_adjacency = Ssids;
    wa->dyn_cost_user = &pieces;
    pl.ssid_mode = ssid;
    pl.trip.bbox = MDB_bbox_type{1000000, 1000000, -1000000, -1000000};
    pl.trip.ref_posn = &start;
    for (auto& c : pl.cache) {
      c.capacity = 16;
      c.links = ssid ? static_cast<void*>(ssids.data()) : static_cast<void*>(nodes.data());
    }
  }
  // The cost of adjacency 0 after its pieces were fetched anew.
  uint32_t Cost(uint32_t q, uint8_t* found) {
    lists->fetched = 0;
    scposn_type const at{100, 100};
    rte_preferred_link_adjacency_cost(wa.get(), nullptr, nullptr, nullptr, 0, 0, &at, 0, &q, found);
    return q;
  }
};

// A node-mode database with learned route 1 over the piece from node 10 to 11 of link 7 of map
// 1, and a search that follows that route.
struct OnRoute_t {
  Db_t d{false};
  scposn_type const p{100, 100};
  uint32_t const route = 1;
  Search_t s{false};
  OnRoute_t() {
    EXPECT_EQ(MDB_add_preferred_node_link_segment(d.db, 1, 11, 10, 7, &p, 1), MDB_OK);
    EXPECT_EQ(MDB_init_preferred_link_wa(&s.pl, &route, true, false), MDB_OK);
    s.pieces.percent = {100};
  }
  ~OnRoute_t() { EXPECT_EQ(MDB_close_preferred_link_wa(&s.pl), MDB_OK); }
  OnRoute_t(OnRoute_t const&) = delete;
  OnRoute_t& operator=(OnRoute_t const&) = delete;
};

TEST(PreferredLinkCosts, OnTheTripsRouteAFullyPreferredAdjacencyCostsAQuarter) {
  OnRoute_t r;
  Search_t& s = r.s;
  ASSERT_EQ(MDB_add_preferred_node_link_segment(r.d.db, 1, 12, 11, 7, &r.p, 2), MDB_OK);  // another route's
  uint8_t found = 9;
  EXPECT_EQ(s.Cost(1000, &found), 250u);
  EXPECT_EQ(found, 1);
  EXPECT_EQ(s.pl.cache[0].count, 1u);

  // Two halves, the second on route 2 only: a quarter of the first, the whole second.
  s.pieces.percent = {50, 50};
  EXPECT_EQ(s.Cost(1000, &found), 125u + 500u);
  // Shares 329, 329 and 339 of 999 (integer division leaves the sum below q); pieces 10-11,
  // 11-12 and 12-13, of which only the first is on route 1: 329 - 247.
  s.pieces.percent = {33, 33, 34};
  s.pieces.fetches = 0;
  uint32_t q = 999;
  s.lists->fetched = 0;
  EXPECT_EQ(rte_apply_preferred_link_cost(s.wa.get(), nullptr, &s.pl.cache[0], nullptr, nullptr, 0, 0, &q, &found),
            MDB_NONE);
  EXPECT_EQ(q, 82u + 329u + 339u);
  // A second look at the same adjacency of the same node uses the fetched list.
  EXPECT_EQ(rte_apply_preferred_link_cost(s.wa.get(), nullptr, &s.pl.cache[0], nullptr, nullptr, 0, 0, &q, &found),
            MDB_NONE);
  EXPECT_EQ(s.pieces.fetches, 1);
}

TEST(PreferredLinkCosts, ANodeInsideTheCacheBoxReusesTheCache) {
  OnRoute_t r;
  Search_t& s = r.s;
  uint8_t found = 0;
  EXPECT_EQ(s.Cost(1000, &found), 250u);
  MDB_bbox_type const box = s.pl.cache[0].srch_bbox;
  EXPECT_GT(box.north - box.south, 2 * 2000000);  // at least about 20 km each way
  // A link added later is not seen while the front stays inside the box.
  ASSERT_EQ(MDB_add_preferred_node_link_segment(r.d.db, 1, 12, 11, 7, &r.p, 1), MDB_OK);
  s.pieces.percent = {50, 50};
  EXPECT_EQ(s.Cost(1000, &found), 125u + 500u);
  // Outside it the cache is refilled around the new position.
  scposn_type const far{box.north + 10, 100};
  uint32_t q = 1000;
  s.lists->fetched = 0;
  rte_preferred_link_adjacency_cost(s.wa.get(), nullptr, nullptr, nullptr, 0, 0, &far, 0, &q, &found);
  EXPECT_EQ(q, 125u + 125u);
  EXPECT_EQ(s.pl.cache[0].count, 2u);
}

// Off a learned route the refill asks for the links travelled around the time at which the trip
// reaches the front: 1,800 m from the start at 1 s a metre is 30 minutes after the departure.
TEST(PreferredLinkCosts, TheRefillAsksForTheTimeTheTripReachesTheFront) {
  // Link 7 of map 1: from node 10 to 11 travelled at 07:40, from 11 to 12 at 08:30.
  Db_t d(false,
         "INSERT INTO route VALUES(1, 27000, 37000, 0, 0, 9, 9, 4, 0, 1);"
         "INSERT INTO route_segment VALUES(1, 1, 27600, 10, 2, 192900, 0, 1, 11, 10, 7);"
         "INSERT INTO route_segment_rtree VALUES(1, 192900, 192900, 0, 0);"
         "INSERT INTO route_segment VALUES(2, 1, 30600, 10, 2, 192900, 0, 1, 12, 11, 7);"
         "INSERT INTO route_segment_rtree VALUES(2, 192900, 192900, 0, 0);");
  scposn_type const front{192900, 0};
  struct Case_t {
    time_type departure;
    uint32_t cached, expected;
  };
  // Departing at 08:00 only the 08:30 half qualifies (80 percent of it at w = W); departing
  // at 07:10 both halves do.
  for (Case_t const& c : {Case_t{{8, 0, 0}, 1, 500 + 400}, Case_t{{7, 10, 0}, 2, 400 + 400}}) {
    Search_t s(false);
    ASSERT_EQ(MDB_init_preferred_link_wa(&s.pl, nullptr, false, false), MDB_OK);
    s.time = c.departure;
    s.pl.trip.tod_to = 36000, s.pl.trip.day_of_week = 4;
    s.pl.stats.max_travel_count = 2, s.pl.stats.max_route_count = 1;
    s.pieces.percent = {50, 50};
    uint32_t q = 1000;
    uint8_t found = 3;
    rte_preferred_link_adjacency_cost(s.wa.get(), nullptr, nullptr, nullptr, 0, 0, &front, 0, &q, &found);
    EXPECT_EQ(s.pl.cache[0].count, c.cached);
    EXPECT_EQ(q, c.expected);
    EXPECT_EQ(found, 0);
    EXPECT_EQ(MDB_close_preferred_link_wa(&s.pl), MDB_OK);
  }
}

// Off a learned route, the reduction of one preferred piece of a 1000 cost by its weight
// w = travel count + 5 x route count - 5 against the strongest W of the trip's stats.
TEST(PreferredLinkCosts, WeightedReductionsOffTheLearnedRoute) {
  struct Case_t {
    char const* what;
    uint32_t max_travel, max_route, travel, route;
    uint32_t expected;
  };
  Case_t const cases[] = {
      {"w = W keeps 80 percent", 4, 2, 4, 2, 800},
      {"w at most a quarter of W keeps 85 percent", 40, 2, 6, 1, 850},
      {"w between a quarter and a half keeps 90 percent", 40, 2, 15, 1, 900},
      {"W of 0 gives no divisor: the cost stays", 0, 1, 3, 1, 1000},
      {"stats without links give no divisor either", 0, 0, 3, 1, 1000},
      {"w above five times W stops at nothing", 1, 1, 10, 1, 0},
  };
  for (bool const ssid : {false, true}) {
    for (Case_t const& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (ssid ? " (SSID)" : " (node)"));
      Search_t s(ssid);
      s.pl.stats.max_travel_count = c.max_travel, s.pl.stats.max_route_count = c.max_route;
      MDB_preferred_link_cache_type& cache = s.pl.cache[0];
      cache.count = 1;
      if (ssid) {
        s.ssids[0] = MDB_preferred_ssid_link_type{100, 0, c.route, c.travel};
        s.pieces.fraction = {65535};
      } else {
        s.nodes[0] = MDB_preferred_node_link_type{1, 11, 10, 7, c.route, c.travel};
        s.pieces.percent = {100};
      }
      uint32_t q = 1000;
      uint8_t found = 7;
      s.lists->fetched = 0;
      EXPECT_EQ(rte_apply_preferred_link_cost(s.wa.get(), nullptr, &cache, nullptr, nullptr, 3, 0, &q, &found), MDB_OK);
      EXPECT_EQ(q, c.expected);
      EXPECT_EQ(found, 0);
      EXPECT_EQ(s.lists->fetched, 1u << 3);
    }
  }
  // Half an SSID link at w = W: 80 percent of its 499, the other half not preferred.
  Search_t s(true);
  s.pl.stats.max_travel_count = 4, s.pl.stats.max_route_count = 2;
  s.ssids[0] = MDB_preferred_ssid_link_type{100, 0, 2, 4};
  s.pl.cache[0].count = 1;
  s.pieces.fraction = {32767, 32768};
  uint32_t q = 1000;
  uint8_t found = 0;
  rte_apply_preferred_link_cost(s.wa.get(), nullptr, &s.pl.cache[0], nullptr, nullptr, 0, 0, &q, &found);
  EXPECT_EQ(q, 499u - 100u + 500u);
}

TEST(PreferredLinkCosts, WithoutDateAndTimeTheCostStays) {
  OnRoute_t r;
  Search_t& s = r.s;
  scposn_type const& p = r.p;
  s.cfg.date = nullptr, s.cfg.time = nullptr;
  uint8_t found = 5;
  EXPECT_EQ(rte_update_preferred_link_cache(s.wa.get(), &p, &s.pl.cache[0], 0), MDB_FAIL);
  EXPECT_EQ(s.Cost(1000, &found), 1000u);
  EXPECT_EQ(found, 5);
  EXPECT_EQ(s.pieces.fetches, 0);
  // The second pair wins once its time is set; without its date there is still nothing.
  s.cfg.date = &s.date, s.cfg.time = &s.time;
  s.cfg.pref_time = &s.time;
  EXPECT_EQ(rte_update_preferred_link_cache(s.wa.get(), &p, &s.pl.cache[0], 0), MDB_FAIL);
  s.cfg.pref_date = &s.date;
  EXPECT_EQ(rte_update_preferred_link_cache(s.wa.get(), &p, &s.pl.cache[0], 0), MDB_OK);
  EXPECT_EQ(s.Cost(1000, &found), 250u);
}

}  // namespace unt_preferred_link_costs_test
