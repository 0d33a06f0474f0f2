// Selecting gauges of a template with the pointer, dragging and nudging them to new
// anchors, deleting them and dropping new ones, as tables of pointer positions.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "GRAPHICS_Factory.h"
#include "HUD_GraphicsFactory.h"
#include "HUD_GridLabel.h"
#include "HUD_GroupComponent.h"
#include "HUD_TestComponents.h"
#include "HUD_TitleWidget.h"
#include "HUD_WidgetDock.h"

namespace hud_widgetdockselection_tests {

using base::graphics::Color_t;
using base::graphics::Point_t;
using base::graphics::Rect_t;
using hud::RelativePosition_t;
using hud::WidgetDock_t;
using hud::test::BoxComponent_t;
using T = hud::ValueDataType_t;

constexpr uint32_t L = RelativePosition_t::eLeft, C = RelativePosition_t::eCenterX, R = RelativePosition_t::eRight;
constexpr uint32_t Tp = RelativePosition_t::eTop, M = RelativePosition_t::eCenterY, B = RelativePosition_t::eBottom;

const Rect_t cFullHd(0, 0, 1920, 1080);

class HudWidgetDockSelection : public testing::Test {
 protected:
  void SetUp() override { hud::InitializeGraphicsFactory(std::make_shared<graphics::Factory_t>()); }
  void TearDown() override { hud::DestroyGraphicsFactory(); }
};

// A 100 x 50 gauge painting only the box given, placed at the position.
std::shared_ptr<hud::Widget_t> Gauge(const RelativePosition_t& position, const Rect_t& painted = Rect_t(0, 0, 100, 50)) {
  auto box = std::make_shared<BoxComponent_t>(painted);
  box->Color(Color_t(200, 0, 0, 255));
  auto widget = std::make_shared<hud::Widget_t>(hud::GroupComponent_t(Rect_t(0, 0, 100, 50), {box}));
  widget->RelativePosition(position);
  return widget;
}

TEST_F(HudWidgetDockSelection, ClicksPickTheTopmostPaintedGauge) {
  WidgetDock_t dock;
  // a: (100, 100) to (200, 150), painted whole; b on top at (150, 120), painted on its left half.
  const auto a = Gauge({100, 100, L | Tp});
  const auto b = Gauge({150, 120, L | Tp}, Rect_t(0, 0, 50, 50));
  dock.AddWidget(a, T::generic);
  dock.AddWidget(b, T::generic);
  using Selection_t = std::vector<std::shared_ptr<hud::Widget_t>>;
  enum Op_t { exclusive, append, deselect };
  struct Step_t {
    const char* what;
    Op_t op;
    Point_t point;
    Rect_t view;
    bool result;
    Selection_t selection;
  };
  const Step_t steps[] = {
      {"overlap: b drawn last", exclusive, {160, 130}, cFullHd, true, {b}},
      {"b again", exclusive, {190, 130}, cFullHd, false, {b}},
      {"a alone", append, {120, 110}, cFullHd, true, {b, a}},
      {"b already selected", append, {160, 130}, cFullHd, false, {b, a}},
      {"a already selected, exclusive keeps the others", exclusive, {120, 110}, cFullHd, false, {b, a}},
      {"deselect the top one only", deselect, {160, 130}, cFullHd, true, {a}},
      {"b's transparent half over nothing", exclusive, {230, 150}, cFullHd, false, {}},
      {"half-size view: (80, 65) is (160, 130)", exclusive, {80, 65}, Rect_t(0, 0, 960, 540), true, {b}},
      {"append over nothing keeps the selection", append, {1000, 1000}, cFullHd, false, {b}},
      {"deselect over nothing", deselect, {1000, 1000}, cFullHd, false, {b}},
  };
  for (const Step_t& step : steps) {
    SCOPED_TRACE(step.what);
    bool result = false;
    switch (step.op) {
      case exclusive:
        result = dock.SelectExclusive(step.point, step.view);
        break;
      case append:
        result = dock.SelectAppend(step.point, step.view);
        break;
      case deselect:
        result = dock.Deselect(step.point, step.view);
        break;
    }
    EXPECT_EQ(result, step.result);
    const auto selected = dock.GetSelected();
    EXPECT_EQ(Selection_t(selected.begin(), selected.end()), step.selection);
    EXPECT_EQ(dock.HasWidgetSelected(), !step.selection.empty());
  }
  // A click remembers the painted part for the outline.
  const auto& entry = dock.Widgets().back();
  ASSERT_TRUE(entry.SelectionFrame());
  EXPECT_EQ(entry.SelectionFrame().value().width, 50);
  // Frames alone, or painted pixels too.
  EXPECT_EQ(dock.WidgetsAtPoint({230, 150}, cFullHd, false).size(), 1u);
  EXPECT_EQ(dock.WidgetsAtPoint({230, 150}, cFullHd, true).size(), 0u);
}

TEST_F(HudWidgetDockSelection, DragsMoveTheSelectionAndAnchorItToTheNearestThird) {
  struct Case_t {
    const char* what;
    Point_t from, to;
    Rect_t view;
    RelativePosition_t expected;
  };
  // The gauge starts at (100, 100), 100 x 50; b at (150, 120) is painted on its left half.
  const Case_t cases[] = {
      {"into the middle third", {120, 110}, {920, 110}, cFullHd, {-60, 100, C | Tp}},
      {"into the bottom-right corner", {120, 110}, {1620, 1010}, cFullHd, {-320, -80, R | B}},
      {"middle of a 4:3 view", {120, 110}, {620, 560}, Rect_t(0, 0, 1440, 1080), {-120, 10, C | M}},
      {"720p view: 100 pixels are 150 units", {80, 80}, {180, 80}, Rect_t(0, 0, 1280, 720), {250, 100, L | Tp}},
      {"from the transparent half of a selected gauge", {230, 150}, {330, 150}, cFullHd, {200, 100, L | Tp}},
      {"from outside every gauge", {1000, 1000}, {1100, 1000}, cFullHd, {100, 100, L | Tp}},
      {"from a gauge that is not selected", {190, 160}, {290, 160}, cFullHd, {100, 100, L | Tp}},
  };
  for (const Case_t& c : cases) {
    SCOPED_TRACE(c.what);
    WidgetDock_t dock;
    const auto gauge = Gauge({100, 100, L | Tp});
    const auto other = Gauge({150, 120, L | Tp}, Rect_t(0, 0, 50, 50));
    const auto below = Gauge({150, 155, L | Tp});
    dock.AddWidget(gauge, T::generic);
    dock.AddWidget(other, T::generic);
    dock.AddWidget(below, T::generic);
    dock.SelectExclusive(gauge);
    if (std::string(c.what) == "from the transparent half of a selected gauge") dock.SelectAppend(other);
    dock.NeedsDisplay(false);
    dock.MoveSelectedWidgets(c.from, c.to, c.view);
    EXPECT_EQ(gauge->RelativePosition(), c.expected);
    EXPECT_EQ(below->RelativePosition(), (RelativePosition_t{150, 155, L | Tp}));
  }
}

TEST_F(HudWidgetDockSelection, NudgesDeletesAndDrops) {
  WidgetDock_t dock;
  const auto a = Gauge({100, 100, L | Tp});
  const auto b = Gauge({-300, -80, R | B});
  const auto c = Gauge({500, 500, L | Tp});
  dock.AddWidget(a, T::generic);
  dock.AddWidget(b, T::generic);
  dock.AddWidget(c, T::generic);
  dock.SelectExclusive(a);
  dock.SelectAppend(b);
  // 10 reference units, 6.67 pixels of a 720p view.
  dock.MoveSelectedWidgetsBy(10, 0, Rect_t(0, 0, 1280, 720));
  EXPECT_EQ(a->RelativePosition(), (RelativePosition_t{110, 100, L | Tp}));
  EXPECT_EQ(b->RelativePosition(), (RelativePosition_t{-290, -80, R | B}));
  // Out of view is allowed, anchored to the nearest outer third.
  dock.MoveSelectedWidgetsBy(-400, 0, cFullHd);
  EXPECT_EQ(a->RelativePosition(), (RelativePosition_t{-290, 100, L | Tp}));

  dock.DeleteSelectedWidgets();
  ASSERT_EQ(dock.Widgets().size(), 1u);
  EXPECT_EQ(dock.Widgets().front().Widget(), c);
  EXPECT_FALSE(dock.HasWidgetSelected());

  // A gauge whose painted part is centred in its frame, dropped at the view's centre.
  const auto dropped = Gauge({0, 0, L | Tp}, Rect_t(25, 10, 50, 30));
  dock.AddWidget(dropped, T::speed, Point_t(640, 360), Rect_t(0, 0, 1280, 720));
  EXPECT_EQ(dropped->RelativePosition(), (RelativePosition_t{-50, -25, C | M}));
  EXPECT_EQ(dropped->ValueDataType(), T::speed);
  EXPECT_FALSE(dock.HasWidgetSelected());
  dock.AddWidget(std::shared_ptr<hud::Widget_t>(), T::speed, Point_t(1, 1), cFullHd);
  EXPECT_EQ(dock.Widgets().size(), 2u);

  // By file name: the built-in classic gauge, selected alone with its outline remembered.
  dock.SelectExclusive(c);
  dock.AddWidget(L"Classic.cwg", T::speed, Point_t(1800, 1000), cFullHd);
  ASSERT_EQ(dock.Widgets().size(), 3u);
  const auto& entry = dock.Widgets().back();
  EXPECT_EQ(entry.FileName(), L"Classic.cwg");
  EXPECT_EQ(entry.FilePath(), L"");
  ASSERT_EQ(dock.GetSelected().size(), 1u);
  EXPECT_EQ(dock.GetSelected().front(), entry.Widget());
  EXPECT_TRUE(entry.SelectionFrame());
  EXPECT_EQ(entry.Widget()->RelativePosition().edges, R | B);
  // A name that finds no gauge adds nothing.
  dock.AddWidget(L"No such gauge.cwg", T::speed, Point_t(10, 10), cFullHd);
  dock.AddWidget(L"../../escape.cwg", T::speed, Point_t(10, 10), cFullHd);
  EXPECT_EQ(dock.Widgets().size(), 3u);
}

TEST_F(HudWidgetDockSelection, TitlesAreOutlinedWhole) {
  hud::InitializeGraphicsFactory(std::make_shared<hud::test::GridLabelFactory_t>());
  WidgetDock_t dock;
  auto title = std::make_shared<hud::TitleWidget_t>(hud::TitleDescription_t(
      L"Ziel", L"serif", 20, Color_t(255, 255, 255, 255), base::graphics::HorizontalAlignment_t::left, {0, 5, 1}));
  title->RelativePosition({300, 300, L | Tp});
  dock.AddWidget(title, T::movieTime);
  EXPECT_TRUE(dock.SelectExclusive(Point_t(310, 310), cFullHd));
  EXPECT_FALSE(dock.Widgets().front().SelectionFrame());
  EXPECT_FALSE(dock.SelectExclusive(Point_t(345, 310), cFullHd));  // right of its 40 x 20 frame
}

// A damaged or shared gauge may declare a frame wider than any bitmap: a precise click
// cannot tell its painted pixels and misses it, but it is still selected by name, dragged
// and dropped, its whole frame then standing for its visible part.
TEST_F(HudWidgetDockSelection, GaugesTooLargeForABitmapAreDraggedAndDropped) {
  WidgetDock_t dock;
  const Rect_t huge(0, 0, 40000, 50);
  auto box = std::make_shared<BoxComponent_t>(Rect_t(0, 0, 100, 50));
  box->Color(Color_t(200, 0, 0, 255));
  auto wide = std::make_shared<hud::Widget_t>(hud::GroupComponent_t(huge, {box}));
  wide->RelativePosition({100, 100, L | Tp});
  dock.AddWidget(wide, T::generic);
  EXPECT_FALSE(dock.SelectExclusive(Point_t(150, 120), cFullHd));
  EXPECT_TRUE(dock.SelectExclusive(wide));
  dock.MoveSelectedWidgets(Point_t(150, 120), Point_t(160, 130), cFullHd);
  EXPECT_EQ(wide->RelativePosition(), (RelativePosition_t{-1810, 110, R | Tp}));

  // Beyond any whole number of pixels, too.
  auto vast = std::make_shared<hud::Widget_t>(hud::GroupComponent_t(Rect_t(0, 0, 1e300, 1e300), {}));
  vast->RelativePosition({0, 0, L | Tp});
  dock.AddWidget(vast, T::generic);
  EXPECT_FALSE(dock.SelectExclusive(Point_t(5, 5), cFullHd));
  dock.RemoveWidget(vast);
  // A position far beyond the frame, nudged, is anchored to the outer third it lies in.
  wide->RelativePosition({1e300, -1e300, L | Tp});
  dock.SelectExclusive(wide);
  dock.MoveSelectedWidgetsBy(10, 0, cFullHd);
  EXPECT_EQ(wide->RelativePosition().edges, R | Tp);

  auto dropped = std::make_shared<hud::Widget_t>(hud::GroupComponent_t(huge, {}));
  dock.AddWidget(dropped, T::speed, Point_t(960, 540), cFullHd);
  EXPECT_EQ(dock.Widgets().size(), 2u);
  EXPECT_EQ(dropped->RelativePosition(), (RelativePosition_t{-20000, -25, C | M}));
}

}  // namespace hud_widgetdockselection_tests
