// The drawing context: its state after construction, the brush, pen and font setters,
// the graphics-state stack, Clear, the hatch brushes, transforms and orientation, checked
// by pixel probes of small bitmaps and by the native context's own state.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "CG_Context.h"
#include "CG_Image.h"
#include "GDI_Bitmap.h"
#include "GdiPixelProbes.h"
#include "GDI_CoreGraphicsContext.h"
#include "GDI_CoreGraphicsImage.h"
#include "GDI_Font.h"
#include "GDI_Gradient.h"
#include "GDI_Pattern.h"
#include "GDI_Pen.h"
#include "GDI_Region.h"

namespace gdi_context_test {

using namespace gdi_pixel_probes;  // NOLINT: the probes and colours of every drawing test

using gdi::Bitmap_t;
using gdi::Color_t;
using gdi::CoreGraphicsContext_t;
using gdi::Point_t;
using gdi::Rect_t;

TEST(GdiContext, ANewContextHasItsDefaultsAndAppliesNothing) {
  Bitmap_t bitmap(8, 6);
  CoreGraphicsContext_t context(bitmap);
  EXPECT_TRUE(context.AntiAlias());
  EXPECT_TRUE(context.Composite());
  EXPECT_TRUE(context.Clip());
  // The setter has no effect on this flag: it still reads true afterwards.
  context.Clip(false);
  EXPECT_TRUE(context.Clip());
  EXPECT_FALSE(context.CurrentBrush());
  EXPECT_FALSE(context.CurrentGradient());
  ASSERT_TRUE(context.CurrentPen());
  EXPECT_EQ(context.CurrentPen()->Color().GetValue(), 0xFF000000u);
  EXPECT_EQ(context.CurrentPen()->Width(), 1.0);
  EXPECT_TRUE(context.CurrentPen()->Dash().IsSolid());
  EXPECT_FALSE(context.CurrentPen()->Pattern());
  ASSERT_TRUE(context.CurrentFont());
  EXPECT_EQ(context.CurrentFont()->Name(), gdi::BaseFontName());
  EXPECT_EQ(context.CurrentFont()->Size(), 12.0);
  EXPECT_EQ(context.Width(), 8);
  EXPECT_EQ(context.Height(), 6);
  EXPECT_FALSE(context.Normalized());
  EXPECT_EQ(context.GetDpi(), gdi::Size_t(72, 72));
  // The recorded pen was not applied: the native line width is still its own.
  EXPECT_EQ(context.NativeContext().LineDash(), std::vector<double>{});
}

TEST(GdiContext, AnEqualBrushDoesNotTouchTheNativeContextAgain) {
  Bitmap_t bitmap(4, 4);
  CoreGraphicsContext_t context(bitmap);
  context.SetBrush(Color_t(gcRed));
  // The address of the current brush tells whether a setter did anything: an equal brush leaves
  // the object in place, while an applied one replaces it.
  const auto* first = context.CurrentBrush().Get();
  // Changed behind the context's back: only a brush that is applied again undoes it.
  context.NativeContext().SetFillColor(cg::Rgba_t{0, 0, 1, 1});
  context.SetBrush(Color_t(gcRed));
  EXPECT_EQ(context.CurrentBrush().Get(), first);
  context.FillRectangle(Rect_t(0, 0, 4, 4));
  // Blue proves the second red was skipped: the comparison is made against the recorded brush, not
  // against what the native context holds. Code that changes the native fill directly therefore
  // can't rely on setting the same brush to put it back.
  EXPECT_EQ(Pixel(bitmap, 1, 1), gcBlue);
  // A brush made from a plain colour has this flag true, so the explicit form counts as equal and
  // is skipped as well.
  context.SetBrush(gdi::CoreGraphicsBrush_t(Color_t(gcRed), true));
  EXPECT_EQ(context.CurrentBrush().Get(), first);
  context.SetBrush(Color_t(gcGreen));
  context.FillRectangle(Rect_t(0, 0, 4, 4));
  EXPECT_EQ(Pixel(bitmap, 1, 1), gcGreen);
  // Another flag is another brush.
  context.SetBrush(gdi::CoreGraphicsBrush_t(Color_t(gcGreen), false));
  EXPECT_FALSE(context.CurrentBrush()->Attribute());
}

TEST(GdiContext, AGradientBrushOutlivesThePopThatBringsTheOldBrushBack) {
  Bitmap_t bitmap(4, 4);
  CoreGraphicsContext_t context(bitmap);
  context.SetBrush(Color_t(gcRed));
  const auto* red = context.CurrentBrush().Get();
  context.PushGraphicsState();
  // A gradient takes the brush's place, leaving no current brush. The pop below restores the brush
  // that was pushed but doesn't touch the gradient, so both are then present at once.
  context.SetBrush(Rect_t(0, 0, 4, 4), Color_t(gcBlue), Color_t(gcGreen));
  EXPECT_FALSE(context.CurrentBrush());
  EXPECT_TRUE(context.CurrentGradient());
  context.PopGraphicsState();
  EXPECT_EQ(context.CurrentBrush().Get(), red);
  EXPECT_TRUE(context.CurrentGradient());

  // No brush to compare with: the colour applies and the gradient goes.
  context.SetBrush(Rect_t(0, 0, 4, 4), Color_t(gcBlue), Color_t(gcGreen));
  // Red was current before the gradient, yet it is applied again here because the gradient left no
  // brush to be equal to. Applying it is what removes the gradient; the skipped case is shown by
  // the Clear test with the restored brush.
  context.SetBrush(Color_t(gcRed));
  EXPECT_FALSE(context.CurrentGradient());
  context.FillRectangle(Rect_t(0, 0, 4, 4));
  EXPECT_EQ(Pixels(bitmap), std::vector<uint32_t>(16, gcRed));
}

TEST(GdiContext, ClearSetsEveryPixelAlphaIncludedAndKeepsTheState) {
  Bitmap_t bitmap(5, 3);
  CoreGraphicsContext_t context(bitmap);
  context.SetBrush(Color_t(gcRed));
  context.FillRectangle(Rect_t(0, 0, 5, 3));
  context.SetPen(Color_t(gcGreen), 3);
  context.SetFont(gdi::FontDescription_t(gdi::BaseFontName(), 20));
  // The addresses are kept to show that Clear brings back the very same objects, not equal copies
  // of them.
  const auto* brush = context.CurrentBrush().Get();
  const auto* pen = context.CurrentPen().Get();
  const auto* font = context.CurrentFont().Get();

  context.Clear(Color_t(0x80, 0, 0, 0xFF));
  // Copied, not blended over the red: premultiplied half-transparent blue.
  EXPECT_EQ(Pixels(bitmap), std::vector<uint32_t>(15, 0x80000080u));
  EXPECT_EQ(context.CurrentBrush().Get(), brush);
  EXPECT_EQ(context.CurrentPen().Get(), pen);
  EXPECT_EQ(context.CurrentFont().Get(), font);
  EXPECT_TRUE(context.Composite());
  EXPECT_EQ(context.NativeContext().BlendMode(), cg::BlendMode_t::normal);
  // A depth of zero shows that whatever Clear saved it also restored; a leftover save would make a
  // later pop return to the wrong state.
  EXPECT_EQ(context.NativeContext().SaveDepth(), 0);
  // The native brush came back with the state: red again.
  context.FillRectangle(Rect_t(0, 0, 5, 3));
  EXPECT_EQ(Pixel(bitmap, 2, 1), gcRed);
}

TEST(GdiContext, ClearDrawsTheGradientWhenTheRestoredBrushIsAlreadyTheColour) {
  Bitmap_t bitmap(4, 16);
  CoreGraphicsContext_t context(bitmap);
  context.NormalizeOrientation();
  context.PushGraphicsState();
  // The steps build a state with both a red brush and a gradient: red is pushed, the gradient
  // empties the brush, and the pop returns red while the gradient stays. Clear with red then finds
  // its colour already current, skips the setter and so never drops the gradient, which the fill
  // uses instead.
  context.SetBrush(Color_t(gcRed));
  context.PushGraphicsState();
  context.SetBrush(Rect_t(0, 0, 4, 16), Color_t(gcBlue), Color_t(gcGreen));
  context.PopGraphicsState();
  context.Clear(Color_t(gcRed));
  // Blue at the top shading to green at the bottom, red nowhere.
  const uint32_t top = Pixel(bitmap, 1, 0), bottom = Pixel(bitmap, 1, 15);
  // Row 0's centre lies half a pixel into a 16-pixel ramp, about 3 percent of the way, so the blue
  // is a little below full and the limit is 0xE0 instead of 0xFF. The bottom row is judged the
  // same way for green.
  EXPECT_GT(top & 0xFFu, 0xE0u) << std::hex << top;
  EXPECT_GT((bottom >> 8) & 0xFFu, 0xE0u) << std::hex << bottom;
  for (const uint32_t p : Pixels(bitmap)) EXPECT_EQ(p & 0x00FF0000u, 0u) << std::hex << p;
  context.PopGraphicsState();
}

TEST(GdiContext, NormalizeOrientationFlipsOnceAndOnlyAnUnnormalisedContext) {
  {
    Bitmap_t bitmap(20, 20);
    CoreGraphicsContext_t context(bitmap);
    context.NormalizeOrientation();
    // The second call must do nothing. Flipping again would put the origin back at the
    // bottom-left, and pixel (0, 0) would stay empty.
    context.NormalizeOrientation();
    EXPECT_TRUE(context.Normalized());
    context.SetBrush(Color_t(gcRed));
    context.FillRectangle(Rect_t(0, 0, 10, 10));
    EXPECT_EQ(Pixel(bitmap, 0, 0), gcRed);
    EXPECT_EQ(Pixel(bitmap, 9, 9), gcRed);
    // The square covers columns and rows 0 to 9, so index 10 is the first one outside it on each
    // axis.
    EXPECT_EQ(Pixel(bitmap, 0, 10), 0u);
    EXPECT_EQ(Pixel(bitmap, 10, 0), 0u);
  }
  {
    // Unnormalised, the origin is the bottom-left corner.
    Bitmap_t bitmap(20, 20);
    CoreGraphicsContext_t context(bitmap);
    context.SetBrush(Color_t(gcRed));
    context.FillRectangle(Rect_t(0, 0, 10, 10));
    EXPECT_EQ(Pixel(bitmap, 0, 19), gcRed);
    EXPECT_EQ(Pixel(bitmap, 0, 0), 0u);
  }
  {
    // Said to be y-down already: it never flips.
    cg::Image_t image(20, 20);
    cg::Context_t native(image);
    // The last argument declares the native space to be y-down. That holds for a context made
    // straight over an image, where the fill lands in row 0, unlike the bitmap's own context in
    // the block above, where it lands in row 19.
    CoreGraphicsContext_t context(native, gdi::Size_t(20, 20), true);
    context.NormalizeOrientation();
    context.SetBrush(Color_t(gcRed));
    context.FillRectangle(Rect_t(0, 0, 10, 10));
    EXPECT_EQ(image.Row(0)[0], gcRed);
    EXPECT_EQ(image.Row(19)[0], 0u);
  }
}

TEST(GdiContext, TransformsActOnTheNativeSpace) {
  cg::Image_t image(10, 10);
  cg::Context_t native(image);
  {
    CoreGraphicsContext_t context(native, gdi::Size_t(10, 10), true);
    context.PushGraphicsState();
    context.Rotate(90);
    const cg::Point_t p = native.UserToDevice(cg::Point_t{1, 0});
    // The angle is given in degrees. The literal is half pi cut a few digits short, and near zero
    // the cosine magnifies that small difference far beyond the few units in the last place
    // EXPECT_DOUBLE_EQ allows, so the context's conversion has to use a matching constant.
    EXPECT_DOUBLE_EQ(p.x, std::cos(1.570796326794895));
    EXPECT_DOUBLE_EQ(p.y, std::sin(1.570796326794895));
    context.PopGraphicsState();

    context.PushGraphicsState();
    // The first factor adds x to y and the second adds y to x: (1, 1) becomes (1 + 3, 2 + 1) = (4,
    // 3). Swapped factors would give (3, 4).
    context.Shear(2, 3);
    const cg::Point_t s = native.UserToDevice(cg::Point_t{1, 1});
    EXPECT_DOUBLE_EQ(s.x, 1 + 3 * 1);
    EXPECT_DOUBLE_EQ(s.y, 2 * 1 + 1);
    context.PopGraphicsState();

    context.Translate(2, 3);
    // The later call acts on the point first: (1, 1) is scaled to (2, 4) and then moved to (4, 7).
    // In the opposite order the result would be (6, 16).
    context.Scale(2, 4);
    const cg::Point_t t = native.UserToDevice(cg::Point_t{1, 1});
    EXPECT_DOUBLE_EQ(t.x, 4);
    EXPECT_DOUBLE_EQ(t.y, 7);
  }
}

TEST(GdiContext, TheAntiAliasFlagIsNotPartOfTheSavedState) {
  Bitmap_t bitmap(4, 4);
  CoreGraphicsContext_t context(bitmap);
  context.PushGraphicsState();
  context.AntiAlias(false);
  EXPECT_FALSE(context.NativeContext().Antialias());
  context.PopGraphicsState();
  // The two now differ: the context's own flag keeps the last value set, while the native setting
  // went back to what it was at the push.
  EXPECT_FALSE(context.AntiAlias());
  EXPECT_TRUE(context.NativeContext().Antialias());
}

TEST(GdiContext, CompositeOffCopiesAndIsKeptPerState) {
  Bitmap_t bitmap(4, 4);
  CoreGraphicsContext_t context(bitmap);
  context.SetBrush(Color_t(gcRed));
  context.FillRectangle(Rect_t(0, 0, 4, 4));
  context.PushGraphicsState();
  // Without compositing, a fill replaces the pixel, alpha included, so the quarter-opaque black
  // below leaves 0x40000000 and no trace of the red.
  context.Composite(false);
  EXPECT_FALSE(context.Composite());
  context.SetBrush(Color_t(0x40000000u));
  context.FillRectangle(Rect_t(0, 0, 2, 4));
  context.PopGraphicsState();
  EXPECT_TRUE(context.Composite());
  EXPECT_EQ(Pixel(bitmap, 0, 0), 0x40000000u);
  EXPECT_EQ(Pixel(bitmap, 3, 0), gcRed);
  // Blended again after the pop.
  context.SetBrush(Color_t(0x40000000u));
  context.FillRectangle(Rect_t(2, 0, 2, 4));
  // Blended over an opaque pixel, the result stays opaque: 64 + 255 * (1 - 64 / 255) = 255. A copy
  // would have left an alpha of 0x40.
  EXPECT_EQ(Pixel(bitmap, 3, 0) >> 24, 0xFFu);
}

TEST(GdiContext, ClipsNarrowUntilThePop) {
  Bitmap_t bitmap(10, 10);
  CoreGraphicsContext_t context(bitmap);
  context.NormalizeOrientation();
  context.SetBrush(Color_t(gcRed));
  context.PushGraphicsState();
  context.SetClip(Rect_t(0, 0, 5, 10));
  // Successive clips intersect. The first keeps x below 5 and the second y below 5, so only the
  // top-left quarter is painted: (7, 2) fails the first and (2, 7) the second.
  context.SetClip(gdi::Region_t(Rect_t(0, 0, 10, 5)));
  context.FillRectangle(Rect_t(0, 0, 10, 10));
  context.PopGraphicsState();
  EXPECT_EQ(Pixel(bitmap, 2, 2), gcRed);
  EXPECT_EQ(Pixel(bitmap, 7, 2), 0u);
  EXPECT_EQ(Pixel(bitmap, 2, 7), 0u);
  // An empty region leaves the clip as it is.
  gdi::Region_t empty = gdi::Region_t(Rect_t(0, 0, 1, 1)) - gdi::Region_t(Rect_t(0, 0, 1, 1));
  context.SetClip(empty);
  context.FillRectangle(Rect_t(0, 0, 10, 10));
  // Taken literally, an empty clip would let nothing through. The red here also shows that the pop
  // lifted both earlier clips.
  EXPECT_EQ(Pixel(bitmap, 7, 7), gcRed);
}

// The tile a hatch brush repeats.
std::vector<uint32_t> HatchTile(int style) {
  // The bitmap's size doesn't matter, as nothing is drawn; the tile is read back from the brush
  // that the hatch setter made current.
  Bitmap_t bitmap(1, 1);
  CoreGraphicsContext_t context(bitmap);
  context.SetBrush(static_cast<gdi::RenderIntf_t::HatchStyle_t>(style), Color_t(gcRed), Color_t(gcBlue));
  const cg::Image_t& tile = context.CurrentBrush()->Pattern()->Image()->Image();
  std::vector<uint32_t> pixels;
  for (int y = 0; y < tile.Height(); ++y) {
    // Pixels are appended row by row, so pixel (x, y) of a 16-wide tile sits at y * 16 + x.
    for (int x = 0; x < tile.Width(); ++x) pixels.push_back(tile.Row(y)[x]);
  }
  return pixels;
}

TEST(GdiContext, HatchStylesShareTilesAndUnknownOnesArePlain) {
  // A tile is 16 by 16, so 256 pixels of the second colour, the background, mean that no line was
  // drawn.
  const std::vector<uint32_t> plain(256, gcBlue);
  EXPECT_EQ(HatchTile(4), HatchTile(1));
  EXPECT_EQ(HatchTile(5), HatchTile(2));
  EXPECT_EQ(HatchTile(3), plain);
  EXPECT_EQ(HatchTile(6), plain);
  EXPECT_EQ(HatchTile(200), plain);
  EXPECT_NE(HatchTile(0), plain);
  EXPECT_NE(HatchTile(0), HatchTile(1));
  EXPECT_NE(HatchTile(1), HatchTile(2));
  // Vertical lines at x = 2, 6, 10, 14, 1.5 wide: column 2 red, column 4 background.
  const std::vector<uint32_t> vertical = HatchTile(1);
  // The line centred on 2 spans 1.25 to 2.75 and covers three quarters of column 2, which puts red
  // near 191, above 0x80. Column 4 lies between that line and the next, which starts at 5.25, so
  // it must be exactly the background.
  EXPECT_GT((vertical[8 * 16 + 2] >> 16) & 0xFFu, 0x80u);
  EXPECT_EQ(vertical[8 * 16 + 4], gcBlue);
}

TEST(GdiContext, APatternBrushIsNeverEqualToTheLastOne) {
  Bitmap_t bitmap(4, 4);
  CoreGraphicsContext_t context(bitmap);
  cg::Image_t image(2, 2);
  for (int y = 0; y < 2; ++y) image.Row(y)[0] = image.Row(y)[1] = gcGreen;
  const gdi::CoreGraphicsPattern_t pattern(
      glo::AutoPtr<gdi::CoreGraphicsImage_t>(new gdi::CoreGraphicsImage_t(std::move(image))), false);
  context.SetBrush(pattern);
  const auto* first = context.CurrentBrush().Get();
  // Even the same pattern object is applied again, since brushes with a pattern are never treated
  // as equal.
  context.SetBrush(pattern);
  EXPECT_NE(context.CurrentBrush().Get(), first);
  context.FillRectangle(Rect_t(0, 0, 4, 4));
  EXPECT_EQ(Pixels(bitmap), std::vector<uint32_t>(16, gcGreen));
}

TEST(GdiContext, PensCompareOrApplyAsTheirSetterSays) {
  Bitmap_t bitmap(4, 4);
  CoreGraphicsContext_t context(bitmap);
  const gdi::CoreGraphicsPen_t pen(gdi::CoreGraphicsLineDash_t::Dash(), 2, Color_t(gcRed));
  context.SetPen(pen);
  const auto* first = context.CurrentPen().Get();
  EXPECT_EQ(context.NativeContext().LineWidth(), 2);
  // The width is changed natively as a marker: if the next setter applied the pen, it would return
  // to 2. It stays at 5 because a copy with equal dash, width and colour is skipped.
  context.NativeContext().SetLineWidth(5);
  context.SetPen(gdi::CoreGraphicsPen_t(pen));
  EXPECT_EQ(context.CurrentPen().Get(), first);
  EXPECT_EQ(context.NativeContext().LineWidth(), 5);
  // The colour and width setter never compares.
  context.SetPen(Color_t(gcRed), 5);
  const auto* second = context.CurrentPen().Get();
  context.SetPen(Color_t(gcRed), 5);
  EXPECT_NE(context.CurrentPen().Get(), second);
  // A NaN width never equals itself.
  context.SetPen(Color_t(gcRed), std::nan(""));
  const auto* third = context.CurrentPen().Get();
  // This setter does compare, and the pen is a copy of the current one, but NaN differs from
  // itself, so the pen is applied and replaced all the same.
  context.SetPen(gdi::CoreGraphicsPen_t(*context.CurrentPen()));
  EXPECT_NE(context.CurrentPen().Get(), third);
}

TEST(GdiContext, TheGradientPenDrawsLikeThePlainOne) {
  const auto draw = [](bool gradient) {
    Bitmap_t bitmap(12, 12);
    CoreGraphicsContext_t context(bitmap);
    if (gradient) {
      // The second colour and the rectangle have no visible effect: the line comes out as if drawn
      // with the first colour alone.
      context.SetPen(Rect_t(0, 0, 12, 12), Color_t(gcRed), Color_t(gcGreen), 3);
    } else {
      context.SetPen(Color_t(gcRed), 3);
    }
    context.DrawLine(Point_t(1, 1), Point_t(10, 8));
    return Pixels(bitmap);
  };
  const std::vector<uint32_t> plain = draw(false);
  // This guards the comparison after it, which two blank bitmaps would also pass.
  EXPECT_NE(plain, std::vector<uint32_t>(144, 0u));
  EXPECT_EQ(draw(true), plain);
}

TEST(GdiContext, TheNativeContextOfABitmapOutlivesTheBitmapHandle) {
  glo::AutoPtr<gdi::RenderIntf_t> context;
  {
    Bitmap_t bitmap(6, 6);
    // Ownership moves to the outer pointer, so the context lives on when the bitmap handle goes at
    // the end of the block. The fill further down then needs the pixel memory, which the context
    // must keep alive itself.
    context.reset(gdi::NativeContext(bitmap).release());
  }
  auto* cgContext = dynamic_cast<CoreGraphicsContext_t*>(context.get());
  ASSERT_NE(cgContext, nullptr);
  context->SetBrush(Color_t(gcRed));
  context->FillRectangle(Rect_t(0, 0, 6, 6));
  EXPECT_EQ(cgContext->Width(), 6);
}

TEST(GdiContext, FontsComeFromTheCacheOrAsCopies) {
  Bitmap_t bitmap(2, 2);
  CoreGraphicsContext_t context(bitmap);
  const gdi::FontDescription_t description(gdi::BaseFontName(), 17);
  context.SetFont(description);
  // A description is resolved through the shared cache, so asking the cache for the same
  // description returns the very object the context holds.
  EXPECT_EQ(context.CurrentFont().Get(), gdi::FontCache().CreateOrRetrieveFont(description).Get());
  gdi::Font_t font(description);
  font.SetUnderline(true);
  context.SetFont(font);
  // A font passed as an object is copied with its underline flag, so the context doesn't depend on
  // the caller's font staying alive.
  EXPECT_NE(context.CurrentFont().Get(), &font);
  EXPECT_TRUE(context.CurrentFont()->Underline());
  EXPECT_EQ(context.CurrentFont()->Size(), 17);
}

}  // namespace gdi_context_test
