// Box finds in the spatial map of a waypoint table: 100,000 waypoints (point boxes) spread
// over a 50 x 35 degree region, queried with boxes of about 10 km x 10 km at random
// places of the region. The reference is a plain linear scan of the same boxes with
// Box_t::Overlaps. Counter: hits, the mean number of waypoints a query finds.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <stdexcept>
#include <vector>

#include "GEO_BoundingBox.h"
#include "GEO_Box.h"
#include "GEO_SpatialMap.h"

namespace {

struct Waypoint_t {
  geo::BoundingBox_t Box;
};
struct WaypointBox_t {
  geo::BoundingBox_t operator()(Waypoint_t const& w) const { return w.Box; }
};
using Map_t = geo::SpatialMap_t<int, Waypoint_t, WaypointBox_t>;

constexpr int kWaypoints = 100000;
constexpr int32_t kDegree = 11930465;
constexpr int32_t kTenKm = 1071730;  // 10 km in semicircles of the equator

struct Data_t {
  std::vector<geo::Box_t> boxes;
  std::vector<geo::Box_t> queries;
  Map_t map;
  double meanHits = 0;  // over all queries, the same for both ways
  Data_t() {
    std::mt19937 random(2026);
    auto lat = [&] { return static_cast<int32_t>(35 * kDegree + random() % (35u * kDegree)); };
    auto lon = [&] { return static_cast<int32_t>(-10 * kDegree + static_cast<int32_t>(random() % (50u * kDegree))); };
    for (int i = 0; i < kWaypoints; ++i) {
      const geo::Position_t p(lat(), lon());
      const geo::Box_t box(p, p);
      boxes.push_back(box);
      map.insert({i, Waypoint_t{geo::BoundingBox_t(box)}});
    }
    for (int i = 0; i < 1024; ++i) {
      const geo::Position_t sw(lat(), lon());
      queries.emplace_back(geo::Position_t(sw.Lat() + kTenKm, sw.Lon() + kTenKm), sw);
    }
    // Both ways must find the same waypoints.
    size_t hits = 0;
    for (geo::Box_t const& q : queries) {
      size_t scanned = 0;
      for (geo::Box_t const& box : boxes) scanned += box.Overlaps(q) ? 1 : 0;
      if (map.find(q)->size() != scanned) throw std::logic_error("the spatial map and the scan disagree");
      hits += scanned;
    }
    meanHits = static_cast<double>(hits) / queries.size();
  }
};

Data_t& Data() {
  static Data_t data;
  return data;
}

void BM_SpatialMapFind100k(benchmark::State& state) {
  Data_t& data = Data();
  size_t query = 0;
  for (auto _ : state) {
    const auto found = data.map.find(data.queries[query++ % data.queries.size()]);
    benchmark::DoNotOptimize(found.get());
  }
  state.counters["hits"] = data.meanHits;
}
BENCHMARK(BM_SpatialMapFind100k)->Repetitions(7)->ReportAggregatesOnly(true);

void BM_LinearScan100k(benchmark::State& state) {
  Data_t& data = Data();
  size_t query = 0;
  std::vector<int> found;
  for (auto _ : state) {
    geo::Box_t const& q = data.queries[query++ % data.queries.size()];
    found.clear();
    for (size_t i = 0; i < data.boxes.size(); ++i) {
      if (data.boxes[i].Overlaps(q)) found.push_back(static_cast<int>(i));
    }
    benchmark::DoNotOptimize(found.data());
  }
  state.counters["hits"] = data.meanHits;
}
BENCHMARK(BM_LinearScan100k)->Repetitions(7)->ReportAggregatesOnly(true);

}  // namespace
