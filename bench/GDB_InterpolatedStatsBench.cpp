// The statistics of a movie frame: tracks of 10,000, 100,000 and 1,000,000 points (one
// point a second; 1,000,000 is a week and a half) asked at moments spread over their
// whole length, with the reference moment at the track's start (a clip that starts with
// the track) and in its middle. The editor asks once per displayed or exported frame.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <random>
#include <vector>

#include "GDB_InterpolatedTrackStats.h"
#include "GDB_Track.h"
#include "GDB_TrackAlgorithms.h"

namespace {

constexpr double kMetersPerSemi = 0.009330691929342794;
constexpr long kT0 = 1600000000;

// Wandering at about 5 m/s, with altitude, heart rate, cadence and power.
gdb::Track_t const& Track(int points) {
  static std::map<int, std::unique_ptr<gdb::Track_t>> tracks;
  std::unique_ptr<gdb::Track_t>& track = tracks[points];
  if (!track) {
    // One track at a time: the largest holds about 270 MB.
    tracks.clear();
    auto t = std::make_unique<gdb::Track_t>();
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> turn(-0.3, 0.3);
    double heading = 0;
    double north = 0;
    double east = 0;
    for (int i = 0; i < points; ++i) {
      heading += turn(rng);
      north += 5 * std::cos(heading);
      east += 5 * std::sin(heading);
      gdb::Trackpoint_t p;
      p.Position = geo::Position_t(500000000 + static_cast<int32_t>(north / kMetersPerSemi),
                                              100000000 + static_cast<int32_t>(east / kMetersPerSemi));
      p.Time.Value(glo::Time_t(kT0 + i));
      p.Altitude.Value(100 + 20 * std::sin(i / 300.0));
      p.HeartRate.Value(static_cast<unsigned char>(120 + i % 40));
      p.Cadence.Value(static_cast<unsigned char>(80 + i % 10));
      p.Power.Value(static_cast<unsigned short>(200 + i % 50));
      t->push_back(p);
    }
    t->RecalcStats();
    tracks[points] = std::move(t);
  }
  return *tracks[points];
}

// Frame moments spread evenly over the track, in shuffled order.
std::vector<double> Moments(int points) {
  std::vector<double> moments;
  for (int i = 0; i < 2000; ++i) moments.push_back((points - 1) * (i + 0.5) / 2000.0);
  std::shuffle(moments.begin(), moments.end(), std::mt19937(11));
  return moments;
}

struct Frame_t {
  gdb::Track_t::const_iterator First;
  gdb::Track_t::const_iterator Second;
  float Fraction = 0;
};

// One benchmark iteration is one frame. With `search` set, the frame also finds its two
// points (the caller's share); otherwise they are found beforehand. The counter
// median_call_us is the median over the frames of the calls timed one by one.
void Frames(benchmark::State& state, bool search) {
  const int points = static_cast<int>(state.range(0));
  gdb::Track_t const& track = Track(points);
  const glo::TimeSpan_t reference(state.range(1) == 0 ? 0.0 : points / 2.0);
  const std::vector<double> moments = Moments(points);
  std::vector<Frame_t> frames(moments.size());
  for (std::size_t i = 0; i < moments.size(); ++i) {
    gdb::PointsSurroundingTimeOffset(track, glo::TimeSpan_t(moments[i]), frames[i].First, frames[i].Second,
                                     frames[i].Fraction);
  }
  auto frame = [&](std::size_t i) {
    Frame_t f = frames[i];
    if (search) gdb::PointsSurroundingTimeOffset(track, glo::TimeSpan_t(moments[i]), f.First, f.Second, f.Fraction);
    return gdb::InterpolatedTrackStats(track, f.First, f.Second, f.Fraction, reference);
  };

  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(frame(i));
    if (++i == frames.size()) i = 0;
  }

  std::vector<double> calls;
  for (std::size_t k = 0; k < frames.size(); ++k) {
    const auto start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(frame(k));
    calls.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
  }
  std::nth_element(calls.begin(), calls.begin() + calls.size() / 2, calls.end());
  state.counters["median_call_us"] = calls[calls.size() / 2];
  state.counters["max_call_us"] = *std::max_element(calls.begin(), calls.end());
}

void BM_InterpolatedTrackStats(benchmark::State& state) { Frames(state, false); }

// For comparison: the distance and elapsed time of a frame by the plain walk, the point
// counts from the track's start and three full range statistics.
void BM_PlainRangeStatistics(benchmark::State& state) {
  const int points = static_cast<int>(state.range(0));
  gdb::Track_t const& track = Track(points);
  const glo::TimeSpan_t reference(state.range(1) == 0 ? 0.0 : points / 2.0);
  const std::vector<double> moments = Moments(points);
  std::vector<Frame_t> frames(moments.size());
  for (std::size_t i = 0; i < moments.size(); ++i) {
    gdb::PointsSurroundingTimeOffset(track, glo::TimeSpan_t(moments[i]), frames[i].First, frames[i].Second,
                                     frames[i].Fraction);
  }
  std::size_t i = 0;
  for (auto _ : state) {
    Frame_t const& f = frames[i];
    if (++i == frames.size()) i = 0;
    gdb::Track_t::const_iterator a;
    gdb::Track_t::const_iterator b;
    float fB = 0;
    gdb::PointsSurroundingTimeOffset(track, reference, a, b, fB);
    const std::size_t countA = gdb::Track_t::distance(track.begin(), a);
    const std::size_t countFirst = gdb::Track_t::distance(track.begin(), f.First);
    if (countA > countFirst || b.IsEnd()) continue;
    benchmark::DoNotOptimize(gdb::Stats(track, a, b + 1));
    benchmark::DoNotOptimize(gdb::Stats(track, a, f.First + 1));
    benchmark::DoNotOptimize(gdb::Stats(track, f.First, f.Second + 1));
  }
}
void BM_FrameWithPointSearch(benchmark::State& state) { Frames(state, true); }

// The first frame after an edit: the edit drops the track's time index (as every change
// of the points does), the frame rebuilds it and grows the run from its reference point.
void BM_FirstFrameAfterAnEdit(benchmark::State& state) {
  const int points = static_cast<int>(state.range(0));
  gdb::Track_t& track = const_cast<gdb::Track_t&>(Track(points));
  const glo::TimeSpan_t reference(state.range(1) == 0 ? 0.0 : points / 2.0);
  const glo::TimeSpan_t moment(points * 0.9);
  for (auto _ : state) {
    track.PositionDataChanged();
    Frame_t f;
    gdb::PointsSurroundingTimeOffset(track, moment, f.First, f.Second, f.Fraction);
    benchmark::DoNotOptimize(gdb::InterpolatedTrackStats(track, f.First, f.Second, f.Fraction, reference));
  }
}

}  // namespace

// Arguments: the number of points; 0 = reference at the track's start, 1 = reference in
// its middle.
#define GDB_FRAME_ARGS                                                                                       \
  ArgsProduct({{10000, 100000, 1000000}, {0, 1}})->ArgNames({"points", "ref"})->Unit(benchmark::kMicrosecond)
BENCHMARK(BM_InterpolatedTrackStats)->GDB_FRAME_ARGS;
BENCHMARK(BM_FrameWithPointSearch)->GDB_FRAME_ARGS;
BENCHMARK(BM_PlainRangeStatistics)->GDB_FRAME_ARGS;
BENCHMARK(BM_FirstFrameAfterAnEdit)->GDB_FRAME_ARGS;
