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
  return table[hash % N];
}
