// A route search work area over a test buffer: the entry heap of 144-byte blocks, both
// directions with 2^bits closed lists each, their reference-route lists and the scratch lists.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "MDB_Frame.h"
#include "RTE_EntryMemory.h"
#include "RTE_ListValidation.h"
#include "RTE_SearchLists.h"
#include "RTE_WorkArea.h"

namespace unt_search_fixture {

struct Search_t {
  explicit Search_t(uint32_t blocks, unsigned bits = 6) {
    uint32_t const lists = 1u << bits;
    heads.assign(5 * lists, RTE_closed_list_trp{});
    // The heap's own bitmap takes the first block(s); add room for it.
    size_t const bytes = static_cast<size_t>(blocks + 2) * RTE_HEAP_BLK_SIZE;
    memory.reset(new uint64_t[bytes / 8]);
    wa = std::make_unique<RTE_wa_type>();
    mdb_create_blk_heap(&wa->heap, memory.get(), static_cast<uint32_t>(bytes), RTE_HEAP_BLK_SIZE);
    // Exactly `blocks` blocks free.
    while (wa->heap.free_cnt > blocks) spare.push_back(mdb_blk_heap_alloc(&wa->heap));
    wa->free_slots.heap = &wa->heap;
    wa->olist_entry_size = sizeof(RTE_olist_entry_tag);
    wa->clist_entry_size = sizeof(RTE_clist_entry_tag);
    wa->clist_per_blk = 2;
    RTE_srch_wa_type* dirs[2] = {&wa->fwd, &wa->rev};
    for (int d = 0; d < 2; ++d) {
      dirs[d]->clists = &heads[(2 * d) * lists];
      dirs[d]->alt_clists = &heads[(2 * d + 1) * lists];
      dirs[d]->clist_mask = lists - 1;
    }
    wa->tmp_clists = &heads[4 * lists];
    for (auto& h : heads) h.owner = wa.get();
    wa->prune_dir = 1;
    wa->stats = &stats;
  }

  RTE_wa_type* operator->() { return wa.get(); }

  // A closed entry in the forward direction's lists, linked below its parent.
  RTE_clist_entry_tag* Closed(uint32_t node, RTE_list_entry_base_tag* parent, uint32_t link,
                              unsigned state = RTE_STATE_CLOSED, RTE_srch_wa_type* srch = nullptr) {
    if (srch == nullptr) srch = &wa->fwd;
    RTE_clist_entry_tag* e = rte_alloc_closed_entry(wa.get());
    if (e == nullptr) return nullptr;
    e->node_id = node;
    e->link_id = link;
    e->parent = parent;
    rte_set_entry_state(e, state);
    if (parent != nullptr) AddChild(srch, parent, e);
    rte_clist_add_entry(wa.get(), srch, e);
    return e;
  }

  // An open entry added with duplicate elimination; the parent's count rises when it stays.
  RTE_olist_entry_tag* Open(uint32_t node, RTE_list_entry_base_tag* parent, uint32_t link, uint32_t cost,
                            uint32_t heur = 0, RTE_srch_wa_type* srch = nullptr, uint32_t attr = 0) {
    if (srch == nullptr) srch = &wa->fwd;
    RTE_olist_entry_tag* e = rte_alloc_olist_entry(wa.get(), srch);
    if (e == nullptr) return nullptr;
    e->node_id = node;
    e->link_id = link;
    e->parent = parent;
    e->cost = cost;
    e->heur = heur;
    e->attr = attr;
    RTE_olist_entry_tag* kept = RTE_olist_add_entry(wa.get(), srch, e);
    if (kept != e) {
      rte_free_olist_entry(wa.get(), srch, e);
      return kept;
    }
    if (parent != nullptr) Counted(srch, parent);
    return e;
  }

  // The caller's share of linking a child: the count rises and the parent finds its place.
  static void Counted(RTE_srch_wa_type* srch, RTE_list_entry_base_tag* parent) {
    rte_incr_child_cnt(parent);
    if (rte_entry_state(parent) != RTE_STATE_OPEN) {
      RTE_closed_list_propagate(&srch->clists[parent->node_id & srch->clist_mask],
                                static_cast<RTE_clist_entry_tag*>(parent));
    }
  }

  static void AddChild(RTE_srch_wa_type* srch, RTE_list_entry_base_tag* parent, RTE_list_entry_base_tag* child) {
    rte_search_lists::LinkChild(parent, child);
    Counted(srch, parent);
  }

  std::vector<RTE_closed_list_trp> heads;
  std::unique_ptr<uint64_t[]> memory;
  std::unique_ptr<RTE_wa_type> wa;
  std::vector<void*> spare;
  MDB_rte_stats_type stats{};
};

// Keys of a tree in order.
inline std::vector<uint64_t> OpenKeys(RTE_open_list_trp* tree) {
  std::vector<uint64_t> keys;
  RTE_open_list_iter it;
  RTE_open_list_init_iter(&it, tree);
  for (RTE_olist_entry_tag* e = RTE_open_list_start_iter_least(&it); e != nullptr; e = RTE_open_list_incr_iter(&it)) {
    RTE_seg_id_type const k = rte_entry_key(e);
    keys.push_back((uint64_t{k.node_id} << 40) ^ (uint64_t{k.from_node_id} << 24) ^ k.link_id);
  }
  return keys;
}

}  // namespace unt_search_fixture
