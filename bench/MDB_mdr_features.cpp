// The feature spell-find over a search index written by the test builder's feature writer:
// 100,000 features of random eight-letter names in 10 type groups (2 to 11, sub-types 0 to
// 3, three maps), with a feature index of two-letter prefixes and the feature-type lists,
// opened through a bundle maps database.
//   BM_FeatureFind/G: the nearest feature to a typed text of 1 to 4 letters (taken from the
//     names, 1,000 texts cycled) and the 20 next results, without groups (G = 0) or merging
//     the cursors of two groups (G = 2). Time per call (nearest or next).
//   BM_SortedScan/G: the reference in the same run: the same names held in a vector sorted
//     once, the text found by std::lower_bound and 20 steps forward through the names that
//     pass the same group test. Time per call.
//   BM_FeatureFindCached/G and BM_SortedScanCached/G: the same over the first 8 texts only,
//     whose pages of the index stay in the file layer's page cache: the search without the
//     page reads that the 1,000 texts cost.
// The first search of the work area copies the feature table into memory; it runs before the
// timed loops, and the find cases report its time (mirror_ms) and size (mirror_MiB).
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "GLO_SmartPtr.h"
#include "MDB_MdrFeatureFind.h"
#include "MDB_MdrFile.h"
#include "MPL_HostPort.h"
#include "TLX_FeatureSearch.h"
#include "TLX_MapHost.h"

namespace {

using namespace tlx::mapbuild::mdr;

constexpr int kSteps = 20;

struct Index_t {
  Index_t() {
    uint32_t state = 125;
    auto next = [&state] {
      state = state * 1103515245u + 12345u;
      return state >> 8;
    };
    std::vector<FeatureSpec_t> features;
    for (int i = 0; i < 100000; ++i) {
      FeatureSpec_t f;
      for (int k = 0; k < 8; ++k) f.name.push_back(static_cast<char>('A' + next() % 26));
      f.group = static_cast<uint8_t>(2 + next() % 10);
      f.subtype = static_cast<uint8_t>(next() % 4);
      f.map = 1 + next() % 3;
      features.push_back(f);
    }
    FeatureProduct_t const p = FeatureProduct(features);
    sorted = p.sorted;
    for (FeatureSpec_t const& f : sorted) names.push_back(f.name);
    std::string templ = (std::filesystem::temp_directory_path() / "mdr_features_bench_XXXXXX").string();
    if (!mkdtemp(templ.data())) std::abort();
    path = templ;
    Bytes const bytes = Build(p.file);
    FILE* out = std::fopen((path / "BENCH.MDR").c_str(), "wb");
    if (out == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), out) != bytes.size()) std::abort();
    std::fclose(out);
    host = tlx::mapbuild::BundleHost(path);
    MDB_init_mdr_work_area(&wa);
    if (MDB_mdr_open(&wa, "BENCH", nullptr, host.Get()) != 0) std::abort();
    // The first search, which copies the feature table into memory.
    char name[151];
    MDB_mdr_feat_sws_type s;
    s.name = name;
    s.name_size = sizeof name;
    s.name_len = 1;
    auto const start = std::chrono::steady_clock::now();
    if (MDB_mdr_splfnd_nrst_feat(&wa, "A", &s, 1) != 0) std::abort();
    mirror_ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    mirror_mib = static_cast<double>(mdb_mdr_feat_mirror_bytes(&wa)) / (1 << 20);
    for (int i = 0; i < 1000; ++i) texts.push_back(names[next() % names.size()].substr(0, 1 + next() % 4));
  }
  ~Index_t() {
    MDB_mdr_close(&wa);
    std::filesystem::remove_all(path);
  }
  std::filesystem::path path;
  glo::SmartPtr_t<MDB_user_hndl_type_struct> host;
  MDB_mdr_work_area_type wa;
  std::vector<FeatureSpec_t> sorted;
  std::vector<std::string> names;
  std::vector<std::string> texts;
  double mirror_ms = 0, mirror_mib = 0;
};

// The index stays open for the whole process (it is never destroyed: benchmarks may run
// during static destruction); its folder is removed when the process exits.
Index_t& Index() {
  static Index_t* index = [] {
    Index_t* made = new Index_t;
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(Index().path, ignored);
    });
    return made;
  }();
  return *index;
}

bool Wanted(uint8_t group, int64_t groups) { return groups == 0 || group == 3 || group == 7; }

void FeatureFind(benchmark::State& state, std::size_t texts) {
  Index_t& x = Index();
  int64_t const groups = state.range(0);
  std::size_t k = 0;
  uint64_t total = 0;
  for (auto _ : state) {
    std::string const& text = x.texts[k++ % texts];
    char name[151];
    MDB_mdr_feat_grp_sws_type elements[2];
    elements[0].group = 3;
    elements[1].group = 7;
    MDB_mdr_feat_sws_type s;
    s.name = name;
    s.name_size = sizeof name;
    s.name_len = static_cast<uint8_t>(text.size());
    s.groups = groups ? elements : nullptr;
    s.group_count = static_cast<uint32_t>(groups);
    if (MDB_mdr_splfnd_nrst_feat(&x.wa, text.c_str(), &s, 1) != 0) std::abort();
    total += s.current;
    for (int i = 0; i < kSteps && MDB_mdr_splfnd_next_feat(&x.wa, &s) == 0; ++i) total += s.current;
  }
  benchmark::DoNotOptimize(total);
  state.SetItemsProcessed(state.iterations() * (kSteps + 1));
  state.counters["mirror_ms"] = x.mirror_ms;
  state.counters["mirror_MiB"] = x.mirror_mib;
}
void BM_FeatureFind(benchmark::State& state) { FeatureFind(state, Index().texts.size()); }
BENCHMARK(BM_FeatureFind)->Arg(0)->Arg(2)->Unit(benchmark::kMicrosecond);

constexpr std::size_t kCachedTexts = 8;

void BM_FeatureFindCached(benchmark::State& state) { FeatureFind(state, kCachedTexts); }
BENCHMARK(BM_FeatureFindCached)->Arg(0)->Arg(2)->Unit(benchmark::kMicrosecond);

void SortedScan(benchmark::State& state, std::size_t texts) {
  Index_t& x = Index();
  int64_t const groups = state.range(0);
  std::size_t k = 0;
  uint64_t total = 0;
  for (auto _ : state) {
    std::string const& text = x.texts[k++ % texts];
    auto it = std::lower_bound(x.names.begin(), x.names.end(), text);
    auto i = static_cast<std::size_t>(it - x.names.begin());
    int found = 0;
    for (; i < x.names.size() && found <= kSteps; ++i) {
      if (!Wanted(x.sorted[i].group, groups)) continue;
      total += i;
      ++found;
    }
  }
  benchmark::DoNotOptimize(total);
  state.SetItemsProcessed(state.iterations() * (kSteps + 1));
}
void BM_SortedScan(benchmark::State& state) { SortedScan(state, Index().texts.size()); }
BENCHMARK(BM_SortedScan)->Arg(0)->Arg(2)->Unit(benchmark::kMicrosecond);

void BM_SortedScanCached(benchmark::State& state) { SortedScan(state, kCachedTexts); }
BENCHMARK(BM_SortedScanCached)->Arg(0)->Arg(2)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
