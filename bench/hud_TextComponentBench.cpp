// One gauge number per video frame into a 1920x1080 target: a text component showing
// "value and unit" of the speed (28 points), given the frame's value map and drawn. With
// `SameValue` the value does not change, so the laid-out label is reused; with `NewValue`
// it changes every frame, so the text is laid out again. The reference, `LabelEveryFrame`,
// makes a label of the same text, font and colour through the drawing factory and draws it
// aligned, as a component without a label cache would on every frame.
#include <benchmark/benchmark.h>

#include "CG_Context.h"
#include "CG_Image.h"
#include "GRAPHICS_Factory.h"
#include "GRAPHICS_Renderer.h"
#include "GRAPHICS_RenderUtilities.h"
#include "HUD_GraphicsFactory.h"
#include "HUD_TextComponent.h"

namespace hud_textcomponent_bench {

using base::graphics::Color_t;
using base::graphics::HorizontalAlignment_t;
using base::graphics::Point_t;
using base::graphics::Rect_t;
using base::graphics::VerticalAlignment_t;

struct Target_t {
  cg::Image_t image{1920, 1080};
  cg::Context_t context{image};
  graphics::Renderer_t renderer{&context, base::graphics::Size_t(1920, 1080)};
};

hud::ValueDataMap_t Speed(double value) {
  hud::ValueDataMap_t values;
  hud::ValueData_t& speed = values[hud::ValueDataType_t::none];
  speed.Value(value);
  speed.maximum = 200;
  speed.unit = L"km/h";
  speed.separator = L" ";
  return values;
}

void DrawComponent(benchmark::State& state, bool changing) {
  hud::InitializeGraphicsFactory(std::make_shared<graphics::Factory_t>());
  Target_t target;
  hud::TextComponent_t text(Rect_t(), hud::TextComponent_t::AutoTextType_t::valueAndUnit);
  text.Frame(Rect_t(960, 540, 0, 0));
  text.FontSize(28);
  text.Color(Color_t(255, 255, 255, 255));
  int frame = 0;
  for (auto _ : state) {
    text.ValueDataMap(Speed(changing ? 100 + frame % 50 : 123));
    text.Draw(target.renderer, text.Frame());
    ++frame;
  }
  hud::DestroyGraphicsFactory();
}

void SameValue(benchmark::State& state) { DrawComponent(state, false); }
void NewValue(benchmark::State& state) { DrawComponent(state, true); }

void LabelEveryFrame(benchmark::State& state) {
  const graphics::Factory_t factory;
  Target_t target;
  const std::unique_ptr<graphics::FontIntf_t> font = factory.CreateFont({L"Arial"}, 28);
  for (auto _ : state) {
    auto label = factory.CreateLabel(L"123 km/h", *font, Color_t(255, 255, 255, 255), {});
    base::graphics::DrawAlignedLabel(target.renderer, *label, Point_t(960, 540), HorizontalAlignment_t::center,
                                     VerticalAlignment_t::center);
  }
}

BENCHMARK(SameValue)->Unit(benchmark::kMicrosecond);
BENCHMARK(NewValue)->Unit(benchmark::kMicrosecond);
BENCHMARK(LabelEveryFrame)->Unit(benchmark::kMicrosecond);

}  // namespace hud_textcomponent_bench
