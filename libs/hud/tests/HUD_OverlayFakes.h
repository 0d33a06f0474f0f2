// Stand-ins for the export's side of the overlay-only frames: settings held in fields, a
// data source that hands out copies of its docks and asks the test for each frame's values,
// and the pictures of written frames and of docks drawn directly, for comparing them.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "BASE_Utf.h"
#include "CG_Image.h"
#include "CG_ImageCodec.h"
#include "GRAPHICS_Bitmap.h"
#include "HUD_GraphPoints.h"
#include "HUD_GraphicsFactory.h"
#include "HUD_OverlaySequence.h"
#include "HUD_WidgetDock.h"
#include "GRAPHICS_RenderIntf.h"

namespace hud::test {

class OverlaySettings_t : public OverlayExportSettingsIntf_t {
 public:
  std::wstring GetDirectory() const override { return directory; }
  double GetDuration() const override { return duration; }
  double GetFrameRate() const override { return frameRate; }
  base::graphics::Size_t GetResolution() const override { return resolution; }

  std::wstring directory;
  double duration = 1.0;
  double frameRate = 25.0;
  base::graphics::Size_t resolution{160, 90};
};

class OverlayDataSource_t : public OverlayExportDataSourceIntf_t {
 public:
  std::unique_ptr<WidgetDock_t> GetGaugesDock() override {
    return gauges ? std::make_unique<WidgetDock_t>(*gauges) : nullptr;
  }
  std::unique_ptr<WidgetDock_t> GetTitlesDock() override {
    return titles ? std::make_unique<WidgetDock_t>(*titles) : nullptr;
  }
  bool ShowGaugesAtTime(double seconds) override { return show ? show(seconds) : true; }
  ValueDataMap_t GetValueDataMapAtTime(double seconds) override {
    times.push_back(seconds);
    if (onValues) onValues(seconds);
    ValueDataMap_t map = values ? values(seconds) : ValueDataMap_t();
    map[ValueDataType_t::movieTime].Value(seconds);
    return map;
  }
  std::shared_ptr<GraphPointsFactoryIntf_t> GetGraphFactoryAtTime(double) override { return graphs; }

  // The docks the export gets copies of; null for none.
  std::unique_ptr<WidgetDock_t> gauges;
  std::unique_ptr<WidgetDock_t> titles;
  // A frame's values, to which the movie time is added; none when empty.
  std::function<ValueDataMap_t(double)> values;
  // Whether gauges show at a time; always when empty.
  std::function<bool(double)> show;
  // Called with each time whose values are asked for, before they are made.
  std::function<void(double)> onValues;
  std::shared_ptr<GraphPointsFactoryIntf_t> graphs;
  // The times asked for, in order.
  std::vector<double> times;
};

// The file names in the folder "PNG sequence" of `directory`, sorted; empty when the folder
// does not exist.
inline std::vector<std::string> WrittenFrames(const std::wstring& directory) {
  std::vector<std::string> names;
  const std::filesystem::path folder = std::filesystem::path(base::string::ToUtf8(directory)) / "PNG sequence";
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ignored)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// "frame_000001.png" to the name of frame `count`.
inline std::vector<std::string> FrameNames(uint64_t count) {
  std::vector<std::string> names;
  for (uint64_t n = 1; n <= count; ++n) {
    names.push_back(std::filesystem::path(base::string::ToUtf8(OverlayFramePath(L"", n))).filename().string());
  }
  return names;
}

inline std::vector<uint8_t> FileBytes(const std::wstring& path) {
  std::ifstream in(base::string::ToUtf8(path), std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A written frame's pixels, premultiplied as the drawing layer keeps them.
inline cg::Image_t ReadFrame(const std::wstring& directory, uint64_t number) {
  const std::vector<uint8_t> bytes = FileBytes(OverlayFramePath(directory, number));
  return cg::DecodePNG(bytes.data(), bytes.size());
}

// The docks drawn directly, the gauges first, over a cleared bitmap of the size.
inline cg::Image_t DrawDocks(WidgetDock_t* gauges, WidgetDock_t* titles, const base::graphics::Size_t& size) {
  auto bitmap = GraphicsFactory().CreateBitmap(size.width, size.height);
  {
    auto lock = bitmap->RenderLock();
    graphics::RenderIntf_t& renderer = lock->Renderer();
    renderer.Clear(base::graphics::Color_t(0, 0, 0, 0));
    const base::graphics::Rect_t target(0, 0, size.width, size.height);
    if (gauges != nullptr) gauges->Draw(renderer, target);
    if (titles != nullptr) titles->Draw(renderer, target);
  }
  return dynamic_cast<graphics::Bitmap_t&>(*bitmap).Image()->Copy();
}

// The largest difference of one channel between two pictures of one size; 256 when the
// sizes differ.
inline int LargestDifference(const cg::Image_t& a, const cg::Image_t& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height()) return 256;
  int largest = 0;
  for (int y = 0; y < a.Height(); ++y) {
    for (int x = 0; x < a.Width(); ++x) {
      const uint32_t p = a.Row(y)[x], q = b.Row(y)[x];
      for (int shift = 0; shift < 32; shift += 8) {
        largest = std::max(largest, std::abs(static_cast<int>((p >> shift) & 0xFF) - static_cast<int>((q >> shift) & 0xFF)));
      }
    }
  }
  return largest;
}

// Pixels that are not fully transparent.
inline int Painted(const cg::Image_t& image) {
  int count = 0;
  for (int y = 0; y < image.Height(); ++y) {
    for (int x = 0; x < image.Width(); ++x) count += (image.Row(y)[x] >> 24) != 0 ? 1 : 0;
  }
  return count;
}

}  // namespace hud::test
