// The overlay-only frames of the built-in default template at 1920x1080: the five gauges a
// new project starts with, each frame with the ride's decorated values at its moment (the
// fifty-minute ride of the gauge tests spread over the export), cleared, drawn and written
// as a PNG file into a temporary folder. One export of 60 frames (2 s at 30 fps) per
// iteration, with 1, 2, 4 and the automatic number of drawing threads. The reference,
// measured in the same run, is the export's frame loop without drawing: the same cleared
// 1920x1080 bitmap written as a PNG file per frame, on one thread.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>

#include "BASE_Utf.h"
#include "GRAPHICS_Factory.h"
#include "HUD_DemoRide.h"
#include "HUD_GraphicsFactory.h"
#include "HUD_OverlaySequence.h"
#include "HUD_WidgetDock.h"
#include "HUD_WidgetDockFile.h"
#include "MEASUREMENT_Units.h"
#include "OLY_ValueDataDecoration.h"

namespace oly_overlaysequence_bench {

constexpr double cWidth = 1920;
constexpr double cHeight = 1080;
constexpr double cFrameRate = 30;
constexpr double cDuration = 2.0;
constexpr int cFrames = 60;

// A fresh folder under $TMPDIR (else /tmp), removed with its content.
class Folder_t {
 public:
  Folder_t() {
    const char* tmp = getenv("TMPDIR");
    std::string pattern = std::string(tmp != nullptr ? tmp : "/tmp") + "/overlay_bench_XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("no temporary folder");
    mPath = pattern;
  }
  ~Folder_t() {
    std::error_code ignored;
    std::filesystem::remove_all(mPath, ignored);
  }
  std::wstring Wide() const { return base::string::FromUtf8(mPath); }

 private:
  std::string mPath;
};

class Settings_t : public hud::OverlayExportSettingsIntf_t {
 public:
  explicit Settings_t(std::wstring directory) : mDirectory(std::move(directory)) {}
  std::wstring GetDirectory() const override { return mDirectory; }
  double GetDuration() const override { return cDuration; }
  double GetFrameRate() const override { return cFrameRate; }
  base::graphics::Size_t GetResolution() const override { return base::graphics::Size_t(cWidth, cHeight); }

 private:
  std::wstring mDirectory;
};

class DataSource_t : public hud::OverlayExportDataSourceIntf_t {
 public:
  DataSource_t() {
    std::wstringstream errors;
    mGauges = hud::FindAndMakeWidgetDock(hud::cDefaultTemplateFilename, errors);
    if (mGauges) mGauges->Track(mRide->Track());
  }
  bool Ready() const { return mGauges != nullptr; }
  std::unique_ptr<hud::WidgetDock_t> GetGaugesDock() override { return std::make_unique<hud::WidgetDock_t>(*mGauges); }
  std::unique_ptr<hud::WidgetDock_t> GetTitlesDock() override { return nullptr; }
  bool ShowGaugesAtTime(double) override { return true; }
  hud::ValueDataMap_t GetValueDataMapAtTime(double seconds) override {
    hud::ValueDataMap_t values = mRide->Values(seconds / cDuration);
    oly::decoration::Decorate(values, measurement::Units(), false);
    values[hud::ValueDataType_t::movieTime].Value(seconds);
    return values;
  }
  std::shared_ptr<hud::GraphPointsFactoryIntf_t> GetGraphFactoryAtTime(double) override { return mRide; }

 private:
  std::shared_ptr<hud::test::DemoRide_t> mRide = std::make_shared<hud::test::DemoRide_t>();
  std::unique_ptr<hud::WidgetDock_t> mGauges;
};

void BM_ClearedBitmapAsPNG(benchmark::State& state) {
  const graphics::Factory_t factory;
  Folder_t folder;
  const std::wstring directory = folder.Wide();
  auto bitmap = factory.CreateBitmap(cWidth, cHeight);
  uint64_t number = 0;
  for (auto _ : state) {
    {
      auto lock = bitmap->RenderLock();
      lock->Renderer().Clear(base::graphics::Color_t(0, 0, 0, 0));
    }
    factory.CreateWriter()->WritePNG(*bitmap, hud::OverlayFramePath(directory, ++number % cFrames + 1));
  }
  state.counters["frames_per_s"] = benchmark::Counter(state.iterations(), benchmark::Counter::kIsRate);
}

void BM_OverlaySequence(benchmark::State& state) {
  setenv("TLX_BUNDLE_PATH", TLX_SOURCE_DIR "/resources", 0);
  hud::InitializeGraphicsFactory(std::make_shared<graphics::Factory_t>());
  {
    DataSource_t source;
    if (!source.Ready()) {
      state.SkipWithError("the default template does not read cleanly");
      return;
    }
    Folder_t folder;
    const Settings_t settings(folder.Wide());
    const graphics::Factory_t factory;
    const std::atomic<bool> cancel{false};
    int frames = 0;
    for (auto _ : state) {
      hud::OverlaySequence_t sequence(settings, source);
      sequence.DrawingThreads(static_cast<unsigned>(state.range(0)));
      sequence.Export(factory, cancel, [&frames](double) { ++frames; });
    }
    if (frames != cFrames * static_cast<int>(state.iterations())) state.SkipWithError("frames missing");
    state.counters["frames_per_s"] = benchmark::Counter(frames, benchmark::Counter::kIsRate);
  }
  hud::DestroyGraphicsFactory();
}

BENCHMARK(BM_ClearedBitmapAsPNG)->Unit(benchmark::kMillisecond)->UseRealTime();
// 0: the automatic number of threads.
BENCHMARK(BM_OverlaySequence)->Arg(1)->Arg(2)->Arg(4)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace oly_overlaysequence_bench
