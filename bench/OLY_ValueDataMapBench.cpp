// One frame's gauge values from a track of 10,800 points (a three-hour ride at one point a
// second) and of 100,000 points, at moments spread over the whole track in shuffled order,
// with a lap every ten minutes. `FrameValues` is the per-frame road: the two points around
// the frame's moment (binary search on the track's time index), the interpolated
// statistics with distance and elapsed time from the clip's start (cached segment sums),
// then `oly::ValueDataMap`. `ValueDataMapOnly` is the map alone from a prepared sample.
// `PlainWalk`, the reference, computes the same sample's distance and elapsed time by
// summing the statistics of the whole run from the track's start, as a frame without the
// cached sums would. Icons load from the resources on the first frame and stay cached.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <random>
#include <vector>

#include "GDB_InterpolatedTrackStats.h"
#include "GDB_Track.h"
#include "GDB_TrackAlgorithms.h"
#include "GRAPHICS_Factory.h"
#include "HUD_GraphicsFactory.h"
#include "MEASUREMENT_UnitConverter.h"
#include "MEASUREMENT_Units.h"
#include "OLY_ValueDataMap.h"
#include "TELEMETRY_Laps.h"

namespace oly_valuedatamap_bench {

constexpr double kMetersPerSemi = 0.009330691929342794;
constexpr long kT0 = 1600000000;

// Metric units with kilometres from 1000 metres on.
class Units_t : public measurement::UnitsIntf_t {
 public:
  Units_t() {
    auto make = [](const wchar_t* major, const wchar_t* minor, double perBase, double transition) {
      measurement::UnitConverter_t::Scale_t scale;
      scale.majorPerBase = perBase;
      scale.majorMinorTransition = transition;
      return std::make_unique<measurement::UnitConverter_t>(major, minor, scale);
    };
    mSpeed = make(L"km/h", L"m/h", 3.6, 0);
    mPace = make(L"min/km", L"s/km", 1000.0 / 60, 0);
    mPlain = make(L"m", L"m", 1, 0);
    mDistance = make(L"km", L"m", 0.001, 1000);
  }
  const measurement::UnitConverter_t* SpeedConverter() const override { return mSpeed.get(); }
  const measurement::UnitConverter_t* PaceConverter() const override { return mPace.get(); }
  const measurement::UnitConverter_t* ElevationConverter() const override { return mPlain.get(); }
  const measurement::UnitConverter_t* GradeConverter() const override { return mPlain.get(); }
  const measurement::UnitConverter_t* TemperatureConverter() const override { return mPlain.get(); }
  const measurement::UnitConverter_t* DistanceConverter() const override { return mDistance.get(); }

 private:
  std::unique_ptr<measurement::UnitConverter_t> mSpeed, mPace, mPlain, mDistance;
};

struct Ride_t {
  std::unique_ptr<gdb::Track_t> track;
  std::unique_ptr<telemetry::LapsData_t> laps;
};

// Wandering at about 5 m/s with altitude, sensors, temperature and acceleration.
Ride_t const& Ride(int points) {
  static std::map<int, Ride_t> rides;
  Ride_t& ride = rides[points];
  if (!ride.track) {
    auto t = std::make_unique<gdb::Track_t>();
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> turn(-0.3, 0.3);
    double heading = 0, north = 0, east = 0;
    for (int i = 0; i < points; ++i) {
      heading += turn(rng);
      north += 5 * std::cos(heading);
      east += 5 * std::sin(heading);
      gdb::Trackpoint_t p;
      p.Position = geo::Position_t(500000000 + static_cast<int32_t>(north / kMetersPerSemi),
                                   100000000 + static_cast<int32_t>(east / kMetersPerSemi));
      p.Time.Value(glo::Time_t(kT0 + i));
      p.Altitude.Value(100 + 20 * std::sin(i / 300.0));
      p.Temperature.Value(15 + std::sin(i / 900.0));
      p.HeartRate.Value(static_cast<unsigned char>(120 + i % 40));
      p.Cadence.Value(static_cast<unsigned char>(80 + i % 10));
      p.Power.Value(static_cast<unsigned short>(200 + i % 50));
      p.Accelerations[0] = {0.1f * std::sin(i / 7.0f), -0.2f, -1.0f};
      t->push_back(p);
    }
    t->RecalcStats();
    ride.track = std::move(t);
    ride.laps = std::make_unique<telemetry::LapsData_t>();
    for (long start = 0; start < points; start += 600) {
      ride.laps->AddLap(telemetry::Lap_t(kT0 + start, kT0 + std::min<long>(start + 600, points - 1)));
    }
  }
  return ride;
}

std::vector<double> Moments(int points) {
  std::vector<double> moments;
  for (int i = 0; i < 2000; ++i) moments.push_back((points - 1) * (i + 0.5) / 2000.0);
  std::shuffle(moments.begin(), moments.end(), std::mt19937(11));
  return moments;
}

void LoadIcons() {
  static const bool loaded = [] {
    setenv("TLX_BUNDLE_PATH", TLX_SOURCE_DIR "/resources", 0);
    hud::InitializeGraphicsFactory(std::make_shared<graphics::Factory_t>());
    return true;
  }();
  (void)loaded;
}

enum class Mode_t { road, mapOnly, plainWalk };

void Frames(benchmark::State& state, Mode_t mode) {
  LoadIcons();
  const int points = static_cast<int>(state.range(0));
  Ride_t const& ride = Ride(points);
  gdb::Track_t const& track = *ride.track;
  const Units_t units;
  const gdb::TrackSegment_t::Stats_t& whole = track.Stats();
  const std::vector<double> moments = Moments(points);
  const glo::TimeSpan_t clipStart(0.0);
  gdb::InterpolatedTrackStats_t prepared;
  {
    gdb::Track_t::const_iterator a, b;
    float f = 0;
    gdb::PointsSurroundingTimeOffset(track, glo::TimeSpan_t(moments[0]), a, b, f);
    prepared = gdb::InterpolatedTrackStats(track, a, b, f, clipStart);
  }
  std::size_t i = 0;
  for (auto _ : state) {
    gdb::InterpolatedTrackStats_t sample;
    if (mode == Mode_t::mapOnly) {
      sample = prepared;
    } else {
      gdb::Track_t::const_iterator a, b;
      float f = 0;
      gdb::PointsSurroundingTimeOffset(track, glo::TimeSpan_t(moments[i]), a, b, f);
      sample = gdb::InterpolatedTrackStats(track, a, b, f, clipStart);
      if (mode == Mode_t::plainWalk) {
        const gdb::TrackSegment_t::Stats_t run = gdb::Stats(track, track.begin(), a + 1);
        sample.Distance = run.Distance;
        sample.ElapsedTime = run.ElapsedTime;
      }
    }
    benchmark::DoNotOptimize(oly::ValueDataMap(sample, whole, whole, ride.laps.get(), false, 3600, units));
    if (++i == moments.size()) i = 0;
  }
}

void FrameValues(benchmark::State& state) { Frames(state, Mode_t::road); }
void ValueDataMapOnly(benchmark::State& state) { Frames(state, Mode_t::mapOnly); }
void PlainWalk(benchmark::State& state) { Frames(state, Mode_t::plainWalk); }
BENCHMARK(FrameValues)->Arg(10800)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(ValueDataMapOnly)->Arg(10800)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(PlainWalk)->Arg(10800)->Arg(100000)->Unit(benchmark::kMicrosecond);

}  // namespace oly_valuedatamap_bench
