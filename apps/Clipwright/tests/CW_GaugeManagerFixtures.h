// Gauge files for the catalogue's tests and benchmark, written into the user's custom and
// downloaded gauge folders (the test run's private home): text gauges of chosen sizes and
// types, a logo, an unlisted and a damaged file. Header-only.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "BASE_Utf.h"
#include "CG_Image.h"
#include "CG_ImageCodec.h"
#include "HUD_Widget.h"
#include "HUD_WidgetFolders.h"
#include "TLX_DecimalText.h"

namespace cw::test::gauge_fixtures {

inline std::string Utf8(const std::wstring& text) { return base::string::ToUtf8(text); }

inline void WriteText(const std::filesystem::path& path, const std::string& text) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

// Empties the user's custom and downloaded gauge folders.
inline void ResetUserFolders() {
  for (const std::wstring& folder : {hud::CustomWidgetsPath(), hud::DownloadedWidgetsPath()}) {
    std::error_code ignored;
    std::filesystem::remove_all(Utf8(folder), ignored);
    std::filesystem::create_directories(Utf8(folder));
  }
}

inline std::string Frame(double width, double height) {
  return "{\"x\": 0, \"y\": 0, \"width\": " + tlx::test::Fixed(width, 6) + ", \"height\": " + tlx::test::Fixed(height, 6) +
         "}";
}

// A gauge that writes its value in white over a dark plate, offered for `types`, with one
// text component per auxiliary type (the types it always shows).
inline std::string TextGauge(double width, double height, const std::vector<std::string>& types,
                             const std::vector<std::string>& auxiliaries = {}, bool unlisted = false) {
  std::string supported;
  for (const std::string& type : types) supported += (supported.empty() ? "\"" : ", \"") + type + "\"";
  std::string text = "{\n  \"frame\": " + Frame(width, height) + ",\n  \"supportedTypes\": [" + supported + "],\n";
  if (unlisted) text += "  \"unlisted\": true,\n";
  text += "  \"components\": [\n";
  text += "    {\"type\": \"text\", \"frame\": " + Frame(width, height) +
          ", \"autoTextType\": \"value\", \"fontSize\": " + std::to_string(static_cast<int>(height * 0.45)) +
          ", \"fontColor\": {\"r\": 255, \"g\": 255, \"b\": 255, \"a\": 255}, \"horizontalAlign\": \"center\"}";
  for (const std::string& auxiliary : auxiliaries) {
    text += ",\n    {\"type\": \"text\", \"frame\": " + Frame(width / 4, height / 4) +
            ", \"autoTextType\": \"value\", \"fontSize\": 8, \"auxiliaryType\": \"" + auxiliary + "\"}";
  }
  return text + "\n  ]\n}\n";
}

inline std::string GaugeWithAuxiliaries(const std::vector<std::string>& auxiliaries) {
  return TextGauge(200, 50, {"speed", "time"}, auxiliaries);
}

// The gauge of the document, read through the gauge reader from a file in the temporary folder.
inline std::unique_ptr<hud::Widget_t> WidgetFromText(const std::string& text) {
  const char* tmp = std::getenv("TMPDIR");
  const std::filesystem::path path = std::filesystem::path(tmp ? tmp : "/tmp") / "cw-gauge-fixture.cwg";
  WriteText(path, text);
  return hud::MakeWidget(base::string::FromUtf8(path.string()));
}

// A square black PNG.
inline void WriteBlackPng(const std::filesystem::path& path, int size) {
  cg::Image_t image(size, size);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) image.Row(y)[x] = 0xFF000000u;
  }
  const std::vector<uint8_t> bytes = cg::EncodePNG(image);
  WriteText(path, std::string(bytes.begin(), bytes.end()));
}

// Custom: Three.cwg (200 x 50; speed, heart rate, cadence), Speed.cwg (the built-in's
// name), sub/Medium.cwg (300 x 150; power), Logo.cwg (a black logo), Hidden.cwg
// (unlisted) and Broken.cwg (no gauge document). Downloaded: Cornering.cwg (speed, always
// showing the left and right G-forces).
inline void WriteFixtureGauges() {
  const std::filesystem::path custom = Utf8(hud::CustomWidgetsPath());
  const std::filesystem::path downloaded = Utf8(hud::DownloadedWidgetsPath());
  WriteText(custom / "Three.cwg", TextGauge(200, 50, {"speed", "heartRate", "cadence"}));
  WriteText(custom / "Speed.cwg", TextGauge(200, 50, {"speed"}));
  WriteText(custom / "sub" / "Medium.cwg", TextGauge(300, 150, {"power"}));
  WriteBlackPng(custom / "logo.png", 64);
  WriteText(custom / "Logo.cwg",
            "{\"frame\": " + Frame(120, 120) + ", \"components\": [{\"type\": \"image\", \"frame\": " +
                Frame(120, 120) + ", \"imagePath\": \"logo.png\", \"isLogo\": true}]}\n");
  WriteText(custom / "Hidden.cwg", TextGauge(200, 50, {"speed"}, {}, true));
  WriteText(custom / "Broken.cwg", "{ this is not a gauge");
  WriteText(downloaded / "Cornering.cwg", TextGauge(200, 50, {"speed"}, {"gForceLeft", "gForceRight"}));
}

// `count` custom gauge files of assorted sizes and types, for the benchmark.
inline void WriteManyGauges(int count) {
  const std::filesystem::path custom = Utf8(hud::CustomWidgetsPath());
  const std::vector<std::vector<std::string>> kinds = {
      {"speed"}, {"heartRate", "cadence"}, {"power"}, {"elevation", "grade"}, {"distance"}, {"temperature"}};
  const double sizes[][2] = {{200, 50}, {300, 150}, {400, 400}};
  for (int i = 0; i < count; ++i) {
    const auto& size = sizes[i % 3];
    WriteText(custom / ("set" + std::to_string(i % 10)) / ("Gauge" + std::to_string(i) + ".cwg"),
              TextGauge(size[0], size[1], kinds[i % kinds.size()]));
  }
}

}  // namespace cw::test::gauge_fixtures
