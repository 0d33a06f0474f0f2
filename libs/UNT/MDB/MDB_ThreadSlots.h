// The engine's per-thread caches of decoded records keep their entries in a direct-mapped
// table of slots, made on a thread's first use and freed when the thread ends.
#pragma once

#include <cstdint>
#include <memory>

// The slot a hash falls on in this thread's table of N slots of Slot.
template <class Slot, uint32_t N>
Slot& mdb_thread_slot(uint64_t hash) {
  thread_local std::unique_ptr<Slot[]> table;
  if (!table) table = std::make_unique<Slot[]>(N);
  // The callers' hashes are products and shifts of the key's fields; their bits are mixed
  // once more here so that keys differing only in high bits do not share slots.
  hash ^= hash >> 30;
  hash *= 0xBF58476D1CE4E5B9ull;
  hash ^= hash >> 27;
  hash *= 0x94D049BB133111EBull;
  hash ^= hash >> 31;
  return table[hash % N];
}
