// FIT activities read into telemetry channels: files made by tools/fit/make_fit_fixtures.py are
// decoded the way the file reader does it (integrity check, rewind, broadcast to the listener as
// record and lap listener) and the store is compared with what the generator wrote.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "../../FIT/tests/FIT_TestFixtures.h"
#include "FITEX_TelemetryFitListener.h"
#include "FIT_Decode.h"
#include "FIT_MesgBroadcaster.h"
#include "FIT_Mesgs.h"
#include "FIT_RuntimeException.h"
#include "TELEMETRY_Laps.h"
#include "TELEMETRY_Telemetry.h"

namespace {

using telemetry::Telemetry_t;

// 1000000000 seconds after 1989-12-31 00:00:00 UTC.
constexpr double kT0 = 1631065600.0;

const std::string& File(const std::string& name) {
  static const std::map<std::string, std::string> files = fit_test::MakeFixtures(
      {"activity", "indoor", "telemetry_edges", "laps_only", "no_usable_time", "developer_fields", "activity_cut"});
  return files.at(name);
}

// Broadcasts the stream to a fresh listener registered as record and lap listener; the store it
// holds afterwards. Decoding errors pass through.
std::unique_ptr<Telemetry_t> Broadcast(std::istream& in) {
  fit::MesgBroadcaster broadcaster;
  fitex::TelemetryFitListener_t listener;
  broadcaster.AddListener(static_cast<fit::RecordMesgListener&>(listener));
  broadcaster.AddListener(static_cast<fit::LapMesgListener&>(listener));
  broadcaster.Run(in);
  return listener.ReleaseTelemetry();
}

// What the file reader returns: null when the integrity check refuses the file or decoding fails.
std::unique_ptr<Telemetry_t> ReadTelemetry(const std::string& bytes) {
  std::istringstream in(bytes);
  if (!fit::Decode().CheckIntegrity(in)) return nullptr;
  in.clear();
  in.seekg(0);
  try {
    return Broadcast(in);
  } catch (const fit::RuntimeException&) {
    return nullptr;
  }
}

size_t ChannelSize(const Telemetry_t& store, const std::string& id) {
  const Telemetry_t::Channel_t* channel = store.Channel(id);
  return channel ? channel->size() : 0;
}

template <class T>
size_t ChannelSize(const Telemetry_t& store) {
  return ChannelSize(store, T::ExtensionId());
}

struct Lap {
  double start;
  double end;
  friend bool operator==(const Lap&, const Lap&) = default;
};

std::vector<Lap> Laps(const Telemetry_t& store) {
  std::vector<Lap> laps;
  const auto data = store.GetExtension<telemetry::LapsData_t>(0);
  if (!data) return laps;
  EXPECT_EQ(data->LapType(), 0u);
  for (const auto& lap : data->Laps()) laps.push_back({lap->StartTime(), lap->EndTime()});
  return laps;
}

TEST(TelemetryFitListener, RideGivesSevenChannelsAtTheRecordTimesAndItsLaps) {
  const auto store = ReadTelemetry(File("activity"));
  ASSERT_NE(store, nullptr);
  // The generator's ride: 60 records a second apart from FIT time 1000000000.
  for (int i = 0; i < 60; ++i) {
    const double t = kT0 + i;
    SCOPED_TRACE(i);
    const auto* position = store->DataAtTime<telemetry::PositionData_t>(t);
    ASSERT_NE(position, nullptr);
    EXPECT_EQ(position->value.Lat(), 567890123 + i * 1000);
    EXPECT_EQ(position->value.Lon(), 123456789 - i * 700);
    ASSERT_NE(store->DataAtTime<telemetry::AltitudeData_t>(t), nullptr);
    EXPECT_FLOAT_EQ(store->DataAtTime<telemetry::AltitudeData_t>(t)->value, (2500 + (i % 50) * 5) / 5.0f - 500.0f);
    ASSERT_NE(store->DataAtTime<telemetry::TemperatureData_t>(t), nullptr);
    EXPECT_EQ(store->DataAtTime<telemetry::TemperatureData_t>(t)->value, -5 + i % 30);
    ASSERT_NE(store->DataAtTime<telemetry::HeartRateData_t>(t), nullptr);
    EXPECT_EQ(store->DataAtTime<telemetry::HeartRateData_t>(t)->value, 120 + i % 40);
    ASSERT_NE(store->DataAtTime<telemetry::CadenceData_t>(t), nullptr);
    EXPECT_EQ(store->DataAtTime<telemetry::CadenceData_t>(t)->value, 80 + i % 20);
    ASSERT_NE(store->DataAtTime<telemetry::PowerData_t>(t), nullptr);
    EXPECT_EQ(store->DataAtTime<telemetry::PowerData_t>(t)->value, 150 + i % 90);
    ASSERT_NE(store->DataAtTime<telemetry::SpeedData_t>(t), nullptr);
    EXPECT_FLOAT_EQ(store->DataAtTime<telemetry::SpeedData_t>(t)->value, (5000 + (i % 11) * 100) / 1000.0f);
  }
  for (const char* id : {telemetry::PositionData_t::ExtensionId(), telemetry::AltitudeData_t::ExtensionId(),
                         telemetry::TemperatureData_t::ExtensionId(), telemetry::HeartRateData_t::ExtensionId(),
                         telemetry::CadenceData_t::ExtensionId(), telemetry::PowerData_t::ExtensionId(),
                         "633cbd0b-a582-4df1-8fcb-66858c3061c9"}) {
    EXPECT_EQ(ChannelSize(*store, id), 60u) << id;
  }
  EXPECT_EQ(ChannelSize<telemetry::AccelerationData_t>(*store), 0u);
  // A lap every 20 records, each from the previous lap's end to its own last record.
  EXPECT_EQ(Laps(*store), (std::vector<Lap>{{kT0, kT0 + 19}, {kT0 + 19, kT0 + 39}, {kT0 + 39, kT0 + 59}}));
}

TEST(TelemetryFitListener, IndoorSessionWithoutPositionsGivesHeartRateButNoPositionChannel) {
  const auto store = ReadTelemetry(File("indoor"));
  ASSERT_NE(store, nullptr);
  EXPECT_EQ(ChannelSize<telemetry::HeartRateData_t>(*store), 30u);
  EXPECT_EQ(ChannelSize<telemetry::CadenceData_t>(*store), 30u);
  EXPECT_EQ(ChannelSize<telemetry::PowerData_t>(*store), 30u);
  EXPECT_EQ(store->Channel<telemetry::PositionData_t>(), nullptr);
  EXPECT_EQ(store->Channel<telemetry::AltitudeData_t>(), nullptr);
  EXPECT_EQ(store->Channel<telemetry::SpeedData_t>(), nullptr);
  EXPECT_EQ(store->Channel<telemetry::TemperatureData_t>(), nullptr);
  ASSERT_NE(store->DataAtTime<telemetry::HeartRateData_t>(kT0 + 29), nullptr);
  EXPECT_EQ(store->DataAtTime<telemetry::HeartRateData_t>(kT0 + 29)->value, 129);
  EXPECT_EQ(Laps(*store), (std::vector<Lap>{{kT0, kT0 + 29}}));
}

// The records and laps of the edge fixture, sample by sample.
TEST(TelemetryFitListener, EdgeValuesTimesAndLaps) {
  testing::internal::CaptureStderr();
  const auto store = ReadTelemetry(File("telemetry_edges"));
  const std::string log = testing::internal::GetCapturedStderr();
  ASSERT_NE(store, nullptr);

  // At kT0: everything, the latitude -2^30 - 5 clamped to -2^30, altitude raw 2500 = 0 m,
  // temperature -40.
  const auto* position = store->DataAtTime<telemetry::PositionData_t>(kT0);
  ASSERT_NE(position, nullptr);
  EXPECT_EQ(position->value.Lat(), -(1 << 30));
  EXPECT_EQ(position->value.Lon(), 123);
  ASSERT_NE(store->DataAtTime<telemetry::AltitudeData_t>(kT0), nullptr);
  EXPECT_EQ(store->DataAtTime<telemetry::AltitudeData_t>(kT0)->value, 0.0f);
  ASSERT_NE(store->DataAtTime<telemetry::TemperatureData_t>(kT0), nullptr);
  EXPECT_EQ(store->DataAtTime<telemetry::TemperatureData_t>(kT0)->value, -40);
  EXPECT_EQ(store->DataAtTime<telemetry::HeartRateData_t>(kT0)->value, 100);
  EXPECT_EQ(store->DataAtTime<telemetry::CadenceData_t>(kT0)->value, 60);
  EXPECT_EQ(store->DataAtTime<telemetry::PowerData_t>(kT0)->value, 200);
  EXPECT_FLOAT_EQ(store->DataAtTime<telemetry::SpeedData_t>(kT0)->value, 1.0f);

  // At kT0 + 1 two records: a latitude without longitude gives no position, temperature 127
  // gives none; the second record's speed replaces the first's, and its altitude (100 m) joins.
  EXPECT_EQ(store->DataAtTime<telemetry::PositionData_t>(kT0 + 1), nullptr);
  EXPECT_EQ(store->DataAtTime<telemetry::TemperatureData_t>(kT0 + 1), nullptr);
  EXPECT_FLOAT_EQ(store->DataAtTime<telemetry::SpeedData_t>(kT0 + 1)->value, 3.0f);
  EXPECT_FLOAT_EQ(store->DataAtTime<telemetry::AltitudeData_t>(kT0 + 1)->value, 100.0f);

  // At kT0 + 2 the latitude 2^30 + 1 is clamped to 2^30; a record of only a timestamp (kT0 + 3)
  // adds nothing.
  ASSERT_NE(store->DataAtTime<telemetry::PositionData_t>(kT0 + 2), nullptr);
  EXPECT_EQ(store->DataAtTime<telemetry::PositionData_t>(kT0 + 2)->value.Lat(), 1 << 30);
  EXPECT_EQ(store->DataAtTime<telemetry::PositionData_t>(kT0 + 2)->value.Lon(), -7);

  // Records stamped 0, 0x7FFFFFFF, 0x80000000 or without timestamp give nothing: every
  // channel holds only the samples named above.
  EXPECT_EQ(ChannelSize<telemetry::PositionData_t>(*store), 2u);
  EXPECT_EQ(ChannelSize<telemetry::AltitudeData_t>(*store), 2u);
  EXPECT_EQ(ChannelSize<telemetry::TemperatureData_t>(*store), 1u);
  EXPECT_EQ(ChannelSize<telemetry::HeartRateData_t>(*store), 1u);
  EXPECT_EQ(ChannelSize<telemetry::CadenceData_t>(*store), 1u);
  EXPECT_EQ(ChannelSize<telemetry::PowerData_t>(*store), 1u);
  EXPECT_EQ(ChannelSize<telemetry::SpeedData_t>(*store), 2u);

  // The lap ending at FIT time 1000000000 ends at the time of the first record's samples. The
  // lap starting at 0x80000001 and the one ending at 0x90000000 are dropped with a warning each;
  // the lap without a start time silently.
  EXPECT_EQ(Laps(*store), (std::vector<Lap>{{kT0 - 60, kT0}}));
  EXPECT_EQ(log,
            "Log: WARNING: start time outside of glo::Time_t's bounds.\n"
            "Log: WARNING: end time outside of glo::Time_t's bounds.\n");
}

TEST(TelemetryFitListener, LapsWithoutRecordsGiveAStoreWithOnlyTheLaps) {
  const auto store = ReadTelemetry(File("laps_only"));
  ASSERT_NE(store, nullptr);
  EXPECT_TRUE(store->empty());
  EXPECT_EQ(Laps(*store), (std::vector<Lap>{{kT0, kT0 + 20}, {kT0 + 20, kT0 + 40}}));
}

TEST(TelemetryFitListener, NoUsableTimeAndNoLapGiveNoStore) {
  std::istringstream in(File("no_usable_time"));
  EXPECT_EQ(Broadcast(in), nullptr);

  fitex::TelemetryFitListener_t listener;
  EXPECT_EQ(listener.ReleaseTelemetry(), nullptr);
}

TEST(TelemetryFitListener, ReleaseHandsTheStoreOverOnce) {
  fitex::TelemetryFitListener_t listener;
  fit::LapMesg lap;
  listener.OnMesg(lap);  // a lap without times still makes the store and its empty lap list
  auto store = listener.ReleaseTelemetry();
  ASSERT_NE(store, nullptr);
  ASSERT_NE(store->GetExtension<telemetry::LapsData_t>(0), nullptr);
  EXPECT_TRUE(store->GetExtension<telemetry::LapsData_t>(0)->Laps().empty());
  EXPECT_EQ(listener.ReleaseTelemetry(), nullptr);

  // A lap reaching an existing store adds to the lap list already there.
  fit::RecordMesg record;
  record.SetTimestamp(1000000000);
  listener.OnMesg(record);
  lap.SetStartTime(999999990);
  lap.SetTimestamp(1000000000);
  listener.OnMesg(lap);
  listener.OnMesg(lap);
  store = listener.ReleaseTelemetry();
  ASSERT_NE(store, nullptr);
  EXPECT_TRUE(store->empty());  // the record had nothing but its time
  EXPECT_EQ(Laps(*store), (std::vector<Lap>{{kT0 - 10, kT0}, {kT0 - 10, kT0}}));
}

// A file cut in the middle fails the integrity check, so the reader gives no store. Decoding it
// anyway delivers the records before the cut and then fails; what the listener gathered is
// destroyed with it.
TEST(TelemetryFitListener, FileCutInTheMiddleGivesNoStore) {
  EXPECT_EQ(ReadTelemetry(File("activity_cut")), nullptr);

  std::istringstream in(File("activity_cut"));
  fit::MesgBroadcaster broadcaster;
  fitex::TelemetryFitListener_t listener;
  broadcaster.AddListener(static_cast<fit::RecordMesgListener&>(listener));
  broadcaster.AddListener(static_cast<fit::LapMesgListener&>(listener));
  EXPECT_THROW(broadcaster.Run(in), fit::RuntimeException);
  const auto partial = listener.ReleaseTelemetry();
  ASSERT_NE(partial, nullptr);
  const size_t records = ChannelSize<telemetry::HeartRateData_t>(*partial);
  EXPECT_GT(records, 10u);
  EXPECT_LT(records, 60u);
  EXPECT_EQ(partial->DataAtTime<telemetry::HeartRateData_t>(kT0 + 10)->value, 130);
}

// The decoder knows no developer data: a definition with developer fields throws it out of step,
// the file fails the integrity check and the reader gives no store.
TEST(TelemetryFitListener, FileWithDeveloperFieldsGivesNoStore) {
  EXPECT_EQ(ReadTelemetry(File("developer_fields")), nullptr);
}

}  // namespace

// Records whose times go back and forth (a file crafted to file every sample in the middle of
// its channel) give the store that the same records in time order give, the later record
// winning where two share a time.
TEST(TelemetryFitListener, RecordsOutOfTimeOrderGiveTheStoreOfTheSortedRecords) {
  auto Record = [](uint32_t time, uint8_t heartRate) {
    fit::RecordMesg record;
    record.SetTimestamp(time);
    record.SetHeartRate(heartRate);
    return record;
  };
  fitex::TelemetryFitListener_t shuffled;
  // 0, 99, 1, 98, 2, 97, ... then time 50 again with a new value.
  for (uint32_t i = 0; i < 50; ++i) {
    auto early = Record(1000000000 + i, static_cast<uint8_t>(i));
    auto late = Record(1000000000 + 99 - i, static_cast<uint8_t>(99 - i));
    shuffled.OnMesg(early);
    shuffled.OnMesg(late);
  }
  auto again = Record(1000000050, 200);
  shuffled.OnMesg(again);
  auto store = shuffled.ReleaseTelemetry();
  ASSERT_NE(store, nullptr);
  const auto* channel = store->Channel<telemetry::HeartRateData_t>();
  ASSERT_NE(channel, nullptr);
  ASSERT_EQ(channel->size(), 100u);
  for (uint32_t i = 0; i < 100; ++i) {
    EXPECT_EQ(channel->Times()[i], kT0 + i);
    EXPECT_EQ(channel->Samples()[i].value, i == 50 ? 200 : i) << i;
  }
}
