// Component objects of a gauge file from outside: every object and array element of the
// document is read as a manipulation, as a component (the base's keys) and through the
// component factory. Nothing may throw; what is written of a manipulation or a component
// reads back without a line and writes the same again; manipulations and components drawn
// with any value stay inside the drawing layer's checks.
#include <json/reader.h>
#include <json/value.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>

#include "GRAPHICS_Factory.h"
#include "GRAPHICS_RenderIntf.h"
#include "HUD_Component.h"
#include "HUD_ComponentFactory.h"
#include "HUD_GraphicsFactory.h"
#include "HUD_Manipulation.h"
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
  return values;
}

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
  std::wstringstream factory;
  hud::MakeComponent(value, L"/nonexistent", factory);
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
