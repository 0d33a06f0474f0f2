// The transit search over the builder's sample timetable: journeys between stops against a
// plain time-dependent Dijkstra over the model for random departures, the solution nodes and
// their scheduled departures, the meeting limit, progress and cancel, too little memory, and
// a file without reverse lists in reverse mode.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "MDB_Dates.h"
#include "MDB_NearestLines.h"
#include "MDB_NodeAccess.h"
#include "MDB_NodeAdjacency.h"
#include "MDB_RoadGraph.h"
#include "MDB_RouteConfig.h"
#include "RTE_CalcRoute.h"
#include "RTE_MapCache.h"
#include "RTE_TransitRoute.h"
#include "RTE_WorkArea.h"
#include "RTE_TransitExpansion.h"
#include "RTE_TransitGuidance.h"
#include "RTE_TransitSearch.h"
#include "RTE_TransitSolutions.h"
#include "TLX_MapBuilder.h"
#include "TLX_MapTileFolder.h"
#include "TLX_RoadGraph.h"
#include "UNT_TransitFileFixture.h"
#include "UNT_TransitJourneyTest.h"

namespace unt_transit_search_test {

namespace tt = tlx::mapbuild::transit;
namespace tj = unt_transit_journey;
using unt_transit_fixture::TransitFolder_t;

constexpr uint32_t kNone = 0xFFFFFFFFu;

// The location step of the tests that set both ends by hand.
unsigned KeepEnds(MDB_rte_srch_wa_type*, RTE_located_type*, void*) { return MDB_OK; }

unsigned OpenTransit(void* context, uint32_t const* map_id, _MDB_multi_nod_wa_type* wa, uint8_t open, uint8_t* opened,
                     void* user) {
  (void)context, (void)map_id, (void)open;
  auto* folder = static_cast<TransitFolder_t*>(user);
  *opened = 0;
  if (unsigned const s = folder->OpenInto(wa)) return s;
  *opened = 1;
  return MDB_OK;
}

// A street link between two model nodes: its headings and its length (whole 256ths of the
// model length) from their positions.
tlx::mapbuild::road::Link_t StreetLink(tlx::mapbuild::road::Graph_t const& g, uint32_t from, uint32_t to,
                                       uint32_t net) {
  namespace mb = tlx::mapbuild;
  mb::road::Link_t k;
  k.from = from, k.to = to, k.netId = net;
  k.fromHeading = mb::road::ModelHeading(g.nodes[from], g.nodes[to]);
  k.toHeading = mb::road::ModelHeading(g.nodes[to], g.nodes[from]);
  k.length = mb::road::ModelLength(g.nodes[from], g.nodes[to]) / 256 * 256;
  return k;
}

// The walking searches' departure, Monday 21 December 2026 at 06:00. Walking alone: every
// transit mode weighted 255; otherwise every weight 0, so that a journey costs its time.
_MDB_rte_multi_config_type MondayAtSix(bool walk_only) {
  _MDB_rte_multi_config_type cfg;
  date_type const monday{12, 21, 2026};
  time_type const six{6, 0, 0};
  MDB_rte_multi_init_config(&cfg, &monday, &six);
  if (walk_only) {
    for (uint32_t m = 2; m <= 10; ++m) cfg.modeWeight[m] = 255;
  } else {
    std::memset(cfg.modeWeight, 0, sizeof cfg.modeWeight);
  }
  return cfg;
}

// A goal standing on a node of a built road graph of map 77.
MDB_rte_goal_type NodeGoal(tlx::mapbuild::road::Graph_t const& g, std::vector<uint32_t> const& ids,
                           uint32_t model_node) {
  MDB_rte_goal_type r;
  r.posn = scposn_type{g.nodes[model_node].lat, g.nodes[model_node].lon};
  r.node_a = ids[model_node], r.node_b = kNone, r.lnk = kNone, r.map_id = 77;
  return r;
}

// The transit data of a map that has none.
unsigned NoTransit(void*, uint32_t const*, _MDB_multi_nod_wa_type*, uint8_t, uint8_t* opened, void*) {
  *opened = 0;
  return MDB_OK;
}

// A work area in `memory` over one road graph at both ends; transit data from `transit`, or
// none without it.
_RTE_multimodal_wa_type WalkArea(std::vector<uint8_t>& memory, MDB_rte_nod_wa_type* nod, MDB_rte_goal_type* start,
                                 MDB_rte_goal_type* dest, _MDB_rte_multi_config_type* cfg,
                                 TransitFolder_t* transit) {
  _RTE_multimodal_wa_type wa;
  wa.memBlock = memory.data();
  wa.memSize = static_cast<uint32_t>(memory.size());
  wa.startNodWa = wa.destNodWa = nod;
  wa.startGoal = start, wa.destGoal = dest;
  wa.config = cfg;
  wa.transitFileCb = transit != nullptr ? OpenTransit : NoTransit;
  wa.transitFileUser = transit;
  return wa;
}

class TransitSearch : public ::testing::Test {
 protected:
  void SetUp() override {
    model = tt::SampleTimetable();
    memory.resize(256 * 1024);
  }
  void Open() { ASSERT_EQ(folder.Open(model), MDB_OK); }
  void Config(date_type date, time_type time) {
    MDB_rte_multi_init_config(&cfg, &date, &time);
    // Unit weights off: the cost of a journey is its time.
    std::memset(cfg.modeWeight, 0, sizeof cfg.modeWeight);
  }
  // A goal standing on a stop (0-based).
  MDB_rte_goal_type StopGoal(uint32_t stop) {
    MDB_rte_goal_type g;
    g.posn = scposn_type{model.stops[stop].lat, model.stops[stop].lon};
    g.node_a = stop + 1;
    g.node_b = kNone;
    g.lnk = kNone;
    g.map_id = model.maps[0];
    g.flags = 0x4000002u;
    return g;
  }
  unsigned Calc(uint32_t from, uint32_t to) {
    start = StopGoal(from), dest = StopGoal(to);
    MDB_close_multimodal_wa(&wa.transitWa);
    wa = WalkArea(memory, nullptr, &start, &dest, &cfg, &folder);
    wa.progress = progress;
    unsigned const s = RTE_multimodal_calc(&wa);
    return s;
  }
  void TearDown() override { MDB_close_multimodal_wa(&wa.transitWa); }
  // The search's estimate limit for the oracle.
  tj::Rules_t Rules(uint32_t from, uint32_t to) {
    tj::Rules_t r;
    scposn_type const a{model.stops[from].lat, model.stops[from].lon}, b{model.stops[to].lat, model.stops[to].lon};
    uint32_t const cosine = rte_multi_cosine(static_cast<int32_t>((int64_t{a.lat} + b.lat) / 2));
    uint32_t const walk = rte_multi_speed_cms(cfg.walkHeuristicMph), ride = rte_multi_speed_cms(cfg.transitHeuristicMph);
    uint32_t const limit = rte_multi_straight_time(&a, &b, cosine, walk) * cfg.maxDetourFactor;
    r.pruned = [=, this](uint32_t stop, uint32_t mode) {
      scposn_type const p{model.stops[stop].lat, model.stops[stop].lon};
      return rte_multi_straight_time(&p, &b, cosine, mode == 1 ? walk : ride) > limit;
    };
    r.walkMetres = [=, this](uint32_t x, uint32_t y) {
      tt::Stop_t const &p = model.stops[x], &q = model.stops[y];
      return rte_multi_straight_distance(p.lat, p.lon, q.lat, q.lon, cosine);
    };
    return r;
  }

  TransitFolder_t folder;
  tt::File_t model;
  _MDB_rte_multi_config_type cfg;
  std::vector<uint8_t> memory;
  MDB_rte_goal_type start, dest;
  _RTE_multimodal_wa_type wa;
  RTE_multi_progress_type progress;
};

TEST_F(TransitSearch, JourneysMatchThePlainDijkstra) {
  Open();
  std::mt19937 rng(140);
  int found = 0;
  for (int i = 0; i < 200; ++i) {
    uint32_t const from = rng() % 6, to = (from + 1 + rng() % 5) % 6;
    date_type const date{12, static_cast<uint8_t>(20 + rng() % 7), 2026};
    time_type const time{static_cast<int16_t>(5 + rng() % 3), static_cast<uint8_t>(rng() % 60), 0};
    Config(date, time);
    unsigned const day = mdb_get_day_of_week(&date);
    uint32_t const expected = tj::EarliestArrival(model, Rules(from, to), day, time.hour * 60u + time.minute, from, to);
    unsigned const s = Calc(from, to);
    SCOPED_TRACE(::testing::Message() << "case " << i << " " << from << "->" << to << " day " << day << " at "
                                      << time.hour << ":" << int(time.minute));
    if (expected == kNone) {
      EXPECT_EQ(s, MDB_NONE);
      continue;
    }
    ASSERT_EQ(s, MDB_OK);
    ++found;
    ASSERT_EQ(wa.solutionCount, 1);
    MDB_rte_multi_sol_type const& sol = *wa.solutions;
    EXPECT_EQ(sol.solTotalTime, expected);
    // The route runs from the start stop to the destination stop.
    ASSERT_GE(sol.solNodeCount, 2u);
    EXPECT_EQ(sol.solNodes[0].solTransitId, from + 1);
    EXPECT_EQ(sol.solNodes[sol.solNodeCount - 1].solTransitId, to + 1);
    // Leg times add up to the total.
    uint32_t legs = 0;
    for (uint32_t k = 0; k < sol.solNodeCount; ++k) legs += sol.solNodes[k].solLegTime;
    EXPECT_EQ(legs, sol.solTotalTime);
    MDB_close_multimodal_wa(&wa.transitWa);
  }
  EXPECT_GT(found, 80);
}

TEST_F(TransitSearch, GridJourneysMatchThePlainDijkstra) {
  // A 10 x 12 grid with north-south lines on every fourth column: journeys need changes, and
  // the search must expand its cheapest entry first to find the earliest arrival.
  model = tj::GridTimetable(10, 12, 4);
  Open();
  std::mt19937 rng(7);
  for (int i = 0; i < 40; ++i) {
    uint32_t const n = static_cast<uint32_t>(model.stops.size());
    uint32_t const from = rng() % n, to = (from + 1 + rng() % (n - 1)) % n;
    time_type const time{6, static_cast<uint8_t>(rng() % 60), 0};
    Config(date_type{12, 21, 2026}, time);
    uint32_t const expected = tj::EarliestArrival(model, Rules(from, to), 2, 360u + time.minute, from, to);
    ASSERT_NE(expected, kNone);
    ASSERT_EQ(Calc(from, to), MDB_OK) << i;
    EXPECT_EQ(wa.solutions->solTotalTime, expected) << "case " << i << " " << from << "->" << to;
  }
}

TEST_F(TransitSearch, SolutionCarriesTheScheduledDeparture) {
  Open();
  // Monday 06:03 from stop 0 to stop 3 on line A: the 06:10 departure (06:00 + 10 min), three
  // rides of two minutes along one strand.
  Config(date_type{12, 21, 2026}, time_type{6, 3, 0});
  ASSERT_EQ(Calc(0, 3), MDB_OK);
  MDB_rte_multi_sol_type const& sol = *wa.solutions;
  EXPECT_EQ(sol.solTotalTime, (7 + 6) * 60u);  // wait 7 minutes, ride 3 x 2 minutes (schedules 0, 1, 2)
  _MDB_rte_multi_sol_node_type const& board = sol.solNodes[0];
  EXPECT_EQ(board.solWait, 7 * 60u);
  EXPECT_EQ(board.solTime.hour, 6);
  EXPECT_EQ(board.solTime.minute, 10);
  EXPECT_EQ(board.solNextTime.minute, 20);  // the next departure of line A
  EXPECT_EQ(board.solMode, 2);
  EXPECT_EQ(sol.solTime.hour, 6);
  EXPECT_EQ(sol.solTime.minute, 16);
  EXPECT_EQ(sol.solTransfers, 0);  // a first boarding is no transfer
  // The free memory lies behind the nodes.
  EXPECT_EQ(wa.freeMem, reinterpret_cast<uint8_t*>(sol.solNodes + sol.solNodeCount));
}

TEST_F(TransitSearch, AJourneyJustBeforeMidnightRidesTheNextDay) {
  // Line A runs only after midnight: 00:05, 00:15, ... 00:55 (the later stops 2 and 4
  // minutes on). Monday 23:55 from stop 0 to stop 3: the 00:05 departure on Tuesday.
  model.schedules[0].intervals = {tt::Interval_t{0x7F, 5, 6, 10}};
  model.schedules[1].intervals = {tt::Interval_t{0x7F, 7, 6, 10}};
  model.schedules[2].intervals = {tt::Interval_t{0x7F, 9, 6, 10}};
  Open();
  Config(date_type{12, 21, 2026}, time_type{23, 55, 0});
  ASSERT_EQ(Calc(0, 3), MDB_OK);
  MDB_rte_multi_sol_type const& sol = *wa.solutions;
  EXPECT_EQ(sol.solTotalTime, (10 + 6) * 60u);
  _MDB_rte_multi_sol_node_type const& board = sol.solNodes[0];
  EXPECT_EQ(board.solWait, 10 * 60u);
  EXPECT_EQ(board.solTime.hour, 0);
  EXPECT_EQ(board.solTime.minute, 5);
  EXPECT_EQ(board.solDate.day, 22) << "the departure is on the next day";
  EXPECT_EQ(board.solNextTime.minute, 15);
  EXPECT_EQ(board.solNextDate.day, 22);
  EXPECT_EQ(sol.solTime.hour, 0);
  EXPECT_EQ(sol.solTime.minute, 11);
  EXPECT_EQ(sol.solDate.day, 22);

}

TEST_F(TransitSearch, TheRecordCacheChangesNoJourney) {
  // 256 KB lend the transit file a cache of decoded records; 150 KB leave too little room for
  // it. On the grid, where stops are expanded again and again, every journey comes out the
  // same.
  model = tj::GridTimetable(10, 12, 4);
  Open();
  std::mt19937 rng(11);
  for (int i = 0; i < 30; ++i) {
    uint32_t const n = static_cast<uint32_t>(model.stops.size());
    uint32_t const from = rng() % n, to = (from + 1 + rng() % (n - 1)) % n;
    Config(date_type{12, 21, 2026}, time_type{6, static_cast<uint8_t>(rng() % 60), 0});
    memory.assign(256 * 1024, 0);
    unsigned const cached = Calc(from, to);
    EXPECT_EQ(wa.transitWa.recordCache, nullptr) << "the cache in the search's memory is not left behind";
    uint32_t const total = cached == MDB_OK ? wa.solutions->solTotalTime : 0;
    uint32_t const nodes = cached == MDB_OK ? wa.solutions->solNodeCount : 0;
    memory.assign(150 * 1024, 0);
    ASSERT_EQ(Calc(from, to), cached) << from << " " << to;
    if (cached == MDB_OK) {
      EXPECT_EQ(wa.solutions->solTotalTime, total) << from << " " << to;
      EXPECT_EQ(wa.solutions->solNodeCount, nodes) << from << " " << to;
    }
  }
}

TEST_F(TransitSearch, EveryCacheSizeGivesTheSameJourney) {
  // Without a cache (150 KB), with the smallest (256 KB) and with larger ones (1 MB, 4 MB) on
  // a grid of more stops than the small caches hold: the same journeys, node for node, with
  // the same scheduled departures (the departure pass reads through the cache too).
  model = tj::GridTimetable(24, 30, 5);
  Open();
  std::mt19937 rng(12);
  struct Node_t {
    uint32_t id, link, wait, legTime, minutes;
  };
  for (int i = 0; i < 12; ++i) {
    uint32_t const n = static_cast<uint32_t>(model.stops.size());
    uint32_t const from = rng() % n, to = (from + 1 + rng() % (n - 1)) % n;
    Config(date_type{12, 21, 2026}, time_type{6, static_cast<uint8_t>(rng() % 60), 0});
    std::vector<std::vector<Node_t>> journeys;
    std::vector<unsigned> results;
    for (uint32_t kb : {150u, 256u, 1024u, 4096u}) {
      memory.assign(kb * 1024, 0);
      results.push_back(Calc(from, to));
      EXPECT_EQ(wa.transitWa.recordCache, nullptr);
      std::vector<Node_t> nodes;
      if (results.back() == MDB_OK) {
        for (uint32_t k = 0; k < wa.solutions->solNodeCount; ++k) {
          _MDB_rte_multi_sol_node_type const& s = wa.solutions->solNodes[k];
          uint32_t const minutes = s.solTime.hour * 60u + s.solTime.minute;
          nodes.push_back({s.solTransitId, s.solLink, s.solWait, s.solLegTime, minutes});
        }
        nodes.push_back({wa.solutions->solTotalTime, 0, 0, 0, 0});
      }
      journeys.push_back(nodes);
    }
    for (size_t k = 1; k < journeys.size(); ++k) {
      ASSERT_EQ(results[k], results[0]) << from << " " << to << " block " << k;
      ASSERT_EQ(journeys[k].size(), journeys[0].size()) << from << " " << to << " block " << k;
      for (size_t j = 0; j < journeys[0].size(); ++j) {
        EXPECT_EQ(journeys[k][j].id, journeys[0][j].id) << j;
        EXPECT_EQ(journeys[k][j].link, journeys[0][j].link) << j;
        EXPECT_EQ(journeys[k][j].wait, journeys[0][j].wait) << j;
        EXPECT_EQ(journeys[k][j].legTime, journeys[0][j].legTime) << j;
        EXPECT_EQ(journeys[k][j].minutes, journeys[0][j].minutes) << j;
      }
    }
  }
}

TEST_F(TransitSearch, MeetingLimitProgressAndCancel) {
  Open();
  Config(date_type{12, 21, 2026}, time_type{6, 3, 0});
  struct Log_t {
    std::vector<uint8_t> kinds;
    std::vector<uint8_t> percents;
    int cancelAt = -1;
  } log;
  progress.cb = [](uint8_t kind, RTE_multi_summary_type const*, RTE_multi_summary_type const*, uint8_t percent,
                   void* user) -> uint8_t {
    auto* l = static_cast<Log_t*>(user);
    l->kinds.push_back(kind);
    l->percents.push_back(percent);
    return static_cast<int>(l->kinds.size()) == l->cancelAt ? 0 : 1;
  };
  progress.user = &log;
  progress.enabled[1] = progress.enabled[3] = progress.enabled[7] = 1;
  cfg.maxMeetings = 1;
  ASSERT_EQ(Calc(0, 3), MDB_OK);
  // One meeting: the search stops at it.
  EXPECT_EQ(std::count(log.kinds.begin(), log.kinds.end(), 3), 1);
  EXPECT_EQ(log.kinds.back(), 3);
  // Without the limit the search goes on after the first meeting; percent never falls then.
  log = Log_t();
  cfg.maxMeetings = 12;
  MDB_close_multimodal_wa(&wa.transitWa);
  ASSERT_EQ(Calc(0, 3), MDB_OK);
  auto const meet = std::find(log.kinds.begin(), log.kinds.end(), 3) - log.kinds.begin();
  for (size_t i = meet + 1; i + 1 < log.percents.size(); ++i) {
    if (log.kinds[i] == 7 && log.kinds[i + 1] == 7) { EXPECT_LE(log.percents[i], log.percents[i + 1]); }
  }
  // A cancel answered at the first report ends the search with 1 and no solution.
  log = Log_t();
  log.cancelAt = 1;
  MDB_close_multimodal_wa(&wa.transitWa);
  EXPECT_EQ(Calc(0, 3), 1u);
  EXPECT_EQ(wa.solutionCount, 0);
}

TEST_F(TransitSearch, ReportsMemoryAndMissingReverseLists) {
  Open();
  Config(date_type{12, 21, 2026}, time_type{6, 3, 0});
  memory.resize(sizeof(_rte_multimodal_ws_type) + 100);
  EXPECT_EQ(Calc(0, 3), MDB_NO_ROOM);
  memory.resize(256 * 1024);
  // An arrival after the departure makes the search run backwards: a file without reverse
  // lists has nothing for it.
  model.reverseLists = false;
  Open();
  date_type const arrive{12, 21, 2026};
  time_type const at{7, 0, 0};
  std::memcpy(cfg.arrive, &arrive, sizeof arrive);
  std::memcpy(cfg.arrive + sizeof arrive, &at, sizeof at);
  EXPECT_EQ(Calc(0, 3), MDB_NONE);
}

TEST_F(TransitSearch, ReverseJourneyArrivesBeforeTheArrivalTime) {
  Open();
  // Leave after 06:00 on Monday, arrive at stop 3 by 07:00: the search runs from the arrival
  // backwards and takes the last ride of line A from stop 2 (every 10 minutes from 06:04,
  // 2 minutes) that arrives in time.
  Config(date_type{12, 21, 2026}, time_type{6, 0, 0});
  date_type const arrive{12, 21, 2026};
  time_type const at{7, 0, 0};
  std::memcpy(cfg.arrive, &arrive, sizeof arrive);
  std::memcpy(cfg.arrive + sizeof arrive, &at, sizeof at);
  ASSERT_EQ(Calc(2, 3), MDB_OK);
  MDB_rte_multi_sol_type const& sol = *wa.solutions;
  ASSERT_GE(sol.solNodeCount, 2u);
  EXPECT_EQ(sol.solNodes[0].solTransitId, 3u);
  EXPECT_EQ(sol.solNodes[sol.solNodeCount - 1].solTransitId, 4u);
  // Front B's part (the start's root, which is the meeting place) comes first, marked, and
  // boards; the destination follows.
  ASSERT_EQ(sol.solNodeCount, 2u);
  _MDB_rte_multi_sol_node_type const board = sol.solNodes[0];
  EXPECT_NE(board.solFlags & kRteSolFrontB, 0u);
  EXPECT_EQ(board.solLink, 0u);
  EXPECT_EQ(board.solTime.hour, 6);
  EXPECT_EQ(board.solTime.minute, 54);
  // The last ride's correction charges the alighting and moves the header's arrival by the
  // change of the total in minutes (seconds taken as minutes would move it by hours).
  EXPECT_EQ(sol.solNodes[1].solLegTime, cfg.alightSec);
  int const header = sol.solTime.hour * 60 + sol.solTime.minute;
  EXPECT_EQ(sol.solDate.day, 21);
  EXPECT_NEAR(header, 420, 10);
  EXPECT_EQ(sol.solTotalTime, 240u);
  EXPECT_EQ(header, 418);
  // Cross-check: leaving stop 2 forward at that departure reaches stop 3 by the arrival time.
  date_type const monday{12, 21, 2026};
  Config(monday, board.solTime);
  ASSERT_EQ(Calc(2, 3), MDB_OK);
  EXPECT_EQ(wa.solutions->solNodes[0].solTime.minute, 54);
  EXPECT_EQ(wa.solutions->solTotalTime, 2 * 60u);
  EXPECT_LE(wa.solutions->solTime.hour * 60 + wa.solutions->solTime.minute, 7 * 60);
}

// A walk on the road network alone: a street of five nodes, transit excluded by the mode
// weights and no transit file; the two fronts walk towards each other and meet.
TEST(TransitSearchWalk, WalkOnlyJourneyAlongAStreet) {
  namespace mb = tlx::mapbuild;
  mb::road::Graph_t g;
  for (int i = 0; i < 5; ++i) {
    mb::road::Node_t n;
    n.lat = 0x10000000, n.lon = 0x08000000 + i * 0x4000;
    g.nodes.push_back(n);
  }
  for (uint32_t i = 0; i + 1 < g.nodes.size(); ++i) {
    g.links.push_back(StreetLink(g, i, i + 1, 10 * (i + 1)));
  }
  mb::TileFolder_t folder;
  MDB_rte_nod_wa_type nod{};
  std::vector<uint32_t> ids;
  ASSERT_EQ(unt_transit_fixture::OpenRoadGraph(g, folder, &nod, 77, &ids), MDB_OK);
  // The walking time of each link as the search counts it: metres at 3 mph.
  uint32_t expected_time = 0, expected_walk = 0;
  for (uint32_t i = 0; i + 1 < g.nodes.size(); ++i) {
    MDB_adj_node_info_type const a = unt_transit_fixture::AdjacencyTo(&nod, ids[i], ids[i + 1]);
    expected_walk += a.dist_m;
    expected_time += static_cast<uint32_t>((200ull * a.dist_m + 1) / (2ull * rte_multi_speed_cms(3)));
  }
  ASSERT_GT(expected_walk, 0u);
  _MDB_rte_multi_config_type cfg = MondayAtSix(true);
  MDB_rte_goal_type start = NodeGoal(g, ids, 0), dest = NodeGoal(g, ids, 4);
  std::vector<uint8_t> memory(128 * 1024);
  _RTE_multimodal_wa_type wa = WalkArea(memory, &nod, &start, &dest, &cfg, nullptr);  // no transit data
  ASSERT_EQ(RTE_multimodal_calc(&wa), MDB_OK);
  MDB_rte_multi_sol_type const& sol = *wa.solutions;
  EXPECT_EQ(sol.solTotalTime, expected_time);
  EXPECT_EQ(sol.solTotalWalk, expected_walk);
  ASSERT_EQ(sol.solNodeCount, 5u);
  uint32_t legs = 0;
  for (uint32_t i = 0; i < 5; ++i) {
    EXPECT_EQ(sol.solNodes[i].solRoadNode, ids[i]) << i;
    EXPECT_EQ(sol.solNodes[i].solTransitId, kNone);
    legs += sol.solNodes[i].solLegWalk;
  }
  EXPECT_EQ(legs, expected_walk);
  // With transit allowed but no transit data, nothing is planned.
  cfg.modeWeight[2] = 128;
  EXPECT_EQ(RTE_multimodal_calc(&wa), MDB_NONE);
  mdb_fclose(&nod.nod.file);
  mdb_fclose(&nod.nod.file2);
}

// A walk across a grid of streets in memory blocks too small for the whole search: after the
// fronts have met, the later expansions run the heap out, and pruning frees closed entries
// without successors. The other front's entry of the best meeting is one of them (its walk
// reached the walking limit) but is held for the solution: every block that gives a route
// gives one from the start to the destination over neighbouring nodes.
TEST(TransitSearchWalk, TheMeetingSurvivesPruning) {
  namespace mb = tlx::mapbuild;
  constexpr uint32_t kSide = 14;
  mb::road::Graph_t g;
  for (uint32_t r = 0; r < kSide; ++r) {
    for (uint32_t c = 0; c < kSide; ++c) {
      g.nodes.push_back({0x10000000 + int32_t(r) * 0x3000, 0x08000000 + int32_t(c) * 0x3000, {}});
    }
  }
  auto const link = [&](uint32_t a, uint32_t b) {
    g.links.push_back(StreetLink(g, a, b, 10 * static_cast<uint32_t>(g.links.size() + 1)));
  };
  for (uint32_t r = 0; r < kSide; ++r) {
    for (uint32_t c = 0; c < kSide; ++c) {
      if (c + 1 < kSide) link(r * kSide + c, r * kSide + c + 1);
      if (r + 1 < kSide) link(r * kSide + c, (r + 1) * kSide + c);
    }
  }
  mb::TileFolder_t folder;
  MDB_rte_nod_wa_type nod{};
  std::vector<uint32_t> ids;
  ASSERT_EQ(unt_transit_fixture::OpenRoadGraph(g, folder, &nod, 77, &ids), MDB_OK);
  std::vector<int> model_of;
  for (uint32_t i = 0; i < ids.size(); ++i) {
    if (ids[i] >= model_of.size()) model_of.resize(ids[i] + 1, -1);
    model_of[ids[i]] = static_cast<int>(i);
  }
  _MDB_rte_multi_config_type cfg = MondayAtSix(true);
  cfg.maxMeetings = 255;  // the search goes on after its first meeting
  cfg.maxWalkDistance = 600;
  // Row 2, column 2 to row 1, column 6.
  uint32_t const from = 2 * kSide + 2, to = kSide + 6;
  MDB_rte_goal_type start = NodeGoal(g, ids, from), dest = NodeGoal(g, ids, to);
  uint32_t const block = (sizeof(_rte_multi_entry_type) + 7u) & ~7u;
  int routes = 0;
  for (uint32_t blocks = 60; blocks <= 260; ++blocks) {
    std::vector<uint8_t> memory(sizeof(_rte_multimodal_ws_type) + 64 + blocks * block);
    _RTE_multimodal_wa_type wa = WalkArea(memory, &nod, &start, &dest, &cfg, nullptr);
    unsigned const s = RTE_multimodal_calc(&wa);
    if (s != MDB_OK) {
      EXPECT_TRUE(s == MDB_NO_ROOM || s == MDB_NONE) << s << " with " << blocks << " blocks";
      continue;
    }
    ++routes;
    MDB_rte_multi_sol_type const& sol = *wa.solutions;
    SCOPED_TRACE(::testing::Message() << blocks << " blocks");
    ASSERT_GE(sol.solNodeCount, 2u);
    EXPECT_EQ(sol.solNodes[0].solRoadNode, ids[from]);
    EXPECT_EQ(sol.solNodes[sol.solNodeCount - 1].solRoadNode, ids[to]);
    uint32_t walk = 0;
    for (uint32_t i = 0; i < sol.solNodeCount; ++i) {
      uint32_t const id = sol.solNodes[i].solRoadNode;
      ASSERT_TRUE(id < model_of.size() && model_of[id] >= 0) << i;
      walk += sol.solNodes[i].solLegWalk;
      if (i == 0) continue;
      int const a = model_of[sol.solNodes[i - 1].solRoadNode], b = model_of[id];
      int const dr = a / int(kSide) - b / int(kSide), dc = a % int(kSide) - b % int(kSide);
      EXPECT_EQ(dr * dr + dc * dc, 1) << "nodes " << i - 1 << " and " << i << " are neighbours";
    }
    EXPECT_EQ(walk, sol.solTotalWalk);
  }
  EXPECT_GT(routes, 100);
  mdb_fclose(&nod.nod.file);
  mdb_fclose(&nod.nod.file2);
}

// From a road node to a stop: a walk along a street to the node of a station access, through
// the access onto line A and along it to the destination stop.
TEST(TransitSearchWalk, WalkThroughAnAccessOntoALine) {
  namespace mb = tlx::mapbuild;
  tt::File_t model = tt::SampleTimetable();
  model.maps = {77};
  model.accesses[0].flags = 0x01;  // an access open to everybody
  int32_t const lat0 = model.stops[0].lat, lon0 = model.stops[0].lon;
  mb::road::Graph_t g;
  g.nodes = {mb::road::Node_t{lat0, lon0 - 2 * 25600, {}}, mb::road::Node_t{lat0, lon0, {}}};
  g.links = {StreetLink(g, 0, 1, 10)};
  g.accessRecords = {mb::road::AccessRecord_t{0x04, 1, 0, 7, 0, lat0 + 512, lon0 - 512}};
  g.nodeAccesses[1] = {0};
  mb::TileFolder_t roads;
  MDB_rte_nod_wa_type nod{};
  std::vector<uint32_t> ids;
  ASSERT_EQ(unt_transit_fixture::OpenRoadGraph(g, roads, &nod, 77, &ids), MDB_OK);
  TransitFolder_t transit;
  ASSERT_EQ(transit.Open(model), MDB_OK);
  _MDB_rte_multi_config_type cfg = MondayAtSix(false);
  MDB_rte_goal_type start;
  start.posn = scposn_type{g.nodes[0].lat, g.nodes[0].lon};
  start.node_a = ids[0], start.node_b = kNone, start.lnk = kNone, start.map_id = 77;
  MDB_rte_goal_type dest;
  dest.posn = scposn_type{model.stops[3].lat, model.stops[3].lon};
  dest.node_a = 4, dest.node_b = kNone, dest.lnk = kNone, dest.map_id = 77, dest.flags = 0x4000002u;
  std::vector<uint8_t> memory(128 * 1024);
  _RTE_multimodal_wa_type wa = WalkArea(memory, &nod, &start, &dest, &cfg, &transit);
  ASSERT_EQ(RTE_multimodal_calc(&wa), MDB_OK);
  MDB_rte_multi_sol_type const& sol = *wa.solutions;
  ASSERT_GE(sol.solNodeCount, 5u);
  _MDB_rte_multi_sol_node_type const* n = sol.solNodes;
  // Road node 0, road node 1, the access, stop 0 and on along line A to stop 3.
  EXPECT_EQ(n[0].solRoadNode, ids[0]);
  EXPECT_EQ(n[1].solRoadNode, ids[1]);
  EXPECT_EQ(n[2].solTransitId, 1u);
  EXPECT_NE(n[2].solFlags & kRteSolAccess, 0u);
  EXPECT_EQ(n[3].solTransitId, 1u);
  EXPECT_EQ(n[3].solFlags & kRteSolAccess, 0u);
  EXPECT_EQ(n[sol.solNodeCount - 1].solTransitId, 4u);
  uint32_t legs = 0;
  for (uint32_t i = 0; i < sol.solNodeCount; ++i) legs += n[i].solLegTime;
  EXPECT_EQ(legs, sol.solTotalTime);
  EXPECT_GT(sol.solTotalWalk, 7u);
  MDB_close_multimodal_wa(&wa.transitWa);
  mdb_fclose(&nod.nod.file);
  mdb_fclose(&nod.nod.file2);
}

// The destination lies on a street between a node with a station access (its near end) and
// a plain node (its far end), and the start beyond the far end. Front B's root at the near
// end reaches transit, which ends front B's walk; its root at the far end is still closed, so
// the walk from the start ends there and does not run past the destination to the access
// node and back.
TEST(TransitSearchWalk, BothDestinationEndsStayReachable) {
  namespace mb = tlx::mapbuild;
  tt::File_t model = tt::SampleTimetable();
  model.maps = {77};
  model.accesses[0].flags = 0x01;
  int32_t const lat0 = model.stops[0].lat, lon0 = model.stops[0].lon;
  mb::road::Graph_t g;
  for (int i = 0; i < 4; ++i) g.nodes.push_back(mb::road::Node_t{lat0, lon0 + (i - 1) * 2 * 25600, {}});
  for (uint32_t i = 0; i + 1 < g.nodes.size(); ++i) {
    g.links.push_back(StreetLink(g, i, i + 1, 10 * (i + 1)));
  }
  g.accessRecords = {mb::road::AccessRecord_t{0x04, 1, 0, 7, 0, lat0 + 512, lon0 - 512}};
  g.nodeAccesses[1] = {0};
  mb::TileFolder_t roads;
  MDB_rte_nod_wa_type nod{};
  std::vector<uint32_t> ids;
  ASSERT_EQ(unt_transit_fixture::OpenRoadGraph(g, roads, &nod, 77, &ids), MDB_OK);
  // The adjacency from one model node to another.
  auto const step = [&](uint32_t from, uint32_t to) { return unt_transit_fixture::AdjacencyTo(&nod, ids[from], ids[to]); };
  MDB_adj_node_info_type const street = step(1, 2), last = step(3, 2);
  TransitFolder_t transit;
  ASSERT_EQ(transit.Open(model), MDB_OK);
  _MDB_rte_multi_config_type cfg = MondayAtSix(false);
  MDB_rte_goal_type start;
  start.posn = scposn_type{g.nodes[3].lat, g.nodes[3].lon};
  start.node_a = ids[3], start.node_b = kNone, start.lnk = kNone, start.map_id = 77;
  // A fifth of the street from its access node.
  uint32_t const near_m = street.dist_m / 5, far_m = street.dist_m - near_m;
  MDB_rte_goal_type dest;
  dest.posn = scposn_type{lat0, lon0 + 2 * 25600 / 5};
  dest.node_a = ids[1], dest.node_b = ids[2], dest.lnk = street.adj_link, dest.map_id = 77;
  dest.dist_a = near_m * 107, dest.dist_b = far_m * 107;
  std::vector<uint8_t> memory(128 * 1024);
  _RTE_multimodal_wa_type wa = WalkArea(memory, &nod, &start, &dest, &cfg, &transit);
  ASSERT_EQ(RTE_multimodal_calc(&wa), MDB_OK);
  MDB_rte_multi_sol_type const& sol = *wa.solutions;
  ASSERT_EQ(sol.solNodeCount, 2u);
  EXPECT_EQ(sol.solNodes[0].solRoadNode, ids[3]);
  EXPECT_EQ(sol.solNodes[1].solRoadNode, ids[2]);
  EXPECT_EQ(sol.solTotalWalk, last.dist_m + far_m);
  MDB_close_multimodal_wa(&wa.transitWa);
  mdb_fclose(&nod.nod.file);
  mdb_fclose(&nod.nod.file2);
}

// A walk along a street that turns at junction 2 (east, then north or south): the walking piece
// goes through the road manoeuvre builder, and the corner's manoeuvre comes back into the
// solution; nodes passed straight on keep none.
uint8_t CornerManeuver(int32_t turn_lat_step, std::vector<uint8_t>* all, uint32_t* angle) {
  namespace mb = tlx::mapbuild;
  mb::road::Graph_t g;
  int32_t const lat0 = 0x10000000, lon0 = 0x08000000;
  for (int i = 0; i < 3; ++i) g.nodes.push_back({lat0, lon0 + i * 0x4000, {}});
  for (int i = 1; i <= 2; ++i) g.nodes.push_back({lat0 + i * turn_lat_step, lon0 + 2 * 0x4000, {}});
  for (uint32_t i = 0; i + 1 < g.nodes.size(); ++i) {
    g.links.push_back(StreetLink(g, i, i + 1, 10 * (i + 1)));
  }
  // The corner is a junction: a side street goes on east from it.
  g.nodes.push_back({lat0, lon0 + 3 * 0x4000, {}});
  g.links.push_back(StreetLink(g, 2, 5, 60));
  mb::TileFolder_t folder;
  MDB_rte_nod_wa_type nod{};
  std::vector<uint32_t> ids;
  EXPECT_EQ(unt_transit_fixture::OpenRoadGraph(g, folder, &nod, 77, &ids), MDB_OK);
  _MDB_rte_multi_config_type cfg = MondayAtSix(true);
  MDB_rte_goal_type start = NodeGoal(g, ids, 0), dest = NodeGoal(g, ids, 4);
  std::vector<uint8_t> memory(128 * 1024);
  _RTE_multimodal_wa_type wa = WalkArea(memory, &nod, &start, &dest, &cfg, nullptr);
  uint8_t corner = 0xFF;
  if (RTE_multimodal_calc(&wa) == MDB_OK) {
    MDB_rte_multi_sol_type& sol = *wa.solutions;
    MDB_rte_nod_wa_type* tiles[1] = {&nod};
    RTE_map_cache_type cache;
    cache.wa_tbl = tiles;
    cache.map_cnt = 1;
    MDB_rte_cfg_type walking;
    MDB_init_route_config(&walking);
    walking.vehicle_kind = 4;
    // Too little scratch memory: no manoeuvres, 2.
    EXPECT_EQ(RTE_get_multimodal_guidance(&cache, nullptr, &sol, &start, &dest, &walking, &cfg, wa.freeMem, 64),
              MDB_NO_ROOM);
    EXPECT_EQ(sol.solNodes[2].solManeuver & 31u, 0u);
    EXPECT_EQ(RTE_get_multimodal_guidance(&cache, nullptr, &sol, &start, &dest, &walking, &cfg, wa.freeMem,
                                          wa.freeMemSize),
              MDB_OK);
    for (uint32_t i = 0; i < sol.solNodeCount; ++i) {
      all->push_back(sol.solNodes[i].solManeuver & 31u);
      if (sol.solNodes[i].solRoadNode == ids[2]) {
        corner = sol.solNodes[i].solManeuver & 31u;
        *angle = (sol.solNodes[i].solFlags & 0x3Fu) << 2;
      }
    }
  } else {
    ADD_FAILURE() << "no walk found";
  }
  mdb_fclose(&nod.nod.file);
  mdb_fclose(&nod.nod.file2);
  return corner;
}

TEST(TransitSearchWalk, AWalkThatTurnsGetsItsManeuver) {
  std::vector<uint8_t> left_all, right_all;
  uint32_t left_angle = 0, right_angle = 0;
  uint8_t const left = CornerManeuver(0x4000, &left_all, &left_angle);
  uint8_t const right = CornerManeuver(-0x4000, &right_all, &right_angle);
  ASSERT_EQ(left_all.size(), 5u);
  EXPECT_NE(left, 0) << "the corner is a manoeuvre";
  EXPECT_NE(right, 0);
  EXPECT_NE(left, right) << "left and right differ";
  EXPECT_EQ(left_angle, 192u) << "a quarter turn to the left, 256 steps a turn";
  EXPECT_EQ(right_angle, 64u);
  EXPECT_EQ(left_all[1], 0) << "straight on";
  EXPECT_EQ(left_all[3], 0) << "straight on";
  EXPECT_EQ(right_all[1], 0);
}

// A street of two nodes 2 x 25600 semicircles apart (west to east, link 10) ending at stop 0
// of the sample timetable; node 1 carries one access of stop 0, 7 m off the road and `along`
// metres back along the link, on side 0.
struct AccessStreet_t {
  explicit AccessStreet_t(uint32_t along) {
    namespace mb = tlx::mapbuild;
    model = tt::SampleTimetable();
    model.maps = {77};
    model.accesses[0].flags = 0x01;  // an access open to everybody
    int32_t const lat0 = model.stops[0].lat, lon0 = model.stops[0].lon;
    g.nodes = {mb::road::Node_t{lat0, lon0 - 2 * 25600, {}}, mb::road::Node_t{lat0, lon0, {}}};
    g.links = {StreetLink(g, 0, 1, 10)};
    g.accessRecords = {mb::road::AccessRecord_t{0x04, 1, 0, 7, along, lat0 + 512, lon0 - 512}};
    g.nodeAccesses[1] = {0};
    EXPECT_EQ(unt_transit_fixture::OpenRoadGraph(g, roads, &nod, 77, &ids), MDB_OK);
    EXPECT_EQ(transit.Open(model), MDB_OK);
    cfg = MondayAtSix(false);
    dest.posn = scposn_type{model.stops[3].lat, model.stops[3].lon};
    dest.node_a = 4, dest.node_b = kNone, dest.lnk = kNone, dest.map_id = 77, dest.flags = 0x4000002u;
  }
  ~AccessStreet_t() {
    mdb_fclose(&nod.nod.file);
    mdb_fclose(&nod.nod.file2);
  }
  unsigned Calc(MDB_rte_goal_type const& from) {
    start = from;
    MDB_close_multimodal_wa(&wa.transitWa);
    wa = WalkArea(memory, &nod, &start, &dest, &cfg, &transit);
    return RTE_multimodal_calc(&wa);
  }

  tt::File_t model;
  tlx::mapbuild::road::Graph_t g;
  tlx::mapbuild::TileFolder_t roads;
  MDB_rte_nod_wa_type nod{};
  std::vector<uint32_t> ids;
  TransitFolder_t transit;
  _MDB_rte_multi_config_type cfg;
  MDB_rte_goal_type start, dest;
  std::vector<uint8_t> memory = std::vector<uint8_t>(128 * 1024);
  _RTE_multimodal_wa_type wa;
};

TEST(TransitSearchWalk, TheStartLinksOwnAccessIsAShortcut) {
  // The start stands on link 10, 50 m before node 1; the access lies 40 m back from node 1
  // along that link. Through node 1 the walk would be 50 + 40 + 7 m; the start shortcut walks
  // 10 m along the road and 7 m off it.
  AccessStreet_t street(40);
  MDB_rte_goal_type from;
  from.posn = scposn_type{street.g.nodes[1].lat, street.g.nodes[1].lon - 50 * 107};
  from.node_a = street.ids[1], from.node_b = kNone, from.lnk = 10, from.map_id = 77;
  from.dist_a = 50 * 107;
  ASSERT_EQ(street.Calc(from), MDB_OK);
  MDB_rte_multi_sol_type const& sol = *street.wa.solutions;
  _MDB_rte_multi_sol_node_type const* n = sol.solNodes;
  ASSERT_GE(sol.solNodeCount, 3u);
  EXPECT_EQ(n[0].solTransitId, 1u) << "the journey starts at the access";
  EXPECT_NE(n[0].solFlags & kRteSolAccess, 0u);
  EXPECT_EQ(sol.solFirstWalk, 17u);
  // The access lies on the side of the link's other end: from that end the walk goes
  // through node 1.
  from.node_a = kNone, from.node_b = street.ids[1], from.dist_a = 0, from.dist_b = 50 * 107;
  ASSERT_EQ(street.Calc(from), MDB_OK);
  EXPECT_EQ(street.wa.solutions->solNodes[0].solRoadNode, street.ids[1]);
  EXPECT_EQ(street.wa.solutions->solTotalWalk, 50u + 47u + 45u);
  MDB_close_multimodal_wa(&street.wa.transitWa);
}

TEST(TransitSearchWalk, TheStartMovesOntoTheNearestStop) {
  AccessStreet_t street(0);
  MDB_rte_srch_wa_type srch;
  MDB_init_rte_srch_wa(&srch);
  srch.buf = street.memory.data();
  srch.buf_size = street.memory.size();
  srch.transit_cfg = &street.cfg;
  srch.aux_cb = OpenTransit;
  srch.aux_ud = &street.transit;
  srch.start_goal.posn = scposn_type{street.g.nodes[0].lat, street.g.nodes[0].lon};
  srch.start_goal.node_a = street.ids[0], srch.start_goal.node_b = street.ids[1];
  srch.start_goal.lnk = 10, srch.start_goal.map_id = 77, srch.start_goal.dist_a = 0;
  srch.dest_goal = street.dest;
  srch.start_posn = srch.start_goal.posn, srch.goal_posn = srch.dest_goal.posn;
  srch.start_nod_wa = street.nod;
  srch.goal_nod_wa = street.nod;
  srch.transit_start = 1;
  ASSERT_EQ(rte_multimodal_route(&srch, KeepEnds, nullptr), MDB_OK);
  // Node 1's access leads to stop 0: the start now stands on it as a transit goal, and the
  // journey boards there without a walk.
  EXPECT_EQ(srch.start_goal.node_a, 1u);
  EXPECT_EQ(srch.start_goal.node_b, kNone);
  EXPECT_EQ(srch.start_goal.flags, 0x4000002u);
  EXPECT_EQ(srch.start_goal.dist_a, 0u);
  ASSERT_NE(srch.transit_sols, nullptr);
  EXPECT_EQ(srch.transit_sols->solNodes[0].solTransitId, 1u);
  EXPECT_EQ(srch.transit_sols->solNodes[0].solFlags & kRteSolAccess, 0u);
  EXPECT_EQ(srch.transit_sols->solTotalWalk, 0u);
}

TEST(TransitSearchWalk, AccessBearingAndTurnAngle) {
  AccessStreet_t street(0);
  _MDB_multi_nod_wa_type transit;
  ASSERT_EQ(street.transit.OpenInto(&transit), MDB_OK);
  MDB_rte_cfg_type road;
  MDB_init_route_config(&road);
  RTE_wa_type wa{};
  wa.cfg = &road;
  MDB_rte_nod_wa_type* tiles[1] = {&street.nod};
  wa.maps.wa_tbl = tiles;
  wa.maps.map_cnt = 1;
  // The access stands on node 1 on link 10, which runs east: the walk from node 1 to the
  // access heads as the link does on the access's side (64, east), back the other way.
  uint8_t heading = 0;
  ASSERT_EQ(get_access_bearing(&wa, &street.nod, &transit, street.ids[1], 1, 0, &heading, nullptr), MDB_OK);
  uint8_t const link_east = street.g.links[0].fromHeading;
  EXPECT_EQ(heading, static_cast<uint8_t>(link_east - 128)) << "node 1 holds the link's way back west";
  uint8_t back = 0;
  ASSERT_EQ(get_access_bearing(&wa, &street.nod, &transit, street.ids[1], 1, 1, &back, nullptr), MDB_OK);
  EXPECT_EQ(back, static_cast<uint8_t>(heading - 128));
  EXPECT_EQ(get_access_bearing(&wa, &street.nod, &transit, street.ids[1], 2, 0, &heading, nullptr), MDB_NONE)
      << "an access of another road";

  // Arriving at node 1 along link 10 (eastwards, the forward bit set) and turning onto a
  // heading due north is a quarter turn left; a missing link gives 3.
  uint8_t angle = 0;
  uint8_t const north = 0;
  ASSERT_EQ(get_turn_angle(&wa, 77, 10, 1, street.ids[1], 0, 0, nullptr, &north, &angle), MDB_OK);
  EXPECT_EQ(angle, static_cast<uint8_t>(0 - link_east));
  EXPECT_EQ(get_turn_angle(&wa, 77, 99, 1, street.ids[1], 0, 0, nullptr, &north, &angle), MDB_NONE);
  EXPECT_EQ(get_turn_angle(&wa, 78, 10, 1, street.ids[1], 0, 0, nullptr, &north, &angle), 1u) << "map not at hand";
  // Both headings given: no read.
  uint8_t const in = 10, out = 250;
  ASSERT_EQ(get_turn_angle(nullptr, 0, 0, 0, 0, 0, 0, &in, &out, &angle), MDB_OK);
  EXPECT_EQ(angle, 240);
  MDB_close_multimodal_wa(&transit);
}

}  // namespace unt_transit_search_test
