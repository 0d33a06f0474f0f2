// One video frame of a template of eight gauges drawn into a 1920x1080 premultiplied ARGB32
// bitmap: four text gauges (a caption and a value with its unit) and four graph gauges (a
// 500-point history with its fill, a marker on the line and the value), placed at all
// edges. Each frame the bitmap is cleared, the template gets the frame's value map and is
// drawn. `NewValues`: every value and the time change each frame, so value texts are laid
// out again and graph markers move; `SameValues`: the values stay, so every label is kept;
// `NoCaches`, the reference, drops the gauges' drawing caches before every frame, so the
// graph lines are stroked again as a template without caches would.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <sstream>

#include <json/reader.h>
#include <json/value.h>

#include "CG_Context.h"
#include "CG_Image.h"
#include "GRAPHICS_Factory.h"
#include "GRAPHICS_Renderer.h"
#include "HUD_GraphicsFactory.h"
#include "HUD_TemplateSamples.h"
#include "HUD_WidgetDock.h"
#include "MEASUREMENT_Units.h"

namespace hud_templatedraw_bench {

using base::graphics::Rect_t;
using hud::RelativePosition_t;
using T = hud::ValueDataType_t;

class History_t : public hud::GraphPointsFactoryIntf_t {
 public:
  std::unique_ptr<GraphPointsFactoryIntf_t> CloneGraphPointsFactory() const override {
    return std::make_unique<History_t>();
  }
  hud::TimeGraphPoints_t TimeGraphPointsForValueType(T type) const override {
    hud::TimeGraphPoints_t points;
    for (int i = 0; i < 500; ++i) points.push_back({1000.0 + i, 100 + 50 * std::sin(i / (10.0 + static_cast<int>(type)))});
    return points;
  }
};

std::shared_ptr<hud::Widget_t> Gauge(const char* text) {
  Json::Value json;
  Json::Reader().parse(text, json);
  std::wstringstream errors;
  return std::make_shared<hud::Widget_t>(json, L"", errors);
}

std::unique_ptr<hud::WidgetDock_t> EightGauges() {
  auto dock = std::make_unique<hud::WidgetDock_t>();
  constexpr uint32_t L = RelativePosition_t::eLeft, C = RelativePosition_t::eCenterX, R = RelativePosition_t::eRight;
  constexpr uint32_t Tp = RelativePosition_t::eTop, M = RelativePosition_t::eCenterY, B = RelativePosition_t::eBottom;
  const struct {
    const char* gauge;
    T type;
    RelativePosition_t position;
  } placed[] = {
      {hud::test::cTextGauge, T::speed, {40, 40, L | Tp}},       {hud::test::cTextGauge, T::heartRate, {40, -45, L | M}},
      {hud::test::cTextGauge, T::cadence, {40, -130, L | B}},    {hud::test::cTextGauge, T::power, {-120, -130, C | B}},
      {hud::test::cGraphGauge, T::elevation, {-440, 40, R | Tp}}, {hud::test::cGraphGauge, T::speed, {-440, -75, R | M}},
      {hud::test::cGraphGauge, T::heartRate, {-440, -190, R | B}}, {hud::test::cGraphGauge, T::power, {-200, 40, C | Tp}},
  };
  for (const auto& p : placed) {
    auto gauge = Gauge(p.gauge);
    gauge->RelativePosition(p.position);
    dock->AddWidget(gauge, L"", p.type);
  }
  dock->WidgetAccentColor(base::graphics::Color_t(230, 15, 60, 255));
  const auto history = std::make_shared<History_t>();
  dock->CacheGraphDataRenderings({history}, measurement::Units());
  dock->GraphData(history, measurement::Units());
  return dock;
}

hud::ValueDataMap_t Values(int frame) {
  hud::ValueDataMap_t values;
  for (const T type : {T::speed, T::heartRate, T::cadence, T::power, T::elevation}) {
    hud::ValueData_t& value = values[type];
    value.Value(50 + (frame + static_cast<int>(type) * 7) % 50);
    value.unit = L"u";
    value.separator = L" ";
  }
  values[T::utcTime].Value(1000 + frame % 500);
  return values;
}

void Draw(benchmark::State& state, bool newValues, bool dropCaches) {
  hud::InitializeGraphicsFactory(std::make_shared<graphics::Factory_t>());
  {
    cg::Image_t image(1920, 1080);
    cg::Context_t context(image);
    graphics::Renderer_t renderer(&context, base::graphics::Size_t(1920, 1080));
    const auto dock = EightGauges();
    int frame = 0;
    for (auto _ : state) {
      if (dropCaches) dock->UnloadDrawCaches();
      dock->ValueDataMap(Values(newValues ? frame : 0));
      renderer.Clear(base::graphics::Color_t());
      dock->Draw(renderer, Rect_t(0, 0, 1920, 1080));
      ++frame;
    }
  }
  hud::DestroyGraphicsFactory();
}

void NewValues(benchmark::State& state) { Draw(state, true, false); }
void SameValues(benchmark::State& state) { Draw(state, false, false); }
void NoCaches(benchmark::State& state) { Draw(state, true, true); }
BENCHMARK(NewValues)->Unit(benchmark::kMillisecond);
BENCHMARK(SameValues)->Unit(benchmark::kMillisecond);
BENCHMARK(NoCaches)->Unit(benchmark::kMillisecond);

}  // namespace hud_templatedraw_bench
