#include "RTE_SearchLoop.h"

#include "RTE_NodeMemo.h"

#include "MDB_Frame.h"
#include "MDB_RouteConfig.h"
#include "RTE_EntryMemory.h"
#include "RTE_ListValidation.h"
#include "RTE_NodeExpansion.h"
#include "RTE_SearchLists.h"
#include "RTE_Solutions.h"
#include "RTE_WorkArea.h"
#include "RTE_clist.h"
#include "RTE_util.h"

namespace rte_search_loop {

constexpr char kSource[] = "libs/UNT/MDB/RTE_calc";
constexpr uint8_t kEventProgress = 7;

void Check(RTE_wa_type* wa, unsigned line) {
  if (wa->validate_lists != 0) MDB_utl_assert_impl(rte_validate_clists(wa, false), kSource, line);
}

bool OpenEmpty(RTE_srch_wa_type const* s) { return RTE_open_list_is_empty(&s->olist) != 0; }

uint32_t RootPriority(RTE_srch_wa_type const* s) {
  RTE_olist_entry_tag const* r = s->olist.root;
  return r != nullptr ? rte_olist_priority(r) : 0xFFFFFFFF;
}

bool HasUnreleasedJumps(RTE_srch_wa_type const* s) { return s->jump_cnt != 0 && !s->jumps_released; }

// The caller's progress callback with the percent; false when it asks to stop.
bool Report(RTE_wa_type* wa, uint8_t percent) {
  if (wa->progress_cb6 != nullptr) return wa->progress_cb6(kEventProgress, 0, 0, percent, wa->progress_ud, 0) != 0;
  if (wa->progress_cb5 != nullptr) return wa->progress_cb5(kEventProgress, 0, 0, percent, wa->progress_ud) != 0;
  return true;
}

// The progress percent of the current iteration, or the last one when it stays.
uint8_t Progress(RTE_wa_type const* wa, uint8_t at_start, uint32_t max_extra) {
  if (wa->sol_cnt == 0) {
    if (wa->progress >= wa->progress_at_sol || wa->start_goal_est == 0) return wa->progress;
    uint32_t const h = 2 * wa->start_goal_est - wa->fwd.best_dist - wa->rev.best_dist;
    uint32_t v;
    if (wa->ref_srch == nullptr) {
      v = static_cast<uint32_t>(uint64_t{h} * wa->progress_at_sol / wa->start_goal_est);
    } else {
      v = static_cast<uint8_t>(uint64_t{h} * wa->progress_span / wa->start_goal_est) + uint32_t{at_start};
    }
    v &= 0xFF;
    return static_cast<uint8_t>(v > wa->progress_at_sol ? wa->progress_at_sol : v);
  }
  if (wa->fwd.drop_unexpanded || wa->rev.drop_unexpanded || wa->ref_srch != nullptr) return wa->progress;
  if (max_extra == 0) return 100;
  return static_cast<uint8_t>(wa->progress_at_sol + (100u - wa->progress_at_sol) * wa->extra_iter / max_extra);
}

// Both handover conditions of the level and cost rules.
bool BalanceAllowed(RTE_srch_wa_type const* cur, RTE_srch_wa_type const* other) {
  return (cur->in_cur_map || !other->in_cur_map) && !(!cur->jumps_released && other->jumps_released);
}

bool LevelRule(RTE_srch_wa_type const* cur, RTE_srch_wa_type const* other) {
  return cur->top_lvl > other->top_lvl && !OpenEmpty(other) && BalanceAllowed(cur, other);
}

bool CostRule(RTE_wa_type const* wa, RTE_srch_wa_type const* cur, RTE_srch_wa_type const* other) {
  if (cur->top_lvl != other->top_lvl || !wa->ppd_ok || OpenEmpty(cur) || OpenEmpty(other)) return false;
  return static_cast<double>(RootPriority(cur)) > 1.25 * static_cast<double>(RootPriority(other)) &&
         BalanceAllowed(cur, other);
}

bool JumpRule(RTE_srch_wa_type const* cur, RTE_srch_wa_type const* other) {
  return !other->in_cur_map && cur->jumps_released && !other->jumps_released && !OpenEmpty(other);
}

// Which direction hands over before expanding: the rules of the direction choice.
bool HandOver(RTE_wa_type const* wa, RTE_srch_wa_type const* cur, RTE_srch_wa_type const* other) {
  if (cur->in_cur_map) {
    if (!other->in_cur_map && !other->jumps_released && !OpenEmpty(other)) return true;
  } else if (JumpRule(cur, other)) {
    return true;
  }
  return LevelRule(cur, other) || CostRule(wa, cur, other);
}

// An entry leaves its parent's child list and its block goes back to the heap.
void DropEntry(RTE_wa_type* wa, RTE_srch_wa_type* srch, RTE_olist_entry_tag* e) {
  if (e->parent != nullptr) rte_search_lists::UnlinkChild(e->parent, e);
  --srch->olist_cnt;
  mdb_blk_heap_free(&wa->heap, e);
}

// The closed list of a node in a set of lists.
RTE_closed_list_trp* ListOf(RTE_srch_wa_type const* srch, RTE_closed_list_trp* lists, uint32_t node_id) {
  return &lists[node_id & srch->clist_mask];
}

// Flattens a tree into a chain along the right links (rotations only, every entry visited a
// bounded number of times) and marks each entry as going: its tree parent points at itself.
RTE_clist_entry_tag* ReleaseChain(RTE_clist_entry_tag* root) {
  RTE_clist_entry_tag* head = nullptr;
  RTE_clist_entry_tag** link = &head;
  for (RTE_clist_entry_tag* rest = root; rest != nullptr;) {
    if (RTE_clist_entry_tag* const l = rest->tleft) {
      rest->tleft = l->tright;
      l->tright = rest;
      rest = l;
    } else {
      rest->tparent = rest;
      *link = rest;
      link = &rest->tright;
      rest = rest->tright;
    }
  }
  return head;
}

// Whether an entry is marked as going by ReleaseChain.
bool ReleaseGoing(RTE_clist_entry_tag const* e) { return e->tparent == e; }

// The loop, up to the finish.
unsigned Loop(RTE_wa_type* wa) {
  MDB_rte_cfg_type const* cfg = wa->cfg;
  RTE_srch_wa_type* cur = &wa->fwd;
  RTE_srch_wa_type* other = &wa->rev;
  uint8_t turns = 0;
  bool handover = false;
  bool retried = false;
  uint32_t max_extra = cfg->post_solution_expansions;
  if (wa->long_tail) max_extra = (max_extra << 1) & 0xFFFF;
  uint32_t const heap_low = static_cast<uint32_t>((100u - cfg->heap_low_pct) * wa->heap.blk_cnt / 100u);
  uint8_t const progress_at_start = wa->progress;
  bool const progress_on = wa->progress_cb5 != nullptr || wa->progress_cb6 != nullptr;

  for (;;) {
    // Progress and cancel.
    if (progress_on) {
      wa->progress = Progress(wa, progress_at_start, max_extra);
      if (!Report(wa, wa->progress)) return 1;
    }
    // Direction choice.
    if (handover) {
      turns = cfg->front_switch_interval;
      handover = false;
    }
    ++turns;
    bool const stay =
        cur->in_cur_map ? turns < cfg->front_switch_interval / 2 + 1 : turns < cfg->front_switch_interval;
    if (!stay) {
      RTE_srch_wa_type* const t = cur;
      cur = other;
      other = t;
      turns = 0;
    }
    if (HandOver(wa, cur, other)) {
      handover = true;
      continue;
    }
    // An empty open list.
    if (OpenEmpty(cur)) {
      if (HasUnreleasedJumps(cur)) {
        if (unsigned const e = rte_add_bmap_jumps_to_open_list(wa, cur)) return e;
        continue;
      }
      if (HasUnreleasedJumps(other)) {
        if (unsigned const e = rte_add_bmap_jumps_to_open_list(wa, other)) return e;
        handover = true;
        continue;
      }
      if (wa->sol_cnt != 0 || (wa->ppd_ok && wa->best.total != 0)) {
        if (OpenEmpty(other)) return 0;
        handover = true;
        continue;
      }
      if (OpenEmpty(other)) return MDB_NONE;
      if (other->top_lvl < cur->top_lvl) {
        handover = true;
        continue;
      }
      if (wa->stop_map >= 0 && wa->maps.map_cnt != 1 && (cur->jumps_released || cur->jump_cnt != 0)) continue;
      if (retried) return MDB_NONE;
      retried = true;
      handover = true;
      continue;
    }
    // The meeting test.
    RTE_olist_entry_tag* const root = cur->olist.root;
    uint32_t const sol_before = wa->sol_cnt;
    if (rte_clist_find_first_node(wa, other, root->node_id) != nullptr) {
      Check(wa, __LINE__);
      if (unsigned const e = rte_eval_solution(wa, root, cur == &wa->fwd ? 1 : 0)) return e;
      Check(wa, __LINE__);
    }
    // Closing or expanding.
    unsigned step = 0;
    if (wa->sol_cnt > sol_before) {
      rte_set_entry_state(root, RTE_STATE_SOLUTION);
      Check(wa, __LINE__);
      step = rte_clist_close_root(wa, cur, root);
      Check(wa, __LINE__);
    } else if (wa->stop_map_hit && wa->stop_map >= 0 &&
               static_cast<int16_t>(root->node_id >> cfg->node_index_bits) == wa->stop_map) {
      rte_set_entry_state(root, RTE_STATE_CLOSED);
      Check(wa, __LINE__);
      step = rte_clist_close_root(wa, cur, root);
      Check(wa, __LINE__);
    } else {
      step = rte_olist_expand_root(wa, cur);
      if (step == 0 && HasUnreleasedJumps(cur)) {
        ++cur->expand_cnt;
        bool const release = (wa->progress >= cfg->jump_rel_pct1 &&
                              (cur->expand_cnt >= cfg->jump_rel_expand || cur->stall_cnt >= cfg->jump_rel_stall)) ||
                             wa->progress >= cfg->jump_rel_pct2 || wa->sol_cnt != 0 ||
                             wa->heap.free_cnt < heap_low || cur->top_lvl >= 3;
        if (release) step = rte_add_bmap_jumps_to_open_list(wa, cur);
      }
    }
    if (step != 0) {
      if (step == MDB_NO_ROOM && wa->sol_cnt != 0) return 0;
      return step;
    }
    // After a solution.
    if (wa->sol_cnt != 0) {
      bool const cur_done = OpenEmpty(cur) || wa->best.total <= RootPriority(cur);
      bool const other_done = OpenEmpty(other) || wa->best.total <= RootPriority(other);
      if ((cur_done && other_done) || wa->sol_cnt >= cfg->max_solutions) return 0;
      if (wa->extra_iter < max_extra) {
        ++wa->extra_iter;
      } else if (!wa->stop_map_hit) {
        return 0;
      }
    }
  }
}

}  // namespace rte_search_loop

unsigned rte_add_bmap_jumps_to_open_list(RTE_wa_type* wa, RTE_srch_wa_type* srch) {
  srch->jumps_released = 1;
  unsigned result = 0;
  for (unsigned i = 0; i < srch->jump_cnt && result == 0; ++i) {
    RTE_olist_entry_tag* const e = srch->jump_buf[i];
    srch->jump_buf[i] = nullptr;
    if (e == nullptr) continue;
    if (e->parent != nullptr) rte_search_lists::UnlinkChild(e->parent, e);
    RTE_olist_entry_tag* const kept = RTE_olist_add_entry(wa, srch, e);
    if (kept == e) {
      if (wa->progress_cb != nullptr && !wa->cfg->no_entry_progress) result = wa->progress_cb(wa, 0, e, e->heur);
    } else {
      if (e->parent != nullptr) {
        rte_update_parent_child_cnt(wa, srch, e);
        rte_search_lists::UnlinkChild(e->parent, e);
      }
      --srch->olist_cnt;
      mdb_blk_heap_free(&wa->heap, e);
    }
  }
  srch->jump_cnt = 0;
  return result;
}

void release_olist_entries(RTE_wa_type* wa, RTE_srch_wa_type* srch) {
  while (RTE_olist_entry_tag* root = RTE_open_list_search_least(&srch->olist)) {
    RTE_open_list_remove(&srch->olist, root);
    rte_search_loop::DropEntry(wa, srch, root);
  }
  for (unsigned i = 0; i < srch->jump_cnt; ++i) {
    if (srch->jump_buf[i] != nullptr) rte_search_loop::DropEntry(wa, srch, srch->jump_buf[i]);
    srch->jump_buf[i] = nullptr;
  }
  srch->jump_cnt = 0;
}

void release_clist_entries(RTE_wa_type* wa, RTE_srch_wa_type* srch) {
  using rte_search_loop::ListOf;
  using namespace rte_search_lists;
  bool const fwd = srch == &wa->fwd;
  uint32_t const count = srch->clist_mask + 1;
  RTE_closed_list_trp* const keep = wa->tmp_clists;
  for (uint32_t i = 0; i < count; ++i) {
    keep[i].owner = wa;
    RTE_closed_list_init(&keep[i]);
  }
  // This direction's half of the best solution moves into the scratch lists.
  bool reached_anchor = false;
  RTE_clist_entry_tag* top = nullptr;  // the last entry of the path kept
  if (wa->sol_cnt != 0) {
    RTE_seg_id_type const key{wa->best.meet_node, fwd ? wa->best.fwd_from : wa->best.rev_from,
                              fwd ? wa->best.fwd_link : wa->best.rev_link};
    RTE_clist_entry_tag* e = RTE_clist_find_seg(wa, srch, &key);
    while (e != nullptr) {
      RTE_seg_id_type const k = rte_entry_key(e);
      RTE_closed_list_trp* const list = ListOf(srch, srch->clists, k.node_id);
      if (RTE_closed_list_search(list, &k, UTL_TRP_EQUAL) != e) break;
      RTE_closed_list_remove(list, e);
      RTE_closed_list_insert(ListOf(srch, keep, k.node_id), e);
      top = e;
      reached_anchor = rte_entry_state(e) == RTE_STATE_ANCHOR;
      // The meeting entry keeps its parent even when pruning cut above it: freed, the parent
      // would take the from-node out of the entry's key, and the gap searches and the path
      // walk look the meeting up by that key.
      if (srch->drop_unexpanded && (e->entry_flags & RTE_EF_CUT_ABOVE) && rte_compare_seg_id(k, key) != 0) break;
      e = static_cast<RTE_clist_entry_tag*>(e->parent);
    }
  }
  // Everything else goes, in three passes over the lists that read no key: every entry of them
  // is first marked as going (its tree parent pointing at itself, which no entry in a tree
  // has); then whatever stays (the kept entries, entries of no list here) drops its links to
  // the going entries; then the going entries are freed, list by list in each list's order.
  // The one kept entry whose parent goes is the top of the kept path: losing its parent changes
  // its key, so it leaves its scratch list before and goes back in after.
  // The going entries are read from the index by segment's arrays of each list's entries where
  // it holds them: each pass then asks for the entries a few steps ahead instead of waiting for
  // each in turn along the trees' links. Else each tree is flattened into a chain along its
  // right links and the passes follow the chains: the same entries in the same order.
  RTE_clist_order_type orders[256];
  bool indexed = count <= 256;
  for (uint32_t i = 0; indexed && i < count; ++i) indexed = rte_clist_index_order(wa, srch, i, &orders[i]);
  constexpr size_t kAhead = 8;
  if (indexed) {
    for (uint32_t i = 0; i < count; ++i) {
      RTE_clist_order_type const& order = orders[i];
      for (size_t j = 0; j < order.count; ++j) {
        if (j + kAhead < order.count) __builtin_prefetch(order[j + kAhead], 1);
        RTE_clist_entry_tag* const e = order[j];
        e->tparent = e;
      }
    }
  } else {
    for (uint32_t i = 0; i < count; ++i) srch->clists[i].root = rte_search_loop::ReleaseChain(srch->clists[i].root);
  }
  RTE_closed_list_trp* top_list = nullptr;
  if (top != nullptr && top->parent != nullptr &&
      rte_search_loop::ReleaseGoing(static_cast<RTE_clist_entry_tag const*>(top->parent))) {
    top_list = ListOf(srch, keep, top->node_id);
    RTE_closed_list_remove(top_list, top);
  }
  auto const drop_links = [](RTE_clist_entry_tag* e) {
    auto* const p = static_cast<RTE_clist_entry_tag*>(e->parent);
    if (p != nullptr && !rte_search_loop::ReleaseGoing(p)) UnlinkChild(p, e);
    for (RTE_list_entry_base_tag* c = e->first_child; c != nullptr;) {
      RTE_list_entry_base_tag* const next = c->next_sibling;
      if (!rte_search_loop::ReleaseGoing(static_cast<RTE_clist_entry_tag const*>(c))) {
        c->parent = nullptr;
        c->next_sibling = nullptr;
      }
      c = next;
    }
  };
  if (indexed) {
    for (uint32_t i = 0; i < count; ++i) {
      RTE_clist_order_type const& order = orders[i];
      for (size_t j = 0; j < order.count; ++j) {
        if (j + 2 * kAhead < order.count) __builtin_prefetch(order[j + 2 * kAhead]);
        if (j + kAhead < order.count) {
          RTE_clist_entry_tag const* const ahead = order[j + kAhead];
          __builtin_prefetch(ahead->parent);
          __builtin_prefetch(ahead->first_child);
        }
        drop_links(order[j]);
      }
    }
  } else {
    for (uint32_t i = 0; i < count; ++i)
      for (RTE_clist_entry_tag* e = srch->clists[i].root; e != nullptr; e = e->tright) drop_links(e);
  }
  if (top_list != nullptr) RTE_closed_list_insert(top_list, top);
  if (indexed) {
    for (uint32_t i = 0; i < count; ++i) {
      RTE_clist_order_type const& order = orders[i];
      for (size_t j = 0; j < order.count; ++j) {
        if (j + kAhead < order.count) {
          auto const* const ahead = reinterpret_cast<char const*>(order[j + kAhead]);
          __builtin_prefetch(ahead, 1);
          __builtin_prefetch(ahead + 64, 1);
        }
        rte_free_closed_entry(wa, order[j]);
      }
      srch->clists[i].root = nullptr;
    }
  } else {
    for (uint32_t i = 0; i < count; ++i) {
      for (RTE_clist_entry_tag* e = srch->clists[i].root; e != nullptr;) {
        RTE_clist_entry_tag* const next = e->tright;
        rte_free_closed_entry(wa, e);
        e = next;
      }
      srch->clists[i].root = nullptr;
    }
  }
  // The index, where it is armed, still holds the entries just freed.
  rte_clist_index_forget(wa, srch);
  // The kept entries go back.
  for (uint32_t i = 0; i < count; ++i)
    MDB_utl_assert_impl(RTE_closed_list_is_empty(&srch->clists[i]) != 0, rte_search_loop::kSource, __LINE__);
  for (uint32_t i = 0; i < count; ++i) {
    while (RTE_clist_entry_tag* e = keep[i].root) {
      RTE_closed_list_remove(&keep[i], e);
      unsigned n = rte_count_list_entry_children(e);
      if (n > 7) n = 7;
      rte_set_child_cnt(e, n);
      MDB_utl_assert_impl(n < 2, rte_search_loop::kSource, __LINE__);
      RTE_closed_list_insert(&srch->clists[i], e);
    }
  }
  if (reached_anchor && srch->drop_unexpanded) srch->drop_unexpanded = 0;
}

unsigned RTE_calc_route(RTE_wa_type* wa) {
  using namespace rte_search_loop;
  unsigned r = 0;
  // The index by node covers this loop's lists only, up to the end of the finish, which frees
  // their entries through it; the memory of the nodes' expansions covers this loop's
  // configuration. Both are dropped on every way out of them.
  struct Indexed_t {
    explicit Indexed_t(RTE_wa_type* w) : wa(w) { rte_node_index_begin(w); }
    ~Indexed_t() { rte_node_index_end(wa); }
    RTE_wa_type* wa;
  } const indexed(wa);
  {
    struct Memo_t {
      explicit Memo_t(RTE_wa_type* w) : wa(w) {
        rte_node_memo_begin(w);
        rte_expansion_choose(w);
      }
      ~Memo_t() {
        wa->exp_idle = 0;
        rte_node_memo_end(wa);
      }
      RTE_wa_type* wa;
    } const memo(wa);
    r = Loop(wa);
  }
  if (r != 0) return r;
  Check(wa, __LINE__);
  release_olist_entries(wa, &wa->fwd);
  release_olist_entries(wa, &wa->rev);
  // The lists are in flux while they are reduced: the check after each freed slot is held
  // back until both are done.
  uint8_t const validate = wa->validate_lists;
  wa->validate_lists = 0;
  {
    // The frees of both directions' entries go through the finish's bit table of blocks with a
    // free slot, and the free-slot tree is made again from it before anything reads it.
    struct Batched_t {
      explicit Batched_t(RTE_wa_type* w) : wa(w) { rte_free_slots_batch_begin(w); }
      ~Batched_t() { rte_free_slots_batch_end(wa); }
      RTE_wa_type* wa;
    } const batched(wa);
    release_clist_entries(wa, &wa->fwd);
    release_clist_entries(wa, &wa->rev);
  }
  rte_node_index_end(wa);
  wa->validate_lists = validate;
  while (!RTE_free_entry_is_empty(&wa->free_slots)) {
    if (rte_clist_defrag_block(wa) != 0) break;
  }
  // A block whose live entry found no other slot keeps its record (it lives in the block's
  // free slot): forgotten, the next free of that entry would make a record that takes the old
  // one for a live entry, and a later defragmentation would move that stale record as one.
  wa->free_slots.heap = &wa->heap;
  Check(wa, __LINE__);
  return 0;
}
