// Labels and fonts: attribute maps, font fallback with its one-time warning, measuring at
// one unit a point, and the drawn ink matching the measured glyph bounds.
#include <gtest/gtest.h>

#include <cmath>

#include "GRAPHICS_Factory.h"
#include "GRAPHICS_Label.h"
#include "GRAPHICS_RenderUtilities.h"
#include "GRAPHICS_TestSupport.h"

namespace graphics_label_tests {

using base::graphics::Color_t;
using base::graphics::HorizontalAlignment_t;
using base::graphics::Point_t;
using base::graphics::Rect_t;
using base::graphics::VerticalAlignment_t;

const graphics::Factory_t kFactory;

std::unique_ptr<graphics::LabelIntf_t> Label(const std::wstring& text, std::list<std::wstring> names, float size,
                                             Color_t color = Color_t(255, 255, 255, 255)) {
  auto font = kFactory.CreateFont(names, size);
  return kFactory.CreateLabel(text, *font, color, {});
}

// The drawn ink and the measured one agree to a pixel (anti-aliasing touches the pixel
// around the exact edge).
void ExpectInkWithin(const Rect_t& drawn, const Rect_t& measured) {
  EXPECT_GE(drawn.x, std::floor(measured.x) - 1);
  EXPECT_GE(drawn.y, std::floor(measured.y) - 1);
  EXPECT_LE(drawn.x + drawn.width, std::ceil(measured.x + measured.width) + 1);
  EXPECT_LE(drawn.y + drawn.height, std::ceil(measured.y + measured.height) + 1);
  EXPECT_NEAR(drawn.width, measured.width, 2.0);
  EXPECT_NEAR(drawn.height, measured.height, 2.0);
}

TEST(GraphicsLabel, FourArgumentLabelsHoldExactlyTextFontAndColour) {
  graphics::LabelAttributes_t extra;
  extra["Other"] = std::make_shared<const graphics::TextAttribute_t>(L"x");
  auto font = kFactory.CreateFont({L"DejaVu Sans"}, 20);
  auto label = kFactory.CreateLabel(L"42", *font, Color_t(1, 2, 3, 4), extra);
  std::vector<std::string> keys;
  for (const auto& [key, value] : label->Attributes()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"Font", "Text", "TextColor"}));
  const auto* text = dynamic_cast<const graphics::TextAttribute_t*>(label->Attributes().at("Text").get());
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->Value(), L"42");
  const auto* held = dynamic_cast<const graphics::FontAttribute_t*>(label->Attributes().at("Font").get());
  ASSERT_NE(held, nullptr);
  EXPECT_NE(held->Value().get(), font.get());  // a copy
  EXPECT_EQ(held->Value()->PointSize(), 20.0f);
  EXPECT_THROW(graphics::FontAttribute_t(nullptr), std::invalid_argument);
}

TEST(GraphicsLabel, MissingOrWrongTextGivesAnEmptyLabel) {
  graphics::LabelAttributes_t none;
  graphics::LabelAttributes_t wrong;
  wrong[graphics::scTextKey] = std::make_shared<const graphics::TextColorAttribute_t>(Color_t());
  for (const auto* attributes : {&none, &wrong}) {
    graphics::Label_t label(*attributes);
    EXPECT_EQ(label.Text(), L"");
    EXPECT_EQ(label.TypographicsBounds().width, 0);
    graphics_test::Target_t target;
    target.renderer.DrawLabel(label, Point_t(10, 10));
    EXPECT_EQ(target.Count(), 0);
  }
}

TEST(GraphicsLabel, SizesArePointsAndColourChangesNothingElse) {
  auto small = Label(L"Speed 120 km/h", {L"Liberation Sans"}, 20);
  auto large = Label(L"Speed 120 km/h", {L"Liberation Sans"}, 80);
  const Rect_t s = small->TypographicsBounds();
  const Rect_t l = large->TypographicsBounds();
  // Liberation Sans' line is 1.117 em high (at 96 dots an inch it would be a third more).
  EXPECT_NEAR(s.height, 20 * 1.117, 0.3);
  EXPECT_NEAR(l.width, 4 * s.width, 0.1);
  large->Color(Color_t(255, 0, 0, 255));
  EXPECT_EQ(large->TypographicsBounds().width, l.width);
  const auto* colour =
      dynamic_cast<const graphics::TextColorAttribute_t*>(large->Attributes().at(graphics::scTextColorKey).get());
  ASSERT_NE(colour, nullptr);
  EXPECT_EQ(colour->Value().r, 255);
}

TEST(GraphicsLabel, DrawnInkLiesWhereTheGlyphBoundsSay) {
  auto label = Label(L"Hg 88", {L"DejaVu Sans"}, 40);
  graphics_test::Target_t target(200, 80);
  target.renderer.DrawLabel(*label, Point_t(0, 0));
  const Rect_t g = label->GlyphBounds();
  // The top of the line box is the top of the target: the ink starts a little below it.
  EXPECT_GT(g.y, 0);
  ExpectInkWithin(target.Inked(), g);

  graphics_test::Target_t moved(200, 80);
  moved.renderer.DrawLabel(*label, Point_t(30, 12));
  Rect_t shifted = g;
  shifted.Offset(30, 12);
  ExpectInkWithin(moved.Inked(), shifted);
}

TEST(GraphicsLabel, FirstInstalledNameWinsAndMissingFontsWarnOncePerList) {
  testing::internal::CaptureStdout();
  auto found = Label(L"x", {L"Furore", L"Arial"}, 12);
  auto bySystem = Label(L"x", {L"NoSuchFontOne", L"NoSuchFontTwo"}, 12);
  auto again = Label(L"y", {L"NoSuchFontOne", L"NoSuchFontTwo"}, 30);
  auto other = Label(L"z", {L"NoSuchFontTwo"}, 12);
  const std::string log = testing::internal::GetCapturedStdout();
  EXPECT_EQ(log,
            "WARNING AddFontAttribute() Could not find fonts named \"NoSuchFontOne, NoSuchFontTwo\" in system. Using "
            "system default instead. This message will log only once per font family.\n"
            "WARNING AddFontAttribute() Could not find fonts named \"NoSuchFontTwo\" in system. Using system default "
            "instead. This message will log only once per font family.\n");
  // Arial's stand-in has Arial's widths: "x" is 0.5 em wide in both.
  auto liberation = Label(L"x", {L"Liberation Sans"}, 12);
  EXPECT_EQ(found->TypographicsBounds().width, liberation->TypographicsBounds().width);
  EXPECT_GT(bySystem->TypographicsBounds().width, 0);
}

TEST(GraphicsRenderUtilities, AlignedLabelsPutTheChosenCornerAtThePoint) {
  auto label = Label(L"1234", {L"DejaVu Sans"}, 30);
  const Rect_t t = label->TypographicsBounds();
  const Point_t point(150, 60);
  struct Case_t {
    HorizontalAlignment_t h;
    VerticalAlignment_t v;
    double dx, dy;
  };
  const Case_t cases[] = {{HorizontalAlignment_t::left, VerticalAlignment_t::top, 0, 0},
                          {HorizontalAlignment_t::center, VerticalAlignment_t::center, t.width / 2, t.height / 2},
                          {HorizontalAlignment_t::right, VerticalAlignment_t::bottom, t.width, t.height}};
  for (const Case_t& c : cases) {
    graphics_test::Target_t target(300, 120);
    base::graphics::DrawAlignedLabel(target.renderer, *label, point, c.h, c.v);
    // The renderer is left as it was.
    EXPECT_EQ(target.context.UserToDevice({0, 0}).x, 0);
    EXPECT_EQ(target.context.SaveDepth(), 0);
    const Rect_t frame = base::graphics::AlignedLabelGlyphFrame(*label, point, c.h, c.v);
    const Rect_t g = label->GlyphBounds();
    EXPECT_DOUBLE_EQ(frame.x, point.x + g.x - c.dx);
    EXPECT_DOUBLE_EQ(frame.y, point.y + g.y - c.dy);
    ExpectInkWithin(target.Inked(), frame);
  }
  // Right and bottom: the typographic box ends at the point, so all ink is above and left of it.
  graphics_test::Target_t target(300, 120);
  base::graphics::DrawAlignedLabel(target.renderer, *label, point, HorizontalAlignment_t::right,
                                   VerticalAlignment_t::bottom);
  const Rect_t ink = target.Inked();
  EXPECT_LE(ink.x + ink.width, point.x + 1);
  EXPECT_LE(ink.y + ink.height, point.y + 1);
}

TEST(GraphicsRenderUtilities, RadialClipPathOfAQuarter) {
  const Point_t c(50, 40);
  const std::vector<Point_t> path = base::graphics::RadialClipPath(c, 10, 0, 90);
  ASSERT_EQ(path.size(), 94u);  // centre, 91 whole degrees, the end once more, centre
  EXPECT_EQ(path.front().x, c.x);
  EXPECT_EQ(path.back().y, c.y);
  EXPECT_NEAR(path[1].x, 50, 1e-9);
  EXPECT_NEAR(path[1].y, 30, 1e-9);
  EXPECT_NEAR(path[91].x, 60, 1e-9);
  EXPECT_NEAR(path[91].y, 40, 1e-9);
  EXPECT_NEAR(path[92].x, 60, 1e-9);
  EXPECT_NEAR(path[45].x, 50 + 10 * std::sin(44 * base::math::gcPi / 180), 1e-9);  // clockwise
  const std::vector<Point_t> reversed = base::graphics::RadialClipPath(c, 10, 90, 0);
  ASSERT_EQ(reversed.size(), path.size());
  for (size_t i = 0; i < path.size(); ++i) {
    EXPECT_EQ(reversed[i].x, path[i].x);
    EXPECT_EQ(reversed[i].y, path[i].y);
  }
  const std::vector<Point_t> single = base::graphics::RadialClipPath(c, 10, 30, 30);
  ASSERT_EQ(single.size(), 4u);
  EXPECT_EQ(single[1].x, single[2].x);
  EXPECT_EQ(single[1].y, single[2].y);
  // Half degrees: the end point is new, not a repeat.
  const std::vector<Point_t> half = base::graphics::RadialClipPath(c, 10, 0, 2.5);
  ASSERT_EQ(half.size(), 1u + 3 + 1 + 1);
  EXPECT_NE(half[3].x, half[4].x);
  // Ten turns enclose what one does: the outline is that of one turn.
  const std::vector<Point_t> turn = base::graphics::RadialClipPath(c, 10, 15, 375);
  const std::vector<Point_t> turns = base::graphics::RadialClipPath(c, 10, 3615, 15);
  ASSERT_EQ(turn.size(), 364u);
  ASSERT_EQ(turns.size(), turn.size());
  for (size_t i = 0; i < turn.size(); ++i) {
    EXPECT_EQ(turns[i].x, turn[i].x);
    EXPECT_EQ(turns[i].y, turn[i].y);
  }
  // Angles so large that a whole degree no longer changes them (a damaged gauge file): the
  // outline stays one turn long at most instead of growing without end.
  for (const double far : {1e20, 1e300, -1e300}) {
    const std::vector<Point_t> outline = base::graphics::RadialClipPath(c, 10, far, far + 5);
    EXPECT_LE(outline.size(), 364u) << far;
    EXPECT_EQ(outline.front().x, c.x);
    EXPECT_EQ(outline.back().x, c.x);
  }
}

TEST(GraphicsRenderUtilities, PivotRotationAndRadialTranslation) {
  graphics_test::Target_t target;
  base::graphics::PivotRotate(target.renderer, Point_t(50, 50), 0);
  EXPECT_EQ(target.context.UserToDevice({3, 4}).x, 3);
  EXPECT_EQ(target.context.UserToDevice({3, 4}).y, 4);
  base::graphics::PivotRotate(target.renderer, Point_t(50, 50), 90);
  const cg::Point_t turned = target.context.UserToDevice({50, 40});  // above the pivot goes right of it
  EXPECT_NEAR(turned.x, 60, 1e-4);
  EXPECT_NEAR(turned.y, 50, 1e-4);

  const struct {
    double degrees, x, y;
  } cases[] = {{0, 0, -10}, {90, 10, 0}, {180, 0, 10}};
  for (const auto& c : cases) {
    graphics_test::Target_t t;
    base::graphics::RadialTranslate(t.renderer, 10, c.degrees);
    const cg::Point_t origin = t.context.UserToDevice({0, 0});
    EXPECT_NEAR(origin.x, c.x, 1e-5) << c.degrees;
    EXPECT_NEAR(origin.y, c.y, 1e-5) << c.degrees;
  }
}

}  // namespace graphics_label_tests
