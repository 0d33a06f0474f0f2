// The text of a clip's length.
#include <gtest/gtest.h>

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

}  // namespace
