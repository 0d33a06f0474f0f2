// The template model: placement at anchors for any aspect ratio, colours, frame data,
// adding, removing and copying gauges, thumbnails, queries and names, and drawing with
// cached parts giving the pixels of a fresh drawing.
#include <gtest/gtest.h>

#include <json/value.h>

#include <cmath>
#include <sstream>

#include "BASE_Utf.h"
#include "CG_Context.h"
#include "CG_Image.h"
#include "GRAPHICS_Factory.h"
#include "GRAPHICS_Renderer.h"
#include "HUD_DefaultColors.h"
#include "HUD_GraphicsFactory.h"
#include "HUD_GroupComponent.h"
#include "HUD_TemplateSamples.h"
#include "HUD_TestComponents.h"
#include "HUD_WidgetDock.h"
#include "MEASUREMENT_Units.h"

namespace hud_widgetdock_tests {

using base::graphics::Color_t;
using base::graphics::Point_t;
using base::graphics::Rect_t;
using hud::RelativePosition_t;
using hud::WidgetDock_t;
using hud::test::BoxComponent_t;
using T = hud::ValueDataType_t;

// Edge flags are combined with |, one horizontal and one vertical, to name the anchor that a
// position's x and y are measured from.
constexpr uint32_t L = RelativePosition_t::eLeft, C = RelativePosition_t::eCenterX, R = RelativePosition_t::eRight;
constexpr uint32_t Tp = RelativePosition_t::eTop, M = RelativePosition_t::eCenterY, B = RelativePosition_t::eBottom;

// Records where filled rectangles land on the target.
class RecordingRenderer_t : public hud::test::MatrixRenderer_t {
 public:
  // Keeps just the top left corner, after mapping it through the current transform, so tests
  // compare target pixels rather than gauge units. Size and colour of the rectangle are ignored.
  void FillRect(const Rect_t& rect) override { filled.push_back(Map(rect.TopLeft())); }
  std::vector<Point_t> filled;
};

// A gauge of one box filling its 100 x 50 frame with the background colour style.
std::shared_ptr<hud::Widget_t> BoxGauge(const RelativePosition_t& position = {0, 0, L | Tp},
                                        hud::Component_t::ColorStyle_t style = hud::Component_t::ColorStyle_t::background) {
  // The box covers the whole group frame, so the corner it fills is also the corner of the gauge.
  auto box = std::make_shared<BoxComponent_t>(Rect_t(0, 0, 100, 50));
  box->ValueDataType(T::generic);
  box->ColorStyle(style);
  // A start colour that a test can tell from a pushed one: with the background style, adding the
  // gauge to a dock replaces it with the template's background colour.
  box->Color(Color_t(1, 2, 3, 255));
  auto widget = std::make_shared<hud::Widget_t>(hud::GroupComponent_t(Rect_t(0, 0, 100, 50), {box}));
  widget->RelativePosition(position);
  return widget;
}

// The cast is unchecked: it holds for gauges made by BoxGauge, whose first child is a
// BoxComponent_t. A gauge with another first child, or with none, must not be passed.
const BoxComponent_t& BoxOf(const hud::Widget_t& widget) {
  return static_cast<const BoxComponent_t&>(*widget.Group().Children().front());
}

// Positions are in units of a frame 1080 high whose width follows the aspect ratio. The anchor
// adds 0, half or all of that size: C | M at width 1440 turns (10, 20) into (720 + 10, 540 + 20) =
// (730, 560). Without flags the top left applies, and when centre is set together with right or
// bottom, centre wins, as the last case shows.
TEST(HudWidgetDockPlacement, TopLeftOfEveryAnchor) {
  struct Case_t {
    uint32_t edges;
    double width, x, y;
  } const cases[] = {
      {L | Tp, 1920, 10, 20},   {C | Tp, 1920, 970, 20},   {R | Tp, 1920, 1930, 20},
      {L | M, 1920, 10, 560},   {C | M, 1440, 730, 560},   {R | M, 1440, 1450, 560},
      {L | B, 1440, 10, 1100},  {C | B, 1920, 970, 1100},  {R | B, 1920, 1930, 1100},
      {0, 1920, 10, 20},        {C | R | M | B, 1920, 970, 560},
  };
  for (const Case_t& c : cases) {
    const Point_t p = WidgetDock_t::PointRelativeToTopLeft({10, 20, c.edges}, c.width);
    EXPECT_DOUBLE_EQ(p.x, c.x) << c.edges << " at " << c.width;
    EXPECT_DOUBLE_EQ(p.y, c.y) << c.edges << " at " << c.width;
  }
}

// The centre of the gauge picks the third, not its corner. With x 850 and width 100 the centre is
// 900, between 640 and 1280, so the anchor is the centre and the offset 850 - 960 = -110.
// Vertically the limits are 360 and 720: y 400 gives a centre of 425, hence the middle anchor and
// an offset of -140.
TEST(HudWidgetDockPlacement, NearestThirdOfTheFrame) {
  struct Case_t {
    Point_t topLeft;
    double width;
    RelativePosition_t expected;
  } const cases[] = {
      // Centre at x 900 (middle third) and at 1400 (right third) of 1920.
      {{850, 100}, 1920, {850 - 960, 100, C | Tp}},
      {{1350, 100}, 1920, {1350 - 1920, 100, R | Tp}},
      {{0, 0}, 1920, {0, 0, L | Tp}},
      {{10, 400}, 1920, {10, 400 - 540, L | M}},
      {{10, 1000}, 1440, {10, 1000 - 1080, L | B}},
      // Left of and below the frame clamp to the outer thirds.
      {{-500, 5000}, 1440, {-500, 5000 - 1080, L | B}},
      {{2000, -400}, 1440, {2000 - 1440, -400, R | Tp}},
  };
  for (const Case_t& c : cases) {
    const RelativePosition_t got = WidgetDock_t::PointRelativeToNearestEdgeForWidget(c.topLeft, Rect_t(0, 0, 100, 50),
                                                                                     c.width);
    EXPECT_EQ(got, c.expected) << c.topLeft.x << "," << c.topLeft.y;
    // Converting back must give the starting corner, also for gauges outside the frame: choosing
    // another anchor changes how a position is stored, not where the gauge appears.
    const Point_t back = WidgetDock_t::PointRelativeToTopLeft(got, c.width);
    EXPECT_DOUBLE_EQ(back.x, c.topLeft.x);
    EXPECT_DOUBLE_EQ(back.y, c.topLeft.y);
  }
}

// Installs the graphics factory before each test and removes it afterwards, so no test inherits
// another's. The placement tests above do without it, as they call static functions on plain
// numbers.
class HudWidgetDock : public ::testing::Test {
 protected:
  void SetUp() override { hud::InitializeGraphicsFactory(std::make_shared<graphics::Factory_t>()); }
  void TearDown() override { hud::DestroyGraphicsFactory(); }
};

// The scale is the target height divided by 1080, and the target width divided by that scale is
// the reference width anchors use. For the 960 x 540 target the scale is 0.5 and the width 1920,
// so (-200, -100) from the bottom right is (1720, 980), which becomes (860, 490) before the
// target's corner is added.
TEST_F(HudWidgetDock, DrawsGaugesAtTheirAnchorsForAnyAspectRatio) {
  struct Case_t {
    Rect_t target;
    RelativePosition_t position;
    Point_t expected;
  } const cases[] = {
      {{0, 0, 1920, 1080}, {-200, 0, R | Tp}, {1720, 0}},
      {{0, 0, 1440, 1080}, {-200, 0, R | Tp}, {1240, 0}},
      {{0, 0, 1440, 1080}, {-50, -25, C | M}, {670, 515}},
      {{0, 0, 1920, 1080}, {20, -70, L | B}, {20, 1010}},
      // A half-size target placed at (100, 50): positions scale by 0.5 from its corner.
      {{100, 50, 960, 540}, {-200, -100, R | B}, {100 + 860, 50 + 490}},
  };
  for (const Case_t& c : cases) {
    WidgetDock_t dock;
    dock.AddWidget(BoxGauge(c.position), T::generic);
    RecordingRenderer_t renderer;
    dock.Draw(renderer, c.target);
    ASSERT_EQ(renderer.filled.size(), 1u);
    EXPECT_NEAR(renderer.filled[0].x, c.expected.x, 1e-3) << c.target.width;
    EXPECT_NEAR(renderer.filled[0].y, c.expected.y, 1e-3) << c.target.width;
    ASSERT_FALSE(renderer.clips.empty());
    // The first clip is the target rectangle in target pixels, so it must not be scaled: for the
    // half-size case x stays 100 and the width 960.
    EXPECT_EQ(renderer.clips.front().x, c.target.x);
    EXPECT_EQ(renderer.clips.front().width, c.target.width);
  }
}

TEST_F(HudWidgetDock, EmptyTemplateSetsClipAndTransformOnly) {
  WidgetDock_t dock;
  RecordingRenderer_t renderer;
  dock.Draw(renderer, Rect_t(10, 20, 960, 540));
  EXPECT_TRUE(renderer.filled.empty());
  ASSERT_EQ(renderer.clips.size(), 1u);
  // The scale is 540 / 1080 = 0.5. The shift is the target's own x, not scaled, because it is
  // applied in target pixels.
  EXPECT_DOUBLE_EQ(renderer.a, 0.5);
  EXPECT_DOUBLE_EQ(renderer.tx, 10);
  EXPECT_FALSE(dock.HasLapWidgets());
  EXPECT_TRUE(dock.SupportedValueDataTypes().empty());
  EXPECT_TRUE(dock.SupportedWidgetTypes().empty());
  EXPECT_TRUE(dock.CustomWidgetFilePaths().empty());
}

TEST_F(HudWidgetDock, ColoursReachTheGaugesOnlyWhenTheyChange) {
  WidgetDock_t dock;
  const auto gauge = BoxGauge();
  dock.AddWidget(gauge, T::generic);
  // AddWidget pushes the template's background without comparing.
  EXPECT_EQ(BoxOf(*gauge).Color().ARGB(), dock.WidgetBackgroundColor().ARGB());
  // Plants a colour behind the dock's back. If setting an unchanged background still pushed it to
  // the gauges, this colour would be overwritten and the next check would fail.
  const_cast<BoxComponent_t&>(BoxOf(*gauge)).Color(Color_t(9, 9, 9, 255));
  // The flag has to be cleared here, since it may still be set from adding the gauge, and the
  // check after the unchanged colour would then prove nothing.
  dock.NeedsDisplay(false);
  dock.WidgetBackgroundColor(dock.WidgetBackgroundColor());
  EXPECT_EQ(BoxOf(*gauge).Color().ARGB(), Color_t(9, 9, 9, 255).ARGB());
  EXPECT_FALSE(dock.NeedsDisplay());
  dock.WidgetBackgroundColor(Color_t(0, 200, 0, 255));
  EXPECT_EQ(BoxOf(*gauge).Color().ARGB(), Color_t(0, 200, 0, 255).ARGB());
  EXPECT_TRUE(dock.NeedsDisplay());
  // Clearing the flag reaches the gauges; a gauge asking for a redraw shows through.
  dock.NeedsDisplay(false);
  EXPECT_FALSE(gauge->NeedsDisplay());
  // The dock's answer combines its own flag with those of its gauges, so one gauge asking is
  // enough even though the dock itself was just cleared.
  gauge->NeedsDisplay(true);
  EXPECT_TRUE(dock.NeedsDisplay());
}

TEST_F(HudWidgetDock, ValuesReachEveryGaugeByItsKind) {
  WidgetDock_t dock;
  const auto speed = BoxGauge();
  const auto power = BoxGauge();
  dock.AddWidget(speed, T::speed);
  dock.AddWidget(power, L"p.cwg", T::power);
  // Even an empty map ends up with an entry for the kind of each gauge, here speed and power,
  // holding no value. Looking up a gauge's kind with at() therefore works before any data has
  // arrived.
  dock.ValueDataMap({});
  EXPECT_EQ(dock.ValueDataMap().size(), 2u);
  EXPECT_FALSE(dock.ValueDataMap().at(T::speed).value);
  hud::ValueDataMap_t values;
  values[T::speed].Value(42);
  // No gauge shows the heart rate yet, and power is left out. This separates the two paths: a
  // gauge's own value comes from its kind, while the whole map is passed on to its components.
  values[T::heartRate].Value(120);
  dock.ValueDataMap(values);
  // The box follows its gauge's value (generic) and sees the whole map.
  EXPECT_EQ(BoxOf(*speed).ValueData().value.value(), 42);
  EXPECT_FALSE(BoxOf(*power).ValueData().value);
  EXPECT_EQ(BoxOf(*power).ValueDataMap().at(T::heartRate).value.value(), 120);
  // A gauge added later gets the frame's values at once.
  const auto late = BoxGauge();
  dock.AddWidget(late, T::heartRate);
  EXPECT_EQ(BoxOf(*late).ValueData().value.value(), 120);
  EXPECT_EQ(dock.Widgets().back().FileName(), L"");
  EXPECT_EQ(dock.Widgets().back().FilePath(), L"");
}

TEST_F(HudWidgetDock, AddRemoveSelectAndCopy) {
  WidgetDock_t dock;
  // A null gauge is ignored rather than stored, so code walking the gauges finds no empty entry
  // from it.
  dock.AddWidget(nullptr, T::speed);
  EXPECT_TRUE(dock.Widgets().empty());
  const auto a = BoxGauge(), b = BoxGauge(), c = BoxGauge();
  dock.AddWidget(a, L"a.cwg", T::speed);
  dock.AddWidget(b, L"b.cwg", T::power);
  dock.AddWidget(c, L"c.cwg", T::cadence);
  // The selection keeps the order of selecting, c before a, although a comes first in the dock.
  // Selecting a again returns false and adds no duplicate.
  EXPECT_TRUE(dock.SelectAppend(c));
  EXPECT_TRUE(dock.SelectAppend(a));
  EXPECT_FALSE(dock.SelectAppend(a));
  dock.Widgets().front().FilePath(L"/x/a.cwg");

  const WidgetDock_t copy(dock);
  ASSERT_EQ(copy.Widgets().size(), 3u);
  const auto selected = copy.GetSelected();
  ASSERT_EQ(selected.size(), 2u);
  // The copied selection must refer to the copy's own gauges, in the same order: its first entry
  // is the copy of c, the last gauge. Pointers carried over unchanged would leave the copy
  // selecting gauges of the original.
  EXPECT_EQ(selected.front(), copy.Widgets().back().Widget());
  EXPECT_EQ(selected.back(), copy.Widgets().front().Widget());
  EXPECT_NE(selected.back(), a);
  EXPECT_EQ(copy.Widgets().front().FilePath(), L"/x/a.cwg");
  EXPECT_EQ(copy.Widgets().front().Widget()->ValueDataType(), T::speed);
  // The copy is independent.
  copy.Widgets().front().Widget()->ValueDataType(T::pace);
  EXPECT_EQ(a->ValueDataType(), T::speed);

  dock.RemoveWidget(a);
  // Removing a gauge that is already gone does nothing. The first removal also took it out of the
  // selection, which leaves c alone there.
  dock.RemoveWidget(a);
  ASSERT_EQ(dock.Widgets().size(), 2u);
  ASSERT_EQ(dock.GetSelected().size(), 1u);
  EXPECT_EQ(dock.GetSelected().front(), c);
  EXPECT_TRUE(dock.Deselect(c));
  EXPECT_FALSE(dock.Deselect(c));
}

TEST_F(HudWidgetDock, ThumbnailDrawsWhiteOnGreyAndKeepsTheColours) {
  WidgetDock_t dock;
  dock.WidgetBackgroundColor(Color_t(5, 6, 7, 255));
  dock.WidgetAccentColor(Color_t(200, 0, 0, 255));
  const auto gauge = BoxGauge();
  dock.AddWidget(gauge, T::speed);
  cg::Image_t image(192, 108);
  cg::Context_t context(image);
  graphics::Renderer_t renderer(&context, base::graphics::Size_t(192, 108));
  dock.DrawThumbnail(renderer, Rect_t(0, 0, 192, 108));
  // Read after drawing: the thumbnail paints the box white, yet the colours set before must still
  // be reported. The second accent was not set here and so must still be the default.
  EXPECT_EQ(dock.WidgetBackgroundColor().ARGB(), Color_t(5, 6, 7, 255).ARGB());
  EXPECT_EQ(dock.WidgetAccentColor().ARGB(), Color_t(200, 0, 0, 255).ARGB());
  EXPECT_EQ(dock.WidgetAccent2Color().ARGB(), hud::DefaultAccent2Color().ARGB());
  // Pixels are four bytes in the order blue, green, red, alpha, and are returned as red, green,
  // blue, alpha. Rows are found through the stride, which may exceed width times four.
  const auto pixel = [&image](int x, int y) {
    const uint8_t* p = image.Data() + y * image.Stride() + x * 4;
    return std::array<int, 4>{p[2], p[1], p[0], p[3]};
  };
  // The box (100 x 50 at the top left, scale 0.1) was drawn white; the rest is grey.
  EXPECT_EQ(pixel(2, 2), (std::array<int, 4>{255, 255, 255, 255}));
  EXPECT_EQ(pixel(100, 80), (std::array<int, 4>{77, 77, 77, 255}));
}

TEST_F(HudWidgetDock, QueriesAndNames) {
  WidgetDock_t dock;
  dock.AddWidget(BoxGauge(), T::generic);
  // A generic gauge stands for no particular value, so it adds nothing to the supported kinds.
  // That is also why three gauges later give two widget types.
  EXPECT_TRUE(dock.SupportedValueDataTypes().empty());
  dock.AddWidget(BoxGauge(), L"lap.cwg", T::currentLapTime);
  dock.AddWidget(BoxGauge(), L"s.cwg", T::speed);
  EXPECT_EQ(dock.SupportedValueDataTypes(), (WidgetDock_t::ValueDataTypes_t{T::speed, T::currentLapTime}));
  EXPECT_EQ(dock.SupportedWidgetTypes().size(), 2u);
  EXPECT_TRUE(dock.HasLapWidgets());
  auto entry = dock.Widgets().begin();
  (++entry)->FilePath(hud::AppWidgetsPath() + L"lap.cwg");
  (++entry)->FilePath(L"/home/me/s.cwg");
  // A gauge outside the application's folder counts as custom, and so does one without a path: the
  // generic gauge contributes the empty string. lap.cwg lies in the application's folder and is
  // left out.
  EXPECT_EQ(dock.CustomWidgetFilePaths(), (std::list<std::wstring>{L"", L"/home/me/s.cwg"}));

  const struct {
    const wchar_t* stored;
    const wchar_t* shown;
  } names[] = {{L"none", L"None"}, {L"Default", L"Default"}, {L"CLASSIC", L"Classic"}, {L"Night ride", L"Night ride"}};
  // Known names are matched without regard to case and shown in their display form, so CLASSIC
  // becomes Classic. Any other name is shown as stored.
  for (const auto& n : names) {
    dock.Name(n.stored);
    EXPECT_EQ(dock.LocalizedName(), n.shown);
  }
  EXPECT_EQ(hud::LocalizedCategory(L"cycling"), L"Cycling");
  EXPECT_EQ(hud::LocalizedCategory(L"AUTOMOTIVE"), L"Automotive");
  EXPECT_EQ(hud::LocalizedCategory(L"Boats"), L"Boats");
}

// Fills a template of text and graph gauges from the samples, with graph data.
class HudWidgetDockPixels : public HudWidgetDock {
 protected:
  static std::shared_ptr<hud::Widget_t> Gauge(const char* text) {
    std::wstringstream errors;
    auto widget = std::make_shared<hud::Widget_t>(hud::test::ParseJson(text), L"", errors);
    return widget;
  }
};

// Holds no state, so a clone yields the same curve as its source. It returns 500 points at times
// 1000 to 1499 whatever kind is asked for, with values between 50 and 150.
class Elevation_t : public hud::GraphPointsFactoryIntf_t {
 public:
  std::unique_ptr<GraphPointsFactoryIntf_t> CloneGraphPointsFactory() const override {
    return std::make_unique<Elevation_t>();
  }
  hud::TimeGraphPoints_t TimeGraphPointsForValueType(T) const override {
    hud::TimeGraphPoints_t points;
    for (int i = 0; i < 500; ++i) points.push_back({1000.0 + i, 100 + 50 * std::sin(i / 30.0)});
    return points;
  }
};

TEST_F(HudWidgetDockPixels, CachedPartsDrawTheSamePixelsAsAFreshDrawing) {
  WidgetDock_t dock;
  dock.AddWidget(Gauge(hud::test::cTextGauge), L"t.cwg", T::speed);
  auto graph = Gauge(hud::test::cGraphGauge);
  // From the right edge of the 1920 wide frame this is x 1480, which at 1280 x 720 lands on about
  // 986.67 pixels. Cached parts thus have to match at a fractional position too.
  graph->RelativePosition({-440, 40, R | Tp});
  dock.AddWidget(graph, L"g.cwg", T::elevation);
  dock.WidgetAccentColor(Color_t(230, 15, 60, 255));
  const auto factory = std::make_shared<Elevation_t>();
  dock.CacheGraphDataRenderings({factory}, measurement::Units());
  dock.GraphData(factory, measurement::Units());

  // Speed and time vary between frames while the elevation value stays at 120. Both times used,
  // 1100 and 1300, lie within the graph's points.
  const auto frameValues = [](double speed, double time) {
    hud::ValueDataMap_t values;
    values[T::speed].Value(speed);
    values[T::speed].unit = L"km/h";
    values[T::speed].separator = L" ";
    values[T::elevation].Value(120);
    values[T::utcTime].Value(time);
    return values;
  };
  // Each call draws into a new image, so nothing from an earlier frame can show through. The bytes
  // are copied out because the image ends with the call.
  const auto draw = [](const WidgetDock_t& template_, std::vector<uint8_t>& pixels) {
    cg::Image_t image(1280, 720);
    cg::Context_t context(image);
    graphics::Renderer_t renderer(&context, base::graphics::Size_t(1280, 720));
    template_.Draw(renderer, Rect_t(0, 0, 1280, 720));
    pixels.assign(image.Data(), image.Data() + image.Stride() * 720);
  };
  std::vector<uint8_t> first, cached, fresh;
  dock.ValueDataMap(frameValues(12, 1100));
  // This drawing fills the caches using the first values. The next one reuses them with other
  // values, so a part wrongly kept from this frame would differ from the fresh drawing.
  draw(dock, first);
  dock.ValueDataMap(frameValues(47, 1300));
  draw(dock, cached);
  // A copy holds no drawing caches of its own yet.
  WidgetDock_t copy(dock);
  // The graph data is given to the copy again, in the same order as above. The accent colour is
  // not: it came with the copy, or the pixels would differ.
  copy.CacheGraphDataRenderings({factory}, measurement::Units());
  copy.GraphData(factory, measurement::Units());
  copy.ValueDataMap(frameValues(47, 1300));
  draw(copy, fresh);
  // Guards the comparison below: if both frames looked alike, a stale cache could not be noticed.
  EXPECT_NE(first, cached);
  EXPECT_TRUE(cached == fresh);
  // Dropping the caches changes nothing either.
  dock.UnloadDrawCaches();
  draw(dock, fresh);
  EXPECT_TRUE(cached == fresh);
}

}  // namespace hud_widgetdock_tests
