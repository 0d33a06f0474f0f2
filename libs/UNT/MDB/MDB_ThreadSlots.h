// The engine's per-thread caches of decoded records keep their entries in a direct-mapped
// table of slots, made on a thread's first use and freed when the thread ends.
#pragma once

#include <cstdint>
#include <memory>

// The bits of a key's fields mixed so that every input bit reaches the low bits that choose
// a slot (a 64-bit finaliser: shifts and odd multipliers).
inline uint64_t mdb_slot_mix(uint64_t h) {
  h ^= h >> 30;
  h *= 0xBF58476D1CE4E5B9ull;
  h ^= h >> 27;
  h *= 0x94D049BB133111EBull;
  h ^= h >> 31;
  return h;
}

// The slot a hash falls on in this thread's table of N slots of Slot.
template <class Slot, uint32_t N>
Slot& mdb_thread_slot(uint64_t hash) {
  thread_local std::unique_ptr<Slot[]> table;
  if (!table) table = std::make_unique<Slot[]>(N);
  return table[hash % N];
}
