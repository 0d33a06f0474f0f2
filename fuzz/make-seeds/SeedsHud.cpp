// Seeds of the gauge JSON reader: the sample documents of the reader's tests, and one
// document written with the value writers.
#include <json/value.h>
#include <json/writer.h>

#include "FUZZ_Seeds.h"
#include "HUD_GaugeJsonSamples.h"
#include "HUD_JsonValue.h"
#include "HUD_RelativePosition.h"

namespace tlx::fuzz {

Seeds_t HudGaugeJsonSeeds() {
  Seeds_t seeds;
  for (auto const& [name, text] : hud::test::GaugeJsonSamples()) seeds.emplace_back(name, BytesOf(text));
  Json::Value document(Json::objectValue);
  document["frame"] = hud::ValueFromGfxRect(base::graphics::Rect_t(0.1, -2, 1920, 1080));
  document["textPosition"] = hud::ValueFromGfxPoint(base::graphics::Point_t(1.0 / 3.0, 7));
  document["fontColor"] = hud::ValueFromGfxColor(base::graphics::Color_t(255, 0, 128, 64));
  document["horizontalAlignment"] = hud::ValueFromGfxHorizontalAlignment(base::graphics::HorizontalAlignment_t::right);
  document["verticalAlignment"] = hud::ValueFromGfxVerticalAlignment(base::graphics::VerticalAlignment_t::center);
  document["position"] = hud::ValueFromRelativePosition({-20, 40, 16 + 8});
  Json::StreamWriterBuilder writer;
  writer["indentation"] = "   ";
  seeds.emplace_back("written.cwg", BytesOf(Json::writeString(writer, document)));
  return seeds;
}

}  // namespace tlx::fuzz
