/*
 * Computes the room a transit record cache needs, lays one out in memory the caller lends, and
 * serves file bytes through its windows. The size query and the creation both go through LayoutOf,
 * so the bytes asked for match the tables carved afterwards. Creation puts the header first and
 * the six tables behind it, with all their slots empty. The cache owns no memory of its own: it
 * lasts as long as the lent block does.
 */
#include "MDB_TransitRecordCache.h"

#include <new>

#include "MDB_HostPort.h"

namespace mdb_transit_record_cache {

using Cache_t = MDB_multi_record_cache_type;

// Slots of size class 0; each class doubles them.
constexpr uint32_t kStops = 512, kSegments = 512, kStrands = 128, kSchedules = 8, kAccesses = 32, kWindows = 8;

// Rounds up to a multiple of 16, so 17 becomes 32 and 32 stays; each table thus starts on a
// 16-byte boundary.
std::size_t Align(std::size_t n) { return (n + 15) & ~std::size_t{15}; }

struct Layout_t {
  uint32_t stops, segments, strands, schedules, accesses, windows;
  std::size_t bytes;
};

Layout_t LayoutOf(uint32_t size_class) {
  Layout_t l;
  l.stops = kStops << size_class, l.segments = kSegments << size_class, l.strands = kStrands << size_class;
  l.schedules = kSchedules << size_class, l.accesses = kAccesses << size_class, l.windows = kWindows << size_class;
  // The leading 16 covers the up to 15 bytes lost when creation rounds the start of the memory up.
  l.bytes = 16 + Align(sizeof(Cache_t)) + Align(l.stops * sizeof(Cache_t::Stop_t)) +
            Align(l.segments * sizeof(Cache_t::Segment_t)) + Align(l.strands * sizeof(Cache_t::StrandLine_t)) +
            Align(l.schedules * sizeof(Cache_t::Schedule_t)) + Align(l.accesses * sizeof(Cache_t::Access_t)) +
            Align(l.windows * sizeof(Cache_t::Window_t));
  return l;
}

template <class T>
T* Carve(unsigned char*& at, uint32_t count) {
  T* const first = reinterpret_cast<T*>(at);
  // Constructing each slot gives it its empty key, so leftover bytes in the lent memory cannot
  // pass for a cached record.
  for (uint32_t i = 0; i < count; ++i) new (first + i) T;
  at += Align(count * sizeof(T));
  return first;
}

uint8_t Log2(uint32_t n) {
  uint8_t b = 0;
  while ((1u << b) < n) ++b;
  return b;
}

}  // namespace mdb_transit_record_cache

namespace mrcache = mdb_transit_record_cache;

std::size_t mdb_mmr_record_cache_bytes(uint32_t size_class) { return mrcache::LayoutOf(size_class).bytes; }

MDB_multi_record_cache_type* mdb_mmr_record_cache_create(void* memory, uint32_t size_class) {
  mrcache::Layout_t const l = mrcache::LayoutOf(size_class);
  auto* at = reinterpret_cast<unsigned char*>((reinterpret_cast<uintptr_t>(memory) + 15) & ~uintptr_t{15});
  auto* cache = new (at) MDB_multi_record_cache_type;
  at += mrcache::Align(sizeof(MDB_multi_record_cache_type));
  cache->stopSlots = l.stops, cache->segmentSlots = l.segments, cache->strandSlots = l.strands;
  cache->scheduleSlots = l.schedules, cache->accessSlots = l.accesses, cache->windowSlots = l.windows;
  // Only the hashed tables need bit counts, 512 slots giving 9; stops, accesses and windows are
  // picked by masking.
  cache->segmentBits = mrcache::Log2(l.segments);
  cache->strandBits = mrcache::Log2(l.strands);
  cache->scheduleBits = mrcache::Log2(l.schedules);
  cache->stops = mrcache::Carve<MDB_multi_record_cache_type::Stop_t>(at, l.stops);
  cache->segments = mrcache::Carve<MDB_multi_record_cache_type::Segment_t>(at, l.segments);
  cache->strands = mrcache::Carve<MDB_multi_record_cache_type::StrandLine_t>(at, l.strands);
  cache->schedules = mrcache::Carve<MDB_multi_record_cache_type::Schedule_t>(at, l.schedules);
  cache->accesses = mrcache::Carve<MDB_multi_record_cache_type::Access_t>(at, l.accesses);
  cache->windows = mrcache::Carve<MDB_multi_record_cache_type::Window_t>(at, l.windows);
  return cache;
}

uint8_t const* mdb_mmr_cached_window(MDB_multi_record_cache_type* cache, mdb_file_type file, uint32_t file_size,
                                     uint32_t position, uint32_t* limit) {
  using Window_t = MDB_multi_record_cache_type::Window_t;
  uint32_t const base = position - position % Window_t::kBytes;
  Window_t& w = cache->WindowSlot(position);
  if (w.base != base) {
    // The slot is emptied before the read, because a failed read may have overwritten part of its
    // bytes and the old base would then vouch for them.
    w.base = MDB_multi_record_cache_type::kEmpty;
    // The last window may be short: in a file of 5000 bytes, position 4500 has base 4096 and count
    // 904.
    uint32_t const count = file_size - base < Window_t::kBytes ? file_size - base : Window_t::kBytes;
    if (base > 0x7FFFFFFFu || mdb_fread(file, static_cast<int32_t>(base), w.bytes, count, nullptr) != MDB_OK) {
      return nullptr;
    }
    w.base = base;
    w.count = count;
  }
  *limit = base + w.count;
  // The pointer leads into the slot, so it holds only until another window is read into that slot.
  return w.bytes + (position - base);
}
