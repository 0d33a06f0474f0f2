// Sample channels and lap lists.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <utility>
#include <vector>

#include "TELEMETRY_Laps.h"
#include "TELEMETRY_Telemetry.h"

TEST(Telemetry, SamplesAreFiledByTypeAndTimeAndReplaced) {
  telemetry::Telemetry_t t;
  EXPECT_TRUE(t.empty());
  t.AddDataAtTime(10.5, std::make_unique<telemetry::HeartRateData_t>(120));
  t.AddDataAtTime(10.5, std::make_unique<telemetry::CadenceData_t>(80));
  t.AddDataAtTime(11.0, std::make_unique<telemetry::HeartRateData_t>(125));
  // 10.5 is not after the channel's last time, 11.0, so the search runs, finds index 0 and
  // overwrites it; the size stays 2.
  t.AddDataAtTime(10.5, std::make_unique<telemetry::HeartRateData_t>(121));  // replaces 120
  ASSERT_NE(t.Channel<telemetry::HeartRateData_t>(), nullptr);
  EXPECT_EQ(t.Channel<telemetry::HeartRateData_t>()->size(), 2u);
  EXPECT_EQ(t.DataAtTime<telemetry::HeartRateData_t>(10.5)->value, 121);
  EXPECT_EQ(t.DataAtTime<telemetry::CadenceData_t>(10.5)->value, 80);
  // The identifier text is the map key, so both lookups must end at one object.
  EXPECT_EQ(t.Channel("00f34396-3522-4bb9-923a-768188a7472c"), t.Channel<telemetry::HeartRateData_t>());
  EXPECT_EQ(t.Channel<telemetry::PowerData_t>(), nullptr);
  // The cadence channel exists, but its one time is 10.5 and a match must be exact.
  EXPECT_EQ(t.DataAtTime<telemetry::CadenceData_t>(11.0), nullptr);
}

TEST(Telemetry, LapListsCopyTheirLaps) {
  telemetry::LapsData_t laps(1);
  laps.AddLap(telemetry::Lap_t(1.0, 2.5));
  laps.AddLap(telemetry::Lap_t(0.5, 1.0));  // kept in the order added
  auto copy = std::dynamic_pointer_cast<telemetry::LapsData_t>(laps.Clone());
  ASSERT_TRUE(copy);
  // Added after cloning: the copy must stay at two laps, which it would not if both shared one
  // list.
  laps.AddLap(telemetry::Lap_t(3.0, 4.0));
  EXPECT_EQ(copy->LapType(), 1u);
  ASSERT_EQ(copy->Laps().size(), 2u);
  EXPECT_EQ(copy->Laps()[0]->StartTime(), 1.0);
  EXPECT_EQ(copy->Laps()[0]->EndTime(), 2.5);
  EXPECT_EQ(copy->Laps()[1]->StartTime(), 0.5);
  EXPECT_FALSE(copy->IsSerializable());
  EXPECT_STREQ(telemetry::LapsData_t::ExtensionId(), "2B134619-DC54-49E4-983F-967BE9F9C7AE");
}

// Samples that arrive out of time order are put in their place; a channel kept by a reader
// files into the same store the lookups read.
TEST(Telemetry, OutOfOrderSamplesAreSortedAndKeptChannelFilesIntoStore) {
  telemetry::Telemetry_t t;
  auto& power = t.ChannelFor<telemetry::PowerData_t>();
  // 5 is appended, 1 goes in at index 0, 3 and then 2 at index 1, and 6 is appended again, so both
  // the append path and the search path run.
  for (double time : {5.0, 1.0, 3.0, 2.0, 6.0}) power.Add(time, telemetry::PowerData_t(static_cast<uint16_t>(time * 10)));
  t.AddDataAtTime(3.0, std::make_unique<telemetry::PowerData_t>(99));  // replaces 30
  t.AddDataAtTime(4.0, std::make_unique<telemetry::PowerData_t>(40));
  t.AddDataAtTime(1.0, std::unique_ptr<telemetry::PowerData_t>());  // nothing to file
  EXPECT_EQ(&power, t.Channel<telemetry::PowerData_t>());
  EXPECT_EQ(std::vector<double>(power.Times().begin(), power.Times().end()), (std::vector<double>{1, 2, 3, 4, 5, 6}));
  std::vector<uint16_t> values;
  for (auto const& sample : power.Samples()) values.push_back(sample.value);
  EXPECT_EQ(values, (std::vector<uint16_t>{10, 20, 99, 40, 50, 60}));
  EXPECT_EQ(t.DataAtTime<telemetry::PowerData_t>(4.0)->value, 40);
  // The search for 4.5 stops at 5, which is not equal; the one for 7.0 below runs off the end.
  EXPECT_EQ(t.DataAtTime<telemetry::PowerData_t>(4.5), nullptr);
  EXPECT_EQ(t.DataAtTime<telemetry::PowerData_t>(7.0), nullptr);
}

// A batch files as adding its samples one by one would, whatever their order: checked against
// one-by-one adds on shuffled sequences with repeated times, onto channels already holding
// samples.
TEST(Telemetry, BatchFilesAsOneByOneAddsWould) {
  // A fixed seed gives the same 200 rounds on each run, so a failing round can be repeated by its
  // number.
  std::mt19937 random(7);
  for (int round = 0; round < 200; ++round) {
    telemetry::TypedChannel_t<telemetry::PowerData_t> single;
    telemetry::TypedChannel_t<telemetry::PowerData_t> batched;
    const int held = static_cast<int>(random() % 6);
    for (int i = 0; i < held; ++i) {
      const double time = static_cast<double>(random() % 12);
      single.Add(time, telemetry::PowerData_t(static_cast<uint16_t>(i)));
      batched.Add(time, telemetry::PowerData_t(static_cast<uint16_t>(i)));
    }
    std::vector<std::pair<double, telemetry::PowerData_t>> batch;
    const int count = static_cast<int>(random() % 10);
    for (int i = 0; i < count; ++i) {
      // Half steps from 0 to 5.5 against held whole times from 0 to 11: a batch can hit a held
      // time, fall between two, or repeat its own.
      const double time = static_cast<double>(random() % 12) / 2;
      // Values from 100 up differ from the held ones, 0 to 4, and from each other, so the
      // comparison shows which sample won.
      const auto value = static_cast<uint16_t>(100 + i);
      single.Add(time, telemetry::PowerData_t(value));
      batch.emplace_back(time, telemetry::PowerData_t(value));
    }
    batched.AddBatch(std::move(batch));
    // Equal times also mean equal lengths, which keeps the index below within both channels.
    ASSERT_EQ(batched.Times(), single.Times()) << "round " << round;
    for (std::size_t i = 0; i < single.size(); ++i) {
      ASSERT_EQ(batched.Samples()[i].value, single.Samples()[i].value) << "round " << round << " index " << i;
    }
  }
}
