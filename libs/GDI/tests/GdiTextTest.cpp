// Text and labels through the drawing context: where aligned, haloed, rotated and
// underlined texts land (the ink's bounding box in the pixels, within a pixel or two),
// what the measuring operations give, and how labels break into lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "CG_Context.h"
#include "GDI_Bitmap.h"
#include "GdiPixelProbes.h"
#include "GDI_CoreGraphicsContext.h"
#include "GDI_Font.h"
#include "GDI_Layer.h"
#include "GDI_Label.h"

namespace gdi_text_test {

using namespace gdi_pixel_probes;  // NOLINT: the probes and colours of every drawing test

using gdi::Bitmap_t;
using gdi::Color_t;
using gdi::CoreGraphicsContext_t;
using gdi::Point_t;
using gdi::Rect_t;
using gdi::RenderIntf_t;

// The box of the pixels whose alpha passes the threshold; all zero when there is none.
Rect_t Ink(const Bitmap_t& bitmap, uint32_t threshold = 0x40) {
  // These start values let the first passing pixel set all four edges. With no such pixel, right
  // stays at -1, which the check after the loops takes as no ink.
  long left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
  for (unsigned long y = 0; y < bitmap.Height(); ++y) {
    for (unsigned long x = 0; x < bitmap.Width(); ++x) {
      // The top byte of a pixel word is its alpha. The default threshold of 0x40, a quarter of
      // full cover, leaves out the faintest edge pixels, so the box follows the visible ink.
      if ((*bitmap.At(x, y) >> 24) < threshold) continue;
      left = std::min<long>(left, x), right = std::max<long>(right, x);
      top = std::min<long>(top, y), bottom = std::max<long>(bottom, y);
    }
  }
  if (right < 0) return Rect_t();
  // The edges found are indices of inked pixels, both inclusive, hence the 1 added: ink in columns
  // 3 to 5 is 3 wide.
  return Rect_t(left, top, right - left + 1, bottom - top + 1);
}

// A normalised context over its own bitmap with a black brush and a 20-point font.
struct Canvas_t {
  // The bitmap has to stay declared before the context: members are initialised in this order, and
  // the context is constructed on the bitmap.
  Bitmap_t bitmap;
  CoreGraphicsContext_t context;
  explicit Canvas_t(unsigned long width = 160, unsigned long height = 80) : bitmap(width, height), context(bitmap) {
    // The tests compare drawing coordinates directly with bitmap rows and columns, so y has to
    // grow with the row index before anything is drawn.
    context.NormalizeOrientation();
    context.SetBrush(Color_t(gcBlack));
    context.SetFont(gdi::FontDescription_t(gdi::BaseFontName(), 20));
  }
};

// Compares the four edges instead of position and size, so the tolerance holds for each edge by
// itself. A width may then differ by up to twice the tolerance.
void ExpectNear(const Rect_t& actual, const Rect_t& expected, double tolerance) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.GetRight(), expected.GetRight(), tolerance);
  EXPECT_NEAR(actual.GetBottom(), expected.GetBottom(), tolerance);
}

// One canvas only measures and gives the left-top frame as reference. Each case then asks for its
// own frame, checks the shift against that reference, draws, and compares the ink with the frame.
TEST(GdiText, AlignedTextLandsWhereItsFrameSaysAndMovesByTheOffsets) {
  const std::wstring text = L"Hxgy";
  const Point_t point(80, 40);
  Canvas_t measure;
  const gdi::Size_t box = measure.context.MeasureString(text, RenderIntf_t::sbTypographic);
  ASSERT_GT(box.width, 20);
  ASSERT_GT(box.height, 15);
  // This frame is asked for with sbTypographic and those in the loop with sbImage, yet the sizes
  // are expected to be identical: the bounds type must not change the frame of this text.
  const Rect_t leftTop =
      measure.context.StringFrame(point, text, RenderIntf_t::haLeft, RenderIntf_t::vaTop, RenderIntf_t::sbTypographic);
  struct Case_t {
    int horizontal, vertical;
    double dx, dy;  // in box widths and heights, against left-top
  };
  // The first two numbers are raw alignment values. For a box of 40 by 24, {1, 1} must shift the
  // frame 20 left and 12 up. {3, 7} lies outside the alignments the other rows use and must land
  // like left-top.
  const Case_t cases[] = {{0, 0, 0, 0}, {1, 1, 0.5, 0.5}, {2, 2, 1, 1}, {2, 0, 1, 0}, {3, 7, 0, 0}};
  for (const Case_t& c : cases) {
    SCOPED_TRACE(testing::Message() << c.horizontal << ", " << c.vertical);
    const auto h = static_cast<RenderIntf_t::HorizontalAlignment_t>(c.horizontal);
    const auto v = static_cast<RenderIntf_t::VerticalAlignment_t>(c.vertical);
    // A fresh canvas for each case, since Ink would otherwise enclose the texts of the earlier
    // cases as well.
    Canvas_t canvas;
    const Rect_t frame = canvas.context.StringFrame(point, text, h, v, RenderIntf_t::sbImage);
    EXPECT_NEAR(frame.x, leftTop.x - c.dx * box.width, 1e-9);
    EXPECT_NEAR(frame.y, leftTop.y - c.dy * box.height, 1e-9);
    EXPECT_EQ(frame.Size(), leftTop.Size());
    canvas.context.DrawString(point, text, h, v);
    // The frame has fractional edges while the ink is counted in whole pixels above a threshold,
    // so the edges may differ by a pixel and a half.
    ExpectNear(Ink(canvas.bitmap), frame, 1.5);
    // Each state DrawString saves has to be restored by the time it returns.
    EXPECT_EQ(canvas.context.NativeContext().SaveDepth(), 0);
  }
  // The typographic box's top-left at the point: the ink starts just right of and below it.
  EXPECT_GE(leftTop.x, point.x - 0.5);
  // Strict, because the line box keeps some room above the tallest glyph, while the frame holds
  // the ink alone.
  EXPECT_GT(leftTop.y, point.y);
  EXPECT_LT(leftTop.GetBottom(), point.y + box.height + 0.5);
}

// An offset left behind by one aligned call would displace the next and widen the ink. The boxes
// are compared, not the pixels, because partly covered edge pixels get darker when drawn over
// again.
TEST(GdiText, TwoAlignedCallsAtOnePointDrawAtOnePlace) {
  Canvas_t once, twice;
  const Point_t point(80, 40);
  once.context.DrawString(point, L"Wq", RenderIntf_t::haCenter, RenderIntf_t::vaMiddle);
  twice.context.DrawString(point, L"Wq", RenderIntf_t::haCenter, RenderIntf_t::vaMiddle);
  // The mapping of one point away from the origin stands for the whole transform. It is taken
  // between the two calls and again after the second.
  const cg::Point_t origin = twice.context.NativeContext().UserToDevice(cg::Point_t{3, 4});
  twice.context.DrawString(point, L"Wq", RenderIntf_t::haCenter, RenderIntf_t::vaMiddle);
  EXPECT_TRUE(Ink(twice.bitmap).Equals(Ink(once.bitmap)));
  const cg::Point_t after = twice.context.NativeContext().UserToDevice(cg::Point_t{3, 4});
  // Equality is exact, so the transform must come back as it was. Undoing a shift by adding its
  // opposite could leave a rounding error.
  EXPECT_EQ(after.x, origin.x);
  EXPECT_EQ(after.y, origin.y);
}

TEST(GdiText, AHaloOutlinesTheGlyphsInWhiteUnderTheFill) {
  const auto draw = [](bool halo) {
    // The canvas lives on the heap, so returning it hands over a pointer and the context stays
    // with the bitmap it was built on.
    auto canvas = std::make_unique<Canvas_t>();
    canvas->context.DrawString(Point_t(10, 10), L"Halo", halo);
    return canvas;
  };
  const auto countWhite = [](const Bitmap_t& bitmap) {
    int white = 0;
    // Counts opaque white only. Untouched pixels are 0, so the background adds nothing and the
    // plain text must give exactly 0.
    for (const uint32_t p : Pixels(bitmap)) white += p == 0xFFFFFFFFu;
    return white;
  };
  const auto plain = draw(false);
  const auto haloed = draw(true);
  EXPECT_EQ(countWhite(plain->bitmap), 0);
  EXPECT_GT(countWhite(haloed->bitmap), 20);
  // The fill lies over the outline: black pixels remain inside the glyphs.
  int black = 0;
  // Only pixels of the exact brush colour count, that is those the fill covers completely. Blended
  // edge pixels match neither this test nor the white one.
  for (const uint32_t p : Pixels(haloed->bitmap)) black += p == gcBlack;
  EXPECT_GT(black, 10);
  // The halo reaches about 1.25 units beyond the ink all round.
  const Rect_t inner = Ink(plain->bitmap), outer = Ink(haloed->bitmap);
  EXPECT_LT(outer.x, inner.x);
  EXPECT_GT(outer.GetBottom(), inner.GetBottom());
  // About 1.25 on each side makes 2.5 in width. Rounding both edges to whole pixels can add a
  // little more, and 5 is the limit for that.
  EXPECT_LT(outer.width - inner.width, 5);
  // The state after the halo is the state before it.
  EXPECT_EQ(haloed->context.NativeContext().LineWidth(), plain->context.NativeContext().LineWidth());
}

// A turn by 0 degrees must match DrawString pixel for pixel, halo included. The quarter turn is
// then judged by its ink box alone.
TEST(GdiText, RotatedTextTurnsAboutThePoint) {
  Canvas_t straight(120, 120), level(120, 120), turned(120, 120);
  straight.context.DrawString(Point_t(60, 60), L"Turn", true);
  level.context.DrawRotatedString(Point_t(60, 60), L"Turn", 0, true);
  EXPECT_EQ(Pixels(level.bitmap), Pixels(straight.bitmap));
  // Drawn without a halo, whose outline would push the ink past the limits checked below.
  turned.context.DrawRotatedString(Point_t(60, 60), L"Turn", 90, false);
  // Counter-clockwise by a quarter: the text runs upwards from the point, to its right
  // the box's height.
  const Rect_t ink = Ink(turned.bitmap);
  EXPECT_GT(ink.height, ink.width);
  // The text starts at y 60 and runs towards smaller rows, so its lowest edge may pass the point
  // by one pixel at most. The left edge gets the same slack.
  EXPECT_LE(ink.GetBottom(), 61);
  EXPECT_GE(ink.x, 59);
}

TEST(GdiText, MeasuringAndTheFontHeight) {
  Canvas_t canvas;
  // The value 5 stands for a bounds type that is not supported, and measuring with it must give a
  // zero size.
  EXPECT_EQ(canvas.context.MeasureString(L"Text", static_cast<RenderIntf_t::StringBoundsType_t>(5)), gdi::Size_t(0, 0));
  // The rectangle has no influence: 3 by 4 is far too small for this text at 20 points, yet the
  // full typographic size is expected.
  EXPECT_EQ(canvas.context.MeasureString(L"Text", Rect_t(1, 2, 3, 4)),
            canvas.context.MeasureString(L"Text", RenderIntf_t::sbTypographic));
  // An empty text has no height either, not even that of one line.
  EXPECT_EQ(canvas.context.MeasureString(L"", RenderIntf_t::sbTypographic), gdi::Size_t(0, 0));
  const gdi::Size_t ink = canvas.context.MeasureString(L"Text", RenderIntf_t::sbImage);
  const gdi::Size_t box = canvas.context.MeasureString(L"Text", RenderIntf_t::sbTypographic);
  EXPECT_GT(ink.width, 0);
  // The word has no descender, so its ink is lower than the line box, which keeps room for one.
  EXPECT_LT(ink.height, box.height);
  // Truncated, not rounded: sizes whose line height has a fraction above one half.
  int aboveHalf = 0;
  // Fifteen sizes, 10, 10.7, 11.4 and so on up to 19.8, so that the line heights get varied
  // fractions.
  for (double size = 10; size < 20; size += 0.7) {
    canvas.context.SetFont(gdi::FontDescription_t(gdi::BaseFontName(), size));
    const double height = canvas.context.MeasureString(L"YBby", RenderIntf_t::sbTypographic).height;
    // A line height of 23.6 must give 23, where rounding would give 24.
    EXPECT_EQ(canvas.context.GetFontHeight(), static_cast<int>(std::floor(height))) << size;
    aboveHalf += height - std::floor(height) > 0.5;
  }
  // Keeps the loop from proving nothing: if no height had a fraction above one half, rounding
  // would pass the loop just as well as truncation.
  EXPECT_GT(aboveHalf, 0);
}

// The single-line labels supply the reference sizes. A width of 0 sets no limit on a line, so
// those labels stay on one line and only an explicit newline breaks the text.
TEST(GdiLabel, LinesBreakAtTheWidthAndStackByTheirHeight) {
  Canvas_t canvas;
  const glo::SmartPtr_t<gdi::Font_t> font = canvas.context.CurrentFont();
  const double single = gdi::Label_t(font, L"alpha", 0, std::nullopt).TypographicBounds(canvas.context).height;
  const double wide = gdi::Label_t(font, L"alpha beta", 0, std::nullopt).TypographicBounds(canvas.context).width;
  const double narrow = gdi::Label_t(font, L"gamma", 0, std::nullopt).TypographicBounds(canvas.context).width;

  // One unit more than "alpha beta" needs: the first two words fit together, the third does not
  // and has to go to a second line.
  const gdi::Label_t broken(font, L"alpha beta gamma", wide + 1, std::nullopt);
  const Rect_t bounds = broken.TypographicBounds(canvas.context);
  EXPECT_NEAR(bounds.height, 2 * single, 1e-9);
  EXPECT_LE(bounds.width, wide + 1);
  // Together with the upper limit this ties the width to that of "alpha beta", less a small
  // allowance for rounding.
  EXPECT_GE(bounds.width, wide - 0.01);

  // Explicit breaks: as wide as the widest line, the second line one line height lower.
  const gdi::Label_t lines(font, L"gamma\nalpha beta", 0, std::nullopt);
  const Rect_t two = lines.TypographicBounds(canvas.context);
  EXPECT_NEAR(two.width, wide, 1e-9);
  // The narrow line comes first in the text, so a width taken from the first line alone would fail
  // here.
  EXPECT_GT(two.width, narrow);
  EXPECT_NEAR(two.height, 2 * single, 1e-9);
  // Both lines hold the same glyphs, so the ink of the second is that of the first moved down by
  // one line height. The canvas has only been used for measuring so far, so all ink on it comes
  // from this call.
  canvas.context.DrawString(Point_t(5, 5), L"Hg\nHg", false);
  const Rect_t ink = Ink(canvas.bitmap);
  const Rect_t first = canvas.context.StringFrame(Point_t(5, 5), L"Hg", RenderIntf_t::haLeft, RenderIntf_t::vaTop,
                                                  RenderIntf_t::sbImage);
  EXPECT_NEAR(ink.y, first.y, 1.5);
  // With a line height of 24, ink of the first line ending at 25 must continue to 49 for both
  // lines.
  EXPECT_NEAR(ink.GetBottom(), first.GetBottom() + single, 1.5);

  // Nothing for an empty text.
  EXPECT_EQ(gdi::Label_t(font, L"", 100, std::nullopt).TypographicBounds(canvas.context).Size(), gdi::Size_t());
}

TEST(GdiLabel, UnderlinesLieTwoUnitsBelowEachBaseline) {
  Canvas_t plain, underlined, haloed;
  // Same name and size as the font of Canvas_t, so all three canvases share their metrics and one
  // measurement on the plain one serves them all.
  gdi::Font_t font(gdi::FontDescription_t(gdi::BaseFontName(), 20));
  font.SetUnderline(true);
  underlined.context.SetFont(font);
  haloed.context.SetFont(font);
  // The point placed so that the 1-unit line 2 below the baseline covers one pixel row.
  const gdi::Label_t label(plain.context.CurrentFont(), L"a a", 0, std::nullopt);
  // The bounds are relative to the baseline, with y negative above it, so the negated top is the
  // ascent.
  const double ascent = -label.TypographicBounds(plain.context).y;
  // With an ascent of 18.3, row is 29 and the point's y is 29 - 1.5 - 18.3 = 9.2. The baseline is
  // then at 27.5 and the underline's centre at 29.5, so the line covers 29 to 30, exactly that
  // row. Another offset would spread it over two rows.
  const unsigned long row = static_cast<unsigned long>(std::ceil(10 + ascent));
  const Point_t point(10, static_cast<double>(row) - 1.5 - ascent);
  plain.context.DrawString(point, L"a a", false);
  underlined.context.DrawString(point, L"a a", false);
  haloed.context.DrawString(point, L"a a", true);
  const Rect_t box(point, plain.context.MeasureString(L"a a", RenderIntf_t::sbTypographic));
  // Under the blank too, where no glyph is.
  const auto blank = static_cast<unsigned long>(box.x + box.width / 2);
  EXPECT_EQ(*plain.bitmap.At(blank, row), 0u);
  EXPECT_EQ(*underlined.bitmap.At(blank, row), gcBlack);
  // Exactly 0 in both neighbouring rows: a line off by a fraction of a pixel, or thicker than 1
  // unit, would leave some alpha there.
  EXPECT_EQ(*underlined.bitmap.At(blank, row + 1), 0u);
  EXPECT_EQ(*underlined.bitmap.At(blank, row - 1), 0u);
  // With a halo, a 2-unit white line under the black one shows on either side of it.
  EXPECT_EQ(*haloed.bitmap.At(blank, row), gcBlack);
  // Centred on the same 29.5, the white line runs from 28.5 to 30.5 and covers half of each
  // neighbouring row. That gives an alpha near 0x80, well above the limit of 0x60.
  for (const unsigned long r : {row - 1, row + 1}) {
    const uint32_t p = *haloed.bitmap.At(blank, r);
    EXPECT_GT(p >> 24, 0x60u) << std::hex << p;
    // In premultiplied white each colour byte equals the alpha, so comparing the lowest byte is
    // enough to tell it from black, whose colour bytes are 0.
    EXPECT_EQ(p & 0xFFu, p >> 24) << std::hex << p;  // premultiplied white
  }
}

TEST(GdiLabel, ALabelWithoutAFontDrawsNothingAndSaysSo) {
  Canvas_t canvas;
  const gdi::Label_t label(nullptr, L"text", 0, std::nullopt);
  // Measuring works without a font; only rendering is refused.
  EXPECT_GT(label.TypographicBounds(canvas.context).width, 0);
  // The capture begins after the measuring, so the text searched below comes from the drawing
  // calls. It has to be ended by GetCapturedStderr before another capture can start.
  testing::internal::CaptureStderr();
  // Render is called directly here, so the test itself saves and restores the state around it.
  canvas.context.PushGraphicsState();
  label.Render(canvas.context, Point_t(10, 10));
  canvas.context.PopGraphicsState();
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("WARNING: label with null font. Skipping render."), std::string::npos);
  EXPECT_TRUE(Ink(canvas.bitmap).Equals(Rect_t()));
}

namespace other_render {
using namespace gdi;  // NOLINT: the interface's own vocabulary, in this namespace only

// A drawing interface that is not this layer's context, and draws nothing.
class OtherRender_t : public RenderIntf_t {
 public:
  // The test below creates an object of this class, so a pure virtual function added to
  // RenderIntf_t needs a stub here too. Stubs with a result return an empty value: false, 0 or a
  // zero size.
  bool AntiAlias() const override { return {}; }
  void AntiAlias(bool antiAlias) override {}
  bool Composite() const override { return {}; }
  void Composite(bool composite) override {}
  bool Clip() const override { return {}; }
  void Clip(bool clip) override {}
  void Clear(const Color_t& color) override {}
  void DrawLine(const Point_t& a, const Point_t& b) override {}
  void DrawBlendedLine(const Point_t& a, const Point_t& b) override {}
  void DrawBlendedGradientLine(const Point_t& a, const Point_t& b) override {}
  void DrawBlendedGradientLines(const PointBuffer_t& points) override {}
  void DrawDashLine(const Point_t& a, const Point_t& b) override {}
  void DrawDashPolyLine(const PointBuffer_t& points) override {}
  void DrawDotLine(const Point_t& a, const Point_t& b) override {}
  void DrawDotPolyLine(const PointBuffer_t& points) override {}
  void DrawPolyLine(const PointBuffer_t& points) override {}
  void DrawPolyPolyline(const PointBufferList_t& lines) override {}
  // Takes the buffer by non-const reference; the stub leaves the points unchanged.
  void DrawSmoothLine(PointBuffer_t& points) override {}
  void DrawEllipse(const Rect_t& rect) override {}
  void FillEllipse(const Rect_t& rect) override {}
  void DrawArc(const Point_t& center, double radius, double startAngle, double endAngle, bool clockwise) override {}
  void DrawArc(const Point_t& center, const Size_t& size, double startAngle, double endAngle, bool clockwise) override {
  }
  void DrawCircle(const Point_t& center, int radius) override {}
  void DrawCircles(const PointBuffer_t& centers, int radius) override {}
  void FillCircle(const Point_t& center, int radius) override {}
  void FillCircles(const PointBuffer_t& centers, int radius) override {}
  void DrawPolygon(const PointBuffer_t& points) override {}
  void DrawPolyPolygon(const PointBufferList_t& polygons) override {}
  void FillPolygon(const PointBuffer_t& points) override {}
  void FillPolyPolygon(const PointBufferList_t& polygons) override {}
  void DrawAndFillPolyPolygon(const PointBufferList_t& polygons) override {}
  void DrawRegion(const Region_t& region) override {}
  void FillRegion(const Region_t& region) override {}
  void DrawRectangle(const Rect_t& rect) override {}
  void FillRectangle(const Rect_t& rect) override {}
  void DrawRoundedRectangle(const Rect_t& rect, int radius) override {}
  void FillRoundedRectangle(const Rect_t& rect, int radius, bool shadow) override {}
  void DrawString(const Point_t& point, const std::wstring& text, bool halo) override {}
  void DrawString(const Point_t& point, const std::wstring& text, HorizontalAlignment_t horizontal,
                  VerticalAlignment_t vertical) override {}
  void DrawRotatedString(const Point_t& point, const std::wstring& text, double degrees, bool halo) override {}
  Rect_t StringFrame(const Point_t& point, const std::wstring& text, HorizontalAlignment_t horizontal,
                     VerticalAlignment_t vertical, StringBoundsType_t type) override {
    return {};
  }
  void PushGraphicsState() override {}
  void PopGraphicsState() override {}
  void SetClip(const Region_t& region) override {}
  void SetClip(const Rect_t& rect) override {}
  void SetBrush(const CoreGraphicsBrush_t& brush) override {}
  void SetBrush(const Color_t& color) override {}
  void SetBrush(const Rect_t& rect, const Color_t& first, const Color_t& second) override {}
  void SetBrush(HatchStyle_t style, const Color_t& lineColor, const Color_t& backgroundColor) override {}
  void SetBrush(const CoreGraphicsPattern_t& pattern) override {}
  void SetPen(const CoreGraphicsPen_t& pen) override {}
  void SetPen(const Color_t& color, double width) override {}
  void SetPen(const Rect_t& rect, const Color_t& first, const Color_t& second, double width) override {}
  void SetPen(const CoreGraphicsPattern_t& pattern, double width) override {}
  void SetFont(const FontDescription_t& description) override {}
  void SetFont(const Font_t& font) override {}
  int GetFontHeight() override { return {}; }
  Size_t MeasureString(const std::wstring& text, StringBoundsType_t type) override { return {}; }
  void Rotate(double degrees) override {}
  void Scale(double sx, double sy) override {}
  void Shear(double first, double second) override {}
  void Translate(double dx, double dy) override {}
  Size_t GetDpi() override { return {}; }
  void NormalizeOrientation() override {}
  void Flush() override {}
  double Height() const override { return {}; }
  double Width() const override { return {}; }
  Size_t MeasureString(const std::wstring& text, const Rect_t& rect) override { return {}; }
  void DrawImage(const Point_t& point, const CoreGraphicsImage_t& image) override {}
  void DrawImage(const Rect_t& rect, const CoreGraphicsImage_t& image) override {}
  void DrawBitmap(const Point_t& point, const Bitmap_t& bitmap) override {}
  void DrawBitmap(const Rect_t& rect, const Bitmap_t& bitmap) override {}
  void DrawBitmap(const Point_t& point, const Rect_t& source, const Bitmap_t& bitmap) override {}
  void DrawBitmap(const Rect_t& destination, const Rect_t& source, const Bitmap_t& bitmap) override {}
  // The pointer is empty, so a caller gets no layer to draw into.
  glo::AutoPtr<LayerIntf_t> CreateLayer(const Size_t& size) override { return glo::AutoPtr<LayerIntf_t>(); }
  void DrawLayer(LayerIntf_t& layer, const Point_t& point) override {}
  void DrawLayer(const Rect_t& destination, LayerIntf_t& layer) override {}
  void DrawLayer(const Point_t& point, const Rect_t& source, LayerIntf_t& layer) override {}
  // The list of occupied areas is passed by non-const reference and is left as it came, as in the
  // text variant below.
  Rect_t DrawBubble(const Point_t& anchor, const Size_t& textSize, const Rect_t& area, std::vector<Rect_t>& occupied,
                    int64_t tipGap, const Color_t& fill, const Color_t& gradientEnd, const Color_t& outline,
                    double cornerRadius, bool shadow) override {
    return {};
  }
  bool DrawBubbleString(const Point_t& anchor, const std::wstring& text, const Rect_t& area,
                        std::vector<Rect_t>& occupied, int64_t tipGap, const Color_t& fill, const Color_t& gradientEnd,
                        const Color_t& outline, const Color_t& textColor, const FontDescription_t& font,
                        double cornerRadius, bool shadow) override {
    return {};
  }
};

}  // namespace other_render

// The label has both a font and a text, so the zero bounds can only come from the kind of
// interface it is measured through.
TEST(GdiLabel, BoundsThroughAnotherInterfaceAreAllZero) {
  Canvas_t canvas;
  const gdi::Label_t label(canvas.context.CurrentFont(), L"text", 0, std::nullopt);
  const other_render::OtherRender_t other;
  EXPECT_TRUE(label.TypographicBounds(other).Equals(Rect_t()));
  // The same context seen through the interface type: the bounds must depend on the actual object,
  // not on the type of the reference.
  const RenderIntf_t& same = canvas.context;
  EXPECT_TRUE(label.TypographicBounds(same).Equals(label.TypographicBounds(canvas.context)));
  // Without this check, two all-zero results would also pass the comparison above.
  EXPECT_GT(label.TypographicBounds(same).width, 0);
}

}  // namespace gdi_text_test
