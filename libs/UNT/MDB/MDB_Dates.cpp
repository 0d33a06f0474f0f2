/*
 * Converts between engine time and broken-down records, and does calendar arithmetic on those
 * records. Two leap rules live side by side: utl_cnvt_date_type treats each year divisible by 4 as
 * leap, while day numbers, weekdays, weeks and minute offsets follow the Gregorian rule, so the
 * two differ from 2100 on. Weekday and week numbers come from mdb_date_to_ad_days.
 */
#include "MDB_Dates.h"

#include "UTL_Convert.h"

namespace mdb_dates {

// Entry m - 1 holds the days before month m; entry 12 is the length of the year.
constexpr uint16_t kCumCommon[13] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365};
constexpr uint16_t kCumLeap[13] = {0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335, 366};
constexpr uint8_t kDaysCommon[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
constexpr uint8_t kDaysLeap[12] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

inline bool GregorianLeap(unsigned year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }
// A month outside 1 to 12 counts as January, which keeps the table lookups in bounds.
inline unsigned MonthIndex(date_type const* date) { return date->month >= 1 && date->month <= 12 ? date->month - 1u : 0u; }

uint8_t DaysInMonth(unsigned month, unsigned year) {
  unsigned const m = month >= 1 && month <= 12 ? month - 1 : 0;
  return GregorianLeap(year) ? kDaysLeap[m] : kDaysCommon[m];
}

void NextDay(date_type* date) {
  if (date->day < DaysInMonth(date->month, date->year)) {
    ++date->day;
  } else if (date->month < 12) {
    ++date->month;
    date->day = 1;
  } else {
    date->month = 1;
    date->day = 1;
    ++date->year;
  }
}

void PreviousDay(date_type* date) {
  if (date->day > 1) {
    --date->day;
  } else if (date->month > 1) {
    --date->month;
    date->day = DaysInMonth(date->month, date->year);
  } else {
    date->month = 12;
    date->day = 31;
    --date->year;
  }
}

}  // namespace mdb_dates

// Direction 1 turns engine seconds into a date; any other value turns a date into seconds. The
// time of day is dropped one way and comes out as 00:00 the other.
bool utl_cnvt_date_type(void* dst, void const* src, uint8_t, uint8_t direction) {
  using namespace mdb_dates;
  if (direction == 1) {
    uint32_t const seconds = *static_cast<uint32_t const*>(src);
    auto* date = static_cast<date_type*>(dst);
    uint32_t year = 1990 + 4 * (seconds / 126230400u);
    // The day within a four-year group of 1461 days. Day 1 is 1 January, so day 0 is 31 December
    // of the year before.
    uint32_t d = (seconds / 86400u) % 1461u;
    while (d > 365) {
      d -= year % 4 == 0 ? 366 : 365;
      ++year;
    }
    // Reached at the start of a group and also after a leap year's day 366, which the loop reduces
    // to 0 of the next year.
    if (d == 0) {
      date->year = static_cast<uint16_t>(year - 1);
      date->month = 12;
      date->day = 31;
      return true;
    }
    bool const leap = year % 4 == 0;
    // From 29 February (day 60) on, one day is taken off so that the common-year table fits. Day
    // 60 becomes 59, found as 28 February and corrected to 29 below; day 61 becomes 60, 1 March.
    uint32_t const c = leap && d >= 60 ? 1 : 0;
    uint32_t const n = d - c;
    unsigned month = 1;
    while (month < 12 && kCumCommon[month] < n) ++month;
    uint32_t day = n - kCumCommon[month - 1];
    if (leap && c == 1 && month == 2 && day == 28) day = 29;
    date->year = static_cast<uint16_t>(year);
    date->month = static_cast<uint8_t>(month);
    date->day = static_cast<uint8_t>(day);
    return true;
  }
  auto const* date = static_cast<date_type const*>(src);
  auto* seconds = static_cast<uint32_t*>(dst);
  // Dates before 1990 have no engine time; 31 December 1989 (and anything earlier) is 0.
  if (date->year < 1990) {
    *seconds = 0;
    return true;
  }
  // Whole groups first, then the remaining years. 1 March 1992 gives 0 groups, 365 + 365 days, 59
  // before March, 1 for the leap day and 1 for the day: 791.
  uint32_t const groups = (date->year - 1990u) / 4u;
  uint32_t days = 1461u * groups;
  for (uint32_t y = 1990 + 4 * groups; y < date->year; ++y) days += y % 4 == 0 ? 366 : 365;
  days += kCumCommon[MonthIndex(date)];
  if (date->year % 4 == 0 && date->month > 2) days += 1;
  days += date->day;
  *seconds = days * 86400u;
  return true;
}

bool utl_cnvt_time_type(void* dst, void const* src, uint8_t kind, uint8_t direction) {
  if (direction != 1) {
    auto const* time = static_cast<time_type const*>(src);
    *static_cast<int32_t*>(dst) = time->hour * 3600 + time->minute * 60 + time->second;
    return true;
  }
  auto* time = static_cast<time_type*>(dst);
  // Kind 1 reads an unsigned engine time and keeps only the time of day; other kinds read a signed
  // duration.
  if (kind == 1) {
    uint32_t const s = *static_cast<uint32_t const*>(src) % 86400u;
    time->hour = static_cast<int16_t>(s / 3600);
    time->minute = static_cast<uint8_t>(s % 3600 / 60);
    time->second = static_cast<uint8_t>(s % 60);
    return true;
  }
  constexpr int32_t kMax = 32767 * 3600 + 59 * 60 + 59;
  // The limits are the durations whose hours still fit 16 bits: 32767:59:59 and -32768:59:59.
  // Anything beyond is clamped and reported by returning false.
  constexpr int32_t kMin = -117968399;
  int32_t s = *static_cast<int32_t const*>(src);
  bool ok = true;
  if (s > kMax) s = kMax, ok = false;
  if (s < kMin) s = kMin, ok = false;
  // The remainder of a negative number is negative, but minute and second are unsigned, so its
  // size is taken.
  int32_t const rest = s < 0 ? -(s % 3600) : s % 3600;
  time->hour = static_cast<int16_t>(s / 3600);
  time->minute = static_cast<uint8_t>(rest / 60);
  time->second = static_cast<uint8_t>(rest % 60);
  return ok;
}

// The table index is passed again as the kind; the last argument is the direction.
void mdb_cnvt_date_from_internal(uint32_t seconds, date_type* date) { UTL_cnvt_tbl[2].cnvt(date, &seconds, 2, 1); }
void mdb_cnvt_date_to_internal(date_type const* date, uint32_t* seconds) { UTL_cnvt_tbl[2].cnvt(seconds, date, 2, 0); }
void mdb_cnvt_time_from_internal(uint32_t seconds, time_type* time) { UTL_cnvt_tbl[1].cnvt(time, &seconds, 1, 1); }

uint32_t mdb_date_to_ad_days(date_type const* date) {
  uint32_t const y = date->year - 1u;
  auto const& cum = mdb_dates::GregorianLeap(date->year) ? mdb_dates::kCumLeap : mdb_dates::kCumCommon;
  return 365 * y + y / 4 - y / 100 + y / 400 + cum[mdb_dates::MonthIndex(date)] + date->day;
}

void mdb_ad_days_to_date(uint32_t days, date_type* date) {
  // From here d counts from 0, so the month search below uses <= where the engine-time one uses <.
  // Day 0 is treated as day 1.
  uint32_t d = days == 0 ? 0 : days - 1;
  uint32_t const n400 = d / 146097;
  d %= 146097;
  uint32_t n100 = d / 36524;
  // The last day of a 400-year cycle would start a fifth century: day 146097 has d = 146096, and
  // 146096 / 36524 is 4. Capping at 3, here and for n1, yields 31 December 400.
  if (n100 == 4) n100 = 3;
  d -= n100 * 36524;
  uint32_t const n4 = d / 1461;
  d %= 1461;
  uint32_t n1 = d / 365;
  if (n1 == 4) n1 = 3;
  d -= n1 * 365;
  uint32_t const year = 400 * n400 + 100 * n100 + 4 * n4 + n1 + 1;
  auto const& cum = mdb_dates::GregorianLeap(year) ? mdb_dates::kCumLeap : mdb_dates::kCumCommon;
  unsigned month = 1;
  while (month < 12 && cum[month] <= d) ++month;
  date->year = static_cast<uint16_t>(year);
  date->month = static_cast<uint8_t>(month);
  date->day = static_cast<uint8_t>(d - cum[month - 1] + 1);
}

uint16_t mdb_get_day_of_year(date_type const* date) {
  auto const& cum = mdb_dates::GregorianLeap(date->year) ? mdb_dates::kCumLeap : mdb_dates::kCumCommon;
  return static_cast<uint16_t>(cum[mdb_dates::MonthIndex(date)] + date->day);
}

// Day 1 is a Monday, hence 1 % 7 + 1 = 2.
uint8_t mdb_get_day_of_week(date_type const* date) { return static_cast<uint8_t>(mdb_date_to_ad_days(date) % 7 + 1); }
// Sunday (1) maps to bit 6, Saturday (7) to bit 0.
uint8_t mdb_dow_t8_to_day_bitmask_bit_num(uint8_t weekday) { return static_cast<uint8_t>(7 - weekday); }
uint8_t mdb_get_next_day(uint8_t weekday) { return static_cast<uint8_t>(weekday % 7 + 1); }
uint8_t mdb_get_days_in_month(date_type const* date) { return mdb_dates::DaysInMonth(date->month, date->year); }
uint16_t mdb_get_days_in_year(date_type const* date) { return mdb_dates::GregorianLeap(date->year) ? 366 : 365; }

uint8_t mdb_get_week_of_month(date_type const* date) {
  date_type const first{date->month, 1, date->year};
  // The days of the first week that precede the 1st, as weeks start on Sunday. With the 1st on a
  // Saturday this is 6, so the 2nd falls in week 2.
  unsigned const w = mdb_get_day_of_week(&first) - 1u;
  return static_cast<uint8_t>((w + date->day - 1) / 7 + 1);
}

// 1 January is always in week 1, so a leap year starting on a Saturday reaches week 54.
uint8_t mdb_get_week_of_year(date_type const* date) {
  date_type const first{1, 1, date->year};
  unsigned const w = mdb_get_day_of_week(&first) - 1u;
  return static_cast<uint8_t>((w + mdb_get_day_of_year(date) - 1) / 7 + 1);
}

uint8_t mdb_get_weeks_in_month(date_type const* date) {
  date_type const last{date->month, mdb_get_days_in_month(date), date->year};
  return mdb_get_week_of_month(&last);
}

uint8_t mdb_get_weeks_in_year(date_type const* date) {
  date_type const last{12, 31, date->year};
  return mdb_get_week_of_year(&last);
}

uint8_t mdb_cmp_dates(date_type const* a, date_type const* b) {
  // Year, month and day are packed from high to low bits, so one integer comparison orders the
  // dates.
  auto key = [](date_type const* d) { return (uint32_t{d->year} << 16) | (uint32_t{d->month} << 8) | d->day; };
  uint32_t const ka = key(a), kb = key(b);
  return ka < kb ? 0 : (ka == kb ? 1 : 2);
}

void mdb_offset_date_time(date_type* date, time_type* time, uint32_t minutes) {
  // The sum is unsigned, so the total must not be negative. 23:50 plus 20 gives 1450: one day
  // forward and 0:10. Seconds stay as they are.
  uint64_t const n = uint64_t{minutes} + time->minute + 60 * int64_t{time->hour};
  for (uint64_t d = n / 1440; d > 0; --d) mdb_dates::NextDay(date);
  time->hour = static_cast<int16_t>(n % 1440 / 60);
  time->minute = static_cast<uint8_t>(n % 1440 % 60);
}

void mdb_offset_date_time_signed(date_type* date, time_type* time, int32_t minutes) {
  if (minutes > 0) {
    mdb_offset_date_time(date, time, static_cast<uint32_t>(minutes));
    return;
  }
  int64_t n = int64_t{minutes} + time->minute + 60 * int64_t{time->hour};
  if (n < 0) {
    // Rounds up to whole days. 0:10 minus 20 gives -10, so one day back and 1430 minutes, 23:50;
    // exactly -1440 also goes back just one day, to 0:00.
    int64_t const back = (-n + 1439) / 1440;
    for (int64_t d = 0; d < back; ++d) mdb_dates::PreviousDay(date);
    n += back * 1440;
  }
  time->hour = static_cast<int16_t>(n / 60);
  time->minute = static_cast<uint8_t>(n % 60);
}
