// Automatic lap detection on synthetic circuits.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "GDB_LapDetection.h"
#include "GDB_Track.h"
#include "TELEMETRY_Laps.h"

using geo::Position_t;
using gdb::Track_t;
using gdb::Trackpoint_t;

namespace gdblapdetectiontest {

constexpr double kMetersPerSemi = 0.009330691929342794;
constexpr long kT0 = 1700000000;

Trackpoint_t At(double east, double north, glo::Optional_t<long> seconds) {
  Trackpoint_t p;
  p.Position = Position_t(static_cast<int32_t>(std::lround(north / kMetersPerSemi)),
                          static_cast<int32_t>(std::lround(east / kMetersPerSemi)));
  if (seconds.IsKnown()) p.Time.Value(glo::Time_t(kT0 + seconds.Value()));
  return p;
}

// A closed circuit through the start (0, 0): east along the south side, round a
// rectangle and back along the south side. `perimeter` metres long.
std::pair<double, double> OnCircuit(double s, double perimeter) {
  const double west = (perimeter - 800.0) / 2;  // the width of the western half
  s = std::fmod(s, perimeter);
  if (s < 200) return {s, 0};
  s -= 200;
  if (s < 200) return {200, s};
  s -= 200;
  if (s < 200 + west) return {200 - s, 200};
  s -= 200 + west;
  if (s < 200) return {-west, 200 - s};
  s -= 200;
  return {-west + s, 0};
}

// Points every 10 m (one per second) over `length` metres of the circuit.
Track_t Circuit(double perimeter, double length) {
  Track_t track;
  for (int i = 0; i * 10.0 <= length; ++i) {
    const auto [east, north] = OnCircuit(i * 10.0, perimeter);
    track.push_back(At(east, north, glo::Optional_t<long>(i)));
  }
  return track;
}

std::vector<std::pair<double, double>> LapsOf(Track_t const& track, unsigned type = 1) {
  std::vector<std::pair<double, double>> result;
  auto laps = track.Extensions().GetExtension<telemetry::LapsData_t>(0);
  if (!laps) return result;
  EXPECT_EQ(laps->LapType(), type);
  for (auto const& lap : laps->Laps()) result.emplace_back(lap->StartTime() - kT0, lap->EndTime() - kT0);
  return result;
}

TEST(GdbLapDetection, ThreePassesGiveTwoLapsWithInterpolatedTimes) {
  // 1203 m per lap: the returns pass the start 3 m and 6 m after a point (fractions 0.3
  // and 0.6 of the leg), and the track runs on for 90 m after the third pass.
  Track_t track = Circuit(1203, 2500);
  gdb::AutoDetectLaps(track, glo::TimeSpan_t(0), 20, 30);
  const auto laps = LapsOf(track);
  ASSERT_EQ(laps.size(), 2u);
  EXPECT_NEAR(laps[0].first, 0.0, 1e-3);
  EXPECT_NEAR(laps[0].second, 120.3, 1e-3);
  EXPECT_NEAR(laps[1].first, 120.3, 1e-3);
  EXPECT_NEAR(laps[1].second, 240.6, 1e-3);

  // Stored as the track's lap list extension under the laps' identifier, index 0.
  EXPECT_TRUE(track.Extensions().ContainsExtension<telemetry::LapsData_t>(0));
}

TEST(GdbLapDetection, AStartOffsetMovesTheStartLine) {
  // The start line 25 s (250 m) into the track: on the east side, 50 m north.
  Track_t track = Circuit(1203, 2700);
  gdb::AutoDetectLaps(track, glo::TimeSpan_t(25), 20, 30);
  const auto laps = LapsOf(track);
  ASSERT_EQ(laps.size(), 2u);
  EXPECT_NEAR(laps[0].first, 25.0, 1e-3);
  EXPECT_NEAR(laps[0].second, 145.3, 1e-3);
  EXPECT_NEAR(laps[1].second, 265.6, 1e-3);
}

TEST(GdbLapDetection, ASlowPassYieldsOneCrossing) {
  // Out east 300 m, back west slowly (1 m per second, 2 m north of the start) through the
  // exit circle, on to 300 m west, and back east to the start line.
  Track_t track;
  long t = 0;
  for (int x = 0; x <= 300; x += 10) track.push_back(At(x, 0, glo::Optional_t<long>(t++)));
  for (int x = 290; x >= 40; x -= 10) track.push_back(At(x, 2, glo::Optional_t<long>(t++)));
  const long slowStart = t;
  for (int x = 35; x >= -35; --x) track.push_back(At(x, 2, glo::Optional_t<long>(t++)));
  for (int x = -40; x >= -300; x -= 10) track.push_back(At(x, 2, glo::Optional_t<long>(t++)));
  for (int x = -290; x <= -20; x += 10) track.push_back(At(x, -1, glo::Optional_t<long>(t++)));
  const long finalStart = t;
  track.push_back(At(-10, -1, glo::Optional_t<long>(t++)));
  track.push_back(At(0, -1, glo::Optional_t<long>(t++)));
  track.push_back(At(10, -1, glo::Optional_t<long>(t++)));

  gdb::AutoDetectLaps(track, glo::TimeSpan_t(0), 20, 30);
  const auto laps = LapsOf(track);
  ASSERT_EQ(laps.size(), 2u);
  // The slow pass crosses at x = 0, its point nearest to the start.
  EXPECT_NEAR(laps[0].second, slowStart + 35.0, 1e-3);
  EXPECT_NEAR(laps[1].second, finalStart + 1.0, 1e-3);
}

TEST(GdbLapDetection, NoReturnKeepsTheLapListItHad) {
  Track_t track;
  for (int i = 0; i < 50; ++i) track.push_back(At(i * 10.0, 0, glo::Optional_t<long>(i)));
  auto fromFile = std::make_shared<telemetry::LapsData_t>(0);
  fromFile->AddLap(telemetry::Lap_t(kT0 + 1.0, kT0 + 2.0));
  track.Extensions().AddOrReplaceExtension(fromFile, 0);

  gdb::AutoDetectLaps(track, glo::TimeSpan_t(0), 20, 30);
  EXPECT_EQ(LapsOf(track, 0), (std::vector<std::pair<double, double>>{{1.0, 2.0}}));

  // A start offset outside the track's times changes nothing either.
  Track_t circuit = Circuit(1203, 2500);
  gdb::AutoDetectLaps(circuit, glo::TimeSpan_t(5000), 20, 30);
  gdb::AutoDetectLaps(circuit, glo::TimeSpan_t(-5), 20, 30);
  EXPECT_FALSE(circuit.Extensions().ContainsExtension<telemetry::LapsData_t>(0));

  // A found lap list replaces the old one.
  circuit.Extensions().AddOrReplaceExtension(fromFile, 0);
  gdb::AutoDetectLaps(circuit, glo::TimeSpan_t(0), 20, 30);
  EXPECT_EQ(LapsOf(circuit).size(), 2u);
}

TEST(GdbLapDetection, UntimedCrossingsAreSkippedAndTheLastPointUsesItsOwnTime) {
  // The point just before the second pass has no time: that crossing is skipped and the
  // lap runs from the first to the third crossing.
  Track_t track;
  {
    const Track_t full = Circuit(1203, 2500);
    int i = 0;
    for (Trackpoint_t p : full) {
      if (i++ == 120) p.Time = glo::Optional_t<glo::Time_t>();
      track.push_back(p);
    }
  }
  gdb::AutoDetectLaps(track, glo::TimeSpan_t(0), 20, 30);
  auto laps = LapsOf(track);
  ASSERT_EQ(laps.size(), 1u);
  EXPECT_NEAR(laps[0].first, 0.0, 1e-3);
  EXPECT_NEAR(laps[0].second, 240.6, 1e-3);

  // A circuit that ends 2 m short of the start point: the crossing is the last point.
  Track_t closed = Circuit(1202, 1200);
  gdb::AutoDetectLaps(closed, glo::TimeSpan_t(0), 20, 30);
  laps = LapsOf(closed);
  ASSERT_EQ(laps.size(), 1u);
  EXPECT_NEAR(laps[0].second, 120.0, 1e-6);
}

TEST(GdbLapDetection, AnExitRadiusBelowTheStartRadiusStillEnds) {
  // Every pass then yields several crossings, but each search range shrinks.
  Track_t track = Circuit(1203, 2500);
  gdb::AutoDetectLaps(track, glo::TimeSpan_t(0), 20, 5);
  const auto laps = LapsOf(track);
  EXPECT_GE(laps.size(), 2u);
  for (auto const& lap : laps) EXPECT_LE(lap.first, lap.second);
}

}  // namespace gdblapdetectiontest
