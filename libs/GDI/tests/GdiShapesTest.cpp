// Lines and shapes of the drawing context: how polylines are batched into strokes (a
// context that records its strokes), what NaN points do, dashes, gradients in polygons,
// regions with holes, arcs and rounded rectangles with shadow, by pixel probes.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "CG_Context.h"
#include "BIN_StringStream.h"
#include "CG_Image.h"
#include "GDI_Bitmap.h"
#include "GdiPixelProbes.h"
#include "GDI_CoreGraphicsContext.h"
#include "GDI_CoreGraphicsImage.h"
#include "GDI_Font.h"
#include "GDI_Pattern.h"
#include "GDI_Pen.h"
#include "GDI_Region.h"
#include "GLO_Blackbox.h"

namespace gdi_shapes_test {

using namespace gdi_pixel_probes;  // NOLINT: the probes and colours of every drawing test

using gdi::Bitmap_t;
using gdi::Color_t;
using gdi::CoreGraphicsContext_t;
using gdi::Point_t;
using gdi::PointBuffer_t;
using gdi::Rect_t;

// The top byte of a pixel word is its alpha: 0 where nothing was drawn, 0xFF where the pixel is
// opaque.
uint32_t Alpha(const Bitmap_t& bitmap, unsigned long x, unsigned long y) { return Pixel(bitmap, x, y) >> 24; }

PointBuffer_t Points(std::initializer_list<Point_t> points) {
  PointBuffer_t buffer;
  buffer.assign(points.begin(), points.end());
  return buffer;
}

// Counts its strokes and still draws them.
class RecordingContext_t : public CoreGraphicsContext_t {
 public:
  using CoreGraphicsContext_t::CoreGraphicsContext_t;
  int strokes = 0;

 protected:
  // The base class reaches this override through the virtual call, once per stroke. Passing the
  // call on keeps the ink, so a test can check the count and the pixels of the same drawing.
  void StrokeCurrentPath() override {
    ++strokes;
    CoreGraphicsContext_t::StrokeCurrentPath();
  }
};

// The remainders keep the points inside a 20 by 20 bitmap, and neighbouring points always differ
// in x, so no segment has zero length.
PointBuffer_t Zigzag(size_t count) {
  PointBuffer_t points;
  for (size_t i = 0; i < count; ++i) points.emplace_back(static_cast<double>(i % 20), static_cast<double>(i % 7));
  return points;
}

size_t Count(const std::string& text, const std::string& word) {
  size_t n = 0;
  // The search resumes one character after the start of each match, so overlapping matches count
  // separately.
  for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) ++n;
  return n;
}

TEST(GdiShapes, PolylinesAreStrokedInBatchesOfAHundredSegments) {
  struct Case_t {
    size_t points;
    int strokes;
  };
  // n points make n - 1 segments, and each started hundred costs one stroke: 101 points are 100
  // segments and one stroke, 102 points need a second, and 250 points (249 segments) need three.
  // Fewer than two points have no segment and stroke nothing.
  const Case_t cases[] = {{0, 0}, {1, 0}, {2, 1}, {100, 1}, {101, 1}, {102, 2}, {201, 2}, {250, 3}};
  for (const Case_t& c : cases) {
    Bitmap_t bitmap(20, 20);
    RecordingContext_t context(bitmap);
    context.DrawPolyLine(Zigzag(c.points));
    EXPECT_EQ(context.strokes, c.strokes) << c.points;
  }
}

TEST(GdiShapes, ANaNPointSkipsItsTwoSegmentsAndThePathRunsOn) {
  Bitmap_t bitmap(40, 10);
  RecordingContext_t context(bitmap);
  context.NormalizeOrientation();
  context.SetPen(Color_t(gcRed), 1);
  PointBuffer_t points;
  // The points lie 5 apart from x = 0 to x = 35. At y = 5.5 a line one unit wide covers pixel row
  // 5 exactly, which is the row probed below.
  for (int i = 0; i < 8; ++i) points.emplace_back(5.0 * i, 5.5);
  // Point 5 ends the segment from p4 and starts the one to p6, so two segments are skipped and two
  // warnings are expected.
  points[5].y = std::numeric_limits<double>::quiet_NaN();
  // The capture has to start before the drawing call, since the warnings are written to stderr
  // while it runs.
  testing::internal::CaptureStderr();
  context.DrawPolyLine(points);
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_EQ(Count(log, "WARNING: Attempted to draw polyline with NaN point value"), 2u) << log;
  // The same warning must also reach the blackbox's current text, not only stderr.
  EXPECT_NE(glo::Blackbox().CurrentText().find("Attempted to draw polyline with NaN point value"), std::string::npos);
  EXPECT_EQ(context.strokes, 1);
  // From p4 (20, 5.5) straight on to p7 (35, 5.5): the line has no gap.
  for (unsigned long x = 1; x < 35; ++x) EXPECT_GT(Alpha(bitmap, x, 5), 0u) << x;

  // A skipped segment 99 still closes its batch.
  Bitmap_t other(20, 20);
  RecordingContext_t batches(other);
  PointBuffer_t long_line = Zigzag(201);
  // Point 100 belongs to segments 99 and 100, the last of the first batch and the first of the
  // second. If skipping segment 99 also skipped the end of its batch, all 200 segments would run
  // into one stroke.
  long_line[100].x = std::numeric_limits<double>::quiet_NaN();
  testing::internal::CaptureStderr();
  batches.DrawPolyLine(long_line);
  // The text is not needed here, but this call ends the capture that was started above.
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(batches.strokes, 2);
}

TEST(GdiShapes, APatternPenStrokesEverySegmentByItself) {
  cg::Image_t image(4, 4);
  // Every pixel of the tile is the same opaque green, so the probes do not depend on where the
  // pattern's tiles begin.
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 4; ++x) image.Row(y)[x] = gcGreen;
  }
  const gdi::CoreGraphicsPattern_t pattern(
      glo::AutoPtr<gdi::CoreGraphicsImage_t>(new gdi::CoreGraphicsImage_t(std::move(image))), false);
  Bitmap_t bitmap(20, 20);
  RecordingContext_t context(bitmap);
  context.NormalizeOrientation();
  context.SetPen(pattern, 3);
  // Three segments in a stair. A plain pen would batch them into one stroke, so a count of 3 shows
  // that the pattern pen strokes them singly.
  const PointBuffer_t points = Points({Point_t(2, 10), Point_t(10, 10), Point_t(10, 18), Point_t(18, 18)});
  context.DrawPolyLine(points);
  EXPECT_EQ(context.strokes, 3);
  EXPECT_EQ(Pixel(bitmap, 6, 10), gcGreen);
  EXPECT_EQ(Pixel(bitmap, 10, 14), gcGreen);
  // This pixel lies well above the stair, so it shows that the pattern stays within the strokes.
  EXPECT_EQ(Pixel(bitmap, 5, 2), 0u);
}

TEST(GdiShapes, SmoothLinesAreThePolyline) {
  // Each run gets a fresh bitmap and context, so the two results can differ only through the
  // drawing method.
  const auto draw = [](bool smooth) {
    Bitmap_t bitmap(24, 24);
    CoreGraphicsContext_t context(bitmap);
    context.SetPen(Color_t(gcBlue), 2.5);
    PointBuffer_t points = Points({Point_t(1, 1), Point_t(20, 5), Point_t(8, 22), Point_t(22, 22)});
    if (smooth) {
      context.DrawSmoothLine(points);
    } else {
      context.DrawPolyLine(points);
    }
    return Pixels(bitmap);
  };
  const std::vector<uint32_t> line = draw(false);
  // Two blank bitmaps would also be equal, so the polyline must first be shown to leave some ink.
  EXPECT_NE(line, std::vector<uint32_t>(24 * 24, 0u));
  EXPECT_EQ(draw(true), line);
}

TEST(GdiShapes, DashedLinesHaveGapsAndLeaveThePenAsItWas) {
  Bitmap_t bitmap(60, 5);
  CoreGraphicsContext_t context(bitmap);
  context.NormalizeOrientation();
  const gdi::CoreGraphicsPen_t pen(Color_t(gcRed), 1);
  context.SetPen(pen);
  // The address is kept so that the checks below ask for the very same pen object, not merely an
  // equal one.
  const auto* current = context.CurrentPen().Get();
  context.DrawDashLine(Point_t(0, 2.5), Point_t(60, 2.5));
  EXPECT_EQ(context.CurrentPen().Get(), current);
  // The dash pattern must not stay behind in the native context, or later solid lines would come
  // out dashed.
  EXPECT_TRUE(context.NativeContext().LineDash().empty());
  context.SetPen(pen);
  EXPECT_EQ(context.CurrentPen().Get(), current);
  int inked = 0;
  // At y = 2.5 the line covers pixel row 2, and a pixel counts as inked above about half alpha. A
  // solid line would ink all 60, so the wide limits prove that gaps exist without fixing the dash
  // lengths.
  for (unsigned long x = 0; x < 60; ++x) inked += Alpha(bitmap, x, 2) > 0x80 ? 1 : 0;
  EXPECT_GT(inked, 10);
  EXPECT_LT(inked, 55);
  // The dotted form has gaps too, and more of them.
  Bitmap_t dots(60, 5);
  CoreGraphicsContext_t dotted(dots);
  dotted.NormalizeOrientation();
  dotted.SetPen(pen);
  dotted.DrawDotPolyLine(Points({Point_t(0, 2.5), Point_t(60, 2.5)}));
  int changes = 0;
  // Counts the switches between ink and gap along the row. A solid line has none, and each gap
  // inside the line adds two, so more than 8 requires at least four gaps.
  for (unsigned long x = 1; x < 60; ++x) changes += (Alpha(dots, x, 2) > 0x80) != (Alpha(dots, x - 1, 2) > 0x80);
  EXPECT_GT(changes, 8);
}

TEST(GdiShapes, TheGradientFillsPolygonsButNotPolygonLists) {
  Bitmap_t bitmap(10, 20);
  CoreGraphicsContext_t context(bitmap);
  context.NormalizeOrientation();
  // The gradient runs from blue at y = 0 to green at y = 20, the full height of the bitmap.
  context.SetBrush(Rect_t(0, 0, 10, 20), Color_t(gcBlue), Color_t(gcGreen));
  context.FillPolygon(Points({Point_t(0, 0), Point_t(5, 0), Point_t(5, 20), Point_t(0, 20)}));
  // The centre of row 0 is at y = 0.5, already 1/40 of the way along, so blue is about 249 and not
  // 255. The limit of 0xE0 (224) leaves room for that, and likewise for green in row 19.
  EXPECT_GT(Pixel(bitmap, 2, 0) & 0xFFu, 0xE0u);
  EXPECT_GT((Pixel(bitmap, 2, 19) >> 8) & 0xFFu, 0xE0u);
  // The polygon covers only the left half. The right half must still be blank for the list drawn
  // below.
  EXPECT_EQ(Pixel(bitmap, 7, 10), 0u);
  gdi::PointBufferList_t list;
  // Append adds an empty entry, which Last then refers to, so it has to come before the
  // assignment.
  list.Append();
  list.Last() = Points({Point_t(5, 0), Point_t(10, 0), Point_t(10, 20), Point_t(5, 20)});
  context.FillPolyPolygon(list);
  // Both ends of the right half are blue: the list is filled evenly with the gradient's first
  // colour, although the gradient brush is still set.
  EXPECT_EQ(Pixel(bitmap, 7, 0), gcBlue);
  EXPECT_EQ(Pixel(bitmap, 7, 19), gcBlue);
}

TEST(GdiShapes, FillRegionLeavesTheHoleEmpty) {
  Bitmap_t bitmap(12, 12);
  CoreGraphicsContext_t context(bitmap);
  context.NormalizeOrientation();
  context.SetBrush(Color_t(gcRed));
  // The ring runs from (1, 1) to (11, 11) and its hole from (4, 4) to (8, 8), so pixel (5, 5) is
  // in the hole and pixel (0, 0) is outside the ring.
  const gdi::Region_t ring = gdi::Region_t(Rect_t(1, 1, 10, 10)) - gdi::Region_t(Rect_t(4, 4, 4, 4));
  context.FillRegion(ring);
  EXPECT_EQ(Pixel(bitmap, 2, 2), gcRed);
  EXPECT_EQ(Pixel(bitmap, 5, 5), 0u);
  EXPECT_EQ(Pixel(bitmap, 0, 0), 0u);
  // Stroked, the hole's edge is inked but its middle is not.
  context.SetPen(Color_t(gcBlue), 1);
  context.DrawRegion(ring);
  // The hole's edge lies on x = 4, so the pen covers x from 3.5 to 4.5 and only half of pixel 4.
  // The probe therefore asks for some blue, not the full colour.
  EXPECT_GT(Pixel(bitmap, 4, 6) & 0xFFu, 0u);
  EXPECT_EQ(Pixel(bitmap, 6, 6), 0u);
}

TEST(GdiShapes, RoundedRectanglesWithShadowRestoreTheState) {
  Bitmap_t bitmap(40, 50);
  CoreGraphicsContext_t context(bitmap);
  context.NormalizeOrientation();
  context.SetBrush(Color_t(gcRed));
  context.SetPen(Color_t(gcGreen), 2);
  // The addresses of the brush and pen are kept to check that the same objects are current after
  // the shadowed fill.
  const auto* brush = context.CurrentBrush().Get();
  const auto* pen = context.CurrentPen().Get();
  context.FillRoundedRectangle(Rect_t(5, 5, 30, 20), 6, true);
  EXPECT_EQ(context.CurrentBrush().Get(), brush);
  EXPECT_EQ(context.CurrentPen().Get(), pen);
  // A shadow left switched on would fall from every later shape, and a save depth other than 0
  // would mean a save without its restore.
  EXPECT_FALSE(context.NativeContext().HasShadow());
  EXPECT_EQ(context.NativeContext().SaveDepth(), 0);
  EXPECT_EQ(Pixel(bitmap, 20, 15), gcRed);
  // Rounded: no red in the very corner (the shadow's soft edge may reach it).
  EXPECT_EQ(Pixel(bitmap, 5, 5) & 0x00FFFFFFu, 0u);
  // The shadow lies ten below: grey under the bottom edge, soft, none far away.
  const uint32_t shadow = Pixel(bitmap, 20, 30);
  // The rectangle ends at y = 25 and its shadow, ten lower, at y = 35, so row 30 shows the shadow
  // alone. The limits accept a partly transparent shadow, from about a fifth to under a half of
  // full alpha.
  EXPECT_GT(shadow >> 24, 0x30u) << std::hex << shadow;
  EXPECT_LT(shadow >> 24, 0x70u) << std::hex << shadow;
  // The colour bits are zero: the shadow is black, and only its alpha makes it look grey.
  EXPECT_EQ(shadow & 0x00FFFFFFu, 0u);
  EXPECT_EQ(Pixel(bitmap, 20, 48), 0u);

  // Without a shadow nothing lands below.
  Bitmap_t plain(40, 50);
  CoreGraphicsContext_t flat(plain);
  flat.NormalizeOrientation();
  flat.SetBrush(Color_t(gcRed));
  // The rectangle and radius are those of the shadowed case, so a blank pixel at (20, 30) shows
  // that the flag alone brings the shadow.
  flat.FillRoundedRectangle(Rect_t(5, 5, 30, 20), 6, false);
  EXPECT_EQ(Pixel(plain, 20, 30), 0u);
  EXPECT_EQ(Pixel(plain, 20, 15), gcRed);
  flat.SetPen(Color_t(gcBlue), 1);
  // The half-unit offset puts the top edge on the middle of pixel row 30, which the check above
  // found blank. Row 37 is inside the outline and must stay empty, since only the edge is drawn.
  flat.DrawRoundedRectangle(Rect_t(5.5, 30.5, 30, 15), 4);
  EXPECT_GT(Alpha(plain, 20, 30), 0u);
  EXPECT_EQ(Pixel(plain, 20, 37), 0u);
}

TEST(GdiShapes, ArcsRunClockwiseFromTwelveOClock) {
  Bitmap_t bitmap(30, 30);
  CoreGraphicsContext_t context(bitmap);
  context.NormalizeOrientation();
  context.SetPen(Color_t(gcRed), 2);
  // Halfway along this quarter, the arc passes (15 + 7.07, 15 - 7.07), about (22.1, 7.9), which
  // the pen of width 2 spreads over pixel (22, 8). Pixel (8, 22) lies opposite, through the
  // centre.
  context.DrawArc(Point_t(15, 15), 10.0, 0, 90, true);
  EXPECT_GT(Alpha(bitmap, 22, 8), 0x80u);   // between 12 and 3 o'clock
  EXPECT_EQ(Alpha(bitmap, 8, 22), 0u);      // between 6 and 9 o'clock
  context.DrawArc(Point_t(15, 15), 10.0, 0, 90, false);  // the other way round: the rest
  EXPECT_GT(Alpha(bitmap, 8, 22), 0x80u);
  EXPECT_EQ(context.NativeContext().LineCap(), cg::LineCap_t::round);

  // The elliptical arc keeps the pen's width and the state.
  Bitmap_t wide(40, 20);
  CoreGraphicsContext_t ellipse(wide);
  ellipse.NormalizeOrientation();
  ellipse.SetPen(Color_t(gcBlue), 2);
  const auto* pen = ellipse.CurrentPen().Get();
  // The size gives full axes, not radii: 30 by 10 around (20, 10) reaches from x = 5 to x = 35.
  // From 0 to 180 degrees the arc goes down the right side.
  ellipse.DrawArc(Point_t(20, 10), gdi::Size_t(30, 10), 0, 180, true);
  EXPECT_EQ(ellipse.CurrentPen().Get(), pen);
  EXPECT_EQ(ellipse.NativeContext().LineWidth(), 2);
  EXPECT_GT(Alpha(wide, 35, 10), 0x80u);  // 3 o'clock, 15 right of the centre
  EXPECT_EQ(Alpha(wide, 5, 10), 0u);      // 9 o'clock is not on the way
}

TEST(GdiShapes, BeforeAnyPenIsSetLinesAreOneUnitWideInOpaqueBlack) {
  Bitmap_t bitmap(10, 10);
  CoreGraphicsContext_t context(bitmap);
  context.NormalizeOrientation();
  // At x = 4.5 a line one unit wide covers column 4 exactly. The whole row is compared, so a wider
  // or shifted line would show up in a neighbouring pixel.
  context.DrawLine(Point_t(4.5, 0), Point_t(4.5, 10));
  std::vector<uint32_t> row;
  for (unsigned long x = 0; x < 10; ++x) row.push_back(Pixel(bitmap, x, 5));
  std::vector<uint32_t> expected(10, 0u);
  expected[4] = gcBlack;
  EXPECT_EQ(row, expected);
}

TEST(GdiShapes, CirclesEllipsesAndRectangles) {
  Bitmap_t bitmap(40, 40);
  CoreGraphicsContext_t context(bitmap);
  context.NormalizeOrientation();
  context.SetBrush(Color_t(gcRed));
  context.SetPen(Color_t(gcBlue), 1);
  context.FillCircles(Points({Point_t(10, 10), Point_t(30, 10)}), 5);
  EXPECT_EQ(Pixel(bitmap, 10, 10), gcRed);
  EXPECT_EQ(Pixel(bitmap, 30, 10), gcRed);
  EXPECT_EQ(Pixel(bitmap, 20, 10), 0u);
  // The centre of this pixel, (5.5, 5.5), is about 6.4 from (10, 10), beyond the radius of 5.
  EXPECT_EQ(Pixel(bitmap, 5, 5), 0u);  // outside the circle, inside its box
  context.DrawCircle(Point_t(10, 30), 6);
  // DrawCircle only strokes, so the centre stays blank even though a red brush is set.
  EXPECT_EQ(Pixel(bitmap, 10, 30), 0u);
  EXPECT_GT(Pixel(bitmap, 16, 30) & 0xFFu, 0u);
  // The ellipse fills the box from (22, 26) to (38, 34). The probes take its centre, the row just
  // above it, and the box's corner, which the curve leaves out.
  context.FillEllipse(Rect_t(22, 26, 16, 8));
  EXPECT_EQ(Pixel(bitmap, 30, 30), gcRed);
  EXPECT_EQ(Pixel(bitmap, 30, 25), 0u);
  EXPECT_EQ(Pixel(bitmap, 22, 26), 0u);
  // Inset by half a unit, the outline falls exactly on the outermost ring of pixels: column 0 is
  // fully blue and column 1 is untouched.
  context.DrawRectangle(Rect_t(0.5, 0.5, 39, 39));
  EXPECT_EQ(Pixel(bitmap, 0, 20), gcBlue);
  EXPECT_EQ(Pixel(bitmap, 1, 20), 0u);

  gdi::PointBufferList_t list;
  list.Append();
  list.Last() = Points({Point_t(12, 18), Point_t(28, 18), Point_t(28, 24), Point_t(12, 24)});
  context.DrawAndFillPolyPolygon(list);
  EXPECT_EQ(Pixel(bitmap, 20, 21), gcRed);
  // The top edge lies on y = 18, so the pen covers only half of row 18. Any blue there proves that
  // the outline was drawn as well as the red fill.
  EXPECT_GT(Pixel(bitmap, 20, 18) & 0xFFu, 0u);
}

}  // namespace gdi_shapes_test

namespace gdi_shapes_test {

// A scene of lines, dashes, shapes, haloed labels and callouts written as "gdi_test_scene.png" into
// the folder the tests run in (the build folder), for a person to look at.
TEST(GdiShapes, ASceneForAPersonToLookAt) {
  Bitmap_t bitmap(320, 200);
  CoreGraphicsContext_t context(bitmap);
  context.NormalizeOrientation();
  // The background has to come first, as Clear paints over the whole bitmap. The shapes after it
  // are layered in drawing order.
  context.Clear(Color_t(0xFFB8D8A0u));
  context.SetBrush(Color_t(0xFF6CA0DCu));
  // The hole leaves an island in the lake where the background colour shows through.
  const gdi::Region_t lake = gdi::Region_t(Rect_t(200, 20, 100, 70)) - gdi::Region_t(Rect_t(235, 40, 30, 25));
  context.FillRegion(lake);
  context.SetPen(Color_t(0xFFE0A030u), 5);
  context.DrawPolyLine(Points({Point_t(10, 180), Point_t(80, 120), Point_t(160, 150), Point_t(310, 100)}));
  context.SetPen(Color_t(0xFF404040u), 2);
  context.DrawDashPolyLine(Points({Point_t(10, 20), Point_t(150, 60), Point_t(180, 190)}));
  context.DrawDotLine(Point_t(10, 100), Point_t(150, 100));
  context.SetPen(Color_t(0xFFC02020u), 3);
  context.DrawArc(Point_t(60, 60), 30.0, 0, 270, true);
  context.SetBrush(Color_t(0xFFFFF8E0u));
  context.FillRoundedRectangle(Rect_t(180, 120, 120, 40), 8, true);
  context.SetBrush(Color_t(0xFF202020u));
  context.SetFont(gdi::FontDescription_t(gdi::BaseFontName(), 16));
  context.DrawString(Point_t(190, 130), L"Summit 2,416 m", false);
  context.DrawString(Point_t(20, 140), L"Trail head", true);
  context.DrawRotatedString(Point_t(120, 90), L"Ridge", 30, true);
  // Two callouts at one anchor: the second goes where it misses the first.
  std::vector<Rect_t> occupied;
  const gdi::FontDescription_t small(gdi::BaseFontName(), 11);
  // Both calls share the list of occupied rectangles, so it must live outside the loop for the
  // second callout to know about the first.
  for (const wchar_t* name : {L"Lookout", L"Spring"}) {
    EXPECT_TRUE(context.DrawBubbleString(Point_t(110, 60), name, Rect_t(0, 0, 320, 200), occupied, 4,
                                         Color_t(0xFFFFFFF0u), Color_t(0xFFE0E0C0u), Color_t(0xFF303030u),
                                         Color_t(0xFF202020u), small, 5, true));
  }

  // The PNG is built in memory and decoded again first. If decoding gives no image, the assertion
  // ends the test before a file is written.
  bin::stringstream png;
  gdi::CoreGraphicsImage_t(bitmap).ImageToPngStream(png, false);
  const std::string bytes = png.str();
  const glo::AutoPtr<gdi::CoreGraphicsImage_t> back =
      gdi::LoadPngImage(std::vector<uint8_t>(bytes.begin(), bytes.end()));
  ASSERT_TRUE(back.get());
  EXPECT_EQ(back->Size(), gdi::Size_t(320, 200));
  // Binary mode keeps the bytes free of newline translation. The temporary stream closes the file
  // at the end of the statement, and a scene from an earlier run is replaced.
  std::ofstream("gdi_test_scene.png", std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace gdi_shapes_test
