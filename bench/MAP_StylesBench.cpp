// The style lookups one drawn map frame makes: for each of 20,000 features the area brush,
// the line pen and the label font of its style, from the view's caches after warm-up, and
// the symbol index of its point type and subtype. Reference in the same run: the same
// objects fetched from plain vectors by index (the symbol index from a vector by feature).
// BM_FeatureStyles makes the same lookups through the merged lookup of a feature's styles
// (one range check and one slot test for the three caches), BM_PreparedFeatureStyles through
// the lookup of features prepared once when their list is made (map::FeatureStyleKey_t: the
// slots in bytes and the symbol looked up), and BM_PrepareFeatureStyles what making those
// keys costs, once per list. Beside it: the cost of the pen cache rebuilding its zoomed pens
// after a scale change.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "BENCH_Sandbox.h"
#include "GDI_Font.h"
#include "GDI_Pen.h"
#include "MAP_BrushCache.h"
#include "MAP_FeatureStyles.h"
#include "MAP_FontCache.h"
#include "MAP_PenCache.h"
#include "MAP_Symbol.h"
#include "TDB_ProductDir.h"

namespace {

constexpr int kFeatures = 20000;

bench::Sandbox_t& Sandbox() {
  static bench::Sandbox_t sandbox("map-styles", 0, std::string(TLX_SOURCE_DIR) + "/resources");
  return sandbox;
}

// A feature's styles: area, line and label, spread over every table row (area 72 has none),
// and a point type (of the point style table's rows, or of none) with a subtype.
struct Feature_t {
  int32_t area;
  int32_t line;
  int32_t label;
  uint16_t pointType;
  uint8_t pointSubtype;
};

// Point types: of the style table's rows, and two without a row.
constexpr uint16_t kPointTypes[] = {0x0012, 0x0016, 0x001C, 0x001D, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,
                                    0x0030, 0x0040, 0x0045, 0x004A, 0x0059, 0x0064, 0x0101, 0x0102, 0x0103,
                                    0x0104, 0x0107, 0x0109, 0x0137, 0x013B, 0x0145, 0x0056, 0x1234};

std::vector<Feature_t> const& Features() {
  static std::vector<Feature_t> const features = [] {
    std::vector<Feature_t> list;
    uint32_t state = 12345;
    auto next = [&state] { return state = state * 1103515245u + 12345u, state >> 8; };
    for (int i = 0; i < kFeatures; ++i) {
      int32_t area = static_cast<int32_t>(next() % 91);
      if (area == 72) area = 73;
      int32_t const line = static_cast<int32_t>(next() % 103);
      int32_t const label = static_cast<int32_t>(next() % 16);
      uint16_t const point = kPointTypes[next() % (sizeof kPointTypes / sizeof kPointTypes[0])];
      list.push_back({area, line, label, point, static_cast<uint8_t>(next() % 32)});
    }
    return list;
  }();
  return features;
}

// Hands a value over in a register. benchmark::DoNotOptimize lets the compiler pass a value
// as its memory operand instead, and so skip loading an object that a plain vector holds
// (the reference then read no brush at all); every loop here hands its answers over alike.
template <class Value_t>
inline void StylesKeep(Value_t value) {
  asm volatile("" : : "r"(value));
}

struct View_t {
  tdb::ProductSelection_t selection;
  map::Scale_t scale{826.0};
  map::BrushCache_t brushes{selection, scale};
  map::PenCache_t pens{selection, scale, false};
  map::FontCache_t fonts;
  View_t() {
    map::InitializeSymbolTables();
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
      StylesKeep(&view.brushes.find(map::BrushCache_t::BrushType_t(f.area)));
      StylesKeep(view.pens.find(map::PenCache_t::PenType_t(f.line)));
      StylesKeep(view.fonts.find(map::FontCache_t::FontType_t(f.label)));
      StylesKeep(map::LookupDefaultSymbolImage(f.pointType, f.pointSubtype));
    }
  }
  state.SetItemsProcessed(state.iterations() * kFeatures);
}

void BM_FeatureStyles(benchmark::State& state) {
  Sandbox();
  View_t view;
  for (auto _ : state) {
    for (Feature_t const& f : Features()) {
      map::FeatureStyles_t const styles = map::FindFeatureStyles(
          view.brushes, view.pens, view.fonts, map::BrushCache_t::BrushType_t(f.area), map::PenCache_t::PenType_t(f.line),
          map::FontCache_t::FontType_t(f.label), f.pointType, f.pointSubtype);
      StylesKeep(styles.brush);
      StylesKeep(styles.pen);
      StylesKeep(styles.font);
      StylesKeep(styles.symbol);
    }
  }
  state.SetItemsProcessed(state.iterations() * kFeatures);
}

// The frame's features prepared when their list is made, as drawing keeps them.
std::vector<map::FeatureStyleKey_t> PrepareFeatures() {
  std::vector<map::FeatureStyleKey_t> keys;
  keys.reserve(Features().size());
  for (Feature_t const& f : Features()) {
    keys.emplace_back(map::BrushCache_t::BrushType_t(f.area), map::PenCache_t::PenType_t(f.line),
                      map::FontCache_t::FontType_t(f.label), f.pointType, f.pointSubtype);
  }
  return keys;
}

void BM_PreparedFeatureStyles(benchmark::State& state) {
  Sandbox();
  View_t view;
  std::vector<map::FeatureStyleKey_t> const keys = PrepareFeatures();
  for (auto _ : state) {
    for (map::FeatureStyleKey_t const& key : keys) {
      map::FeatureStyles_t const styles = map::FindFeatureStyles(view.brushes, view.pens, view.fonts, key);
      StylesKeep(styles.brush);
      StylesKeep(styles.pen);
      StylesKeep(styles.font);
      StylesKeep(styles.symbol);
    }
  }
  state.SetItemsProcessed(state.iterations() * kFeatures);
}

// Making the prepared list, once per list of features (not per frame).
void BM_PrepareFeatureStyles(benchmark::State& state) {
  Sandbox();
  View_t view;
  for (auto _ : state) {
    std::vector<map::FeatureStyleKey_t> keys = PrepareFeatures();
    StylesKeep(keys.data());
  }
  state.SetItemsProcessed(state.iterations() * kFeatures);
}

void BM_VectorReference(benchmark::State& state) {
  Sandbox();
  View_t view;
  std::vector<gdi::CoreGraphicsBrush_t const*> brushes(91, nullptr);
  std::vector<gdi::CoreGraphicsPen_t const*> pens(103, nullptr);
  std::vector<gdi::Font_t const*> fonts(16, nullptr);
  std::vector<int> symbols;
  for (Feature_t const& f : Features()) {
    symbols.push_back(map::LookupDefaultSymbolImage(f.pointType, f.pointSubtype));
    brushes[f.area] = &view.brushes.find(map::BrushCache_t::BrushType_t(f.area));
    pens[f.line] = view.pens.find(map::PenCache_t::PenType_t(f.line));
    fonts[f.label] = view.fonts.find(map::FontCache_t::FontType_t(f.label));
  }
  for (auto _ : state) {
    std::size_t i = 0;
    for (Feature_t const& f : Features()) {
      // Each object is read out of its vector into a register, as the caches' answers are.
      StylesKeep(brushes[f.area]);
      StylesKeep(pens[f.line]);
      StylesKeep(fonts[f.label]);
      StylesKeep(symbols[i++]);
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
    for (Feature_t const& f : Features()) StylesKeep(view.pens.find(map::PenCache_t::PenType_t(f.line)));
  }
  state.SetItemsProcessed(state.iterations() * kFeatures);
}

}  // namespace

BENCHMARK(BM_CacheLookups)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FeatureStyles)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PreparedFeatureStyles)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_VectorReference)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PrepareFeatureStyles)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PensAfterScaleChange)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
