// Component objects of a gauge file from outside: every object and array element of the
// document is read as a manipulation, as a component (the base's keys) and through the
// component factory (text, image, group, track line and graph line components). Nothing may throw; what is written
// of a manipulation or a component reads back without a line and writes the same again;
// manipulations and components drawn with any value, and graphs given points, stay inside
// the drawing layer's checks.
#include <json/reader.h>
#include <json/value.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>

#include "GRAPHICS_Factory.h"
#include "GRAPHICS_RenderIntf.h"
#include "HUD_Component.h"
#include "HUD_ComponentFactory.h"
#include "HUD_GraphComponent.h"
#include "HUD_GraphicsFactory.h"
#include "HUD_GroupComponent.h"
#include "HUD_ImageComponent.h"
#include "HUD_Manipulation.h"
#include "HUD_TrackLineComponent.h"
#include "MEASUREMENT_UnitConverter.h"
#include "MEASUREMENT_Units.h"
#include "TLX_FuzzSupport.h"

namespace hud_component_json_fuzz {

using base::graphics::Rect_t;

// The component base alone: a kind that fills its rectangle.
class Plain_t : public hud::Component_t {
 public:
  Plain_t(const Json::Value& json, std::wostream& errors) : Component_t(json, errors) {}
  std::unique_ptr<Component_t> CloneComponent() const override { return std::make_unique<Plain_t>(*this); }
  void Draw(graphics::RenderIntf_t& renderer, const Rect_t& rect) const override {
    auto state = renderer.CreateSmartState();
    ManipulateAndRender(renderer, rect);
  }
  void UnloadDrawCaches() const override {}
  void Update() override {}
  void Render(graphics::RenderIntf_t& renderer, const Rect_t& rect) const override {
    renderer.SetFillColor(Color());
    renderer.FillRect(rect);
  }
};

// A value for the manipulations taken from the document's own numbers.
hud::ValueDataMap_t Values(const Json::Value& value) {
  hud::ValueDataMap_t values;
  hud::ValueData_t& own = values[hud::ValueDataType_t::generic];
  own.Value(value.isNumeric() ? value.asDouble() : 3.0, 45.0);
  own.maximum = 10;
  values[hud::ValueDataType_t::movieTime].Value(1.5);
  values[hud::ValueDataType_t::utcTime].Value(value.isNumeric() ? value.asDouble() : 4.0);
  values[hud::ValueDataType_t::positionLat].Value(value.isNumeric() ? value.asDouble() : 5.0);
  values[hud::ValueDataType_t::positionLon].Value(value.isNumeric() ? -value.asDouble() : 6.0);
  return values;
}

// Graph points of every kind from the document's own number: a repeated time, a fall and
// a rise.
class Points_t : public hud::GraphPointsFactoryIntf_t {
 public:
  explicit Points_t(double v) : mV(v) {}
  std::unique_ptr<GraphPointsFactoryIntf_t> CloneGraphPointsFactory() const override {
    return std::make_unique<Points_t>(mV);
  }
  hud::TimeGraphPoints_t TimeGraphPointsForValueType(hud::ValueDataType_t) const override {
    return {{0, mV}, {0, -mV}, {5, 2 * mV}, {9, 1}};
  }

 private:
  double mV;
};

// Every quantity shown in a unit of three to the base unit.
class Units_t : public measurement::UnitsIntf_t {
 public:
  Units_t() {
    measurement::UnitConverter_t::Scale_t scale;
    scale.majorPerBase = 3;
    mConverter = std::make_unique<measurement::UnitConverter_t>(L"x", L"y", scale);
  }
  const measurement::UnitConverter_t* SpeedConverter() const override { return mConverter.get(); }
  const measurement::UnitConverter_t* PaceConverter() const override { return mConverter.get(); }
  const measurement::UnitConverter_t* ElevationConverter() const override { return mConverter.get(); }
  const measurement::UnitConverter_t* GradeConverter() const override { return mConverter.get(); }
  const measurement::UnitConverter_t* TemperatureConverter() const override { return mConverter.get(); }
  const measurement::UnitConverter_t* DistanceConverter() const override { return mConverter.get(); }

 private:
  std::unique_ptr<measurement::UnitConverter_t> mConverter;
};

void DrawSmall(const hud::Component_t& component) {
  auto bitmap = hud::GraphicsFactory().CreateBitmap(8, 8);
  auto render = bitmap->RenderLock();
  component.Draw(render->Renderer(), Rect_t(0, 0, 8, 8));
}

void ReadAsManipulation(const Json::Value& value) {
  std::wstringstream errors;
  std::unique_ptr<hud::Manipulation_t> made = hud::MakeManipulation(value, errors);
  if (!made) return;
  const Json::Value written = *made->JsonRepresentation();
  std::wstringstream again;
  std::unique_ptr<hud::Manipulation_t> reread = hud::MakeManipulation(written, again);
  tlx::fuzz::Check(reread != nullptr, "a written manipulation is made again");
  tlx::fuzz::Check(again.str().empty(), "a written manipulation reads back without a line");
  tlx::fuzz::Check(*reread->JsonRepresentation() == written, "a manipulation writes what it read back");
  made->UpdateForFramePositionChange(3, -4);
}

void ReadAsComponent(const Json::Value& value) {
  std::wstringstream errors;
  Plain_t component(value, errors);
  const Json::Value written = *component.JsonRepresentation();
  std::wstringstream again;
  const Plain_t reread(written, again);
  tlx::fuzz::Check(again.str().empty(), "a written component reads back without a line");
  tlx::fuzz::Check(*reread.JsonRepresentation() == written, "a component writes what it read back");
  component.ValueDataMap(Values(value));
  DrawSmall(component);
  component.Frame(Rect_t(1, 1, 4, 4));
  DrawSmall(component);
}

// The line of a graph is kept in a bitmap of the graph's frame: frames beyond what a gauge
// is drawn at are left undrawn here.
bool SmallFrames(hud::Component_t& component) {
  bool small = true;
  component.ExecuteOnAllComponents([&small](hud::Component_t& part) {
    const Rect_t frame = part.Frame();
    if (!(frame.width <= 512 && frame.height <= 512)) small = false;
    return true;
  });
  return small;
}

void ReadThroughTheFactory(const Json::Value& value) {
  std::wstringstream errors;
  std::unique_ptr<hud::Component_t> made = hud::MakeComponent(value, L"/nonexistent", errors);
  if (!made) return;
  const Json::Value written = *made->JsonRepresentation();
  std::wstringstream again;
  const std::unique_ptr<hud::Component_t> reread = hud::MakeComponent(written, L"/nonexistent", again);
  tlx::fuzz::Check(reread != nullptr, "a written component of a kind is made again");
  // Images name files that do not exist here, and a group written without children says it
  // misses them: both report a line on reading back, also as a graph's markers
  // or a track line's knobs.
  bool reportsOnReread = false;
  made->ExecuteOnAllComponents([&reportsOnReread](hud::Component_t& part) {
    reportsOnReread = reportsOnReread || dynamic_cast<hud::ImageComponent_t*>(&part) != nullptr ||
                      dynamic_cast<hud::GroupComponent_t*>(&part) != nullptr;
    return true;
  });
  tlx::fuzz::Check(reportsOnReread || again.str().empty(), "a written component of a kind reads back without a line");
  tlx::fuzz::Check(*reread->JsonRepresentation() == written, "a component of a kind writes what it read back");
  if (!SmallFrames(*made)) return;
  const double number = value.isNumeric() ? value.asDouble() : 2.0;
  if (auto* graph = dynamic_cast<hud::GraphComponent_t*>(made.get())) {
    static const Units_t units;
    graph->DefaultGraphValueDataType(hud::ValueDataType_t::elevation);
    graph->GraphData(std::make_shared<Points_t>(number), units);
  }
  if (auto* line = dynamic_cast<hud::TrackLineComponent_t*>(made.get())) {
    // A track from the document's number: a square and a second piece across the
    // 180-degree meridian, then the knob by distance.
    const auto n = static_cast<int32_t>(std::fmod(std::fabs(number), 1e9)) + 1;
    line->Track({base::location::Polyline_t{{0, 0}, {n, 0}, {n, n}, {0, n}},
                 base::location::Polyline_t{{-n, 2147483647}, {n, -2147483647 - 1}}});
    line->TrackKnobDistancePercentage(number);
  }
  made->ValueDataMap(Values(value));
  DrawSmall(*made);
  const std::unique_ptr<hud::Component_t> copy = made->CloneComponent();
  DrawSmall(*copy);
  made->HitTest(base::graphics::Point_t(1, 1));
  made->SelectionFrame();
}

void Visit(const Json::Value& value, int depth) {
  if (depth > 64) return;
  if (value.isObject()) {
    for (const std::string& name : value.getMemberNames()) Visit(value[name], depth + 1);
  } else if (value.isArray()) {
    for (const Json::Value& element : value) Visit(element, depth + 1);
  }
  ReadAsManipulation(value);
  ReadAsComponent(value);
  ReadThroughTheFactory(value);
}

}  // namespace hud_component_json_fuzz

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  static const bool installed = [] {
    hud::InitializeGraphicsFactory(std::make_shared<graphics::Factory_t>());
    return true;
  }();
  (void)installed;
  Json::CharReaderBuilder builder;
  builder["allowComments"] = true;
  std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  Json::Value document;
  std::string messages;
  const char* text = reinterpret_cast<const char*>(data);
  if (!reader->parse(text, text + size, &document, &messages)) return 0;
  hud_component_json_fuzz::Visit(document, 0);
  return 0;
}
