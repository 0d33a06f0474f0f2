/*
 * Checks how a span of seconds is split, rounded and turned into text, and how a moment is written
 * in a locale's date and time styles. The expected texts hold English unit words, so a
 * namespace-scope constant sets the bundle path before the tests run; a path already in the
 * environment is kept. The span tests go from the raw split through RoundUnits to Str, so a
 * failure in an early one can explain later ones.
 */
#include "BASE_Chrono.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>
#include "TLX_IcuLocale.h"
#include "TLX_TestPaths.h"

namespace base_chronotest {
// The unit words come from the source tree's string tables when no bundle is named.
const bool kBundlePinned = setenv("TLX_BUNDLE_PATH", (tlx::test::SourceDir() + "/resources").c_str(), 0) == 0;

using base::chrono::DayFlag_t;
using base::chrono::HourFlag_t;
using base::chrono::SecFlag_t;
using base::chrono::TimeSpan_t;

// 90061.5 is 86400 + 3600 + 60 + 1.5. A negative span passes its sign to each non-zero unit: -3725
// gives -1 h, -2 min and -5 s, where rounding down would have started at -1 day.
TEST(ChronoSpan, UnitsCutTowardZero) {
  const TimeSpan_t::Units_t u = TimeSpan_t(90061.5).Units();
  EXPECT_EQ(u.days, 1);
  EXPECT_EQ(u.hours, 1);
  EXPECT_EQ(u.minutes, 1);
  EXPECT_DOUBLE_EQ(u.seconds, 1.5);
  const TimeSpan_t::Units_t n = TimeSpan_t(-3725.0).Units();
  EXPECT_EQ(n.days, 0);
  EXPECT_EQ(n.hours, -1);
  EXPECT_EQ(n.minutes, -2);
  EXPECT_DOUBLE_EQ(n.seconds, -5.0);
}

// The last argument decides whether 24 full hours become a day. 59.5 s rounds up to 60 and carries
// through the minutes; with false the hours stop at 24.
TEST(ChronoSpan, RoundUnitsCarries) {
  TimeSpan_t::Units_t u{0, 23, 59, 59.5};
  TimeSpan_t::RoundUnits(u, TimeSpan_t::eRoundToSeconds, false);
  EXPECT_EQ(u.days, 0);
  EXPECT_EQ(u.hours, 24);
  EXPECT_EQ(u.minutes, 0);
  EXPECT_EQ(u.seconds, 0.0);

  // Half a minute is the limit: 29.9 s is dropped, while 30.0 s carries 23:59 into a full day.
  u = {0, 23, 59, 29.9};
  TimeSpan_t::RoundUnits(u, TimeSpan_t::eRoundToMinutes, true);
  EXPECT_EQ(u.hours, 23);
  EXPECT_EQ(u.minutes, 59);
  EXPECT_EQ(u.seconds, 0.0);
  u = {0, 23, 59, 30.0};
  TimeSpan_t::RoundUnits(u, TimeSpan_t::eRoundToMinutes, true);
  EXPECT_EQ(u.days, 1);
  EXPECT_EQ(u.hours, 0);
  EXPECT_EQ(u.minutes, 0);

  u = {0, 1, 2, 3.7};
  TimeSpan_t::RoundUnits(u, TimeSpan_t::eNoRounding, true);
  EXPECT_DOUBLE_EQ(u.seconds, 3.7);
}

TEST(ChronoSpan, TextUnderTheFlags) {
  // Rounding comes before the layout is chosen: 59.6 s becomes a minute and reads 1:00, and
  // 86399.6 s becomes 1 day or 24 hours depending on the day flag. Without seconds, 150 s is 2.5
  // min and reads 3.
  struct Case {
    double seconds;
    int day, sec, hour;
    const wchar_t* text;
  };
  const Case cases[] = {
      {3725.4, 1, 0, 0, L"1:02:05"},
      {125, 1, 0, 0, L"2:05"},
      {125, 0, 0, 1, L"0:02:05"},
      {59.6, 1, 0, 0, L"1:00"},
      {150, 1, 1, 1, L"0:03"},
      {149, 1, 1, 0, L"2"},
      {5.25, 1, 2, 0, L"0:05.250"},
      {5.0, 1, 2, 0, L"0:05"},
      {5.0, 1, 3, 0, L"0:05.000"},
      {5.0625, 1, 3, 1, L"0:00:05.063"},
      {90061, 0, 0, 0, L"1 day 1:01:01"},
      {2 * 86400 + 61, 0, 0, 0, L"2 days 0:01:01"},
      {86399.6, 0, 0, 0, L"1 day 0:00:00"},
      {86399.6, 1, 0, 0, L"24:00:00"},
      {90061, 2, 0, 0, L"1:01:01"},
      {90061, 2, 1, 0, L"1:01"},
      {3 * 86400, 2, 0, 0, L"0:00:00"},  // hidden days still call for the hours
      // Milliseconds that round to a full second carry into the seconds.
      {5.9996, 1, 2, 0, L"0:06"},
      {59.9999, 1, 3, 0, L"1:00.000"},
      // Days folded into hours beyond what 16 bits hold.
      {1500.0 * 86400 + 1, 1, 0, 0, L"36000:00:01"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TimeSpan_t(c.seconds).Str(DayFlag_t(c.day), SecFlag_t(c.sec), HourFlag_t(c.hour)),
              c.text)
        << c.seconds << " (" << c.day << ", " << c.sec << ", " << c.hour << ")";
  }
  EXPECT_EQ(base::chrono::StringFromDuration(3725.4, base::chrono::eDaysInHours,
                                             base::chrono::eSeconds, base::chrono::eHoursWhenNeeded),
            L"1:02:05");
  EXPECT_EQ(base::chrono::StringFromTimeSpan(TimeSpan_t(125), base::chrono::eDaysShown,
                                             base::chrono::eSeconds, base::chrono::eHoursAlways),
            L"0:02:05");
}

// The texts are those of ICU's English styles (a narrow no-break space before AM/PM), in the
// locale ICU makes of LANG=C.UTF-8, set here whatever the developer's locale is.
TEST(ChronoTime, LocaleStylesInAFixedZone) {
  const tlx::test::IcuLocale_t english("en_US_POSIX");
  ASSERT_TRUE(english.Set());
  const double t = 1394003289;  // 2014-03-05 07:08:09 UTC
  using namespace base::chrono;
  EXPECT_EQ(StringFromTime(t, 0, eShortDate, eShortTime), L"3/5/14, 7:08\u202FAM");
  EXPECT_EQ(StringFromTime(t, 0, eShortDate, eNoTime), L"3/5/14");
  EXPECT_EQ(StringFromTime(t, 0, eNoDate, eMediumTime), L"7:08:09\u202FAM");
  // A fraction in the zone offset is cut toward zero: 3600.9 adds 3600 s, and -1.9 below takes
  // away one second, giving :08 and not :07.
  EXPECT_EQ(StringFromTime(t, 3600.9, eLongDate, eMediumTime), L"March 5, 2014 at 8:08:09\u202FAM");
  // Eight hours back from 07:08:09 crosses midnight, so the date has to change with the time.
  EXPECT_EQ(StringFromTime(t, -8 * 3600, DateFormatFlag_t(7), TimeFormatFlag_t(9)),
            L"March 4, 2014 at 11:08:09\u202FPM");
  EXPECT_EQ(StringFromTime(t, -1.9, eNoDate, eMediumTime), L"7:08:08\u202FAM");
  EXPECT_EQ(StringFromTime(t, 19800, eNoDate, eShortTime), L"12:38\u202FPM");
  EXPECT_EQ(StringFromTime(t, 0, eNoDate, eNoTime), L"");
}

TEST(ChronoSpan, NonFiniteSpansStayDefined) {
  // Nothing here may overflow; the texts only have to be produced.
  for (double s : {1e300, -1e300, std::numeric_limits<double>::infinity(),
                   std::numeric_limits<double>::quiet_NaN()}) {
    // These are the three day flags of the table above, here with milliseconds and hours forced
    // on.
    for (int day = 0; day < 3; ++day) {
      EXPECT_FALSE(TimeSpan_t(s).Str(DayFlag_t(day), base::chrono::eSecondsAlwaysMilliseconds,
                                     base::chrono::eHoursAlways)
                       .empty());
    }
  }
}

}  // namespace base_chronotest
