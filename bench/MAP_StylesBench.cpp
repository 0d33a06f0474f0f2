// The style lookups one drawn map frame makes: for each of 20,000 features the area brush,
// the line pen and the label font of its style, from the view's caches after warm-up.
// Reference in the same run: the same objects fetched from plain vectors by index.
// Beside it: the cost of the pen cache rebuilding its zoomed pens after a scale change.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "BENCH_Sandbox.h"
#include "GDI_Font.h"
#include "GDI_Pen.h"
#include "MAP_BrushCache.h"
#include "MAP_FontCache.h"
#include "MAP_PenCache.h"
#include "TDB_ProductDir.h"

namespace {

constexpr int kFeatures = 20000;

bench::Sandbox_t& Sandbox() {
  static bench::Sandbox_t sandbox("map-styles", 0, std::string(TLX_SOURCE_DIR) + "/resources");
  return sandbox;
}

// A feature's styles: area, line and label, spread over every table row (area 72 has none).
struct Feature_t {
  int32_t area;
  int32_t line;
  int32_t label;
};

std::vector<Feature_t> const& Features() {
  static std::vector<Feature_t> const features = [] {
    std::vector<Feature_t> list;
    uint32_t state = 12345;
    auto next = [&state] { return state = state * 1103515245u + 12345u, state >> 8; };
    for (int i = 0; i < kFeatures; ++i) {
      int32_t area = static_cast<int32_t>(next() % 91);
      if (area == 72) area = 73;
      list.push_back({area, static_cast<int32_t>(next() % 103), static_cast<int32_t>(next() % 16)});
    }
    return list;
  }();
  return features;
}

struct View_t {
  tdb::ProductSelection_t selection;
  map::Scale_t scale{826.0};
  map::BrushCache_t brushes{selection, scale};
  map::PenCache_t pens{selection, scale, false};
  map::FontCache_t fonts;
  View_t() {
    for (Feature_t const& f : Features()) {
      brushes.find(map::BrushCache_t::BrushType_t(f.area));
      pens.find(map::PenCache_t::PenType_t(f.line));
      fonts.find(map::FontCache_t::FontType_t(f.label));
    }
  }
};

void BM_CacheLookups(benchmark::State& state) {
  Sandbox();
  View_t view;
  for (auto _ : state) {
    for (Feature_t const& f : Features()) {
      benchmark::DoNotOptimize(&view.brushes.find(map::BrushCache_t::BrushType_t(f.area)));
      benchmark::DoNotOptimize(view.pens.find(map::PenCache_t::PenType_t(f.line)));
      benchmark::DoNotOptimize(view.fonts.find(map::FontCache_t::FontType_t(f.label)));
    }
  }
  state.SetItemsProcessed(state.iterations() * kFeatures);
}

void BM_VectorReference(benchmark::State& state) {
  Sandbox();
  View_t view;
  std::vector<gdi::CoreGraphicsBrush_t const*> brushes(91, nullptr);
  std::vector<gdi::CoreGraphicsPen_t const*> pens(103, nullptr);
  std::vector<gdi::Font_t const*> fonts(16, nullptr);
  for (Feature_t const& f : Features()) {
    brushes[f.area] = &view.brushes.find(map::BrushCache_t::BrushType_t(f.area));
    pens[f.line] = view.pens.find(map::PenCache_t::PenType_t(f.line));
    fonts[f.label] = view.fonts.find(map::FontCache_t::FontType_t(f.label));
  }
  for (auto _ : state) {
    for (Feature_t const& f : Features()) {
      benchmark::DoNotOptimize(brushes[f.area]);
      benchmark::DoNotOptimize(pens[f.line]);
      benchmark::DoNotOptimize(fonts[f.label]);
    }
  }
  state.SetItemsProcessed(state.iterations() * kFeatures);
}

// A scale change that moves the multiplier, then the frame's pens again.
void BM_PensAfterScaleChange(benchmark::State& state) {
  Sandbox();
  View_t view;
  bool zoomedIn = false;
  for (auto _ : state) {
    zoomedIn = !zoomedIn;
    view.scale.SetPixelScale(zoomedIn ? 100.0 : 20000.0);
    for (Feature_t const& f : Features()) benchmark::DoNotOptimize(view.pens.find(map::PenCache_t::PenType_t(f.line)));
  }
  state.SetItemsProcessed(state.iterations() * kFeatures);
}

}  // namespace

BENCHMARK(BM_CacheLookups)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_VectorReference)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PensAfterScaleChange)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
