#include "BASE_Chrono.h"

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <unicode/datefmt.h>
#include <unicode/locid.h>
#include <unicode/simpletz.h>
#include <unicode/unistr.h>

#include "BASE_String.h"
#include "BASE_Utf.h"

namespace base::chrono {

namespace {

constexpr double kSecondsPerDay = 86400.0;

// Rounds half away from zero.
double RoundHalfAway(double value) { return std::round(value); }

// A double cut toward zero into a signed 64-bit number, saturating where it does not fit.
int64_t TruncToInt64(double value) {
  if (std::isnan(value)) return 0;
  if (value >= 9.2233720368547758e18) return std::numeric_limits<int64_t>::max();
  if (value <= -9.2233720368547758e18) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(value);
}

// The decimal number with at least `width` characters, padded on the left with "0".
std::wstring Padded(int64_t value, size_t width) {
  std::wstring text = std::to_wstring(value);
  if (text.size() < width) text.insert(0, width - text.size(), L'0');
  return text;
}

}  // namespace

namespace base_chrono {

// A date formatter of one style pair and locale, with the zone it was last given.
struct CachedFormat_t {
  icu::DateFormat::EStyle dateStyle;
  icu::DateFormat::EStyle timeStyle;
  std::string locale;
  int32_t offsetMillis;
  std::unique_ptr<icu::DateFormat> format;
};

// Style pairs times the locales in use: a thread that cycles through more than this many makes
// formatters anew, as every call did before formatters were kept.
constexpr size_t cMaxCachedFormats = 16;

// The formatter for a style pair in the current default locale, in a fixed zone offsetMillis
// from UTC; null when ICU cannot make one. Making a formatter costs tens of microseconds (it
// loads the locale's patterns and symbols) and a gauge frame writes several dates, so each
// thread keeps the ones it made: ICU formatters must not be used by two threads at once.
// The pointer stays valid until the thread's next call.
icu::DateFormat* Formatter(icu::DateFormat::EStyle dateStyle, icu::DateFormat::EStyle timeStyle,
                           int32_t offsetMillis) {
  thread_local std::vector<CachedFormat_t> cache;
  const icu::Locale& locale = icu::Locale::getDefault();
  const char* name = locale.getName();
  CachedFormat_t* found = nullptr;
  for (CachedFormat_t& entry : cache) {
    if (entry.dateStyle == dateStyle && entry.timeStyle == timeStyle && entry.locale == name) {
      found = &entry;
      break;
    }
  }
  if (found == nullptr) {
    std::unique_ptr<icu::DateFormat> format(icu::DateFormat::createDateTimeInstance(dateStyle, timeStyle, locale));
    if (!format) return nullptr;
    format->adoptTimeZone(new icu::SimpleTimeZone(offsetMillis, icu::UnicodeString(u"GMT")));
    if (cache.size() >= cMaxCachedFormats) cache.erase(cache.begin());
    cache.push_back(CachedFormat_t{dateStyle, timeStyle, name, offsetMillis, std::move(format)});
    return cache.back().format.get();
  }
  if (found->offsetMillis != offsetMillis) {
    found->format->adoptTimeZone(new icu::SimpleTimeZone(offsetMillis, icu::UnicodeString(u"GMT")));
    found->offsetMillis = offsetMillis;
  }
  return found->format.get();
}

}  // namespace base_chrono

TimeSpan_t::Units_t TimeSpan_t::Units() const {
  Units_t units;
  const double days = std::trunc(mSeconds / kSecondsPerDay);
  units.days = TruncToInt64(days);
  double rest = mSeconds - days * kSecondsPerDay;
  // Spans beyond the precision of a double leave no meaningful rest below a day.
  if (!(std::fabs(rest) < kSecondsPerDay)) rest = 0.0;
  const double hours = std::trunc(rest / 3600.0);
  units.hours = static_cast<int16_t>(hours);
  rest -= hours * 3600.0;
  const double minutes = std::trunc(rest / 60.0);
  units.minutes = static_cast<int16_t>(minutes);
  units.seconds = rest - minutes * 60.0;
  return units;
}

void TimeSpan_t::RoundUnits(Units_t& units, RoundingBehavior_t behavior, bool wrapDays) {
  if (behavior == eRoundToSeconds) {
    units.seconds = RoundHalfAway(units.seconds);
  } else if (behavior == eRoundToMinutes) {
    units.minutes = static_cast<int16_t>(RoundHalfAway(units.minutes + units.seconds / 60.0));
    units.seconds = 0.0;
  }
  if (units.seconds >= 60.0) {
    ++units.minutes;
    units.seconds = 0.0;
  }
  if (units.minutes >= 60) {
    ++units.hours;
    units.minutes = 0;
  }
  if (wrapDays && units.hours > 23) {
    ++units.days;
    units.hours = 0;
  }
}

std::wstring TimeSpan_t::Str(DayFlag_t dayFlag, SecFlag_t secFlag, HourFlag_t hourFlag) const {
  Units_t units = Units();
  const bool wrapDays = dayFlag == eDaysShown;
  if (secFlag == eSeconds) {
    RoundUnits(units, eRoundToSeconds, wrapDays);
  } else if (secFlag == eNoSeconds) {
    RoundUnits(units, eRoundToMinutes, wrapDays);
  } else if (secFlag == eSecondsAndMilliseconds || secFlag == eSecondsAlwaysMilliseconds) {
    // Round to whole milliseconds first, so that 5.9996 s reads 0:06.000 and not
    // 0:05 with a four-digit millisecond count; a carry goes on into the minutes.
    units.seconds = RoundHalfAway(units.seconds * 1000.0) / 1000.0;
    RoundUnits(units, eNoRounding, wrapDays);
  }

  // Days folded into the hours can exceed the 16-bit hour field: count them wide.
  int64_t hours = units.hours;
  int64_t days = units.days;
  std::wstring text;
  if (dayFlag == eDaysInHours) {
    if (__builtin_mul_overflow(days, int64_t{mcHoursPerDay}, &hours) ||
        __builtin_add_overflow(hours, int64_t{units.hours}, &hours)) {
      hours = days < 0 ? std::numeric_limits<int64_t>::min() : std::numeric_limits<int64_t>::max();
    }
    days = 0;
  } else if (dayFlag == eDaysShown && days > 0) {
    text += std::to_wstring(days);
    text += L' ';
    text += base::string::Resource(L"glo", days == 1 ? L"IDS_GLO_1" : L"IDS_GLO_2", __FILE__,
                                   __LINE__);
    text += L' ';
  }

  const bool withHours = hourFlag == eHoursAlways || days + hours != 0;
  if (withHours) {
    text += std::to_wstring(hours);
    text += L':';
  }
  text += withHours ? Padded(units.minutes, 2) : std::to_wstring(units.minutes);

  if (secFlag == eSeconds || secFlag == eSecondsAndMilliseconds ||
      secFlag == eSecondsAlwaysMilliseconds) {
    const double whole = std::trunc(units.seconds);
    text += L':';
    text += Padded(static_cast<int64_t>(whole), 2);
    if (secFlag != eSeconds) {
      const int64_t millis = static_cast<int64_t>(RoundHalfAway((units.seconds - whole) * 1000.0));
      if (millis != 0 || secFlag == eSecondsAlwaysMilliseconds) {
        text += L'.';
        text += Padded(millis, 3);
      }
    }
  }
  return text;
}

std::wstring StringFromDuration(double seconds, DayFlag_t dayFlag, SecFlag_t secFlag,
                                HourFlag_t hourFlag) {
  return TimeSpan_t(seconds).Str(dayFlag, secFlag, hourFlag);
}

std::wstring StringFromTimeSpan(const TimeSpan_t& span, DayFlag_t dayFlag, SecFlag_t secFlag,
                                HourFlag_t hourFlag) {
  return span.Str(dayFlag, secFlag, hourFlag);
}

std::wstring StringFromTime(double seconds, double utcOffset, DateFormatFlag_t dateFlag,
                            TimeFormatFlag_t timeFlag) {
  // With neither a date nor a time style the formatter writes nothing.
  if (dateFlag == eNoDate && timeFlag == eNoTime) return std::wstring();

  const icu::DateFormat::EStyle dateStyle =
      dateFlag == eNoDate ? icu::DateFormat::kNone
                          : (dateFlag == eShortDate ? icu::DateFormat::kShort : icu::DateFormat::kLong);
  const icu::DateFormat::EStyle timeStyle =
      timeFlag == eNoTime ? icu::DateFormat::kNone
                          : (timeFlag == eShortTime ? icu::DateFormat::kShort
                                                    : icu::DateFormat::kMedium);
  // A fixed zone: whole seconds from UTC, kept within what the zone can hold (a day).
  double offset = std::trunc(utcOffset);
  if (std::isnan(offset)) offset = 0.0;
  if (offset > kSecondsPerDay) offset = kSecondsPerDay;
  if (offset < -kSecondsPerDay) offset = -kSecondsPerDay;
  icu::DateFormat* format = base_chrono::Formatter(dateStyle, timeStyle, static_cast<int32_t>(offset) * 1000);
  if (format == nullptr) return std::wstring();

  icu::UnicodeString result;
  format->format(static_cast<UDate>(seconds) * 1000.0, result);
  return base::string::FromUtf16(
      std::u16string_view(reinterpret_cast<const char16_t*>(result.getBuffer()),
                          static_cast<size_t>(result.length())));
}

}  // namespace base::chrono
