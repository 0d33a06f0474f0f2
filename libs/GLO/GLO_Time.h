// Calendar time in whole seconds since 1970 (UTC), signed time spans, and the 32-bit
// device time counted from 1989-12-31 00:00:00 UTC.
#pragma once

#include <compare>
#include <cstdint>
#include <ctime>
#include <string>

#include "BASE_Chrono.h"
#include "GLO_Optional.h"

namespace bin {
class istream;
class ostream;
}  // namespace bin

namespace glo {

// A signed number of seconds, fractions allowed.
class TimeSpan_t {
 public:
  static constexpr int mcHoursPerDay = base::chrono::TimeSpan_t::mcHoursPerDay;
  static constexpr int mcMinutesPerHour = base::chrono::TimeSpan_t::mcMinutesPerHour;
  static constexpr int mcSecondsPerMinute = base::chrono::TimeSpan_t::mcSecondsPerMinute;

  TimeSpan_t() = default;
  explicit TimeSpan_t(double seconds) : mSeconds(seconds) {}
  TimeSpan_t(long days, long hours, long minutes, double seconds)
      : mSeconds(seconds + static_cast<double>(minutes) * mcSecondsPerMinute +
                 static_cast<double>(hours) * mcMinutesPerHour * mcSecondsPerMinute +
                 static_cast<double>(days) * mcHoursPerDay * mcMinutesPerHour * mcSecondsPerMinute) {}

  double Seconds() const { return mSeconds; }

  TimeSpan_t& operator+=(const TimeSpan_t& o) { mSeconds += o.mSeconds; return *this; }
  TimeSpan_t& operator-=(const TimeSpan_t& o) { mSeconds -= o.mSeconds; return *this; }
  TimeSpan_t& operator*=(double f) { mSeconds *= f; return *this; }
  TimeSpan_t& operator/=(double f) { mSeconds /= f; return *this; }
  TimeSpan_t operator-() const { return TimeSpan_t(-mSeconds); }
  friend TimeSpan_t operator+(TimeSpan_t a, const TimeSpan_t& b) { return a += b; }
  friend TimeSpan_t operator-(TimeSpan_t a, const TimeSpan_t& b) { return a -= b; }
  friend TimeSpan_t operator*(TimeSpan_t a, double f) { return a *= f; }
  friend TimeSpan_t operator*(double f, TimeSpan_t a) { return a *= f; }
  friend TimeSpan_t operator/(TimeSpan_t a, double f) { return a /= f; }
  friend bool operator==(const TimeSpan_t&, const TimeSpan_t&) = default;
  friend auto operator<=>(const TimeSpan_t&, const TimeSpan_t&) = default;

  // Localised text in hours and minutes, or minutes, or seconds; a started minute
  // counts as a whole one. `flag` picks the first or the second set of unit words.
  std::wstring Duration(bool flag) const;
  // The same, but 30 seconds or more round up to the next minute and fewer round down.
  std::wstring DurationWithRounding(bool flag) const;

 private:
  double mSeconds = 0.0;
};

// Whole seconds since 1970-01-01 00:00:00 UTC; never negative.
class Time_t {
 public:
  // Any value other than 0 and 1 acts as eLongDate and eMediumTime (with seconds); the types
  // are fixed to int, so that every such value is one of the type's own.
  enum DateFormatFlag_t : int { eNoDate = 0, eShortDate = 1, eLongDate = 2 };
  enum TimeFormatFlag_t : int { eNoTime = 0, eShortTime = 1, eMediumTime = 2 };

  // The current time of the system clock.
  Time_t();
  // Negative counts give 0.
  explicit Time_t(long seconds);
  // 12:00:00 UTC of that date (month 1 to 12).
  Time_t(uint16_t year, uint16_t month, uint16_t day);
  Time_t(uint16_t year, uint16_t month, uint16_t day, uint16_t hour, uint16_t minute,
         uint16_t second);
  // The fields read as UTC; weekday, day of year and daylight-saving flag are ignored.
  explicit Time_t(const tm& utcFields);

  // Seconds since 1970 of local wall-clock fields (the three-field form at 12:00:00).
  static long MakeLocalTime(uint16_t year, uint16_t month, uint16_t day);
  static long MakeLocalTime(uint16_t year, uint16_t month, uint16_t day, uint16_t hour,
                            uint16_t minute, uint16_t second);
  // The fields read as local time with the caller's daylight-saving flag.
  static long MakeLocalTime(const tm& localFields);

  // The count of seconds since 1970.
  long Seconds() const { return mSeconds; }

  tm Utc() const;
  tm Local() const;

  uint16_t YearLocal() const;
  uint16_t MonthLocal() const;  // 1 to 12
  uint16_t DayLocal() const;
  uint16_t HourLocal() const;
  uint16_t MinuteLocal() const;
  uint16_t SecondLocal() const;
  uint16_t YearUtc() const;
  uint16_t MonthUtc() const;  // 1 to 12
  uint16_t DayUtc() const;
  uint16_t HourUtc() const;
  uint16_t MinuteUtc() const;
  uint16_t SecondUtc() const;

  // A copy with one field replaced; out-of-range values are normalised (day 32 of
  // January is 1 February, month 13 is January of the next year).
  Time_t YearLocal(int year) const;
  Time_t MonthLocal(int month) const;
  Time_t DayLocal(int day) const;
  Time_t HourLocal(int hour) const;
  Time_t MinuteLocal(int minute) const;
  Time_t SecondLocal(int second) const;
  Time_t YearUtc(int year) const;
  Time_t MonthUtc(int month) const;
  Time_t DayUtc(int day) const;
  Time_t HourUtc(int hour) const;
  Time_t MinuteUtc(int minute) const;
  Time_t SecondUtc(int second) const;

  Time_t GetMidnightLocal() const;
  Time_t GetMidnightUtc() const;
  bool DaysEqualLocal(const Time_t& other) const;
  bool less_than(const Time_t& other) const { return mSeconds < other.mSeconds; }

  // Moves the time by the span rounded to whole seconds (halves away from zero).
  // Throws base::except::OutOfRange_t, leaving the value unchanged, when the result
  // would lie before 1970 or the rounded span does not fit a signed 32-bit number.
  Time_t& operator+=(const TimeSpan_t& span);
  Time_t& operator-=(const TimeSpan_t& span);

  // The UTC fields as 2014-03-05T07:08:09Z.
  std::wstring StrUtc() const;
  std::wstring ToStringLocal(DateFormatFlag_t dateFlag, TimeFormatFlag_t timeFlag) const;
  std::wstring ToStringUtc(DateFormatFlag_t dateFlag, TimeFormatFlag_t timeFlag) const;
  // The fields as they stand, in the user's locale (date and time styles by the flags).
  static std::wstring ToString(const tm& fields, DateFormatFlag_t dateFlag,
                               TimeFormatFlag_t timeFlag);
  // This moment in a fixed zone `offset` seconds from UTC (cut to whole seconds).
  std::wstring ToStringOffset(DateFormatFlag_t dateFlag, TimeFormatFlag_t timeFlag,
                              const TimeSpan_t& offset) const;

  friend bool operator==(const Time_t&, const Time_t&) = default;
  friend auto operator<=>(const Time_t&, const Time_t&) = default;

 private:
  long mSeconds = 0;
};

// An unknown optional time holds the epoch rather than the current time: making one reads
// no clock.
template <>
struct OptionalUnknownValue_t<Time_t> {
  static Time_t Make() { return Time_t(0L); }
};

// a - b in seconds.
TimeSpan_t operator-(const Time_t& a, const Time_t& b);
inline Time_t operator+(Time_t t, const TimeSpan_t& span) { return t += span; }
inline Time_t operator-(Time_t t, const TimeSpan_t& span) { return t -= span; }

// 1989-12-31 00:00:00 UTC, the start of device time.
const Time_t& GpsEpoch();

// Device time: unsigned 32-bit seconds since GpsEpoch(). 0, 0x7FFFFFFF, 0xFFFFFFFF and
// every value from 0x80000000 up stand for no time.
class GpsTime_t {
 public:
  GpsTime_t() = default;
  explicit GpsTime_t(uint32_t value) : mValue(value) {}
  // Throws base::except::OutOfRange_t when t lies before the epoch or more than
  // 0xFFFFFFFF seconds after it.
  explicit GpsTime_t(const Time_t& t);

  uint32_t Value() const { return mValue; }

  // The calendar time, or unknown for a value that stands for no time.
  operator Optional_t<Time_t>() const;  // NOLINT: converts like the value it stands for

  // The value as an unsigned 32-bit little-endian number.
  void Read(bin::istream& in);
  void Write(bin::ostream& out) const;

  friend bool operator==(const GpsTime_t&, const GpsTime_t&) = default;
  friend auto operator<=>(const GpsTime_t&, const GpsTime_t&) = default;

 private:
  uint32_t mValue = 0;
};

}  // namespace glo
