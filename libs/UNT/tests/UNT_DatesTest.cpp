// Engine dates: the worked cases, and std::chrono's calendar as the oracle of the day numbers.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>

#include "MDB_Dates.h"

namespace {

// Checks date and time conversion, calendar queries and minute offsets of the engine against
// worked cases and std::chrono. Date builds inputs in the struct's month, day, year order, and
// ExpectDate compares a result field by field. Two tests sweep long ranges: one walks the seconds
// count day by day, feeding each checked date into the next expectation, the other strides through
// 800 years of day numbers.
date_type Date(int year, int month, int day) {
  return {static_cast<uint8_t>(month), static_cast<uint8_t>(day), static_cast<uint16_t>(year)};
}

// EXPECT rather than ASSERT, so a wrong date reports each differing field and the test carries on.
void ExpectDate(date_type const& d, int year, int month, int day) {
  EXPECT_EQ(year, d.year);
  EXPECT_EQ(month, d.month);
  EXPECT_EQ(day, d.day);
}

TEST(MdbDates, EngineTimeAndBack) {
  date_type d;
  time_type t;
  mdb_cnvt_date_from_internal(0, &d);
  ExpectDate(d, 1989, 12, 31);
  mdb_cnvt_time_from_internal(0, &t);
  EXPECT_EQ(0, t.hour);
  mdb_cnvt_date_from_internal(86400, &d);
  ExpectDate(d, 1990, 1, 1);
  for (date_type const& date : {Date(1992, 2, 29), Date(1992, 12, 31), Date(1992, 3, 1), Date(1993, 1, 1),
                                Date(2000, 2, 29), Date(2024, 12, 31), Date(2099, 12, 31), Date(1989, 12, 31)}) {
    uint32_t seconds = 1;
    mdb_cnvt_date_to_internal(&date, &seconds);
    // 23 hours past midnight is still the same day, so the conversion must drop the time of day
    // instead of rounding. For 2099-12-31 the sum is 3471375600, which fits only an unsigned
    // 32-bit count.
    mdb_cnvt_date_from_internal(seconds + 3600 * 23, &d);
    ExpectDate(d, date.year, date.month, date.day);
  }
  mdb_cnvt_time_from_internal(86400 * 3 + 3600 * 13 + 60 * 14 + 15, &t);
  EXPECT_EQ(13, t.hour);
  EXPECT_EQ(14, t.minute);
  EXPECT_EQ(15, t.second);
}

TEST(MdbDates, EveryDayOfTheEngineEpochRoundTrips) {
  date_type previous = Date(1989, 12, 31);
  // Day 39999 is 2099-07-06, or 3455913600 seconds: beyond a signed 32-bit integer, hence the
  // unsigned factor 86400u.
  for (uint32_t day = 1; day < 40000; ++day) {
    date_type d;
    mdb_cnvt_date_from_internal(day * 86400u, &d);
    // The day after the previous one, by the oracle's calendar.
    auto const expected = std::chrono::sys_days(std::chrono::year_month_day(
                              std::chrono::year(previous.year), std::chrono::month(previous.month),
                              std::chrono::day(previous.day))) + std::chrono::days(1);
    std::chrono::year_month_day const ymd(expected);
    ASSERT_EQ(static_cast<int>(ymd.year()), d.year) << day;
    ASSERT_EQ(static_cast<unsigned>(ymd.month()), d.month) << day;
    ASSERT_EQ(static_cast<unsigned>(ymd.day()), d.day) << day;
    uint32_t back;
    mdb_cnvt_date_to_internal(&d, &back);
    ASSERT_EQ(day * 86400u, back);
    // Sound as the next starting point only because the ASSERTs above stop the test at the first
    // mismatch.
    previous = d;
  }
}

TEST(MdbDates, DayNumbersAndWeekdaysMatchTheGregorianCalendar) {
  using namespace std::chrono;
  auto const epoch = sys_days(year(1) / January / 1);
  // A stride of 13 days shares no factor with 7, so the samples pass through all weekdays. The
  // range holds leap centuries (1600, 2000, 2400) and common ones such as 1900.
  for (sys_days day = sys_days(year(1600) / January / 1); day < sys_days(year(2404) / March / 1); day += days(13)) {
    year_month_day const ymd(day);
    date_type const d = Date(static_cast<int>(ymd.year()), static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()));
    uint32_t const number = mdb_date_to_ad_days(&d);
    // 1 January of year 1 is day 1, not 0, hence the + 1.
    ASSERT_EQ((day - epoch).count() + 1, number);
    date_type back;
    mdb_ad_days_to_date(number, &back);
    ASSERT_EQ(0, std::memcmp(&d, &back, sizeof d));
    // c_encoding counts Sunday as 0; the engine counts Sunday as 1 up to Saturday as 7.
    ASSERT_EQ(weekday(day).c_encoding() + 1, mdb_get_day_of_week(&d));
  }
}

TEST(MdbDates, CalendarQueries) {
  date_type const newYear2000 = Date(2000, 1, 1);
  EXPECT_EQ(7, mdb_get_day_of_week(&newYear2000));
  EXPECT_EQ(1, mdb_get_next_day(7));
  EXPECT_EQ(0, mdb_dow_t8_to_day_bitmask_bit_num(7));
  EXPECT_EQ(1, mdb_get_week_of_year(&newYear2000));
  EXPECT_EQ(1, mdb_get_day_of_year(&newYear2000));
  date_type const feb1900 = Date(1900, 2, 10);
  EXPECT_EQ(28, mdb_get_days_in_month(&feb1900));
  EXPECT_EQ(365, mdb_get_days_in_year(&feb1900));
  // December 2026 starts on a Tuesday: the 1st is in week 1, the 6th (Sunday) starts week 2.
  date_type const dec6 = Date(2026, 12, 6);
  EXPECT_EQ(2, mdb_get_week_of_month(&dec6));
  EXPECT_EQ(5, mdb_get_weeks_in_month(&dec6));
  // In Sunday weeks, 1 to 3 January 2026 form week 1, and the other 362 days fill 51 weeks and 5
  // days: 53.
  EXPECT_EQ(53, mdb_get_weeks_in_year(&dec6));
  date_type const a = Date(2020, 5, 6), b = Date(2020, 5, 7), c = Date(2020, 5, 6);
  // The result is 0 for earlier, 1 for equal and 2 for later, so it can't be tested like a memcmp
  // result.
  EXPECT_EQ(0, mdb_cmp_dates(&a, &b));
  EXPECT_EQ(1, mdb_cmp_dates(&a, &c));
  EXPECT_EQ(2, mdb_cmp_dates(&b, &a));
}

TEST(MdbDates, AddingMinutes) {
  struct Case_t {
    date_type date;
    time_type time;
    int32_t minutes;
    date_type wantDate;
    int wantHour, wantMinute;
  };
  Case_t const cases[] = {
      {Date(2021, 1, 31), {23, 30, 0}, 60, Date(2021, 2, 1), 0, 30},
      {Date(2021, 12, 31), {23, 0, 0}, 120, Date(2022, 1, 1), 1, 0},
      {Date(2024, 3, 1), {0, 10, 0}, -20, Date(2024, 2, 29), 23, 50},
      {Date(2024, 1, 1), {0, 0, 0}, -1, Date(2023, 12, 31), 23, 59},
      {Date(2024, 5, 5), {10, 0, 0}, -30, Date(2024, 5, 5), 9, 30},
      {Date(2024, 5, 5), {10, 0, 0}, -2 * 1440 - 600, Date(2024, 5, 3), 0, 0},
  };
  // Copied by value because the call changes date and time in place. In the last case, -3480
  // minutes from 10:00 is two days and ten hours back, landing exactly on midnight of 3 May
  // without slipping to the 2nd.
  for (Case_t c : cases) {
    mdb_offset_date_time_signed(&c.date, &c.time, c.minutes);
    EXPECT_EQ(0, std::memcmp(&c.wantDate, &c.date, sizeof c.date)) << c.minutes;
    EXPECT_EQ(c.wantHour, c.time.hour) << c.minutes;
    EXPECT_EQ(c.wantMinute, c.time.minute) << c.minutes;
  }
  date_type d = Date(2021, 12, 31);
  time_type t{23, 0, 0};
  mdb_offset_date_time(&d, &t, 120);
  ExpectDate(d, 2022, 1, 1);
  EXPECT_EQ(1, t.hour);
}

}  // namespace
