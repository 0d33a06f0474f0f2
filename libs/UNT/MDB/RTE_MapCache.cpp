/*
 * Hands out routing work areas by a stable small index while keeping the number of work areas and
 * open graph files bounded. A tile enters through Add, which takes a list node, finds a work area
 * (carved, recycled or the caller's own) and records both under one index. Later lookups go
 * through rte_get_map, which moves the tile's node to the front of the list and reopens files or
 * reclaims a lent work area on the way. The order of that list decides which tile loses its files
 * or memory next, so list, wa_tbl and open_cnt must be changed together.
 */
#include "RTE_MapCache.h"

#include <cstring>
#include <new>

#include "MDB_HostPort.h"
#include "MDB_NodeAccess.h"
#include "MDB_Tile.h"
#include "MDB_RouteConfig.h"
#include "RTE_EntryMemory.h"
#include "RTE_Expansion.h"
#include "RTE_WorkArea.h"

namespace rte_map_cache {

// Both low flag bits must be set: flags 1 or 2 alone do not make a tile auto-close, 3 and 7 do.
bool AutoClose(MDB_rte_nod_wa_type const* wa) { return (wa->wa_flags & 3) == 3; }

bool FileOpen(MDB_rte_nod_wa_type const* wa) { return MDB_fopen_chk(wa->nod.file) != 0; }

// A tile may give up its files or its work area when the cache owns its auto-close work
// area and its graph file is open.
bool Eligible(RTE_map_cache_type const* cache, RTE_map_cache_node_type const* node) {
  // The mask 7 demands both auto-close bits plus bit 2, so a tile using the caller's own work area
  // (flags 3) can never be chosen to give it up.
  if ((node->wa_flags & 7) != 7 || node->cache_ndx < 0 || node->cache_ndx >= cache->map_cnt) return false;
  MDB_rte_nod_wa_type const* wa = cache->wa_tbl[node->cache_ndx];
  // A null table entry means the tile has already lent its work area and has nothing to give.
  return wa != nullptr && FileOpen(wa);
}

// The least recently used eligible tile: the last eligible node of the list.
RTE_map_cache_node_type* LeastRecent(RTE_map_cache_type const* cache) {
  RTE_map_cache_node_type* found = nullptr;
  // The front of the list is the most recent use, so overwriting the result at each match leaves
  // the oldest one; null if no tile qualifies.
  for (RTE_map_cache_node_type* n = cache->node_list; n != nullptr; n = n->next)
    if (Eligible(cache, n)) found = n;
  return found;
}

// Both handles are closed even when the first close fails; the first failure is the one reported.
unsigned CloseFiles(MDB_rte_nod_wa_type* wa) {
  unsigned const a = mdb_fclose(&wa->nod.file);
  unsigned const b = mdb_fclose(&wa->nod.file2);
  return a != MDB_OK ? a : b;
}

void Unlink(RTE_map_cache_type* cache, RTE_map_cache_node_type* node) {
  // Walking the links instead of the nodes lets the head be removed like any other node. A node
  // that is not in the list changes nothing.
  for (RTE_map_cache_node_type** p = &cache->node_list; *p != nullptr; p = &(*p)->next) {
    if (*p == node) {
      *p = node->next;
      node->next = nullptr;
      return;
    }
  }
}

// The node must not be in the list already, or the list would become circular; rte_get_map unlinks
// it first.
void PushFront(RTE_map_cache_type* cache, RTE_map_cache_node_type* node) {
  node->next = cache->node_list;
  cache->node_list = node;
}

// Copies a tile's identity between work areas and cache nodes (whose fields share names).
template <class To, class From>
void TakeIdentity(To* wa, From const* from, uint8_t flags) {
  // Graph file state is left out on purpose: callers open or copy it separately. The flags come as
  // an argument because bit 2 is kept in the node, not in the work area.
  std::memcpy(wa->map_name, from->map_name, sizeof wa->map_name);
  wa->user_hndl = from->user_hndl;
  wa->map_id = from->map_id;
  wa->map_bbox = from->map_bbox;
  wa->series_id = from->series_id;
  wa->family_id = from->family_id;
  wa->rsltn_bits = from->rsltn_bits;
  wa->wa_flags = flags;
  wa->min_truck_lvl = from->min_truck_lvl;
}

// A new work-area slot just below the lowest one: from the spare room, else from the end of
// the block heap. 0, 2 when the heap's blocks there are in use, or the heap's failure.
unsigned CarveSlot(RTE_map_cache_type* cache, mdb_blk_heap_wa_type* heap, MDB_rte_nod_wa_type** slot) {
  constexpr uint32_t kSize = sizeof(MDB_rte_nod_wa_type);
  if (cache->wa_free == nullptr) return MDB_NO_ROOM;
  if (cache->free_bytes < kSize) {
    // The sum is widened to 64 bits so that two large 32-bit sizes cannot wrap and pass the test.
    if (heap == nullptr || uint64_t{heap->mem_sz} + cache->free_bytes < kSize) return MDB_NO_ROOM;
    // The heap gives up just what the spare room lacks: with a slot of 1000 bytes, 300 spare and a
    // heap of 5000, the heap shrinks to 4300 and no spare room remains. It is resized before
    // wa_free moves, so a failure leaves the cache unchanged.
    if (unsigned const s = mdb_resize_heap(heap, heap->mem_sz + cache->free_bytes - kSize)) return s;
    cache->free_bytes = 0;
  } else {
    cache->free_bytes -= kSize;
  }
  *slot = cache->wa_free - 1;
  cache->wa_free = *slot;
  return MDB_OK;
}

}  // namespace rte_map_cache

RTE_map_cache_node_type* rte_get_map_cache_info(RTE_map_cache_type const* cache, uint32_t map_id) {
  for (RTE_map_cache_node_type* n = cache->node_list; n != nullptr; n = n->next)
    if (n->map_id == map_id) return n;
  return nullptr;
}

RTE_map_cache_node_type* rte_get_map_cache_node(RTE_map_cache_type const* cache, int16_t ndx) {
  for (RTE_map_cache_node_type* n = cache->node_list; n != nullptr; n = n->next)
    if (n->cache_ndx == ndx) return n;
  return nullptr;
}

int16_t RTE_get_map_cache_idx(RTE_map_cache_type const* cache, uint32_t map_id) {
  // The list also knows tiles whose work area is lent, which a scan of wa_tbl would miss; the scan
  // serves a cache without nodes.
  if (cache->node_list != nullptr) {
    RTE_map_cache_node_type const* n = rte_get_map_cache_info(cache, map_id);
    return n != nullptr ? n->cache_ndx : int16_t{-1};
  }
  for (int16_t i = static_cast<int16_t>(cache->map_cnt - 1); i >= 0; --i) {
    if (cache->wa_tbl[i] != nullptr && cache->wa_tbl[i]->map_id == map_id) return i;
  }
  return -1;
}

unsigned rte_add_auto_close_map(RTE_map_cache_type* cache, int16_t ndx) {
  using namespace rte_map_cache;
  if (ndx < 0 || ndx >= cache->map_cnt) return MDB_FAIL;
  // At the limit one tile must close before another opens, and the count then stays the same: with
  // max_open 3, an open_cnt of 3 remains 3, while 2 becomes 3 below.
  if (cache->open_cnt > 0 && cache->open_cnt == cache->max_open) {
    RTE_map_cache_node_type* lru = LeastRecent(cache);
    if (lru == nullptr) return MDB_NO_ROOM;
    if (unsigned const s = CloseFiles(cache->wa_tbl[lru->cache_ndx])) return s;
  }
  MDB_rte_nod_wa_type* wa = cache->wa_tbl[ndx];
  if (!FileOpen(wa)) {
    int32_t ofs = 0;
    if (unsigned const s = mdb_open_db_file(&wa->nod.file, wa->map_name, ".NOD", wa->user_hndl, &wa->nod.hdr_ofs))
      return s;
    if (unsigned const s = mdb_open_db_file(&wa->nod.file2, wa->map_name, ".NOD", wa->user_hndl, &ofs)) {
      // FileOpen looks at the first handle alone, so leaving it open here would make a half-opened
      // tile pass as open.
      mdb_fclose(&wa->nod.file);
      return s;
    }
  }
  if (cache->open_cnt != cache->max_open) ++cache->open_cnt;
  return MDB_OK;
}

MDB_rte_nod_wa_type* replace_map(RTE_map_cache_type* cache, MDB_rte_nod_wa_type const* wa) {
  using namespace rte_map_cache;
  RTE_map_cache_node_type* lru = LeastRecent(cache);
  if (lru == nullptr) return nullptr;
  MDB_rte_nod_wa_type* slot = cache->wa_tbl[lru->cache_ndx];
  // The lending tile keeps its node and index; the empty entry is what makes rte_get_map reclaim a
  // work area for it later.
  cache->wa_tbl[lru->cache_ndx] = nullptr;
  // The files must be tested before the work area is closed and reused, while the handle still
  // tells whether this tile was counted.
  if (FileOpen(slot) && cache->open_cnt > 0) --cache->open_cnt;
  MDB_close_rte_nod_work_area(slot);
  TakeIdentity(slot, wa, wa->wa_flags);
  MDB_copy_node_work_area(&slot->nod, &wa->nod);
  return slot;
}

namespace rte_map_cache {

// Limits for one Add call, passed separately because the two public entry points take them from
// different places: the cache itself or the calculation's configuration.
struct Limits_t {
  uint16_t max_maps;
  int16_t max_wa;
  uint8_t node_bits;
};

// Where the node of a new tile comes from; none gives 2.
using NodeSource_t = RTE_map_cache_node_type* (*)(void* ctx);

// The node the caller supplied.
RTE_map_cache_node_type* Given(void* ctx) { return static_cast<RTE_map_cache_node_type*>(ctx); }

// A node from the calculation's block heap, the search giving up memory when it is exhausted.
RTE_map_cache_node_type* FromHeap(void* ctx) {
  auto* wa = static_cast<RTE_wa_type*>(ctx);
  void* block = mdb_blk_heap_alloc(&wa->heap);
  while (block == nullptr) {
    // Both directions are pruned in each round, and the loop ends when neither reports progress.
    bool const fwd = rte_clist_prune_deadends(wa, &wa->fwd, false);
    bool const rev = rte_clist_prune_deadends(wa, &wa->rev, false);
    if (!fwd && !rev) break;
    rte_clist_defrag_block(wa);
    block = mdb_blk_heap_alloc(&wa->heap);
  }
  if (block == nullptr) {
    // Cutting the frontiers is the last resort, tried once after dead ends no longer yield a
    // block.
    rte_prune_frontiers(wa, false);
    rte_clist_defrag_block(wa);
    block = mdb_blk_heap_alloc(&wa->heap);
  }
  return block != nullptr ? new (block) RTE_map_cache_node_type() : nullptr;
}

// Adding a tile. The node of a new tile is taken before a work-area slot is carved or
// recycled, so that a missing node leaves the caller's work area and its files untouched.
unsigned Add(RTE_map_cache_type* cache, MDB_rte_nod_wa_type* wa, int16_t* out, uint8_t copy,
             mdb_blk_heap_wa_type* heap, Limits_t const& limits, NodeSource_t source, void* ctx) {
  RTE_map_cache_node_type* existing = rte_get_map_cache_info(cache, wa->map_id);
  // A known tile whose work area is lent goes on instead, and gets a new work area under its old
  // index and node.
  if (existing != nullptr && cache->wa_tbl[existing->cache_ndx] != nullptr) {
    if (out != nullptr) *out = existing->cache_ndx;
    return MDB_OK;
  }
  if (cache->map_cnt >= static_cast<int32_t>(limits.max_maps)) return MDB_FAIL;
  uint64_t const node_len = wa->nod.f2_node_len != 0 ? wa->nod.f2_node_len : wa->nod.f1_node_len;
  // Node indexes must fit in node_bits: a length of 0x2000000 with a shift of 8 gives 131072
  // nodes, refused at 16 or 17 bits and accepted at 18. The test against 64 avoids an undefined
  // shift.
  if (limits.node_bits < 64 && (node_len >> wa->nod.node_shift) >= (uint64_t{1} << limits.node_bits)) return MDB_FAIL;
  RTE_map_cache_node_type* node = nullptr;
  if (existing == nullptr) {
    node = source(ctx);
    if (node == nullptr) return MDB_NO_ROOM;
  }
  MDB_rte_nod_wa_type* slot = wa;
  if (copy) {
    slot = nullptr;
    if (cache->wa_cnt < limits.max_wa) {
      unsigned const s = CarveSlot(cache, heap, &slot);
      // Lack of room is not final, since a tile's work area may still be recycled below; other
      // heap errors are.
      if (s != MDB_OK && s != MDB_NO_ROOM) return s;
      if (s == MDB_OK) {
        *slot = *wa;
        ++cache->wa_cnt;
      }
    }
    if (slot == nullptr) {
      slot = replace_map(cache, wa);
      if (slot == nullptr) return MDB_NO_ROOM;
    }
    // The file handles now belong to the cache's copy; clearing the caller's state keeps them from
    // having two owners.
    MDB_init_node_work_area(&wa->nod);
  }
  int16_t const ndx = existing != nullptr ? existing->cache_ndx : cache->map_cnt;
  if (existing == nullptr) {
    *node = RTE_map_cache_node_type{};
    // Auto-close flags 3 become 7 for a copy, which makes the tile eligible for lending; without a
    // copy they stay 3.
    TakeIdentity(node, slot, static_cast<uint8_t>(slot->wa_flags | (copy ? 4 : 0)));
    node->cache_ndx = ndx;
    PushFront(cache, node);
    ++cache->map_cnt;
  }
  // The entry must be set before the files are opened, because rte_add_auto_close_map finds the
  // work area through the table.
  cache->wa_tbl[ndx] = slot;
  if (AutoClose(slot)) {
    if (unsigned const s = rte_add_auto_close_map(cache, ndx)) return s;
  }
  if (out != nullptr) *out = ndx;
  return MDB_OK;
}

}  // namespace rte_map_cache

unsigned rte_add_map_with_mem(RTE_map_cache_type* cache, MDB_rte_nod_wa_type* wa, int16_t* out, uint8_t copy,
                              mdb_blk_heap_wa_type* heap, uint8_t node_bits, RTE_map_cache_node_type* node) {
  rte_map_cache::Limits_t const limits{cache->max_maps, cache->max_open, node_bits};
  return rte_map_cache::Add(cache, wa, out, copy, heap, limits, &rte_map_cache::Given, node);
}

unsigned RTE_add_map(RTE_wa_type* wa, MDB_rte_nod_wa_type* tile, int16_t* out, uint8_t copy) {
  MDB_utl_assert_impl(wa->cfg != nullptr, "libs/UNT/MDB/RTE_MapCache", __LINE__);
  MDB_rte_cfg_type const* cfg = wa->cfg;
  // The work-area limit is a signed 16-bit value, so a larger setting is capped: 40000 becomes
  // 32767 instead of turning negative.
  rte_map_cache::Limits_t const limits{cfg->map_slot_cnt, static_cast<int16_t>(cfg->map_cache_cap2 > 0x7FFF ? 0x7FFF : cfg->map_cache_cap2),
                                       cfg->node_index_bits};
  return rte_map_cache::Add(&wa->maps, tile, out, copy, &wa->heap, limits, &rte_map_cache::FromHeap, wa);
}

MDB_rte_nod_wa_type* RTE_get_map(RTE_wa_type* wa, int16_t ndx, uint8_t reopen) {
  return rte_get_map(&wa->maps, ndx, reopen, wa->stats != nullptr ? &wa->stats->map_cache : nullptr);
}

MDB_rte_nod_wa_type* rte_open_cache_map(RTE_map_cache_type* cache, RTE_map_cache_node_type* node, uint8_t,
                                        RTE_map_cache_stats_type* stats) {
  using namespace rte_map_cache;
  RTE_map_cache_node_type* lender = LeastRecent(cache);
  if (lender == nullptr) return nullptr;
  MDB_rte_nod_wa_type* wa = cache->wa_tbl[lender->cache_ndx];
  cache->wa_tbl[lender->cache_ndx] = nullptr;
  cache->wa_tbl[node->cache_ndx] = wa;
  // Bit 2 is stripped, so node flags 7 give work-area flags 3, which still count as auto-close.
  TakeIdentity(wa, node, static_cast<uint8_t>(node->wa_flags & 3));
  // Opening the tile's graph file closes the lender's first.
  if (unsigned const s = MDB_open_nod_file(&wa->nod, wa->map_name, wa->user_hndl, nullptr, 0)) {
    (void)s;
    cache->wa_tbl[node->cache_ndx] = nullptr;
    if (cache->open_cnt > 0) --cache->open_cnt;
    return nullptr;
  }
  // The lender's files no longer count. Taking them off first, as from 3 to 2 at a limit of 3,
  // lets the next call count this tile without closing another one.
  if (cache->open_cnt > 0) --cache->open_cnt;
  if (rte_add_auto_close_map(cache, node->cache_ndx) != MDB_OK) return nullptr;
  wa->min_truck_lvl = rte_get_min_safe_truck_route_lvl(wa);
  // The level is computed from the newly opened graph and stored in the node too, so it survives
  // the next lending.
  node->min_truck_lvl = wa->min_truck_lvl;
  if (stats != nullptr) ++stats->reopens;
  return wa;
}

MDB_rte_nod_wa_type* rte_get_auto_close_map(RTE_map_cache_type* cache, int16_t ndx, RTE_map_cache_stats_type* stats) {
  // The entry must not be empty; rte_get_map handles lent tiles before coming here.
  MDB_rte_nod_wa_type* wa = cache->wa_tbl[ndx];
  if (rte_map_cache::FileOpen(wa)) {
    if (stats != nullptr) ++stats->hits;
    return wa;
  }
  if (rte_add_auto_close_map(cache, ndx) != MDB_OK) return nullptr;
  if (stats != nullptr) ++stats->reopens;
  return wa;
}

MDB_rte_nod_wa_type* rte_get_map(RTE_map_cache_type* cache, int16_t ndx, uint8_t reopen,
                                 RTE_map_cache_stats_type* stats) {
  using namespace rte_map_cache;
  if (ndx < 0 || ndx >= cache->map_cnt) return nullptr;
  RTE_map_cache_node_type* node = rte_get_map_cache_node(cache, ndx);
  if (node != nullptr) Unlink(cache, node);
  MDB_rte_nod_wa_type* wa = cache->wa_tbl[ndx];
  if (wa == nullptr) {
    wa = node != nullptr ? rte_open_cache_map(cache, node, reopen, stats) : nullptr;
  } else if (reopen && AutoClose(wa)) {
    wa = rte_get_auto_close_map(cache, ndx, stats);
  } else if (stats != nullptr) {
    ++stats->hits;
  }
  // The node goes back even when no work area was found, so the tile stays known and a later call
  // can try again.
  if (node != nullptr) PushFront(cache, node);
  return wa;
}

MDB_rte_nod_wa_type* rte_get_map_by_id(RTE_map_cache_type* cache, uint32_t map_id, uint8_t reopen,
                                       RTE_map_cache_stats_type* stats) {
  RTE_map_cache_node_type const* n = rte_get_map_cache_info(cache, map_id);
  return n != nullptr ? rte_get_map(cache, n->cache_ndx, reopen, stats) : nullptr;
}

void rte_cleanup_map_cache(RTE_map_cache_type* cache, uint32_t const* route_map_ids, uint32_t route_map_cnt) {
  for (int16_t i = 0; i < cache->map_cnt; ++i) {
    MDB_rte_nod_wa_type* wa = cache->wa_tbl[i];
    if (wa == nullptr || !rte_map_cache::AutoClose(wa)) continue;
    bool on_route = false;
    // With no ids the loop does not run, so each auto-close tile counts as off the route and is
    // closed.
    for (uint32_t k = 0; k < route_map_cnt && !on_route; ++k) on_route = route_map_ids[k] == wa->map_id;
    if (!on_route) {
      if (rte_map_cache::FileOpen(wa) && cache->open_cnt > 0) --cache->open_cnt;
      MDB_close_rte_nod_work_area(wa);
    }
  }
  if (route_map_cnt != 0 || cache->wa_free == nullptr) return;
  // Slots are carved downwards without gaps, so wa_free is the lowest and the wa_cnt slots from
  // there upwards are all of them.
  for (int16_t i = 0; i < cache->wa_cnt; ++i) MDB_destroy_rte_nod_wa(cache->wa_free + i);
}
