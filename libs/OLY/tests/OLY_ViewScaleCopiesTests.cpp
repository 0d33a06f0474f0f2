// The default template's pictures drawn at a view's scale come from scaled copies kept
// between frames: a frame drawn from those copies holds exactly the pixels of the same
// frame drawn by scaling every picture anew, at the editor's view size and at export
// sizes alike, including the frame after the values moved the gauges' parts.
// (Named to run last among this library's tests: it loads the value icons, which stay
// loaded for the process.)
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <vector>

#include "BASE_GeometryConversions.h"
#include "CG_Context.h"
#include "CG_Image.h"
#include "GRAPHICS_Bitmap.h"
#include "GRAPHICS_Factory.h"
#include "GRAPHICS_Renderer.h"
#include "HUD_DemoRide.h"
#include "HUD_GraphicsFactory.h"
#include "HUD_WidgetDock.h"
#include "HUD_WidgetDockFile.h"
#include "MEASUREMENT_Units.h"
#include "OLY_ValueDataDecoration.h"

namespace oly_viewscalecopies_tests {

// Draws every picture straight from its image, scaled at every draw, as the renderer did
// before it kept scaled copies.
class ScalingEveryDraw_t : public graphics::Renderer_t {
 public:
  using Renderer_t::Renderer_t;
  using Renderer_t::DrawBitmap;
  int drawn = 0;

  void DrawBitmap(const graphics::BitmapIntf_t& bitmap, const base::graphics::Rect_t& rect) override {
    const auto& ours = dynamic_cast<const graphics::Bitmap_t&>(bitmap);
    Context().DrawImage(*ours.Image(), base::graphics::CGRectFromRect(rect));
    ++drawn;
  }
};

struct Size_t {
  int width, height;
};

std::vector<uint8_t> Frame(const hud::WidgetDock_t& dock, const Size_t& size, bool scaleEveryDraw) {
  cg::Image_t image(size.width, size.height);
  cg::Context_t context(image);
  const base::graphics::Size_t points(size.width, size.height);
  if (scaleEveryDraw) {
    ScalingEveryDraw_t renderer(&context, points);
    dock.Draw(renderer, base::graphics::Rect_t(0, 0, size.width, size.height));
    EXPECT_GT(renderer.drawn, 5);
  } else {
    graphics::Renderer_t renderer(&context, points);
    dock.Draw(renderer, base::graphics::Rect_t(0, 0, size.width, size.height));
  }
  return std::vector<uint8_t>(image.Data(), image.Data() + static_cast<size_t>(image.Stride()) * size.height);
}

TEST(OlyViewScaleCopies, FramesFromScaledCopiesEqualFramesScaledAnew) {
  hud::InitializeGraphicsFactory(std::make_shared<graphics::Factory_t>());
  {
    std::wstringstream errors;
    std::unique_ptr<hud::WidgetDock_t> dock = hud::FindAndMakeWidgetDock(hud::cDefaultTemplateFilename, errors);
    ASSERT_TRUE(dock);
    const auto ride = std::make_shared<hud::test::DemoRide_t>();
    dock->Track(ride->Track());
    dock->CacheGraphDataRenderings({ride}, measurement::Units());
    dock->GraphData(ride, measurement::Units());
    // The editor's view beside the panels (its width not a whole multiple), a 720p view,
    // the template's own size and a 4K export.
    const Size_t sizes[] = {{1272, 720}, {1280, 720}, {1920, 1080}, {3840, 2160}};
    for (const Size_t& size : sizes) {
      SCOPED_TRACE(testing::Message() << size.width << "x" << size.height);
      for (const double moment : {0.1, 0.1, 0.35}) {
        hud::ValueDataMap_t values = ride->Values(moment);
        oly::decoration::Decorate(values, measurement::Units(), false);
        dock->ValueDataMap(values);
        // The first frame at a size makes the copies, the later ones draw from them.
        const std::vector<uint8_t> copied = Frame(*dock, size, false);
        const std::vector<uint8_t> scaled = Frame(*dock, size, true);
        size_t differing = 0;
        for (size_t i = 0; i < copied.size(); ++i) differing += copied[i] != scaled[i];
        EXPECT_EQ(differing, 0u) << "at moment " << moment;
      }
    }
  }
  hud::DestroyGraphicsFactory();
}

}  // namespace oly_viewscalecopies_tests
