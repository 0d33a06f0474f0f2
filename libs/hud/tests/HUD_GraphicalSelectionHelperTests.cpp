// The selection helper of the designer's preview: a press over an editable gauge selects
// the topmost component under the point and reports only changes; drag steps report the
// selection and the distance while the button is down; the translation of points and the
// set difference on their own.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <sstream>
#include <vector>

#include "GRAPHICS_Factory.h"
#include "HUD_EditableWidget.h"
#include "HUD_GraphicalSelectionHelper.h"
#include "HUD_GraphicsFactory.h"
#include "HUD_GroupComponent.h"
#include "HUD_TextComponent.h"
#include "TLX_PngFixture.h"
#include "TLX_TestFolder.h"

namespace hud_graphicalselectionhelper_tests {

using base::graphics::Point_t;
using base::graphics::Rect_t;
using hud::Component_t;
using Helper_t = hud::GraphicalSelectionHelper_t<Component_t>;
using List_t = Helper_t::List_t;

// A 100 x 50 gauge of two opaque images that overlap between x 40 and 60:
//   bottom (0, 0, 60, 50), top (40, 0, 50, 30).
const char* const cGauge = R"({
  "frame": {"x": 0, "y": 0, "width": 100, "height": 50},
  "components": [
    {"type": "image", "frame": {"x": 0, "y": 0, "width": 60, "height": 50}, "imagePath": "red.png"},
    {"type": "image", "frame": {"x": 40, "y": 0, "width": 50, "height": 30}, "imagePath": "red.png"}
  ]
})";

// Collects what the helper's two handlers were given, one entry per call, so a test can check how
// often a handler ran as well as its arguments.
struct Reports_t {
  // Each pair keeps the handler's argument order: the newly selected components first, then the
  // deselected ones.
  std::vector<std::pair<List_t, List_t>> selections;
  // The Point_t holds a distance, not a position: x is dx and y is dy.
  std::vector<std::pair<List_t, Point_t>> moves;
};

// Builds the gauge in a temporary folder and wires the helper to it. The handlers write into
// mReports, so a test drives the mouse through Press, Drag and Release and then reads the entries.
class HudGraphicalSelectionHelper : public tlx::test::TempFolderTest_t {
 protected:
  HudGraphicalSelectionHelper() : TempFolderTest_t("hud_selection_helper_") {}
  void SetUp() override {
    // Set before the gauge is read; TearDown goes the other way round, gauge first and factory
    // last.
    hud::InitializeGraphicsFactory(std::make_shared<graphics::Factory_t>());
    tlx::test::PngFixture_t png;
    png.width = 4;
    png.height = 4;
    // Sixteen pixels for 4 x 4, each with alpha 255, so the images paint at every point of their
    // frames and a press there cannot fall through a clear pixel.
    for (int i = 0; i < 16; ++i) png.samples.insert(png.samples.end(), {255, 0, 0, 255});
    png.Write((Path() / "red.png").string());
    MakeTextFile("gauge.cwg", cGauge);
    std::wstringstream errors;
    mGauge = std::shared_ptr<hud::EditableWidget_t>(hud::MakeEditableWidget(PathOf("gauge.cwg"), errors));
    const auto& children = mGauge->Group().Children();
    // Children stand in the order of the JSON and later ones paint over earlier ones, so the first
    // is the bottom image and the last the top one.
    mBottom = children.front();
    mTop = children.back();
    // The helper does not keep the gauge alive; mGauge has to hold it for as long as a test
    // expects selections.
    mHelper.GraphicalSelector(mGauge);
    mHelper.SelectionHandler([this](const List_t& s, const List_t& d) { mReports.selections.emplace_back(s, d); });
    mHelper.MoveHandler([this](const List_t& s, double dx, double dy) { mReports.moves.emplace_back(s, Point_t(dx, dy)); });
  }
  void TearDown() override {
    mGauge.reset();
    hud::DestroyGraphicsFactory();
  }
  Rect_t Frame() const { return Rect_t(0, 0, 100, 50); }
  // Both rectangles are the same, so translation leaves the point as it is and tests can use gauge
  // coordinates.
  void Press(double x, double y) { mHelper.LeftMouseDown(Point_t(x, y), Frame(), Frame()); }
  void Drag(double x, double y) { mHelper.MouseMove(Point_t(x, y), Frame(), Frame()); }
  void Release(double x, double y) { mHelper.LeftMouseUp(Point_t(x, y), Frame(), Frame()); }

  std::shared_ptr<hud::EditableWidget_t> mGauge;
  std::shared_ptr<Component_t> mBottom, mTop;
  Helper_t mHelper;
  Reports_t mReports;
};

TEST_F(HudGraphicalSelectionHelper, PressSelectsTheTopmostAndReportsOnlyChanges) {
  Press(50, 10);  // both images paint here; the later one is on top
  // An assertion that ends the test, because the next lines index into the list.
  ASSERT_EQ(mReports.selections.size(), 1u);
  EXPECT_EQ(mReports.selections[0].first, List_t{mTop});
  EXPECT_TRUE(mReports.selections[0].second.empty());
  Release(50, 10);

  Press(55, 5);  // the same component again: nothing changes, nothing is reported
  Release(55, 5);
  EXPECT_EQ(mReports.selections.size(), 1u);

  Press(10, 40);  // another component alone: it in, the old one out
  ASSERT_EQ(mReports.selections.size(), 2u);
  EXPECT_EQ(mReports.selections[1].first, List_t{mBottom});
  EXPECT_EQ(mReports.selections[1].second, List_t{mTop});
  Release(10, 40);

  // x 95 lies right of both images, which end at 60 and 90, yet still inside the gauge's width of
  // 100.
  Press(95, 45);  // empty space clears the selection
  ASSERT_EQ(mReports.selections.size(), 3u);
  EXPECT_TRUE(mReports.selections[2].first.empty());
  EXPECT_EQ(mReports.selections[2].second, List_t{mBottom});
  // The selection lives in the gauge, so its own state is checked besides the report.
  EXPECT_TRUE(mGauge->GetSelected().empty());
}

TEST_F(HudGraphicalSelectionHelper, DragStepsReportDistancesOnlyWhileTheButtonIsDown) {
  Drag(20, 20);  // never pressed: nothing moves
  Press(10, 10);
  Drag(10, 10);  // no movement yet
  EXPECT_TRUE(mReports.moves.empty());
  Drag(15, 7);
  Drag(25, 17);
  ASSERT_EQ(mReports.moves.size(), 2u);
  // The press at x 10 is left of the top image's edge at 40, so the bottom one was selected.
  EXPECT_EQ(mReports.moves[0].first, List_t{mBottom});
  EXPECT_DOUBLE_EQ(mReports.moves[0].second.x, 5);
  EXPECT_DOUBLE_EQ(mReports.moves[0].second.y, -3);
  // Each distance counts from the previous step, not from the press: 25 - 15 = 10 and 17 - 7 = 10,
  // where the press at (10, 10) would give 15 and 7.
  EXPECT_DOUBLE_EQ(mReports.moves[1].second.x, 10);
  EXPECT_DOUBLE_EQ(mReports.moves[1].second.y, 10);
  Release(25, 17);
  Drag(40, 40);
  EXPECT_EQ(mReports.moves.size(), 2u);
  EXPECT_FALSE(mHelper.ButtonDown());
}

TEST_F(HudGraphicalSelectionHelper, WithoutASelectorOnlyPointsAndTheButtonAreNoted) {
  // A helper of its own, since the fixture's already has a selector.
  Helper_t helper;
  bool called = false;
  helper.SelectionHandler([&](const List_t&, const List_t&) { called = true; });
  helper.MoveHandler([&](const List_t&, double, double) { called = true; });
  helper.LeftMouseDown(Point_t(10, 10), Frame(), Frame());
  EXPECT_TRUE(helper.ButtonDown());
  EXPECT_DOUBLE_EQ(helper.LastPoint().x, 10);
  helper.MouseMove(Point_t(30, 30), Frame(), Frame());
  EXPECT_FALSE(called);
  // A holder that has gone counts as none.
  {
    // release() hands the clone to the shared pointer as its only owner, so it is destroyed at the
    // end of this block. The cast relies on a clone having the type of its source, here an
    // editable gauge.
    std::shared_ptr<hud::EditableWidget_t> gone(static_cast<hud::EditableWidget_t*>(mGauge->CloneWidget().release()));
    helper.GraphicalSelector(gone);
  }
  helper.LeftMouseDown(Point_t(10, 10), Frame(), Frame());
  EXPECT_FALSE(called);
}

TEST(HudGraphicalSelectionHelperPoints, TranslatedPoint) {
  // Each axis scales by target size over reference size: in the second case 30 * 100 / 200 = 15
  // and 20 * 50 / 100 = 10. Negative points scale too, without clamping: -30 * 100 / 50 = -60. A
  // zero size in either rectangle returns the point unchanged on both axes.
  struct Case_t {
    Rect_t reference, target;
    Point_t point, expected;
  } cases[] = {
      {Rect_t(0, 0, 100, 50), Rect_t(0, 0, 100, 50), Point_t(30, 20), Point_t(30, 20)},
      {Rect_t(0, 0, 200, 100), Rect_t(0, 0, 100, 50), Point_t(30, 20), Point_t(15, 10)},
      {Rect_t(0, 0, 50, 100), Rect_t(0, 0, 100, 50), Point_t(-30, 20), Point_t(-60, 10)},
      {Rect_t(0, 0, 0, 50), Rect_t(0, 0, 100, 50), Point_t(30, 20), Point_t(30, 20)},
      {Rect_t(0, 0, 100, 50), Rect_t(0, 0, 100, 0), Point_t(30, 20), Point_t(30, 20)},
  };
  for (const auto& c : cases) {
    const Point_t p = Helper_t::GetTranslatedPoint(c.point, c.reference, c.target);
    EXPECT_DOUBLE_EQ(p.x, c.expected.x);
    EXPECT_DOUBLE_EQ(p.y, c.expected.y);
  }
}

TEST(HudGraphicalSelectionHelperPoints, SetDifferenceByIdentity) {
  std::vector<std::shared_ptr<Component_t>> parts;
  for (int i = 0; i < 4; ++i) parts.push_back(std::make_shared<hud::TextComponent_t>(Rect_t(i, 0, 1, 1), base::containers::optional<hud::TextComponent_t::AutoTextType_t>()));
  // Both lists are out of order on purpose, as callers need not sort them. Parts 1 and 2 are in
  // both, so only part 3 is gained and only part 0 lost.
  const List_t before{parts[2], parts[0], parts[1]};
  const List_t after{parts[3], parts[1], parts[2]};
  List_t selected, deselected;
  Helper_t::GetSetDifference(before, after, selected, deselected);
  EXPECT_EQ(selected, List_t{parts[3]});
  EXPECT_EQ(deselected, List_t{parts[0]});
  // Equal contents in another order: no difference.
  selected.clear();
  // Both results are emptied so that entries from the call before cannot show up in the checks
  // below.
  deselected.clear();
  Helper_t::GetSetDifference(List_t{parts[0], parts[1]}, List_t{parts[1], parts[0]}, selected, deselected);
  EXPECT_TRUE(selected.empty());
  EXPECT_TRUE(deselected.empty());
  // Several gained come out in address order.
  Helper_t::GetSetDifference(List_t{}, List_t{parts[3], parts[0], parts[2]}, selected, deselected);
  ASSERT_EQ(selected.size(), 3u);
  // Separately allocated parts have no fixed address order, so the test checks sortedness instead
  // of a set sequence.
  EXPECT_TRUE(std::is_sorted(selected.begin(), selected.end(),
                             [](const auto& a, const auto& b) { return a.get() < b.get(); }));
}

}  // namespace hud_graphicalselectionhelper_tests
