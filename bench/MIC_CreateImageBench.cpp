// Map image creation of a generated selection of 1,000 maps of one family (one product,
// plain tiles written by the test map builder) against a plain copy of the same map files'
// bytes into one file, in the same run. A second case adds the family's search index and
// traffic file and reports the time of each phase (search index, traffic, image) as
// counters.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "BASE_Utf.h"
#include "GDX_MapImagePhases.h"
#include "MIC_CreateMapImage.h"
#include "MIC_MapImgDatabase.h"
#include "THR_Cancel.h"
#include "THR_Progress.h"
#include "TLX_ImageProducts.h"
#include "TUI_MessageBox.h"

namespace mic_create_image_bench {

using Clock_t = std::chrono::steady_clock;
constexpr uint32_t kMaps = 1000;

// Both families in one set of installed products (the product directory holds one set at
// a time): the plain one, and one with a search index, sort file and traffic file.
struct Setup_t {
  Setup_t() {
    using namespace tlx::mapbuild::image;
    FamilySpec_t plain;
    ProductSpec_t product;
    for (uint32_t r = 1; r <= kMaps; ++r) product.maps.push_back({r});
    plain.products = {product};
    FamilySpec_t rich = plain;
    rich.searchIndex = true;
    rich.sortFile = true;
    rich.traffic = true;
    products = std::make_unique<ImageProducts_t>(std::vector<FamilySpec_t>{plain, rich});
    uint32_t const id = products->Families()[0].productIds[0];
    mic::AddMapsInProductToDb(products->Product(id), *selection.mDatabase);
    mic::AddMapsInProductToDb(products->Product(products->Families()[1].productIds[0]), *richSelection.mDatabase);
    for (auto const& [key, map] : products->Maps()) {
      if (key.first != id) continue;
      for (tlx::mapbuild::ImageFile_t const& file : map.files) {
        sources.push_back((products->Folder() / std::to_string(id >> 16) / "p1" /
                           tlx::mapbuild::ImageName(map.regionId) / file.name)
                              .string());
        bytes += file.bytes.size();
      }
    }
    image = base::string::FromUtf8((products->Folder() / "IMAGE.IMG").string());
    copy = (products->Folder() / "COPY.BIN").string();
  }
  std::unique_ptr<tlx::mapbuild::image::ImageProducts_t> products;
  mic::MapImgDatabase_t selection, richSelection;
  std::vector<std::string> sources;
  uint64_t bytes = 0;
  std::wstring image;
  std::string copy;
};

Setup_t& Setup() {
  static Setup_t setup;
  return setup;
}

class Box_t : public tui::MessageBoxIntf_t {
 public:
  // A message means the run failed: say which and stop.
  int Ask(std::wstring const& text, unsigned int) override {
    std::fprintf(stderr, "%s\n", base::string::ToUtf8(text).c_str());
    std::abort();
  }
};

// The start of each phase.
class Phases_t : public mic::MapImagePhaseChangeIntf_t {
 public:
  void BuildingMdr() override { mdr = Clock_t::now(); }
  void BuildingTrf() override { trf = Clock_t::now(); }
  void BuildingImg() override { img = Clock_t::now(); }
  Clock_t::time_point mdr, trf, img;
};

double Ms(Clock_t::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

void Create(Setup_t& setup, mic::MapImgDatabase_t const& selection, Phases_t& phases) {
  { std::ofstream create(base::string::ToUtf8(setup.image), std::ios::binary | std::ios::trunc); }
  Box_t box;
  thr::Progress_t progress;
  thr::CancelRequestedFunctor_t const cancel;
  mic::CreateMapImage(box, progress, cancel, phases, setup.image, *selection.mDatabase, L"Bench", {}, {}, true,
                      false, false);
}

void BM_CreateImage(benchmark::State& state) {
  Setup_t& setup = Setup();
  for (auto _ : state) {
    Phases_t phases;
    Create(setup, setup.selection, phases);
  }
  state.counters["maps"] = kMaps;
  state.counters["MB"] = static_cast<double>(setup.bytes) / 1e6;
}

void BM_CopyMapFiles(benchmark::State& state) {
  Setup_t& setup = Setup();
  std::vector<char> buffer;
  for (auto _ : state) {
    std::ofstream out(setup.copy, std::ios::binary | std::ios::trunc);
    for (std::string const& source : setup.sources) {
      std::ifstream in(source, std::ios::binary);
      buffer.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
      out.write(buffer.data(), static_cast<std::streamsize>(buffer.size()));
    }
  }
  state.counters["MB"] = static_cast<double>(setup.bytes) / 1e6;
}

void BM_CreateImageWithFamilyFiles(benchmark::State& state) {
  Setup_t& setup = Setup();
  double mdr = 0, trf = 0, img = 0;
  for (auto _ : state) {
    Phases_t phases;
    Create(setup, setup.richSelection, phases);
    Clock_t::time_point const end = Clock_t::now();
    mdr += Ms(phases.trf - phases.mdr);
    trf += Ms(phases.img - phases.trf);
    img += Ms(end - phases.img);
  }
  auto const n = static_cast<double>(state.iterations());
  state.counters["mdr_ms"] = mdr / n;
  state.counters["trf_ms"] = trf / n;
  state.counters["img_ms"] = img / n;
}

}  // namespace mic_create_image_bench

BENCHMARK(mic_create_image_bench::BM_CreateImage)->Unit(benchmark::kMillisecond);
BENCHMARK(mic_create_image_bench::BM_CopyMapFiles)->Unit(benchmark::kMillisecond);
BENCHMARK(mic_create_image_bench::BM_CreateImageWithFamilyFiles)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
