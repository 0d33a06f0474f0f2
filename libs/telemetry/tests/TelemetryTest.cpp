// Sample channels and lap lists.
#include <gtest/gtest.h>

#include <memory>

#include "TELEMETRY_Laps.h"
#include "TELEMETRY_Telemetry.h"

TEST(Telemetry, SamplesAreFiledByTypeAndTimeAndReplaced) {
  telemetry::Telemetry_t t;
  EXPECT_TRUE(t.empty());
  t.AddDataAtTime(10.5, std::make_unique<telemetry::HeartRateData_t>(120));
  t.AddDataAtTime(10.5, std::make_unique<telemetry::CadenceData_t>(80));
  t.AddDataAtTime(11.0, std::make_unique<telemetry::HeartRateData_t>(125));
  t.AddDataAtTime(10.5, std::make_unique<telemetry::HeartRateData_t>(121));  // replaces 120
  ASSERT_NE(t.Channel<telemetry::HeartRateData_t>(), nullptr);
  EXPECT_EQ(t.Channel<telemetry::HeartRateData_t>()->size(), 2u);
  EXPECT_EQ(t.DataAtTime<telemetry::HeartRateData_t>(10.5)->value, 121);
  EXPECT_EQ(t.DataAtTime<telemetry::CadenceData_t>(10.5)->value, 80);
  EXPECT_EQ(t.Channel("00f34396-3522-4bb9-923a-768188a7472c"), t.Channel<telemetry::HeartRateData_t>());
  EXPECT_EQ(t.Channel<telemetry::PowerData_t>(), nullptr);
  EXPECT_EQ(t.DataAtTime<telemetry::CadenceData_t>(11.0), nullptr);
}

TEST(Telemetry, LapListsCopyTheirLaps) {
  telemetry::LapsData_t laps(1);
  laps.AddLap(telemetry::Lap_t(1.0, 2.5));
  laps.AddLap(telemetry::Lap_t(0.5, 1.0));  // kept in the order added
  auto copy = std::dynamic_pointer_cast<telemetry::LapsData_t>(laps.Clone());
  ASSERT_TRUE(copy);
  laps.AddLap(telemetry::Lap_t(3.0, 4.0));
  EXPECT_EQ(copy->LapType(), 1u);
  ASSERT_EQ(copy->Laps().size(), 2u);
  EXPECT_EQ(copy->Laps()[0]->StartTime(), 1.0);
  EXPECT_EQ(copy->Laps()[0]->EndTime(), 2.5);
  EXPECT_EQ(copy->Laps()[1]->StartTime(), 0.5);
  EXPECT_FALSE(copy->IsSerializable());
  EXPECT_STREQ(telemetry::LapsData_t::ExtensionId(), "2B134619-DC54-49E4-983F-967BE9F9C7AE");
}
