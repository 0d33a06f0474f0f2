// Turns the transitions of one zone (from its compiled zone file) into zone records of the
// time-zone map: each standard-offset era gets its own record, its daylight-saving windows
// become rules with validity dates ("last Sunday" as weekday-of-week 63, "Sunday on or
// after the 8th" as a weekday relative to a day, other dates as the day itself), start times
// in local standard time and end times in local daylight time. A change of the standard
// offset, which falls within a day, is written as a short daylight window in the record on
// the lower side. Records hold no dates before 2000: a zone's earliest record has no
// valid-from.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "TLX_ZoneRecords.h"
#include "TZM_Tzif.h"

namespace tzm {

struct ZoneRules_t {
  std::vector<tlx::mapbuild::ZoneRecord_t> records;
  // What the conversion had to do beyond plain yearly windows, for the generator's report:
  // "standard offset changes", "two windows in a year", "offset below standard" (a window
  // longer than the standard time between, written as the lower offset's standard time with
  // a long window), "negative daylight saving" (the zone file calls the lower offset
  // daylight time; written the other way round), "rules split" (more than 63 rules in an
  // era), "window not expressible" (validity dates that cannot single it out).
  std::vector<std::string> notes;
};

// The records for the times from 2000 to the end of 2037, with the last era's rules kept
// open past 2037 where its last rule repeats yearly.
ZoneRules_t ConvertZone(Tzif_t const& tzif);

// Civil dates and days since 1970-01-01.
int64_t DaysFromCivil(int64_t year, unsigned month, unsigned day);
void CivilFromDays(int64_t days, int64_t& year, unsigned& month, unsigned& day);

}  // namespace tzm
