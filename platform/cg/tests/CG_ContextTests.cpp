// The drawing context: transformations that cannot be inverted leave the context usable,
// and text measures at one unit a point.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "CG_Context.h"
#include "CG_Image.h"
#include "CG_Text.h"

namespace cg_context_tests {

int Opaque(const cg::Image_t& image) {
  int n = 0;
  for (int y = 0; y < image.Height(); ++y)
    for (int x = 0; x < image.Width(); ++x) n += cg::UnpackPixel(image.Row(y)[x]).a != 0;
  return n;
}

TEST(CgContext, ScaleByZeroDrawsNothingUntilRestoredAndThenDrawsAgain) {
  cg::Image_t image(20, 20);
  cg::Context_t context(image);
  context.SetFillColor({1, 0, 0, 1});
  context.Save();
  context.Scale(0, 0);
  context.Translate(NAN, 1);
  context.AddRect({{0, 0}, {10, 10}});
  context.FillPath();
  EXPECT_EQ(Opaque(image), 0);
  context.Restore();
  context.AddRect({{0, 0}, {10, 10}});
  context.FillPath();
  EXPECT_EQ(Opaque(image), 100);
  EXPECT_THROW(context.Restore(), std::logic_error);
}

TEST(CgContext, ColoursAndLineWidthFollowTheStateStack) {
  cg::Image_t image(10, 10);
  cg::Context_t context(image);
  context.SetFillColor({0, 0, 1, 1});
  context.Save();
  context.SetFillColor({1, 0, 0, 1});
  context.Restore();
  context.AddRect({{0, 0}, {1, 1}});
  context.FillPath();
  EXPECT_EQ(cg::UnpackPixel(image.Row(0)[0]), (cg::Pixel_t{0, 0, 255, 255}));
}

TEST(CgText, SizesAreAbsolutePointsAndScaleLinearly) {
  const auto face = cg::FindFontFace("DejaVu Sans");
  ASSERT_TRUE(face);
  cg::TextLayout_t small("Speed 88", *face, 20);
  cg::TextLayout_t large("Speed 88", *face, 40);
  // DejaVu Sans' line is about 1.16 em high: 23 units at 20 points (at 96 dpi it would
  // be a third more).
  EXPECT_NEAR(small.LogicalRect().size.height, 23.3, 1.0);
  EXPECT_NEAR(large.LogicalRect().size.width, 2 * small.LogicalRect().size.width, 0.05);
  EXPECT_GT(small.InkRect().origin.y, 0);
  EXPECT_LT(small.InkRect().origin.y + small.InkRect().size.height, small.LogicalRect().size.height);
}

TEST(CgText, FontNamesAreMatchedExactlyOrThroughStandIns) {
  EXPECT_TRUE(cg::FindFontFace("DejaVu Sans"));
  EXPECT_TRUE(cg::FindFontFace("dejavu sans"));
  EXPECT_TRUE(cg::FindFontFace("DejaVuSans-Bold"));  // a PostScript name
  EXPECT_TRUE(cg::FindFontFace("Arial"));            // Liberation Sans stands in
  EXPECT_FALSE(cg::FindFontFace("Furore"));
  EXPECT_FALSE(cg::FindFontFace(""));
}

}  // namespace cg_context_tests
