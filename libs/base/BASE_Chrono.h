// Durations and their text (elapsed, lap and clock times of the gauges, durations of
// the track panels) and moments formatted with the locale's date and time styles.
#pragma once

#include <cstdint>
#include <string>

namespace base::chrono {

// How whole days are shown.
enum DayFlag_t {
  eDaysShown = 0,      // a separate day count with a unit word
  eDaysInHours = 1,    // folded into the hours
  eDaysHidden = 2,     // neither shown nor folded
};

// How seconds are shown.
enum SecFlag_t {
  eSeconds = 0,                 // whole seconds, rounded
  eNoSeconds = 1,               // no seconds, rounded to whole minutes
  eSecondsAndMilliseconds = 2,  // seconds, and milliseconds when they are not zero
  eSecondsAlwaysMilliseconds = 3,
};

// Whether hours are shown when days and hours are both zero.
enum HourFlag_t {
  eHoursWhenNeeded = 0,
  eHoursAlways = 1,
};

// Date and time styles of StringFromTime; a value above 1 takes the longer style (the types
// are fixed to int, so that every such value is one of the type's own).
enum DateFormatFlag_t : int {
  eNoDate = 0,
  eShortDate = 1,
  eLongDate = 2,
};
enum TimeFormatFlag_t : int {
  eNoTime = 0,
  eShortTime = 1,
  eMediumTime = 2,  // with seconds
};

// A span in seconds, fractions allowed.
class TimeSpan_t {
 public:
  static constexpr int mcHoursPerDay = 24;
  static constexpr int mcMinutesPerHour = 60;
  static constexpr int mcSecondsPerMinute = 60;

  struct Units_t {
    int64_t days = 0;
    int16_t hours = 0;
    int16_t minutes = 0;
    double seconds = 0.0;  // with the fraction
  };

  enum RoundingBehavior_t {
    eRoundToSeconds = 0,
    eRoundToMinutes = 1,
    eNoRounding = 2,  // any other value does not round either
  };

  TimeSpan_t() = default;
  explicit TimeSpan_t(double seconds) : mSeconds(seconds) {}

  double Seconds() const { return mSeconds; }

  // Days, hours, minutes and seconds, each part cut toward zero.
  Units_t Units() const;

  // Rounds the seconds (behavior 0) or the minutes (behavior 1) half away from zero and
  // carries full minutes and hours upward; with wrapDays, 24 hours become a day.
  static void RoundUnits(Units_t& units, RoundingBehavior_t behavior, bool wrapDays);

  // The span as text such as 1:02:05 (see the flags).
  std::wstring Str(DayFlag_t dayFlag, SecFlag_t secFlag, HourFlag_t hourFlag) const;

 private:
  double mSeconds = 0.0;
};

std::wstring StringFromDuration(double seconds, DayFlag_t dayFlag, SecFlag_t secFlag,
                                HourFlag_t hourFlag);
std::wstring StringFromTimeSpan(const TimeSpan_t& span, DayFlag_t dayFlag, SecFlag_t secFlag,
                                HourFlag_t hourFlag);

// The moment `seconds` after 1970-01-01 00:00:00 UTC in the user's locale, shown in a
// fixed zone `utcOffset` seconds from UTC (cut to whole seconds), with the date style
// none, short or long and the time style none, short or medium.
std::wstring StringFromTime(double seconds, double utcOffset, DateFormatFlag_t dateFlag,
                            TimeFormatFlag_t timeFlag);

}  // namespace base::chrono
