// One exported frame of the built-in default template at 1920x1080: the five gauges a new
// project starts with (a distance panel, the track map, the speed dial with its needle and
// scale arc, the heart-rate zone bar and the elevation profile), read from the resources
// as the program reads them. Each frame takes the ride's values at its moment (30 frames
// a second along a fifty-minute ride), decorates them as the frame value map does, hands
// them to the template, clears the bitmap and draws. `NoCaches`, the reference, drops the
// gauges' drawing caches before every frame (pictures loaded and tinted again, track and
// graph lines stroked again). `ViewFrame` draws the same frames at the editor's view size
// (1280x720, every picture scaled by 2/3), where the pictures come from scaled copies kept
// between frames; `ViewFrameScaledAnew`, its reference, scales every picture at every
// draw as the renderer did before it kept copies.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <sstream>

#include "CG_Context.h"
#include "CG_Image.h"
#include "BASE_GeometryConversions.h"
#include "GRAPHICS_Bitmap.h"
#include "GRAPHICS_Factory.h"
#include "GRAPHICS_Renderer.h"
#include "HUD_DemoRide.h"
#include "HUD_GraphicsFactory.h"
#include "HUD_WidgetDock.h"
#include "HUD_WidgetDockFile.h"
#include "MEASUREMENT_Units.h"
#include "OLY_ValueDataDecoration.h"

namespace oly_defaulttemplate_bench {

// Scales every picture at every draw, straight from its image.
class ScalingEveryDraw_t : public graphics::Renderer_t {
 public:
  using Renderer_t::Renderer_t;
  using Renderer_t::DrawBitmap;
  void DrawBitmap(const graphics::BitmapIntf_t& bitmap, const base::graphics::Rect_t& rect) override {
    const auto& ours = dynamic_cast<const graphics::Bitmap_t&>(bitmap);
    Context().DrawImage(*ours.Image(), base::graphics::CGRectFromRect(rect));
  }
};

enum class Kind_t { frame, noCaches, view, viewScaledAnew };

void Draw(benchmark::State& state, Kind_t kind) {
  const bool dropCaches = kind == Kind_t::noCaches;
  const bool view = kind == Kind_t::view || kind == Kind_t::viewScaledAnew;
  const int width = view ? 1280 : 1920, height = view ? 720 : 1080;
  setenv("TLX_BUNDLE_PATH", TLX_SOURCE_DIR "/resources", 0);
  hud::InitializeGraphicsFactory(std::make_shared<graphics::Factory_t>());
  {
    std::wstringstream errors;
    std::unique_ptr<hud::WidgetDock_t> dock = hud::FindAndMakeWidgetDock(hud::cDefaultTemplateFilename, errors);
    if (!dock || !errors.str().empty()) {
      state.SkipWithError("the default template does not read cleanly");
      return;
    }
    const auto ride = std::make_shared<hud::test::DemoRide_t>();
    dock->Track(ride->Track());
    dock->CacheGraphDataRenderings({ride}, measurement::Units());
    dock->GraphData(ride, measurement::Units());
    cg::Image_t image(width, height);
    cg::Context_t context(image);
    graphics::Renderer_t copying(&context, base::graphics::Size_t(width, height));
    ScalingEveryDraw_t scaling(&context, base::graphics::Size_t(width, height));
    graphics::RenderIntf_t& renderer = kind == Kind_t::viewScaledAnew ? static_cast<graphics::RenderIntf_t&>(scaling)
                                                                       : copying;
    const int frames = 50 * 60 * 30;
    int frame = 0;
    for (auto _ : state) {
      hud::ValueDataMap_t values = ride->Values(static_cast<double>(frame) / frames);
      oly::decoration::Decorate(values, measurement::Units(), false);
      frame = (frame + 1) % frames;
      if (dropCaches) dock->UnloadDrawCaches();
      dock->ValueDataMap(values);
      renderer.Clear(base::graphics::Color_t(0, 0, 0, 0));
      dock->Draw(renderer, base::graphics::Rect_t(0, 0, width, height));
      benchmark::DoNotOptimize(image.Data());
    }
    state.counters["frames_per_s"] = benchmark::Counter(state.iterations(), benchmark::Counter::kIsRate);
  }
  hud::DestroyGraphicsFactory();
}

void BM_DefaultTemplateFrame(benchmark::State& state) { Draw(state, Kind_t::frame); }
void BM_DefaultTemplateFrameNoCaches(benchmark::State& state) { Draw(state, Kind_t::noCaches); }
void BM_DefaultTemplateViewFrame(benchmark::State& state) { Draw(state, Kind_t::view); }
void BM_DefaultTemplateViewFrameScaledAnew(benchmark::State& state) { Draw(state, Kind_t::viewScaledAnew); }

BENCHMARK(BM_DefaultTemplateFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DefaultTemplateFrameNoCaches)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DefaultTemplateViewFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DefaultTemplateViewFrameScaledAnew)->Unit(benchmark::kMillisecond);

}  // namespace oly_defaulttemplate_bench
