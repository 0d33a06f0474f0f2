// Trimming an installed map family's second-layout search index over 1,000 maps (the test
// map builder's trim schema in its second-layout source form, state form) to every second
// map and then building the companion city index of the trimmed index, through the search-
// index builder of image creation, against a plain copy of the source's bytes in the same
// run; the trim alone and the size estimate of the same trim timed on their own. Once
// per run, the estimate's overshoot over the written size for 20 random subsets of both
// layouts' 1,000-map families is reported as counters (smallest, median and largest ratio).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <set>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "BASE_Utf.h"
#include "BENCH_TrimSupport.h"
#include "GLO_SmartPtr.h"
#include "MDB_MdrFile.h"
#include "MDR_Trimmer.h"
#include "MIC_IndexBuilder.h"
#include "MIC_MapImgDatabase.h"
#include "THR_Cancel.h"
#include "THR_Progress.h"
#include "TLX_ImageProducts.h"
#include "TLX_MapHost.h"
#include "TLX_SearchIndex.h"

namespace mic_mdr_trim_v2_bench {

namespace mb = tlx::mapbuild::mdr;

// An index written into a folder of its own and opened by the map engine under its name.
struct Index_t {
  Index_t(std::filesystem::path const& folder, std::string const& name, mb::Bytes const& bytes) {
    if (!std::filesystem::exists(folder / (name + ".MDR"))) {
      std::ofstream(folder / (name + ".MDR"), std::ios::binary)
          .write(reinterpret_cast<char const*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    host = tlx::mapbuild::BundleHost(folder);
    MDB_init_mdr_work_area(&wa);
    if (MDB_mdr_open(&wa, name.c_str(), nullptr, host.Get()) != 0) std::abort();
  }
  ~Index_t() { MDB_mdr_close(&wa); }
  Index_t(Index_t const&) = delete;
  Index_t& operator=(Index_t const&) = delete;
  glo::SmartPtr_t<MDB_user_hndl_type_struct> host;
  MDB_mdr_work_area_type wa;
};

std::filesystem::path MakeFolder() {
  std::string templ = (std::filesystem::temp_directory_path() / "mdr_v2_bench_XXXXXX").string();
  if (!mkdtemp(templ.data())) std::abort();
  return templ;
}

// One installed family of 1,000 maps whose search index is the trim schema in its
// second-layout source form, with a sort file; the selection of every second map. The
// companion build reads the trimmed index's street names from the maps (the trimmed index
// keeps no label area), so the maps are installed as a product.
struct Source_t {
  Source_t() {
    using namespace tlx::mapbuild::image;
    FamilySpec_t family;
    ProductSpec_t product;
    for (uint32_t r = 1; r <= 1000; ++r) product.maps.push_back({r});
    family.products = {product};
    family.searchIndex = true;
    family.secondLayout = true;
    family.sortFile = true;
    products = std::make_unique<ImageProducts_t>(std::vector<FamilySpec_t>{family});
    uint32_t const id = products->Families()[0].productIds[0];
    std::set<unsigned int> regions;
    for (uint32_t r = 1; r <= 1000; r += 2) regions.insert(r), half.push_back(70000 + r);
    mic::AddMapsInPartialProductToDb(products->Product(id), regions, *selection.mDatabase);
    folder = base::string::ToUtf8(products->Families()[0].searchIndexFolder);
    size = std::filesystem::file_size(folder / "INDEX.MDR");
    index = std::make_unique<Index_t>(folder, "INDEX", products->Families()[0].searchIndex);
  }
  std::unique_ptr<tlx::mapbuild::image::ImageProducts_t> products;
  mic::MapImgDatabase_t selection;
  std::filesystem::path folder;
  std::size_t size = 0;
  std::vector<uint32_t> half;
  std::unique_ptr<Index_t> index;
};

Source_t& Source() {
  static Source_t source;
  return source;
}

// The search-index builder of image creation over the selection: the trim to half the maps,
// the sort file's copy and the companion index of the trimmed index.
void BM_TrimHalfAndCompanion(benchmark::State& state) {
  Source_t& s = Source();
  thr::CancelRequestedFunctor_t const never;
  std::size_t trimmed = 0, companion = 0;
  for (auto _ : state) {
    thr::Progress_t progress;
    mic::IndexBuilder_t const builder(progress, never, *s.selection.mDatabase);
    if (builder.Files().size() != 3) {
      std::fprintf(stderr, "search-index builder: %zu files\n", builder.Files().size());
      std::abort();
    }
    trimmed = std::filesystem::file_size(base::string::ToUtf8(builder.Files()[0]));
    companion = std::filesystem::file_size(base::string::ToUtf8(builder.Files()[2]));
  }
  state.counters["source_bytes"] = static_cast<double>(s.size);
  state.counters["trimmed_bytes"] = static_cast<double>(trimmed);
  state.counters["md2_bytes"] = static_cast<double>(companion);
}

// The trim alone, for the companion build's share. Scratch files go beside the family's
// folder: a second index in the search folder would be a second directory of the family.
void BM_TrimHalf(benchmark::State& state) {
  Source_t& s = Source();
  std::wstring const out = base::string::FromUtf8((s.products->Folder() / "OUT.MDR").string());
  for (auto _ : state) {
    mdr::Trimmer_t trimmer(s.index->wa);
    trimmer.TrimMdr(out, s.half, nullptr, nullptr);
  }
}

void BM_EstimateHalf(benchmark::State& state) {
  Source_t& s = Source();
  uint32_t estimate = 0;
  for (auto _ : state) {
    mdr::Trimmer_t trimmer(s.index->wa);
    estimate = trimmer.EstimateSize(s.half);
    benchmark::DoNotOptimize(estimate);
  }
  state.counters["estimate_bytes"] = estimate;
}

// The reference: the source's bytes read and written whole.
void BM_CopyBytes(benchmark::State& state) {
  Source_t& s = Source();
  bench::CopyReference(state, s.folder / "INDEX.MDR", s.products->Folder() / "COPY.MDR", s.size);
}

// The estimate over the written size for 20 random subsets (up to 40 % of the maps) of a
// family's index: smallest, median and largest ratio.
void Overshoot(benchmark::State& state, char const* layout, mb::Bytes const& bytes, std::vector<uint32_t> const& ids) {
  std::filesystem::path const folder = MakeFolder();
  std::vector<double> ratios;
  {
    Index_t index(folder, "SOURCE", bytes);
    std::mt19937 rng(121);
    for (int round = 0; round < 20; ++round) {
      std::vector<uint32_t> kept;
      int const percent = std::uniform_int_distribution<int>(1, 40)(rng);
      for (uint32_t id : ids)
        if (std::uniform_int_distribution<int>(1, 100)(rng) <= percent) kept.push_back(id);
      if (kept.empty()) kept.push_back(ids[static_cast<std::size_t>(round)]);
      uint32_t estimate = 0;
      {
        mdr::Trimmer_t trimmer(index.wa);
        estimate = trimmer.EstimateSize(kept);
      }
      {
        mdr::Trimmer_t trimmer(index.wa);
        trimmer.TrimMdr(base::string::FromUtf8((folder / "OUT.MDR").string()), kept, nullptr, nullptr);
      }
      ratios.push_back(estimate / static_cast<double>(std::filesystem::file_size(folder / "OUT.MDR")));
    }
  }
  std::filesystem::remove_all(folder);
  std::sort(ratios.begin(), ratios.end());
  std::string const prefix = layout;
  state.counters[prefix + "_min"] = ratios.front();
  state.counters[prefix + "_median"] = (ratios[9] + ratios[10]) / 2;
  state.counters[prefix + "_max"] = ratios.back();
}

void BM_EstimateOvershoot(benchmark::State& state) {
  for (auto _ : state) {
    mb::Product_t const first = mb::TrimSchema(1000, 12);
    Overshoot(state, "first", mb::BuildWithRecordNumbers(first), first.mapIds);
    mb::Product_t const byState = mb::SecondLayoutSchema(1000, 12, false);
    Overshoot(state, "second_state", mb::BuildSecondLayout(byState), byState.mapIds);
    mb::Product_t const byCountry = mb::SecondLayoutSchema(1000, 12, true);
    Overshoot(state, "second_country", mb::BuildSecondLayout(byCountry), byCountry.mapIds);
  }
}

BENCHMARK(BM_TrimHalfAndCompanion)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TrimHalf)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_EstimateHalf)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CopyBytes)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_EstimateOvershoot)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace mic_mdr_trim_v2_bench

BENCHMARK_MAIN();
