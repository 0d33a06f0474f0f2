// One gauge component per video frame through the component base's drawing pipeline, into
// a 1920x1080 target: a 300x12 needle turned by its value and faded by the movie time
// (a rotate and a movie-time opacity manipulation); the same with a rotation of 0 degrees,
// which runs the whole pipeline but fills an upright rectangle; and, as the reference, the
// same fill drawn without manipulations.
#include <benchmark/benchmark.h>

#include <json/reader.h>
#include <json/value.h>

#include <sstream>

#include "CG_Context.h"
#include "CG_Image.h"
#include "GRAPHICS_Factory.h"
#include "GRAPHICS_Renderer.h"
#include "HUD_Component.h"
#include "HUD_DrawingModifiers.h"
#include "HUD_GraphicsFactory.h"
#include "HUD_MovieTimeOpacityManipulation.h"
#include "HUD_TransformManipulation.h"

namespace hud_componentdraw_bench {

using base::graphics::Color_t;
using base::graphics::Rect_t;

// A kind that fills its rectangle with its colour, faded by its modifiers.
class Needle_t : public hud::Component_t {
 public:
  explicit Needle_t(const Rect_t& frame) : Component_t(frame) {}
  std::unique_ptr<Component_t> CloneComponent() const override { return std::make_unique<Needle_t>(*this); }
  void Draw(graphics::RenderIntf_t& renderer, const Rect_t& rect) const override {
    auto state = renderer.CreateSmartState();
    ManipulateAndRender(renderer, rect);
  }
  void UnloadDrawCaches() const override {}
  void Update() override {}
  void Render(graphics::RenderIntf_t& renderer, const Rect_t& rect) const override {
    renderer.SetFillColor(mModifiers->ModifyColor(Color()));
    renderer.FillRect(rect);
  }
  std::shared_ptr<hud::DrawingModifiersIntf_t> DrawingModifiers() const override { return mModifiers; }

 private:
  std::shared_ptr<hud::DrawingModifiers_t> mModifiers = std::make_shared<hud::DrawingModifiers_t>();
};

struct Target_t {
  cg::Image_t image{1920, 1080};
  cg::Context_t context{image};
  graphics::Renderer_t renderer{&context, base::graphics::Size_t(1920, 1080)};
};

const Rect_t kFrame(960, 534, 300, 12);

std::unique_ptr<Needle_t> MakeNeedle(bool manipulated, int maxAngle) {
  auto needle = std::make_unique<Needle_t>(kFrame);
  needle->ValueDataType(hud::ValueDataType_t::speed);
  needle->Color(Color_t(230, 15, 60, 255));
  if (manipulated) {
    Json::Value json;
    Json::Reader().parse(R"({"type": "dynamicRotate", "pivotPointX": 960, "pivotPointY": 540})", json);
    json["minAngle"] = -maxAngle;
    json["maxAngle"] = maxAngle;
    std::wstringstream errors;
    needle->Manipulations({std::make_shared<hud::TransformManipulation_t>(json, errors),
                           std::make_shared<hud::MovieTimeOpacityManipulation_t>(
                               hud::MovieTimeOpacityManipulation_t::DisplayTimes_t{{0, 1e6, 1}})});
  }
  return needle;
}

void Draw(benchmark::State& state, bool manipulated, int maxAngle) {
  hud::InitializeGraphicsFactory(std::make_shared<graphics::Factory_t>());
  Target_t target;
  const auto needle = MakeNeedle(manipulated, maxAngle);
  hud::ValueDataMap_t values;
  hud::ValueData_t& speed = values[hud::ValueDataType_t::speed];
  speed.maximum = 200;
  speed.unit = L"km/h";
  speed.label = L"Speed";
  int frame = 0;
  for (auto _ : state) {
    speed.Value(frame % 200);
    values[hud::ValueDataType_t::movieTime].Value(frame / 30.0);
    needle->ValueDataMap(values);
    needle->Draw(target.renderer, needle->Frame());
    ++frame;
  }
  hud::DestroyGraphicsFactory();
}

void Manipulated(benchmark::State& state) { Draw(state, true, 120); }
void ManipulatedUpright(benchmark::State& state) { Draw(state, true, 0); }
void Plain(benchmark::State& state) { Draw(state, false, 0); }
BENCHMARK(Manipulated)->Unit(benchmark::kMicrosecond);
BENCHMARK(ManipulatedUpright)->Unit(benchmark::kMicrosecond);
BENCHMARK(Plain)->Unit(benchmark::kMicrosecond);

}  // namespace hud_componentdraw_bench
