// The route finder: argument and buffer checks, the speed tables and traffic buffer, the
// direct routes of ends on one link or across one plain node over a builder graph, and the
// search path through the search steps.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "MDB_NearestLines.h"
#include "MDB_RouteConfig.h"
#include "MDB_RouteEnds.h"
#include "MDB_RouteFuel.h"
#include "RTE_Expansion.h"
#include "RTE_RouteFinder.h"
#include "RTE_WorkArea.h"
#include "UNT_PpdFiles.h"
#include "UNT_RestrictionGraph.h"
#include "mdb_ppd.h"

namespace unt_route_finder_test {

using unt_restriction_graph::Row;

// Counts the search steps and answers with the given codes; build lays a one-entry route
// into the calculation's heap.
struct Steps_t {
  int seeds = 0, searches = 0, builds = 0;
  unsigned search_rc = 0;
  static unsigned Seed(RTE_wa_type*, RTE_srch_wa_type*, MDB_rte_goal_type*, uint8_t, void* ud) {
    ++static_cast<Steps_t*>(ud)->seeds;
    return 0;
  }
  static unsigned Search(RTE_wa_type*, void* ud) {
    auto* s = static_cast<Steps_t*>(ud);
    ++s->searches;
    return s->search_rc;
  }
  static unsigned Build(RTE_wa_type* wa, MDB_rte_type** rte, uint8_t** mem_end, void* ud) {
    ++static_cast<Steps_t*>(ud)->builds;
    auto* blk = static_cast<uint8_t*>(mdb_blk_heap_alloc(&wa->heap));
    auto* r = new (blk) MDB_rte_type{};
    r->links = reinterpret_cast<MDB_rte_node_id_type*>(blk + sizeof(MDB_rte_type));
    r->link_cnt = 0;
    // A route of no entries: the manoeuvre builder's totals are its partial first link.
    r->first_dist = r->dist = 4321;
    *rte = r;
    *mem_end = blk + 144;
    return 0;
  }
  RTE_find_route_steps_type Table() {
    RTE_find_route_steps_type t;
    t.seed = Seed;
    t.search = Search;
    t.build = Build;
    t.ud = this;
    return t;
  }
};

struct Progress_t {
  uint8_t answer = 1;
  std::vector<uint8_t> events;
  static uint8_t Cb(uint8_t event, uint32_t, uint32_t, uint8_t, void* ud) {
    auto* p = static_cast<Progress_t*>(ud);
    p->events.push_back(event);
    return p->answer;
  }
};

class Finder_t : public unt_restriction_graph::RestrictionGraph_t {
 public:
  Finder_t() : mBuf(1 << 20) {
    MDB_init_route_config(&mCfg);
    mArgs.start_nod = &mWa;
    mArgs.goal_nod = &mWa;
    mArgs.start = &mStart;
    mArgs.goal = &mGoal;
    mArgs.buf = mBuf.data();
    mArgs.buf_size = static_cast<uint32_t>(mBuf.size() * 8);
    mArgs.cfg = &mCfg;
    mArgs.progress_cb = Progress_t::Cb;
    mArgs.progress_ud = &mProgress;
  }
  // Both ends on link 0 between model nodes 0 and 1: the start 1000 units from node 0, the
  // goal 50000; both ends' nodes usable.
  void OneLink() {
    for (MDB_rte_goal_type* e : {&mStart, &mGoal}) {
      *e = MDB_rte_goal_type{};
      e->node_a = mWritten.nodeIds[0];
      e->node_b = mWritten.nodeIds[1];
      e->node_a_num = 0;
      e->node_b_num = 1;
      e->lnk = 10;
      e->map_id = mWa.map_id;
      e->flags = kMdbGoalUseA | kMdbGoalUseB | (3u << 19) | (3u << 12);
    }
    mStart.dist_a = 1000;
    mStart.dist_b = 60000;
    mGoal.dist_a = 50000;
    mGoal.dist_b = 11000;
    mStart.seg_num = 1;
    mGoal.seg_num = 2;
  }
  MDB_rte_type const* Route() const { return reinterpret_cast<MDB_rte_type const*>(mBuf.data()); }

  std::vector<uint64_t> mBuf;
  MDB_rte_cfg_type mCfg{};
  MDB_rte_goal_type mStart{}, mGoal{};
  RTE_find_route_args_type mArgs;
  Progress_t mProgress;
  Steps_t mSteps;
};

TEST_F(Finder_t, ArgumentsAndBufferSizes) {
  Open(Row(3));
  OneLink();
  RTE_find_route_steps_type const steps = mSteps.Table();
  // An end without nodes: 3 before anything is laid out.
  std::memset(mBuf.data(), 0xAB, 4096);
  mGoal.node_a = mGoal.node_b = 0xFFFFFFFF;
  EXPECT_EQ(rte_find_route(&mArgs, &steps), 3u);
  for (size_t i = 0; i < 4096 / 8; ++i) ASSERT_EQ(mBuf[i], 0xABABABABABABABABull) << i;
  OneLink();
  mArgs.buf_size = kRteWaNominalSize - 1;
  EXPECT_EQ(rte_find_route(&mArgs, &steps), 2u);
  // Room for the work area but not for the closed-list heads.
  mArgs.buf_size = std::max<uint32_t>(kRteWaNominalSize, sizeof(RTE_wa_type)) + 8;
  EXPECT_EQ(rte_find_route(&mArgs, &steps), 2u);
  mArgs.buf_size = static_cast<uint32_t>(mBuf.size() * 8);
  mArgs.buf = nullptr;
  EXPECT_EQ(rte_find_route(&mArgs, &steps), 1u);
  mArgs.buf = mBuf.data();
  // A detail-log option without the log, and an invalid configuration.
  mCfg.log_route_links = 1;
  EXPECT_EQ(rte_find_route(&mArgs, &steps), 1u);
  mCfg.log_route_links = 0;
  mCfg.max_lvl = 6;
  EXPECT_EQ(rte_find_route(&mArgs, &steps), 1u);
  EXPECT_EQ(mSteps.seeds + mSteps.searches, 0);
}

TEST_F(Finder_t, BothEndsOnOneLinkGoalAheadIsRoutedWithoutSearch) {
  Open(Row(3));
  OneLink();
  RTE_find_route_steps_type const steps = mSteps.Table();
  ASSERT_EQ(rte_find_route(&mArgs, &steps), 0u);
  EXPECT_EQ(mSteps.seeds + mSteps.searches + mSteps.builds, 0);
  MDB_rte_type const* rte = Route();
  EXPECT_EQ(rte->link_cnt, 0u);
  uint32_t const len = (50000 - 1000) / 107;
  EXPECT_EQ(rte->dist, len);
  EXPECT_EQ(rte->first_dist, len);
  // Class 3's default speed (0.1 m/s): the time is the length over it, to a second.
  double const secs = len * 10.0 / mCfg.class_speeds[3];
  EXPECT_NEAR(rte->time, secs, 1.0 + secs * 0.01);
  EXPECT_EQ(rte->first_time, rte->time);
  ASSERT_EQ(mProgress.events.size(), 1u);
  EXPECT_EQ(mProgress.events[0], kRteEventDone);
  // A progress answer of 0 to the last event fails the route.
  mProgress.answer = 0;
  EXPECT_EQ(rte_find_route(&mArgs, &steps), 1u);
  // A one-way start with the goal behind: searched.
  mProgress.answer = 1;
  mStart.flags |= kMdbGoalOneWayAtoB;
  std::swap(mStart.seg_num, mGoal.seg_num);
  EXPECT_EQ(rte_find_route(&mArgs, &steps), 0u);
  EXPECT_EQ(mSteps.seeds, 4) << "both nodes of both ends";
  EXPECT_EQ(mSteps.searches, 1);
  EXPECT_EQ(Route()->dist, 4321u) << "the built route moved to the buffer's start";
  // The search finding nothing.
  mSteps.search_rc = 3;
  EXPECT_EQ(rte_find_route(&mArgs, &steps), 3u);
  // Without search steps a route that needs a search is not found.
  EXPECT_EQ(rte_find_route(&mArgs, nullptr), 1u);
}

TEST_F(Finder_t, EndsOnTwoLinksThroughAPlainNode) {
  Open(Row(3));
  OneLink();
  // The start on link 0 towards node 1 only, the goal on link 1 reached only from node 1.
  mStart.flags = kMdbGoalUseB | (2u << 19);
  mStart.dist_b = 21400;
  mStart.heading_b = 64;
  mGoal = MDB_rte_goal_type{};
  mGoal.node_a = mWritten.nodeIds[1];
  mGoal.node_b = mWritten.nodeIds[2];
  mGoal.node_a_num = 0;
  mGoal.node_b_num = 1;
  mGoal.lnk = 13;
  mGoal.map_id = mWa.map_id;
  mGoal.flags = kMdbGoalUseA | (5u << 19);
  mGoal.dist_a = 10700;
  mGoal.heading_a = 64 + 128;  // straight on: the goal's heading towards node 1 points back
  RTE_find_route_steps_type const steps = mSteps.Table();
  ASSERT_EQ(rte_find_route(&mArgs, &steps), 0u);
  EXPECT_EQ(mSteps.searches, 0);
  MDB_rte_type const* rte = Route();
  ASSERT_EQ(rte->link_cnt, 1u);
  EXPECT_EQ(rte->dist, 300u);
  EXPECT_EQ(rte->first_dist, 200u);
  EXPECT_EQ(reinterpret_cast<uint8_t const*>(rte->links), reinterpret_cast<uint8_t const*>(rte) + 112);
  MDB_rte_node_id_type const& e = rte->links[0];
  EXPECT_EQ(mdb_rte_node_node(e), mWritten.nodeIds[1]);
  EXPECT_EQ(mdb_rte_node_link(e), 13u);
  EXPECT_EQ(e.dist, 100u);
  EXPECT_EQ(e.nl_flags & 0x3F, 0u) << "the turn byte of a straight pass";
  EXPECT_NE(e.nl_flags & kMdbNlForward, 0u);
  // A goal that may also be reached from its far node is searched instead.
  mGoal.flags |= kMdbGoalUseB;
  EXPECT_EQ(rte_find_route(&mArgs, &steps), 0u);
  EXPECT_EQ(mSteps.searches, 1);
}

TEST(RouteFinder, SpeedTablesAndTrafficBuffer) {
  MDB_rte_cfg_type cfg;
  MDB_init_route_config(&cfg);
  MDB_rte_cfg_type const def = cfg;
  cfg.cost_model = 0;
  cfg.class_speeds[2] = static_cast<uint16_t>(def.class_speeds[2] / 2);
  RTE_wa_type wa;
  rte_init_speed_tables(&wa, &cfg);
  EXPECT_EQ(wa.class_speed[2], cfg.class_speeds[2]);
  EXPECT_NEAR(wa.class_ratio[2], 256, 2) << "half the default speed";
  EXPECT_EQ(wa.class_ratio[3], 0);
  EXPECT_EQ(wa.speed_ratio_set, 0x8000);
  for (int k = 0; k < 8; ++k) {
    EXPECT_EQ(wa.class_time[k], 10240 / wa.class_speed[k]) << k;
    EXPECT_NEAR(wa.class_kph[k], wa.class_speed10[k] * 3.6, 1.0) << k;
    EXPECT_NEAR(wa.class_mph[k], wa.class_speed10[k] * 2.237, 1.0) << k;
  }
  EXPECT_EQ(rte_htf_buf_size(900000, 4000000, 1, 1), 332144u);
  EXPECT_EQ(rte_htf_buf_size(900000, 100000, 1, 1), 100000u);
  EXPECT_EQ(rte_htf_buf_size(844143, 4000000, 1, 1), 0u);
  EXPECT_EQ(rte_htf_buf_size(2000000, 4000000, 1, 1), 2000000u - 921600);
  EXPECT_EQ(rte_htf_buf_size(2000000, 4000000, 1, 0), 332144u);
  EXPECT_EQ(rte_htf_buf_size(2000000, 4000000, 0, 0), 0u);
  // The octagonal estimate lies within 8% above the straight line and never below it.
  scposn_type const a{0, 0}, b{300000, 400000};
  uint32_t const oct = rte_octagonal_dist_m(&a, &b, 0x7FFFFFFF);
  double const straight = 500000.0 * 40076594.0 / 4294967296.0;
  EXPECT_GE(oct + 1.0, straight);
  EXPECT_LE(oct, straight * 1.08);
}

// Every table field a search reads, from a work area.
struct SpeedTables_t {
  uint16_t ratio_set;
  uint16_t speed[8], speed10[8], time[8], ratio[8];
  uint8_t mph[8], kph[8];
  uint32_t fuel[16];
  explicit SpeedTables_t(RTE_wa_type const& wa) : ratio_set(wa.speed_ratio_set) {
    std::memcpy(speed, wa.class_speed, sizeof speed);
    std::memcpy(speed10, wa.class_speed10, sizeof speed10);
    std::memcpy(time, wa.class_time, sizeof time);
    std::memcpy(ratio, wa.class_ratio, sizeof ratio);
    std::memcpy(mph, wa.class_mph, sizeof mph);
    std::memcpy(kph, wa.class_kph, sizeof kph);
    std::memcpy(fuel, wa.fuel_avg_rates, sizeof fuel);
  }
  bool operator==(SpeedTables_t const& o) const {
    auto same = [](auto const& x, auto const& y) { return std::memcmp(x, y, sizeof x) == 0; };
    return ratio_set == o.ratio_set && same(speed, o.speed) && same(speed10, o.speed10) && same(time, o.time) &&
           same(ratio, o.ratio) && same(mph, o.mph) && same(kph, o.kph) && same(fuel, o.fuel);
  }
};

// The thread's kept speed and fuel tables against tables made afresh, over configurations that
// alternate and change in place between two searches: every value the tables are made from
// (a class speed, the cost model, a summed fuel rate, the table's presence) changes once.
TEST(RouteFinder, KeptSpeedTablesEqualFreshOnes) {
  rte_set_kept_speed_tables(true);
  std::vector<uint32_t> fuel(MDB_rte_fuel_default_consumptions_table.begin(),
                             MDB_rte_fuel_default_consumptions_table.end());
  std::vector<uint32_t> fuel_b = fuel;
  for (std::size_t i = 0; i < fuel_b.size(); ++i) fuel_b[i] += static_cast<uint32_t>(i % 7);
  MDB_rte_cfg_type built_in;  // the built-in consumption table
  MDB_init_route_config(&built_in);
  MDB_rte_cfg_type fast = built_in;  // a copy of it the test changes
  fast.fuel_consumptions = fuel.data();
  MDB_rte_cfg_type slow = fast;
  slow.cost_model = 0;
  slow.class_speeds[2] = static_cast<uint16_t>(fast.class_speeds[2] / 2 + 1);
  slow.class_speeds[5] = 77;
  MDB_rte_cfg_type thrifty = fast;
  thrifty.cost_model = 2;
  thrifty.fuel_consumptions = fuel_b.data();
  MDB_rte_cfg_type bare = slow;
  bare.fuel_consumptions = nullptr;
  // Each step names the configuration and what the test changes in it before the search.
  struct Step_t {
    MDB_rte_cfg_type* cfg;
    void (*change)(MDB_rte_cfg_type*, std::vector<uint32_t>*);
  };
  void (*const none)(MDB_rte_cfg_type*, std::vector<uint32_t>*) = nullptr;
  std::vector<Step_t> const steps = {
      {&fast, none}, {&fast, none}, {&slow, none}, {&fast, none}, {&slow, none}, {&thrifty, none},
      {&thrifty, none}, {&bare, none}, {&slow, none}, {&bare, none}, {&built_in, none}, {&built_in, none},
      // The same configuration record changed between two searches on the thread: each change
      // follows a search with the record as it was, so that it is the only value that differs.
      {&fast, none},
      {&fast, [](MDB_rte_cfg_type* c, std::vector<uint32_t>*) { c->class_speeds[7] = 123; }},
      {&fast, [](MDB_rte_cfg_type* c, std::vector<uint32_t>*) { c->cost_model = 0; }},
      // A summed rate of the mile-per-hour section, then one of the kilometre section, changed
      // in place in the table the configuration points to.
      {&fast, [](MDB_rte_cfg_type*, std::vector<uint32_t>* f) { (*f)[5 * 29 + 10] += 40; }},
      {&fast, [](MDB_rte_cfg_type*, std::vector<uint32_t>* f) { (*f)[667 + 31 * 41 + 12] += 33; }},
      {&fast, none},
      {&fast, [](MDB_rte_cfg_type* c, std::vector<uint32_t>*) { c->fuel_consumptions = nullptr; }},
      {&fast, [](MDB_rte_cfg_type* c, std::vector<uint32_t>* f) { c->fuel_consumptions = f->data(); }},
      // The built-in table in place of the changed copy of it: other rates, all else the same.
      {&fast,
       [](MDB_rte_cfg_type* c, std::vector<uint32_t>*) {
         c->fuel_consumptions = MDB_rte_fuel_default_consumptions_table.data();
       }},
  };
  uint64_t const hits0 = rte_kept_speed_tables_hits();
  std::vector<SpeedTables_t> made;
  for (std::size_t i = 0; i < steps.size(); ++i) {
    if (steps[i].change != nullptr) steps[i].change(steps[i].cfg, &fuel);
    RTE_wa_type kept, fresh;
    rte_init_speed_tables(&kept, steps[i].cfg);
    rte_make_speed_tables(&fresh, steps[i].cfg);
    EXPECT_TRUE(SpeedTables_t(kept) == SpeedTables_t(fresh)) << "step " << i;
    // Each change makes other tables, so a key that missed it would copy stale ones.
    if (steps[i].change != nullptr) {
      EXPECT_FALSE(made.back() == SpeedTables_t(fresh)) << "step " << i;
    }
    made.push_back(SpeedTables_t(fresh));
  }
  EXPECT_GE(rte_kept_speed_tables_hits() - hits0, 3u) << "the kept tables were copied";
}

// What a search step sees of the set-up: whether every closed-list head (both directions, the
// alternative lists, the pruning's scratch lists) is an empty list of the work area, and the
// speed tables against tables made afresh.
struct SetUpSeen_t {
  int searches = 0;
  bool heads_ready = true;
  bool tables_fresh = true;
  static bool Ready(RTE_closed_list_trp const* h, uint32_t n, RTE_wa_type const* wa) {
    for (uint32_t i = 0; i < n; ++i)
      if (h[i].owner != wa || h[i].root != nullptr) return false;
    return true;
  }
  static unsigned Search(RTE_wa_type* wa, void* ud) {
    auto* s = static_cast<SetUpSeen_t*>(ud);
    ++s->searches;
    uint32_t const n = wa->fwd.clist_mask + 1;
    for (RTE_closed_list_trp const* h :
         {wa->fwd.clists, wa->rev.clists, wa->fwd.alt_clists, wa->rev.alt_clists, wa->tmp_clists})
      if (!Ready(h, n, wa)) s->heads_ready = false;
    RTE_wa_type fresh;
    rte_make_speed_tables(&fresh, wa->cfg);
    if (!(SpeedTables_t(*wa) == SpeedTables_t(fresh))) s->tables_fresh = false;
    return 3;
  }
};

// Searches on one thread and one buffer with alternating configurations and list counts, and
// direct routes between them; between calls the caller's buffer is scribbled over, as a caller
// may reuse it. Each direct route equals the one made in a cleared buffer.
TEST_F(Finder_t, EachSearchStartsFromAFreshSetUp) {
  rte_set_kept_speed_tables(true);
  Open(Row(3));
  OneLink();
  mCfg.min_distance = 1;  // no direct route: the search steps run
  MDB_rte_cfg_type other = mCfg;
  other.cost_model = 0;
  other.class_speeds[1] = 55;
  other.clist_hash_bits = 8;
  MDB_rte_cfg_type direct = other;
  direct.min_distance = 0;
  mArgs.cfg = &direct;
  RTE_find_route_steps_type const plain = mSteps.Table();
  ASSERT_EQ(rte_find_route(&mArgs, &plain), 0u);
  MDB_rte_type const first = *Route();
  SetUpSeen_t seen;
  RTE_find_route_steps_type steps = mSteps.Table();
  steps.seed = [](RTE_wa_type*, RTE_srch_wa_type*, MDB_rte_goal_type*, uint8_t, void*) -> unsigned { return 0; };
  steps.search = SetUpSeen_t::Search;
  steps.ud = &seen;
  for (int i = 0; i < 6; ++i) {
    mArgs.cfg = i % 3 == 1 ? &other : &mCfg;
    std::memset(mBuf.data(), 0x5A + i, mBuf.size() * sizeof mBuf[0]);
    EXPECT_EQ(rte_find_route(&mArgs, &steps), 3u) << i;
    mArgs.cfg = &direct;
    std::memset(mBuf.data(), 0xA5 - i, mBuf.size() * sizeof mBuf[0]);
    ASSERT_EQ(rte_find_route(&mArgs, &plain), 0u) << i;
    EXPECT_EQ(Route()->link_cnt, first.link_cnt) << i;
    EXPECT_EQ(Route()->dist, first.dist) << i;
    EXPECT_EQ(Route()->time, first.time) << i;
    EXPECT_EQ(Route()->first_dist, first.first_dist) << i;
  }
  EXPECT_EQ(seen.searches, 6);
  EXPECT_TRUE(seen.heads_ready);
  EXPECT_TRUE(seen.tables_fresh);
}

// The partition estimate as the search finds it: whether it is on, both ends' partitions
// and the first row of each direction; and the work area the finder closes afterwards.
struct PpdSeen_t {
  uint8_t ok = 0;
  MDB_ppd_wa_type* wa = nullptr;
  uint32_t far_end[2] = {9, 9};
  uint8_t rows[2] = {0, 0};
  uint32_t first_value[2] = {0, 0};
  bool counts = false;
  static unsigned Search(RTE_wa_type* wa, void* ud) {
    auto* s = static_cast<PpdSeen_t*>(ud);
    s->ok = wa->ppd_ok;
    s->wa = wa->ppd_wa;
    s->counts = wa->ppd_stats != nullptr;
    if (wa->ppd_wa != nullptr) {
      for (int d = 0; d < 2; ++d) {
        s->far_end[d] = wa->ppd_wa->far_end[d];
        s->rows[d] = wa->ppd_wa->cache[d].count;
      }
      // Direction 0 holds the start's row over the goal's block, 1 the goal's column over
      // the start's block.
      if (s->rows[0]) s->first_value[0] = wa->ppd_wa->cache[0].rows[0].values[s->far_end[1] % 2];
      if (s->rows[1]) s->first_value[1] = wa->ppd_wa->cache[1].rows[0].values[s->far_end[0] % 2];
    }
    return 3;
  }
};

// The partition estimate's set-up asks the side files for a partition file first: without one
// listed, a direct route and a search (stopped where it would run, and run whole) leave the
// caller's whole buffer, and the answer, as the open that finds nothing and its close do;
// with one listed the estimate opens as before.
TEST_F(Finder_t, PartitionSetUpWithoutAListedFileAsTheFailedOpen) {
  Open(Row(3));
  OneLink();
  mStart.posn = {-0x8000, 0x1000};
  mGoal.posn = {0x8000, 0x1000};
  MDB_rte_cfg_type const base = mCfg;
  // Twice the same call on a buffer scribbled alike: with the listing asked and without.
  auto both = [&](RTE_find_route_steps_type const& steps) {
    std::vector<uint64_t> asked;
    unsigned codes[2] = {};
    for (bool on : {true, false}) {
      bool const was = rte_set_ppd_listing_check(on);
      std::fill(mBuf.begin(), mBuf.end(), 0x5AA55AA5C33CC33Cull);
      codes[on] = rte_find_route(&mArgs, &steps);
      rte_set_ppd_listing_check(was);
      if (on) asked = mBuf;
    }
    EXPECT_EQ(codes[1], codes[0]);
    EXPECT_TRUE(asked == mBuf) << "the buffers differ";
    return codes[1];
  };
  uint64_t const unlisted = rte_ppd_unlisted_setups();
  RTE_find_route_steps_type const plain = mSteps.Table();
  PpdSeen_t seen;
  RTE_find_route_steps_type stopped = plain;
  stopped.search = PpdSeen_t::Search;
  stopped.ud = &seen;
  for (int form = 0; form < 3; ++form) {
    SCOPED_TRACE(form);
    mCfg = base;
    mGoal.lnk = form == 0 ? mStart.lnk : 11;
    mCfg.min_distance = form == 0 ? 0 : 1;
    unsigned const code = both(form == 1 ? stopped : plain);
    if (form < 2) {
      EXPECT_EQ(code, form == 0 ? 0u : 3u);
    }
  }
  EXPECT_EQ(rte_ppd_unlisted_setups() - unlisted, 3u);
  EXPECT_EQ(seen.ok, 0);
  // A listed file: the estimate opens for ends inside its box.
  unt_ppd_files::Listed_t listed({unt_ppd_files::TwoPartitions(0x100000, 0x100000, -0x100000, -0x100000, 4321)});
  mCfg = base;
  mGoal.lnk = 11;
  mCfg.min_distance = 1;
  EXPECT_EQ(rte_find_route(&mArgs, &stopped), 3u);
  EXPECT_EQ(seen.ok, 1);
  EXPECT_EQ(rte_ppd_unlisted_setups() - unlisted, 3u);
}

TEST_F(Finder_t, PartitionEstimateOpensForEndsInsideItsBox) {
  Open(Row(3));
  OneLink();
  mGoal.lnk = 11;  // not one link: the search runs
  mCfg.min_distance = 1;
  // Two partitions split at latitude 0: the start south, the goal north.
  unt_ppd_files::Listed_t listed({unt_ppd_files::TwoPartitions(0x100000, 0x100000, -0x100000, -0x100000, 4321)});
  struct Case_t {
    int32_t start_lat, goal_lat;
    uint8_t ppd_on;
    uint8_t ok;
    uint32_t start_part, goal_part;
  };
  for (Case_t const c : {Case_t{-0x8000, 0x8000, 1, 1, 0, 1}, Case_t{0x8000, -0x8000, 1, 1, 1, 0},
                         Case_t{0x8000, 0x9000, 1, 1, 1, 1}, Case_t{-0x8000, 0x200000, 1, 0, 0, 0},
                         Case_t{-0x200000, 0x8000, 1, 0, 0, 0}, Case_t{-0x8000, 0x8000, 0, 0, 0, 0}}) {
    SCOPED_TRACE(testing::Message() << c.start_lat << " " << c.goal_lat << " " << int{c.ppd_on});
    mStart.posn = {c.start_lat, 0x1000};
    mGoal.posn = {c.goal_lat, 0x1000};
    mCfg.ppd_on = c.ppd_on;
    PpdSeen_t seen;
    RTE_find_route_steps_type steps = mSteps.Table();
    steps.search = PpdSeen_t::Search;
    steps.ud = &seen;
    MDB_rte_stats_type stats{};
    mArgs.stats = &stats;
    EXPECT_EQ(rte_find_route(&mArgs, &steps), 3u);
    mArgs.stats = nullptr;
    EXPECT_EQ(seen.ok, c.ok);
    EXPECT_EQ(seen.wa != nullptr, c.ok != 0);
    if (!c.ok || seen.wa == nullptr) continue;
    EXPECT_TRUE(seen.counts);
    EXPECT_EQ(seen.far_end[0], c.start_part);
    EXPECT_EQ(seen.far_end[1], c.goal_part);
    if (c.start_part == c.goal_part) {
      EXPECT_EQ(seen.rows[0] + seen.rows[1], 0) << "one partition needs no rows";
    } else {
      // The file's values: 4321 northward, 7 southward.
      uint32_t const want = c.start_part == 0 ? 4321u : 7u;
      EXPECT_EQ(seen.rows[0], 1);
      EXPECT_EQ(seen.rows[1], 1);
      EXPECT_EQ(seen.first_value[0], want);
      EXPECT_EQ(seen.first_value[1], want);
    }
    // Closed on the way out: no file and no tree left.
    EXPECT_EQ(seen.wa->open, 0);
    EXPECT_EQ(seen.wa->tree, nullptr);
  }
}

}  // namespace unt_route_finder_test
