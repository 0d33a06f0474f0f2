// The direct route of two ends on one link without the route finder's set-up
// (rte_find_link_route) against the whole finder: over ends in every order along a link,
// configurations, statistics, progress answers, partition files listed or not, graphs the map
// cache would close and buffers from too small to large, whatever the shortcut answers is the
// finder's answer byte for byte (route, statistics, progress events, the caller's graph), and
// where it declines it writes nothing.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "MDB_Dates.h"
#include "MDB_RouteConfig.h"
#include "MDB_RouteEnds.h"
#include "RTE_RouteFinder.h"
#include "RTE_WorkArea.h"
#include "UNT_PpdFiles.h"
#include "UNT_RestrictionGraph.h"

namespace unt_link_route_test {

using unt_restriction_graph::Row;

constexpr uint64_t kScribble = 0xC3A55A3C0FF00FF0ull;
date_type const kDate{12, 21, 2026};
time_type const kTime{8, 0, 0};

// A map loader that finds no map.
uint8_t NoMaps(scposn_type const*, RTE_map_cache_node_type*, MDB_rte_nod_wa_type*, uint8_t, uint16_t, void*) {
  return 0;
}

struct Events_t {
  uint8_t answer = 1;
  std::vector<uint8_t> seen;
  static uint8_t Cb(uint8_t event, uint32_t id1, uint32_t id2, uint8_t percent, void* ud) {
    auto* e = static_cast<Events_t*>(ud);
    e->seen.insert(e->seen.end(), {event, static_cast<uint8_t>(id1), static_cast<uint8_t>(id2), percent});
    return e->answer;
  }
};

class LinkRoute_t : public unt_restriction_graph::RestrictionGraph_t {
 protected:
  // One call each way on buffers scribbled alike: the shortcut's answer equals the finder's,
  // or the shortcut declined and wrote nothing. True when the shortcut answered.
  bool Compare(RTE_find_route_args_type args, MDB_rte_cfg_type const& cfg, bool with_stats, int progress,
               uint32_t size, uint32_t offset) {
    std::vector<uint64_t>& fast = mFast;
    std::vector<uint64_t>& full = mFull;
    std::fill(fast.begin(), fast.end(), kScribble);
    std::fill(full.begin(), full.end(), kScribble);
    MDB_rte_stats_type fast_stats = MDB_rte_stats_type(), full_stats = MDB_rte_stats_type();  // padding zeroed too
    Events_t fast_events, full_events;
    fast_events.answer = full_events.answer = progress == 2 ? 0 : 1;
    args.cfg = &cfg;
    args.buf_size = size;
    MDB_rte_nod_wa_type const before = mWa;
    args.buf = reinterpret_cast<uint8_t*>(fast.data()) + offset;
    args.stats = with_stats ? &fast_stats : nullptr;
    args.progress_cb = progress ? Events_t::Cb : nullptr;
    args.progress_ud = &fast_events;
    uint32_t fast_rc = 99;
    bool const answered = rte_find_link_route(&args, &fast_rc);
    EXPECT_EQ(std::memcmp(&before, &mWa, sizeof mWa), 0) << "the shortcut changed the caller's graph";
    if (!answered) {
      EXPECT_EQ(fast_rc, 99u);
      EXPECT_TRUE(fast_events.seen.empty());
      for (size_t i = 0; i < kWords; ++i)
        if (fast[i] != kScribble) {
          ADD_FAILURE() << "a declined shortcut wrote word " << i;
          break;
        }
      return false;
    }
    args.buf = reinterpret_cast<uint8_t*>(full.data()) + offset;
    args.stats = with_stats ? &full_stats : nullptr;
    args.progress_ud = &full_events;
    RTE_find_route_steps_type const steps = rte_find_route_default_steps();
    uint32_t const full_rc = rte_find_route(&args, &steps);
    EXPECT_EQ(fast_rc, full_rc);
    EXPECT_EQ(fast_events.seen, full_events.seen);
    EXPECT_EQ(std::memcmp(&fast_stats, &full_stats, sizeof fast_stats), 0) << "statistics differ";
    EXPECT_EQ(std::memcmp(&before, &mWa, sizeof mWa), 0) << "the finder changed the caller's graph";
    if (full_rc == 0) {
      auto const* a = reinterpret_cast<uint8_t const*>(fast.data()) + offset;
      auto const* b = reinterpret_cast<uint8_t const*>(full.data()) + offset;
      uintptr_t const at = (reinterpret_cast<uintptr_t>(a) + alignof(RTE_wa_type) - 1) & ~(uintptr_t{alignof(RTE_wa_type)} - 1);
      size_t const skip = at - reinterpret_cast<uintptr_t>(a);
      auto const* ra = reinterpret_cast<MDB_rte_type const*>(a + skip);
      auto const* rb = reinterpret_cast<MDB_rte_type const*>(b + skip);
      uint32_t const bytes = mdb_rte_size(rb);
      EXPECT_EQ(mdb_rte_size(ra), bytes);
      EXPECT_EQ(ra->link_cnt, 0u);
      // The pointers point into each one's own buffer: compared as offsets, the rest byte for byte.
      EXPECT_EQ(reinterpret_cast<uint8_t const*>(ra->links) - a, reinterpret_cast<uint8_t const*>(rb->links) - b);
      MDB_rte_type ca = *ra, cb = *rb;
      ca.links = cb.links = nullptr;
      EXPECT_EQ(std::memcmp(&ca, &cb, sizeof ca), 0) << "route headers differ";
      EXPECT_EQ(std::memcmp(a + skip + sizeof(MDB_rte_type), b + skip + sizeof(MDB_rte_type), bytes - sizeof(MDB_rte_type)), 0);
    }
    return true;
  }

  static constexpr size_t kWords = size_t{1} << 15;  // 256 KiB
  std::vector<uint64_t> mFast = std::vector<uint64_t>(kWords), mFull = std::vector<uint64_t>(kWords);
};

// Ends at random places of link 10 (nodes 0 and 1 of a row) in every order of line, segment
// and distance, with the fields the direct route reads drawn from small sets, under a table
// of configurations and calls: every answer the shortcut gives is the finder's.
TEST_F(LinkRoute_t, AnswersAsTheWholeFinderOrDeclines) {
  Open(Row(3));
  std::mt19937 rng(131);
  auto pick = [&rng](uint32_t n) { return static_cast<uint32_t>(rng() % n); };
  auto end = [&](MDB_rte_goal_type* e) {
    *e = MDB_rte_goal_type{};
    e->posn = {static_cast<int32_t>(pick(0x20000)) - 0x10000, static_cast<int32_t>(pick(0x20000))};
    e->seg_start = {e->posn.lat - static_cast<int32_t>(pick(2000)), e->posn.lon - static_cast<int32_t>(pick(2000))};
    e->node_a = pick(8) ? mWritten.nodeIds[0] : 0xFFFFFFFF;
    e->node_b = pick(8) ? mWritten.nodeIds[1] : 0xFFFFFFFF;
    if (pick(16) == 0) e->node_b = mWritten.nodeIds[2];
    e->node_a_num = static_cast<uint16_t>(pick(2));
    e->node_b_num = static_cast<uint16_t>(1 + pick(2));
    e->lnk = pick(10) ? 10 : 11;
    e->map_id = mWa.map_id;
    e->line_num = static_cast<uint16_t>(pick(3));
    e->seg_num = static_cast<uint16_t>(pick(3));
    e->dist_a = pick(4) ? pick(60000) : 20000;
    e->dist_b = pick(4) ? pick(60000) : 20000;
    uint32_t const use = pick(4);
    e->flags = (use & 1 ? kMdbGoalUseA : 0) | (use & 2 ? kMdbGoalUseB : 0) | (pick(2) ? 0 : kMdbGoalUseA | kMdbGoalUseB);
    if (pick(4) == 0) e->flags |= kMdbGoalOneWayAtoB;
    e->flags |= (pick(8) << 19) | (pick(8) << 12) | (pick(8) << 22) | (pick(8) << 15);
    if (pick(3) == 0) e->flags |= 1u << 27;  // the level-map mark
  };
  // Both ends drawn at random on this graph, in the arguments of one search.
  auto const random_ends = [&](MDB_rte_goal_type* start, MDB_rte_goal_type* goal) {
    end(start);
    end(goal);
    RTE_find_route_args_type args;
    args.start_nod = &mWa;
    args.goal_nod = &mWa;
    args.start = start;
    args.goal = goal;
    return args;
  };
  MDB_rte_cfg_type plain;
  MDB_init_route_config(&plain);
  struct Form_t {
    char const* name;
    void (*change)(MDB_rte_cfg_type*);
  };
  Form_t const forms[] = {
      {"defaults", [](MDB_rte_cfg_type*) {}},
      {"pedestrian", [](MDB_rte_cfg_type* c) { c->vehicle_kind = 4; }},
      {"bicycle", [](MDB_rte_cfg_type* c) { c->vehicle_kind = 5; }},
      {"class speeds", [](MDB_rte_cfg_type* c) { c->class_speeds[3] = 77, c->class_speeds[5] = 0, c->class_speeds[0] = 1; }},
      {"no levels", [](MDB_rte_cfg_type* c) { c->lvl_opt = 0; }},
      {"no estimate", [](MDB_rte_cfg_type* c) { c->ppd_on = 0; }},
      {"date and time", [](MDB_rte_cfg_type* c) { c->date = &kDate, c->time = &kTime, c->htf_on = 1; }},
      {"least distance", [](MDB_rte_cfg_type* c) { c->min_distance = 10; }},
      {"no map slots", [](MDB_rte_cfg_type* c) { c->map_slot_cnt = 0; }},
      {"one slot", [](MDB_rte_cfg_type* c) { c->map_slot_cnt = 1; }},
      {"node bits", [](MDB_rte_cfg_type* c) { c->node_index_bits = 2; }},
      {"large tables", [](MDB_rte_cfg_type* c) { c->clist_hash_bits = 8, c->blk_cache_cap = 200, c->maps_cached = 9; }},
      {"logged", [](MDB_rte_cfg_type* c) { c->log_route_links = 1; }},
      {"invalid", [](MDB_rte_cfg_type* c) { c->max_lvl = 6; }},
  };
  uint32_t answered = 0, asked = 0, taken_per_form[std::size(forms)] = {};
  for (size_t f = 0; f < std::size(forms); ++f) {
    SCOPED_TRACE(forms[f].name);
    MDB_rte_cfg_type cfg = plain;
    forms[f].change(&cfg);
    for (uint32_t i = 0; i < 400; ++i) {
      MDB_rte_goal_type start, goal;
      RTE_find_route_args_type args = random_ends(&start, &goal);
      if (pick(4) == 0) args.map_nod_cb = NoMaps;
      uint8_t const flags = mWa.wa_flags;
      if (pick(8) == 0) mWa.wa_flags = 3;  // a graph the cache closes after use
      uint32_t const size = pick(3) ? kRteWaNominalSize + pick(40000) : static_cast<uint32_t>(kWords * 8 - 64);
      ++asked;
      bool const took = Compare(args, cfg, pick(2) != 0, static_cast<int>(pick(3)), size, pick(4) * 4);
      mWa.wa_flags = flags;
      answered += took;
      taken_per_form[f] += took;
    }
  }
  // The shortcut answers most of the plain calls and none where the finder's set-up is not
  // known to pass: a configuration the finder refuses, a least distance, a date and time, no
  // map slots, node ids beyond the configured bits, a logged calculation.
  EXPECT_GT(answered, asked / 16);
  EXPECT_GT(taken_per_form[0], 60u);
  for (size_t f : {6, 7, 8, 10, 12, 13}) EXPECT_EQ(taken_per_form[f], 0u) << forms[f].name;
  // A partition file listed: the finder opens the estimate, the shortcut declines.
  {
    unt_ppd_files::Listed_t listed({unt_ppd_files::TwoPartitions(0x100000, 0x100000, -0x100000, -0x100000, 4321)});
    MDB_rte_goal_type start, goal;
    uint32_t declined = 0;
    for (uint32_t i = 0; i < 50; ++i) {
      RTE_find_route_args_type args = random_ends(&start, &goal);
      declined += !Compare(args, plain, true, 1, kWords * 8 - 64, 0);
    }
    EXPECT_EQ(declined, 50u);
  }
}

// Buffers around the least the finder's direct route needs, byte by byte: the shortcut never
// answers where the finder runs out of room, and answers once the room is known to suffice.
TEST_F(LinkRoute_t, SmallBuffersAnswerAsTheFinder) {
  Open(Row(3));
  MDB_rte_goal_type start, goal;
  for (MDB_rte_goal_type* e : {&start, &goal}) {
    e->node_a = mWritten.nodeIds[0];
    e->node_b = mWritten.nodeIds[1];
    e->node_a_num = 0;
    e->node_b_num = 1;
    e->lnk = 10;
    e->map_id = mWa.map_id;
    e->flags = kMdbGoalUseA | kMdbGoalUseB | (3u << 19) | (3u << 12);
  }
  start.dist_a = 1000, start.dist_b = 60000, start.seg_num = 1;
  goal.dist_a = 50000, goal.dist_b = 11000, goal.seg_num = 2;
  RTE_find_route_args_type args;
  args.start_nod = &mWa;
  args.goal_nod = &mWa;
  args.start = &start;
  args.goal = &goal;
  for (uint8_t cached : {0, 4}) {
    MDB_rte_cfg_type cfg;
    MDB_init_route_config(&cfg);
    cfg.maps_cached = cached;
    args.map_nod_cb = NoMaps;
    // The least buffer the finder answers with a route.
    uint32_t least = 0;
    args.buf = mFull.data();
    args.cfg = &cfg;
    RTE_find_route_steps_type const steps = rte_find_route_default_steps();
    for (uint32_t size = kRteWaNominalSize; size < 80000 && least == 0; size += 8) {
      args.buf_size = size;
      if (rte_find_route(&args, &steps) == 0) least = size;
    }
    ASSERT_GT(least, 0u);
    uint32_t first_taken = 0;
    for (uint32_t size = least - 600; size < least + 4000; size += 4) {
      bool const took = Compare(args, cfg, true, 0, size, 0);
      if (took && first_taken == 0) first_taken = size;
      if (size < least) { EXPECT_FALSE(took) << size; }
    }
    EXPECT_GT(first_taken, 0u) << "answered once the room suffices";
    EXPECT_LT(first_taken, least + 1200u) << "the room the shortcut asks for is near the finder's";
  }
}

}  // namespace unt_link_route_test
