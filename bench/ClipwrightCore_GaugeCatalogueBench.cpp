// The gauge catalogue's launch generation over the built-in gauges and 200 custom gauge
// files, beside a reference that loads the same files and draws and writes the same
// thumbnails without the catalogue's bookkeeping (no items, names, categories or lookups),
// and the panel's later call, which must find the catalogue ready.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "BENCH_Sandbox.h"
#include "BASE_Utf.h"
#include "CG_Context.h"
#include "CG_Image.h"
#include "CG_ImageCodec.h"
#include "CW_GaugeManager.h"
#include "CW_GaugeManagerFixtures.h"
#include "CW_OverlayItems.h"
#include "FND_AtomicFile.h"
#include "GRAPHICS_Factory.h"
#include "GRAPHICS_Renderer.h"
#include "HUD_GraphicsFactory.h"
#include "HUD_GroupComponent.h"
#include "HUD_Widget.h"
#include "HUD_WidgetFolders.h"
#include "MEASUREMENT_Units.h"
#include "OLY_DefaultValueDataMap.h"
#include "WIN_FileOps.h"
#include "WIN_Guid.h"

namespace clipwrightcore_gaugecataloguebench {

namespace fs = std::filesystem;
namespace fx = cw::test::gauge_fixtures;
constexpr int kCustomGauges = 200;

// The private folder, with the data and settings folders pointed into it before main.
const bench::Sandbox_t gSandbox("gauges", bench::kSandboxPrivateHome,
                                    std::string(TLX_SOURCE_DIR) + "/resources");

void Prepare() {
  static const bool prepared = [] {
    hud::InitializeGraphicsFactory(std::make_shared<graphics::Factory_t>());
    fx::ResetUserFolders();
    fx::WriteManyGauges(kCustomGauges);
    // The demonstration data is read once per run in both ways.
    GaugeManager::demoTrackPolyline();
    GaugeManager::demoGraphFactories();
    return true;
  }();
  (void)prepared;
}

// One thumbnail as the catalogue draws it: the same box, sample values, track, graph data
// and PNG file.
bool DrawThumbnail(const hud::Widget_t& gauge, const hud::WidgetType_t& type, const std::wstring& folder) {
  std::unique_ptr<hud::Widget_t> drawing = gauge.CloneWidget();
  drawing->Track(GaugeManager::demoTrackPolyline());
  const measurement::UnitsIntf_t& units = measurement::Units();
  if (type.HasValueDataType()) drawing->ValueDataType(type.ValueDataType());
  const auto& factories = GaugeManager::demoGraphFactories();
  if (!factories.empty()) {
    drawing->CacheGraphDataRenderings(factories, units);
    drawing->GraphData(factories.front(), units);
  }
  const base::graphics::Rect_t frame = drawing->Frame();
  const int size = drawing->WidgetSize();
  const double boxW = size == 1 ? 152 : size == 2 ? 226 : 140;
  const double boxH = size == 1 ? 152 : size == 2 ? 226 : 68;
  const double scale = std::min(boxW / frame.width, boxH / frame.height);
  const int width = static_cast<int>(std::lround(frame.width * scale));
  const int height = static_cast<int>(std::lround(frame.height * scale));
  if (width <= 0 || height <= 0) return false;
  cg::Image_t image(width, height);
  {
    const hud::ValueDataMap_t& samples = oly::DefaultValueDataMap(units);
    drawing->Group().ValueDataMap(samples);
    if (type.HasValueDataType()) {
      const auto found = samples.find(type.ValueDataType());
      if (found != samples.end()) drawing->ValueData(found->second, samples);
    }
    cg::Context_t context(image);
    graphics::Renderer_t renderer(&context, base::graphics::Size_t(width, height));
    const base::graphics::Rect_t rect(0, 0, width, height);
    if (type.HasNonValueDataType() && type.NonValueDataType() == hud::NonDataWidgetType_t::logo) {
      drawing->DrawHighlighted(renderer, rect, base::graphics::Color_t(240, 240, 255, 25));
    } else {
      drawing->Draw(renderer, rect);
    }
  }
  const std::vector<uint8_t> png = cg::EncodePNG(image);
  const std::wstring path = folder + base::string::FromUtf8(win::CreateGUID());
  return fnd::WriteFileAtomically(base::string::ToUtf8(path),
                                  std::string_view(reinterpret_cast<const char*>(png.data()), png.size()));
}

// The reference: every gauge file of the three folders loaded, and one thumbnail per listed
// type drawn and written, with nothing kept.
int ReferenceRun() {
  const std::wstring folder = GaugeManager::tempGaugeThumbFolderPath();
  win::RemoveFolderAndContents(folder);
  win::CreateDirectoryEx(folder);
  int written = 0;
  for (const std::wstring& root : hud::DefaultWidgetSearchPaths()) {
    for (const std::wstring& path : win::RecursiveFindFile(root, glo::Optional_t<std::wstring>(L".cwg"), 5,
                                                           win::SystemFolderNameIgnores())) {
      std::unique_ptr<hud::Widget_t> gauge = hud::MakeWidget(path);
      if (!gauge || gauge->Unlisted()) continue;
      for (const hud::WidgetType_t& type : gauge->SupportedTypes()) {
        if (type.HasValueDataType() && type.ValueDataType() == hud::ValueDataType_t::generic) break;
        written += DrawThumbnail(*gauge, type, folder) ? 1 : 0;
      }
    }
  }
  return written;
}

size_t ItemCount(const GaugeManager& manager) {
  size_t count = 0;
  for (const auto& [key, items] : manager.catalogue()) count += items.size();
  return count;
}

void BM_LaunchGeneration(benchmark::State& state) {
  Prepare();
  size_t items = 0;
  for (auto _ : state) {
    GaugeManager manager;
    manager.generateGauges();
    items = ItemCount(manager);
    benchmark::DoNotOptimize(items);
  }
  state.counters["thumbnails"] = static_cast<double>(items);
}
BENCHMARK(BM_LaunchGeneration)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Reference(benchmark::State& state) {
  Prepare();
  int written = 0;
  for (auto _ : state) {
    written = ReferenceRun();
    benchmark::DoNotOptimize(written);
  }
  state.counters["thumbnails"] = written;
}
BENCHMARK(BM_Reference)->Unit(benchmark::kMillisecond)->Iterations(3);

// The panel's call when the gauges tab is first shown after the launch generation.
void BM_ShowAfterLaunch(benchmark::State& state) {
  Prepare();
  GaugeManager manager;
  manager.generateGauges();
  for (auto _ : state) {
    manager.generateGauges();
    auto items = manager.gaugesForWidgetType(hud::WidgetType_t(hud::ValueDataType_t::speed));
    GaugeManager::prepareGaugesForDisplay(items);
    benchmark::DoNotOptimize(items);
  }
}
BENCHMARK(BM_ShowAfterLaunch)->Unit(benchmark::kMicrosecond);

}  // namespace clipwrightcore_gaugecataloguebench

BENCHMARK_MAIN();
