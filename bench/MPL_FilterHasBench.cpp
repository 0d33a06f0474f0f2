// mpl::Filter_t::has(type, subtype) over a million point features, with two filters of the
// outdoor category menu: "All points of interest" (every type from 1 to 325, each with every
// subtype) and "Food" (the food group's "All" entry: five types with subtype masks). The
// reference, on the same features in the same run, is a binary search of the same filter
// in a plain sorted array of (type, mask) pairs. Time per iteration is for the million
// features, so a millisecond is a nanosecond per feature. Counter: `passed` (features that
// pass, the same for both).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <vector>

#include "MPL_Filter.h"
#include "MPL_SearchParameters.h"

namespace mpl_filter_has_bench {

struct Feature_t {
  uint16_t type;
  uint8_t subtype;
};

// The point features of a generated map, a million of them: a third in the point-of-interest
// types of the menus (42 to 48 and their extended forms 267 to 273), a fifth geographic points
// (100 to 102), a tenth cities (1 to 13), a tenth marine points (256 to 265), the rest spread
// over every point type from 0 to 0x13F; subtypes 0 to 31, the low ones more often.
std::vector<Feature_t> const& Features() {
  static const std::vector<Feature_t> features = [] {
    std::mt19937 random(20261219);
    std::discrete_distribution<int> kind({33, 20, 10, 10, 27});
    std::geometric_distribution<int> subtype(0.15);
    std::vector<Feature_t> out;
    out.reserve(1000000);
    for (int i = 0; i < 1000000; ++i) {
      int type = 0;
      switch (kind(random)) {
        case 0: {
          const int poi = static_cast<int>(random() % 14);
          type = poi < 7 ? 42 + poi : 267 + (poi - 7);
          break;
        }
        case 1:
          type = 100 + static_cast<int>(random() % 3);
          break;
        case 2:
          type = 1 + static_cast<int>(random() % 13);
          break;
        case 3:
          type = 256 + static_cast<int>(random() % 10);
          break;
        default:
          type = static_cast<int>(random() % 0x140);
          break;
      }
      out.push_back(Feature_t{static_cast<uint16_t>(type), static_cast<uint8_t>(std::min(subtype(random), 31))});
    }
    return out;
  }();
  return features;
}

mpl::Filter_t MenuFilter(int which) {
  setenv("TLX_BUNDLE_PATH", TLX_SOURCE_DIR "/resources", 0);
  mpl::MdbSearchParameters_t const& menu = mpl::MdbSearchParameters();
  return which == 0 ? menu.GenerateFindFilter(mpl::Items_t(202), mpl::Items_t(0))
                    : menu.GenerateFindFilter(mpl::Items_t(223), mpl::Items_t(259));
}

struct Pair_t {
  uint16_t type;
  uint32_t mask;
};

// The reference: the same inclusive filter as a sorted array, looked up with std::lower_bound.
bool ReferenceHas(std::vector<Pair_t> const& pairs, uint16_t type, uint8_t subtype) {
  const auto it = std::lower_bound(pairs.begin(), pairs.end(), type,
                                   [](Pair_t const& p, uint16_t t) { return p.type < t; });
  return it != pairs.end() && it->type == type && (it->mask >> (subtype & 31u) & 1u) != 0;
}

void Report(benchmark::State& state, int64_t passed) { state.counters["passed"] = static_cast<double>(passed); }

void BM_FilterHas(benchmark::State& state) {
  const mpl::Filter_t filter = MenuFilter(static_cast<int>(state.range(0)));
  std::vector<Feature_t> const& features = Features();
  int64_t passed = 0;
  for (auto _ : state) {
    passed = 0;
    for (Feature_t const& f : features) passed += filter.has(f.type, f.subtype);
    benchmark::DoNotOptimize(passed);
  }
  Report(state, passed);
}

void BM_ReferenceSortedArray(benchmark::State& state) {
  const mpl::Filter_t filter = MenuFilter(static_cast<int>(state.range(0)));
  std::vector<Pair_t> pairs;
  for (auto const& element : filter) pairs.push_back(Pair_t{element.Type(), element.Subtypes()});
  std::vector<Feature_t> const& features = Features();
  int64_t passed = 0;
  for (auto _ : state) {
    passed = 0;
    for (Feature_t const& f : features) passed += ReferenceHas(pairs, f.type, f.subtype);
    benchmark::DoNotOptimize(passed);
  }
  Report(state, passed);
}

// Argument 0: all points of interest; 1: food.
BENCHMARK(BM_FilterHas)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReferenceSortedArray)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace mpl_filter_has_bench

BENCHMARK_MAIN();
