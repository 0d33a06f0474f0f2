// City, street and point-of-interest searches by typed prefix through a map family's
// directory (the family's search index, installed in the product directory), against SQLite
// FTS5 prefix queries over the same names (the reference program, in a process of its own,
// in the same run) and a plain linear scan of the same names held sorted in memory.
//
// Families: 10,000 and 100,000 generated street names over three maps; 10,000 and 50,000
// cities (the test writer's place product with that many leading cities "AA0000"...); 10,000
// and 100,000 points of interest of random eight-letter names in ten type groups. One
// iteration types 1,000 prefixes of two to five letters (cities: three to six characters)
// taken from names spread over the family and reads up to 21 results of each (the first and
// 20 nexts). Counters: "per_call" the time per typed prefix, "names" the results per prefix.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Fts5Reference.h"
#include "MDB_HostPort.h"
#include "MPL_DirectorySearch.h"
#include "MPL_MapDirectory.h"
#include "MPL_MapDirectoryFixture.h"
#include "TLX_FeatureSearch.h"
#include "TLX_SearchIndexPlaces.h"
#include "TLX_StreetIndex.h"
#include "WIN_Encoding.h"

namespace mpl_search_bench {

namespace mdr = tlx::mapbuild::mdr;

constexpr int kPrefixes = 1000;
constexpr int kResults = 21;

enum Kind_t : int64_t { eStreets = 0, eCities = 1, eFeatures = 2 };

struct Family_s {
  std::unique_ptr<mpl_map_directory_fixture::Family_t> family;
  mpl::MapDirectoryPtr_t directory;
  std::vector<std::string> names;  // every name of the index, sorted
  std::vector<std::string> prefixes;
  mpl::MdrFilter_t groups;
};

std::vector<mdr::FeatureSpec_t> Features(uint32_t count) {
  uint32_t state = 125;
  auto next = [&state] {
    state = state * 1103515245u + 12345u;
    return state >> 8;
  };
  std::vector<mdr::FeatureSpec_t> features;
  for (uint32_t i = 0; i < count; ++i) {
    mdr::FeatureSpec_t f;
    for (int k = 0; k < 8; ++k) f.name.push_back(static_cast<char>('A' + next() % 26));
    f.group = static_cast<uint8_t>(2 + next() % 10);
    f.subtype = static_cast<uint8_t>(next() % 4);
    f.map = 1 + next() % 3;
    features.push_back(f);
  }
  return features;
}

// The families made so far; released before the program ends, while the map layer's own
// tables still live (they are made after this one and would go first at exit).
std::map<std::pair<int, uint32_t>, std::unique_ptr<Family_s>>& Families() {
  static std::map<std::pair<int, uint32_t>, std::unique_ptr<Family_s>> families;
  return families;
}

Family_s& Get(Kind_t kind, uint32_t count) {
  static mpl_product_fixture::Products_t products{{}};
  static uint16_t nextId = 0x4C01;
  auto& slot = Families()[{kind, count}];
  if (slot) return *slot;
  slot = std::make_unique<Family_s>();
  Family_s& f = *slot;
  mdr::Bytes index;
  if (kind == eStreets) {
    mdr::StreetLayout_t layout;
    layout.localityIndexKey = 2;
    mdr::StreetTables_t tables;
    mdr::Product_t const product = mdr::GeneratedStreetProduct(count, 3, 11, layout, &tables);
    index = mdr::BuildStreets(product, tables, layout);
    for (mdr::StreetEntry_t const& e : tables.streets) f.names.push_back(e.name);
  } else if (kind == eCities) {
    index = mdr::Build(mdr::PlacesProduct(MDB_get_language(), count));
    f.names = mdr::PlaceNames(count);
  } else {
    mdr::FeatureProduct_t const product = mdr::FeatureProduct(Features(count));
    index = mdr::Build(product.file);
    for (mdr::FeatureSpec_t const& s : product.sorted) f.names.push_back(s.name);
    for (uint8_t group = 2; group < 12; ++group) f.groups.insert(group);
  }
  std::sort(f.names.begin(), f.names.end());
  f.family = std::make_unique<mpl_map_directory_fixture::Family_t>(
      nextId++, std::vector<std::pair<std::string, mdr::Bytes>>{{"FAMILY.MDR", index}});
  f.directory = mpl::MapDirectory(f.family->productId);
  for (int i = 0; i < kPrefixes; ++i) {
    std::string const& name = f.names[(uint64_t{f.names.size()} * static_cast<uint64_t>(i)) / kPrefixes];
    std::size_t const length = (kind == eCities ? 3 : 2) + static_cast<std::size_t>(i % 4);
    f.prefixes.push_back(name.substr(0, std::min(name.size(), length)));
  }
  return f;
}

win::StringEncoding_t Enc(mpl::MapDirectory_t const& d) { return static_cast<win::StringEncoding_t>(d.Encoding()); }
win::StringEncoding_t Loc(mpl::MapDirectory_t const& d) { return static_cast<win::StringEncoding_t>(d.Locale()); }

// Up to kResults results of one walk.
template <class Items_t>
uint64_t Take(Items_t const& items) {
  uint64_t n = 0;
  for (auto it = items.begin(); it != items.end() && n < kResults; ++it) {
    benchmark::DoNotOptimize(*it);
    ++n;
  }
  return n;
}

void BM_Directory(benchmark::State& state) {
  Kind_t const kind = static_cast<Kind_t>(state.range(0));
  Family_s& f = Get(kind, static_cast<uint32_t>(state.range(1)));
  if (!f.directory || !f.directory->IsOpen()) {
    state.SkipWithError("the family's directory did not open");
    for (auto _ : state) {
    }
    return;
  }
  mpl::MapDirectory_t const& d = *f.directory;
  uint64_t found = 0;
  for (auto _ : state) {
    for (std::string const& prefix : f.prefixes) {
      std::wstring const typed(prefix.begin(), prefix.end());
      if (kind == eStreets) {
        mpl::StreetCriteria_t const criteria(typed, Loc(d), Enc(d), {}, mpl::eSearchPrefix);
        found += Take(d.FindStreets(criteria));
      } else if (kind == eCities) {
        mpl::CityCriteria_t const criteria(typed, mpl::CscFilterInfo_t(), Loc(d), Enc(d), {}, mpl::eSearchPrefix,
                                           false);
        found += Take(d.FindCities(criteria));
      } else {
        mpl::FeatureCriteria_t const criteria(typed, Loc(d), Enc(d), f.groups, {}, {}, mpl::eSearchPrefix);
        found += Take(d.FindFeatures(criteria));
      }
    }
  }
  state.counters["per_call"] = benchmark::Counter(static_cast<double>(state.iterations()) * kPrefixes,
                                                  benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["names"] = static_cast<double>(found) / static_cast<double>(state.iterations()) / kPrefixes;
}

// The reference program's median round over the same prefixes is the iteration time.
void BM_Fts5(benchmark::State& state) {
  Family_s& f = Get(static_cast<Kind_t>(state.range(0)), static_cast<uint32_t>(state.range(1)));
  std::string error;
  std::optional<fts5_reference_client::Figures_t> const figures =
      fts5_reference_client::Run(f.names, f.prefixes, 5, &error);
  if (!figures) {
    state.SkipWithError(error.c_str());
    for (auto _ : state) {
    }
    return;
  }
  for (auto _ : state) state.SetIterationTime(figures->medianRoundMicros * 1e-6);
  state.counters["per_call_us"] = figures->medianRoundMicros / kPrefixes;
  state.counters["fastest_per_call_us"] = figures->minRoundMicros / kPrefixes;
  state.counters["names"] = figures->rowsPerQuery;
}

// Every name compared with the prefix, the first kResults matches kept.
void BM_LinearScan(benchmark::State& state) {
  Family_s& f = Get(static_cast<Kind_t>(state.range(0)), static_cast<uint32_t>(state.range(1)));
  uint64_t found = 0;
  for (auto _ : state) {
    for (std::string const& prefix : f.prefixes) {
      int n = 0;
      for (std::string const& name : f.names) {
        if (name.compare(0, prefix.size(), prefix) == 0 && ++n == kResults) break;
      }
      found += static_cast<uint64_t>(n);
      benchmark::DoNotOptimize(n);
    }
  }
  state.counters["per_call"] = benchmark::Counter(static_cast<double>(state.iterations()) * kPrefixes,
                                                  benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["names"] = static_cast<double>(found) / static_cast<double>(state.iterations()) / kPrefixes;
}

// Per family the three side by side, so that the shared machine's load falls on them alike.
int const kRegistered = [] {
  std::pair<Kind_t, int64_t> const sizes[] = {{eStreets, 10000}, {eStreets, 100000}, {eCities, 10000},
                                              {eCities, 50000},   {eFeatures, 10000}, {eFeatures, 100000}};
  for (auto const& [kind, names] : sizes) {
    benchmark::RegisterBenchmark("BM_Directory", BM_Directory)
        ->ArgNames({"kind", "names"})
        ->Args({kind, names})
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_Fts5", BM_Fts5)
        ->ArgNames({"kind", "names"})
        ->Args({kind, names})
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(1);
    benchmark::RegisterBenchmark("BM_LinearScan", BM_LinearScan)
        ->ArgNames({"kind", "names"})
        ->Args({kind, names})
        ->Unit(benchmark::kMillisecond);
  }
  return 0;
}();

}  // namespace mpl_search_bench

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  mpl_search_bench::Families().clear();
  return 0;
}
