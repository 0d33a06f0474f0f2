// Decoded records of an open transit file, kept by a transit search in memory it lends to the
// file's work area for the length of the search: stops by record offset, segment records by
// file offset, the line, system and company of each strand, schedule records by reference and
// access records by offset. Each table is direct-mapped (a slot holds the last record that
// hashed to it) and holds only records that were read whole without error, so an answer from
// the cache is the answer the file gives. The tables' sizes grow with the room the search has.
#pragma once

#include <cstddef>
#include <cstdint>

#include "MDB_TransitFile.h"

struct MDB_multi_record_cache_type {
  static constexpr uint32_t kEmpty = 0xFFFFFFFFu;
  struct Stop_t {
    uint32_t offset = kEmpty;
    _MDB_multi_stop_node_type stop;
  };
  struct Segment_t {
    uint64_t at = ~uint64_t{0};
    uint32_t fields[6] = {};  // flags, target, strand, mode, value, schedule
    uint32_t bytes = 0;
  };
  struct StrandLine_t {
    uint32_t strand = kEmpty;
    uint32_t line = 0, system = 0, company = 0;
    uint8_t recent = 0;  // of its pair, the slot used last
  };
  // A schedule record as stored: its served days, its intervals and its times of day with the
  // day mask of each. A record with more than fits is marked and always read from the file.
  struct Schedule_t {
    static constexpr uint32_t kMaxIntervals = 8;
    static constexpr uint32_t kMaxTimes = 48;
    uint32_t ref = kEmpty;
    uint8_t recent = 0;  // of its pair, the slot used last
    uint8_t fits = 0;
    uint8_t days = 0;
    uint8_t intervalCount = 0;
    uint8_t timeCount = 0;
    uint8_t intervalMask[kMaxIntervals] = {};
    uint32_t intervalWord[kMaxIntervals] = {};
    uint8_t timeMask[kMaxTimes] = {};
    uint16_t times[kMaxTimes] = {};
  };
  struct Access_t {
    uint32_t offset = kEmpty;
    uint32_t stopIndex = 0;
    RTE_multi_access_node_type access;
  };
  // The file's bytes from an aligned offset, as the records' readers refill from them.
  struct Window_t {
    static constexpr uint32_t kBytes = 2048;
    uint32_t base = kEmpty;
    uint32_t count = 0;  // fewer than kBytes only at the file's end
    uint8_t bytes[kBytes];
  };

  // Slot counts, each a power of two, and the tables behind this header.
  uint32_t stopSlots = 0, segmentSlots = 0, strandSlots = 0, scheduleSlots = 0, accessSlots = 0, windowSlots = 0;
  uint8_t segmentBits = 0, strandBits = 0, scheduleBits = 0;  // log2 of the slot counts
  Stop_t* stops = nullptr;
  Segment_t* segments = nullptr;
  StrandLine_t* strands = nullptr;
  Schedule_t* schedules = nullptr;
  Access_t* accesses = nullptr;
  Window_t* windows = nullptr;

  template <class T>
  static T& PairSlot(T* table, uint32_t h, uint32_t key) {
    T* const pair = table + (h & ~1u);
    uint32_t const k = KeyOf(pair[0]) == key ? 0 : KeyOf(pair[1]) == key ? 1 : (pair[0].recent ? 1 : 0);
    pair[k].recent = 1;
    pair[k ^ 1].recent = 0;
    return pair[k];
  }
  static uint32_t KeyOf(StrandLine_t const& s) { return s.strand; }
  static uint32_t KeyOf(Schedule_t const& s) { return s.ref; }
  // Byte offsets spread over the slots by a multiplicative hash.
  static uint32_t Hash(uint32_t key, uint8_t bits) { return bits == 0 ? 0 : (key * 0x9E3779B1u) >> (32 - bits); }
  Stop_t& StopSlot(uint32_t index) { return stops[index & (stopSlots - 1)]; }
  Segment_t& SegmentSlot(uint64_t at) {
    return segments[segmentBits == 0 ? 0 : (at * 0x9E3779B97F4A7C15ull) >> (64 - segmentBits)];
  }
  // Strands and schedules are few and used all the time: two slots (a pair) per hash, so two
  // records that hash alike do not take turns. The slot holding the key, or the one of the
  // pair that was used less recently.
  StrandLine_t& StrandSlot(uint32_t strand) { return PairSlot(strands, Hash(strand, strandBits), strand); }
  Schedule_t& ScheduleSlot(uint32_t ref) { return PairSlot(schedules, Hash(ref, scheduleBits), ref); }
  Access_t& AccessSlot(uint32_t index) { return accesses[index & (accessSlots - 1)]; }
  Window_t& WindowSlot(uint32_t position) { return windows[(position / Window_t::kBytes) & (windowSlots - 1)]; }
};

// The cached bytes of the file from `position` (below `file_size`) to the end of its
// window, read into the window's slot when another window holds it: null when the window
// cannot be read (the caller then reads the file itself), else the bytes and, in `limit`,
// the file offset where they end.
uint8_t const* mdb_mmr_cached_window(MDB_multi_record_cache_type* cache, mdb_file_type file, uint32_t file_size,
                                     uint32_t position, uint32_t* limit);

// The bytes a cache of this size class takes (class 0 about 58 KB, each class above twice
// the slots of the one below), its alignment included.
std::size_t mdb_mmr_record_cache_bytes(uint32_t size_class);
// Lays out an empty cache of this size class at `memory`, which has at least
// mdb_mmr_record_cache_bytes(size_class) bytes.
MDB_multi_record_cache_type* mdb_mmr_record_cache_create(void* memory, uint32_t size_class);
