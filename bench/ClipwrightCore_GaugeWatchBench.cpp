// One custom gauge file changed on disk in a catalogue of 300 custom gauges: the time from
// the gauge-file watcher's event to the file's new items with their thumbnails (the old
// items dropped, the new ones built, the watchers and their maps replaced), beside a
// reference in the same run that builds that one file's items alone.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <unistd.h>

#include "BENCH_Sandbox.h"
#include "BASE_Utf.h"
#include "CW_GaugeManager.h"
#include "CW_GaugeManagerFixtures.h"
#include "CW_OverlayItems.h"
#include "FND_RunLoop.h"
#include "GRAPHICS_Factory.h"
#include "HUD_GraphicsFactory.h"
#include "HUD_WidgetFolders.h"

namespace clipwrightcore_gaugewatchbench {

namespace fs = std::filesystem;
namespace fx = cw::test::gauge_fixtures;
constexpr int kCustomGauges = 300;

// The private folder, with the data and settings folders pointed into it before main.
const bench::Sandbox_t gSandbox("gauge-watch", bench::kSandboxPrivateHome,
                                    std::string(TLX_SOURCE_DIR) + "/resources");

// The catalogue of the built-in gauges and 300 custom ones, watched, made once.
GaugeManager& Manager() {
  static GaugeManager* manager = [] {
    fnd::RunLoop_t::Main();  // this thread is the main thread
    hud::InitializeGraphicsFactory(std::make_shared<graphics::Factory_t>());
    fx::ResetUserFolders();
    fx::WriteManyGauges(kCustomGauges);
    auto* made = new GaugeManager();
    made->generateGauges();
    return made;
  }();
  return *manager;
}

// The changed file: a gauge of two types (two thumbnails).
std::wstring ChangedFile() { return hud::CustomWidgetsPath() + L"set1/Gauge1.cwg"; }

void BM_WatcherEventToNewItems(benchmark::State& state) {
  GaugeManager& manager = Manager();
  const std::wstring path = ChangedFile();
  size_t made = 0;
  for (auto _ : state) {
    manager.fileModified(manager.gaugeCwgFilesWatcher(), base::string::ToUtf8(path));
    benchmark::DoNotOptimize(manager.catalogue());
  }
  for (const auto& [key, items] : manager.catalogue()) {
    for (const auto& item : items) made += item->filePath() == path ? 1 : 0;
  }
  state.counters["items"] = static_cast<double>(made);
  state.counters["watched"] = static_cast<double>(manager.cwgFilePathToGaugeItemsMap().size());
}
BENCHMARK(BM_WatcherEventToNewItems)->Unit(benchmark::kMillisecond);

void BM_Reference_BuildOneFilesItems(benchmark::State& state) {
  GaugeManager& manager = Manager();
  const std::wstring path = ChangedFile();
  size_t made = 0;
  for (auto _ : state) {
    made = manager.createGaugeItemsForCwgFile(path).size();
    state.PauseTiming();
    manager.deleteGaugeItemForPath(path);
    state.ResumeTiming();
  }
  manager.createGaugeItemsForCwgFile(path);
  state.counters["items"] = static_cast<double>(made);
}
BENCHMARK(BM_Reference_BuildOneFilesItems)->Unit(benchmark::kMillisecond);

}  // namespace clipwrightcore_gaugewatchbench

BENCHMARK_MAIN();
