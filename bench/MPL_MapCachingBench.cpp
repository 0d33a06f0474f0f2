// A route-like walk through an installed product of 400 maps (a 20 x 20 grid of tiles,
// each with 40 labelled areas of 6 vertices), moving 10,000 map references through one
// mpl::MapCaching_t with the router's open-map limit of 40. At each step the walk takes the
// step's map from the cache (first level, taken back from the second, or made and
// inserted), reads its areas at the most detailed level (road links cannot be read yet, so
// the areas stand in for them), and keeps the 8 most recent maps in the first level, moving
// older ones to the second. Reference in the same run: the same maps opened through the
// thread's map factory, read the same way and closed again, in the same order, without a
// cache. Two walks: "misses" visits the 400 maps in turn 25 times, so no map is in either
// level when it comes back; "revisits" moves to a neighbouring map of the grid after every
// 4 steps, going back and forth as a route search does. Counters: `areas` read (the same
// in both), `made` references made by the cache.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <deque>
#include <filesystem>
#include <random>
#include <vector>

#include "GEO_Position.h"
#include "MDB_Areas.h"
#include "MPL_Filter.h"
#include "MPL_Library.h"
#include "MPL_MapCaching.h"
#include "MPL_MapFactory.h"
#include "MPL_MapsDataFactory.h"
#include "TDB_ProductDir.h"
#include "TLX_MapProduct.h"
#include "TLX_TestFolder.h"

namespace mpl_map_caching_bench {

using namespace tlx::mapbuild;

constexpr uint32_t kSide = 20;
constexpr uint32_t kMaps = kSide * kSide;
constexpr unsigned kSteps = 10000;
constexpr unsigned kWindow = 8;

struct Product_t {
  tlx::test::TempFolder_t folder{"mpl_cache_bench_"};
  tdb::Product_t product;
  // Held for the process: the thread's factory lives while a handle does.
  mpl::MapFactory_t factory = mpl::MapFactory();

  Product_t() {
    InstalledProduct_t installed(folder.Path() / "maps", 0x00310001, tdb::eBundle);
    std::filesystem::create_directories(installed.Folder());
    std::vector<ProductRegion_t> regions;
    for (uint32_t r = 1; r <= kMaps; ++r) {
      std::vector<Area_t> areas;
      for (int a = 0; a < 40; ++a) areas.push_back({0x4C, Polygon(6, (a % 8) * 20 - 80, (a / 8) * 20 - 60), "Area"});
      installed.AddMap(r, Build(ProductTile(r, areas)));
      regions.push_back({r, 1 << 20, 1 << 20, -(1 << 20), -(1 << 20)});
    }
    product = installed.Product(regions);
    tdb::ProductDir_t::AllowNoMap(true);
    std::vector<tdb::Product_t> const products{product};
    tdb::SetProductReader([products] { return products; });
    mpl::InitializeLib();
    factory.ChangeProduct(product.ProductId());
  }
};

Product_t& TheProduct() {
  static Product_t product;
  return product;
}

// The regions of the walks.
std::vector<uint32_t> MissWalk() {
  std::vector<uint32_t> walk;
  for (unsigned i = 0; i < kSteps; ++i) walk.push_back(1 + i % kMaps);
  return walk;
}

std::vector<uint32_t> RevisitWalk() {
  std::mt19937 random(20261219);
  std::vector<uint32_t> walk;
  int x = kSide / 2, y = kSide / 2;
  while (walk.size() < kSteps) {
    for (int i = 0; i < 4 && walk.size() < kSteps; ++i) walk.push_back(1 + static_cast<uint32_t>(y) * kSide + x);
    switch (random() % 4) {
      case 0: x = x + 1 < static_cast<int>(kSide) ? x + 1 : x - 1; break;
      case 1: x = x > 0 ? x - 1 : x + 1; break;
      case 2: y = y + 1 < static_cast<int>(kSide) ? y + 1 : y - 1; break;
      default: y = y > 0 ? y - 1 : y + 1; break;
    }
  }
  return walk;
}

// Reads every area of the map's most detailed level: the number read.
int64_t ReadAreas(mpl::Map_t& map) {
  map.Resolution(26);
  map.BoundingBox(map.Extents());
  MDB_work_area_tag_type& wa = map.WorkArea();
  wa.area_filter = mpl::Filter_t(mpl::Filter_t::Exclusive);
  int64_t count = 0;
  mdb_ual_type_tag record;
  for (unsigned s = MDB_get_1st_area(&wa, &record, 0x101, nullptr); s == MDB_OK;
       s = MDB_get_nxt_area(&wa, &record, 0x101, nullptr)) {
    count += record.pnts.empty() ? 0 : 1;
  }
  return count;
}

void RunCached(benchmark::State& state, std::vector<uint32_t> const& walk) {
  Product_t& p = TheProduct();
  int64_t areas = 0, made = 0;
  for (auto _ : state) {
    mpl::MapCaching_t cache(mpl::MapFactory(), 40);
    std::deque<mpl::MapReference_t*> window;
    for (uint32_t const region : walk) {
      mpl::MapReference_t* ref = nullptr;
      auto const found = cache.find_region(region);
      if (found != cache.end()) {
        ref = *found;
      } else if ((ref = cache.UseRegionFromExternal(region)) == nullptr) {
        glo::AutoPtr<mpl::MapReference_t> fresh(new mpl::MapReference_t(cache, p.product, region, 24));
        ref = *cache.Insert(fresh, true);
        ++made;
      }
      areas += ReadAreas(ref->Map());
      if (window.empty() || window.back() != ref) {
        for (auto it = window.begin(); it != window.end(); ++it) {
          if (*it == ref) {
            window.erase(it);
            break;
          }
        }
        window.push_back(ref);
      }
      if (window.size() > kWindow) {
        cache.Erase(*window.front());
        window.pop_front();
      }
    }
  }
  state.counters["areas"] = benchmark::Counter(static_cast<double>(areas), benchmark::Counter::kAvgIterations);
  state.counters["made"] = benchmark::Counter(static_cast<double>(made), benchmark::Counter::kAvgIterations);
}

void RunDirect(benchmark::State& state, std::vector<uint32_t> const& walk) {
  TheProduct();
  int64_t areas = 0;
  mpl::MapFactory_t const factory = mpl::MapFactory();
  for (auto _ : state) {
    for (uint32_t const region : walk) {
      mpl::Map_t map = factory.OpenMapAt(mpl::ImageFileBaseName(region), geo::Position_t(), std::wstring(), 24);
      areas += ReadAreas(map);
      map.Close();
    }
  }
  state.counters["areas"] = benchmark::Counter(static_cast<double>(areas), benchmark::Counter::kAvgIterations);
}

void BM_CacheMisses(benchmark::State& state) { RunCached(state, MissWalk()); }
void BM_DirectMisses(benchmark::State& state) { RunDirect(state, MissWalk()); }
void BM_CacheRevisits(benchmark::State& state) { RunCached(state, RevisitWalk()); }
void BM_DirectRevisits(benchmark::State& state) { RunDirect(state, RevisitWalk()); }

BENCHMARK(BM_CacheMisses)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DirectMisses)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CacheRevisits)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DirectRevisits)->Unit(benchmark::kMillisecond);

}  // namespace mpl_map_caching_bench

BENCHMARK_MAIN();
