// One drag step in the gauge designer's preview: a gauge of 50 components (25 pictures and
// 25 texts) with 3 of them selected, the pointer moved by one pixel with the button down.
// The step is what the preview runs: the selection helper's move report, the three frames
// moved, the elements table's re-sync of its selected panel (with the value-change
// notification the preview answers), and the repaint of a 1280 x 800 preview (the bitmap
// cleared and the preview drawn into it as the paint event does). `PlainDraw`, the
// reference, repaints the same gauge with the same selection and nothing moved.
#include <benchmark/benchmark.h>

#include <QApplication>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "CG_Context.h"
#include "CG_Image.h"
#include "CG_ImageCodec.h"
#include "DW_AppDelegateIntf.h"
#include "DW_ElementsTableViewController.h"
#include "DW_PreviewDrawing.h"
#include "DW_RenderView.h"
#include "GRAPHICS_Factory.h"
#include "HUD_EditableWidget.h"
#include "HUD_GraphicsFactory.h"
#include "HUD_GroupComponent.h"

namespace dialwright_drag_bench {

namespace fs = std::filesystem;

// A 4 x 4 opaque red picture as PNG.
std::vector<uint8_t> RedPng() {
  cg::Image_t image(4, 4);
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 4; ++x) image.Row(y)[x] = cg::PackPixel(cg::Pixel_t{255, 0, 0, 255});
  }
  return cg::EncodePNG(image);
}

std::string GaugeJson() {
  std::string components;
  for (int i = 0; i < 50; ++i) {
    const int x = 20 + (i % 10) * 95;
    const int y = 20 + (i / 10) * 110;
    if (!components.empty()) components += ",\n";
    if (i % 2 == 0) {
      components += "{\"type\": \"image\", \"frame\": {\"x\": " + std::to_string(x) + ", \"y\": " + std::to_string(y) +
                    ", \"width\": 80, \"height\": 80}, \"imagePath\": \"red.png\"}";
    } else {
      components += "{\"type\": \"text\", \"frame\": {\"x\": " + std::to_string(x) + ", \"y\": " + std::to_string(y) +
                    ", \"width\": 90, \"height\": 30}, \"textValue\": \"Text " + std::to_string(i) +
                    "\", \"fontSize\": 18}";
    }
  }
  return "{\"frame\": {\"x\": 0, \"y\": 0, \"width\": 980, \"height\": 580}, \"components\": [\n" + components + "]}";
}

// The designer's delegate as far as the preview and the table use it.
class Delegate_t : public app::AppDelegateIntf_t {
 public:
  void displayErrorMessage(const std::string&) override {}
  void closeErrorPopover() override {}
  bool isLoadFileInProgress() const override { return false; }
  void updateBackgroundColorWellDefault() override {}
  void updateAccentColorWellDefault() override {}
  void updateAccent2ColorWellDefault() override {}
  RenderView* renderView() override { return preview; }
  app::ElementsTableIntf_t* elementsTableViewController() override { return table; }
  RenderView* preview = nullptr;
  app::ElementsTableIntf_t* table = nullptr;
};

void Run(benchmark::State& state, bool step) {
  setenv("TLX_BUNDLE_PATH", TLX_SOURCE_DIR "/resources", 0);
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  static int argc = 1;
  static char name[] = "bench";
  static char* argv[] = {name, nullptr};
  static QApplication* application = new QApplication(argc, argv);
  (void)application;
  hud::InitializeGraphicsFactory(std::make_shared<graphics::Factory_t>());
  const fs::path folder = fs::temp_directory_path() / ("dw_drag_bench_" + std::to_string(::getpid()));
  fs::create_directories(folder);
  const std::vector<uint8_t> png = RedPng();
  std::ofstream(folder / "red.png", std::ios::binary)
      .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
  std::ofstream(folder / "gauge.cwg") << GaugeJson();
  {
    Delegate_t delegate;
    app::SetAppDelegate(&delegate);
    RenderView preview;
    ElementsTableViewController table;
    delegate.preview = &preview;
    delegate.table = &table;
    preview.resize(1280, 800);
    preview.loadFile((folder / "gauge.cwg").string());
    hud::EditableWidget_t& gauge = *preview.getWidget();
    table.updateElementsTableWithWidget(&gauge);
    // Press on the first picture, then add two more to the selection.
    const auto& children = gauge.Group().Children();
    auto it = children.begin();
    const auto first = *it;
    std::advance(it, 2);
    const auto second = *it;
    std::advance(it, 2);
    const auto third = *it;
    auto& helper = preview.graphicalSelectionHelper();
    const base::graphics::Rect_t frame = gauge.Frame();
    helper.LeftMouseDown(base::graphics::Point_t(first->Frame().x + 5, first->Frame().y + 5), frame, frame);
    gauge.SelectAppend(second);
    gauge.SelectAppend(third);

    const base::graphics::Size_t bounds(1280, 800);
    cg::Image_t bitmap(1280, 800);
    base::graphics::Point_t pointer = helper.LastPoint();
    double direction = 1;
    for (auto _ : state) {
      if (step) {
        pointer.x += direction;
        direction = -direction;
        helper.MouseMove(pointer, frame, frame);
      }
      std::memset(bitmap.Data(), 0, static_cast<size_t>(bitmap.Stride()) * static_cast<size_t>(bitmap.Height()));
      cg::Context_t context(bitmap);
      benchmark::DoNotOptimize(app::DrawPreview(context, *preview.getHudView(), nullptr, false, bounds));
    }
    state.counters["selected"] = static_cast<double>(gauge.GetSelected().size());
    app::SetAppDelegate(nullptr);
  }
  fs::remove_all(folder);
  hud::DestroyGraphicsFactory();
}

void BM_DragStep(benchmark::State& state) { Run(state, true); }
void BM_PlainDraw(benchmark::State& state) { Run(state, false); }

BENCHMARK(BM_DragStep)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainDraw)->Unit(benchmark::kMillisecond);

}  // namespace dialwright_drag_bench

BENCHMARK_MAIN();
