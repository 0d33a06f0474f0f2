#include "RTE_clist.h"

#include <cstring>

#include "MDB_Frame.h"
#include "MDB_NodeAdjacency.h"
#include "MDB_RouteConfig.h"
#include "RTE_DetourAvoidance.h"
#include "RTE_EntryMemory.h"
#include "RTE_SearchLists.h"
#include "RTE_WorkArea.h"
#include "RTE_util.h"

namespace rte_clist {

// Trace events of closing: 9 closed, 10 before 9 when it loses to an existing closed entry, 11
// before 9 when it replaces one. The hook's answer; 0 without a hook.
int CloseTrace(RTE_wa_type* wa, int event, void const* data, uint32_t len) {
  if (wa->trace.on != 0 && wa->trace.on2 != 0 && wa->trace.fn != nullptr) return wa->trace.fn(event, data, len);
  return 0;
}

RTE_srch_wa_type* Dir(RTE_wa_type* wa, bool fwd) { return fwd ? &wa->fwd : &wa->rev; }

// The map slot of a node: the bits above the configured node index bits.
uint32_t MapOf(RTE_wa_type const* wa, uint32_t node_id) {
  unsigned const bits = wa->cfg != nullptr ? wa->cfg->node_index_bits : 0;
  return bits == 0 || bits >= 32 ? 0 : node_id >> bits;
}

// An open entry leaves the open list and the heap.
void DropOpen(RTE_wa_type* wa, RTE_srch_wa_type* srch, RTE_olist_entry_tag* e) {
  RTE_open_list_remove(&srch->olist, e);
  --srch->olist_cnt;
  mdb_blk_heap_free(&wa->heap, e);
}

}  // namespace rte_clist

unsigned rte_clist_close_root(RTE_wa_type* wa, RTE_srch_wa_type* srch, RTE_olist_entry_tag* entry) {
  using namespace rte_clist;
  using namespace rte_search_lists;
  RTE_list_entry_base_tag* const parent = entry->parent;
  if (parent != nullptr) UnlinkChild(parent, entry);
  RTE_list_entry_base_tag head;
  std::memcpy(static_cast<void*>(&head), static_cast<RTE_list_entry_base_tag const*>(entry), sizeof head);
  head.next_sibling = nullptr;
  uint32_t const heur = entry->heur;
  DropOpen(wa, srch, entry);
  bool const dropped =
      rte_entry_state(&head) == RTE_STATE_CLOSED && head.first_child == nullptr && srch->drop_unexpanded != 0;
  if (dropped) {
    rte_update_parent_child_cnt(wa, srch, &head);
  } else {
    RTE_clist_entry_tag* const slot = rte_alloc_closed_entry(wa);
    if (slot == nullptr) return 2;
    std::memcpy(static_cast<void*>(slot), &head, sizeof head);
    slot->tleft = slot->tright = slot->tparent = nullptr;
    if (rte_entry_state(slot) == RTE_STATE_OPEN) rte_set_entry_state(slot, RTE_STATE_CLOSED);
    if (parent != nullptr && MapOf(wa, parent->node_id) != MapOf(wa, slot->node_id)) slot->link_id = RTE_NO_LINK;
    for (RTE_list_entry_base_tag* c = slot->first_child; c != nullptr; c = c->next_sibling) c->parent = slot;
    RTE_clist_entry_tag* const present = rte_clist_add_entry(wa, srch, slot);
    // Events 10 and 11 carry a 4-byte zero, event 9 the closed entry whole.
    uint32_t const zero = 0;
    if (present == slot) {
      if (parent != nullptr) LinkChild(parent, slot);
      CloseTrace(wa, 9, slot, sizeof *slot);
    } else if (present->cost > slot->cost) {
      if (parent != nullptr) LinkChild(parent, slot);
      rte_replace_closed_entry(wa, srch, present, slot);
      if (CloseTrace(wa, 11, &zero, sizeof zero) == 0) CloseTrace(wa, 9, slot, sizeof *slot);
    } else {
      // The segment is closed already at no higher cost: this path and what it opened go.
      if (CloseTrace(wa, 10, &zero, sizeof zero) == 0) CloseTrace(wa, 9, present, sizeof *present);
      for (RTE_list_entry_base_tag* c = slot->first_child; c != nullptr;) {
        RTE_list_entry_base_tag* const next = c->next_sibling;
        DropOpen(wa, srch, static_cast<RTE_olist_entry_tag*>(c));
        c = next;
      }
      slot->first_child = nullptr;
      rte_update_parent_child_cnt(wa, srch, slot);
      rte_free_closed_entry(wa, slot);
    }
  }
  if (wa->progress_cb != nullptr && (wa->cfg == nullptr || wa->cfg->no_entry_progress == 0)) {
    if (unsigned const r = wa->progress_cb(wa, 1, &head, heur)) return r;
  }
  if (wa->stats != nullptr) ++wa->stats->closed_cnt;
  return 0;
}

void rte_replace_closed_entry(RTE_wa_type* wa, RTE_srch_wa_type* srch, RTE_clist_entry_tag* old,
                              RTE_clist_entry_tag* repl) {
  using namespace rte_search_lists;
  uint32_t const cost_diff = old->cost - repl->cost;
  uint32_t const aux_diff = static_cast<uint32_t>(old->aux_cnt) - repl->aux_cnt;
  bool const fwd = srch == &wa->fwd;
  rte_clist_remove_entry(wa, srch, old);
  if (old->parent != nullptr) {
    UnlinkChild(old->parent, old);
    rte_update_parent_child_cnt(wa, srch, old);
  }
  if (rte_entry_state(old) == RTE_STATE_SOLUTION) propagate_solution_cost(wa, fwd, repl, cost_diff);
  // The saving reaches old's descendants only: what `repl` opened itself was costed from its
  // own, lower cost already.
  propagate_cost(wa, fwd, old, repl, cost_diff, aux_diff);
  for (RTE_list_entry_base_tag* c = old->first_child; c != nullptr;) {
    RTE_list_entry_base_tag* const next = c->next_sibling;
    c->parent = repl;
    LinkChild(repl, c);
    c = next;
  }
  old->first_child = nullptr;
  unsigned const n = rte_count_list_entry_children(repl);
  rte_set_child_cnt(repl, n > 7 ? 7 : n);
  rte_clist_add_entry(wa, srch, repl);
  // Freeing the slot checks the lists, now whole again; while the saving was pushed down (and
  // solutions below were evaluated again) the replaced entry was out of its list but still its
  // children's parent.
  rte_free_closed_entry(wa, old);
}

void propagate_cost(RTE_wa_type* wa, bool fwd, RTE_list_entry_base_tag* old, RTE_list_entry_base_tag*,
                    uint32_t cost_diff, uint32_t aux_diff) {
  using namespace rte_clist;
  RTE_srch_wa_type* const srch = Dir(wa, fwd);
  // Depth first, pre-order, over the tree below old, climbing back by the parent links.
  RTE_list_entry_base_tag* e = old->first_child;
  while (e != nullptr) {
    e->cost -= cost_diff;
    e->aux_cnt = static_cast<uint8_t>(e->aux_cnt - aux_diff);
    unsigned const state = rte_entry_state(e);
    if (state == RTE_STATE_OPEN) {
      RTE_open_list_propagate(&srch->olist, static_cast<RTE_olist_entry_tag*>(e));
    } else if (state == RTE_STATE_SOLUTION) {
      propagate_solution_cost(wa, fwd, e, cost_diff);
    }
    if (e->first_child != nullptr && state != RTE_STATE_OPEN) {
      e = e->first_child;
      continue;
    }
    while (e != old && e->next_sibling == nullptr) e = e->parent;
    e = e == old ? nullptr : e->next_sibling;
  }
}

void propagate_solution_cost(RTE_wa_type* wa, bool fwd, RTE_list_entry_base_tag* entry, uint32_t cost_diff) {
  using namespace rte_clist;
  // A meeting at a node without a link: the best solution met there costs less by as much.
  if (entry->link_id == RTE_NO_LINK) {
    if (wa->sol_cnt != 0 && wa->best.meet_node == entry->node_id) wa->best.total -= cost_diff;
    return;
  }
  if (wa->eval_solution == nullptr) return;
  RTE_olist_entry_tag* const temp = convert_clist_to_olist(wa, fwd, entry);
  if (temp == nullptr) return;
  uint32_t const before = wa->sol_cnt;
  --wa->sol_cnt;
  uint8_t saved[sizeof wa->adj_scratch];
  std::memcpy(saved, wa->adj_scratch, sizeof saved);
  unsigned const r = wa->eval_solution(wa, temp, fwd ? 1 : 0);
  std::memcpy(wa->adj_scratch, saved, sizeof saved);
  RTE_srch_wa_type* const srch = Dir(wa, fwd);
  rte_set_entry_state(entry, r != 0 || wa->sol_cnt == before ? RTE_STATE_SOLUTION : RTE_STATE_CLOSED);
  rte_free_olist_entry(wa, srch, temp);
  // A closed entry that changed state finds its new place in its list.
  auto* const closed = static_cast<RTE_clist_entry_tag*>(entry);
  if (closed->tparent != nullptr || srch->clists[entry->node_id & srch->clist_mask].root == closed) {
    RTE_closed_list_propagate(&srch->clists[entry->node_id & srch->clist_mask], closed);
  }
}

RTE_clist_entry_tag* rte_clist_mark_solution(RTE_wa_type* wa, RTE_srch_wa_type* srch, RTE_clist_entry_tag* entry) {
  rte_clist_remove_entry(wa, srch, entry);
  rte_set_entry_state(entry, RTE_STATE_SOLUTION);
  return rte_clist_add_entry(wa, srch, entry);
}

RTE_olist_entry_tag* convert_clist_to_olist(RTE_wa_type* wa, bool fwd, RTE_list_entry_base_tag const* entry) {
  using namespace rte_clist;
  RTE_srch_wa_type* const srch = Dir(wa, fwd);
  // Only a free block: reclaiming memory here would move or free closed entries that the cost
  // repair calling this still holds, in the middle of its change to the lists.
  RTE_olist_entry_tag* const o = rte_alloc_olist_entry_no_reclaim(wa, srch);
  if (o == nullptr) return nullptr;
  std::memcpy(static_cast<void*>(o), entry, sizeof(RTE_list_entry_base_tag));
  MDB_adj_node_info_type adj;
  if (entry->parent == nullptr || wa->node_adjacency == nullptr ||
      wa->node_adjacency(wa, entry->parent->node_id, entry->node_id, entry->link_id, &adj) != 0) {
    rte_free_olist_entry(wa, srch, o);
    return nullptr;
  }
  uint32_t const flags = adj.adj_flags;
  uint32_t const attr_word = adj.adj_attr_lo | uint32_t{adj.adj_class} << 8;
  uint32_t const cls_a = (flags >> 11) & 7, cls_b = (flags >> 28) & 7;
  uint32_t const link_type = (attr_word >> 10) & 0x1F;
  o->attr = (cls_a > cls_b ? cls_a : cls_b) | (fwd ? 1u << 3 : 0u) | ((flags >> 14) & 7) << 5 |
            ((flags >> 2) & 1) << 8 | ((attr_word >> 5) & 1) << 11 | (attr_word & 7) << 12 |
            ((attr_word >> 3) & 1) << 15 | (link_type == 8 ? 1u << 16 : 0u) |
            (RTE_is_adj_avoid_detour(wa, &adj) ? RTE_ATTR_MAIN_ROAD : 0u);
  o->entry_flags = static_cast<uint16_t>((o->entry_flags & ~RTE_EF_REV_DIR) | (fwd ? 0 : RTE_EF_REV_DIR));
  uint8_t const in = get_in_bearing(wa, entry);
  uint8_t const turn = static_cast<uint8_t>(adj.heading - in);
  o->turn_angle = fwd ? turn : static_cast<uint8_t>(-turn);
  return o;
}

uint8_t get_in_bearing(RTE_wa_type* wa, RTE_list_entry_base_tag const* entry) {
  using namespace rte_clist;
  RTE_list_entry_base_tag const* p = entry->parent;
  // A parent in another map stands for the same place there: look past it.
  if (p != nullptr && MapOf(wa, p->node_id) != MapOf(wa, entry->node_id)) p = p->parent;
  if (p == nullptr || p->parent == nullptr || wa->node_adjacency == nullptr) return 0;
  MDB_adj_node_info_type adj;
  if (wa->node_adjacency(wa, p->parent->node_id, p->node_id, p->link_id, &adj) != 0) return 0;
  return adj.heading;
}
