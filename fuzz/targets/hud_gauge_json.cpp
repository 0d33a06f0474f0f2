// A gauge, template, dock or titles document from outside: the file is read, then every
// value reader runs on every member of every object in it. Nothing may throw; values the
// readers give are written with the writers and read back the same, without a line. The
// document is also read as a gauge, written as a gauge file with its pictures and read
// back: the types it is offered for stay the same, and no picture lands outside the
// written folder.
#include <json/reader.h>
#include <json/value.h>
#include <json/writer.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <list>
#include <memory>
#include <sstream>
#include <string>

#include "BASE_Utf.h"
#include "HUD_EditableWidget.h"
#include "HUD_GaugeWriting.h"
#include "HUD_JsonValue.h"
#include "HUD_RelativePosition.h"
#include "TLX_FuzzSupport.h"

namespace hud_gauge_json_fuzz {

using base::graphics::Color_t;
using base::graphics::Point_t;
using base::graphics::Rect_t;

bool Same(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }

// The value written into a document, through text and the file reader's parser, back.
Json::Value ThroughText(const Json::Value& value) {
  Json::Value document(Json::objectValue);
  document["v"] = value;
  const std::string text = Json::writeString(Json::StreamWriterBuilder(), document);
  Json::CharReaderBuilder builder;
  std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  Json::Value back;
  std::string messages;
  tlx::fuzz::Check(reader->parse(text.data(), text.data() + text.size(), &back, &messages),
                   "written values parse");
  return back;
}

void ReadEveryForm(const Json::Value& object, const std::string& key) {
  std::wstringstream errors;
  hud::UInt8Value(key, object, 1, errors);
  hud::UInt32Value(key, object, 2, errors);
  hud::DoubleValue(key, object, 3, errors);
  hud::BoolValue(key, object, true, errors);
  hud::WStringValue(key, object, L"d", errors);
  hud::GfxHorizontalAlignmentValue(key, object, base::graphics::HorizontalAlignment_t::right, errors);
  hud::GfxVerticalAlignmentValue(key, object, base::graphics::VerticalAlignment_t::bottom, errors);
  const std::wstring folder = base::string::FromUtf8(tlx::fuzz::Scratch_t::Get().Path().string());
  const std::wstring path = hud::FilePathValue(key, object, folder, L"", errors);
  if (!path.empty()) {
    // Lexically resolved, the path must still lie in the folder.
    const std::filesystem::path inside = std::filesystem::path(base::string::ToUtf8(path)).lexically_normal();
    const std::filesystem::path top = tlx::fuzz::Scratch_t::Get().Path().lexically_normal();
    auto [end, unused] = std::mismatch(top.begin(), top.end(), inside.begin(), inside.end());
    tlx::fuzz::Check(end == top.end(), "file paths stay in the folder");
  }

  std::wstringstream again;
  const Rect_t rect = hud::GfxRectValue(key, object, Rect_t(1, 2, 3, 4), errors);
  const Rect_t rectBack = hud::GfxRectValue("v", ThroughText(hud::ValueFromGfxRect(rect)), Rect_t(), again);
  tlx::fuzz::Check(Same(rect.x, rectBack.x) && Same(rect.y, rectBack.y) && Same(rect.width, rectBack.width) &&
                       Same(rect.height, rectBack.height),
                   "rectangle round trip");
  const Point_t point = hud::GfxPointValue(key, object, Point_t(5, 6), errors);
  const Point_t pointBack = hud::GfxPointValue("v", ThroughText(hud::ValueFromGfxPoint(point)), Point_t(), again);
  tlx::fuzz::Check(Same(point.x, pointBack.x) && Same(point.y, pointBack.y), "point round trip");
  const Color_t color = hud::GfxColorValue(key, object, Color_t(7, 8, 9, 10), errors);
  tlx::fuzz::Check(
      hud::GfxColorValue("v", ThroughText(hud::ValueFromGfxColor(color)), Color_t(), again).ARGB() == color.ARGB(),
      "colour round trip");
  const hud::RelativePosition_t position = hud::RelativePositionValue(key, object, {11, 12, 16 + 32}, errors);
  const hud::RelativePosition_t positionBack =
      hud::RelativePositionValue("v", ThroughText(hud::ValueFromRelativePosition(position)), {}, again);
  tlx::fuzz::Check(Same(position.xOffset, positionBack.xOffset) && Same(position.yOffset, positionBack.yOffset) &&
                       position.edges == positionBack.edges,
                   "relative position round trip");
  tlx::fuzz::Check(again.str().empty(), "written values read back without a line");
}

void Visit(const Json::Value& value) {
  if (value.isObject()) {
    for (const std::string& name : value.getMemberNames()) {
      ReadEveryForm(value, name);
      Visit(value[name]);
    }
  } else if (value.isArray()) {
    for (const Json::Value& element : value) Visit(element);
    // Readers handed a holder that is no object only report it.
    ReadEveryForm(value, "x");
  }
}

// Every file below `folder`, relative to it.
std::list<std::string> FilesBelow(const std::filesystem::path& folder) {
  std::list<std::string> files;
  std::error_code error;
  for (auto it = std::filesystem::recursive_directory_iterator(folder, error);
       it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
    files.push_back(it->path().lexically_relative(folder).string());
  }
  files.sort();
  return files;
}

void ReadAndWriteAsGauge(const std::string& path) {
  const std::filesystem::path scratch = tlx::fuzz::Scratch_t::Get().Path();
  const std::filesystem::path written = scratch / "written";
  std::error_code error;
  std::filesystem::remove_all(written, error);
  const std::list<std::string> before = FilesBelow(scratch);
  std::wstringstream errors;
  const std::unique_ptr<hud::EditableWidget_t> gauge = hud::MakeEditableWidget(base::string::FromUtf8(path), errors);
  tlx::fuzz::Check(gauge != nullptr, "a gauge is always made");
  if (!oly::WriteWidget(*gauge, base::string::FromUtf8(written.string()), L"gauge.cwg")) return;
  // The only new files are the gauge file and the pictures beside it.
  std::list<std::string> after = FilesBelow(scratch);
  after.remove_if([](const std::string& name) { return name.rfind("written", 0) == 0; });
  tlx::fuzz::Check(after == before, "nothing is written outside the gauge's folder");
  std::wstringstream again;
  const std::unique_ptr<hud::EditableWidget_t> reread =
      hud::MakeEditableWidget(base::string::FromUtf8((written / "gauge.cwg").string()), again);
  tlx::fuzz::Check(reread->SupportedTypes() == gauge->SupportedTypes(), "supported types read back");
  tlx::fuzz::Check(reread->AuxiliaryTypes() == gauge->AuxiliaryTypes(), "auxiliary types read back");
}

}  // namespace hud_gauge_json_fuzz

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  tlx::fuzz::Scratch_t const& scratch = tlx::fuzz::Scratch_t::Get();
  const std::string path = (scratch / "gauge.cwg").string();
  tlx::fuzz::WriteFile(path, data, size);
  std::wstringstream errors;
  const Json::Value document = hud::ReadJsonFile(base::string::FromUtf8(path), errors);
  tlx::fuzz::Check(errors.str().empty() || document.isNull(), "a reported failure gives null");
  std::list<std::string> keys;
  hud::AllKeys(document, keys);
  hud_gauge_json_fuzz::Visit(document);
  hud_gauge_json_fuzz::ReadEveryForm(document, "frame");
  hud_gauge_json_fuzz::ReadAndWriteAsGauge(path);
  return 0;
}
