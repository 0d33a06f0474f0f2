// Closing open entries of the route search: a new closed entry, one that loses to a closed
// entry of the same segment, one that replaces it and pushes its saving down, and entries whose
// parent lies in another map.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "MDB_NodeAdjacency.h"
#include "MDB_RouteConfig.h"
#include "RTE_DetourAvoidance.h"
#include "RTE_clist.h"
#include "RTE_util.h"
#include "UNT_SearchFixture.h"

namespace {

using unt_search_fixture::Search_t;

struct Closing_t : Search_t {
  Closing_t() : Search_t(64) {
    MDB_init_route_config(&cfg);
    wa->cfg = &cfg;
    wa->validate_lists = 1;
    anchor = Closed(1, nullptr, RTE_NO_LINK);
  }
  RTE_clist_entry_tag* Find(uint32_t node, uint32_t from, uint32_t link) {
    RTE_seg_id_type const key{node, from, link};
    return RTE_clist_find_seg(wa.get(), &wa->fwd, &key);
  }
  MDB_rte_cfg_type cfg;
  RTE_clist_entry_tag* anchor;
};

TEST(RteClosing, NewEntryTakesItsOpenChildren) {
  Closing_t t;
  RTE_olist_entry_tag* e = t.Open(2, t.anchor, 5, 100);
  RTE_olist_entry_tag* c = t.Open(3, e, 6, 150);
  ASSERT_EQ(t->fwd.olist_cnt, 2u);
  ASSERT_EQ(rte_clist_close_root(t.wa.get(), &t->fwd, e), 0u);
  RTE_clist_entry_tag* closed = t.Find(2, 1, 5);
  ASSERT_NE(closed, nullptr);
  EXPECT_EQ(closed->cost, 100u);
  EXPECT_EQ(rte_entry_state(closed), RTE_STATE_CLOSED);
  EXPECT_EQ(c->parent, closed);
  EXPECT_EQ(closed->first_child, c);
  EXPECT_EQ(t.anchor->first_child, closed);
  EXPECT_EQ(t->fwd.olist_cnt, 1u);
  EXPECT_EQ(t.stats.closed_cnt, 1u);
}

TEST(RteClosing, EqualCostDiscardsTheEntryAndWhatItOpened) {
  Closing_t t;
  RTE_clist_entry_tag* old = t.Closed(2, t.anchor, 5);
  old->cost = 100;
  uint32_t const free_before = t->heap.free_cnt;
  RTE_olist_entry_tag* e = t.Open(2, t.anchor, 5, 100);
  t.Open(3, e, 6, 150);
  t.Open(4, e, 7, 160);
  RTE_olist_entry_tag* other = t.Open(9, t.anchor, 8, 400);
  ASSERT_EQ(t->fwd.olist_cnt, 4u);
  ASSERT_EQ(rte_child_cnt(t.anchor), 3u);
  ASSERT_EQ(rte_clist_close_root(t.wa.get(), &t->fwd, e), 0u);
  EXPECT_EQ(t.Find(2, 1, 5), old);
  EXPECT_EQ(t->fwd.olist_cnt, 1u);
  EXPECT_EQ(t->fwd.olist.root, other);
  EXPECT_EQ(rte_child_cnt(t.anchor), 2u);
  EXPECT_EQ(rte_count_list_entry_children(t.anchor), 2u);
  EXPECT_EQ(t->heap.free_cnt, free_before - 1);  // only `other` still holds a block
}

TEST(RteClosing, ReplacingLowersTheDescendants) {
  Closing_t t;
  RTE_clist_entry_tag* old = t.Closed(2, t.anchor, 5);
  old->cost = 500;
  RTE_clist_entry_tag* mid = t.Closed(3, old, 6);
  mid->cost = 600;
  mid->aux_cnt = 4;
  old->aux_cnt = 3;
  RTE_olist_entry_tag* leaf = t.Open(4, mid, 7, 650, 0);
  RTE_olist_entry_tag* front = t.Open(9, t.anchor, 8, 300, 0);
  RTE_olist_entry_tag* e = t.Open(2, t.anchor, 5, 100);
  e->aux_cnt = 1;
  RTE_olist_entry_tag* own = t.Open(5, e, 9, 120);
  ASSERT_EQ(t->fwd.olist.root, e);
  ASSERT_EQ(rte_clist_close_root(t.wa.get(), &t->fwd, e), 0u);
  RTE_clist_entry_tag* repl = t.Find(2, 1, 5);
  ASSERT_NE(repl, nullptr);
  EXPECT_NE(repl, old);
  EXPECT_EQ(repl->cost, 100u);
  EXPECT_EQ(mid->parent, repl);
  EXPECT_EQ(mid->cost, 200u);
  EXPECT_EQ(mid->aux_cnt, 2u);
  EXPECT_EQ(leaf->cost, 250u);
  EXPECT_EQ(own->cost, 120u);  // opened from the cheaper path already
  EXPECT_EQ(rte_child_cnt(repl), 2u);
  // The leaf now comes before the entry that led the open list.
  EXPECT_EQ(t->fwd.olist.root, own);
  RTE_open_list_remove(&t->fwd.olist, own);
  EXPECT_EQ(t->fwd.olist.root, leaf);
  EXPECT_LT(leaf->cost, front->cost);
}

TEST(RteClosing, ParentInAnotherMapLosesTheLink) {
  Closing_t t;
  t.cfg.node_index_bits = 20;
  uint32_t const here = (2u << 20) | 7, there = (1u << 20) | 1;
  RTE_clist_entry_tag* jump = t.Closed(there, nullptr, RTE_NO_LINK);
  RTE_olist_entry_tag* e = t.Open(here, jump, 5, 10);
  ASSERT_EQ(rte_clist_close_root(t.wa.get(), &t->fwd, e), 0u);
  RTE_clist_entry_tag* closed = t.Find(here, there, RTE_NO_LINK);
  ASSERT_NE(closed, nullptr);
  EXPECT_EQ(closed->link_id, RTE_NO_LINK);
  // Within one map the link stays.
  RTE_olist_entry_tag* f = t.Open(here + 1, closed, 6, 20);
  ASSERT_EQ(rte_clist_close_root(t.wa.get(), &t->fwd, f), 0u);
  EXPECT_NE(t.Find(here + 1, here, 6), nullptr);
}

TEST(RteClosing, DroppedUnexpandedProgressAndNoSlot) {
  Closing_t t;
  t->fwd.drop_unexpanded = 1;
  RTE_olist_entry_tag* e = t.Open(2, t.anchor, 5, 100);
  rte_set_entry_state(e, RTE_STATE_CLOSED);
  ASSERT_EQ(rte_clist_close_root(t.wa.get(), &t->fwd, e), 0u);
  EXPECT_EQ(t.Find(2, 1, 5), nullptr);
  EXPECT_EQ(rte_child_cnt(t.anchor), 0u);
  // Progress per closed entry: its answer ends the close; the configuration can silence it.
  t->fwd.drop_unexpanded = 0;
  t.cfg.no_entry_progress = 0;
  t->progress_cb = [](RTE_wa_type*, uint8_t kind, RTE_list_entry_base_tag const* head, uint32_t heur) {
    return kind == 1 && head->node_id == 3 && heur == 7 ? 4u : 0u;
  };
  RTE_olist_entry_tag* g = t.Open(3, t.anchor, 6, 100, 7);
  EXPECT_EQ(rte_clist_close_root(t.wa.get(), &t->fwd, g), 4u);
  t.cfg.no_entry_progress = 1;
  RTE_olist_entry_tag* h = t.Open(4, t.anchor, 7, 100, 7);
  EXPECT_EQ(rte_clist_close_root(t.wa.get(), &t->fwd, h), 0u);
}

// What the trace hook receives while closing: event 9 with the closed entry whole; before it,
// event 11 when the entry replaces a dearer one and event 10 when it loses, each with a 4-byte
// zero; a hook that answers 10 or 11 with non-zero is spared the 9.
TEST(RteClosing, TraceEventsOfClosing) {
  struct Event_t {
    int event;
    uint32_t len;
    uint32_t word;  // the first four bytes
    bool operator==(Event_t const&) const = default;
  };
  static std::vector<Event_t> events;
  static int answer_early = 0;
  constexpr uint32_t kEntry = sizeof(RTE_clist_entry_tag);
  Closing_t t;
  t->trace = {1, 1, 0, [](int event, void const* data, uint32_t len) {
                uint32_t word = 0;
                std::memcpy(&word, data, 4);
                events.push_back({event, len, word});
                return event == 9 ? 0 : answer_early;
              }};
  // Closes a new open entry of segment (2, 1, 5), the events of opening it left out.
  auto close_new = [&t](uint32_t cost) {
    RTE_olist_entry_tag* e = t.Open(2, t.anchor, 5, cost);
    events.clear();
    return rte_clist_close_root(t.wa.get(), &t->fwd, e);
  };
  // A new segment.
  ASSERT_EQ(close_new(100), 0u);
  EXPECT_EQ(events, (std::vector<Event_t>{{9, kEntry, 2}}));
  // The same segment more cheaply: it replaces the closed one.
  ASSERT_EQ(close_new(60), 0u);
  EXPECT_EQ(events, (std::vector<Event_t>{{11, 4, 0}, {9, kEntry, 2}}));
  // At no lower cost it loses.
  ASSERT_EQ(close_new(60), 0u);
  EXPECT_EQ(events, (std::vector<Event_t>{{10, 4, 0}, {9, kEntry, 2}}));
  answer_early = 1;
  ASSERT_EQ(close_new(70), 0u);
  EXPECT_EQ(events, (std::vector<Event_t>{{10, 4, 0}}));
  ASSERT_EQ(close_new(30), 0u);
  EXPECT_EQ(events, (std::vector<Event_t>{{11, 4, 0}}));
  answer_early = 0;
  t->trace = {};
}

// The temporary open entry of a solution's re-evaluation takes its attribute bits from the
// adjacency of its link, the main-road mark of detour avoidance among them.
TEST(RteClosing, TemporaryOpenEntryMarksAMainRoad) {
  Closing_t t;
  RTE_detour_cfg_type dcfg;
  rte_init_detour_config(&dcfg);  // kind 1 always a main road, kind 9 never
  static uint8_t kind;
  t->node_adjacency = [](RTE_wa_type*, uint32_t from, uint32_t to, uint32_t link, MDB_adj_node_info_type* out) {
    if (from != 1 || to != 2 || link != 5) return 3u;
    *out = MDB_adj_node_info_type{};
    out->adj_class = static_cast<uint8_t>(kind << 2);  // the link kind in attribute bits 10-14
    out->adj_flags = 4u << 14;                         // speed class 4
    return 0u;
  };
  RTE_clist_entry_tag* e = t.Closed(2, t.anchor, 5);
  struct Case_t {
    uint8_t kind;
    bool settings;
    bool main_road;
  } const cases[] = {{1, true, true}, {9, true, false}, {1, false, false}};
  for (Case_t const& c : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << int{c.kind} << (c.settings ? "" : ", no settings"));
    kind = c.kind;
    t->detour_cfg = c.settings ? &dcfg : nullptr;
    for (bool const fwd : {true, false}) {
      RTE_olist_entry_tag* o = convert_clist_to_olist(t.wa.get(), fwd, e);
      ASSERT_NE(o, nullptr);
      EXPECT_EQ((o->attr & RTE_ATTR_MAIN_ROAD) != 0, c.main_road);
      EXPECT_EQ((o->attr >> 5) & 7, 4u);
      EXPECT_EQ((o->attr >> 3) & 1, fwd ? 1u : 0u);
      EXPECT_EQ((o->entry_flags & RTE_EF_REV_DIR) != 0, !fwd);
      rte_free_olist_entry(t.wa.get(), fwd ? &t->fwd : &t->rev, o);
    }
  }
  t->detour_cfg = nullptr;
  t->node_adjacency = nullptr;
}

// A replaced entry with a solution below it, the lists checked after every change. The
// re-evaluation needs a block for its temporary open entry; with the heap full, taking one must
// not reclaim closed slots: pruning a dead end and compacting the slots would free or move
// entries the repair still holds (the new entry among them).
TEST(RteClosing, SolutionRepairKeepsTheListsWhole) {
  for (bool const full : {false, true}) {
    SCOPED_TRACE(full ? "heap full" : "heap with room");
    Closing_t t;
    RTE_clist_entry_tag* old = t.Closed(2, t.anchor, 5);
    old->cost = 500;
    RTE_clist_entry_tag* leaf = t.Closed(4, old, 7);  // a dead end, free to be pruned
    leaf->cost = 650;
    RTE_clist_entry_tag* sol = t.Closed(3, old, 6, RTE_STATE_SOLUTION);
    sol->cost = 600;
    t.Closed(5, t.anchor, 8);
    t.Closed(6, t.anchor, 9);
    RTE_olist_entry_tag* e = t.Open(2, t.anchor, 5, 100);
    // Every other heap block in use: the closed slot of `e` takes the block `e` gives back.
    if (full) {
      while (void* b = mdb_blk_heap_alloc(&t->heap)) t.spare.push_back(b);
    }
    t->sol_cnt = 1;
    t->node_adjacency = [](RTE_wa_type*, uint32_t, uint32_t, uint32_t, MDB_adj_node_info_type* out) {
      *out = MDB_adj_node_info_type{};
      return 0u;
    };
    t->eval_solution = [](RTE_wa_type*, RTE_olist_entry_tag*, uint8_t) { return 0u; };
    ASSERT_EQ(rte_clist_close_root(t.wa.get(), &t->fwd, e), 0u);
    RTE_clist_entry_tag* repl = t.Find(2, 1, 5);
    ASSERT_NE(repl, nullptr);
    EXPECT_EQ(repl->cost, 100u);
    RTE_clist_entry_tag* sol_now = t.Find(3, 2, 6);
    RTE_clist_entry_tag* leaf_now = t.Find(4, 2, 7);
    ASSERT_NE(sol_now, nullptr);
    ASSERT_NE(leaf_now, nullptr);
    EXPECT_EQ(sol_now->parent, repl);
    EXPECT_EQ(leaf_now->parent, repl);
    EXPECT_EQ(sol_now->cost, 200u);
    EXPECT_EQ(leaf_now->cost, 250u);
    EXPECT_EQ(rte_count_list_entry_children(repl), 2u);
    EXPECT_EQ(rte_count_list_entry_children(t.anchor), 3u);
    EXPECT_TRUE(rte_validate_clists(t.wa.get(), false));
    // The meeting no longer gives a solution; without a block it is not evaluated again and
    // stays recorded as it was.
    EXPECT_EQ(rte_entry_state(sol_now), full ? RTE_STATE_SOLUTION : RTE_STATE_CLOSED);
    EXPECT_EQ(t->sol_cnt, full ? 1u : 0u);
    t->node_adjacency = nullptr;
    t->eval_solution = nullptr;
  }
}

TEST(RteClosing, InBearingSkipsAMapJumpParent) {
  Closing_t t;
  t.cfg.node_index_bits = 20;
  uint32_t const m1 = 1u << 20, m2 = 2u << 20;
  RTE_clist_entry_tag* z = t.Closed(m1 | 1, nullptr, RTE_NO_LINK);
  RTE_clist_entry_tag* a = t.Closed(m1 | 2, z, 11);
  RTE_clist_entry_tag* b = t.Closed(m1 | 3, a, 12);
  RTE_clist_entry_tag* jumped = t.Closed(m2 | 3, b, RTE_NO_LINK);
  RTE_clist_entry_tag* next = t.Closed(m1 | 4, b, 13);
  t->node_adjacency = [](RTE_wa_type*, uint32_t from, uint32_t to, uint32_t link, MDB_adj_node_info_type* out) {
    uint32_t const m = 1u << 20;
    if (from == (m | 1) && to == (m | 2) && link == 11) out->heading = 0x40;
    else if (from == (m | 2) && to == (m | 3) && link == 12) out->heading = 0x20;
    else return 3u;
    return 0u;
  };
  EXPECT_EQ(get_in_bearing(t.wa.get(), next), 0x20);
  EXPECT_EQ(get_in_bearing(t.wa.get(), jumped), 0x40);  // b stands for the same place in the other map
  EXPECT_EQ(get_in_bearing(t.wa.get(), a), 0);          // its parent has no parent
  t->node_adjacency = nullptr;
  EXPECT_EQ(get_in_bearing(t.wa.get(), next), 0);
}

}  // namespace
