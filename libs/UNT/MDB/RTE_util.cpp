#include "RTE_util.h"

#include <algorithm>
#include <memory>
#include <new>

#include "MDB_AdjBlockCache.h"
#include "MDB_Frame.h"
#include "MDB_G2s.h"
#include "MDB_HostPort.h"
#include "MDB_NodeAccess.h"
#include "MDB_RoadLinks.h"
#include "MDB_RouteConfig.h"
#include "MDB_ThreadSlots.h"
#include "MTH_FixedPoint.h"
#include "RTE_EdgeNodes.h"
#include "RTE_MapCache.h"
#include "RTE_NodeExpansion.h"
#include "RTE_PreferredLinks.h"
#include "RTE_SearchLists.h"
#include "RTE_WorkArea.h"

uint8_t const RTE_speed_base_mph[8] = {0, 5, 20, 30, 40, 55, 65, 80};
uint8_t const RTE_speed_base_kph[8] = {0, 10, 30, 50, 70, 90, 100, 130};

namespace rte_util {

uintptr_t Key(mdb_blk_heap_wa_type const* heap, RTE_free_entry_t const* rec) {
  return static_cast<uintptr_t>(reinterpret_cast<uint8_t const*>(rec) - heap->mem) / heap->blk_sz;
}

// The tree's walks are file-local, so that the compiler may take their helpers in line (a
// global function of position-independent code stays a call).
namespace {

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

// The block of a key as a range of addresses: a record lies in block k exactly when its address
// is in [lo, hi), so the walks compare each record's address with the probe's range instead of
// dividing it into a key (a record below lo has a smaller key, one at hi or above a greater one).
struct Range_t {
  uintptr_t lo;
  uintptr_t hi;
};

Range_t RangeOf(mdb_blk_heap_wa_type const* heap, RTE_free_entry_t const* probe) {
  uintptr_t const lo = reinterpret_cast<uintptr_t>(heap->mem) + Key(heap, probe) * heap->blk_sz;
  return {lo, lo + heap->blk_sz};
}

// -1 when the probe's key is below the record's, 1 above, 0 the same block.
int FreeTreeCompare(Range_t const& probe, RTE_free_entry_t const* rec) {
  uintptr_t const at = reinterpret_cast<uintptr_t>(rec);
  return at >= probe.hi ? -1 : at < probe.lo ? 1 : 0;
}

RTE_free_entry_t* Insert(RTE_free_entry_t** link, RTE_free_entry_t* rec, Range_t const& key, bool* grew) {
  RTE_free_entry_t* n = *link;
  if (n == nullptr) {
    *link = rec;
    *grew = true;
    return rec;
  }
  int const c = FreeTreeCompare(key, n);
  if (c == 0) {
    *grew = false;
    return n;
  }
  RTE_free_entry_t* result;
  if (c < 0) {
    result = Insert(&n->less, rec, key, grew);
    if (*grew) --n->balance;
  } else {
    result = Insert(&n->greater, rec, key, grew);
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

RTE_free_entry_t* Remove(RTE_free_entry_t** link, Range_t const& key, bool* shrunk) {
  RTE_free_entry_t* n = *link;
  if (n == nullptr) {
    *shrunk = false;
    return nullptr;
  }
  int const c = FreeTreeCompare(key, n);
  RTE_free_entry_t* result;
  if (c < 0) {
    result = Remove(&n->less, key, shrunk);
    if (*shrunk) {
      ++n->balance;
      AfterShrink(link, n, shrunk);
    }
  } else if (c > 0) {
    result = Remove(&n->greater, key, shrunk);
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

}  // namespace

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
  return rte_util::Insert(&avl->root, rec, rte_util::RangeOf(avl->heap, rec), &grew);
}

RTE_free_entry_t* RTE_free_entry_search(RTE_free_entry_avl const* avl, RTE_free_entry_t const* probe,
                                        UTL_avl_search_type kind) {
  rte_util::Range_t const key = rte_util::RangeOf(avl->heap, probe);
  RTE_free_entry_t* candidate = nullptr;
  RTE_free_entry_t* n = avl->root;
  while (n != nullptr) {
    int const c = rte_util::FreeTreeCompare(key, n);
    if (c == 0) {
      if (kind & 1) return n;
      n = (kind & 2) ? n->less : (kind & 4) ? n->greater : nullptr;
    } else if (c < 0) {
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
  return rte_util::Remove(&avl->root, rte_util::RangeOf(avl->heap, probe), &shrunk);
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

void rte_convert_spd_cat_lmt_to_speed(uint32_t cat, uint8_t lim, uint8_t* speed) {
  if (cat < 8) *speed = RTE_speed_base_mph[cat];
  if (lim == 7) return;
  if (lim == 6 && cat == 7) {
    *speed = 80;
    return;
  }
  *speed = static_cast<uint8_t>(*speed + 5u * lim);
}

void rte_convert_speed(uint8_t speed, uint8_t is_mph, uint8_t* out) {
  // x 0.62 in exact decimal arithmetic: 0.62 as a double lies just below 0.62, which would
  // turn 50 km/h into 30 mph.
  *out = is_mph ? speed : static_cast<uint8_t>(speed * 62u / 100u);
}

uint8_t rte_speed_cat_lmt_to_mph_lmt(uint16_t const* class_speeds, uint8_t cat, uint32_t lim, uint8_t is_mph) {
  if (cat > 7) return 0;
  if (lim == 7) return static_cast<uint8_t>(uint32_t{class_speeds[cat]} * 2291u >> 10);
  if (is_mph) return static_cast<uint8_t>(RTE_speed_base_mph[cat] + 5u * lim);
  auto const kph = static_cast<uint8_t>(RTE_speed_base_kph[cat] + 5u * lim);
  return static_cast<uint8_t>(uint32_t{kph} * 159u >> 8);
}

void rte_assign_adj_speeds_from_speed_cat_lmt(MDB_adj_node_info_type* adjs, uint8_t count, uint16_t const* class_speeds) {
  for (uint8_t i = 0; i < count; ++i) {
    MDB_adj_node_info_type& a = adjs[i];
    uint8_t const cls = (a.adj_flags >> 14) & 7;
    uint8_t const lim = a.adj_attr_lo & 7;
    bool const mph = (a.adj_attr_lo >> 3) & 1;
    if (lim == 7) {
      a.reserved2 = class_speeds != nullptr ? class_speeds[cls] : 0;
    } else if (cls == 7 && lim == 6) {
      a.reserved2 = mph ? 357 : 361;
    } else {
      auto const limit = static_cast<uint8_t>(5u * lim + (mph ? RTE_speed_base_mph : RTE_speed_base_kph)[cls]);
      a.reserved2 = static_cast<uint16_t>(uint32_t{limit} * (mph ? 4580u : 2850u) >> 10);
    }
  }
}

// 0 when both speeds are 0; the other speed when one is 0 (or both are equal); 0 for no
// length; else the harmonic mean (length1 + length2) / (length1 / speed1 + length2 / speed2)
// in whole quotients. When both quotients are 0 (both stretches shorter than their speeds)
// that sum would divide by zero: the same mean is then taken without truncating them,
// (length1 + length2) x speed1 x speed2 / (length1 x speed2 + length2 x speed1).
uint8_t rte_get_average_hist_speed(uint8_t speed1, uint32_t length1, uint8_t speed2, uint32_t length2) {
  if (speed1 == 0 && speed2 == 0) return 0;
  if (speed1 == 0 || speed1 == speed2) return speed2;
  if (speed2 == 0) return speed1;
  uint64_t const total = uint64_t{length1} + length2;
  if (total == 0) return 0;
  uint64_t const quotients = length1 / speed1 + length2 / speed2;
  if (quotients != 0) return static_cast<uint8_t>(total / quotients);
  uint64_t const den = uint64_t{length1} * speed2 + uint64_t{length2} * speed1;
  return static_cast<uint8_t>(total * speed1 * speed2 / den);
}

unsigned rte_apply_dynamic_speed_to_adj(RTE_wa_type* wa, MDB_rte_nod_wa_type* nod_wa, uint32_t from_node, void* host1,
                                        void* host2, uint8_t host_flag, MDB_adj_node_info_type* adj, uint32_t* cost,
                                        uint8_t* changed) {
  *changed = 0;
  if (wa == nullptr || wa->cfg == nullptr || wa->dyn_speed == nullptr || wa->dyn_speed->fn == nullptr || *cost == 0xFFFFFFFF) return MDB_OK;
  RTE_dyn_speed_src_type const& src = *wa->dyn_speed;
  uint8_t const cls = (adj->adj_flags >> 14) & 7;
  MDB_dyn_cost_data_type req;
  req.wa_value = src.wa_value;
  req.nod_wa = nod_wa;
  req.speed_class = cls;
  req.host_flag = host_flag;
  req.by_distance = wa->cfg->cost_model == 0 ? 1 : 0;
  req.link_id = adj->adj_link;
  req.base_time = rte_link_time(wa, adj->dist_m, cls, adj->adj_attr_lo & 7, (adj->adj_attr_lo >> 3) & 1, adj->reserved2);
  req.from_node = from_node;
  req.to_node = adj->adj_node;
  req.host1 = host1;
  req.host2 = host2;
  req.ctx = src.ctx;
  req.ctx_u32 = src.ctx_u32;
  req.ctx_a = src.ctx_a;
  req.ctx_b = src.ctx_b;
  req.length = adj->dist_m;
  req.speed = adj->reserved2;
  if (src.fn(&req, src.user) != 0) return MDB_OK;
  if (req.answer == 1) {
    *cost = wa->cfg->closure_cost;
    *changed = 1;
  } else if (req.answer == 0) {
    adj->reserved2 = req.new_speed;
    *changed = 1;
  }
  return MDB_OK;
}

namespace rte_util {

// File-local, so that the node reader takes them in line (a global function of
// position-independent code stays a call).
namespace {

MDB_rte_adj_link_cache_type* LinkCache(RTE_wa_type const* wa) { return wa != nullptr ? wa->adj_cache : nullptr; }

RTE_node_info_cache_type* NodeCache(RTE_wa_type* wa) {
  if (wa == nullptr || wa->node_cache.slots == nullptr || wa->node_cache.cap == 0) return nullptr;
  return &wa->node_cache;
}

// Moves slot `at` to the front, the slots before it one back.
void ToFront(MDB_rte_node_info_type* slots, uint32_t at, MDB_rte_node_info_type const& rec) {
  for (uint32_t q = at; q > 0; --q) slots[q] = slots[q - 1];
  slots[0] = rec;
}

// The block that holds a node: from its id in the second format, from its record in the first.
uint32_t BlockOf(RTE_wa_type* wa, MDB_rte_nod_wa_type* nod_wa, uint32_t node_id) {
  if (mdb_nod_is_frmt2(&nod_wa->nod)) return MDB_rte_get_node_blk_id(nod_wa, node_id, 0);
  MDB_rte_node_block_type blk;
  MDB_rte_node_info_type node;
  node.node_id = node_id;
  if (RTE_get_node_info(nod_wa, &blk, &node, wa) != MDB_OK) return 0xFFFFFFFF;
  return node.blk_id;
}

}  // namespace

}  // namespace rte_util

namespace rte_util_node_cache {

namespace {

// Decoded node records of recent reads, by graph file, resolution and node, behind the
// calculation's short list of recent nodes (whose hits still read the block header): a direct-mapped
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

Slot_t& SlotFor(void const* file, uint32_t node_id) {
  uint64_t h = reinterpret_cast<uintptr_t>(file) * 0x9E3779B97F4A7C15ull ^ node_id * 0xC2B2AE3Du;
  h ^= h >> 29;
  return mdb_thread_slot<Slot_t, kSlots>(h);
}

}  // namespace

}  // namespace rte_util_node_cache

unsigned RTE_get_node_info(MDB_rte_nod_wa_type* nod_wa, MDB_rte_node_block_type* block, MDB_rte_node_info_type* node,
                           RTE_wa_type* wa) {
  node->map_id = nod_wa->map_id;
  MDB_rte_adj_link_cache_type* const links = rte_util::LinkCache(wa);
  RTE_node_info_cache_type* const cache = rte_util::NodeCache(wa);
  if (cache != nullptr) {
    for (uint32_t i = 0; i < cache->cap && cache->slots[i].map_id != 0; ++i) {
      if (cache->slots[i].node_id != node->node_id || cache->slots[i].map_id != node->map_id) continue;
      *node = cache->slots[i];
      ++cache->hits;
      rte_util::ToFront(cache->slots, i, *node);
      block->blk_id = node->blk_id;
      return MDB_rte_get_node_block_header(nod_wa, block, links);
    }
  }
  unsigned s;
  if (mdb_nod_is_frmt2(&nod_wa->nod)) {
    namespace nc = rte_util_node_cache;
    void const* const file = nod_wa->nod.file;
    uint32_t const generation = mdb_file_generation();
    nc::Slot_t* slot = file != nullptr ? &nc::SlotFor(file, node->node_id) : nullptr;
    if (slot != nullptr && slot->file == file && slot->generation == generation && slot->node_id == node->node_id &&
        slot->rsltn_bits == nod_wa->rsltn_bits) {
      *block = slot->block;
      *node = slot->node;
      block->map_id = node->map_id = nod_wa->map_id;
      s = MDB_OK;
    } else {
      block->blk_id = MDB_rte_get_node_blk_id(nod_wa, node->node_id, 0);
      s = MDB_rte_get_node_block_header(nod_wa, block, links);
      if (s == MDB_OK) s = mdb_rte_get_node_info_frmt2(&nod_wa->nod, block, node, nod_wa->rsltn_bits);
      node->blk_id = block->blk_id;
      if (s == MDB_OK && slot != nullptr) {
        slot->file = file;
        slot->generation = generation;
        slot->node_id = node->node_id;
        slot->rsltn_bits = nod_wa->rsltn_bits;
        slot->block = *block;
        slot->node = *node;
      }
    }
  } else {
    s = mdb_rte_get_node_info_frmt1(nod_wa, links, block, node);
  }
  if (s == MDB_OK && cache != nullptr) {
    rte_util::ToFront(cache->slots, cache->cap - 1u, *node);
    ++cache->misses;
  }
  return s;
}

namespace rte_util_posn_cache {

namespace {

// Direct-mapped, 2^14 slots (512 KiB) a thread, made on the first read; keyed as the decoded
// records' table above (the open-and-close count in the key drops every slot when any file
// opens or closes). Failed reads are not kept.
constexpr uint32_t kBits = 14;

struct Slot_t {
  void const* file;
  uint32_t generation;
  uint32_t node_id;
  uint8_t rsltn_bits;
  scposn_type posn;
};
static_assert(sizeof(Slot_t) <= 32);

thread_local std::unique_ptr<Slot_t[]> tStorage;
// Reached through the plain pointer at every read (a thread-local with a destructor is reached
// through a call that checks its initialisation).
thread_local Slot_t* tSlots = nullptr;
thread_local bool tOff = false;
thread_local uint64_t tHits = 0;
thread_local uint8_t tUsedBits = kBits;  // slots in use: 2^tUsedBits (tests use fewer)

// Where a node's position lies in the thread's table (the reader and the prefetch alike).
inline std::size_t SlotAt(void const* file, uint32_t node_id) {
  uint64_t const h = ((reinterpret_cast<uintptr_t>(file) >> 4) * 0x9E3779B97F4A7C15ull ^ node_id) * 0xBF58476D1CE4E5B9ull;
  return tUsedBits == 0 ? 0 : static_cast<std::size_t>(h >> (64 - tUsedBits));
}

Slot_t* SlotFor(void const* file, uint32_t node_id) {
  if (tSlots == nullptr) {
    tStorage.reset(new (std::nothrow) Slot_t[size_t{1} << kBits]());
    tSlots = tStorage.get();
    if (tSlots == nullptr) return nullptr;
  }
  return &tSlots[SlotAt(file, node_id)];
}

}  // namespace

}  // namespace rte_util_posn_cache

unsigned RTE_get_node_posn(MDB_rte_nod_wa_type* nod_wa, uint32_t node_id, scposn_type* posn) {
  namespace pc = rte_util_posn_cache;
  void const* const file = nod_wa->nod.file;
  pc::Slot_t* slot = nullptr;
  uint32_t generation = 0;
  if (!pc::tOff && file != nullptr && mdb_nod_is_frmt2(&nod_wa->nod)) {
    generation = mdb_file_generation();
    slot = pc::SlotFor(file, node_id);
    if (slot != nullptr && slot->file == file && slot->generation == generation && slot->node_id == node_id &&
        slot->rsltn_bits == nod_wa->rsltn_bits) {
      ++pc::tHits;
      *posn = slot->posn;
      return MDB_OK;
    }
  }
  // Where the thread's node layout of the graph holds the node (the table above misses after
  // any file opened or closed, the layout not while the graph's files stay the same), the
  // position is taken from it; else read.
  if (!mdb_adj_block_node_posn(nod_wa, node_id, posn)) {
    MDB_rte_node_block_type blk;
    MDB_rte_node_info_type node;
    node.node_id = node_id;
    unsigned const s = RTE_get_node_info(nod_wa, &blk, &node, nullptr);
    if (s != MDB_OK) return s;
    *posn = node.posn;
  }
  if (slot != nullptr) {
    slot->file = file;
    slot->generation = generation;
    slot->node_id = node_id;
    slot->rsltn_bits = nod_wa->rsltn_bits;
    slot->posn = *posn;
  }
  return MDB_OK;
}

void RTE_prefetch_node_posns(MDB_rte_nod_wa_type const* nod_wa, uint32_t const* node_ids, unsigned cnt) {
  namespace pc = rte_util_posn_cache;
  if (rte_prefetch::gOff || pc::tOff || pc::tSlots == nullptr) return;
  void const* const file = nod_wa->nod.file;
  if (file == nullptr) return;
  for (unsigned i = 0; i < cnt; ++i) __builtin_prefetch(&pc::tSlots[pc::SlotAt(file, node_ids[i])]);
}

namespace rte_prefetch {
bool gOff = false;
}
void rte_prefetch_enable(bool on) { rte_prefetch::gOff = !on; }

void rte_node_posn_cache_enable(bool on) { rte_util_posn_cache::tOff = !on; }
void rte_node_posn_cache_slot_bits(uint8_t bits) {
  namespace pc = rte_util_posn_cache;
  pc::tUsedBits = bits < pc::kBits ? bits : pc::kBits;
  if (pc::tSlots != nullptr)
    for (size_t i = 0; i < (size_t{1} << pc::kBits); ++i) pc::tSlots[i] = pc::Slot_t{};
}
uint64_t rte_node_posn_cache_hits() { return rte_util_posn_cache::tHits; }

unsigned RTE_get_cached_node_blk_by_node(uint32_t node_id, MDB_rte_nod_wa_type* nod_wa, MDB_rte_node_block_type* block,
                                         RTE_wa_type* wa) {
  if (wa == nullptr) return MDB_FAIL;
  block->blk_id = MDB_rte_get_node_blk_id(nod_wa, node_id, 0);
  return MDB_rte_get_node_block_header(nod_wa, block, wa->adj_cache);
}

uint32_t RTE_get_link_id_from_node(RTE_wa_type* wa, MDB_rte_nod_wa_type* nod_wa, uint32_t node_id, uint8_t link_ndx,
                                   uint8_t blk_ext, bool force_blk) {
  constexpr uint32_t kNone = 0xFFFFFFFF;
  if (link_ndx == 0xFF) return kNone;
  MDB_rte_link_info_frmt2_type rec;
  if (force_blk || mdb_nod_is_frmt2(&nod_wa->nod)) {
    rec.li_blk_id = MDB_rte_get_node_blk_id(nod_wa, node_id, blk_ext);
  } else {
    MDB_rte_node_block_type blk;
    MDB_rte_node_info_type node;
    node.node_id = node_id;
    if (RTE_get_node_info(nod_wa, &blk, &node, wa) != MDB_OK) return kNone;
    rec.li_blk_id = node.blk_id;
  }
  rec.li_map_id = nod_wa->map_id;
  rec.li_link_ndx = link_ndx;
  if (MDB_rte_get_link_info_by_index(nod_wa, &rec, nullptr, rte_util::LinkCache(wa), 1) != MDB_OK) return kNone;
  return rec.li_link_id;
}

unsigned RTE_get_node_adj_list(MDB_rte_nod_wa_type* nod_wa, RTE_wa_type* wa, MDB_rte_node_info_type const* node,
                               MDB_rte_node_block_type* block, uint8_t min_lvl, MDB_adj_node_info_type* out,
                               uint8_t cap, uint8_t* count, uint32_t* end_ofst, uint32_t const* want_node,
                               uint32_t const* want_link, uint8_t all_levels) {
  MDB_rte_adj_filter_type filter;
  filter.min_level = min_lvl;
  filter.all_levels = all_levels;
  filter.want_node = want_node;
  filter.want_link = want_link;
  return MDB_rte_get_node_adj_list(nod_wa, rte_util::LinkCache(wa), wa != nullptr ? wa->cfg : nullptr, node, block, out,
                                   cap, count, end_ofst, &filter);
}

unsigned RTE_get_node_adjacency(RTE_wa_type* wa, MDB_rte_nod_wa_type* nod_wa, uint32_t node_id, uint32_t adj_node,
                                uint32_t link, bool by_index, MDB_adj_node_info_type* out) {
  MDB_rte_node_block_type blk;
  MDB_rte_node_info_type node;
  node.node_id = node_id;
  if (unsigned const s = RTE_get_node_info(nod_wa, &blk, &node, wa)) return s;
  if (by_index) {
    link = RTE_get_link_id_from_node(wa, nod_wa, node_id, static_cast<uint8_t>(link), node.blk_delta, true);
    if (link == 0xFFFFFFFF) return MDB_FAIL;
  }
  MDB_adj_node_info_type found;
  uint8_t cnt = 0;
  unsigned const s = RTE_get_node_adj_list(nod_wa, wa, &node, &blk, 0, &found, 1, &cnt, nullptr, &adj_node, &link, 1);
  if (s != MDB_OK && s != MDB_NO_ROOM) return s;
  if (cnt == 0) return MDB_NONE;
  *out = found;
  return MDB_OK;
}

unsigned RTE_get_node_adjacency_along_link(RTE_wa_type* wa, MDB_rte_nod_wa_type* nod_wa, uint32_t node_id,
                                           uint32_t link_id, uint8_t dir, MDB_adj_node_info_type* out) {
  MDB_rte_node_block_type blk;
  MDB_rte_node_info_type node;
  node.node_id = node_id;
  if (unsigned const s = RTE_get_node_info(nod_wa, &blk, &node, wa)) return s;
  MDB_adj_node_info_type found[2];
  uint8_t cnt = 0;
  unsigned const s = RTE_get_node_adj_list(nod_wa, wa, &node, &blk, 0, found, 2, &cnt, nullptr, nullptr, &link_id, 0);
  if (s != MDB_OK && s != MDB_NO_ROOM) return s;
  for (uint8_t i = 0; i < cnt; ++i) {
    if (((found[i].adj_flags >> 2) & 1u) == dir) {
      *out = found[i];
      return MDB_OK;
    }
  }
  return MDB_NONE;
}

unsigned RTE_get_node_max_rte_lvl(MDB_rte_nod_wa_type* nod_wa, RTE_wa_type* wa, MDB_rte_node_block_type* block,
                                  MDB_rte_node_info_type* node, uint8_t* level) {
  if (!mdb_nod_is_frmt2(&nod_wa->nod)) {
    *level = static_cast<uint8_t>(node->node_flags & 7);
    return MDB_OK;
  }
  MDB_adj_node_info_type adjs[30];
  uint8_t count = 0;
  unsigned const s = RTE_get_node_adj_list(nod_wa, wa, node, block, 0, adjs, 30, &count, nullptr, nullptr, nullptr, 1);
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

RTE_clist_entry_tag* RTE_get_earliest_ancestor(RTE_wa_type*, RTE_srch_wa_type*, RTE_clist_entry_tag* entry) {
  RTE_list_entry_base_tag* e = entry;
  while (e->parent != nullptr && e->parent->parent != nullptr) e = e->parent;
  // A parent has been expanded, so it is a closed entry.
  return static_cast<RTE_clist_entry_tag*>(e);
}

unsigned rte_get_segs_for_adjacency(RTE_wa_type* wa, MDB_rte_nod_wa_type* nod_wa, MDB_rte_node_info_type const* from,
                                    MDB_adj_node_info_type const* adj, RTE_adj_seg_list_type* out) {
  out->count = 0;
  out->map_id = nod_wa->map_id;
  out->link_id = adj->adj_link;
  auto const dir = static_cast<uint8_t>((adj->adj_flags >> 2) & 1);
  uint32_t node = from->node_id;
  // A link holds at most kRteAdjSegMax segments here; a longer chain (or one that never
  // reaches the far node) fails rather than being cut short unnoticed.
  while (out->count < kRteAdjSegMax) {
    MDB_adj_node_info_type step;
    if (unsigned const s = RTE_get_node_adjacency_along_link(wa, nod_wa, node, adj->adj_link, dir, &step)) return s;
    uint8_t const n = out->count;
    out->from_node_id[n] = node;
    out->node_id[n] = step.adj_node;
    uint64_t const pct = adj->dist_m == 0 ? 0 : uint64_t{step.dist_m} * 100u / adj->dist_m;
    out->percent[n] = static_cast<uint8_t>(pct > 255 ? 255 : pct);
    out->count = static_cast<uint8_t>(n + 1);
    node = step.adj_node;
    if (node == adj->adj_node) return MDB_OK;
  }
  return MDB_FAIL;
}

unsigned rte_get_ssids_for_adjacency(RTE_wa_type* wa, MDB_rte_nod_wa_type* nod_wa, MDB_rte_node_info_type const* from,
                                     MDB_adj_node_info_type const* adj, uint8_t flag, MDB_g2s_ssid_list_type* out) {
  if (wa == nullptr || wa->g2s_wa == nullptr) return MDB_FAIL;
  bool const against = ((adj->adj_flags >> 2) & 1u) != 0;
  uint32_t const blk = against ? from->blk_id : rte_util::BlockOf(wa, nod_wa, adj->adj_node);
  if (blk == 0xFFFFFFFF) return MDB_FAIL;
  unsigned const s = MDB_g2s_get_ssids_for_adjacency(wa->g2s_wa, wa->g2s_cb, nod_wa->map_id, adj->adj_link, against,
                                                     flag != 0, from->node_id, adj->adj_node, blk, out);
  if (s == MDB_NONE) out->count = 0;
  return s;
}

void rte_init_position_factor(RTE_position_factor_type* factor, int32_t lat) {
  factor->cos_lat = mdb_fxd_cos_factor(lat);
  for (int i = 0; i <= 16; ++i) {
    // Heading 4i of 256 is the semicircle angle 4i x 2^24.
    auto const angle = static_cast<int32_t>(static_cast<uint32_t>(4 * i) << 24);
    factor->sin_cos[i][0] = mdb_fxd_sin_s32(angle);
    factor->sin_cos[i][1] = mdb_fxd_cos_s32(angle);
  }
  double const stretch = 2147483648.0 * 2147483648.0 / static_cast<double>(factor->cos_lat);
  factor->lon_factor = stretch >= 4294967295.0 ? 0xFFFFFFFFu : static_cast<uint32_t>(stretch);
}

void rte_estimate_position(RTE_position_factor_type const* factor, scposn_type const* from, uint8_t heading,
                           int32_t distance, scposn_type* out) {
  unsigned folded;
  int lat_sign, lon_sign;
  if (heading >= 65 && heading <= 128) {
    folded = 128u - heading, lat_sign = -1, lon_sign = 1;
  } else if (heading >= 129 && heading <= 192) {
    folded = heading - 128u, lat_sign = -1, lon_sign = -1;
  } else if (heading >= 193) {
    folded = 256u - heading, lat_sign = 1, lon_sign = -1;
  } else {
    folded = heading, lat_sign = 1, lon_sign = 1;
  }
  int32_t const* const sc = factor->sin_cos[folded / 4];
  int64_t const dlat = ((int64_t{distance} * sc[1]) >> 31) * 107;
  int64_t const east = (int64_t{distance} * sc[0]) >> 31;
  int64_t const dlon = 2 * ((east * 107 * int64_t{factor->lon_factor >> 1}) >> 31);
  out->lat = static_cast<int32_t>(static_cast<uint32_t>(from->lat) + static_cast<uint32_t>(lat_sign * dlat));
  out->lon = static_cast<int32_t>(static_cast<uint32_t>(from->lon) + static_cast<uint32_t>(lon_sign * dlon));
}

namespace rte_util {

// One entry as a report record: its map's id from the map slot in the key's high bits and its
// local node id; map 0 and no node for a missing entry or a local id of all ones.
RTE_progress_node_type NodeRecord(RTE_wa_type const* wa, RTE_list_entry_base_tag const* e, bool may_be_none) {
  RTE_progress_node_type r;
  if (e == nullptr) return r;
  unsigned const bits = wa->cfg != nullptr ? wa->cfg->node_index_bits : 24;
  uint32_t const mask = bits >= 32 ? 0xFFFFFFFFu : (1u << bits) - 1;
  uint32_t const local = e->node_id & mask;
  if (may_be_none && local == mask) return r;
  RTE_map_cache_node_type const* map =
      bits >= 32 ? nullptr : rte_get_map_cache_node(&wa->maps, static_cast<int16_t>(e->node_id >> bits));
  r.map_id = map != nullptr ? map->map_id : 0;
  r.node_lo = static_cast<uint16_t>(local);
  r.node_hi = static_cast<uint8_t>(local >> 16);
  return r;
}

unsigned Report(RTE_wa_type const* wa, uint8_t kind, RTE_progress_node_type const& a, RTE_progress_node_type const& b) {
  RTE_progress_report_type const* p = wa->progress_rpt;
  if (p == nullptr || p->fn == nullptr) return 0;
  return p->fn(kind, &a, &b, p->report_byte, p->user) ? 0 : 1;
}

}  // namespace rte_util

unsigned rte_update_progress(RTE_wa_type* wa, uint8_t kind, RTE_list_entry_base_tag const* entry,
                             RTE_list_entry_base_tag const* other) {
  return rte_util::Report(wa, kind, rte_util::NodeRecord(wa, entry, false), rte_util::NodeRecord(wa, other, true));
}

unsigned rte_update_progress_with_base_entry(RTE_wa_type* wa, uint8_t kind, RTE_list_entry_base_tag const* entry,
                                             uint32_t value) {
  RTE_progress_node_type first = rte_util::NodeRecord(wa, entry, false);
  if (kind <= 1) {
    first.cost = entry->cost;
    first.entry_flags = entry->entry_flags;
    first.value = value;
  }
  return rte_util::Report(wa, kind, first, rte_util::NodeRecord(wa, entry->parent, true));
}

unsigned rte_update_progress_with_olist_entry(RTE_wa_type* wa, uint8_t kind, RTE_olist_entry_tag const* entry) {
  RTE_progress_node_type first = rte_util::NodeRecord(wa, entry, false);
  first.flags = entry->attr;
  first.cost = entry->cost;
  first.entry_flags = entry->entry_flags;
  first.value = entry->heur;
  return rte_util::Report(wa, kind, first, rte_util::NodeRecord(wa, entry->parent, true));
}
