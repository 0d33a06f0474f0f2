// Title widgets: how they are built from a description, how the text stays anchored
// through edits, visibility at movie times, hit testing, copies, and drawing through the
// real renderer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "GRAPHICS_Factory.h"
#include "GRAPHICS_Label.h"
#include "HUD_GraphicsFactory.h"
#include "HUD_GridLabel.h"
#include "HUD_GroupComponent.h"
#include "HUD_TextComponent.h"
#include "HUD_TitleWidget.h"

namespace hud_titlewidget_tests {

using base::graphics::Color_t;
using base::graphics::HorizontalAlignment_t;
using base::graphics::Point_t;
using base::graphics::Rect_t;
using hud::TitleDescription_t;
using hud::TitleWidget_t;
using DisplayTime_t = hud::MovieTimeOpacityManipulation_t::DisplayTime_t;

using hud::test::GridLabelFactory_t;

class HudTitleWidget : public testing::Test {
 protected:
  // In this grid a character is 10 units wide whatever the font size, and the height equals the
  // font size. "Ziel" at size 20 measures 40 x 20 and "Zielhang" at size 40 measures 80 x 40,
  // which makes the expected offsets below exact.
  void SetUp() override { hud::InitializeGraphicsFactory(std::make_shared<GridLabelFactory_t>()); }
  void TearDown() override { hud::DestroyGraphicsFactory(); }
};

// Fixes the font at size 20, so expected heights start from 20. With the default times 10, 5 and 1
// the title is shown from 9 to 16, fades included.
TitleDescription_t Description(const std::wstring& text, HorizontalAlignment_t alignment,
                               const DisplayTime_t& times = {10, 5, 1}) {
  return TitleDescription_t(text, L"sans-serif", 20, Color_t(255, 255, 255, 255), alignment, times);
}

// Where the title's anchor point for an alignment lies on the screen: the position's
// offsets plus the point of the frame.
Point_t ScreenAnchor(const TitleWidget_t& title, HorizontalAlignment_t alignment) {
  const Rect_t frame = title.Frame();
  // Any alignment other than left and center is treated as right here, so callers should pass one
  // of the three.
  const double x = alignment == HorizontalAlignment_t::left     ? frame.x
                   : alignment == HorizontalAlignment_t::center ? frame.x + frame.width / 2
                                                                : frame.x + frame.width;
  // The vertical anchor is the middle of the frame for every alignment, which is why a change of
  // height moves the top edge.
  return Point_t(title.RelativePosition().xOffset + x, title.RelativePosition().yOffset + frame.y + frame.height / 2);
}

// The text box on the screen, as the text component draws it.
Rect_t ScreenTextBox(const TitleWidget_t& title) {
  const auto text = title.TextComponent();
  const Point_t topLeft = text->GetTopLeftPoint();
  const Rect_t bounds = text->Label().TypographicsBounds();
  // Built from the text component's own geometry and not from the title's frame, so it can catch a
  // text that has moved inside a correct frame.
  return Rect_t(title.RelativePosition().xOffset + topLeft.x, title.RelativePosition().yOffset + topLeft.y,
                bounds.width, bounds.height);
}

// Compares with a tolerance of a few units in the last place, enough for halved widths but not for
// a visible shift.
void ExpectRect(const Rect_t& actual, const Rect_t& expected) {
  EXPECT_DOUBLE_EQ(actual.x, expected.x);
  EXPECT_DOUBLE_EQ(actual.y, expected.y);
  EXPECT_DOUBLE_EQ(actual.width, expected.width);
  EXPECT_DOUBLE_EQ(actual.height, expected.height);
}

void DeliverMovieTime(TitleWidget_t& title, double time) {
  hud::ValueDataMap_t values;
  values[hud::ValueDataType_t::movieTime].Value(time);
  // The title gets the movie time both as the changed value and as an entry of the map, with both
  // referring to the same data.
  title.ValueData(values[hud::ValueDataType_t::movieTime], values);
}

TEST_F(HudTitleWidget, BuiltAsOneFadingTextAnchoredByItsAlignment) {
  struct Case_t {
    HorizontalAlignment_t alignment;
    Point_t anchor;  // text component's frame origin in a 40 x 20 box
  };
  // The anchor lies at 0, half or the full width of the 40 x 20 box and at half its height. A
  // value outside the three alignments falls back to the origin.
  const Case_t cases[] = {
      {HorizontalAlignment_t::left, {0, 10}},
      {HorizontalAlignment_t::center, {20, 10}},
      {HorizontalAlignment_t::right, {40, 10}},
      {static_cast<HorizontalAlignment_t>(7), {0, 0}},
  };
  for (const Case_t& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.alignment));
    const TitleDescription_t description = Description(L"Ziel", c.alignment, {3, 4, 0.5});
    const TitleWidget_t title(description);
    ExpectRect(title.Frame(), Rect_t(0, 0, 40, 20));
    ASSERT_EQ(title.Group().Children().size(), 1u);
    const auto text = title.TextComponent();
    ASSERT_TRUE(text);
    // The accessor returns the group's one child itself and not a copy, so edits through it change
    // what the title draws.
    EXPECT_EQ(text.get(), title.Group().Children().front().get());
    // The origin of the text's frame is the anchor, while its size is that of the whole title.
    ExpectRect(text->Frame(), Rect_t(c.anchor.x, c.anchor.y, 40, 20));
    EXPECT_EQ(text->TextValue(), L"Ziel");
    EXPECT_EQ(text->FontFamily(), L"sans-serif");
    EXPECT_EQ(text->FontSize(), 20);
    EXPECT_EQ(text->ColorStyle(), hud::Component_t::ColorStyle_t::custom);
    EXPECT_EQ(text->Color().ARGB(), Color_t(255, 255, 255, 255).ARGB());
    ASSERT_EQ(text->Manipulations().size(), 1u);
    const auto fade = title.MovieTimeManipulation();
    ASSERT_TRUE(fade);
    const auto times = fade->DisplayTimes();
    ASSERT_EQ(times.size(), 1u);
    EXPECT_EQ(times.front().start, 3);
    EXPECT_EQ(times.front().duration, 4);
    EXPECT_EQ(times.front().fade, 0.5);
    EXPECT_EQ(title.Description().text, L"Ziel");
    EXPECT_EQ(title.RelativePosition().xOffset, 0);
  }
}

// Each edit can resize the title, so the relative position has to move in the opposite direction
// to keep the anchor still. The edits build on one another and are all compared with the anchor
// taken before the first.
TEST_F(HudTitleWidget, EditsKeepTheAnchorPointOnTheScreen) {
  // (alignment, how the x offset moves when the text grows by 40 units)
  struct Case_t {
    HorizontalAlignment_t alignment;
    double xShift;
  };
  const Case_t cases[] = {
      {HorizontalAlignment_t::left, 0},
      {HorizontalAlignment_t::center, -20},
      {HorizontalAlignment_t::right, -40},
  };
  for (const Case_t& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.alignment));
    TitleWidget_t title(Description(L"Ziel", c.alignment));
    title.RelativePosition({100, 50, hud::RelativePosition_t::eLeft | hud::RelativePosition_t::eTop});
    const Point_t anchor = ScreenAnchor(title, c.alignment);

    title.Text(L"Zielhang");  // 40 units wider
    // Centred example: the anchor starts at 100 + 40 / 2 = 120. After the text has grown to 80 the
    // offset is 80, and 80 + 80 / 2 is 120 again.
    EXPECT_DOUBLE_EQ(title.RelativePosition().xOffset, 100 + c.xShift);
    EXPECT_DOUBLE_EQ(title.RelativePosition().yOffset, 50);
    ExpectRect(title.Frame(), Rect_t(0, 0, 80, 20));
    EXPECT_DOUBLE_EQ(ScreenAnchor(title, c.alignment).x, anchor.x);
    EXPECT_DOUBLE_EQ(ScreenAnchor(title, c.alignment).y, anchor.y);
    EXPECT_EQ(title.Description().text, L"Zielhang");

    title.FontSize(40);  // twice as high: the middle stays, the top moves up by 10
    // The middle was at 50 + 20 / 2 = 60; with a height of 40 the offset must be 40 to leave it
    // there.
    EXPECT_DOUBLE_EQ(title.RelativePosition().yOffset, 40);
    ExpectRect(title.Frame(), Rect_t(0, 0, 80, 40));
    EXPECT_DOUBLE_EQ(ScreenAnchor(title, c.alignment).x, anchor.x);
    EXPECT_DOUBLE_EQ(ScreenAnchor(title, c.alignment).y, anchor.y);
    EXPECT_EQ(title.Description().fontSize, 40);

    title.FontFamily(L"serif");
    EXPECT_EQ(title.TextComponent()->FontFamily(), L"serif");
    EXPECT_EQ(title.Description().fontFamily, L"serif");
    EXPECT_DOUBLE_EQ(ScreenAnchor(title, c.alignment).x, anchor.x);
    // The text box drawn on the screen sits around the anchor as the alignment says.
    const Rect_t box = ScreenTextBox(title);
    EXPECT_DOUBLE_EQ(box.y + box.height / 2, anchor.y);
    // The shift serves as a key for the alignment: 0 is left, -20 is centred and -40 is right. In
    // the box, now 80 wide, the anchor is then 0, 40 or 80 from the left edge.
    EXPECT_DOUBLE_EQ(box.x + (c.xShift == 0 ? 0 : c.xShift == -20 ? 40 : 80), anchor.x);
  }
}

// Tries all nine pairs of alignments, including a change to the same one. A new alignment needs a
// new anchor inside the title, and the text must not jump when that anchor is replaced.
TEST_F(HudTitleWidget, AlignmentAndColourChangesDoNotMoveTheText) {
  const HorizontalAlignment_t all[] = {HorizontalAlignment_t::left, HorizontalAlignment_t::center,
                                       HorizontalAlignment_t::right};
  for (HorizontalAlignment_t from : all) {
    for (HorizontalAlignment_t to : all) {
      // Puts both alignments into one number, the old one in the tens and the new one in the
      // units.
      SCOPED_TRACE(static_cast<int>(from) * 10 + static_cast<int>(to));
      TitleWidget_t title(Description(L"Gipfel", from));
      title.RelativePosition({-30, 12, hud::RelativePosition_t::eCenterX | hud::RelativePosition_t::eCenterY});
      const Rect_t box = ScreenTextBox(title);
      title.HorizontalAlignment(to);
      ExpectRect(ScreenTextBox(title), box);
      ExpectRect(title.Frame(), Rect_t(0, 0, 60, 20));
      EXPECT_EQ(title.TextComponent()->HorizontalAlignment(), to);
      EXPECT_EQ(title.Description().horizontalAlignment, to);

      // Later growth keeps the point of the new alignment.
      const Point_t anchor = ScreenAnchor(title, to);
      // The text grows from 60 to 110 units. If the title still used the old anchor, it would grow
      // in the wrong direction whenever the two alignments differ.
      title.Text(L"Gipfelkreuz");
      EXPECT_DOUBLE_EQ(ScreenAnchor(title, to).x, anchor.x);

      const hud::RelativePosition_t position = title.RelativePosition();
      const Rect_t frame = title.Frame();
      title.FontColor(Color_t(10, 20, 30, 128));
      // A colour does not change the measured size, so the position is compared exactly, including
      // its anchor flags.
      EXPECT_EQ(title.RelativePosition(), position);
      ExpectRect(title.Frame(), frame);
      EXPECT_EQ(title.TextComponent()->Color().ARGB(), Color_t(10, 20, 30, 128).ARGB());
      EXPECT_EQ(title.Description().fontColor.ARGB(), Color_t(10, 20, 30, 128).ARGB());
    }
  }
}

TEST_F(HudTitleWidget, VisibleWhileTheMovieTimeIsInTheFadedSpan) {
  struct Case_t {
    DisplayTime_t times;
    double movieTime;
    bool visible;
  };
  // The span runs from start - fade to start + duration + fade, so 10, 5, 1 covers 9 to 16: 15.9
  // is inside, 8.9 and 16.1 are not. A duration of 0 hides the title even at its start time and
  // with a fade. The last row shows that the start itself is included.
  const Case_t cases[] = {
      {{10, 5, 1}, 9.5, true},   {{10, 5, 1}, 12, true},   {{10, 5, 1}, 15.9, true},
      {{10, 5, 1}, 8.9, false},  {{10, 5, 1}, 16.1, false}, {{10, 0, 1}, 10, false},
      {{10, 0, 0}, 10, false},   {{0, 2, 0}, 0, true},
  };
  for (const Case_t& c : cases) {
    SCOPED_TRACE(c.movieTime);
    TitleWidget_t title(Description(L"Start", HorizontalAlignment_t::center, c.times));
    // Until a movie time arrives there is nothing to judge by, and the title counts as visible.
    EXPECT_TRUE(title.IsVisible());  // no movie time yet
    DeliverMovieTime(title, c.movieTime);
    EXPECT_EQ(title.IsVisible(), c.visible);
    // The point lies well inside the 50 x 20 frame, so the result depends on visibility alone: a
    // hidden title cannot be hit.
    EXPECT_EQ(title.OverlapsWithPoint(Point_t(5, 5)), c.visible);
  }
  // Re-timing follows.
  TitleWidget_t title(Description(L"Start", HorizontalAlignment_t::center, {10, 5, 1}));
  DeliverMovieTime(title, 30);
  EXPECT_FALSE(title.IsVisible());
  // No new movie time is delivered. The new span, 28 to 33, is judged against the 30 received
  // before.
  title.DisplayTime({28, 5, 0});
  EXPECT_TRUE(title.IsVisible());
  EXPECT_EQ(title.Description().displayTime.start, 28);
  // The new time replaces the old one; if it were added, the title would show in both spans.
  EXPECT_EQ(title.MovieTimeManipulation()->DisplayTimes().size(), 1u);
}

TEST_F(HudTitleWidget, PointsHitTheRoundedFrameEdgesIncluded) {
  const TitleWidget_t title(Description(L"Ziel", HorizontalAlignment_t::left));  // 40 x 20
  struct Case_t {
    Point_t point;
    bool hit;
  };
  // Points are rounded to whole units, halves away from zero, and then compared with both edges
  // included. So -0.49 becomes 0 and hits, while -0.5 becomes -1 and misses; 40.49 becomes 40 and
  // hits, while 40.5 becomes 41 and misses.
  const Case_t cases[] = {
      {{0, 0}, true},      {{-0.49, 5}, true}, {{-0.5, 5}, false}, {{5, -0.49}, true}, {{5, -0.5}, false},
      {{40, 20}, true},    {{40.49, 5}, true}, {{40.5, 5}, false}, {{5, 20.5}, false}, {{20, 10}, true},
  };
  for (const Case_t& c : cases) {
    EXPECT_EQ(title.OverlapsWithPoint(c.point), c.hit) << c.point.x << ", " << c.point.y;
  }
  // The result is the overlap with the title's 40 x 20 frame. The first rectangle covers x from 10
  // to 110 and y from -5 to 10, which leaves 10 to 40 and 0 to 10.
  ExpectRect(title.TrimmedFrame(Rect_t(10, -5, 100, 15)), Rect_t(10, 0, 30, 10));
  ExpectRect(title.TrimmedFrame(Rect_t(0, 0, 1920, 1080)), Rect_t(0, 0, 40, 20));
}

TEST_F(HudTitleWidget, CopiesAreTitlesWithTheirOwnTimes) {
  TitleWidget_t title(Description(L"Start", HorizontalAlignment_t::right, {10, 5, 1}));
  title.RelativePosition({7, 8, 3});
  const std::unique_ptr<hud::Widget_t> clone = title.CloneWidget();
  // The clone arrives as a pointer to the base class. The cast shows that it is still a title, and
  // the unique_ptr above keeps ownership.
  auto* copy = dynamic_cast<TitleWidget_t*>(clone.get());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->Description().text, L"Start");
  EXPECT_EQ(copy->RelativePosition(), title.RelativePosition());
  ASSERT_TRUE(copy->TextComponent());
  EXPECT_NE(copy->TextComponent(), title.TextComponent());
  // The temporary clone lives until the end of this full expression, so its pointer may be cast
  // and tested here but not kept.
  EXPECT_EQ(dynamic_cast<TitleWidget_t*>(title.Clone().get()) != nullptr, true);

  // Re-timing the copy leaves the source, its description and what it shows alone.
  copy->DisplayTime({40, 2, 0});
  EXPECT_EQ(title.MovieTimeManipulation()->DisplayTimes().front().start, 10);
  EXPECT_EQ(title.Description().displayTime.start, 10);
  DeliverMovieTime(title, 12);
  EXPECT_TRUE(title.IsVisible());
  copy->Text(L"Startschuss");
  EXPECT_EQ(title.TextComponent()->TextValue(), L"Start");
}

// Drawing through the real renderer and fonts.
class HudTitleWidgetDrawing : public testing::Test {
 protected:
  // These tests measure real fonts and read real pixels, so sizes are compared with tolerances or
  // relative to each other and not with fixed numbers.
  void SetUp() override { hud::InitializeGraphicsFactory(std::make_shared<graphics::Factory_t>()); }
  void TearDown() override { hud::DestroyGraphicsFactory(); }
};

struct Ink_t {
  int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
  int maxAlpha = 0;
  // The colour is taken at the strongest pixel, because faint pixels on antialiased edges give a
  // less exact colour.
  Color_t colorAtMax;
};

Ink_t InkOf(const TitleWidget_t& title, const Rect_t& rect, int width, int height) {
  auto bitmap = hud::GraphicsFactory().CreateBitmap(width, height);
  {
    // As with the text component, the block releases the render lock before the pixels are locked
    // for reading.
    auto render = bitmap->RenderLock();
    title.Draw(render->Renderer(), rect);
  }
  auto pixels = bitmap->PixelLock();
  Ink_t ink;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const Color_t color = pixels->ColorAt(x, y);
      if (color.a == 0) continue;
      ink.left = std::min(ink.left, x);
      ink.top = std::min(ink.top, y);
      ink.right = std::max(ink.right, x + 1);
      ink.bottom = std::max(ink.bottom, y + 1);
      // The strict comparison keeps the first pixel with the highest alpha in scan order.
      if (color.a > ink.maxAlpha) {
        ink.maxAlpha = color.a;
        ink.colorAtMax = color;
      }
    }
  }
  return ink;
}

TEST_F(HudTitleWidgetDrawing, DrawsItsTextInsideItsFrameWithItsColourAndFade) {
  TitleWidget_t title(TitleDescription_t(L"Summit", L"sans-serif", 40, Color_t(230, 15, 60, 255),
                                         HorizontalAlignment_t::center, {10, 5, 2}));
  const Rect_t frame = title.Frame();
  ASSERT_GT(frame.width, 60);
  ASSERT_GT(frame.height, 30);
  // The rect has the size of the frame, so nothing is scaled. Its origin away from zero shows that
  // the drawing follows the rect.
  const Rect_t rect(20, 30, frame.width, frame.height);

  DeliverMovieTime(title, 12);
  const Ink_t full = InkOf(title, rect, 300, 150);
  ASSERT_GE(full.right, 0);
  // The ink lies inside the text box, with a pixel of tolerance for antialiasing.
  EXPECT_GE(full.left, rect.x - 1);
  EXPECT_GE(full.top, rect.y - 1);
  EXPECT_LE(full.right, rect.Right() + 1);
  EXPECT_LE(full.bottom, rect.Bottom() + 1);
  // and covers most of its width.
  EXPECT_GT(full.right - full.left, frame.width * 0.7);
  EXPECT_EQ(full.maxAlpha, 255);
  EXPECT_NEAR(full.colorAtMax.r, 230, 2);
  EXPECT_NEAR(full.colorAtMax.g, 15, 2);
  EXPECT_NEAR(full.colorAtMax.b, 60, 2);

  DeliverMovieTime(title, 9);  // halfway through the fade-in
  const Ink_t half = InkOf(title, rect, 300, 150);
  // With a fade of 2 the title fades in from 8 to 10, so at 9 the opacity is (9 - 8) / 2 = 0.5 and
  // the alpha is about half of 255.
  EXPECT_NEAR(half.maxAlpha, 128, 3);
  // Fading changes the alpha but not the extent, so the left edge must be the same pixel.
  EXPECT_EQ(half.left, full.left);

  DeliverMovieTime(title, 20);
  // The span ends at 10 + 5 + 2 = 17. At 20 no pixel is covered, and right keeps its start value
  // of -1.
  EXPECT_LT(InkOf(title, rect, 300, 150).right, 0);
}

TEST_F(HudTitleWidgetDrawing, MeasuredTextSetsTheFrame) {
  TitleWidget_t title(TitleDescription_t(L"Start", L"sans-serif", 30, Color_t(0, 0, 0, 255),
                                         HorizontalAlignment_t::left, {0, 5, 0}));
  const Rect_t small = title.Frame();
  title.Text(L"Start and finish");
  const Rect_t wide = title.Frame();
  EXPECT_GT(wide.width, small.width * 2);
  EXPECT_DOUBLE_EQ(wide.height, small.height);
  EXPECT_DOUBLE_EQ(title.RelativePosition().xOffset, 0);  // left-aligned: grows to the right
  title.FontSize(60);
  // Real font metrics need not double exactly with the size, hence the tolerance.
  EXPECT_NEAR(title.Frame().height, 2 * small.height, 2);
  // The height grows by about its old value, and half of that goes upwards to keep the middle in
  // place, so the offset moves from 0 to minus half the old height.
  EXPECT_NEAR(title.RelativePosition().yOffset, -small.height / 2, 1);
}

}  // namespace hud_titlewidget_tests
