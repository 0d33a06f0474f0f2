// One step of the gauge designer's value slider as the live preview runs it: the whole
// value map recomputed from the simulator's numbers, a new graph points factory, the
// values handed to the gauge or template, then one paint of a 1280 x 800 preview (the
// bitmap cleared and the preview drawn into it as the paint event does). Two views: the
// default template "_Default_1_r.cwt" scaled to fit, and the built-in elevation graph
// gauge at its own size with the elevation kind chosen (so every step hands it a new
// graph). `PlainDraw`, the reference, paints the same view with its values already set.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "CG_Context.h"
#include "CG_Image.h"
#include "DW_AppUtilities.h"
#include "DW_DemoValues.h"
#include "DW_PreviewDrawing.h"
#include "GRAPHICS_Factory.h"
#include "HUD_GraphicsFactory.h"
#include "HUD_View.h"
#include "MEASUREMENT_Units.h"

namespace dialwright_preview_bench {

enum class View_t { defaultTemplate, elevationGauge };

void Run(benchmark::State& state, View_t which, bool step) {
  setenv("TLX_BUNDLE_PATH", TLX_SOURCE_DIR "/resources", 0);
  hud::InitializeGraphicsFactory(std::make_shared<graphics::Factory_t>());
  {
    const bool isTemplate = which == View_t::defaultTemplate;
    const std::string path = std::string(TLX_SOURCE_DIR "/resources/") +
                             (isTemplate ? "Templates/_Default_1_r.cwt" : "Widgets/ElevationGraph.cwg");
    std::string error;
    const std::unique_ptr<hud::View_t> view = app::OlyViewFromFile(path, error);
    if (!view || !error.empty()) {
      state.SkipWithError("the view does not open cleanly");
      return;
    }
    const base::graphics::Size_t bounds(1280, 800);
    cg::Image_t bitmap(1280, 800);
    const int elevation = 20;
    app::SimulatorInput_t input{0, 100, 50, isTemplate ? 0 : elevation};
    app::UpdateDemoValues(view.get(), input, measurement::Units());
    for (auto _ : state) {
      if (step) {
        input.value = input.value >= 100 ? 0 : input.value + 1;
        app::UpdateDemoValues(view.get(), input, measurement::Units());
      }
      std::memset(bitmap.Data(), 0, static_cast<size_t>(bitmap.Stride()) * static_cast<size_t>(bitmap.Height()));
      cg::Context_t context(bitmap);
      benchmark::DoNotOptimize(app::DrawPreview(context, *view, nullptr, isTemplate, bounds));
    }
  }
  hud::DestroyGraphicsFactory();
}

void BM_SliderStep_DefaultTemplate(benchmark::State& state) { Run(state, View_t::defaultTemplate, true); }
void BM_PlainDraw_DefaultTemplate(benchmark::State& state) { Run(state, View_t::defaultTemplate, false); }
void BM_SliderStep_ElevationGauge(benchmark::State& state) { Run(state, View_t::elevationGauge, true); }
void BM_PlainDraw_ElevationGauge(benchmark::State& state) { Run(state, View_t::elevationGauge, false); }

BENCHMARK(BM_SliderStep_DefaultTemplate)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainDraw_DefaultTemplate)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SliderStep_ElevationGauge)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainDraw_ElevationGauge)->Unit(benchmark::kMillisecond);

}  // namespace dialwright_preview_bench

BENCHMARK_MAIN();
