// Engine dates and times: broken-down records, engine time (seconds since 31 December 1989,
// 00:00, every year divisible by 4 a leap year), Gregorian day numbers (1 January of year 1
// is day 1), weekdays (1 Sunday to 7 Saturday), weeks and adding minutes.
#pragma once

#include <cstdint>

struct date_type {
  uint8_t month = 0;
  uint8_t day = 0;
  uint16_t year = 0;
};

struct time_type {
  int16_t hour = 0;
  uint8_t minute = 0;
  uint8_t second = 0;
};

void mdb_cnvt_date_from_internal(uint32_t seconds, date_type* date);
void mdb_cnvt_date_to_internal(date_type const* date, uint32_t* seconds);
void mdb_cnvt_time_from_internal(uint32_t seconds, time_type* time);

uint32_t mdb_date_to_ad_days(date_type const* date);
void mdb_ad_days_to_date(uint32_t days, date_type* date);
uint16_t mdb_get_day_of_year(date_type const* date);
uint8_t mdb_get_day_of_week(date_type const* date);
uint8_t mdb_dow_t8_to_day_bitmask_bit_num(uint8_t weekday);
uint8_t mdb_get_next_day(uint8_t weekday);
uint8_t mdb_get_days_in_month(date_type const* date);
uint16_t mdb_get_days_in_year(date_type const* date);
uint8_t mdb_get_week_of_month(date_type const* date);
uint8_t mdb_get_week_of_year(date_type const* date);
uint8_t mdb_get_weeks_in_month(date_type const* date);
uint8_t mdb_get_weeks_in_year(date_type const* date);
// 0 when a is earlier, 1 when equal, 2 when later.
uint8_t mdb_cmp_dates(date_type const* a, date_type const* b);

void mdb_offset_date_time(date_type* date, time_type* time, uint32_t minutes);
void mdb_offset_date_time_signed(date_type* date, time_type* time, int32_t minutes);
