// The point-in-polygon test of the time-zone lookup: 10^6 positions tested against one
// polygon of 1,000 vertices through MDB_pnt_in_polygon. The reference, in the same run: a
// plain crossing-number loop over the same vertices held in two plain arrays (latitudes and
// longitudes), with the crossing longitude in 64-bit integers. Goal: at most 1.5x.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "MDB_Nearest.h"

namespace {

constexpr int kVertices = 1000;
constexpr int kPositions = 1000000;

struct Data_t {
  std::vector<scposn_type> polygon;
  std::vector<int32_t> lat, lon;
  MDB_bbox_type box{};
  std::vector<scposn_type> positions;

  Data_t() {
    // A star-shaped polygon of 1,000 vertices around a centre in central Europe, radius
    // varying between half and all of about 2 degrees: a time-zone border's size.
    std::mt19937 rnd(1000);
    double const degree = 2147483648.0 / 180.0;
    double const lat0 = 48 * degree, lon0 = 11 * degree, radius = 2 * degree;
    for (int i = 0; i < kVertices; ++i) {
      double const angle = 2 * M_PI * i / kVertices;
      double const r = radius * (0.5 + 0.5 * std::uniform_real_distribution<double>(0, 1)(rnd));
      polygon.push_back({static_cast<int32_t>(lat0 + r * std::sin(angle)), static_cast<int32_t>(lon0 + r * std::cos(angle))});
    }
    box = {polygon[0].lat, polygon[0].lon, polygon[0].lat, polygon[0].lon};
    for (auto const& v : polygon) {
      lat.push_back(v.lat);
      lon.push_back(v.lon);
      box.north = std::max(box.north, v.lat);
      box.south = std::min(box.south, v.lat);
      box.east = std::max(box.east, v.lon);
      box.west = std::min(box.west, v.lon);
    }
    std::uniform_int_distribution<int32_t> in_lat(box.south, box.north), in_lon(box.west, box.east);
    for (int i = 0; i < kPositions; ++i) positions.push_back({in_lat(rnd), in_lon(rnd)});
  }
};

Data_t const& Data() {
  static Data_t const data;
  return data;
}

// The plain crossing-number loop: the same half-open rule, 64-bit arithmetic.
bool PlainInside(int32_t const* lat, int32_t const* lon, int n, int32_t y, int32_t x) {
  bool inside = false;
  for (int i = 0, j = n - 1; i < n; j = i++) {
    if ((lat[i] >= y) != (lat[j] >= y)) {
      int64_t const xi = lon[i] + (int64_t{y} - lat[i]) * (int64_t{lon[j]} - lon[i]) / (int64_t{lat[j]} - lat[i]);
      if (xi >= x) inside = !inside;
    }
  }
  return inside;
}

void BM_MdbPntInPolygon(benchmark::State& state) {
  Data_t const& d = Data();
  int64_t inside = 0;
  for (auto _ : state) {
    for (auto const& p : d.positions) inside += MDB_pnt_in_polygon(d.polygon.data(), kVertices, d.box, &p);
    benchmark::DoNotOptimize(inside);
  }
  state.counters["inside_share"] = static_cast<double>(inside) / (static_cast<double>(state.iterations()) * kPositions);
  state.SetItemsProcessed(state.iterations() * kPositions);
}

void BM_PlainCrossingNumber(benchmark::State& state) {
  Data_t const& d = Data();
  int64_t inside = 0;
  for (auto _ : state) {
    for (auto const& p : d.positions) inside += PlainInside(d.lat.data(), d.lon.data(), kVertices, p.lat, p.lon);
    benchmark::DoNotOptimize(inside);
  }
  state.counters["inside_share"] = static_cast<double>(inside) / (static_cast<double>(state.iterations()) * kPositions);
  state.SetItemsProcessed(state.iterations() * kPositions);
}

BENCHMARK(BM_MdbPntInPolygon)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainCrossingNumber)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
