// Editable gauges: reading a gauge file with its images beside it, and selecting its
// components by identity and at points of the view, through nested groups and copies.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <vector>

#include "BASE_Utf.h"
#include "GRAPHICS_Factory.h"
#include "HUD_EditableWidget.h"
#include "HUD_GraphicsFactory.h"
#include "HUD_GroupComponent.h"
#include "TLX_PngFixture.h"
#include "TLX_TestFolder.h"

namespace hud_editablewidget_tests {

using base::graphics::Point_t;
using base::graphics::Rect_t;
using hud::Component_t;
using hud::EditableWidget_t;

// A 100 x 50 gauge of three opaque images, the last inside a nested group:
//   one (0, 0, 60, 50), two (40, 0, 50, 30), nested (80, 40, 20, 10).
const char* const cGauge = R"({
  "frame": {"x": 0, "y": 0, "width": 100, "height": 50},
  "components": [
    {"type": "image", "frame": {"x": 0, "y": 0, "width": 60, "height": 50}, "imagePath": "red.png"},
    {"type": "image", "frame": {"x": 40, "y": 0, "width": 50, "height": 30}, "imagePath": "red.png"},
    {"type": "group", "frame": {"x": 0, "y": 0, "width": 100, "height": 50}, "components": [
      {"type": "image", "frame": {"x": 80, "y": 40, "width": 20, "height": 10}, "imagePath": "red.png"}
    ]}
  ]
})";

// Each test gets a folder of its own with gauge.cwg and the picture it names, and a graphics
// factory that lives from SetUp to TearDown. Tests open the gauge through Open, then use Parts and
// Selection to turn component pointers into the small indexes that the expectations compare.
class HudEditableWidget : public tlx::test::TempFolderTest_t {
 protected:
  HudEditableWidget() : TempFolderTest_t("hud_editable_") {}
  void SetUp() override {
    hud::InitializeGraphicsFactory(std::make_shared<graphics::Factory_t>());
    tlx::test::PngFixture_t png;
    png.width = 4;
    png.height = 4;
    // Sixteen pixels of four bytes each fill the 4 x 4 picture. Alpha is 255 throughout, so a
    // point anywhere in an image's frame counts as painted.
    for (int i = 0; i < 16; ++i) png.samples.insert(png.samples.end(), {255, 0, 0, 255});
    png.Write((Path() / "red.png").string());
    // The gauge must lie beside red.png, because its image paths are relative.
    MakeTextFile("gauge.cwg", cGauge);
  }
  void TearDown() override { hud::DestroyGraphicsFactory(); }

  // Each call reads the file anew, so two calls give gauges with equal content but different
  // component objects. The text in errors is replaced, not added to.
  std::unique_ptr<EditableWidget_t> Open(std::wstring& errors) {
    std::wstringstream stream;
    auto widget = hud::MakeEditableWidget(PathOf("gauge.cwg"), stream);
    errors = stream.str();
    return widget;
  }
};

// The gauge's components: one, two, nested.
std::vector<std::shared_ptr<Component_t>> Parts(const EditableWidget_t& widget) {
  // The children are copied so that they can be indexed and the third replaced.
  const auto& children = widget.Group().Children();
  std::vector<std::shared_ptr<Component_t>> parts(children.begin(), children.end());
  // The cast throws if the third child is no group, so a change to cGauge's order shows at once.
  // The reference outlives the overwriting of parts[2] because the widget still holds the group.
  const auto& group = dynamic_cast<const hud::GroupComponent_t&>(*parts[2]);
  parts[2] = group.Children().front();
  return parts;
}

// The selection as indexes into Parts.
std::vector<int> Selection(const EditableWidget_t& widget) {
  const auto parts = Parts(widget);
  std::vector<int> indexes;
  for (const auto& selected : widget.GetSelected()) {
    // The order of GetSelected is kept. A selected component that is not among the parts, such as
    // the nested group itself, gives 3, which no expected list contains.
    indexes.push_back(static_cast<int>(std::find(parts.begin(), parts.end(), selected) - parts.begin()));
  }
  return indexes;
}

// MakeEditableWidget gives a usable gauge even when there is nothing to read, where
// ReadEditableWidget gives null.
TEST_F(HudEditableWidget, MissingFileGivesAnEmptyGaugeAndTheMessage) {
  std::wstringstream errors;
  const std::wstring path = PathOf("nowhere/none.cwg");
  const auto widget = hud::MakeEditableWidget(path, errors);
  ASSERT_NE(widget, nullptr);
  EXPECT_TRUE(widget->Group().Children().empty());
  EXPECT_NE(errors.str().find(L"File not found: " + path), std::wstring::npos) << errors.str();
  EXPECT_NE(hud::MakeEditableWidget(path), nullptr);
}

TEST_F(HudEditableWidget, ImagesResolveAgainstTheGaugesFolder) {
  std::wstring errors;
  const auto widget = Open(errors);
  EXPECT_EQ(errors, L"");
  EXPECT_EQ(widget->Group().Children().size(), 3u);
  // An image really drawn: the gauge paints where its images lie.
  EXPECT_TRUE(widget->OverlapsWithPoint(Point_t(10, 10)));
  // The point is right of image two, which ends at x = 90, and above the nested one, which starts
  // at y = 40.
  EXPECT_FALSE(widget->OverlapsWithPoint(Point_t(95, 5)));
}

TEST_F(HudEditableWidget, SelectingAtPointsOfTheViewPicksTheTopmostComponent) {
  std::wstring errors;
  auto widget = Open(errors);
  // The view shows the gauge twice as large.
  const Rect_t view(0, 0, 200, 100);
  enum Op_t { exclusive, append, deselect };
  // The result tells whether a component was picked or dropped, not whether the selection changed:
  // the last step returns false and yet empties it.
  struct Step_t {
    Op_t op;
    Point_t point;
    bool result;
    std::vector<int> selection;
  };
  // The steps run in order on one widget, so each expected selection builds on the step before.
  // Points are halved on their way to the gauge: (100, 20) becomes (50, 10), inside both one and
  // two, and (190, 90) becomes (95, 45), inside the nested image.
  const Step_t steps[] = {
      {exclusive, {100, 20}, true, {1}},     // one and two overlap: two is on top
      {append, {20, 20}, true, {1, 0}},      // one alone
      {append, {100, 20}, false, {1, 0}},    // two again
      {append, {190, 90}, true, {2, 1, 0}},  // nested: the nested group's selection comes first
      {deselect, {100, 20}, true, {2, 0}},   //
      {deselect, {190, 10}, false, {2, 0}},  // nothing there
      {append, {190, 10}, false, {2, 0}},    //
      {exclusive, {190, 10}, false, {}},     // nothing there: the selection is cleared
  };
  for (const Step_t& step : steps) {
    SCOPED_TRACE(testing::Message() << step.op << " at " << step.point.x << ", " << step.point.y);
    bool result = false;
    switch (step.op) {
      case exclusive:
        result = widget->SelectExclusive(step.point, view);
        break;
      case append:
        result = widget->SelectAppend(step.point, view);
        break;
      case deselect:
        result = widget->Deselect(step.point, view);
        break;
    }
    EXPECT_EQ(result, step.result);
    EXPECT_EQ(Selection(*widget), step.selection);
  }
}

TEST_F(HudEditableWidget, SelectionByComponentIsTheRootGroupsSelection) {
  std::wstring errors;
  auto widget = Open(errors);
  const auto parts = Parts(*widget);
  EXPECT_TRUE(widget->SelectExclusive(parts[0]));
  ASSERT_EQ(widget->Group().GetSelected().size(), 1u);
  EXPECT_EQ(widget->Group().GetSelected().front(), parts[0]);
  // Appending what is already selected returns false and adds no second entry.
  EXPECT_FALSE(widget->SelectAppend(parts[0]));
  EXPECT_TRUE(widget->SelectAppend(parts[2]));
  // The nested component comes first although it was selected last, so the order is not that of
  // the calls.
  EXPECT_EQ(Selection(*widget), (std::vector<int>{2, 0}));
  EXPECT_TRUE(widget->Deselect(parts[2]));
  EXPECT_EQ(Selection(*widget), (std::vector<int>{0}));
  // A component of another gauge is no part of this one.
  auto other = Open(errors);
  // The other gauge comes from the same file, so its components look alike; only their identity
  // tells them apart.
  EXPECT_FALSE(widget->SelectAppend(Parts(*other)[1]));
  EXPECT_FALSE(widget->Deselect(Parts(*other)[0]));
  widget->DeselectAll();
  EXPECT_TRUE(widget->GetSelected().empty());
}

TEST_F(HudEditableWidget, CopiesAreEditableAndSelectTheirOwnComponents) {
  std::wstring errors;
  auto widget = Open(errors);
  // A selection is made before copying, to show that it does not travel with the copy.
  widget->SelectExclusive(Parts(*widget)[1]);
  const std::unique_ptr<hud::Widget_t> clone = widget->CloneWidget();
  auto* copy = dynamic_cast<EditableWidget_t*>(clone.get());
  ASSERT_NE(copy, nullptr);
  EXPECT_TRUE(copy->GetSelected().empty());
  // The point is (10, 10) in the gauge, where only image one lies.
  EXPECT_TRUE(copy->SelectExclusive(Point_t(20, 20), Rect_t(0, 0, 200, 100)));
  // Parts is taken from each widget itself, so a copy that had selected a component of the source
  // would give 3 here.
  EXPECT_EQ(Selection(*copy), (std::vector<int>{0}));
  EXPECT_EQ(Selection(*widget), (std::vector<int>{1}));
}

TEST_F(HudEditableWidget, SelectedComponentsAreOutlinedWhenDrawn) {
  std::wstring errors;
  auto widget = Open(errors);
  const auto pixels = [&]() {
    // The bitmap leaves ten pixels free on each side of the 100 x 50 gauge, so an outline that
    // reaches past the frame is caught too.
    auto bitmap = hud::GraphicsFactory().CreateBitmap(120, 70);
    {
      // The inner block ends the drawing lock before the pixel lock is taken.
      auto render = bitmap->RenderLock();
      widget->Draw(render->Renderer(), Rect_t(10, 10, 100, 50));
    }
    auto lock = bitmap->PixelLock();
    std::vector<uint32_t> all;
    for (int y = 0; y < 70; ++y) {
      for (int x = 0; x < 120; ++x) all.push_back(static_cast<uint32_t>(lock->ColorAt(x, y).ARGB()));
    }
    return all;
  };
  // This is the reference picture: a selection must change it, and clearing the selection must
  // bring back exactly the same pixels.
  const auto plain = pixels();
  widget->SelectExclusive(Parts(*widget)[2]);
  EXPECT_NE(pixels(), plain);
  widget->DeselectAll();
  EXPECT_EQ(pixels(), plain);
}

TEST_F(HudEditableWidget, ReadingGivesNoGaugeForAMissingOrBrokenFile) {
  std::wstringstream missing;
  EXPECT_EQ(hud::ReadEditableWidget(PathOf("none.cwg"), missing), nullptr);
  EXPECT_NE(missing.str().find(L"File not found"), std::wstring::npos);
  // The text stops after the first key's colon, so it is not valid JSON.
  MakeTextFile("broken.cwg", "{ \"frame\": ");
  std::wstringstream broken;
  EXPECT_EQ(hud::ReadEditableWidget(PathOf("broken.cwg"), broken), nullptr);
  EXPECT_FALSE(broken.str().empty());
  // A gauge that reads, with a key it does not know: the gauge and the message.
  MakeTextFile("odd.cwg", R"({"frame": {"x": 0, "y": 0, "width": 10, "height": 10}, "oddKey": 1, "components": []})");
  std::wstringstream odd;
  // An unknown key is reported but does not cost the gauge.
  const auto gauge = hud::ReadEditableWidget(PathOf("odd.cwg"), odd);
  ASSERT_NE(gauge, nullptr);
  EXPECT_DOUBLE_EQ(gauge->Frame().width, 10);
  EXPECT_NE(odd.str().find(L"oddKey"), std::wstring::npos);
}

}  // namespace hud_editablewidget_tests
