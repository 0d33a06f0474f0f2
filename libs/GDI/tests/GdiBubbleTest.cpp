// Callout bubbles: the preferred place above and right of the anchor, the search around
// it when that place is taken or outside the area, the tail's tip, what is left current
// afterwards, and the text of DrawBubbleString, by pixel probes and the returned boxes.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "GDI_Bitmap.h"
#include "GdiPixelProbes.h"
#include "GDI_CoreGraphicsContext.h"
#include "GDI_Font.h"
#include "GDI_Gradient.h"
#include "GDI_Pen.h"

namespace gdi_bubble_test {

using namespace gdi_pixel_probes;  // NOLINT: the probes and colours of every drawing test

using gdi::Bitmap_t;
using gdi::Color_t;
using gdi::CoreGraphicsContext_t;
using gdi::Point_t;
using gdi::Rect_t;
using gdi::Size_t;

const Color_t gcFill(0xFFFFF0C0u);
const Color_t gcGradientEnd(0xFF0000FFu);
const Color_t gcOutline(0xFF000000u);
const Color_t gcNoOutline(0x00000000u);

uint32_t Alpha(const Bitmap_t& bitmap, unsigned long x, unsigned long y) { return Pixel(bitmap, x, y) >> 24; }

struct Canvas_t {
  Bitmap_t bitmap{300, 200};
  CoreGraphicsContext_t context{bitmap};
  Canvas_t() { context.NormalizeOrientation(); }

  Rect_t Bubble(const Point_t& anchor, std::vector<Rect_t>& occupied, int64_t gap = 0, bool shadow = false,
                const Color_t& outline = gcOutline, const Rect_t& area = Rect_t(0, 0, 300, 200)) {
    return context.DrawBubble(anchor, Size_t(40, 12), area, occupied, gap, gcFill, gcGradientEnd, outline, 6, shadow);
  }
};

void ExpectRect(const Rect_t& actual, const Rect_t& expected, double tolerance = 1e-9) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.width, expected.width, tolerance);
  EXPECT_NEAR(actual.height, expected.height, tolerance);
}

TEST(GdiBubble, FarFromAnythingTheBubbleSitsAboveAndRightWithItsTailToTheAnchor) {
  Canvas_t canvas;
  std::vector<Rect_t> occupied;
  const Rect_t text = canvas.Bubble(Point_t(100, 100), occupied);
  ExpectRect(text, Rect_t(104, 64, 40, 12));
  ASSERT_EQ(occupied.size(), 1u);
  ExpectRect(occupied[0], Rect_t(100, 60, 48, 20));  // the bottom 20 above the anchor
  const Bitmap_t& b = canvas.bitmap;
  // The body in the fill colour (the gradient is made current, not used).
  EXPECT_EQ(Pixel(b, 124, 70), gcFill.GetValue());
  // The tail's base runs from the box's left + 15 to + 25; its tip is on the anchor.
  EXPECT_EQ(Alpha(b, 120, 81), 255u);
  EXPECT_EQ(Alpha(b, 110, 82), 0u);
  EXPECT_EQ(Alpha(b, 130, 82), 0u);
  EXPECT_GT(Alpha(b, 104, 95), 0u);
  EXPECT_EQ(Alpha(b, 110, 95), 0u);
  EXPECT_EQ(Alpha(b, 100, 101), 0u);
}

// The lowest row with ink and the columns it has ink in.
struct LowestInk_t {
  long row = -1;
  long first = -1, last = -1;
};

LowestInk_t LowestInk(const Bitmap_t& bitmap) {
  LowestInk_t ink;
  for (unsigned long y = 0; y < bitmap.Height(); ++y) {
    for (unsigned long x = 0; x < bitmap.Width(); ++x) {
      if (Alpha(bitmap, x, y) == 0) continue;
      if (ink.row != static_cast<long>(y)) ink = LowestInk_t{static_cast<long>(y), static_cast<long>(x), 0};
      ink.last = static_cast<long>(x);
    }
  }
  return ink;
}

TEST(GdiBubble, ATipGapMovesTheTipTowardsTheBoxAtFortyFiveDegrees) {
  // Without an outline the fill alone shows where the tip is.
  Canvas_t flush;
  std::vector<Rect_t> occupied;
  flush.Bubble(Point_t(100, 100), occupied, 0, false, gcNoOutline);
  const LowestInk_t onAnchor = LowestInk(flush.bitmap);
  EXPECT_EQ(onAnchor.row, 99);
  EXPECT_EQ(onAnchor.first, 100);

  // The tip at (107.07..., 92.92...).
  Canvas_t gap;
  occupied.clear();
  gap.Bubble(Point_t(100, 100), occupied, 10, false, gcNoOutline);
  const LowestInk_t moved = LowestInk(gap.bitmap);
  EXPECT_EQ(moved.row, 92);
  EXPECT_GE(moved.first, 107);
  EXPECT_LE(moved.last, 109);
}

TEST(GdiBubble, ATakenPlaceSendsTheBubbleToTheFirstFreeSearchAngle) {
  Canvas_t canvas;
  std::vector<Rect_t> occupied;
  canvas.Bubble(Point_t(100, 100), occupied);
  const Rect_t second = canvas.Bubble(Point_t(100, 100), occupied);
  // 45 to 165 degrees all cut the first box; 180 puts the box straight right of the
  // anchor, its centre 60.0496... away (the ellipse's horizontal semi-axis).
  ExpectRect(second, Rect_t(140.0496, 94, 40, 12), 1e-4);
  ASSERT_EQ(occupied.size(), 2u);
  EXPECT_FALSE(occupied[1].IntersectsWith(occupied[0]));
  // The tail leaves the box's left side for the anchor.
  EXPECT_GT(Alpha(canvas.bitmap, 120, 100), 0u);
  EXPECT_EQ(Alpha(canvas.bitmap, 120, 104), 0u);
  EXPECT_EQ(Pixel(canvas.bitmap, 160, 100), gcFill.GetValue());
}

TEST(GdiBubble, InTheAreasTopRightCornerTheSearchFindsTheFirstPlaceInside) {
  Canvas_t canvas;
  std::vector<Rect_t> occupied;
  const Rect_t area(0, 0, 200, 200);
  const Rect_t text = canvas.Bubble(Point_t(195, 5), occupied, 0, false, gcOutline, area);
  // 315 degrees: below and left, the centre 23.096 away on both axes.
  ExpectRect(text, Rect_t(151.904, 22.096, 40, 12), 1e-3);
  ASSERT_EQ(occupied.size(), 1u);
  EXPECT_TRUE(area.Contains(occupied[0]));
  // The tail leaves by the top edge, up to the anchor.
  EXPECT_GT(Alpha(canvas.bitmap, 193, 8), 0u);
}

TEST(GdiBubble, InAStripEndingAtTheAnchorTheBubbleFindsThePlaceStraightLeft) {
  // Only the box straight left of the anchor (the 360-degree try) fits the strip.
  Canvas_t canvas;
  std::vector<Rect_t> occupied;
  const Rect_t area(50, 89, 105, 22);
  const Rect_t text = canvas.Bubble(Point_t(150, 100), occupied, 0, false, gcOutline, area);
  ExpectRect(text, Rect_t(150 - 60.0496 - 20, 94, 40, 12), 1e-4);
  ASSERT_EQ(occupied.size(), 1u);
  EXPECT_TRUE(area.Contains(occupied[0]));
  // The body, and the tail from the box's right side to the anchor; nothing beyond it.
  EXPECT_EQ(Pixel(canvas.bitmap, 90, 100), gcFill.GetValue());
  EXPECT_GT(Alpha(canvas.bitmap, 135, 100), 0u);
  EXPECT_EQ(Alpha(canvas.bitmap, 153, 100), 0u);
}

TEST(GdiBubble, ABoxThatFitsNowhereDrawsNothing) {
  Canvas_t canvas;
  std::vector<Rect_t> occupied{Rect_t(250, 0, 10, 10)};
  const Rect_t text = canvas.Bubble(Point_t(15, 15), occupied, 0, true, gcOutline, Rect_t(0, 0, 30, 30));
  EXPECT_TRUE(text.Equals(Rect_t(0, 0, 0, 0)));
  EXPECT_EQ(occupied.size(), 1u);
  EXPECT_EQ(Pixels(canvas.bitmap), std::vector<uint32_t>(300 * 200, 0u));

  const gdi::FontDescription_t font(gdi::BaseFontName(), 14);
  EXPECT_FALSE(canvas.context.DrawBubbleString(Point_t(15, 15), L"Summit", Rect_t(0, 0, 30, 30), occupied, 0, gcFill,
                                               gcGradientEnd, gcOutline, Color_t(gcRed), font, 6, false));
  EXPECT_EQ(Pixels(canvas.bitmap), std::vector<uint32_t>(300 * 200, 0u));
  EXPECT_EQ(canvas.context.CurrentFont()->Size(), 14);  // the font stays set
}

TEST(GdiBubble, WithoutShadowTheOutlinePenAndTheGradientStayCurrent) {
  Canvas_t canvas;
  canvas.context.SetBrush(Color_t(gcGreen));
  std::vector<Rect_t> occupied;
  canvas.Bubble(Point_t(100, 100), occupied);
  EXPECT_FALSE(canvas.context.CurrentBrush());
  ASSERT_TRUE(canvas.context.CurrentPen());
  EXPECT_EQ(canvas.context.CurrentPen()->Width(), 1.0);
  EXPECT_EQ(canvas.context.CurrentPen()->Color().GetValue(), gcOutline.GetValue());
  EXPECT_TRUE(canvas.context.CurrentGradient());
  // A fill now paints the gradient over the area: fill colour at the top, blue below.
  canvas.context.FillRectangle(Rect_t(0, 150, 20, 50));
  const uint32_t low = Pixel(canvas.bitmap, 5, 198);
  EXPECT_GT(low & 0xFFu, 0xE0u);
  EXPECT_LT((low >> 16) & 0xFFu, 0x20u);
}

TEST(GdiBubble, WithShadowPenAndBrushComeBackAndTheShadowFallsBelow) {
  Canvas_t plain;
  std::vector<Rect_t> occupied;
  plain.Bubble(Point_t(100, 100), occupied);
  EXPECT_EQ(Alpha(plain.bitmap, 140, 86), 0u);

  Canvas_t shaded;
  shaded.context.SetBrush(Color_t(gcGreen));
  shaded.context.SetPen(Color_t(gcRed), 3);
  const auto brush = shaded.context.CurrentBrush();
  const auto pen = shaded.context.CurrentPen();
  occupied.clear();
  shaded.Bubble(Point_t(100, 100), occupied, 0, true);
  EXPECT_EQ(occupied.size(), 1u);
  EXPECT_EQ(shaded.context.CurrentBrush().Get(), brush.Get());
  EXPECT_EQ(shaded.context.CurrentPen().Get(), pen.Get());
  EXPECT_TRUE(shaded.context.CurrentGradient());
  EXPECT_EQ(shaded.context.NativeContext().SaveDepth(), 0);
  // Ten below the box on the screen, away from the tail.
  EXPECT_GT(Alpha(shaded.bitmap, 140, 86), 0u);
  EXPECT_EQ(Alpha(shaded.bitmap, 140, 50), 0u);
}

TEST(GdiBubble, TheStringStartsFourInsideTheBoxInTheTextColour) {
  Canvas_t canvas;
  std::vector<Rect_t> occupied;
  const gdi::FontDescription_t font(gdi::BaseFontName(), 14);
  ASSERT_TRUE(canvas.context.DrawBubbleString(Point_t(100, 150), L"Summit", Rect_t(0, 0, 300, 200), occupied, 0,
                                              gcFill, gcGradientEnd, gcNoOutline, Color_t(gcRed), font, 6, false));
  ASSERT_EQ(occupied.size(), 1u);
  const Rect_t box = occupied[0];
  EXPECT_EQ(box.GetLeft(), 100);
  EXPECT_EQ(box.GetBottom(), 130);
  ASSERT_TRUE(canvas.context.CurrentBrush());
  EXPECT_EQ(canvas.context.CurrentBrush()->Color().GetValue(), gcRed);
  // Red ink inside the text rectangle only.
  const Rect_t text(box.GetLeft() + 4, box.GetTop() + 4, box.GetWidth() - 8, box.GetHeight() - 8);
  bool red = false;
  for (unsigned long y = 0; y < 200; ++y) {
    for (unsigned long x = 0; x < 300; ++x) {
      const uint32_t p = Pixel(canvas.bitmap, x, y);
      const bool reddish = ((p >> 16) & 0xFFu) > 0xC0u && ((p >> 8) & 0xFFu) < 0x80u;
      if (!reddish) continue;
      red = true;
      EXPECT_TRUE(Rect_t(text.x - 1, text.y - 1, text.width + 2, text.height + 2).Contains(Point_t(x + 0.5, y + 0.5)))
          << x << "," << y;
    }
  }
  EXPECT_TRUE(red);
}

}  // namespace gdi_bubble_test
