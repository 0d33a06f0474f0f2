/*
 * Converts between seconds since 1970, calendar fields in UTC or local time, text, and a 32-bit
 * device count that starts at GpsEpoch(). Time_t holds whole, non-negative seconds; calendar work
 * expands them into a tm, changes fields there and converts back through UtcFieldsToSeconds or
 * LocalFieldsToSeconds, which clamp at 0. Adding a span is stricter and throws instead of
 * clamping. GpsTime_t builds on Time_t and treats several raw values as no time.
 */
#include "GLO_Time.h"

#include <chrono>
#include <cmath>
#include <cwchar>
#include <limits>

#include "BASE_Exception.h"
#include "BIN_Stream.h"
#include "WIN_ResourceString.h"

namespace glo {

namespace {

// The seconds of GpsEpoch() after 1970.
constexpr long kGpsEpochSeconds = 631065600;

// Dates before 1970 become 0, and so does the -1 with which timegm and mktime report failure.
long ClampNonNegative(long long seconds) { return seconds < 0 ? 0 : static_cast<long>(seconds); }

// Midnight on Thursday, 1 January 1970, the stand-by result when the platform can't break a time
// into fields. tm_mon stays 0, which means January.
tm ZeroFields() {
  tm fields{};
  fields.tm_mday = 1;
  fields.tm_year = 70;
  fields.tm_wday = 4;
  return fields;
}

tm UtcFields(long seconds) {
  const time_t t = static_cast<time_t>(seconds);
  tm fields{};
  if (gmtime_r(&t, &fields) == nullptr) return ZeroFields();
  return fields;
}

tm LocalFields(long seconds) {
  // localtime_r need not read the time zone setting itself, so tzset comes first.
  tzset();
  const time_t t = static_cast<time_t>(seconds);
  tm fields{};
  if (localtime_r(&t, &fields) == nullptr) return ZeroFields();
  return fields;
}

// Takes the fields by value because timegm normalises them in place.
long UtcFieldsToSeconds(tm fields) {
  fields.tm_isdst = 0;
  return ClampNonNegative(timegm(&fields));
}

// Local wall-clock fields to seconds. The preferred daylight-saving flag settles the
// repeated hour when clocks go back; when it does not hold on that date (a winter flag
// on a summer date, or the reverse) the platform decides, so that a local reading in
// summer time is not moved by an hour.
long LocalFieldsToSeconds(const tm& fields, int preferredIsDst) {
  tzset();
  tm probe = fields;
  probe.tm_isdst = preferredIsDst;
  // mktime both reads and rewrites probe: afterwards tm_isdst tells whether summer time really
  // holds at the result.
  time_t result = mktime(&probe);
  if (preferredIsDst >= 0 && (probe.tm_isdst > 0) != (preferredIsDst > 0)) {
    // Starts again from the caller's fields, since the first mktime may have shifted the hour.
    // Noon on a July date with flag 0 becomes 13:00 summer time in probe; the second call, with
    // -1, gives noon summer time.
    probe = fields;
    probe.tm_isdst = -1;
    result = mktime(&probe);
  }
  return ClampNonNegative(result);
}

// Years count from 1900 and months from 0 in a tm. Ranges are not checked here; timegm and mktime
// carry any excess over, so 30 February 2023 becomes 2 March.
tm DateFields(int year, int month, int day, int hour, int minute, int second) {
  tm fields{};
  fields.tm_year = year - 1900;
  fields.tm_mon = month - 1;
  fields.tm_mday = day;
  fields.tm_hour = hour;
  fields.tm_min = minute;
  fields.tm_sec = second;
  return fields;
}

// Rounds half away from zero: add 0.5 (or subtract it when negative), cut toward zero.
double RoundHalfAway(double seconds) {
  // 2.5 gives 3 and -2.5 gives -3. NaN stays NaN and is left for the caller to refuse.
  return std::trunc(seconds < 0 ? seconds - 0.5 : seconds + 0.5);
}

}  // namespace

// --- TimeSpan_t --------------------------------------------------------------------

namespace {

// The span cut toward zero and taken as an unsigned 32-bit count of seconds.
uint32_t WholeSeconds(double seconds) {
  // Converting NaN to an integer is undefined, so it is sorted out first.
  if (std::isnan(seconds)) return 0;
  double whole = std::trunc(seconds);
  // The bound is 2 to the power 63, one more than int64_t can hold. Doubles just below it are 1024
  // apart, so subtracting 1024 gives the largest one that fits.
  if (whole >= 9.2233720368547758e18) whole = 9.2233720368547758e18 - 1024;
  if (whole <= -9.2233720368547758e18) whole = -9.2233720368547758e18;
  // The step through int64_t makes negative spans wrap in a defined way: -1 becomes 4294967295. A
  // direct cast of a negative double to an unsigned type would be undefined.
  return static_cast<uint32_t>(static_cast<int64_t>(whole));
}

// Shows only the largest units: hours with minutes, else minutes alone, else seconds. The flag
// picks between two sets of resource strings.
std::wstring DurationText(uint32_t hours, uint32_t minutes, uint32_t seconds, bool flag) {
  if (hours != 0) {
    return win::ResourceString(L"glo", flag ? L"IDS_GLO_3" : L"IDS_GLO_6", __FILE__, __LINE__,
                               std::to_wstring(hours), std::to_wstring(minutes));
  }
  if (minutes != 0) {
    return win::ResourceString(L"glo", flag ? L"IDS_GLO_4" : L"IDS_GLO_7", __FILE__, __LINE__,
                               std::to_wstring(minutes));
  }
  return win::ResourceString(L"glo", flag ? L"IDS_GLO_5" : L"IDS_GLO_8", __FILE__, __LINE__,
                             std::to_wstring(seconds));
}

}  // namespace

// Rounds up to whole minutes: 61 seconds give 2 minutes, and 3599 seconds give 59 minutes plus a
// started one, carried to 1 hour 0 minutes. The seconds text is therefore reached only for a count
// of 0.
std::wstring TimeSpan_t::Duration(bool flag) const {
  const uint32_t s = WholeSeconds(mSeconds);
  uint32_t hours = s / 3600;
  uint32_t minutes = (s % 3600) / 60;
  const uint32_t seconds = s % 60;
  // A started minute counts as a whole one.
  if (seconds != 0 && ++minutes == 60) {
    ++hours;
    minutes = 0;
  }
  return DurationText(hours, minutes, seconds, flag);
}

// Rounds to the nearest minute, but keeps spans under 30 seconds as seconds: 29 stays 29 seconds,
// 30 becomes 1 minute, 89 is 1 minute and 90 is 2. The carry turns 3570 seconds into 1 hour 0
// minutes.
std::wstring TimeSpan_t::DurationWithRounding(bool flag) const {
  const uint32_t s = WholeSeconds(mSeconds);
  uint32_t hours = s / 3600;
  uint32_t minutes = (s % 3600) / 60;
  uint32_t seconds = s % 60;
  if (seconds >= 30) {
    seconds = 0;
    if (++minutes == 60) {
      ++hours;
      minutes = 0;
    }
  }
  return DurationText(hours, minutes, seconds, flag);
}

// --- Time_t ------------------------------------------------------------------------

Time_t::Time_t() {
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  mSeconds = ClampNonNegative(std::chrono::duration_cast<std::chrono::seconds>(now).count());
}

Time_t::Time_t(long seconds) : mSeconds(ClampNonNegative(seconds)) {}

// A bare date is set to noon UTC, which falls on the same calendar date in zones less than 12
// hours from UTC.
Time_t::Time_t(uint16_t year, uint16_t month, uint16_t day)
    : mSeconds(UtcFieldsToSeconds(DateFields(year, month, day, 12, 0, 0))) {}

Time_t::Time_t(uint16_t year, uint16_t month, uint16_t day, uint16_t hour, uint16_t minute,
               uint16_t second)
    : mSeconds(UtcFieldsToSeconds(DateFields(year, month, day, hour, minute, second))) {}

Time_t::Time_t(const tm& utcFields) : mSeconds(UtcFieldsToSeconds(utcFields)) {}

long Time_t::MakeLocalTime(uint16_t year, uint16_t month, uint16_t day) {
  return MakeLocalTime(year, month, day, 12, 0, 0);
}

long Time_t::MakeLocalTime(uint16_t year, uint16_t month, uint16_t day, uint16_t hour,
                           uint16_t minute, uint16_t second) {
  // Flag 0 prefers standard time, so a reading in the hour repeated in autumn means its second
  // pass. Summer dates still work through the retry in LocalFieldsToSeconds.
  return LocalFieldsToSeconds(DateFields(year, month, day, hour, minute, second), 0);
}

long Time_t::MakeLocalTime(const tm& localFields) {
  tzset();
  tm fields = localFields;
  // The caller's own tm_isdst goes to mktime unchanged, without the retry of LocalFieldsToSeconds:
  // a flag that is wrong for the date shifts the result by the daylight-saving difference.
  return ClampNonNegative(mktime(&fields));
}

tm Time_t::Utc() const { return UtcFields(mSeconds); }
tm Time_t::Local() const { return LocalFields(mSeconds); }

// Every getter here converts the full time again; code that needs several fields can call Local()
// or Utc() once. The additions undo the tm offsets for year and month.
uint16_t Time_t::YearLocal() const { return static_cast<uint16_t>(Local().tm_year + 1900); }
uint16_t Time_t::MonthLocal() const { return static_cast<uint16_t>(Local().tm_mon + 1); }
uint16_t Time_t::DayLocal() const { return static_cast<uint16_t>(Local().tm_mday); }
uint16_t Time_t::HourLocal() const { return static_cast<uint16_t>(Local().tm_hour); }
uint16_t Time_t::MinuteLocal() const { return static_cast<uint16_t>(Local().tm_min); }
uint16_t Time_t::SecondLocal() const { return static_cast<uint16_t>(Local().tm_sec); }
uint16_t Time_t::YearUtc() const { return static_cast<uint16_t>(Utc().tm_year + 1900); }
uint16_t Time_t::MonthUtc() const { return static_cast<uint16_t>(Utc().tm_mon + 1); }
uint16_t Time_t::DayUtc() const { return static_cast<uint16_t>(Utc().tm_mday); }
uint16_t Time_t::HourUtc() const { return static_cast<uint16_t>(Utc().tm_hour); }
uint16_t Time_t::MinuteUtc() const { return static_cast<uint16_t>(Utc().tm_min); }
uint16_t Time_t::SecondUtc() const { return static_cast<uint16_t>(Utc().tm_sec); }

// Generates a setter that leaves this object alone and returns a changed copy. Values out of range
// carry over: HourUtc(25) is 01:00 the next day, and MonthUtc(2) on 31 January 2023 gives 3 March.
#define GLO_TIME_SETTER(Name, Fields, Field, Expr, Convert) \
  Time_t Time_t::Name(int value) const {                    \
    tm fields = Fields();                                   \
    fields.Field = (Expr);                                  \
    Time_t result;                                          \
    result.mSeconds = Convert;                              \
    return result;                                          \
  }
// Passing on the flag from Local() keeps a time in the repeated hour in the same pass. If the new
// date has the other flag, the retry keeps the wall-clock hour.
#define GLO_LOCAL(fields) LocalFieldsToSeconds(fields, fields.tm_isdst)
#define GLO_UTC(fields) UtcFieldsToSeconds(fields)

GLO_TIME_SETTER(YearLocal, Local, tm_year, value - 1900, GLO_LOCAL(fields))
GLO_TIME_SETTER(MonthLocal, Local, tm_mon, value - 1, GLO_LOCAL(fields))
GLO_TIME_SETTER(DayLocal, Local, tm_mday, value, GLO_LOCAL(fields))
GLO_TIME_SETTER(HourLocal, Local, tm_hour, value, GLO_LOCAL(fields))
GLO_TIME_SETTER(MinuteLocal, Local, tm_min, value, GLO_LOCAL(fields))
GLO_TIME_SETTER(SecondLocal, Local, tm_sec, value, GLO_LOCAL(fields))
GLO_TIME_SETTER(YearUtc, Utc, tm_year, value - 1900, GLO_UTC(fields))
GLO_TIME_SETTER(MonthUtc, Utc, tm_mon, value - 1, GLO_UTC(fields))
GLO_TIME_SETTER(DayUtc, Utc, tm_mday, value, GLO_UTC(fields))
GLO_TIME_SETTER(HourUtc, Utc, tm_hour, value, GLO_UTC(fields))
GLO_TIME_SETTER(MinuteUtc, Utc, tm_min, value, GLO_UTC(fields))
GLO_TIME_SETTER(SecondUtc, Utc, tm_sec, value, GLO_UTC(fields))

#undef GLO_TIME_SETTER
#undef GLO_LOCAL
#undef GLO_UTC

Time_t Time_t::GetMidnightLocal() const {
  tm fields = Local();
  fields.tm_hour = 0;
  fields.tm_min = 0;
  fields.tm_sec = 0;
  // The flag belongs to the current time and may not hold at midnight on a changeover day;
  // LocalFieldsToSeconds then lets the platform decide.
  return Time_t(LocalFieldsToSeconds(fields, fields.tm_isdst));
}

Time_t Time_t::GetMidnightUtc() const {
  tm fields = Utc();
  fields.tm_hour = 0;
  fields.tm_min = 0;
  fields.tm_sec = 0;
  return Time_t(UtcFieldsToSeconds(fields));
}

// Compares calendar dates, not elapsed time: 23:59:59 and 00:00:00 one second later are different
// days.
bool Time_t::DaysEqualLocal(const Time_t& other) const {
  const tm a = Local();
  const tm b = other.Local();
  return a.tm_year == b.tm_year && a.tm_mon == b.tm_mon && a.tm_mday == b.tm_mday;
}

Time_t& Time_t::operator+=(const TimeSpan_t& span) {
  // Every check comes before the change, so a refused span leaves the time as it was. The negated
  // range test also catches NaN, and the overflow test subtracts from the maximum so that it can't
  // overflow itself. A time of 10 with a span of -11 is refused, since the result would be
  // negative.
  const double rounded = RoundHalfAway(span.Seconds());
  // The span moves the time as a signed 32-bit count; one that does not fit is refused
  // (this is also what makes device times of 0x80000000 and above read as no time).
  if (!(rounded >= std::numeric_limits<int32_t>::min() &&
        rounded <= std::numeric_limits<int32_t>::max()) ||
      (rounded > 0 && mSeconds > std::numeric_limits<long>::max() - static_cast<long>(rounded)) ||
      mSeconds + static_cast<long>(rounded) < 0) {
    throw base::except::OutOfRange_t("libs/GLO/impl/GLO_Time", 248, std::wstring());
  }
  mSeconds += static_cast<long>(rounded);
  return *this;
}

// Shares the rounding and checks of +=. Because the span is negated first, 2147483648 seconds can
// be subtracted, though not added.
Time_t& Time_t::operator-=(const TimeSpan_t& span) { return *this += -span; }

std::wstring Time_t::StrUtc() const {
  const tm f = Utc();
  wchar_t text[64];
  // swprintf takes its limit in wide characters, not bytes, hence the division.
  std::swprintf(text, sizeof text / sizeof text[0], L"%04d-%02d-%02dT%02d:%02d:%02dZ",
                f.tm_year + 1900, f.tm_mon + 1, f.tm_mday, f.tm_hour, f.tm_min, f.tm_sec);
  return text;
}

std::wstring Time_t::ToStringLocal(DateFormatFlag_t dateFlag, TimeFormatFlag_t timeFlag) const {
  return ToString(Local(), dateFlag, timeFlag);
}

std::wstring Time_t::ToStringUtc(DateFormatFlag_t dateFlag, TimeFormatFlag_t timeFlag) const {
  return ToString(Utc(), dateFlag, timeFlag);
}

namespace {

base::chrono::DateFormatFlag_t DateStyle(Time_t::DateFormatFlag_t flag) {
  // Maps by name, so the two enums need not share numbers; any value other than the first two
  // means the long date.
  return flag == Time_t::eNoDate      ? base::chrono::eNoDate
         : flag == Time_t::eShortDate ? base::chrono::eShortDate
                                      : base::chrono::eLongDate;
}

base::chrono::TimeFormatFlag_t TimeStyle(Time_t::TimeFormatFlag_t flag) {
  return flag == Time_t::eNoTime      ? base::chrono::eNoTime
         : flag == Time_t::eShortTime ? base::chrono::eShortTime
                                      : base::chrono::eMediumTime;
}

}  // namespace

std::wstring Time_t::ToString(const tm& fields, DateFormatFlag_t dateFlag,
                              TimeFormatFlag_t timeFlag) {
  // Encodes the fields as if they were UTC, so that formatting with offset 0 shows them unchanged.
  // A local 14:30 is passed on as 14:30 UTC, whatever the zone.
  const Time_t asUtc(fields);
  return base::chrono::StringFromTime(static_cast<double>(asUtc.mSeconds), 0.0,
                                      DateStyle(dateFlag), TimeStyle(timeFlag));
}

std::wstring Time_t::ToStringOffset(DateFormatFlag_t dateFlag, TimeFormatFlag_t timeFlag,
                                    const TimeSpan_t& offset) const {
  // Unlike ToString, this passes the real UTC seconds and hands over the offset separately, with
  // its fraction cut toward zero: 3600.9 becomes 3600.
  return base::chrono::StringFromTime(static_cast<double>(mSeconds), std::trunc(offset.Seconds()),
                                      DateStyle(dateFlag), TimeStyle(timeFlag));
}

TimeSpan_t operator-(const Time_t& a, const Time_t& b) {
  // Subtracting as doubles lets the span be negative when a is earlier than b.
  return TimeSpan_t(static_cast<double>(a.Seconds()) - static_cast<double>(b.Seconds()));
}

// --- GpsTime_t ---------------------------------------------------------------------

const Time_t& GpsEpoch() {
  // Midnight UTC on 31 December 1989. Being built on first use, it is ready even for static
  // initialisers in other sources.
  static const Time_t sEpoch(kGpsEpochSeconds);
  return sEpoch;
}

GpsTime_t::GpsTime_t(const Time_t& t) {
  if (t.less_than(GpsEpoch())) {
    throw base::except::OutOfRange_t("libs/GLO/impl/GLO_GpsTime", 33, std::wstring());
  }
  // The check above keeps this from being negative. A time equal to the epoch is accepted and
  // stored as 0, which the conversion back reads as no time.
  const long difference = t.Seconds() - GpsEpoch().Seconds();
  if (difference > 0xFFFFFFFFL) {
    throw base::except::OutOfRange_t("libs/GLO/impl/GLO_GpsTime", 43, std::wstring());
  }
  mValue = static_cast<uint32_t>(difference);
}

GpsTime_t::operator Optional_t<Time_t>() const {
  // Adding 0x80000000 or more to the epoch does not fit the signed 32-bit step of
  // Time_t::operator+=, so those values read as no time as well; they are sorted out
  // here rather than by catching the error, which would log every such value.
  if (mValue == 0 || mValue == 0x7FFFFFFF || mValue == 0xFFFFFFFF || mValue >= 0x80000000u) {
    return Optional_t<Time_t>();
  }
  // Works on a copy, as += changes its left side and the epoch is shared. A value of 86400 gives
  // midnight UTC on 1 January 1990; the largest value that yields a time is 0x7FFFFFFE.
  Time_t t = GpsEpoch();
  t += TimeSpan_t(static_cast<double>(mValue));
  return Optional_t<Time_t>(t);
}

void GpsTime_t::Read(bin::istream& in) {
  unsigned int value = 0;
  in >> value;
  // A failed read leaves the earlier value in place.
  if (in.good()) mValue = value;
}

// Writes the raw count, including values that mean no time, with the same type that Read extracts.
void GpsTime_t::Write(bin::ostream& out) const { out << static_cast<unsigned int>(mValue); }

}  // namespace glo
