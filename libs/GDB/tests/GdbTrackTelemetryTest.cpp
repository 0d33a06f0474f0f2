// Telemetry channels, location polylines and graph points made from tracks.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "GDB_Track.h"
#include "GDB_TrackTelemetry.h"
#include "GEO_Distance.h"
#include "TELEMETRY_Telemetry.h"

using geo::Position_t;
using gdb::Track_t;
using gdb::Trackpoint_t;
using hud::TimeGraphPoint_t;
using hud::ValueDataType_t;

namespace gdbtracktelemetrytest {

constexpr double kMetersPerSemi = 0.009330691929342794;
// Distances are great-circle distances corrected for the earth's flattening f: along the
// equator a semicircle of longitude is kMetersPerSemi metres, but north-south near the
// equator the meridian is flatter and a semicircle of latitude is (1 - f)^2 of that,
// 0.67 % less than on a sphere.
constexpr double kFlattening = 1 / 298.257223563;
constexpr double kMetersPerSemiNorth = kMetersPerSemi * (1 - kFlattening) * (1 - kFlattening);

// The telemetry's and the gauges' positions are base::location positions.
bool Same(base::location::Position_t const& a, Position_t const& b) { return a.Lat() == b.Lat() && a.Lon() == b.Lon(); }

Trackpoint_t Point(double north, glo::Optional_t<long> time) {
  Trackpoint_t p;
  p.Position = Position_t(static_cast<int32_t>(std::lround(north / kMetersPerSemiNorth)), 1000);
  if (time.IsKnown()) p.Time.Value(glo::Time_t(time.Value()));
  return p;
}

Track_t MakeTrack(std::vector<Trackpoint_t> const& points) {
  Track_t track;
  for (Trackpoint_t const& p : points) track.push_back(p);
  return track;
}

TEST(GdbTrackTelemetry, ChannelsOfTheTimedPoints) {
  Trackpoint_t a = Point(0, glo::Optional_t<long>(1000));
  a.Altitude.Value(12.25);
  a.HeartRate.Value(140);
  a.Cadence.Value(85);
  a.Power.Value(250);
  a.AmbientTemperature.Value(21.7);  // no device temperature: the air's, truncated
  a.Accelerations = {{-200, {1, 2, 3}}, {300, {4, 5, 6}}};
  Trackpoint_t b = Point(10, glo::Optional_t<long>(1001));
  b.Temperature.Value(-3.9);
  b.AmbientTemperature.Value(30);
  Trackpoint_t untimed = Point(20, glo::Optional_t<long>());
  untimed.HeartRate.Value(99);
  Trackpoint_t hot = Point(30, glo::Optional_t<long>(1002));
  hot.WaterTemperature.Value(300.0);  // beyond the signed 8-bit range: held at 127
  const Track_t track = MakeTrack({a, b, untimed, hot});

  const auto telemetry = gdb::TelemetryFromTrack(track);
  using namespace telemetry;
  ASSERT_EQ(telemetry->Channel<PositionData_t>()->size(), 3u);
  EXPECT_TRUE(Same(telemetry->DataAtTime<PositionData_t>(1001.0)->value, b.Position));
  EXPECT_EQ(telemetry->DataAtTime<AltitudeData_t>(1000.0)->value, 12.25f);
  EXPECT_EQ(telemetry->Channel<AltitudeData_t>()->size(), 1u);
  EXPECT_EQ(telemetry->DataAtTime<HeartRateData_t>(1000.0)->value, 140);
  EXPECT_EQ(telemetry->Channel<HeartRateData_t>()->size(), 1u);  // the untimed point's is left out
  EXPECT_EQ(telemetry->DataAtTime<CadenceData_t>(1000.0)->value, 85);
  EXPECT_EQ(telemetry->DataAtTime<PowerData_t>(1000.0)->value, 250);
  EXPECT_EQ(telemetry->DataAtTime<TemperatureData_t>(1000.0)->value, 21);
  EXPECT_EQ(telemetry->DataAtTime<TemperatureData_t>(1001.0)->value, -3);  // the device's first
  EXPECT_EQ(telemetry->DataAtTime<TemperatureData_t>(1002.0)->value, 127);
  ASSERT_EQ(telemetry->Channel<AccelerationData_t>()->size(), 2u);
  EXPECT_EQ(telemetry->DataAtTime<AccelerationData_t>(999.8)->value, (base::math::Vector3_t<float>{1, 2, 3}));
  EXPECT_EQ(telemetry->DataAtTime<AccelerationData_t>(1000.3)->value, (base::math::Vector3_t<float>{4, 5, 6}));

  EXPECT_TRUE(gdb::TelemetryFromTrack(MakeTrack({Point(0, {}), Point(5, {})}))->empty());
}

TEST(GdbTrackTelemetry, OnePolylinePerRecordedSegment) {
  Trackpoint_t restart = Point(20, glo::Optional_t<long>(50));
  restart.NewSegment = true;
  const Track_t track = MakeTrack({Point(0, {}), Point(10, {}), restart, Point(30, {})});
  const auto lines = gdb::LocationPolylines(track);
  ASSERT_EQ(lines.size(), 2u);
  ASSERT_EQ(lines[0].size(), 2u);
  ASSERT_EQ(lines[1].size(), 2u);
  EXPECT_TRUE(Same(lines[1][0], restart.Position));  // the flagged point opens the second

  // A first point with NewSegment leaves the first polyline empty.
  Trackpoint_t first = Point(0, {});
  first.NewSegment = true;
  Track_t flaggedTrack = MakeTrack({Point(0, {}), Point(10, {})});  // push_back clears the flag of a first point
  flaggedTrack.update(flaggedTrack.begin(), first);
  ASSERT_TRUE(flaggedTrack.begin()->NewSegment);
  const auto flagged = gdb::LocationPolylines(flaggedTrack);
  ASSERT_EQ(flagged.size(), 2u);
  EXPECT_TRUE(flagged[0].empty());
  EXPECT_EQ(flagged[1].size(), 2u);

  EXPECT_TRUE(gdb::LocationPolylines(Track_t()).empty());
}

TEST(GdbTrackTelemetry, GraphPointsPerValueType) {
  Trackpoint_t a = Point(0, glo::Optional_t<long>(100));
  Trackpoint_t b = Point(50, glo::Optional_t<long>(110));
  Trackpoint_t c = Point(60, glo::Optional_t<long>(112));
  Trackpoint_t d = Point(90, glo::Optional_t<long>());
  a.HeartRate.Value(120);
  c.HeartRate.Value(130);
  b.Cadence.Value(90);
  a.Power.Value(300);
  b.Altitude.Value(15.5);
  c.WaterTemperature.Value(11.5);
  c.Speed.Value(7.25);
  d.HeartRate.Value(99);
  auto track = std::make_shared<Track_t>(MakeTrack({a, b, c, d}));
  const gdb::TrackGraphPointsFactory_t factory(track);
  const double ab = geo::Distance(a.Position, b.Position);

  struct Case {
    ValueDataType_t type;
    std::vector<TimeGraphPoint_t> expected;
  };
  const std::vector<Case> cases = {
      // a: the leg to b; b: the leg to c; c: recorded; d has no time.
      {ValueDataType_t::speed,
       {{100, ab / 10}, {110, geo::Distance(b.Position, c.Position) / 2}, {112, 7.25}}},
      {ValueDataType_t::cadence, {{110, 90}}},
      {ValueDataType_t::power, {{100, 300}}},
      {ValueDataType_t::heartRate, {{100, 120}, {112, 130}}},
      {ValueDataType_t::elevation, {{110, 15.5}}},
      {ValueDataType_t::temperature, {{112, 11.5}}},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.type));
    EXPECT_EQ(factory.TimeGraphPointsForValueType(c.type), c.expected);
  }
  // Pace is served with speeds as well.
  EXPECT_EQ(factory.TimeGraphPointsForValueType(ValueDataType_t::pace),
            factory.TimeGraphPointsForValueType(ValueDataType_t::speed));

  // Two points 10 s and 50 m apart: 5 m/s at both times (the last from the leg before).
  auto two =
      std::make_shared<Track_t>(MakeTrack({Point(0, glo::Optional_t<long>(0)), Point(50, glo::Optional_t<long>(10))}));
  const auto speeds = gdb::TrackGraphPointsFactory_t(two).TimeGraphPointsForValueType(ValueDataType_t::speed);
  ASSERT_EQ(speeds.size(), 2u);
  EXPECT_NEAR(speeds[0].Value, 5.0, 1e-3);
  EXPECT_NEAR(speeds[1].Value, 5.0, 1e-3);
  EXPECT_EQ(speeds[1].Time, 10.0);
  // A single point, equal times: no speed.
  auto one = std::make_shared<Track_t>(MakeTrack({Point(0, glo::Optional_t<long>(0))}));
  EXPECT_TRUE(gdb::TrackGraphPointsFactory_t(one).TimeGraphPointsForValueType(ValueDataType_t::speed).empty());
  auto same =
      std::make_shared<Track_t>(MakeTrack({Point(0, glo::Optional_t<long>(0)), Point(50, glo::Optional_t<long>(0))}));
  EXPECT_TRUE(gdb::TrackGraphPointsFactory_t(same).TimeGraphPointsForValueType(ValueDataType_t::speed).empty());

  // A clone shares the track; a factory without a track gives nothing.
  const auto clone = factory.CloneGraphPointsFactory();
  EXPECT_EQ(dynamic_cast<gdb::TrackGraphPointsFactory_t const&>(*clone).Track(), track);
  EXPECT_EQ(clone->TimeGraphPointsForValueType(ValueDataType_t::heartRate).size(), 2u);
  EXPECT_TRUE(gdb::TrackGraphPointsFactory_t(nullptr).TimeGraphPointsForValueType(ValueDataType_t::speed).empty());
}

TEST(GdbTrackTelemetry, UnhandledTypesAreLoggedOncePerCall) {
  auto track = std::make_shared<Track_t>(MakeTrack(
      {Point(0, glo::Optional_t<long>(0)), Point(10, glo::Optional_t<long>(1)), Point(20, glo::Optional_t<long>(2))}));
  const gdb::TrackGraphPointsFactory_t factory(track);
  testing::internal::CaptureStderr();
  const auto points = factory.TimeGraphPointsForValueType(ValueDataType_t::compass);
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(points.empty());
  EXPECT_EQ(log, "Log: unhandled type in hud::GraphComponent_t\n\n");

  // Handled types and untimed tracks write nothing.
  testing::internal::CaptureStderr();
  factory.TimeGraphPointsForValueType(ValueDataType_t::speed);
  gdb::TrackGraphPointsFactory_t(std::make_shared<Track_t>(MakeTrack({Point(0, {})})))
      .TimeGraphPointsForValueType(ValueDataType_t::grade);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

}  // namespace gdbtracktelemetrytest
