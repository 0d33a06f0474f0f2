// GPX time values: dateTime to UTC seconds (whole seconds, zones applied) and back, and
// durations to seconds (fractions kept) and back.
#include <gtest/gtest.h>

#include <string>

#include "BASE_Exception.h"
#include "GPX11/GPXv11.hxx"
#include "impl/GPXEX_Utilities.h"

namespace gpxex_timetests {

// The text parsed as an XML Schema value of the binding.
template <class T>
T Parse(const std::wstring& text) {
  // The arguments are those of the XSD binding's constructor from text: no DOM element, no flags
  // and no parent container. Date-times and durations both have this form, so one template serves
  // both.
  return T(text, nullptr, xml_schema::flags(0), nullptr);
}

// Most expected values are built with glo::Time_t, but the leap day, the epoch and 2100 are given
// as plain seconds, so those rows do not depend on that constructor.
TEST(GpxTime, DateTimeToUtc) {
  const struct {
    const wchar_t* text;
    const char* note;
    long seconds;
  } rows[] = {
      {L"2014-06-01T12:00:00Z", "", glo::Time_t(2014, 6, 1, 12, 0, 0).Seconds()},
      {L"2014-06-01T12:00:00.9Z", "fraction cut, not rounded", glo::Time_t(2014, 6, 1, 12, 0, 0).Seconds()},
      {L"2014-06-01T12:00:00+02:00", "zone subtracted", glo::Time_t(2014, 6, 1, 10, 0, 0).Seconds()},
      {L"2014-06-01T01:30:59.999-05:30", "zone added across midnight", glo::Time_t(2014, 6, 1, 7, 0, 59).Seconds()},
      {L"2014-06-01T00:30:00+01:00", "back into the day before", glo::Time_t(2014, 5, 31, 23, 30, 0).Seconds()},
      {L"2014-06-01T12:00:00", "no zone reads as UTC", glo::Time_t(2014, 6, 1, 12, 0, 0).Seconds()},
      {L"2000-02-29T23:59:59Z", "leap day", 951868799},
      {L"1970-01-01T00:00:00Z", "epoch", 0},
      {L"2100-03-01T00:00:00Z", "no leap day in 2100", 4107542400},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(gpxex::DateTimeConvert(Parse<xml_schema::date_time>(row.text)).Seconds(), row.seconds)
        << std::wstring(row.text) << " " << row.note;
  }
}

TEST(GpxTime, DateTimeBefore1970IsOutOfRange) {
  // The second text has a 1970 date, but taking off its zone gives 23:30 on 31 December 1969, or
  // -1800 seconds. The limit therefore applies to the UTC result, not to the written date.
  for (const wchar_t* text : {L"1969-12-31T23:59:59Z", L"1970-01-01T00:30:00+01:00"}) {
    EXPECT_THROW(gpxex::DateTimeConvert(Parse<xml_schema::date_time>(text)), base::except::OutOfRange_t)
        << std::wstring(text);
  }
}

TEST(GpxTime, UtcToDateTime) {
  const xml_schema::date_time value = gpxex::DateTimeConvert(glo::Time_t(2014, 6, 1, 10, 5, 9));
  EXPECT_EQ(value.year(), 2014);
  EXPECT_EQ(value.month(), 6);
  EXPECT_EQ(value.day(), 1);
  EXPECT_EQ(value.hours(), 10);
  EXPECT_EQ(value.minutes(), 5);
  EXPECT_EQ(value.seconds(), 9.0);
  // ASSERT, because the zone fields checked next mean something only when a zone is present.
  ASSERT_TRUE(value.zone_present());
  EXPECT_EQ(value.zone_hours(), 0);
  EXPECT_EQ(value.zone_minutes(), 0);
  // The argument type picks the direction of DateTimeConvert, so this call is the way back and
  // must give the starting second.
  const glo::Time_t back = gpxex::DateTimeConvert(value);
  EXPECT_EQ(back.Seconds(), glo::Time_t(2014, 6, 1, 10, 5, 9).Seconds());
}

// Months are first split into whole years and a rest. A year part counts floor(years x 365.242)
// days and each month left over counts 30. P1Y2M3D is thus 365 + 60 + 3 = 428 days, and P14M gives
// the same 425 days as P1Y2M would.
TEST(GpxTime, DurationToSeconds) {
  const struct {
    const wchar_t* text;
    double seconds;
  } rows[] = {
      {L"P1Y2M3DT4H5M6.5S", (365 + 60 + 3) * 86400.0 + 4 * 3600 + 5 * 60 + 6.5},
      {L"PT0.25S", 0.25},
      {L"PT90M", 5400},
      {L"P2Y", 730 * 86400.0},               // floor(2 x 365.242) = 730
      {L"P14M", (60 + 365) * 86400.0},       // 2 x 30 + floor(1 x 365.242)
      {L"P12M", 365 * 86400.0},              // no month over, one year
      {L"P1DT25H", 86400.0 + 25 * 3600},     // fields are not normalised first
      {L"-PT1H", 3600},                      // the sign is not applied
  };
  for (const auto& row : rows) {
    EXPECT_DOUBLE_EQ(gpxex::TimeSpanConvert(Parse<xml_schema::duration>(row.text)).Seconds(), row.seconds)
        << std::wstring(row.text);
  }
}

TEST(GpxTime, SecondsToDuration) {
  // The sum is 183845.75 seconds. It comes back as 2 days, 3 hours, 4 minutes and 5.75 seconds,
  // with the fraction kept in the seconds field and years and months left at zero.
  const xml_schema::duration d = gpxex::TimeSpanConvert(glo::TimeSpan_t(2 * 86400.0 + 3 * 3600 + 4 * 60 + 5.75));
  EXPECT_FALSE(d.negative());
  EXPECT_EQ(d.years(), 0u);
  EXPECT_EQ(d.months(), 0u);
  EXPECT_EQ(d.days(), 2u);
  EXPECT_EQ(d.hours(), 3u);
  EXPECT_EQ(d.minutes(), 4u);
  EXPECT_DOUBLE_EQ(d.seconds(), 5.75);
  // The sign is dropped in this direction too: -90.5 becomes 1 minute and 30.5 seconds, not
  // negative. A negative span thus comes back positive after a round trip.
  const xml_schema::duration negative = gpxex::TimeSpanConvert(glo::TimeSpan_t(-90.5));
  EXPECT_FALSE(negative.negative());
  EXPECT_EQ(negative.minutes(), 1u);
  EXPECT_DOUBLE_EQ(negative.seconds(), 30.5);
}

}  // namespace gpxex_timetests
