/*
 * Checks Time_t, TimeSpan_t and GpsTime_t: construction, UTC and local fields, arithmetic,
 * calendar conversion, binary form and printed text. Many expected seconds come from
 * OracleSeconds, which asks the date program in a child process, so the zone handling under test
 * is not compared with itself. Tests that change the time zone derive from TimeZoneTest, since TZ
 * belongs to the whole process and must be put back. Some tests also check the file and line
 * stored in an exception, so those positions are part of the expected behaviour.
 */
#include "GLO_Time.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "BASE_Exception.h"
#include "BIN_StringStream.h"
#include "TLX_IcuLocale.h"
#include "TLX_Spawn.h"
#include "TLX_TestPaths.h"

namespace time_test {

// The seconds since 1970 of a local time text in the given zone, by `date` as an
// independent oracle.
long OracleSeconds(const std::string& zone, const std::string& localText) {
  // env sets TZ for the child alone, so the zone of the test process stays as it is.
  std::string out = tlx::test::SpawnOutput({"env", "TZ=" + zone, "date", "-d", localText, "+%s"});
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  // stol throws if date printed no number, so a failed call cannot pass as 0 seconds.
  return std::stol(out);
}

// Pins the process time zone for one test and puts the old one back afterwards.
class TimeZoneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The text is copied because a later setenv may invalidate the pointer. mHadOld keeps an unset
    // TZ apart from an empty one, which the C library does not treat alike.
    if (const char* old = std::getenv("TZ")) mOld = old, mHadOld = true;
  }
  void TearDown() override {
    if (mHadOld) setenv("TZ", mOld.c_str(), 1);
    else unsetenv("TZ");
    // The C library caches the zone; tzset makes it read TZ again.
    tzset();
  }
  static void Zone(const char* zone) {
    setenv("TZ", zone, 1);
    tzset();
  }

 private:
  std::string mOld;
  bool mHadOld = false;
};

TEST(Time, ConstructionAndUtcText) {
  // Without a time of day the constructor takes noon.
  EXPECT_EQ(glo::Time_t(2014, 3, 5).StrUtc(), L"2014-03-05T12:00:00Z");
  EXPECT_EQ(glo::Time_t(2014, 3, 5, 7, 8, 9).Seconds(),
            OracleSeconds("UTC", "2014-03-05 07:08:09"));
  EXPECT_EQ(glo::Time_t(0L).StrUtc(), L"1970-01-01T00:00:00Z");
  // Construction clamps negative seconds to 0, whereas += and -= throw when the result would lie
  // before 1970.
  EXPECT_EQ(glo::Time_t(-5L).Seconds(), 0);
  // Year 10000 keeps all its digits; small years are padded to four.
  EXPECT_EQ(glo::Time_t(253402300800L).StrUtc(), L"10000-01-01T00:00:00Z");
  EXPECT_EQ(glo::Time_t(1970, 1, 2, 3, 4, 5).StrUtc(), L"1970-01-02T03:04:05Z");

  // The broken-down form is read as UTC whatever its weekday, day of year and DST flag.
  tm fields{};
  // tm counts years from 1900 and months from 0, so 114 and 2 mean March 2014.
  fields.tm_year = 114;
  fields.tm_mon = 2;
  fields.tm_mday = 5;
  fields.tm_hour = 7;
  fields.tm_min = 8;
  fields.tm_sec = 9;
  // These three fields contradict the date: 2014-03-05 was a Wednesday (3) and day 63 counted from
  // 0, and UTC has no summer time.
  fields.tm_wday = 6;
  fields.tm_yday = 200;
  fields.tm_isdst = 1;
  EXPECT_EQ(glo::Time_t(fields), glo::Time_t(2014, 3, 5, 7, 8, 9));
  fields.tm_year = 60;  // before 1970: clamped
  EXPECT_EQ(glo::Time_t(fields).Seconds(), 0);

  const glo::Time_t t(2014, 3, 5, 7, 8, 9);
  EXPECT_EQ(t.YearUtc(), 2014);
  EXPECT_EQ(t.MonthUtc(), 3);
  EXPECT_EQ(t.DayUtc(), 5);
  EXPECT_EQ(t.HourUtc(), 7);
  EXPECT_EQ(t.MinuteUtc(), 8);
  EXPECT_EQ(t.SecondUtc(), 9);
  EXPECT_EQ(t.GetMidnightUtc().StrUtc(), L"2014-03-05T00:00:00Z");
  EXPECT_EQ(glo::Time_t(2014, 3, 5, 7, 8, 9) - glo::Time_t(2014, 3, 5, 7, 8, 19),
            glo::TimeSpan_t(-10.0));
  EXPECT_TRUE(glo::Time_t(5L).less_than(glo::Time_t(6L)));
  EXPECT_FALSE(glo::Time_t(6L).less_than(glo::Time_t(6L)));
}

TEST(Time, NowIsTheSystemClock) {
  const long before = static_cast<long>(std::time(nullptr));
  const long now = glo::Time_t().Seconds();
  EXPECT_GE(now, before);
  // The two seconds leave room for the clock to move on between the two reads.
  EXPECT_LE(now, before + 2);
}

TEST(Time, UtcSettersNormalise) {
  const glo::Time_t feb(2014, 2, 10, 6, 30, 0);
  // February 2014 has 28 days, so day 31 runs three days over, into 3 March.
  EXPECT_EQ(feb.DayUtc(31).StrUtc(), L"2014-03-03T06:30:00Z");
  EXPECT_EQ(feb.MonthUtc(13).StrUtc(), L"2015-01-10T06:30:00Z");
  EXPECT_EQ(feb.YearUtc(2016).StrUtc(), L"2016-02-10T06:30:00Z");
  EXPECT_EQ(feb.HourUtc(24).StrUtc(), L"2014-02-11T00:30:00Z");
  EXPECT_EQ(feb.MinuteUtc(61).StrUtc(), L"2014-02-10T07:01:00Z");
  // Values below the range borrow from the next larger field: second -1 of 06:30 is 06:29:59.
  EXPECT_EQ(feb.SecondUtc(-1).StrUtc(), L"2014-02-10T06:29:59Z");
  EXPECT_EQ(feb.StrUtc(), L"2014-02-10T06:30:00Z");  // the value itself is unchanged
  EXPECT_EQ(glo::Time_t(1970, 1, 1, 0, 0, 0).YearUtc(1969).Seconds(), 0);
}

TEST(Time, AddingSpansRoundsHalfAwayFromZero) {
  struct Case {
    double span;
    long expected;
  };
  // The span is rounded, not the sum: -1.5 becomes -2 and gives 98, whereas rounding 98.5 would
  // give 99. 2.5 becomes 3, which rules out rounding half to even. -100 lands exactly on 0, the
  // lowest value allowed.
  for (const Case& c : {Case{1.5, 102}, Case{-1.5, 98}, Case{0.49, 100}, Case{-0.49, 100},
                        Case{2.5, 103}, Case{-100.0, 0}, Case{3600.0, 3700}}) {
    glo::Time_t t(100L);
    t += glo::TimeSpan_t(c.span);
    EXPECT_EQ(t.Seconds(), c.expected) << c.span;
  }
  glo::Time_t t(100L);
  t -= glo::TimeSpan_t(1.5);
  EXPECT_EQ(t.Seconds(), 98);
  EXPECT_EQ((glo::Time_t(100L) + glo::TimeSpan_t(0, 1, 1, 1.0)).Seconds(), 100 + 3661);
}

TEST(Time, MovingBefore1970Throws) {
  glo::Time_t zero(0L);
  try {
    zero -= glo::TimeSpan_t(1.0);
    FAIL() << "no error";
  } catch (const base::except::OutOfRange_t& e) {
    EXPECT_EQ(e.File(), "libs/GLO/impl/GLO_Time");
    EXPECT_EQ(e.Line(), 248);
    EXPECT_TRUE(e.Message().empty());
  }
  // The refused step must leave the value unchanged.
  EXPECT_EQ(zero.Seconds(), 0);

  // A step that does not fit 32 signed bits is refused rather than wrapped.
  glo::Time_t late(4000000000L);
  // The limit is on the step, not on the sum: 3000000000 exceeds 2147483647 and throws, while a
  // step of exactly 2147483647 passes although the sum needs more than 32 bits.
  EXPECT_THROW(late += glo::TimeSpan_t(3000000000.0), base::except::OutOfRange_t);
  EXPECT_EQ(late.Seconds(), 4000000000L);
  EXPECT_NO_THROW(late += glo::TimeSpan_t(2147483647.0));
  EXPECT_EQ(late.Seconds(), 4000000000L + 2147483647L);
}

TEST(TimeSpan, ArithmeticAndConstants) {
  EXPECT_EQ(glo::TimeSpan_t::mcHoursPerDay, 24);
  EXPECT_EQ(glo::TimeSpan_t::mcMinutesPerHour, 60);
  EXPECT_EQ(glo::TimeSpan_t::mcSecondsPerMinute, 60);
  EXPECT_DOUBLE_EQ(glo::TimeSpan_t(1, 2, 3, 4.5).Seconds(), 86400 + 7200 + 180 + 4.5);
  const glo::TimeSpan_t a(10.0), b(2.5);
  EXPECT_DOUBLE_EQ((a + b).Seconds(), 12.5);
  EXPECT_DOUBLE_EQ((a - b).Seconds(), 7.5);
  EXPECT_DOUBLE_EQ((a * 2.0).Seconds(), 20.0);
  EXPECT_DOUBLE_EQ((a / 4.0).Seconds(), 2.5);
  EXPECT_DOUBLE_EQ((-a).Seconds(), -10.0);
  EXPECT_TRUE(b < a);
  EXPECT_TRUE(a == glo::TimeSpan_t(10.0));
}

TEST_F(TimeZoneTest, LocalFieldsFollowTheZone) {
  const glo::Time_t summer(2014, 7, 1, 12, 0, 0);
  Zone("Europe/Berlin");
  // In July, 12:00 UTC is 14:00 in Berlin (UTC+2), 8:00 in New York (UTC-4) and 21:00 in Tokyo
  // (UTC+9).
  EXPECT_EQ(summer.HourLocal(), 14);
  EXPECT_EQ(summer.Local().tm_isdst, 1);
  Zone("America/New_York");
  EXPECT_EQ(summer.HourLocal(), 8);
  // A change of TZ is seen at the next call without the caller re-reading it.
  setenv("TZ", "Asia/Tokyo", 1);
  EXPECT_EQ(summer.HourLocal(), 21);

  Zone("America/New_York");
  const glo::Time_t lateUtc(2014, 3, 6, 2, 0, 0);  // 2014-03-05 21:00 in New York
  EXPECT_EQ(lateUtc.YearLocal(), 2014);
  EXPECT_EQ(lateUtc.MonthLocal(), 3);
  EXPECT_EQ(lateUtc.DayLocal(), 5);
  EXPECT_EQ(lateUtc.HourLocal(), 21);
  EXPECT_EQ(lateUtc.MinuteLocal(), 0);
  EXPECT_EQ(lateUtc.SecondLocal(), 0);
  // 12:00 UTC is 07:00 in New York, so 5 March is the same local day although the UTC days differ.
  EXPECT_TRUE(lateUtc.DaysEqualLocal(glo::Time_t(2014, 3, 5, 12, 0, 0)));
  EXPECT_FALSE(lateUtc.DaysEqualLocal(glo::Time_t(2014, 3, 6, 12, 0, 0)));
}

// Local wall-clock readings in summer time land on that reading, not one hour later.
TEST_F(TimeZoneTest, MakeLocalTimeAgreesWithDate) {
  struct Case {
    const char* zone;
    uint16_t y, mo, d, h, mi, s;
    const char* text;
  };
  for (const Case& c : {Case{"Europe/Berlin", 2014, 7, 1, 12, 0, 0, "2014-07-01 12:00:00"},
                        Case{"Europe/Berlin", 2014, 1, 15, 8, 30, 5, "2014-01-15 08:30:05"},
                        Case{"America/New_York", 2014, 8, 3, 23, 59, 59, "2014-08-03 23:59:59"},
                        Case{"America/New_York", 2014, 12, 24, 0, 0, 0, "2014-12-24 00:00:00"},
                        Case{"UTC", 2000, 2, 29, 6, 0, 0, "2000-02-29 06:00:00"}}) {
    Zone(c.zone);
    // MakeLocalTime reads the zone of the process while the oracle gets its own TZ, so both must
    // be given the same zone.
    EXPECT_EQ(glo::Time_t::MakeLocalTime(c.y, c.mo, c.d, c.h, c.mi, c.s),
              OracleSeconds(c.zone, c.text))
        << c.zone << " " << c.text;
  }
  Zone("Europe/Berlin");
  EXPECT_EQ(glo::Time_t::MakeLocalTime(2014, 7, 1), OracleSeconds("Europe/Berlin", "2014-07-01 12:00"));
  // Before 1970 as UTC: clamped.
  Zone("Asia/Tokyo");
  // Midnight in Tokyo is 15:00 UTC of the day before, which would be -32400 seconds.
  EXPECT_EQ(glo::Time_t::MakeLocalTime(1970, 1, 1, 0, 0, 0), 0);

  // The tm form keeps the caller's flag: a winter flag on a summer date is an hour later.
  Zone("Europe/Berlin");
  tm fields{};
  fields.tm_year = 114;
  fields.tm_mon = 6;
  fields.tm_mday = 1;
  fields.tm_hour = 12;
  fields.tm_isdst = 0;
  // 12:00 in winter time is 11:00 UTC, in summer time 10:00 UTC, hence the extra 3600.
  EXPECT_EQ(glo::Time_t::MakeLocalTime(fields), OracleSeconds("Europe/Berlin", "2014-07-01 12:00") + 3600);
  // -1 leaves it to the C library to find out whether summer time applies on that date.
  fields.tm_isdst = -1;
  EXPECT_EQ(glo::Time_t::MakeLocalTime(fields), OracleSeconds("Europe/Berlin", "2014-07-01 12:00"));
}

TEST_F(TimeZoneTest, LocalSettersAndMidnight) {
  Zone("Europe/Berlin");
  const glo::Time_t winter(OracleSeconds("Europe/Berlin", "2014-01-15 12:00:00"));
  // Moving a winter reading into summer keeps the wall-clock time.
  const glo::Time_t july = winter.MonthLocal(7);
  // The winter flag must not be carried into July: 12:00 with tm_isdst 0 would come out as 13:00
  // summer time.
  EXPECT_EQ(july.Seconds(), OracleSeconds("Europe/Berlin", "2014-07-15 12:00:00"));
  EXPECT_EQ(july.HourLocal(), 12);
  EXPECT_EQ(winter.MonthLocal(13).Seconds(), OracleSeconds("Europe/Berlin", "2015-01-15 12:00:00"));
  EXPECT_EQ(winter.DayLocal(32).Seconds(), OracleSeconds("Europe/Berlin", "2014-02-01 12:00:00"));
  EXPECT_EQ(winter.HourLocal(24).Seconds(), OracleSeconds("Europe/Berlin", "2014-01-16 00:00:00"));
  EXPECT_EQ(winter.YearLocal(2013).Seconds(), OracleSeconds("Europe/Berlin", "2013-01-15 12:00:00"));
  EXPECT_EQ(winter.MinuteLocal(5).Seconds(), OracleSeconds("Europe/Berlin", "2014-01-15 12:05:00"));
  EXPECT_EQ(winter.SecondLocal(7).Seconds(), OracleSeconds("Europe/Berlin", "2014-01-15 12:00:07"));

  // The hour repeated when clocks go back: each reading keeps its own instance.
  const long firstHalfPastTwo = OracleSeconds("UTC", "2014-10-26 00:30:00");   // CEST
  const long secondHalfPastTwo = OracleSeconds("UTC", "2014-10-26 01:30:00");  // CET
  EXPECT_EQ(glo::Time_t(firstHalfPastTwo).HourLocal(), 2);
  EXPECT_EQ(glo::Time_t(secondHalfPastTwo).HourLocal(), 2);
  // 02:30 occurs twice that night, at 00:30 UTC (UTC+2) and at 01:30 UTC (UTC+1). The date and
  // time fields alone cannot tell which one is meant, so the setter has to respect the original
  // instance; the wrong choice is off by 3600 seconds.
  EXPECT_EQ(glo::Time_t(firstHalfPastTwo).SecondLocal(10).Seconds(), firstHalfPastTwo + 10);
  EXPECT_EQ(glo::Time_t(secondHalfPastTwo).SecondLocal(10).Seconds(), secondHalfPastTwo + 10);

  // Midnight of a day on which summer time starts lies in winter time.
  const glo::Time_t springNoon(OracleSeconds("Europe/Berlin", "2014-03-30 12:00:00"));
  // Clocks go forward at 02:00, so midnight lies 11 hours before noon. Subtracting 12 hours from
  // the seconds would land on 23:00 of the day before.
  EXPECT_EQ(springNoon.GetMidnightLocal().Seconds(),
            OracleSeconds("Europe/Berlin", "2014-03-30 00:00:00"));
  const glo::Time_t autumnNoon(OracleSeconds("Europe/Berlin", "2014-10-26 12:00:00"));
  // Here the repeated hour makes it 13 hours from midnight to noon.
  EXPECT_EQ(autumnNoon.GetMidnightLocal().Seconds(),
            OracleSeconds("Europe/Berlin", "2014-10-26 00:00:00"));
}

TEST(GpsTime, EpochAndNoTimeValues) {
  EXPECT_EQ(glo::GpsEpoch().Seconds(), 631065600);
  EXPECT_EQ(glo::GpsEpoch().Seconds(), OracleSeconds("UTC", "1989-12-31 00:00:00"));
  // Both calls must return a reference to one and the same object.
  EXPECT_EQ(&glo::GpsEpoch(), &glo::GpsEpoch());

  struct Case {
    uint32_t value;
    const wchar_t* utc;  // null: no time
  };
  // 0 and the tested values from 0x7FFFFFFF up stand for no time. 0x7FFFFFFE is the last one that
  // converts: 631065600 + 2147483646 seconds after 1970.
  for (const Case& c : {Case{0, nullptr}, Case{1, L"1989-12-31T00:00:01Z"},
                        Case{86400, L"1990-01-01T00:00:00Z"},
                        Case{0x7FFFFFFE, L"2058-01-18T03:14:06Z"}, Case{0x7FFFFFFF, nullptr},
                        Case{0x80000000u, nullptr}, Case{0x80000001u, nullptr},
                        Case{0xC0000000u, nullptr}, Case{0xFFFFFFFEu, nullptr},
                        Case{0xFFFFFFFFu, nullptr}}) {
    const glo::Optional_t<glo::Time_t> t = glo::GpsTime_t(c.value);
    if (c.utc == nullptr) {
      EXPECT_FALSE(t.IsKnown()) << std::hex << c.value;
    } else {
      ASSERT_TRUE(t.IsKnown()) << std::hex << c.value;
      EXPECT_EQ(t.Value().StrUtc(), c.utc);
    }
  }
}

TEST(GpsTime, FromCalendarTime) {
  EXPECT_EQ(glo::GpsTime_t(glo::GpsEpoch()).Value(), 0u);
  // The epoch gives 0, which reads back as no time, so this one moment does not survive the round
  // trip.
  EXPECT_FALSE(static_cast<glo::Optional_t<glo::Time_t>>(glo::GpsTime_t(glo::GpsEpoch())).IsKnown());
  EXPECT_EQ(glo::GpsTime_t(glo::Time_t(2014, 3, 5, 7, 8, 9)).Value(), 1394003289u - 631065600u);
  // The constructor accepts offsets up to the full 32 bits, even those that read back as no time.
  EXPECT_EQ(glo::GpsTime_t(glo::Time_t(631065600L + 0xFFFFFFFFL)).Value(), 0xFFFFFFFFu);
  try {
    // One second before the epoch would be offset -1, which an unsigned value cannot hold.
    glo::GpsTime_t before(glo::Time_t(631065599L));
    FAIL() << before.Value();
  } catch (const base::except::OutOfRange_t& e) {
    EXPECT_EQ(e.File(), "libs/GLO/impl/GLO_GpsTime");
    EXPECT_EQ(e.Line(), 33);
  }
  try {
    // The offset is one more than 0xFFFFFFFF and would wrap to 0. The upper bound has its own
    // check, hence a different line.
    glo::GpsTime_t after(glo::Time_t(631065600L + 0x100000000L));
    FAIL() << after.Value();
  } catch (const base::except::OutOfRange_t& e) {
    EXPECT_EQ(e.Line(), 43);
  }
}

TEST(GpsTime, BinaryFormIsLittleEndian32Bit) {
  bin::stringstream stream;
  glo::GpsTime_t(0x12345678u).Write(stream);
  glo::GpsTime_t(0xFFFFFFFFu).Write(stream);
  ASSERT_TRUE(stream.good());
  // The low byte comes first, and 0xFFFFFFFF is written like other values although it converts to
  // no time.
  EXPECT_EQ(stream.Buffer(), (std::vector<unsigned char>{0x78, 0x56, 0x34, 0x12, 0xFF, 0xFF, 0xFF, 0xFF}));

  glo::GpsTime_t first, second, third(7);
  first.Read(stream);
  // Reading goes on at the fifth byte; two reads of four bytes use up the eight written, so the
  // third finds nothing.
  second.Read(stream);
  EXPECT_EQ(first.Value(), 0x12345678u);
  EXPECT_EQ(second.Value(), 0xFFFFFFFFu);
  // Reading past the end sets the stream's state and leaves the value alone.
  third.Read(stream);
  EXPECT_FALSE(stream.good());
  EXPECT_EQ(third.Value(), 7u);
}

// ICU's English styles, in the locale ICU makes of LANG=C.UTF-8, set here whatever the
// developer's locale is.
TEST_F(TimeZoneTest, LocaleTexts) {
  const tlx::test::IcuLocale_t english("en_US_POSIX");
  // The texts below hold for this locale, so the test stops here if it cannot be set.
  ASSERT_TRUE(english.Set());
  using T = glo::Time_t;
  const T t(2014, 3, 5, 7, 8, 9);
  Zone("Asia/Kolkata");
  // U+202F is a narrow no-break space; an ordinary space before AM or PM would not match.
  EXPECT_EQ(t.ToStringUtc(T::eShortDate, T::eShortTime), L"3/5/14, 7:08\u202FAM");
  // Kolkata is at UTC+5:30, so 07:08:09 becomes 12:38:09.
  EXPECT_EQ(t.ToStringLocal(T::eShortDate, T::eMediumTime), L"3/5/14, 12:38:09\u202FPM");
  EXPECT_EQ(t.ToStringLocal(T::eLongDate, T::eNoTime), L"March 5, 2014");
  EXPECT_EQ(t.ToStringLocal(T::DateFormatFlag_t(5), T::TimeFormatFlag_t(5)),
            L"March 5, 2014 at 12:38:09\u202FPM");
  EXPECT_EQ(t.ToStringLocal(T::eNoDate, T::eNoTime), L"");
  // The offset is cut to whole seconds: -3600 gives 6:08:09, while rounding to -3601 would give
  // 6:08:08.
  EXPECT_EQ(t.ToStringOffset(T::eNoDate, T::eMediumTime, glo::TimeSpan_t(-3600.7)),
            L"6:08:09\u202FAM");
  // The fields come out as they stand.
  tm fields = t.Utc();
  fields.tm_hour = 23;
  // No zone is applied: hour 23 prints as 11 PM although the process zone is still Kolkata.
  EXPECT_EQ(T::ToString(fields, T::eNoDate, T::eShortTime), L"11:08\u202FPM");

  // West of UTC the local fields of 0 lie before 1970 and print as the clamped time.
  Zone("America/New_York");
  // Without the clamp this would read 7:00 PM on 12/31/69.
  EXPECT_EQ(T(0L).ToStringLocal(T::eShortDate, T::eShortTime), L"1/1/70, 12:00\u202FAM");
}

// Unit words from the source tree's "glo" table: "{0} h {1} min", "{0} min", "{0} s" and
// "{0} hours {1} minutes", "{0} minutes", "{0} seconds".
TEST(TimeSpan, DurationTexts) {
  // The last argument 0 keeps a TLX_BUNDLE_PATH that is already set, so the environment can point
  // to other resources.
  setenv("TLX_BUNDLE_PATH", (tlx::test::SourceDir() + "/resources").c_str(), 0);
  struct Case {
    double seconds;
    const wchar_t* duration;
    const wchar_t* rounded;
  };
  // Duration rounds up to whole minutes once there is a full second: 61 min 1 s gives 1 h 2 min,
  // but 0.9 stays 0 s. DurationWithRounding shows seconds below 30 and otherwise the nearest
  // minute, halves up: 89 s gives 1 min and 3570 s, or 59.5 min, gives 1 h 0 min. Hours are not
  // carried into days, so 90061 s is 25 h.
  for (const Case& c : {Case{0, L"0 s", L"0 s"}, Case{0.9, L"0 s", L"0 s"},
                        Case{29, L"1 min", L"29 s"}, Case{30, L"1 min", L"1 min"},
                        Case{59, L"1 min", L"1 min"}, Case{60, L"1 min", L"1 min"},
                        Case{89, L"2 min", L"1 min"}, Case{3570, L"1 h 0 min", L"1 h 0 min"},
                        Case{3599, L"1 h 0 min", L"1 h 0 min"}, Case{3660, L"1 h 1 min", L"1 h 1 min"},
                        Case{3661, L"1 h 2 min", L"1 h 1 min"},
                        Case{90061, L"25 h 2 min", L"25 h 1 min"}}) {
    EXPECT_EQ(glo::TimeSpan_t(c.seconds).Duration(true), c.duration) << c.seconds;
    EXPECT_EQ(glo::TimeSpan_t(c.seconds).DurationWithRounding(true), c.rounded) << c.seconds;
  }
  // The long words have no singular, hence "1 hours".
  EXPECT_EQ(glo::TimeSpan_t(3661).Duration(false), L"1 hours 2 minutes");
  EXPECT_EQ(glo::TimeSpan_t(120).Duration(false), L"2 minutes");
  EXPECT_EQ(glo::TimeSpan_t(29).DurationWithRounding(false), L"29 seconds");
}

}  // namespace time_test
