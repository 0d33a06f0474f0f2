#include "RTE_NodeMemo.h"

#include <cstddef>
#include <cstring>
#include <memory>
#include <new>
#include <type_traits>

#include "MDB_Frame.h"
#include "RTE_util.h"

namespace rte_node_memo {

// File-local, so that every expansion's look-up takes its helpers in line (a global function of
// position-independent code stays a call).
namespace {

static_assert(std::is_trivially_copyable_v<MDB_adj_node_info_type> && std::is_trivially_copyable_v<scposn_type>,
              "records are copied into raw memory");

// Room for the nodes one search loop expands on a graph of about 100,000 nodes: an index of
// 2^15 slots filled to three quarters at most, and the records behind it.
constexpr uint32_t kSlotBits = 15;
constexpr uint32_t kSlots = 1u << kSlotBits;
constexpr uint32_t kMaxUsed = kSlots / 4 * 3;
constexpr size_t kArenaBytes = size_t{12} << 20;

struct Slot_t {
  MDB_rte_nod_wa_type const* nod;
  void const* file;
  uint32_t loop;        // the loop that made it; another loop's slot is empty
  uint32_t map_id;
  uint32_t node_id;
  uint32_t offset;      // of the record in the arena
  uint8_t lvl;
  uint8_t rsltn_bits;
};

struct Memo_t {
  Slot_t slots[kSlots];
  std::unique_ptr<unsigned char[]> arena;  // pages touched only as records fill it
  RTE_wa_type const* owner = nullptr;
  uint32_t loop = 0;
  uint32_t used = 0;
  size_t arena_used = 0;
};

thread_local std::unique_ptr<Memo_t> tMemo;
// The memory through a plain pointer for the look-up of every expansion: a thread-local with a
// destructor is reached through a call that checks its initialisation.
thread_local Memo_t* tMemoAt = nullptr;
thread_local bool tOff = false;
thread_local uint64_t tHits = 0;

// A node's levels share its run of slots.
uint32_t Hash(MDB_rte_nod_wa_type const* nod, uint32_t node_id) {
  uint64_t h = reinterpret_cast<uintptr_t>(nod) >> 4;
  h = (h * 0x9E3779B97F4A7C15ull) ^ node_id;
  h *= 0xBF58476D1CE4E5B9ull;
  return static_cast<uint32_t>(h >> (64 - kSlotBits));
}

// The map work area, its graph file and the map it holds: within one loop a map's graph does
// not change, so a map work area that the map cache fills with another map, or a file opened
// again, misses; the host port's open-and-close count is not part of it (the map cache opens
// and closes tiles during a loop, which would empty the memory each time).
bool Matches(Slot_t const& s, uint32_t loop, MDB_rte_nod_wa_type const* nod, uint32_t node_id, uint8_t lvl) {
  return s.loop == loop && s.nod == nod && s.node_id == node_id && s.lvl == lvl && s.file == nod->nod.file &&
         s.map_id == nod->map_id && s.rsltn_bits == nod->rsltn_bits;
}

size_t Align(size_t n) { return (n + alignof(std::max_align_t) - 1) & ~(alignof(std::max_align_t) - 1); }

Memo_t* Armed(RTE_wa_type const* wa) {
  Memo_t* const m = tMemoAt;
  return m != nullptr && wa != nullptr && m->owner == wa && !tOff ? m : nullptr;
}

}  // namespace

}  // namespace rte_node_memo

void rte_node_memo_begin(RTE_wa_type const* wa) {
  using namespace rte_node_memo;
  if (tOff) return;
  if (!tMemo) {
    // Value-initialised: every slot of loop 0, which no armed loop has.
    tMemo.reset(new (std::nothrow) Memo_t());
    if (!tMemo) return;
    tMemo->arena.reset(new (std::nothrow) unsigned char[kArenaBytes]);
    if (!tMemo->arena) {
      tMemo.reset();
      return;
    }
    tMemoAt = tMemo.get();
  }
  Memo_t* const m = tMemo.get();
  if (++m->loop == 0) {
    // After 2^32 loops the numbers come round: the old slots are emptied once.
    for (Slot_t& s : m->slots) s.loop = 0;
    m->loop = 1;
  }
  m->used = 0;
  m->arena_used = 0;
  m->owner = wa;
}

void rte_node_memo_end(RTE_wa_type const* wa) {
  if (rte_node_memo::tMemo && rte_node_memo::tMemo->owner == wa) rte_node_memo::tMemo->owner = nullptr;
}

bool rte_node_memo_armed(RTE_wa_type const* wa) { return rte_node_memo::Armed(wa) != nullptr; }

RTE_node_memo_type* rte_node_memo_find(RTE_wa_type const* wa, MDB_rte_nod_wa_type const* nod, uint32_t node_id,
                                       uint8_t lvl) {
  using namespace rte_node_memo;
  Memo_t* const m = Armed(wa);
  if (m == nullptr || nod == nullptr) return nullptr;
  for (uint32_t i = Hash(nod, node_id);; i = (i + 1) & (kSlots - 1)) {
    Slot_t const& s = m->slots[i];
    if (s.loop != m->loop) return nullptr;
    if (Matches(s, m->loop, nod, node_id, lvl)) {
      ++tHits;
      return reinterpret_cast<RTE_node_memo_type*>(m->arena.get() + s.offset);
    }
  }
}

void rte_node_memo_prefetch(RTE_wa_type const* wa, MDB_rte_nod_wa_type const* nod, uint32_t const* node_ids,
                            unsigned cnt) {
  using namespace rte_node_memo;
  Memo_t const* const m = Armed(wa);
  if (rte_prefetch::gOff || m == nullptr || nod == nullptr) return;
  for (unsigned i = 0; i < cnt; ++i) __builtin_prefetch(&m->slots[Hash(nod, node_ids[i])]);
}

bool rte_node_memo_prefetch_record(RTE_wa_type const* wa, MDB_rte_nod_wa_type const* nod, uint32_t node_id) {
  using namespace rte_node_memo;
  Memo_t const* const m = Armed(wa);
  if (rte_prefetch::gOff || m == nullptr || nod == nullptr) return false;
  for (uint32_t i = Hash(nod, node_id);; i = (i + 1) & (kSlots - 1)) {
    Slot_t const& s = m->slots[i];
    if (s.loop != m->loop) return false;
    if (s.nod == nod && s.node_id == node_id) {
      // The record's head, its adjacencies and the far positions of a node of a few ways out.
      unsigned char const* const at = m->arena.get() + s.offset;
      for (unsigned k = 0; k < 7; ++k) __builtin_prefetch(at + 64 * k);
      return true;
    }
  }
}

RTE_node_memo_type* rte_node_memo_store(RTE_wa_type const* wa, MDB_rte_nod_wa_type const* nod, uint8_t lvl,
                                        RTE_node_memo_type const& reads) {
  using namespace rte_node_memo;
  Memo_t* const m = Armed(wa);
  if (m == nullptr || nod == nullptr || m->used >= kMaxUsed) return nullptr;
  size_t const n = reads.cnt;
  size_t const head = Align(sizeof(RTE_node_memo_type));
  size_t const adjs = Align(n * sizeof(MDB_adj_node_info_type));
  size_t const far = Align(n * sizeof(scposn_type));
  size_t const flags = Align(n * sizeof(uint32_t));
  size_t const bytes = Align(n * 2);
  size_t const size = head + adjs + far + flags + bytes;
  if (m->arena_used + size > kArenaBytes) return nullptr;
  uint32_t i = Hash(nod, reads.node.node_id);
  for (; m->slots[i].loop == m->loop; i = (i + 1) & (kSlots - 1))
    if (Matches(m->slots[i], m->loop, nod, reads.node.node_id, lvl)) break;
  unsigned char* const at = m->arena.get() + m->arena_used;
  auto* const rec = new (at) RTE_node_memo_type(reads);
  rec->adjs = reinterpret_cast<MDB_adj_node_info_type*>(at + head);
  rec->far = reinterpret_cast<scposn_type*>(at + head + adjs);
  rec->flags = reinterpret_cast<uint32_t*>(at + head + adjs + far);
  rec->attr_lo = at + head + adjs + far + flags;
  rec->zone = rec->attr_lo + n;
  rec->far_known = 0;
  if (n != 0) std::memcpy(static_cast<void*>(rec->adjs), reads.adjs, n * sizeof(MDB_adj_node_info_type));
  for (size_t k = 0; k < n; ++k) {
    rec->flags[k] = reads.fixed ? reads.flags[k] : 0;
    rec->attr_lo[k] = reads.fixed ? reads.attr_lo[k] : 0;
    rec->zone[k] = reads.fixed ? reads.zone[k] : 0;
  }
  Slot_t& s = m->slots[i];
  bool const fresh = s.loop != m->loop;
  s.nod = nod;
  s.file = nod->nod.file;
  s.loop = m->loop;
  s.map_id = nod->map_id;
  s.node_id = reads.node.node_id;
  s.offset = static_cast<uint32_t>(m->arena_used);
  s.lvl = lvl;
  s.rsltn_bits = nod->rsltn_bits;
  if (fresh) ++m->used;
  m->arena_used += size;
  return rec;
}

uint64_t rte_node_memo_hits() { return rte_node_memo::tHits; }

void rte_node_memo_enable(bool on) {
  rte_node_memo::tOff = !on;
  if (!on && rte_node_memo::tMemo) rte_node_memo::tMemo->owner = nullptr;
}
