// The drawing context: transformations that cannot be inverted leave the context usable,
// and text measures at one unit a point.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "CG_Context.h"
#include "CG_Image.h"
#include "CG_Text.h"
#include "CG_TextLines.h"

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

TEST(CgContext, ANewContextStrokesOneUnitWide) {
  cg::Image_t image(10, 10);
  cg::Context_t context(image);
  EXPECT_EQ(context.LineWidth(), 1.0);
  // A vertical line through the middle of column 4: one column wide, fully covered.
  context.SetStrokeColor({0, 0, 0, 1});
  context.MoveTo({4.5, 0});
  context.LineTo({4.5, 10});
  context.StrokePath();
  std::string row;
  for (int x = 0; x < 10; ++x) row += cg::UnpackPixel(image.Row(5)[x]).a > 0 ? '#' : '.';
  EXPECT_EQ(row, "....#.....");
  // The width set later follows the state stack back to the default.
  context.Save();
  context.SetLineWidth(3);
  context.Restore();
  EXPECT_EQ(context.LineWidth(), 1.0);
}

// A horizontal line of 1 point along row 1 (y 1 to 2), 30 points long, stroked with the
// pattern; answers which of its columns came out opaque.
std::string DashedRow(double phase, const std::vector<double>& lengths, bool restoreFirst) {
  cg::Image_t image(30, 4);
  cg::Context_t context(image);
  context.SetStrokeColor({0, 0, 0, 1});
  context.SetLineWidth(1);
  context.Save();
  context.SetLineDash(phase, lengths);
  if (restoreFirst) context.Restore();
  context.MoveTo({0, 1.5});
  context.LineTo({30, 1.5});
  context.StrokePath();
  std::string row;
  for (int x = 0; x < 30; ++x) row += cg::UnpackPixel(image.Row(1)[x]).a > 127 ? '#' : '.';
  return row;
}

TEST(CgContext, DashPatternsAlternateDashesAndGapsAndFollowTheStateStack) {
  EXPECT_EQ(DashedRow(0, {3}, false), "###...###...###...###...###...");
  EXPECT_EQ(DashedRow(1, {3}, false), "##...###...###...###...###...#");
  EXPECT_EQ(DashedRow(0, {2, 1}, false), "##.##.##.##.##.##.##.##.##.##.");
  EXPECT_EQ(DashedRow(0, {3}, true), std::string(30, '#'));
  // Patterns Cairo cannot draw give solid lines and leave the context working.
  EXPECT_EQ(DashedRow(0, {0, 0}, false), std::string(30, '#'));
  EXPECT_EQ(DashedRow(0, {-1, 2}, false), std::string(30, '#'));
  EXPECT_EQ(DashedRow(NAN, {3}, false), std::string(30, '#'));
}

TEST(CgContext, CopyModeEvenOddFillsAndArcs) {
  cg::Image_t image(12, 12);
  cg::Context_t context(image);
  context.SetFillColor({1, 0, 0, 1});
  context.AddRect({{0, 0}, {12, 12}});
  context.FillPath();
  context.Save();
  context.SetBlendMode(cg::BlendMode_t::copy);
  EXPECT_EQ(context.BlendMode(), cg::BlendMode_t::copy);
  context.SetFillColor({0, 0, 0, 0});
  // A square with a square inside: even-odd leaves the inner one alone.
  context.AddRect({{0, 0}, {6, 6}});
  context.AddRect({{2, 2}, {2, 2}});
  context.FillPath(cg::FillRule_t::evenOdd);
  context.Restore();
  EXPECT_EQ(context.BlendMode(), cg::BlendMode_t::normal);
  EXPECT_EQ(image.Row(0)[0], 0u);                // copied transparent
  EXPECT_EQ(image.Row(3)[3], 0xFFFF0000u);       // the hole
  EXPECT_EQ(image.Row(8)[8], 0xFFFF0000u);       // never covered
  // Non-zero, the inner square is filled too.
  context.SetFillColor({0, 0, 1, 1});
  context.AddRect({{6, 6}, {6, 6}});
  context.AddRect({{8, 8}, {2, 2}});
  context.FillPath();
  EXPECT_EQ(image.Row(9)[9], 0xFF0000FFu);

  cg::Image_t ring(20, 20);
  cg::Context_t arcs(ring);
  arcs.SetStrokeColor({0, 0, 0, 1});
  arcs.SetLineWidth(2);
  // A quarter from the x axis towards the y axis: the lower right on a y-down target.
  arcs.AddArc({10, 10}, 6, 0, std::numbers::pi / 2, false);
  arcs.StrokePath();
  EXPECT_GT(cg::UnpackPixel(ring.Row(14)[14]).a, 0.5);
  EXPECT_EQ(ring.Row(5)[5], 0u);
  arcs.AddArc({10, 10}, 6, 0, std::numbers::pi / 2, true);
  arcs.StrokePath();
  EXPECT_GT(cg::UnpackPixel(ring.Row(5)[5]).a, 0.5);
}

TEST(CgContext, ShadowsFallUnderFillsAndFollowTheStateStack) {
  cg::Image_t image(30, 30);
  cg::Context_t context(image);
  context.SetFillColor({1, 0, 0, 1});
  context.Save();
  context.SetShadow({0, 10}, 0, {0, 0, 1, 1});
  EXPECT_TRUE(context.HasShadow());
  context.AddRect({{5, 5}, {10, 10}});
  context.FillPath();
  context.Restore();
  EXPECT_FALSE(context.HasShadow());
  EXPECT_EQ(image.Row(10)[10], 0xFFFF0000u);  // the fill over its shadow
  EXPECT_EQ(image.Row(20)[10], 0xFF0000FFu);  // the sharp shadow ten below
  EXPECT_EQ(image.Row(27)[10], 0u);
  context.AddRect({{20, 5}, {5, 5}});
  context.FillPath();
  EXPECT_EQ(image.Row(17)[22], 0u);  // no shadow after the restore
}

TEST(CgContext, ConcatenatedTransformsApplyFirst) {
  cg::Image_t image(4, 4);
  cg::Context_t context(image);
  context.Translate(10, 0);
  context.ConcatTransform(cg::AffineTransform_t{1, 2, 3, 1, 0, 0});
  const cg::Point_t p = context.UserToDevice({1, 1});
  EXPECT_DOUBLE_EQ(p.x, 10 + 1 + 3);
  EXPECT_DOUBLE_EQ(p.y, 2 + 1);
  context.SetAntialias(false);
  EXPECT_FALSE(context.Antialias());
}

TEST(CgText, LinesBreakBetweenWordsAndTheirOutlinesFillTheirInk) {
  const std::string face = cg::SystemFontFace();
  const cg::TextLines_t one("alpha beta", face, 20, 0);
  ASSERT_EQ(one.Lines().size(), 1u);
  const cg::TextLineMetrics_t& line = one.Lines()[0];
  EXPECT_GT(line.ascent, 10);
  EXPECT_GT(line.descent, 2);
  EXPECT_LT(line.ink.origin.y, 0);  // the ink rises above the baseline
  const cg::TextLines_t broken("alpha beta alpha", face, 20, line.width + 1);
  ASSERT_EQ(broken.Lines().size(), 2u);
  EXPECT_LE(broken.Lines()[0].width, line.width + 1);
  EXPECT_EQ(cg::TextLines_t("", face, 20, 0).Lines().size(), 0u);
  EXPECT_EQ(cg::TextLines_t("a\nb\nc", face, 20, 0).Lines().size(), 3u);

  cg::Image_t image(160, 40);
  cg::Context_t context(image);
  context.SetFillColor({0, 0, 0, 1});
  context.AddTextLinePath(one, 0, {5, 30});
  context.FillPath();
  int left = 1000, right = -1, top = 1000, bottom = -1;
  for (int y = 0; y < 40; ++y) {
    for (int x = 0; x < 160; ++x) {
      if (cg::UnpackPixel(image.Row(y)[x]).a < 0.25) continue;
      left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
    }
  }
  EXPECT_NEAR(left, 5 + line.ink.origin.x, 1.5);
  EXPECT_NEAR(right + 1, 5 + line.ink.origin.x + line.ink.size.width, 1.5);
  EXPECT_NEAR(top, 30 + line.ink.origin.y, 1.5);
  EXPECT_NEAR(bottom + 1, 30 + line.ink.origin.y + line.ink.size.height, 1.5);
  // A line that does not exist adds nothing.
  cg::Image_t other(160, 40);
  cg::Context_t missing(other);
  missing.SetFillColor({0, 0, 0, 1});
  missing.AddTextLinePath(one, 1, {5, 30});
  missing.FillPath();
  EXPECT_EQ(Opaque(other), 0);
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

namespace cg_context_placed_tests {

// A picture with detail at every pixel (a gradient crossed by a fine checker, partly
// transparent), so any change of the sampling shows.
cg::Image_t Picture(int width, int height) {
  cg::Image_t image(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const auto a = static_cast<uint8_t>(((x + y) % 3 == 0) ? 128 : 255);
      const auto level = [a](int v) { return static_cast<uint8_t>(v % 256 * a / 255); };
      image.Row(y)[x] = cg::PackPixel({level(x * 7 + ((x ^ y) & 1) * 90), level(y * 5), level(x * y), a});
    }
  }
  return image;
}

// A background the image is composited over, partly transparent too.
void Background(cg::Image_t& target) {
  for (int y = 0; y < target.Height(); ++y)
    for (int x = 0; x < target.Width(); ++x) target.Row(y)[x] = cg::PackPixel({0, 40, 80, 160});
}

struct Case_t {
  double scale;  // of the context, as a view showing the frame smaller or larger
  cg::Rect_t destination;
  bool clip;
  bool copied;  // drawn through a copy; otherwise directly
};

// Draws the picture through a pre-scaled copy when the context offers a placement,
// directly otherwise; reports whether the copy was used.
bool DrawThroughCopy(cg::Context_t& context, const cg::Image_t& picture, const cg::Rect_t& destination) {
  const auto placement = context.Placement(picture, destination);
  if (!placement) {
    context.DrawImage(picture, destination);
    return false;
  }
  context.DrawPlaced(*context.RenderPlaced(picture, destination, *placement), *placement);
  return true;
}

TEST(CgContextPlaced, APreScaledCopyDrawsTheSamePixelsAsDrawingTheImage) {
  const cg::Image_t picture = Picture(97, 61);
  const Case_t cases[] = {
      {2.0 / 3.0, {{100, 50}, {97, 61}}, false, true},  // the editor's 1280 view of a 1920 frame
      {2.0 / 3.0, {{121.25, 60.5}, {48.5, 30.5}}, true, true},  // icons at half their size, in the clip
      {2.0 / 3.0, {{101.25, 40.5}, {48.5, 30.5}}, true, true},  // cut by the clip
      {2.0 / 3.0, {{110.2, 55.4}, {48.5, 30.5}}, true, true},   // its edges on the clip's
      {1.0, {{10.3, 20.7}, {97, 61}}, false, true},              // unscaled between pixels
      {1.0, {{12, 8}, {194, 122}}, false, true},                 // twice the size
      {0.5, {{120, 60}, {97, 61}}, true, true},
      {0.3737, {{211.9, 123.1}, {140, 70}}, false, true},
      {1.5, {{-20.5, -10.25}, {97, 61}}, false, false},  // partly off the target
      {1.5, {{100.5, 60.25}, {97, 61}}, false, false},   // partly off the target
      {2.0 / 3.0, {{77.7, 66.6}, {13.1, 9.9}}, false, true},
      {2.0 / 3.0, {{166.1, 83.3}, {29.9, 16.7}}, true, true},
      {2.0 / 3.0, {{166.1, 83.3}, {29.9, 16.7}}, false, true},
  };
  for (const Case_t& c : cases) {
    SCOPED_TRACE(testing::Message() << "scale " << c.scale << " at " << c.destination.origin.x << ","
                                    << c.destination.origin.y << " size " << c.destination.size.width << "x"
                                    << c.destination.size.height);
    cg::Image_t direct(240, 160), copied(240, 160);
    Background(direct);
    Background(copied);
    bool used = false;
    for (cg::Image_t* target : {&direct, &copied}) {
      cg::Context_t context(*target);
      context.Scale(c.scale, c.scale);
      if (c.clip) {
        context.AddRect({{110.2, 55.4}, {180, 90}});
        context.ClipToPath();
      }
      if (target == &direct) {
        context.DrawImage(picture, c.destination);
      } else {
        used = DrawThroughCopy(context, picture, c.destination);
      }
    }
    EXPECT_EQ(used, c.copied);
    int differing = 0, largest = 0;
    for (int y = 0; y < 160; ++y) {
      for (int x = 0; x < 240; ++x) {
        const uint32_t a = direct.Row(y)[x], b = copied.Row(y)[x];
        if (a == b) continue;
        ++differing;
        for (int shift = 0; shift < 32; shift += 8)
          largest = std::max(largest, std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)));
      }
    }
    EXPECT_EQ(differing, 0) << "largest difference " << largest;
  }
}

TEST(CgContextPlaced, NoPlacementWhereACopyCannotStandIn) {
  const cg::Image_t picture = Picture(40, 30);
  cg::Image_t target(200, 100);
  cg::Context_t context(target);
  // Unscaled at whole pixels: drawn as it is.
  EXPECT_FALSE(context.Placement(picture, {{5, 6}, {40, 30}}));
  // Mirrored, empty or not a number.
  EXPECT_FALSE(context.Placement(picture, {{50, 6}, {-40, 30}}));
  EXPECT_FALSE(context.Placement(picture, {{5, 6}, {0, 30}}));
  EXPECT_FALSE(context.Placement(picture, {{NAN, 6}, {40, 30}}));
  // A copy larger than the target.
  EXPECT_FALSE(context.Placement(picture, {{0, 0}, {400, 300}}));
  context.Save();
  context.Rotate(0.3);
  EXPECT_FALSE(context.Placement(picture, {{5, 6}, {20, 15}}));
  context.Restore();
  // A clip of another shape, even around the image; the rectangle clip after it is
  // restored leaves the copy usable again.
  context.Save();
  context.MoveTo({0, 0});
  context.LineTo({200, 0});
  context.LineTo({0, 100});
  context.ClipToPath();
  EXPECT_FALSE(context.Placement(picture, {{5.25, 6.5}, {20, 15}}));
  context.Restore();
  context.Save();
  context.AddRect({{4.5, 6}, {30, 30}});
  context.ClipToPath();
  EXPECT_FALSE(context.Placement(picture, {{5.25, 6.5}, {20, 15}})->clipped);
  EXPECT_TRUE(context.Placement(picture, {{5.25, 6.5}, {40, 15}})->clipped);
  EXPECT_FALSE(context.Placement(picture, {{50.25, 6.5}, {40, 15}})) << "wholly clipped away";
  context.Restore();
  const auto placement = context.Placement(picture, {{5.25, 6.5}, {20, 15}});
  ASSERT_TRUE(placement);
  EXPECT_EQ(placement->x, 5);
  EXPECT_EQ(placement->y, 6);
  EXPECT_EQ(placement->fractionX, 0.25);
  EXPECT_EQ(placement->fractionY, 0.5);
  EXPECT_EQ(placement->width, 21);
  EXPECT_EQ(placement->height, 16);
  EXPECT_EQ(placement->scaleX, 0.5);
}

}  // namespace cg_context_placed_tests
