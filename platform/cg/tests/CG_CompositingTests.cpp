// Compositing a picture with copy, plus-lighter and plus-darker, and wrapped paragraphs.
#include <gtest/gtest.h>

#include <cmath>

#include "CG_Compositing.h"
#include "CG_Context.h"
#include "CG_Image.h"
#include "CG_Text.h"
#include "CG_TextBlock.h"

namespace cg_compositing_tests {

using cg::Pixel_t;

// Flat-coloured pictures go through CompositeImage and single pixels through PlusLighter and
// PlusDarker, and the results are compared channel by channel with premultiplied values worked out
// beforehand. Filled makes the targets and sources, At reads a pixel back, and Near allows one
// step of rounding where a fraction or a half-covered edge is involved. Wrapped text has no fixed
// pixel values, so it is judged by line counts, heights, the middle of its ink and the rows it
// must leave clear.
cg::Image_t Filled(int width, int height, Pixel_t p) {
  cg::Image_t image(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) image.Row(y)[x] = cg::PackPixel(p);
  return image;
}

// The row comes first, then the column; both must lie inside the picture, since the row is indexed
// directly.
Pixel_t At(const cg::Image_t& image, int x, int y) { return cg::UnpackPixel(image.Row(y)[x]); }

::testing::AssertionResult Near(Pixel_t got, Pixel_t want, int tolerance = 1) {
  // The tolerance is inclusive: with 1, a channel of 127 or 129 passes for 128.
  auto off = [&](int a, int b) { return std::abs(a - b) > tolerance; };
  if (off(got.r, want.r) || off(got.g, want.g) || off(got.b, want.b) || off(got.a, want.a)) {
    return ::testing::AssertionFailure() << "got (" << int(got.r) << "," << int(got.g) << "," << int(got.b) << ","
                                         << int(got.a) << ") want (" << int(want.r) << "," << int(want.g) << ","
                                         << int(want.b) << "," << int(want.a) << ")";
  }
  return ::testing::AssertionSuccess();
}

// Pairs worked out by hand from R = max(0, 1 - ((1 - D) + (1 - S))) on premultiplied
// channels, with the alpha min(1, Sa + Da) in place of the 1.
TEST(CgCompositing, PlusDarkerFollowsTheFormulaOnPixelPairs) {
  struct Case_t {
    Pixel_t s, d, want;
  } cases[] = {
      {{200, 100, 50, 255}, {100, 200, 255, 255}, {45, 45, 50, 255}},  // S + D - 1
      {{0, 0, 0, 255}, {100, 100, 100, 255}, {0, 0, 0, 255}},          // saturates at black
      {{0, 0, 0, 0}, {10, 20, 30, 128}, {10, 20, 30, 128}},            // transparent source
      {{10, 20, 30, 128}, {0, 0, 0, 0}, {10, 20, 30, 128}},            // transparent destination
      {{0, 0, 0, 128}, {255, 255, 255, 255}, {127, 127, 127, 255}},    // half black on white
      {{64, 0, 32, 128}, {100, 50, 0, 100}, {164, 50, 32, 228}},       // both partly covered
      {{255, 255, 255, 200}, {255, 255, 255, 200}, {255, 255, 255, 255}},
  };
  // Both partly covered, in bytes: alpha is 128 + 100 = 228, and red is 228 - ((100 - 100) + (128
  // - 64)) = 164. Half black on white gives 255 - ((255 - 255) + (128 - 0)) = 127.
  for (const Case_t& c : cases) EXPECT_EQ(cg::PlusDarker(c.s, c.d), c.want);
}

TEST(CgCompositing, PlusLighterAddsAndSaturates) {
  // Blue shows the saturation: 200 + 100 stops at 255 instead of wrapping round to 44.
  EXPECT_EQ(cg::PlusLighter({100, 0, 200, 255}, {100, 200, 100, 255}), (Pixel_t{200, 200, 255, 255}));
  EXPECT_EQ(cg::PlusLighter({0, 0, 0, 0}, {1, 2, 3, 4}), (Pixel_t{1, 2, 3, 4}));
}

TEST(CgCompositing, CopyReplacesOnlyTheCoveredPixels) {
  const Pixel_t red{255, 0, 0, 255};
  cg::Image_t target = Filled(8, 8, red);
  const cg::Image_t halfBlue = Filled(2, 2, {0, 0, 128, 128});
  // The rectangle is an origin and a size, so it covers columns and rows 2 to 5, and the 2 x 2
  // source is stretched over them. Pixel (6, 6) is the first one past its corner.
  cg::CompositeImage(target, halfBlue, {{2, 2}, {4, 4}}, cg::CompositingOperation_t::copy, 1.0);
  EXPECT_EQ(At(target, 3, 3), (Pixel_t{0, 0, 128, 128}));  // replaced, not blended
  EXPECT_EQ(At(target, 1, 3), red);
  EXPECT_EQ(At(target, 6, 6), red);

  // A fraction scales the picture; a half-covered edge pixel keeps half of what was there.
  cg::Image_t edge = Filled(8, 8, red);
  // The rectangle runs from x 2.5 to 6.5, so column 2 is half covered and column 4 fully.
  cg::CompositeImage(edge, Filled(1, 1, {0, 0, 255, 255}), {{2.5, 0}, {4, 8}}, cg::CompositingOperation_t::copy, 0.5);
  EXPECT_TRUE(Near(At(edge, 4, 4), {0, 0, 128, 128}));
  // Half of the scaled source (0, 0, 128, 128) plus half of the red (255, 0, 0, 255) gives (128,
  // 0, 64, 192).
  EXPECT_TRUE(Near(At(edge, 2, 4), {128, 0, 64, 192}));
  EXPECT_EQ(At(edge, 1, 4), red);
}

TEST(CgCompositing, PlusOperationsBlendWithTheFractionInsideTheRectangle) {
  const Pixel_t white{255, 255, 255, 255};
  cg::Image_t darker = Filled(6, 6, white);
  cg::CompositeImage(darker, Filled(3, 3, {0, 0, 0, 255}), {{0, 0}, {3, 3}}, cg::CompositingOperation_t::plusDarker,
                     0.6);
  // The fraction turns opaque black into black of alpha 153, so each colour is 255 - 153 = 102
  // while alpha stays at 255.
  EXPECT_TRUE(Near(At(darker, 1, 1), {102, 102, 102, 255}));
  EXPECT_EQ(At(darker, 4, 4), white);

  cg::Image_t lighter = Filled(6, 6, {100, 0, 0, 255});
  cg::CompositeImage(lighter, Filled(3, 3, {0, 200, 0, 255}), {{0, 0}, {3, 3}},
                     cg::CompositingOperation_t::plusLighter, 1.0);
  EXPECT_EQ(At(lighter, 1, 1), (Pixel_t{100, 200, 0, 255}));
  EXPECT_EQ(At(lighter, 4, 4), (Pixel_t{100, 0, 0, 255}));

  // Degenerate rectangles draw nothing.
  cg::Image_t untouched = Filled(4, 4, white);
  // Opaque black over white would show at once if a zero width or an origin that is not a number
  // were drawn.
  cg::CompositeImage(untouched, Filled(1, 1, {0, 0, 0, 255}), {{0, 0}, {0, 4}}, cg::CompositingOperation_t::copy, 1);
  cg::CompositeImage(untouched, Filled(1, 1, {0, 0, 0, 255}), {{NAN, 0}, {4, 4}}, cg::CompositingOperation_t::copy, 1);
  EXPECT_EQ(At(untouched, 1, 1), white);
}

// The horizontal middle of the drawn pixels, or -1 when none is drawn.
double InkMiddle(const cg::Image_t& image) {
  int left = image.Width(), right = -1;
  for (int y = 0; y < image.Height(); ++y)
    for (int x = 0; x < image.Width(); ++x)
      if (At(image, x, y).a != 0) left = std::min(left, x), right = std::max(right, x);
  // The + 1 turns the last column's index into its right edge: ink in columns 3 to 6 has its
  // middle at 5.
  return right < 0 ? -1 : (left + right + 1) / 2.0;
}

TEST(CgTextBlock, WrapsAtTheWidthAndCentresItsLines) {
  const std::string face = cg::SystemFontFace() + " Bold";
  cg::TextBlock_t wide("Drop clips here", face, 13, 1000, cg::TextAlignment_t::center);
  cg::TextBlock_t narrow("Drop clips here", face, 13, 40, cg::TextAlignment_t::center);
  EXPECT_EQ(wide.LineCount(), 1);
  EXPECT_GE(narrow.LineCount(), 2);
  // The height must grow by one line height for each line, with a unit left for rounding.
  EXPECT_NEAR(narrow.Height(), wide.Height() * narrow.LineCount(), 1.0);

  cg::Image_t image(80, 60);
  cg::TextBlock_t centred("Drop clips here", face, 13, 70, cg::TextAlignment_t::center);
  centred.Draw(image, {{5, 2}, {70, 56}}, {1, 1, 1, 1});
  // The block's rectangle runs from x 5 to 75, so centred ink has its middle at 40. The 2 allows
  // for uneven space beside the outer letters.
  EXPECT_NEAR(InkMiddle(image), 40, 2);

  // Clipped to the rectangle.
  cg::Image_t clipped(80, 60);
  centred.Draw(clipped, {{5, 2}, {70, 4}}, {1, 1, 1, 1});
  // The rectangle ends at y 2 + 4 = 6, so everything from row 6 down must stay transparent
  // although the text is taller.
  for (int y = 6; y < 60; ++y)
    for (int x = 0; x < 80; ++x) ASSERT_EQ(At(clipped, x, y).a, 0) << x << "," << y;
}

}  // namespace cg_compositing_tests
