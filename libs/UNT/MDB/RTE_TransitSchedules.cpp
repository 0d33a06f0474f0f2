/*
 * Turns packed schedule records into the departures a rider can still take, and picks the one with
 * the shortest wait. read_adjacency_schedules fills two lists for one day and time, intervals in
 * stored order and single times sorted without duplicates, from a decoded cache slot when the
 * record fits one and straight from the file otherwise. rte_sched_get_best_time then compares the
 * best of each list, and RTE_get_multi_adj_next_time repeats both steps day by day for the rides
 * of a stop. The record layout is walked in two places, DecodeSchedule and
 * read_adjacency_schedules, so a change to one must be made in the other.
 */
#include "RTE_TransitSchedules.h"

#include "MDB_Dates.h"
#include "MDB_Search.h"
#include "MDB_TransitFile.h"
#include "MDB_TransitRecordCache.h"
#include "RTE_TransitAdjacencies.h"

namespace rte_transit_schedules {

// A time list searched for a key (the comparison callbacks of the binary search).
struct TodSearch_t {
  // Must be in ascending order, since the binary search halves the list by comparing against it.
  uint16_t const* times;
  uint16_t key;
};

mdb_bscf_rslt_type CompareTimes(uint16_t key, uint16_t entry) {
  if (key == entry) return MDB_BSCF_MATCH;
  return key < entry ? MDB_BSCF_KEY_LESS : MDB_BSCF_KEY_GREATER;
}

// Inserts the time into the sorted list unless it is there; false when the list is full.
bool InsertTime(uint16_t* times, uint8_t* count, uint16_t time) {
  // On a miss the search leaves in at the index where the time belongs, and an empty list skips
  // the search and uses 0. For 500 in {480, 540} at is 1, so 540 moves up and the list becomes
  // {480, 500, 540}.
  int32_t at = 0;
  if (*count > 0) {
    TodSearch_t search{times, time};
    if (mdb_binary_search(tod_bscf, &search, 0, *count - 1, &at) > 0) return true;
  }
  // Tested after the search, so a time already present still succeeds when the list is full.
  if (*count >= kRteSchedMaxEntries) return false;
  for (int32_t i = *count; i > at; --i) times[i] = times[i - 1];
  times[at] = time;
  ++*count;
  return true;
}

// An interval from its stored word; false when it ends before (forward) or starts after
// (reverse) the time.
bool KeepInterval(uint32_t word, bool reverse, uint16_t time, _rte_interval_frequency* iv) {
  // The word holds the start in bits 0-10, the count in bits 11-21 and the period in the top ten
  // bits. Start 360, count 10 and period 15 give a last departure at 360 + 9 * 15 = 495. At time
  // 500 that interval is dropped going forward but kept in reverse, because it starts before 500.
  iv->ivStart = static_cast<uint16_t>(word & 0x7FFu);
  iv->ivCount = static_cast<uint16_t>((word >> 11) & 0x7FFu);
  iv->ivPeriod = static_cast<uint16_t>(word >> 22);
  auto const last = static_cast<uint16_t>(iv->ivStart + (iv->ivCount - 1) * iv->ivPeriod);
  return !(reverse ? iv->ivStart > time : last < time);
}

using Schedule_t = MDB_multi_record_cache_type::Schedule_t;

// Reads a whole schedule record into a cache slot; the slot fits only when every field was
// read and its intervals and times fit the slot.
void DecodeSchedule(_MDB_multi_nod_wa_type const* wa, uint32_t schedule_ref, Schedule_t* slot) {
  // The reference is stored before anything is read, with fits cleared. A record that fails or is
  // too large is therefore not decoded again while it holds the slot, and queries for it go to the
  // file.
  slot->ref = schedule_ref;
  slot->fits = 0;
  slot->intervalCount = slot->timeCount = 0;
  mdb_mmr_record_reader r;
  if (r.Start(wa, uint64_t{wa->scheduleOffset} + schedule_ref) != MDB_OK) return;
  uint32_t flags = 0, days = 0, n_intervals = 0, n_groups = 0;
  if (r.Get(1, &flags) != MDB_OK || r.Get(1, &days) != MDB_OK) return;
  if ((flags & 1u) && r.Get(1, &n_intervals) != MDB_OK) return;
  if ((flags & 2u) && r.Get(1, &n_groups) != MDB_OK) return;
  // Checked before the loop, which writes the slot's arrays by index without a further test.
  if (n_intervals > Schedule_t::kMaxIntervals) return;
  // The day masks are kept rather than tested here, because one decoded record answers queries for
  // different days, times and directions.
  slot->days = static_cast<uint8_t>(days);
  for (uint32_t i = 0; i < n_intervals; ++i) {
    uint32_t mask = 0;
    if (r.Get(1, &mask) != MDB_OK || r.Get(4, &slot->intervalWord[i]) != MDB_OK) return;
    slot->intervalMask[i] = static_cast<uint8_t>(mask);
  }
  slot->intervalCount = static_cast<uint8_t>(n_intervals);
  // The value is not used, but it has to be read to bring the reader to the groups.
  if (flags & 2u) {
    uint32_t unused = 0;
    if (r.GetVarSize(&unused) != MDB_OK) return;
  }
  uint32_t n_times = 0;
  for (uint32_t g = 0; g < n_groups; ++g) {
    uint32_t mask = 0, n = 0;
    if (r.Get(1, &mask) != MDB_OK || r.Get(1, &n) != MDB_OK) return;
    // n_times runs on over all groups, so the limit applies to the whole record and is tested
    // before keep writes.
    if (n_times + n > Schedule_t::kMaxTimes) return;
    auto const keep = [&](uint32_t t) {
      slot->timeMask[n_times] = static_cast<uint8_t>(mask);
      slot->times[n_times++] = static_cast<uint16_t>(t);
    };
    // Times come in pairs of 12 bits packed into three bytes. The bytes 0x1E, 0x02, 0x1C give
    // 0x1E0 = 480 and 0x21C = 540.
    for (uint32_t k = 0; k + 1 < n; k += 2) {
      uint32_t b0 = 0, b1 = 0, b2 = 0;
      if (r.Get(1, &b0) != MDB_OK || r.Get(1, &b1) != MDB_OK || r.Get(1, &b2) != MDB_OK) return;
      keep(b0 << 4 | b1 >> 4);
      keep((b1 & 0xFu) << 8 | b2);
    }
    // An odd last time has no partner to share bytes with and is stored in two bytes of its own.
    if (n % 2 == 1) {
      uint32_t t = 0;
      if (r.Get(2, &t) != MDB_OK) return;
      keep(t);
    }
  }
  slot->timeCount = static_cast<uint8_t>(n_times);
  // Set last, so each early return above leaves the slot marked as not fitting.
  slot->fits = 1;
}

// The departures of a decoded record valid for the day and time, collected as from the file.
unsigned CachedSchedules(Schedule_t const& slot, bool reverse, uint8_t day_bit, uint16_t time,
                         _rte_interval_frequency* intervals, uint8_t* interval_count, uint16_t* times,
                         uint8_t* time_count) {
  // The tests and their order match the file path in read_adjacency_schedules, so a query gets the
  // same lists and the same result code from either source.
  if ((slot.days & day_bit) == 0) return MDB_NONE;
  for (uint32_t i = 0; i < slot.intervalCount; ++i) {
    if ((slot.intervalMask[i] & day_bit) == 0) continue;
    _rte_interval_frequency iv;
    if (!KeepInterval(slot.intervalWord[i], reverse, time, &iv)) continue;
    if (*interval_count >= kRteSchedMaxEntries) return MDB_NO_ROOM;
    intervals[(*interval_count)++] = iv;
  }
  for (uint32_t k = 0; k < slot.timeCount; ++k) {
    uint16_t const t = slot.times[k];
    if ((slot.timeMask[k] & day_bit) == 0 || (reverse ? t > time : t < time)) continue;
    if (!InsertTime(times, time_count, t)) return MDB_NO_ROOM;
  }
  return MDB_OK;
}

}  // namespace rte_transit_schedules

namespace rtsched = rte_transit_schedules;

mdb_bscf_rslt_type compare_time_of_days(void* context, int32_t index) {
  auto const* search = static_cast<rtsched::TodSearch_t const*>(context);
  return rtsched::CompareTimes(search->key, search->times[index]);
}

mdb_bscf_rslt_type tod_bscf(void* context, int32_t index) { return compare_time_of_days(context, index); }

unsigned read_adjacency_schedules(_MDB_multi_nod_wa_type const* wa, uint32_t schedule_ref, bool reverse, uint8_t day_bit,
                                  uint16_t time, _rte_interval_frequency* intervals, uint8_t* interval_count,
                                  uint16_t* times, uint8_t* time_count) {
  *interval_count = 0;
  *time_count = 0;
  if (wa->recordCache != nullptr) {
    MDB_multi_record_cache_type::Schedule_t& slot = wa->recordCache->ScheduleSlot(schedule_ref);
    // A slot can hold another record, so the stored reference decides whether it has to be decoded
    // anew.
    if (slot.ref != schedule_ref) rtsched::DecodeSchedule(wa, schedule_ref, &slot);
    // A record that does not fit the slot, or that fails to read, is read from the file.
    if (slot.fits) {
      return rtsched::CachedSchedules(slot, reverse, day_bit, time, intervals, interval_count, times, time_count);
    }
  }
  mdb_mmr_record_reader r;
  if (unsigned const s = r.Start(wa, uint64_t{wa->scheduleOffset} + schedule_ref)) return s;
  uint32_t flags = 0, days = 0, n_intervals = 0, n_groups = 0;
  if (unsigned const s = r.Get(1, &flags)) return s;
  if (unsigned const s = r.Get(1, &days)) return s;
  if ((days & day_bit) == 0) return MDB_NONE;
  if (flags & 1u) {
    if (unsigned const s = r.Get(1, &n_intervals)) return s;
  }
  if (flags & 2u) {
    if (unsigned const s = r.Get(1, &n_groups)) return s;
  }
  for (uint32_t i = 0; i < n_intervals; ++i) {
    uint32_t mask = 0, word = 0;
    if (unsigned const s = r.Get(1, &mask)) return s;
    if (unsigned const s = r.Get(4, &word)) return s;
    // Skipped only after both the mask and the word have been read, so that the reader stands at
    // the next interval.
    if ((mask & day_bit) == 0) continue;
    _rte_interval_frequency iv;
    if (!rtsched::KeepInterval(word, reverse, time, &iv)) continue;
    if (*interval_count >= kRteSchedMaxEntries) return MDB_NO_ROOM;
    intervals[(*interval_count)++] = iv;
  }
  if (flags & 2u) {
    uint32_t unused = 0;
    if (unsigned const s = r.GetVarSize(&unused)) return s;
  }
  for (uint32_t g = 0; g < n_groups; ++g) {
    uint32_t mask = 0, n = 0;
    if (unsigned const s = r.Get(1, &mask)) return s;
    if (unsigned const s = r.Get(1, &n)) return s;
    bool const wanted = (mask & day_bit) != 0;
    // Called for unwanted groups too: their times must still be read to reach the next group, and
    // are dropped here.
    auto const keep = [&](uint32_t t) -> unsigned {
      if (!wanted || (reverse ? t > time : t < time)) return MDB_OK;
      return rtsched::InsertTime(times, time_count, static_cast<uint16_t>(t)) ? MDB_OK : MDB_NO_ROOM;
    };
    for (uint32_t k = 0; k + 1 < n; k += 2) {
      uint32_t b0 = 0, b1 = 0, b2 = 0;
      if (unsigned const s = r.Get(1, &b0)) return s;
      if (unsigned const s = r.Get(1, &b1)) return s;
      if (unsigned const s = r.Get(1, &b2)) return s;
      if (unsigned const s = keep(b0 << 4 | b1 >> 4)) return s;
      if (unsigned const s = keep((b1 & 0xFu) << 8 | b2)) return s;
    }
    if (n % 2 == 1) {
      uint32_t t = 0;
      if (unsigned const s = r.Get(2, &t)) return s;
      if (unsigned const s = keep(t)) return s;
    }
  }
  return MDB_OK;
}

unsigned rte_sched_get_best_interval(_rte_interval_frequency const* intervals, uint8_t count, bool reverse, uint16_t time,
                                     uint8_t* best_index, uint16_t* best_time, uint16_t* wait) {
  *best_index = 255;
  *best_time = kRteSchedNone;
  *wait = kRteSchedNone;
  bool found = false;
  // The smallest wait wins, and on equal waits the earlier entry stays.
  for (uint8_t i = 0; i < count; ++i) {
    uint32_t const s = intervals[i].ivStart, p = intervals[i].ivPeriod, c = intervals[i].ivCount;
    uint16_t candidate = 0;
    uint16_t w = 0;
    if (!reverse) {
      auto const last = static_cast<uint16_t>(s + (c - 1) * p);
      if (last < time) continue;
      // Rounds up to the next departure: with start 360, period 15 and time 400, (40 + 14) / 15 =
      // 3 gives 405 and a wait of 5. The test of last above keeps the result within the interval.
      // A zero period must not reach the division.
      candidate = static_cast<uint16_t>(s >= time || p == 0 ? s : s + p * ((time - s + p - 1) / p));
      w = static_cast<uint16_t>(candidate - time);
    } else {
      if (s > time) continue;
      if (s == time || p == 0) {
        candidate = static_cast<uint16_t>(s);
      } else {
        // Rounds down to the latest departure not after the time: 40 / 15 = 2 gives 390 for time
        // 400. Past the end it is held at the last one, so time 600 gives k = 16, cut to 9, and
        // 495. The test of c keeps c - 1 from wrapping.
        uint32_t k = (time - s) / p;
        if (c > 0 && k > c - 1) k = c - 1;
        candidate = static_cast<uint16_t>(s + p * k);
      }
      w = static_cast<uint16_t>(time - candidate);
    }
    if (!found || w < *wait) {
      found = true;
      *best_index = i;
      *best_time = candidate;
      *wait = w;
      if (w == 0) break;
    }
  }
  return found ? MDB_OK : MDB_NONE;
}

unsigned rte_sched_get_best_tod(uint16_t const* times, uint8_t count, bool reverse, uint16_t time, uint16_t* best_time,
                                uint16_t* wait) {
  *best_time = kRteSchedNone;
  *wait = kRteSchedNone;
  rtsched::TodSearch_t search{times, time};
  int32_t at = 0;
  int32_t const matches = mdb_binary_search(compare_time_of_days, &search, 0, int32_t{count} - 1, &at);
  // Without a match, at is the first later time, which is the forward answer; reverse needs the
  // one before it. For 500 in {480, 540} forward takes 540 with a wait of 40, reverse 480 with a
  // wait of 20.
  if (matches == 0 && reverse) --at;
  // Covers a time beyond either end of the list, and an empty list.
  if (at < 0 || at >= count) return MDB_NONE;
  *best_time = times[at];
  *wait = static_cast<uint16_t>(reverse ? time - times[at] : times[at] - time);
  return MDB_OK;
}

unsigned rte_sched_get_best_time(_rte_interval_frequency const* intervals, uint8_t interval_count, uint16_t const* times,
                                 uint8_t time_count, bool reverse, uint16_t time, uint16_t* best_time, uint16_t* wait) {
  *best_time = kRteSchedNone;
  *wait = kRteSchedNone;
  bool found = false;
  if (interval_count > 0) {
    uint8_t index = 0;
    if (rte_sched_get_best_interval(intervals, interval_count, reverse, time, &index, best_time, wait) == MDB_OK) {
      found = true;
      if (*wait == 0) return MDB_OK;
    }
  }
  if (time_count > 0) {
    uint16_t t = 0, w = 0;
    if (rte_sched_get_best_tod(times, time_count, reverse, time, &t, &w) == MDB_OK) {
      // The wait is still 1440 when no interval served, so a single time can win; on a tie the
      // interval's departure stays.
      if (w < *wait) *best_time = t, *wait = w;
      found = true;
    }
  }
  // Two empty lists answer MDB_OK with best_time at 1440, so a caller has to test the time as well
  // as the result.
  if (interval_count == 0 && time_count == 0) return MDB_OK;
  return found ? MDB_OK : MDB_NONE;
}

unsigned RTE_get_multi_adj_next_time(_MDB_multi_nod_wa_type const* wa, date_type* date, time_type* time, uint32_t map_id,
                                     uint32_t stop_id, uint32_t const* target_filter, uint32_t const* strand_filter) {
  // Started seconds count as a full minute, so 08:15:20 searches from 496 and a departure at 08:15
  // is not offered.
  uint32_t const start_time = uint32_t(time->hour) * 60 + time->minute + (time->second != 0 ? 1 : 0);
  uint8_t const start_day = mdb_get_day_of_week(date);
  uint32_t best = 0xFFFFFFFFu;
  unsigned status = MDB_NONE;
  _rte_prv_multimodal_adj adj;
  scposn_type origin;
  uint32_t next = 0;
  RTE_multi_interval_room room;
  _rte_interval_frequency* const intervals = room.get();
  uint16_t times[kRteSchedMaxEntries];
  for (bool first = true;; first = false) {
    status = get_next_adjacency_segment(first, wa, stop_id, map_id, false, 0, &origin, &adj, &next);
    if (status != MDB_OK) break;
    if (adj.kind != kRteMultiKindStop || adj.scheduleRef == 0xFFFFFFFFu) continue;
    if (target_filter != nullptr && adj.targetId != *target_filter) continue;
    if (strand_filter != nullptr && adj.strandId != *strand_filter) continue;
    uint32_t t = start_time;
    uint8_t day = start_day;
    uint32_t offset = 0;
    bool found = false;
    for (int k = 0; k < 7; ++k) {
      if (k > 0) {
        // Adds what is left of the day just searched: starting at 23:00, the first step adds 60
        // and each later one 1440. Days run from 1 to 7 and wrap, and day 1 is bit 0 of the masks.
        offset += 1440 - t;
        day = static_cast<uint8_t>(day >= 7 ? 1 : day + 1);
        t = 0;
      }
      uint8_t n_intervals = 0, n_times = 0;
      status = read_adjacency_schedules(wa, adj.scheduleRef, false, static_cast<uint8_t>(1u << (day - 1)),
                                        static_cast<uint16_t>(t), intervals, &n_intervals, times, &n_times);
      if (status == MDB_OK) {
        uint16_t departure = 0, wait = 0;
        status = rte_sched_get_best_time(intervals, n_intervals, times, n_times, false, static_cast<uint16_t>(t),
                                         &departure, &wait);
        if (status == MDB_OK && departure != kRteSchedNone) {
          if (offset + wait < best) best = offset + wait;
          found = true;
          break;
        }
        // An empty day that answered MDB_OK becomes MDB_NONE, so that the loop goes on to the next
        // day.
        status = MDB_NONE;
      }
      if (status != MDB_NONE) break;
    }
    // A read failure or a full list ends the whole scan, not just this ride.
    if (status != MDB_OK && status != MDB_NONE) break;
    // A ride that runs on none of the seven days ends the scan of the others.
    if (!found) break;
  }
  // Stays at its initial value when no ride had a departure, and then date and time are left as
  // given.
  if (best != 0xFFFFFFFFu) mdb_offset_date_time(date, time, best);
  return status;
}
