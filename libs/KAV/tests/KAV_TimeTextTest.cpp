// The text of a clip's length.
#include <gtest/gtest.h>

#include <cmath>

#include "KAV_TimeText.h"

namespace {

TEST(KavTimeText, MinutesBelowAnHourAndHoursFromOneHour) {
  const struct {
    av::Time_t time;
    const wchar_t* text;
  } cases[] = {
      {av::Time_t::Make(0, 1), L"0:00"},
      {av::Time_t::Make(59999, 1000), L"0:59"},  // cut, not rounded
      {av::Time_t::Make(61, 1), L"1:01"},
      {av::Time_t::Make(3599, 1), L"59:59"},
      {av::Time_t::Make(3600, 1), L"1:00:00"},
      {av::Time_t::Make(36005, 1), L"10:00:05"},
      {av::Time_t{5, 0, 0, 0}, L"0:00"},  // no timescale
      {av::gcTimeInvalid, L"0:00"},
  };
  for (const auto& c : cases) EXPECT_EQ(kav::StringWithCMTime(c.time), c.text) << c.time.value;
}

// The clock texts of a number of seconds: the fraction is cut, the form changes at one hour.
TEST(KavTimeText, ClockTextOfSeconds) {
  const struct {
    double seconds;
    const wchar_t* text;
  } cases[] = {
      {0, L"0:00"},          {59.9, L"0:59"},        {61, L"1:01"},
      {3599.9, L"59:59"},    {3600, L"1:00:00"},     {3661.5, L"1:01:01"},
      {36000, L"10:00:00"},  {360000, L"100:00:00"},  // the hours have no upper limit
  };
  for (const auto& c : cases) EXPECT_EQ(kav::StringWithSeconds(c.seconds), c.text) << c.seconds;
  EXPECT_EQ(kav::StringWithCMTime(av::Time_t::Make(90000, 600)), L"2:30");
  EXPECT_EQ(kav::StringWithCMTime(av::Time_t{90000, 0, 0, 0}), L"0:00");
  // Seconds that no 32-bit count holds are no time rather than an undefined conversion.
  EXPECT_EQ(kav::StringWithSeconds(1e12), L"0:00");
  EXPECT_EQ(kav::StringWithSeconds(std::nan("")), L"0:00");
}

}  // namespace
