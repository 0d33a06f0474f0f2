/*
 * Read-only consistency checks over the treaps that hold closed entries, hashed by node id.
 * Control runs from both directions to each list's root, then through a walk of that tree which
 * tests one entry at a time. The first failed test ends everything with false. Each entry is
 * tested against its route parent, its route children and its neighbours in the tree.
 */
#include "RTE_ListValidation.h"

#include "RTE_SearchLists.h"
#include "RTE_WorkArea.h"

namespace rte_list_validation {

bool InChildList(RTE_list_entry_base_tag const* parent, RTE_list_entry_base_tag const* child) {
  for (RTE_list_entry_base_tag const* c = parent->first_child; c != nullptr; c = c->next_sibling) {
    if (c == child) return true;
  }
  return false;
}

// The checks of one entry of list `index` of `lists`.
bool CheckEntry(RTE_srch_wa_type const* srch, RTE_closed_list_trp const* lists, RTE_clist_entry_tag const* e,
                uint32_t index) {
  // With a mask of 7, node id 13 belongs in list 5 (13 & 7).
  if ((e->node_id & srch->clist_mask) != index) return false;
  RTE_list_entry_base_tag const* parent = e->parent;
  // An open parent is not looked up in the closed lists; for other states the lookup must return
  // this very entry, not just one with an equal key.
  if (parent != nullptr && rte_entry_state(parent) != RTE_STATE_OPEN) {
    RTE_seg_id_type const key = rte_entry_key(parent);
    if (RTE_closed_list_search(&lists[key.node_id & srch->clist_mask], &key, UTL_TRP_EQUAL) != parent) return false;
  }
  unsigned n = 0;
  for (RTE_list_entry_base_tag const* c = e->first_child; c != nullptr; c = c->next_sibling) {
    if (c->parent != e) return false;
    ++n;
  }
  // The stored count saturates: 6 children store 6, while 7 or 9 both store 7.
  if (rte_child_cnt(e) != (n <= 6 ? n : 7u)) return false;
  if (parent != nullptr && !InChildList(parent, e)) return false;
  RTE_seg_id_type const key = rte_entry_key(e);
  uint32_t const priority = rte_clist_priority(e);
  if (e->tleft != nullptr) {
    // Keys are strictly ordered, so an equal key in a child fails; equal priorities pass, with the
    // smallest at the root.
    if (rte_compare_seg_id(rte_entry_key(e->tleft), key) >= 0) return false;
    if (rte_clist_priority(e->tleft) < priority) return false;
  }
  if (e->tright != nullptr) {
    if (rte_compare_seg_id(rte_entry_key(e->tright), key) <= 0) return false;
    if (rte_clist_priority(e->tright) < priority) return false;
  }
  if (e->tparent != nullptr && rte_clist_priority(e->tparent) > priority) return false;
  return true;
}

}  // namespace rte_list_validation

bool validate_clist_entry_and_children(RTE_wa_type*, RTE_srch_wa_type* srch, RTE_clist_entry_tag* entry,
                                       uint32_t index, bool alt) {
  RTE_closed_list_trp const* lists = alt ? srch->alt_clists : srch->clists;
  if (entry == nullptr) return true;
  // Pre-order over the subtree, left before right, climbing by the tree-parent links (which
  // must agree with the child links) rather than by recursion: treaps with many equal
  // priorities can grow deep.
  RTE_clist_entry_tag const* e = entry;
  for (;;) {
    if (!rte_list_validation::CheckEntry(srch, lists, e, index)) return false;
    if (e->tleft != nullptr) {
      if (e->tleft->tparent != e) return false;
      e = e->tleft;
      continue;
    }
    if (e->tright != nullptr) {
      if (e->tright->tparent != e) return false;
      e = e->tright;
      continue;
    }
    for (;;) {
      // Tested before climbing, so the walk stays inside the subtree even when entry has a tree
      // parent of its own.
      if (e == entry) return true;
      RTE_clist_entry_tag const* p = e->tparent;
      // Coming up from a right child fails this test, so the climb goes on.
      if (p->tleft == e && p->tright != nullptr) {
        if (p->tright->tparent != p) return false;
        e = p->tright;
        break;
      }
      e = p;
    }
  }
}

bool rte_validate_clist_for_srch_wa(RTE_wa_type* wa, RTE_srch_wa_type* srch, bool alt) {
  RTE_closed_list_trp* lists = alt ? srch->alt_clists : srch->clists;
  if (lists == nullptr) return true;
  // The mask is itself the last index, hence the inclusive bound.
  for (uint32_t i = 0; i <= srch->clist_mask; ++i) {
    RTE_clist_entry_tag* root = lists[i].root;
    if (root == nullptr) continue;
    if (root->tparent != nullptr) return false;
    if (!validate_clist_entry_and_children(wa, srch, root, i, alt)) return false;
  }
  return true;
}

bool rte_validate_clists(RTE_wa_type* wa, bool alt) {
  return rte_validate_clist_for_srch_wa(wa, &wa->fwd, alt) && rte_validate_clist_for_srch_wa(wa, &wa->rev, alt);
}
