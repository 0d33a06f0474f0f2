// Departure schedules of transit rides: the schedule record a ride segment points at (day
// masks, intervals of evenly spaced departures, groups of times of day), the departures valid
// for one day and time, the best departure for a depart-after (forward) or arrive-before
// (reverse) query, and the seven-day search for the next departure from a stop. Times are
// minutes of the day, 0-1439; 1440 means none.
#pragma once

#include <cstdint>

#include "MDB_Search.h"

struct _MDB_multi_nod_wa_type;
struct date_type;
struct time_type;

constexpr uint16_t kRteSchedNone = 1440;
constexpr uint32_t kRteSchedMaxEntries = 64;

struct _rte_interval_frequency {
  uint16_t ivStart = 0;   // minutes
  uint16_t ivPeriod = 0;  // minutes
  uint16_t ivCount = 0;
};

// Room for the intervals of one schedule query, left uninitialised: a query writes what it
// hands back, and clearing 64 records on every ride timed would cost more than the query.
struct RTE_multi_interval_room {
  alignas(_rte_interval_frequency) unsigned char bytes[sizeof(_rte_interval_frequency) * kRteSchedMaxEntries];
  _rte_interval_frequency* get() { return reinterpret_cast<_rte_interval_frequency*>(bytes); }
};

// Collects the intervals and times of day of the schedule record at the reference (inside the
// schedule section) that serve the day bit and can still be taken at the time: 0, 3 when the
// record does not run on the day, 2 when more than 64 of either kind are valid (the first 64
// kept), or a read failure (the lists collected up to it stay).
unsigned read_adjacency_schedules(_MDB_multi_nod_wa_type const* wa, uint32_t schedule_ref, bool reverse, uint8_t day_bit,
                                  uint16_t time, _rte_interval_frequency* intervals, uint8_t* interval_count,
                                  uint16_t* times, uint8_t* time_count);
unsigned rte_sched_get_best_interval(_rte_interval_frequency const* intervals, uint8_t count, bool reverse, uint16_t time,
                                     uint8_t* best_index, uint16_t* best_time, uint16_t* wait);
unsigned rte_sched_get_best_tod(uint16_t const* times, uint8_t count, bool reverse, uint16_t time, uint16_t* best_time,
                                uint16_t* wait);
unsigned rte_sched_get_best_time(_rte_interval_frequency const* intervals, uint8_t interval_count, uint16_t const* times,
                                 uint8_t time_count, bool reverse, uint16_t time, uint16_t* best_time, uint16_t* wait);

// The comparison callbacks of the binary search over a sorted time list; the context is the
// list and the key.
mdb_bscf_rslt_type compare_time_of_days(void* context, int32_t index);
mdb_bscf_rslt_type tod_bscf(void* context, int32_t index);

// Advances date and time to the earliest departure of the stop's forward rides (those to the
// target and on the strand when the filters are given) within seven days.
unsigned RTE_get_multi_adj_next_time(_MDB_multi_nod_wa_type const* wa, date_type* date, time_type* time, uint32_t map_id,
                                     uint32_t stop_id, uint32_t const* target_filter, uint32_t const* strand_filter);
