// The preview's geometry (centring, scaling, the background picture's crop, the view's
// size in its scroll area) and its drawing into a bitmap: the dashed outline and the
// background picture.
#include <gtest/gtest.h>

#include <string>

#include "BASE_String.h"
#include "CG_Context.h"
#include "CG_Image.h"
#include "DW_DemoValues.h"
#include "DW_PreviewDrawing.h"
#include "DW_TestSupport.h"
#include "HUD_EditableWidget.h"
#include "HUD_GroupComponent.h"
#include "HUD_WidgetDockFile.h"
#include "MEASUREMENT_Units.h"
#include "TLX_TestFolder.h"

namespace dw_preview_drawing_test {

using Rect = base::graphics::Rect_t;
using Size = base::graphics::Size_t;

void ExpectRect(const Rect& actual, const Rect& expected) {
  EXPECT_DOUBLE_EQ(actual.x, expected.x);
  EXPECT_DOUBLE_EQ(actual.y, expected.y);
  EXPECT_DOUBLE_EQ(actual.width, expected.width);
  EXPECT_DOUBLE_EQ(actual.height, expected.height);
}

TEST(PreviewGeometry, CentringAndTheScaleFactor) {
  struct Case_t {
    Rect r;
    Size bounds;
    Rect centred;
    double scale;
  } const cases[] = {
      {{5, 7, 100, 50}, {300, 200}, {100, 75, 100, 50}, 3},
      {{0, 0, 400, 50}, {300, 200}, {0, 75, 400, 50}, 0.75},
      {{0, 0, 100, 300}, {300, 200}, {100, 0, 100, 300}, 2.0 / 3.0},
      {{0, 0, 300, 200}, {300, 200}, {0, 0, 300, 200}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.r.width);
    ExpectRect(app::CenteredFrame(c.r, c.bounds), c.centred);
    EXPECT_DOUBLE_EQ(app::ScaleFactor(c.r.width, c.r.height, c.bounds), c.scale);
  }
}

TEST(PreviewGeometry, GaugesScaleToFitAndTemplatesTakeTheirPicturesPixelSize) {
  const Size bounds(400, 300);
  ExpectRect(app::WidgetDrawFrame({0, 0, 100, 50}, false, bounds), {150, 125, 100, 50});
  ExpectRect(app::WidgetDrawFrame({0, 0, 100, 50}, true, bounds), {0, 50, 400, 200});
  // A template: its own frame, or its picture's size; scaled, without a picture, to the
  // proportions of the view at its own height.
  ExpectRect(app::WidgetDockDrawFrame({0, 0, 1920, 1080}, std::nullopt, false, bounds), {0, 0, 1920, 1080});
  ExpectRect(app::WidgetDockDrawFrame({0, 0, 1920, 1080}, Size(200, 100), false, bounds), {100, 100, 200, 100});
  ExpectRect(app::WidgetDockDrawFrame({0, 0, 1920, 1080}, Size(200, 100), true, bounds), {0, 50, 400, 200});
  ExpectRect(app::WidgetDockDrawFrame({0, 0, 1920, 1080}, std::nullopt, true, bounds), {0, 0, 400, 300});
}

TEST(PreviewGeometry, TheBackgroundPictureIsCroppedCentrallyToTheGaugesProportions) {
  // A wide picture behind a square gauge loses its sides; a tall one its top and bottom.
  ExpectRect(app::BackgroundSourceRect({0, 0, 100, 100}, 400, 200), {100, 0, 200, 200});
  ExpectRect(app::BackgroundSourceRect({0, 0, 100, 100}, 200, 400), {0, 100, 200, 200});
  ExpectRect(app::BackgroundSourceRect({10, 10, 200, 100}, 200, 100), {0, 0, 200, 100});
}

TEST(PreviewGeometry, TheFrameGrowsForALargeViewOnlyWithoutScaling) {
  const Size scroll(400, 300);
  struct Case_t {
    bool scale;
    std::optional<Rect> frame;
    Size expected;
  } const cases[] = {
      {false, Rect(0, 0, 1920, 1080), {1920, 1080}},
      {false, Rect(0, 0, 1920, 100), {1920, 300}},
      {false, Rect(0, 0, 100, 100), {400, 300}},
      {true, Rect(0, 0, 1920, 1080), {400, 300}},
      {false, std::nullopt, {400, 300}},
  };
  for (const auto& c : cases) {
    const Size size = app::PreviewFrameSize(scroll, c.scale, c.frame);
    EXPECT_EQ(size.width, c.expected.width);
    EXPECT_EQ(size.height, c.expected.height);
  }
  EXPECT_DOUBLE_EQ(app::PreviewScale(nullptr, true, scroll), 1);
}

class PreviewDrawing : public ::testing::Test {
 protected:
  tlx::test::TempFolder_t mFolder;
  std::unique_ptr<hud::EditableWidget_t> Gauge(const char* content) {
    return hud::MakeEditableWidget(
        base::string::WStringWithNSString(dw_test::WriteFile((mFolder.Path() / "g.cwg").string(), content)));
  }
};

TEST_F(PreviewDrawing, TheOutlineIsDashedInTheGaugesBackgroundColourAtFullOpacity) {
  auto gauge = Gauge(dw_test::cEmptyGauge);  // 120 x 60
  gauge->Group().BackgroundColor(base::graphics::Color_t(0, 200, 0, 64));
  cg::Image_t image(200, 100);
  cg::Context_t context(image);
  const Rect drawn = app::DrawPreview(context, *gauge, nullptr, false, Size(200, 100));
  ExpectRect(drawn, {40, 20, 120, 60});
  // Along the top edge (y 20, the line 1 point wide over half of rows 19 and 20): 3 on,
  // 3 off from the corner.
  std::string row;
  for (int x = 40; x < 58; ++x) row += cg::UnpackPixel(image.Row(20)[x]).a > 0 ? '#' : '.';
  EXPECT_EQ(row, "###...###...###...");
  // Half of each row covered, in the opaque colour (premultiplied: 200 at half cover).
  for (const int y : {19, 20}) EXPECT_EQ(cg::UnpackPixel(image.Row(y)[41]), (cg::Pixel_t{0, 100, 0, 128})) << y;
  EXPECT_EQ(cg::UnpackPixel(image.Row(18)[41]).a, 0);
  EXPECT_EQ(cg::UnpackPixel(image.Row(21)[41]).a, 0);
  // Nothing outside the outline.
  EXPECT_EQ(cg::UnpackPixel(image.Row(5)[5]).a, 0);
}

TEST_F(PreviewDrawing, TheBackgroundPictureFillsTheGauge) {
  auto gauge = Gauge(dw_test::cEmptyGauge);  // 120 x 60
  // A picture 60 x 60: left half red, right half blue; its middle (a 60 x 30 band)
  // stretched to 120 x 60.
  cg::Image_t picture(60, 60);
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 60; ++x)
      picture.Row(y)[x] = cg::PackPixel(x < 30 ? cg::Pixel_t{255, 0, 0, 255} : cg::Pixel_t{0, 0, 255, 255});
  cg::Image_t image(120, 60);
  cg::Context_t context(image);
  app::DrawPreview(context, *gauge, &picture, false, Size(120, 60));
  EXPECT_EQ(cg::UnpackPixel(image.Row(30)[30]), (cg::Pixel_t{255, 0, 0, 255}));
  EXPECT_EQ(cg::UnpackPixel(image.Row(30)[90]), (cg::Pixel_t{0, 0, 255, 255}));
  EXPECT_EQ(cg::UnpackPixel(image.Row(30)[54]), (cg::Pixel_t{255, 0, 0, 255}));
  EXPECT_EQ(cg::UnpackPixel(image.Row(30)[66]), (cg::Pixel_t{0, 0, 255, 255}));
}

TEST_F(PreviewDrawing, EmptyRangesAndAZeroPaceDrawWithoutFault) {
  auto gauge = hud::MakeEditableWidget(base::string::WStringWithNSString(std::string(getenv("TLX_BUNDLE_PATH")) +
                                                                         "/Widgets/Speed.cwg"));
  ASSERT_FALSE(gauge->Group().Children().empty());
  const int pace = 3;
  for (const app::SimulatorInput_t input : {app::SimulatorInput_t{0, 10, 0, pace}, app::SimulatorInput_t{4, 4, 4, 0},
                                            app::SimulatorInput_t{4, 4, 4, pace}}) {
    app::UpdateDemoValues(gauge.get(), input, measurement::Units());
    cg::Image_t image(400, 400);
    cg::Context_t context(image);
    app::DrawPreview(context, *gauge, nullptr, true, Size(400, 400));
  }
}

}  // namespace dw_preview_drawing_test
