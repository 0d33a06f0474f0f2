// A project's titles file from outside: read into title gauges, each drawn at a movie
// time inside its span, then saved and read again. Nothing may throw; a saved file reads
// back to the same titles.
#include <json/value.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "BASE_Utf.h"
#include "GRAPHICS_Factory.h"
#include "GRAPHICS_RenderIntf.h"
#include "HUD_GraphicsFactory.h"
#include "HUD_TitleWidget.h"
#include "HUD_TitlesManager.h"
#include "TLX_FuzzSupport.h"

namespace hud_titles_fuzz {

// Two documents alike, numbers compared by value (NaN equal to NaN).
bool Same(const Json::Value& x, const Json::Value& y) {
  if (x.isNumeric() && y.isNumeric() && !x.isBool() && !y.isBool()) {
    const double a = x.asDouble(), b = y.asDouble();
    return a == b || (std::isnan(a) && std::isnan(b));
  }
  if (x.type() != y.type()) return false;
  if (x.isArray() || x.isObject()) {
    if (x.size() != y.size()) return false;
    if (x.isObject() && x.getMemberNames() != y.getMemberNames()) return false;
    for (auto i = x.begin(), j = y.begin(); i != x.end(); ++i, ++j) {
      if (!Same(*i, *j)) return false;
    }
    return true;
  }
  return x == y;
}

// A title's content, without the order of titles, which follows object identity.
Json::Value Titles(const hud::TitlesManager_t& manager) {
  Json::Value sorted(Json::objectValue);
  const Json::Value titles = manager.JsonRepresentation()["titles"];
  for (Json::ArrayIndex i = 0; i < titles.size(); ++i) {
    sorted[titles[i].toStyledString() + std::to_string(i)] = titles[i];
  }
  Json::Value list(Json::arrayValue);
  for (const Json::Value& title : sorted) list.append(title);
  return list;
}

void Draw(const hud::TitleWidget_t& widget) {
  auto bitmap = hud::GraphicsFactory().CreateBitmap(16, 16);
  if (!bitmap) return;
  auto render = bitmap->RenderLock();
  if (!render) return;
  widget.Draw(render->Renderer(), base::graphics::Rect_t(0, 0, 16, 16));
}

}  // namespace hud_titles_fuzz

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  static const bool installed = [] {
    hud::InitializeGraphicsFactory(std::make_shared<graphics::Factory_t>());
    return true;
  }();
  (void)installed;
  tlx::fuzz::Scratch_t const& scratch = tlx::fuzz::Scratch_t::Get();
  const std::wstring in = base::string::FromUtf8((scratch / "titles.jsn").string());
  const std::wstring out = base::string::FromUtf8((scratch / "saved.jsn").string());
  tlx::fuzz::WriteFile(scratch / "titles.jsn", data, size);

  const hud::TitlesManager_t manager(in);
  for (const auto& widget : manager.TitleWidgets()) {
    hud::ValueDataMap_t values;
    values[hud::ValueDataType_t::movieTime].Value(widget->Description().displayTime.start);
    widget->ValueData(values[hud::ValueDataType_t::movieTime], values);
    widget->IsVisible();
    widget->OverlapsWithPoint(base::graphics::Point_t(1, 1));
    hud_titles_fuzz::Draw(*widget);
  }
  hud::TitlesManager_t::TitleDescriptions_t descriptions;
  manager.GetTitleDescriptions(descriptions);
  tlx::fuzz::Check(descriptions.size() == manager.TitleWidgets().size(), "one description a title");

  tlx::fuzz::Check(manager.Serialize(out), "titles save");
  const hud::TitlesManager_t again(out);
  tlx::fuzz::Check(hud_titles_fuzz::Same(hud_titles_fuzz::Titles(again), hud_titles_fuzz::Titles(manager)),
                   "saved titles read back the same");
  return 0;
}
