/*
 * Hands out and takes back the memory of search entries, where an open entry fills a heap block
 * and closed entries share one in slots. A free slot in a block still in use holds its own record
 * in the free_slots tree, which allocation draws on before it takes a new block. When the heap is
 * exhausted, the allocators reclaim by merging half-used blocks, removing dead ends and pruning
 * whatever lies far behind the open entries. Between batch begin and end a per-thread bit table
 * stands in for the tree, and functions that need the tree end the batch first.
 */
#include "RTE_EntryMemory.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "MDB_Frame.h"
#include "RTE_ListValidation.h"
#include "RTE_SearchLists.h"
#include "RTE_WorkArea.h"
#include "RTE_util.h"

namespace rte_entry_memory {

// A zeroed open entry made in a heap block just taken, counted in the direction's open entries.
RTE_olist_entry_tag* OpenEntryIn(RTE_wa_type* wa, RTE_srch_wa_type* srch, void* block) {
  ++srch->olist_cnt;
  if (wa->olist_entry_size > sizeof(RTE_olist_entry_tag))
    std::memset(static_cast<uint8_t*>(block) + sizeof(RTE_olist_entry_tag), 0,
                wa->olist_entry_size - sizeof(RTE_olist_entry_tag));
  if (wa->stats != nullptr) {
    // The peak covers both directions together, so it is taken after this direction's count has
    // gone up.
    wa->stats->peak_open = std::max(wa->stats->peak_open, wa->fwd.olist_cnt + wa->rev.olist_cnt);
  }
  return new (block) RTE_olist_entry_tag();
}

char const kSlotSource[] = "libs/UNT/MDB/rte_prv_lib";
char const kPruneSource[] = "libs/UNT/MDB/RTE_clist";
// Passed to the list check after frontier pruning as the line to report, where the other checks
// pass __LINE__.
constexpr unsigned kFrontierCheckLine = 1149;
// The most ancestors one walk from an open entry keeps during frontier pruning.
constexpr int kAncestorWalk = 31;

uint8_t* BlockOf(RTE_wa_type const* wa, void const* p) {
  // Integer division rounds any address inside a block down to the block's start. With blk_sz 128,
  // an entry at offset 192 gives 192 / 128 = 1, so its block begins at 128; with 64-byte slots
  // SlotOf then yields (192 - 128) / 64 = 1.
  auto const offset = static_cast<size_t>(static_cast<uint8_t const*>(p) - wa->heap.mem);
  return wa->heap.mem + offset / wa->heap.blk_sz * wa->heap.blk_sz;
}

unsigned SlotOf(RTE_wa_type const* wa, void const* p) {
  return static_cast<unsigned>((static_cast<uint8_t const*>(p) - BlockOf(wa, p)) / wa->clist_entry_size);
}

// One bit per slot: two slots give 3. The map is a single byte, so a block can describe at most
// eight slots.
uint8_t AllSlots(RTE_wa_type const* wa) { return static_cast<uint8_t>((1u << wa->clist_per_blk) - 1u); }

// Turns a slot (already filled with 0xFF) into its block's free-slot record.
RTE_free_entry_t* MakeRecord(void* slot, uint8_t slot_map) {
  auto* rec = static_cast<RTE_free_entry_t*>(slot);
  // A set bit means the slot is in use, not free. A map of 0 therefore says the whole block can go
  // back to the heap.
  rec->slot_map = slot_map;
  std::memset(rec->owner, 0xFF, sizeof rec->owner);
  rec->less = nullptr;
  rec->greater = nullptr;
  rec->balance = 0;
  return rec;
}

void CheckLists(RTE_wa_type* wa, char const* source, unsigned line) {
  // Runs only when validation is switched on. The source and line passed in make the assertion
  // point at the caller.
  if (wa->validate_lists != 0) MDB_utl_assert_impl(rte_validate_clists(wa, false), source, line);
}

}  // namespace rte_entry_memory

namespace rte_free_batch {

// The blocks with one free slot during a finish, by block index: `held` bit k says block k has
// a free-slot record, `second` that the record is its slot 1 (else slot 0). Words outside
// [lo, hi] are zero; between finishes every word is.
struct Batch_t {
  RTE_wa_type const* owner = nullptr;  // the work area whose finish is batched; null: none
  bool checked = false;                // the tree is kept beside the table
  std::vector<uint64_t> held;
  std::vector<uint64_t> second;
  uint32_t lo = 0;
  uint32_t hi = 0;
};

thread_local std::unique_ptr<Batch_t> tStorage;
// Reached through the plain pointer by every free (a thread-local with a destructor is reached
// through a call that checks its initialisation).
thread_local Batch_t* tBatch = nullptr;
// Read when a batch begins; while it is set, no batch starts and frees go straight to the tree.
thread_local bool tOff = false;
// Copied into the batch when it begins, so changing it in the middle of a finish has no effect on
// that finish.
thread_local bool tCheck = false;
thread_local uint64_t tFrees = 0;
thread_local uint64_t tMismatches = 0;

inline Batch_t* ArmedFor(RTE_wa_type const* wa) {
  // Gives null also when this thread's batch belongs to another work area, whose frees then take
  // the tree route.
  Batch_t* const b = tBatch;
  return b != nullptr && b->owner == wa ? b : nullptr;
}

inline uint32_t BlockIndex(RTE_wa_type const* wa, void const* p) {
  return static_cast<uint32_t>(static_cast<size_t>(static_cast<uint8_t const*>(p) - wa->heap.mem) / wa->heap.blk_sz);
}

// Block 70 is bit 6 of word 1: 70 >> 6 is 1 and 70 & 63 is 6.
inline bool Bit(std::vector<uint64_t> const& v, uint32_t k) { return ((v[k >> 6] >> (k & 63)) & 1u) != 0; }

inline void Note(Batch_t* b, uint32_t k, unsigned slot) {
  uint32_t const w = k >> 6;
  b->held[w] |= uint64_t{1} << (k & 63);
  if (slot != 0) {
    b->second[w] |= uint64_t{1} << (k & 63);
  } else {
    b->second[w] &= ~(uint64_t{1} << (k & 63));
  }
  // The touched range only grows during a finish. Ending the batch scans and clears just these
  // words, so a bit set outside the range would be lost and would leak into the next finish.
  b->lo = std::min(b->lo, w);
  b->hi = std::max(b->hi, w);
}

inline void Forget(Batch_t* b, uint32_t k) {
  // The range stays as it is, since it only has to cover the words that are not zero.
  b->held[k >> 6] &= ~(uint64_t{1} << (k & 63));
  b->second[k >> 6] &= ~(uint64_t{1} << (k & 63));
}

void NoteTree(Batch_t* b, RTE_wa_type const* wa, RTE_free_entry_t* n) {
  // Recurses into the less side and loops along the greater side. The tree itself is only read, so
  // it can stay in use when the batch is checked.
  while (n != nullptr) {
    NoteTree(b, wa, n->less);
    uint32_t const k = BlockIndex(wa, n);
    Note(b, k, rte_entry_memory::SlotOf(wa, n));
    n = n->greater;
  }
}

// The table's records in block order, one at a time.
struct Records_t {
  RTE_wa_type const* wa;
  Batch_t const* b;
  uint32_t w;
  uint64_t bits;

  // The caller must not ask for more records than the table holds: the scan for the next non-zero
  // word has no bound of its own. Build keeps to this by asking for exactly the number of bits
  // counted beforehand.
  RTE_free_entry_t* Next() {
    while (bits == 0) bits = b->held[++w];
    uint32_t const k = w * 64 + static_cast<uint32_t>(__builtin_ctzll(bits));
    // Clears the lowest set bit, the one just used: 1100 in binary becomes 1000.
    bits &= bits - 1;
    uint8_t* const block = wa->heap.mem + size_t{k} * wa->heap.blk_sz;
    // The table stores no address. Block index and slot bit are enough to compute it, because the
    // record lies in the free slot itself.
    return reinterpret_cast<RTE_free_entry_t*>(block + (Bit(b->second, k) ? wa->clist_entry_size : 0u));
  }
};

// A balanced tree of the next n records (taken in order: the less subtree first); *height its
// height. Halving keeps the two subtrees' heights at most one apart at every node.
RTE_free_entry_t* Build(Records_t* recs, size_t n, int32_t* height) {
  if (n == 0) {
    *height = 0;
    return nullptr;
  }
  int32_t hl = 0, hg = 0;
  // The less subtree must be built before Next is called, since records come out in ascending
  // block order and the node needs the one after them. For n = 4 the split is 2 records, the node,
  // and 1 record, giving heights 2 and 1 and a balance of -1.
  RTE_free_entry_t* const less = Build(recs, n / 2, &hl);
  RTE_free_entry_t* const node = recs->Next();
  node->less = less;
  node->greater = Build(recs, n - n / 2 - 1, &hg);
  node->balance = hg - hl;
  *height = std::max(hl, hg) + 1;
  return node;
}

// Whether every node's balance is its subtrees' difference in height, within -1..1.
bool Balanced(RTE_free_entry_t const* n, int32_t* height) {
  if (n == nullptr) {
    *height = 0;
    return true;
  }
  int32_t hl = 0, hg = 0;
  // On a failure the height is left unset, which does no harm because each caller up the recursion
  // returns false at once.
  if (!Balanced(n->less, &hl) || !Balanced(n->greater, &hg)) return false;
  *height = std::max(hl, hg) + 1;
  return n->balance == hg - hl && n->balance >= -1 && n->balance <= 1;
}

void ClearTable(Batch_t* b, uint32_t hi) {
  // Restores the all-zero state that the next batch relies on, as beginning one does not clear the
  // words it reuses.
  for (uint32_t w = b->lo; w <= hi; ++w) {
    b->held[w] = 0;
    b->second[w] = 0;
  }
}

void InOrder(RTE_free_entry_t* n, std::vector<RTE_free_entry_t*>* out) {
  while (n != nullptr) {
    InOrder(n->less, out);
    out->push_back(n);
    n = n->greater;
  }
}

}  // namespace rte_free_batch

namespace rte_entry_memory {

// The tree's other users end a batched finish first, so that they see the tree whole.
inline void EndBatch(RTE_wa_type* wa) {
  if (rte_free_batch::ArmedFor(wa) != nullptr) rte_free_slots_batch_end(wa);
}

// A free during a batched finish, without the tree: the same record made in the slot, the same
// decision (the block's record, where it has one, loses the slot's bit, and the block goes back
// to the heap when no live slot is left) as the tree's insert and removal below take.
void FreeSlotBatched(RTE_wa_type* wa, rte_free_batch::Batch_t* b, RTE_clist_entry_tag* entry, uint8_t* block,
                     unsigned slot) {
  using namespace rte_free_batch;
  ++tFrees;
  RTE_free_entry_t* const rec = MakeRecord(entry, 0);
  uint32_t const k = BlockIndex(wa, block);
  // The first free in this block: the slot becomes the record. Freeing slot 1 of 2 leaves the map
  // 3 & ~2 = 1, meaning slot 0 is still in use.
  if (!Bit(b->held, k)) {
    rec->slot_map = static_cast<uint8_t>(AllSlots(wa) & ~(1u << slot));
    Note(b, k, slot);
    return;
  }
  // The block's other slot was free already and holds the record, so that one is updated and the
  // new one stays unused.
  auto* const held = reinterpret_cast<RTE_free_entry_t*>(block + (Bit(b->second, k) ? wa->clist_entry_size : 0u));
  held->slot_map = static_cast<uint8_t>(held->slot_map & ~(1u << slot));
  if (held->slot_map == 0) {
    // The table must drop the block as well, or ending the batch would build a tree node inside
    // memory already given back to the heap.
    Forget(b, k);
    mdb_blk_heap_free(&wa->heap, block);
  }
}

// Returns a slot without checking the lists: the callers that free in the middle of a change
// check once the change is whole.
void FreeSlot(RTE_wa_type* wa, RTE_clist_entry_tag* entry) {
  // Wipes the entry, so callers must have read its links before this. MakeRecord counts on the
  // fill for the bytes it does not set.
  std::memset(static_cast<void*>(entry), 0xFF, wa->clist_entry_size);
  uint8_t* const block = BlockOf(wa, entry);
  // With one slot per block there can be no partly free block, so no record is needed.
  if (wa->clist_per_blk <= 1) {
    mdb_blk_heap_free(&wa->heap, block);
    return;
  }
  unsigned const slot = SlotOf(wa, entry);
  rte_free_batch::Batch_t* const batch = rte_free_batch::ArmedFor(wa);
  if (batch != nullptr && !batch->checked) return FreeSlotBatched(wa, batch, entry, block, slot);
  RTE_free_entry_t* rec = MakeRecord(entry, 0);
  // The insert returns rec itself when the block had no record yet, otherwise the record already
  // there.
  RTE_free_entry_t* held = RTE_free_entry_insert(&wa->free_slots, rec);
  if (batch != nullptr) {
    // The check: the table's answer against the tree's, then the table follows the tree.
    using namespace rte_free_batch;
    ++tFrees;
    uint32_t const k = BlockIndex(wa, block);
    bool const table_held = Bit(batch->held, k);
    auto* const table_rec =
        reinterpret_cast<RTE_free_entry_t*>(block + (Bit(batch->second, k) ? wa->clist_entry_size : 0u));
    // The two must agree on whether the block had a record and, if it had, on which slot holds it.
    if (table_held != (held != rec) || (table_held && table_rec != held)) ++tMismatches;
    if (held == rec) {
      Note(batch, k, slot);
    } else if ((held->slot_map & ~(1u << slot) & 0xFFu) == 0) {
      Forget(batch, k);
    }
  }
  if (held == rec) {
    rec->slot_map = static_cast<uint8_t>(AllSlots(wa) & ~(1u << slot));
    return;
  }
  held->slot_map = static_cast<uint8_t>(held->slot_map & ~(1u << slot));
  if (held->slot_map == 0) {
    // The record lives inside the block, so it has to leave the tree before the block is returned.
    RTE_free_entry_remove(&wa->free_slots, held);
    mdb_blk_heap_free(&wa->heap, block);
  }
}

RTE_closed_list_trp* ListOf(RTE_srch_wa_type* srch, RTE_closed_list_trp* lists, uint32_t node_id) {
  // The mask is the list count less one, so it picks the list directly: with mask 15, node 37 goes
  // to list 5.
  return &lists[node_id & srch->clist_mask];
}

// The entry was copied from `old` to `now`: every reference to the old address follows it.
void Rehome(RTE_wa_type* wa, RTE_clist_entry_tag* old, RTE_clist_entry_tag* now) {
  // The copy already carries the right links outward; what is repaired here are the links pointing
  // in, from the parent's child chain, the children, and the list tree around the entry.
  if (now->parent != nullptr) {
    rte_search_lists::UnlinkChild(now->parent, old);
    rte_search_lists::LinkChild(now->parent, now);
  }
  for (RTE_list_entry_base_tag* c = now->first_child; c != nullptr; c = c->next_sibling) c->parent = now;
  if (now->tparent != nullptr) {
    if (now->tparent->tleft == old) {
      now->tparent->tleft = now;
    } else {
      now->tparent->tright = now;
    }
  } else {
    // An entry without a tree parent may be the root of a list in either direction, in the main or
    // the alternate set. The node id and mask narrow each set to one list; when the entry is root
    // of none, no list changes.
    RTE_closed_list_trp* const arrays[4] = {wa->fwd.clists, wa->rev.clists, wa->fwd.alt_clists, wa->rev.alt_clists};
    uint32_t const masks[4] = {wa->fwd.clist_mask, wa->rev.clist_mask, wa->fwd.clist_mask, wa->rev.clist_mask};
    for (int i = 0; i < 4; ++i) {
      if (arrays[i] == nullptr) continue;
      RTE_closed_list_trp& list = arrays[i][now->node_id & masks[i]];
      if (list.root == old) {
        list.root = now;
        break;
      }
    }
  }
  if (now->tleft != nullptr) now->tleft->tparent = now;
  if (now->tright != nullptr) now->tright->tparent = now;
}

RTE_clist_entry_tag* MoveEntry(RTE_wa_type* wa, RTE_clist_entry_tag* old, void* to) {
  std::memcpy(to, static_cast<void const*>(old), sizeof(RTE_clist_entry_tag));
  auto* now = static_cast<RTE_clist_entry_tag*>(to);
  // The old slot must still be intact here, as its address is handed on for unlinking. Callers
  // wipe it only after the move.
  Rehome(wa, old, now);
  rte_clist_index_moved(old, now);
  return now;
}

bool IsDeadEnd(RTE_clist_entry_tag const* e) {
  // Goes by the stored child count, not the child chain, so whoever unlinks a child must also
  // lower its parent's count.
  return rte_entry_state(e) == RTE_STATE_CLOSED && rte_child_cnt(e) == 0;
}

// Frontier pruning of both directions, the one named by prune_dir first; never once a solution
// exists, so that a found path stays whole.
bool PruneFrontiers(RTE_wa_type* wa, bool aggressive) {
  if (wa->sol_cnt != 0) return false;
  bool freed = rte_clist_prune_frontier(wa, wa->prune_dir == 0 ? &wa->fwd : &wa->rev, aggressive);
  if (!freed) {
    // The switch outlasts the call: the direction that had to help out now is tried first next
    // time.
    wa->prune_dir ^= 1;
    freed = rte_clist_prune_frontier(wa, wa->prune_dir == 0 ? &wa->fwd : &wa->rev, aggressive);
  }
  if (aggressive && freed && wa->stats != nullptr && wa->stats->pruned_hard == 0) wa->stats->pruned_hard = 1;
  return freed;
}

bool HasChildInState(RTE_list_entry_base_tag const* e, unsigned state) {
  for (RTE_list_entry_base_tag const* c = e->first_child; c != nullptr; c = c->next_sibling) {
    if (rte_entry_state(c) == state) return true;
  }
  return false;
}

// Keeps an entry in a scratch list; a duplicate there takes its children and it goes.
void Keep(RTE_wa_type* wa, RTE_closed_list_trp* list, RTE_clist_entry_tag* e) {
  RTE_clist_entry_tag* held = RTE_closed_list_insert(list, e);
  // The list already held an entry with the same key. Its slot is freed without a list check,
  // since pruning is still halfway through.
  if (held != e) {
    transfer_list_entry_children(e, held, list);
    FreeSlot(wa, e);
  }
}

// One walk of frontier pruning: the ancestors of an open entry move into the scratch lists.
void KeepAncestors(RTE_srch_wa_type* srch, RTE_closed_list_trp* scratch, RTE_olist_entry_tag* open) {
  RTE_list_entry_base_tag* prev = open;
  bool prev_kept_before = false;
  RTE_clist_entry_tag* last = nullptr;
  bool last_moved = false;
  RTE_list_entry_base_tag* a = open->parent;
  // Step runs from 0 to 30, so 31 ancestors are taken at most. An open entry with 40 ancestors
  // keeps the nearest 31 and is cut above the last of them.
  for (int step = 0; a != nullptr && step < kAncestorWalk; ++step, a = a->parent) {
    RTE_seg_id_type const key = rte_entry_key(a);
    bool moved = false;
    // Yields the kept entry for the key; moved tells whether this walk brought it into the scratch
    // lists or an earlier walk already had.
    RTE_clist_entry_tag* const found = rte_clist_prune_walk_take(srch, scratch, key, &moved);
    if (found == nullptr) break;
    // An earlier walk may have ended at prev and marked it as cut. This walk has just kept its
    // parent too, so the mark no longer holds.
    if (prev_kept_before) prev->entry_flags &= static_cast<uint16_t>(~RTE_EF_CUT_ABOVE);
    last = found;
    last_moved = moved;
    prev = found;
    prev_kept_before = !moved;
  }
  if (last != nullptr) {
    // Only an entry this walk brought in is marked, since one kept before got its mark from the
    // walk that moved it. A parent in the anchor state does not count as a cut.
    if (last_moved && last->parent != nullptr && rte_entry_state(last->parent) != RTE_STATE_ANCHOR) {
      last->entry_flags |= RTE_EF_CUT_ABOVE;
    }
  } else if (open->parent == nullptr || rte_entry_state(open->parent) != RTE_STATE_ANCHOR) {
    open->entry_flags |= RTE_EF_CUT_ABOVE;
  }
}

// A dropped entry's child loses its parent: it is re-keyed in whichever list holds it, and
// merged into an entry that already has the new key.
void Orphan(RTE_wa_type* wa, RTE_srch_wa_type* srch, RTE_clist_entry_tag* dropped, RTE_list_entry_base_tag* child) {
  // The parent's node id is part of the key. The child must thus be found and removed under the
  // old key while its parent link still stands, and inserted again only once the link is cleared.
  RTE_seg_id_type const key{child->node_id, dropped->node_id, child->link_id};
  RTE_closed_list_trp* list = ListOf(srch, wa->tmp_clists, key.node_id);
  auto* c = static_cast<RTE_clist_entry_tag*>(child);
  // The child may already be kept or still be waiting in the direction's own lists. An equal key
  // is not enough: the search has to return this very entry, and an open one is in neither.
  if (rte_entry_state(child) == RTE_STATE_OPEN || RTE_closed_list_search(list, &key, UTL_TRP_EQUAL) != c) {
    list = ListOf(srch, srch->clists, key.node_id);
    if (rte_entry_state(child) == RTE_STATE_OPEN || RTE_closed_list_search(list, &key, UTL_TRP_EQUAL) != c) {
      child->parent = nullptr;  // in no closed list: nothing to re-key
      return;
    }
  }
  RTE_closed_list_remove(list, c);
  child->parent = nullptr;
  RTE_clist_entry_tag* held = RTE_closed_list_insert(list, c);
  if (held != c) {
    transfer_list_entry_children(c, held, list);
    FreeSlot(wa, c);
  }
}

}  // namespace rte_entry_memory

RTE_clist_entry_tag* rte_alloc_closed_entry(RTE_wa_type* wa) {
  // While an unchecked batch runs the tree root is null, so the free slots would be overlooked and
  // a new block taken instead.
  rte_entry_memory::EndBatch(wa);
  void* slot;
  // Half-used blocks are filled up first; a new block is taken only when no free slot is on
  // record.
  if (RTE_free_entry_is_empty(&wa->free_slots)) {
    auto* block = static_cast<uint8_t*>(mdb_blk_heap_alloc(&wa->heap));
    if (block == nullptr) return nullptr;
    if (wa->clist_per_blk > 1) {
      uint8_t* second = block + wa->clist_entry_size;
      std::memset(second, 0xFF, wa->clist_entry_size);
      // The new block's first slot goes to the caller, so the second is recorded with map 1: slot
      // 0 in use.
      RTE_free_entry_insert(&wa->free_slots, rte_entry_memory::MakeRecord(second, 1));
    }
    slot = block;
  } else {
    slot = rte_get_first_free_entry(&wa->free_slots, &wa->heap, wa->clist_entry_size, wa->clist_per_blk);
    if (slot == nullptr) return nullptr;
  }
  // The value-initialising new zeroes the entry; a configured size beyond it is zeroed too.
  if (wa->clist_entry_size > sizeof(RTE_clist_entry_tag))
    std::memset(static_cast<uint8_t*>(slot) + sizeof(RTE_clist_entry_tag), 0,
                wa->clist_entry_size - sizeof(RTE_clist_entry_tag));
  return new (slot) RTE_clist_entry_tag();
}

void rte_free_closed_entry(RTE_wa_type* wa, RTE_clist_entry_tag* entry) {
  // The batch is not ended here, because FreeSlot itself chooses between table and tree.
  rte_entry_memory::FreeSlot(wa, entry);
  rte_entry_memory::CheckLists(wa, rte_entry_memory::kSlotSource, __LINE__);
}

void rte_free_slots_batch_begin(RTE_wa_type* wa) {
  using namespace rte_free_batch;
  // The table has a single bit to tell which slot is free, so it can only describe blocks of
  // exactly two slots.
  if (tOff || wa == nullptr || wa->clist_per_blk != 2 || wa->heap.mem == nullptr || wa->heap.blk_sz == 0) return;
  // A thread holds one batch at a time. An armed one is ended first, which rebuilds its tree, even
  // when it belongs to the same work area.
  if (tBatch != nullptr && tBatch->owner != nullptr) rte_free_slots_batch_end(const_cast<RTE_wa_type*>(tBatch->owner));
  // Rounds up to at least one word beyond the whole ones: 100 blocks give 164 / 64 = 2 words, 128
  // blocks give 3.
  size_t const words = (size_t{wa->heap.mem_sz} / wa->heap.blk_sz + 64) / 64;
  try {
    if (!tStorage) {
      tStorage = std::make_unique<Batch_t>();
      tBatch = tStorage.get();
    }
    if (tBatch->held.size() < words) {
      tBatch->held.resize(words, 0);
      tBatch->second.resize(words, 0);
    }
  } catch (...) {
    return;
  }
  Batch_t* const b = tBatch;
  // An empty range, lo above hi, which the first Note turns into a real one.
  b->lo = static_cast<uint32_t>(words);
  b->hi = 0;
  b->checked = tCheck;
  b->owner = wa;
  // Slots that were free before the batch must be in the table too, or freeing the other slot of
  // such a block would look like its first free and the block would not return to the heap.
  NoteTree(b, wa, wa->free_slots.root);
  // The records stay in their slots and only the root is dropped; ending the batch links them into
  // a new tree. A checked batch keeps the tree to compare with.
  if (!b->checked) wa->free_slots.root = nullptr;
}

void rte_free_slots_batch_end(RTE_wa_type* wa) {
  using namespace rte_free_batch;
  Batch_t* const b = ArmedFor(wa);
  if (b == nullptr) return;
  b->owner = nullptr;
  // If nothing was noted, lo is still the word count, at least 1, and hi is 0. The loops then do
  // not run, n is 0 and Build gives an empty tree.
  uint32_t const hi = std::min<uint32_t>(b->hi, static_cast<uint32_t>(b->held.size()) - 1);
  size_t n = 0;
  for (uint32_t w = b->lo; w <= hi; ++w) n += static_cast<size_t>(__builtin_popcountll(b->held[w]));
  Records_t recs{wa, b, b->lo, b->lo <= hi ? b->held[b->lo] : 0};
  if (b->checked) {
    // The tree was kept: its records in order against the table's.
    std::vector<RTE_free_entry_t*> tree;
    try {
      InOrder(wa->free_slots.root, &tree);
    } catch (...) {
      tree.clear();
      // Running out of memory for the list is made to fail the size test, so it counts as a
      // mismatch and the kept tree stays in place.
      n = ~size_t{0};
    }
    bool same = tree.size() == n;
    for (size_t i = 0; same && i < n; ++i) same = tree[i] == recs.Next();
    if (!same) {
      ++tMismatches;
    } else {
      // The same records: the tree made from the table takes the kept one's place, and is
      // checked for its order and balances.
      recs = Records_t{wa, b, b->lo, b->lo <= hi ? b->held[b->lo] : 0};
      int32_t height = 0;
      wa->free_slots.root = Build(&recs, n, &height);
      tree.clear();
      // Clearing a vector keeps its capacity, so collecting the same number of nodes again does
      // not allocate outside the try block.
      InOrder(wa->free_slots.root, &tree);
      int32_t checked_height = 0;
      if (!Balanced(wa->free_slots.root, &checked_height) || checked_height != height || tree.size() != n ||
          !std::is_sorted(tree.begin(), tree.end()))
        ++tMismatches;
    }
    return ClearTable(b, hi);
  }
  int32_t height = 0;
  wa->free_slots.root = Build(&recs, n, &height);
  ClearTable(b, hi);
}

// Switching off affects later begins only; a batch already running goes on until it is ended.
void rte_free_slots_batch_enable(bool on) { rte_free_batch::tOff = !on; }
void rte_free_slots_batch_check(bool on) { rte_free_batch::tCheck = on; }
uint64_t rte_free_slots_batch_frees() { return rte_free_batch::tFrees; }
uint64_t rte_free_slots_batch_mismatches() { return rte_free_batch::tMismatches; }

RTE_clist_entry_tag* rte_alloc_closed_entry_aggressively(RTE_wa_type* wa) {
  for (;;) {
    if (RTE_clist_entry_tag* e = rte_alloc_closed_entry(wa)) return e;
    // Each round removes a single dead end, forward first, and tries again, so no more of the
    // search is given up than the one entry needs. The loop ends when neither direction has one to
    // offer.
    if (!rte_clist_prune_deadends(wa, &wa->fwd, false) && !rte_clist_prune_deadends(wa, &wa->rev, false)) break;
  }
  // Checkpoints are sacrificed only if the milder pass freed nothing. Pruning frees closed
  // entries, so a pointer to one held across this call may no longer be good.
  if (!rte_entry_memory::PruneFrontiers(wa, false)) rte_entry_memory::PruneFrontiers(wa, true);
  return rte_alloc_closed_entry(wa);
}

RTE_olist_entry_tag* rte_alloc_olist_entry(RTE_wa_type* wa, RTE_srch_wa_type* srch) {
  void* block = mdb_blk_heap_alloc(&wa->heap);
  while (block == nullptr) {
    // An open entry needs a whole block, so a freed slot alone does not help. Moving the live
    // entry out of a half-used block may complete one, and this is tried before any entry is given
    // up and again after each dead end removed. Closed entries can move here, so addresses kept by
    // the caller may go stale.
    rte_clist_defrag_block(wa);
    block = mdb_blk_heap_alloc(&wa->heap);
    if (block != nullptr) break;
    if (!rte_clist_prune_deadends(wa, srch, false) &&
        !rte_clist_prune_deadends(wa, rte_other_srch(wa, srch), false)) {
      break;
    }
  }
  if (block == nullptr) {
    if (!rte_entry_memory::PruneFrontiers(wa, false)) rte_entry_memory::PruneFrontiers(wa, true);
    // Pruning may have left its free slots scattered over half-used blocks, so one more merge
    // comes before the last attempt.
    rte_clist_defrag_block(wa);
    block = mdb_blk_heap_alloc(&wa->heap);
    if (block == nullptr) return nullptr;
  }
  return rte_entry_memory::OpenEntryIn(wa, srch, block);
}

RTE_olist_entry_tag* rte_alloc_olist_entry_no_reclaim(RTE_wa_type* wa, RTE_srch_wa_type* srch) {
  // Nothing is moved or pruned, so pointers to existing entries stay good; the price is a null
  // result as soon as the heap has no free block.
  void* const block = mdb_blk_heap_alloc(&wa->heap);
  return block != nullptr ? rte_entry_memory::OpenEntryIn(wa, srch, block) : nullptr;
}

void rte_free_olist_entry(RTE_wa_type* wa, RTE_srch_wa_type* srch, RTE_olist_entry_tag* entry) {
  // The direction must be the one the entry was allocated for, or both open counts drift. The
  // entry is not taken off any list here.
  --srch->olist_cnt;
  mdb_blk_heap_free(&wa->heap, entry);
}

unsigned rte_clist_defrag_block(RTE_wa_type* wa) {
  rte_entry_memory::EndBatch(wa);
  if (wa->stats != nullptr) ++wa->stats->defrag_calls;
  RTE_free_entry_t* rec = RTE_free_entry_search_greatest(&wa->free_slots);
  if (rec == nullptr) return 2;
  // The record leaves the tree before slots are asked for, otherwise the block being emptied could
  // be offered as the target for its own entries.
  RTE_free_entry_remove(&wa->free_slots, rec);
  uint8_t* const block = rte_entry_memory::BlockOf(wa, rec);
  for (unsigned i = 0; i < wa->clist_per_blk; ++i) {
    if (((rec->slot_map >> i) & 1u) == 0) continue;
    void* to = rte_get_first_free_entry(&wa->free_slots, &wa->heap, wa->clist_entry_size, wa->clist_per_blk);
    if (to == nullptr) {
      // With no other slot to be had the block stays in use, and its record goes back with the
      // bits of the slots not yet moved.
      RTE_free_entry_insert(&wa->free_slots, rec);
      return 2;
    }
    // Cleared as soon as a target is found, so that the record is right if a later slot of the
    // block finds none.
    rec->slot_map = static_cast<uint8_t>(rec->slot_map & ~(1u << i));
    auto* old = reinterpret_cast<RTE_clist_entry_tag*>(block + static_cast<size_t>(i) * wa->clist_entry_size);
    rte_entry_memory::MoveEntry(wa, old, to);
    std::memset(static_cast<void*>(old), 0xFF, wa->clist_entry_size);
  }
  mdb_blk_heap_free(&wa->heap, block);
  return 0;
}

void swap_blocks(RTE_wa_type* wa, void* from, void* to) {
  rte_entry_memory::EndBatch(wa);
  auto* const src = static_cast<uint8_t*>(from);
  auto* const dst = static_cast<uint8_t*>(to);
  uint8_t live = rte_entry_memory::AllSlots(wa);
  // A record for the source block tells which slots are in use; without one all of them are. It is
  // taken out of the tree here because the block's free slot will be recorded at the new place.
  if (RTE_free_entry_t* rec = RTE_free_entry_remove(&wa->free_slots, static_cast<RTE_free_entry_t*>(from))) {
    live = rec->slot_map;
  }
  // Slot by slot, copying each just before its references move, so that entries of the block
  // that refer to each other carry the repaired links along.
  for (unsigned i = 0; i < wa->clist_per_blk; ++i) {
    size_t const at = static_cast<size_t>(i) * wa->clist_entry_size;
    if ((live >> i) & 1u) {
      // Entries go one way only: whatever the target block held is overwritten, and the source
      // block is not returned to the heap here.
      rte_entry_memory::MoveEntry(wa, reinterpret_cast<RTE_clist_entry_tag*>(src + at), dst + at);
    } else {
      std::memset(dst + at, 0xFF, wa->clist_entry_size);
      // Freeing the empty slot at the target makes the free-slot record for the new block.
      rte_free_closed_entry(wa, reinterpret_cast<RTE_clist_entry_tag*>(dst + at));
    }
  }
}

void remove_deadend(RTE_wa_type* wa, RTE_srch_wa_type* srch, RTE_clist_entry_tag* entry, bool thorough) {
  RTE_clist_entry_tag* e = entry;
  for (;;) {
    rte_clist_remove_entry(wa, srch, e);
    // Parent and children are read before FreeSlot wipes the entry.
    RTE_list_entry_base_tag* parent = e->parent;
    if (parent != nullptr) rte_search_lists::UnlinkChild(parent, e);
    for (RTE_list_entry_base_tag* c = e->first_child; c != nullptr; c = c->next_sibling) c->parent = nullptr;
    rte_entry_memory::FreeSlot(wa, e);
    if (parent == nullptr) break;
    rte_search_lists::DecrementChildCount(parent);
    auto* p = static_cast<RTE_clist_entry_tag*>(parent);
    // Losing its last child can turn the parent into a dead end. In thorough mode it goes next, so
    // a chain whose last entry is dead is removed up to the first ancestor with another child.
    // Otherwise the parent stays, and its lowered child count must be carried through its list.
    if (!thorough || !rte_entry_memory::IsDeadEnd(p)) {
      RTE_closed_list_propagate(rte_entry_memory::ListOf(srch, srch->clists, p->node_id), p);
      break;
    }
    e = p;
  }
  rte_entry_memory::CheckLists(wa, rte_entry_memory::kSlotSource, __LINE__);
}

bool rte_clist_prune_deadends(RTE_wa_type* wa, RTE_srch_wa_type* srch, bool thorough) {
  bool freed = false;
  for (uint32_t i = 0; i <= srch->clist_mask; ++i) {
    // Only the root of each list is tested, read afresh after each removal; a list is done when
    // its root is no dead end.
    for (RTE_clist_entry_tag* root = srch->clists[i].root; root != nullptr && rte_entry_memory::IsDeadEnd(root);
         root = srch->clists[i].root) {
      remove_deadend(wa, srch, root, thorough);
      // One removal is all the allocators ask for before they try again.
      if (!thorough) return true;
      freed = true;
    }
  }
  return freed;
}

void find_parent_and_remove_as_child_during_pruning(RTE_srch_wa_type* srch, RTE_clist_entry_tag* entry,
                                                    RTE_closed_list_trp* lists, RTE_closed_list_trp* scratch) {
  // The entry must be out of its list by now, since clearing its parent link changes its key.
  RTE_list_entry_base_tag* parent = entry->parent;
  if (parent == nullptr) return;
  RTE_seg_id_type const key = rte_entry_key(parent);
  RTE_closed_list_trp* list = rte_entry_memory::ListOf(srch, lists, key.node_id);
  RTE_clist_entry_tag* found = RTE_closed_list_search(list, &key, UTL_TRP_EQUAL);
  // During pruning the parent is either still waiting in the direction's lists or already kept in
  // scratch. The list that holds it is needed for the propagation at the end.
  if (found == nullptr) {
    list = rte_entry_memory::ListOf(srch, scratch, key.node_id);
    found = RTE_closed_list_search(list, &key, UTL_TRP_EQUAL);
  }
  MDB_utl_assert_impl(found != nullptr, rte_entry_memory::kPruneSource, __LINE__);
  MDB_utl_assert_impl(found == parent, rte_entry_memory::kPruneSource, __LINE__);
  rte_search_lists::UnlinkChild(found, entry);
  entry->parent = nullptr;
  rte_search_lists::DecrementChildCount(found);
  RTE_closed_list_propagate(list, found);
}

RTE_clist_entry_tag* transfer_list_entry_children(RTE_clist_entry_tag* from, RTE_clist_entry_tag* to,
                                                  RTE_closed_list_trp* list) {
  // Taken out while its child count changes and inserted again at the end, so that it gets its
  // place by the new count. The list given must be the one that holds it.
  RTE_closed_list_remove(list, to);
  RTE_list_entry_base_tag* c = from->first_child;
  from->first_child = nullptr;
  while (c != nullptr) {
    RTE_list_entry_base_tag* next = c->next_sibling;
    c->next_sibling = nullptr;
    // The receiver may itself be a child of the entry being emptied, and linking it here would
    // make it its own parent.
    if (c != to) {
      rte_search_lists::LinkChild(to, c);
      c->parent = to;
      rte_incr_child_cnt(to);
    }
    c = next;
  }
  return RTE_closed_list_insert(list, to);
}

bool rte_clist_prune_frontier(RTE_wa_type* wa, RTE_srch_wa_type* srch, bool aggressive) {
  using namespace rte_entry_memory;
  uint32_t const count = srch->clist_mask + 1;
  RTE_closed_list_trp* const scratch = wa->tmp_clists;
  for (uint32_t i = 0; i < count; ++i) {
    // The scratch lists are set up afresh on each run, so the array must have room for as many
    // lists as the direction has.
    scratch[i].owner = wa;
    RTE_closed_list_init(&scratch[i]);
  }
  rte_clist_prune_walks_begin(wa, srch);
  RTE_open_list_iter it;
  RTE_open_list_init_iter(&it, &srch->olist);
  for (RTE_olist_entry_tag* o = RTE_open_list_start_iter_least(&it); o != nullptr; o = RTE_open_list_incr_iter(&it)) {
    // Walking from each open entry moves its nearer ancestors to scratch. What then remains in the
    // direction's own lists lies on no kept path.
    KeepAncestors(srch, scratch, o);
  }
  for (unsigned j = 0; j < srch->jump_cnt; ++j) {
    // Open entries in the jump buffer are walked as well, or the paths behind them would be
    // dropped.
    if (srch->jump_buf[j] != nullptr) KeepAncestors(srch, scratch, srch->jump_buf[j]);
  }
  bool freed = false;
  for (uint32_t i = 0; i < count; ++i) {
    // Emptied from the root until nothing is left. Orphan puts a re-keyed child back into the list
    // it came from, as its node id is unchanged, so lists already emptied stay empty.
    while (RTE_clist_entry_tag* e = srch->clists[i].root) {
      RTE_closed_list_remove(&srch->clists[i], e);
      unsigned const state = rte_entry_state(e);
      // The mild pass spares a closed entry with a checkpoint child, while the aggressive pass
      // drops closed entries and checkpoints alike. Entries in other states are kept by both.
      bool const spare_parent = !aggressive && state == RTE_STATE_CLOSED && HasChildInState(e, RTE_STATE_CHECKPOINT);
      bool const drop = aggressive ? (state == RTE_STATE_CLOSED || state == RTE_STATE_CHECKPOINT)
                                   : (state == RTE_STATE_CLOSED && !spare_parent);
      if (drop) {
        find_parent_and_remove_as_child_during_pruning(srch, e, srch->clists, scratch);
        RTE_list_entry_base_tag* c = e->first_child;
        e->first_child = nullptr;
        while (c != nullptr) {
          // Read before Orphan runs, which may merge the child into another entry and free its
          // slot.
          RTE_list_entry_base_tag* next = c->next_sibling;
          c->next_sibling = nullptr;
          Orphan(wa, srch, e, c);
          c = next;
        }
        FreeSlot(wa, e);
        srch->drop_unexpanded = 1;
        freed = true;
      } else {
        // A spared entry is kept without its parent, so it becomes the top of what remains of its
        // path. Its key changes with that, which is why it is inserted into scratch only
        // afterwards.
        if (spare_parent) find_parent_and_remove_as_child_during_pruning(srch, e, srch->clists, scratch);
        Keep(wa, ListOf(srch, scratch, e->node_id), e);
      }
    }
  }
  // By now the direction's lists are empty, so the kept entries can take their place whole.
  for (uint32_t i = 0; i < count; ++i) srch->clists[i] = scratch[i];
  rte_clist_prune_walks_end(wa, srch);
  // The lists are checked only here because they do not hold together while entries are split
  // between the two sets.
  CheckLists(wa, kPruneSource, kFrontierCheckLine);
  return freed;
}

bool rte_prune_frontiers(RTE_wa_type* wa, bool aggressive) { return rte_entry_memory::PruneFrontiers(wa, aggressive); }
