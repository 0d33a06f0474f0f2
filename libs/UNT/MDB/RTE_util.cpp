#include "RTE_util.h"

#include <algorithm>
#include <memory>

#include "MDB_Frame.h"
#include "MDB_HostPort.h"
#include "MDB_NodeAccess.h"
#include "RTE_SearchLists.h"

uint8_t const RTE_speed_base_mph[8] = {0, 5, 20, 30, 40, 55, 65, 80};
uint8_t const RTE_speed_base_kph[8] = {0, 10, 30, 50, 70, 90, 100, 130};

namespace rte_util {

uintptr_t Key(mdb_blk_heap_wa_type const* heap, RTE_free_entry_t const* rec) {
  return static_cast<uintptr_t>(reinterpret_cast<uint8_t const*>(rec) - heap->mem) / heap->blk_sz;
}

// The greater child becomes the subtree's root.
RTE_free_entry_t* RotateLess(RTE_free_entry_t* n) {
  RTE_free_entry_t* r = n->greater;
  n->greater = r->less;
  r->less = n;
  int32_t const nb = n->balance;
  int32_t const rb = r->balance;
  n->balance = nb - 1 - std::max(rb, 0);
  r->balance = rb - 1 + std::min(n->balance, 0);
  return r;
}

// The less child becomes the subtree's root.
RTE_free_entry_t* RotateGreater(RTE_free_entry_t* n) {
  RTE_free_entry_t* l = n->less;
  n->less = l->greater;
  l->greater = n;
  int32_t const nb = n->balance;
  int32_t const lb = l->balance;
  n->balance = nb + 1 - std::min(lb, 0);
  l->balance = lb + 1 + std::max(n->balance, 0);
  return l;
}

RTE_free_entry_t* Insert(RTE_free_entry_t** link, RTE_free_entry_t* rec, uintptr_t key,
                         mdb_blk_heap_wa_type const* heap, bool* grew) {
  RTE_free_entry_t* n = *link;
  if (n == nullptr) {
    *link = rec;
    *grew = true;
    return rec;
  }
  uintptr_t const k = Key(heap, n);
  if (key == k) {
    *grew = false;
    return n;
  }
  RTE_free_entry_t* result;
  if (key < k) {
    result = Insert(&n->less, rec, key, heap, grew);
    if (*grew) --n->balance;
  } else {
    result = Insert(&n->greater, rec, key, heap, grew);
    if (*grew) ++n->balance;
  }
  if (*grew) {
    if (n->balance == 0) {
      *grew = false;
    } else if (n->balance == 2 || n->balance == -2) {
      *link = RTE_free_entry_balance(n);
      *grew = false;
    }
  }
  return result;
}

// The subtree at *link lost height on one side and n->balance already says so.
void AfterShrink(RTE_free_entry_t** link, RTE_free_entry_t* n, bool* shrunk) {
  if (n->balance == 0) {
    *shrunk = true;
  } else if (n->balance == 1 || n->balance == -1) {
    *shrunk = false;
  } else {
    int32_t const heavy = (n->balance > 0 ? n->greater : n->less)->balance;
    *link = RTE_free_entry_balance(n);
    *shrunk = heavy != 0;
  }
}

RTE_free_entry_t* RemoveLeast(RTE_free_entry_t** link, bool* shrunk) {
  RTE_free_entry_t* n = *link;
  if (n->less == nullptr) {
    *link = n->greater;
    *shrunk = true;
    return n;
  }
  RTE_free_entry_t* least = RemoveLeast(&n->less, shrunk);
  if (*shrunk) {
    ++n->balance;
    AfterShrink(link, n, shrunk);
  }
  return least;
}

RTE_free_entry_t* Remove(RTE_free_entry_t** link, uintptr_t key, mdb_blk_heap_wa_type const* heap, bool* shrunk) {
  RTE_free_entry_t* n = *link;
  if (n == nullptr) {
    *shrunk = false;
    return nullptr;
  }
  uintptr_t const k = Key(heap, n);
  RTE_free_entry_t* result;
  if (key < k) {
    result = Remove(&n->less, key, heap, shrunk);
    if (*shrunk) {
      ++n->balance;
      AfterShrink(link, n, shrunk);
    }
  } else if (key > k) {
    result = Remove(&n->greater, key, heap, shrunk);
    if (*shrunk) {
      --n->balance;
      AfterShrink(link, n, shrunk);
    }
  } else {
    result = n;
    if (n->less == nullptr) {
      *link = n->greater;
      *shrunk = true;
    } else if (n->greater == nullptr) {
      *link = n->less;
      *shrunk = true;
    } else {
      bool lost = false;
      RTE_free_entry_t* m = RemoveLeast(&n->greater, &lost);
      m->less = n->less;
      m->greater = n->greater;
      m->balance = n->balance;
      *link = m;
      if (lost) {
        --m->balance;
        AfterShrink(link, m, shrunk);
      } else {
        *shrunk = false;
      }
    }
    n->less = nullptr;
    n->greater = nullptr;
    n->balance = 0;
  }
  return result;
}

}  // namespace rte_util

void RTE_free_entry_init(RTE_free_entry_avl* avl) { avl->root = nullptr; }

int RTE_free_entry_is_empty(RTE_free_entry_avl const* avl) { return avl->root == nullptr ? 1 : 0; }

RTE_free_entry_t* RTE_free_entry_balance(RTE_free_entry_t* node) {
  if (node->balance >= 2) {
    if (node->greater->balance < 0) node->greater = rte_util::RotateGreater(node->greater);
    return rte_util::RotateLess(node);
  }
  if (node->balance <= -2) {
    if (node->less->balance > 0) node->less = rte_util::RotateLess(node->less);
    return rte_util::RotateGreater(node);
  }
  return node;
}

RTE_free_entry_t* RTE_free_entry_insert(RTE_free_entry_avl* avl, RTE_free_entry_t* rec) {
  rec->less = nullptr;
  rec->greater = nullptr;
  rec->balance = 0;
  bool grew = false;
  return rte_util::Insert(&avl->root, rec, rte_util::Key(avl->heap, rec), avl->heap, &grew);
}

RTE_free_entry_t* RTE_free_entry_search(RTE_free_entry_avl const* avl, RTE_free_entry_t const* probe,
                                        UTL_avl_search_type kind) {
  uintptr_t const key = rte_util::Key(avl->heap, probe);
  RTE_free_entry_t* candidate = nullptr;
  RTE_free_entry_t* n = avl->root;
  while (n != nullptr) {
    uintptr_t const k = rte_util::Key(avl->heap, n);
    if (key == k) {
      if (kind & 1) return n;
      n = (kind & 2) ? n->less : (kind & 4) ? n->greater : nullptr;
    } else if (key < k) {
      if (kind & 4) candidate = n;
      n = n->less;
    } else {
      if (kind & 2) candidate = n;
      n = n->greater;
    }
  }
  return candidate;
}

RTE_free_entry_t* RTE_free_entry_search_least(RTE_free_entry_avl const* avl) {
  RTE_free_entry_t* n = avl->root;
  while (n != nullptr && n->less != nullptr) n = n->less;
  return n;
}

RTE_free_entry_t* RTE_free_entry_search_greatest(RTE_free_entry_avl const* avl) {
  RTE_free_entry_t* n = avl->root;
  while (n != nullptr && n->greater != nullptr) n = n->greater;
  return n;
}

RTE_free_entry_t* RTE_free_entry_remove(RTE_free_entry_avl* avl, RTE_free_entry_t const* probe) {
  bool shrunk = false;
  return rte_util::Remove(&avl->root, rte_util::Key(avl->heap, probe), avl->heap, &shrunk);
}

void* rte_get_first_free_entry(RTE_free_entry_avl* avl, mdb_blk_heap_wa_type* heap, uint16_t slot_size,
                               uint8_t slots) {
  RTE_free_entry_t* rec = RTE_free_entry_search_least(avl);
  if (rec == nullptr) return nullptr;
  uint8_t* const block = heap->mem + rte_util::Key(heap, rec) * heap->blk_sz;
  auto const own = static_cast<unsigned>((reinterpret_cast<uint8_t*>(rec) - block) / slot_size);
  int chosen = -1;
  for (unsigned i = 0; i < slots; ++i) {
    if ((rec->slot_map >> i) & 1u) continue;
    if (i != own || chosen < 0) chosen = static_cast<int>(i);
  }
  if (chosen < 0) return rec;
  if (static_cast<unsigned>(chosen) == own) {
    RTE_free_entry_remove(avl, rec);
    return rec;
  }
  rec->slot_map = static_cast<uint8_t>(rec->slot_map | (1u << chosen));
  return block + static_cast<size_t>(chosen) * slot_size;
}

void rte_update_parent_child_cnt(RTE_wa_type*, RTE_srch_wa_type* srch, RTE_list_entry_base_tag* entry) {
  RTE_list_entry_base_tag* parent = entry->parent;
  if (parent == nullptr) return;
  rte_search_lists::DecrementChildCount(parent);
  if (rte_entry_state(parent) != RTE_STATE_OPEN) {
    RTE_closed_list_propagate(&srch->clists[parent->node_id & srch->clist_mask],
                              static_cast<RTE_clist_entry_tag*>(parent));
  }
}

namespace rte_util {

// The highest speed of categories 0-6 in each unit; faster is category 7.
constexpr uint8_t kTopKph[7] = {10, 30, 50, 70, 90, 100, 130};
constexpr uint8_t kTopMph[7] = {5, 20, 30, 40, 54, 64, 80};

}  // namespace rte_util

void rte_convert_speed_to_spd_cat_lmt(uint32_t speed, uint8_t is_mph, uint8_t* cat, uint8_t* lim) {
  uint8_t const* top = is_mph ? rte_util::kTopMph : rte_util::kTopKph;
  uint8_t const* base = is_mph ? RTE_speed_base_mph : RTE_speed_base_kph;
  uint8_t c = 0;
  while (c < 7 && speed > top[c]) ++c;
  *cat = c;
  if (c == 7 && speed > (is_mph ? 105u : 155u)) {
    *lim = 5;
  } else {
    *lim = static_cast<uint8_t>((speed - base[c]) / 5);
  }
}

namespace rte_util_node_cache {

// Decoded node records of recent reads, by graph file, resolution and node: a direct-mapped
// table of kSlots entries per thread (about 0.6 MB), made on the first read. A search reads
// each node once to expand it and again for every link that reaches it (its position gives
// the estimate); a hit saves the block header and node record reads through the file layer.
// Entries are keyed by the graph's file handle, and the host port's open and close count is
// part of the key, so every entry is dropped when any file is opened or closed (a handle
// may then stand for another file). Failed reads are not kept.
constexpr uint32_t kSlots = 4096;

struct Slot_t {
  void const* file = nullptr;
  uint32_t generation = 0;
  uint32_t node_id = 0xFFFFFFFF;
  uint8_t rsltn_bits = 0;
  MDB_rte_node_block_type block;
  MDB_rte_node_info_type node;
};

Slot_t* Table() {
  thread_local std::unique_ptr<Slot_t[]> table;
  if (!table) table = std::make_unique<Slot_t[]>(kSlots);
  return table.get();
}

Slot_t& SlotFor(void const* file, uint32_t node_id) {
  uint64_t h = reinterpret_cast<uintptr_t>(file) * 0x9E3779B97F4A7C15ull ^ node_id * 0xC2B2AE3Du;
  h ^= h >> 29;
  return Table()[h % kSlots];
}

}  // namespace rte_util_node_cache

unsigned RTE_get_node_info(MDB_rte_nod_wa_type* nod_wa, MDB_rte_node_block_type* block, MDB_rte_node_info_type* node,
                           RTE_wa_type* wa) {
  namespace nc = rte_util_node_cache;
  MDB_utl_assert_impl(wa == nullptr, "libs/UNT/MDB/RTE_util", __LINE__);
  node->map_id = nod_wa->map_id;
  if (!mdb_nod_is_frmt2(&nod_wa->nod)) return mdb_rte_get_node_info_frmt1(nod_wa, nullptr, block, node);
  void const* const file = nod_wa->nod.file;
  uint32_t const generation = mdb_file_generation();
  nc::Slot_t* slot = file != nullptr ? &nc::SlotFor(file, node->node_id) : nullptr;
  if (slot != nullptr && slot->file == file && slot->generation == generation && slot->node_id == node->node_id &&
      slot->rsltn_bits == nod_wa->rsltn_bits) {
    *block = slot->block;
    *node = slot->node;
    block->map_id = node->map_id = nod_wa->map_id;
    return MDB_OK;
  }
  block->blk_id = MDB_rte_get_node_blk_id(nod_wa, node->node_id, 0);
  if (unsigned const s = MDB_rte_get_node_block_header(nod_wa, block, nullptr)) return s;
  unsigned const s = mdb_rte_get_node_info_frmt2(&nod_wa->nod, block, node, nod_wa->rsltn_bits);
  if (s == MDB_OK && slot != nullptr) {
    slot->file = file;
    slot->generation = generation;
    slot->node_id = node->node_id;
    slot->rsltn_bits = nod_wa->rsltn_bits;
    slot->block = *block;
    slot->node = *node;
  }
  return s;
}

unsigned RTE_get_node_max_rte_lvl(MDB_rte_nod_wa_type* nod_wa, RTE_wa_type* wa, MDB_rte_node_block_type* block,
                                  MDB_rte_node_info_type* node, uint8_t* level) {
  MDB_utl_assert_impl(wa == nullptr, "libs/UNT/MDB/RTE_util", __LINE__);
  if (!mdb_nod_is_frmt2(&nod_wa->nod)) {
    *level = static_cast<uint8_t>(node->node_flags & 7);
    return MDB_OK;
  }
  MDB_adj_node_info_type adjs[30];
  uint8_t count = 0;
  MDB_rte_adj_filter_type filter;
  filter.all_levels = 1;
  unsigned const s = MDB_rte_get_node_adj_list(nod_wa, nullptr, nullptr, node, block, adjs, 30, &count, nullptr, &filter);
  if (s != MDB_OK && s != MDB_NO_ROOM) return s;
  uint8_t best = 0;
  for (uint8_t i = 0; i < count; ++i) {
    auto const a = static_cast<uint8_t>((adjs[i].adj_flags >> 11) & 7);
    auto const b = static_cast<uint8_t>((adjs[i].adj_flags >> 28) & 7);
    if (a > best) best = a;
    if (b > best) best = b;
  }
  *level = best;
  return MDB_OK;
}
