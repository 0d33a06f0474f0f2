// The zone records of the time-zone map: reading the record that a zone area refers to from
// the time-zone table of the map's label sub-file, and working out the standard offset and
// the daylight-saving window in force on the local date of an instant. The time-zone lookup
// (MPL_TimeZone.cpp) calls these on the areas it finds; they are declared here so that the
// tests and the fuzz target can drive them over built tiles.
#pragma once

#include <cstdint>

struct MDB_work_area_tag_type;
struct date_type;

namespace mpl {

// The index of the time-zone table among the label sub-file's header records.
constexpr unsigned kLblTimeZoneTable = 28;

// Fills month and day of the date from the date rule of the kind (0 fixed day, 1 weekday of
// the first or last week, 2 weekday relative to a day) for the date's year; a result beyond
// the month's ends moves into the neighbouring month or year. False only for a kind-1 rule
// whose week is neither 0 nor 63.
bool get_dst_date(uint32_t rule_flags, uint32_t date_rule, uint8_t kind, date_type* date);

// The result of one zone record at one instant: the standard offset and daylight-saving
// amount in minutes, and the daylight-saving window in engine time (seconds since
// 1989-12-31 00:00 UTC; signed, since a window of 1989 starts before that instant), start
// included, end excluded. A window of 0 and 0 is none.
struct ZoneAnswer_t {
  bool found = false;
  int32_t standardMinutes = 0;
  int32_t daylightMinutes = 0;
  int64_t start = 0;
  int64_t end = 0;
};

// Reads the zone record that the zone reference names (a position in the region sub-file
// holding the record's 1- or 2-byte offset in the time-zone table) and evaluates it at the
// engine time. found is false when the record does not hold on the local date. 0 on
// success, else 1 for a reference, offset or field that cannot be read (the standard offset
// is kept once it has been read).
unsigned get_timezone_info(MDB_work_area_tag_type const* wa, uint32_t zone_ref, uint32_t internal_time,
                           ZoneAnswer_t* answer);

}  // namespace mpl
