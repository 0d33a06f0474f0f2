// Date and time modifiers of routing restrictions: lists of modifiers read from the routing
// graph sub-file (a date range of some kind, a daily time window, sunrise and sunset
// markers) and the test of a travel date and time against them.
#pragma once

#include <cstdint>

#include "MDB_Dates.h"
#include "MDB_Frame.h"

// One modifier. The reader clears it before filling it.
struct MDB_dtm_type {
  uint8_t dtm_kind = 0;       // what dtm_from/dtm_to describe (0 to 10); 0 any date
  uint8_t dtm_exception = 0;  // 1: the time window is an exception window
  uint8_t dtm_from_end = 0;   // 1: day, week and month numbers count back from their period's end
  uint8_t dtm_has_ext = 0;    // 1 when the extension carried its first value
  uint32_t dtm_ext1 = 0;      // extension value 1 (16, 24 or 32 bits)
  uint32_t dtm_ext2 = 0;      // extension value 2 (8, 16 or 24 bits)
  uint32_t dtm_from = 0;      // start of the date range, laid out by kind
  uint32_t dtm_to = 0;        // end of the date range; parts that are 0 take dtm_from's
  uint16_t dtm_start_min = 0;     // daily window start, minutes after midnight
  uint16_t dtm_end_min = 1439;    // daily window end
};

// Window markers: sunrise and sunset.
constexpr uint16_t kMdbDtmSunrise = 1500;
constexpr uint16_t kMdbDtmSunset = 1501;
// The modifiers read at a time by the list walkers.
constexpr uint32_t kMdbDtmChunk = 12;

// Reads modifiers from (*byte_pos, *bit_pos) of the file into the first max entries of dtm;
// *count the number read. 0 when the list ended, 2 when max were read and the list goes on
// (both write back the position after the last modifier read), 1 for a bad kind or a bad
// argument, or the bit reader's error.
unsigned mdb_get_date_time_mods_bitoff(mdb_file_type file, uint32_t* byte_pos, uint8_t* bit_pos, MDB_dtm_type* dtm,
                                       uint32_t max, uint32_t* count);
// The same on the routing graph's file from bit 0 of file position *pos; writes back the byte
// position only.
unsigned MDB_get_date_time_mods(MDB_nod_wa_type const* nod_wa, uint32_t* pos, MDB_dtm_type* dtm, uint32_t max,
                                uint32_t* count);
// Tests count modifiers against a travel date and time (time_to null: time_from; time_from
// null: no time of day; sunrise and sunset optional). 0 no modifier made the restriction
// hold, 1 it holds, 2 an exception window holds (the restriction does not). mode is the
// outcome so far; 3 starts a list.
uint8_t mdb_is_time_in_dtm_range(date_type const* date, time_type const* time_from, time_type const* time_to,
                                 time_type const* sunrise, time_type const* sunset, MDB_dtm_type const* dtm,
                                 uint32_t count, uint8_t mode);
// Reads the list at (byte_pos, bit_pos) in chunks and tests it: 0 when the date and time fall
// under the restriction, 3 when they do not, 1 for a bad kind, or the read error.
unsigned mdb_read_time_in_dtm_range(date_type const* date, time_type const* time_from, time_type const* time_to,
                                    time_type const* sunrise, time_type const* sunset, uint32_t byte_pos,
                                    uint8_t bit_pos, mdb_file_type file);
