// The group component as the designer edits it: components under a point of a 200 x 100
// gauge, selection by point and by identity through nested groups, moving and deleting
// children, the track and logo parts a gauge reports, and the default type lists.
#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "GRAPHICS_Factory.h"
#include "GRAPHICS_Label.h"
#include "HUD_GraphicsFactory.h"
#include "HUD_GroupComponent.h"
#include "HUD_TestComponents.h"
#include "HUD_TextComponent.h"
#include "HUD_Widget.h"

namespace hud_groupcomponent_tests {

using base::graphics::Point_t;
using base::graphics::Rect_t;
using hud::test::BoxComponent_t;
using hud::test::ParseJson;
using T = hud::ValueDataType_t;
using Selected_t = hud::GroupComponent_t::Selected_t;

// A part that draws the track: counts what its group hands it.
class TrackPart_t : public BoxComponent_t, public hud::TrackDataComponentIntf_t {
 public:
  using BoxComponent_t::BoxComponent_t;
  std::unique_ptr<hud::Component_t> CloneComponent() const override { return std::make_unique<TrackPart_t>(*this); }
  void Track(const hud::Polylines_t& track) override { tracks = track.size(); }
  void TrackKnobDistancePercentage(double percentage) override { knob = percentage; }
  size_t tracks = 0;
  double knob = -1;
};

class HudGroupEditing : public ::testing::Test {
 protected:
  void SetUp() override {
    hud::InitializeGraphicsFactory(std::make_shared<graphics::Factory_t>());
    // Two boxes overlapping over x 80 ... 120 along the top, a nested group with a box at
    // the bottom left; the bottom middle is clear.
    nested = std::make_shared<hud::GroupComponent_t>(Rect_t(0, 0, 200, 100), hud::GroupComponent_t::Children_t{c});
    root = std::make_shared<hud::GroupComponent_t>(Rect_t(0, 0, 200, 100),
                                                   hud::GroupComponent_t::Children_t{a, b, nested});
  }
  void TearDown() override { hud::DestroyGraphicsFactory(); }

  std::shared_ptr<BoxComponent_t> a = std::make_shared<BoxComponent_t>(Rect_t(0, 0, 120, 60));
  std::shared_ptr<BoxComponent_t> b = std::make_shared<BoxComponent_t>(Rect_t(80, 0, 120, 60));
  std::shared_ptr<BoxComponent_t> c = std::make_shared<BoxComponent_t>(Rect_t(0, 60, 40, 40));
  std::shared_ptr<hud::GroupComponent_t> nested;
  std::shared_ptr<hud::GroupComponent_t> root;
  const Rect_t shown{0, 0, 200, 100};
};

TEST_F(HudGroupEditing, PointsHitTheComponentsThatPaintThem) {
  EXPECT_EQ(root->ComponentsAtPoint({100, 30}, shown), (Selected_t{a, b}));
  EXPECT_EQ(root->ComponentsAtPoint({10, 90}, shown), (Selected_t{c}));
  EXPECT_EQ(root->ComponentsAtPoint({100, 90}, shown), Selected_t{});
  // Shown twice as large: the point is scaled back into the gauge's units.
  EXPECT_EQ(root->ComponentsAtPoint({200, 60}, Rect_t(0, 0, 400, 200)), (Selected_t{a, b}));

  // The gauge paints exactly where its parts do.
  const hud::Widget_t gauge(*root);
  const struct {
    Point_t point;
    bool hit;
  } cases[] = {{{100, 30}, true}, {{10, 90}, true}, {{100, 90}, false}, {{-1, 30}, false},
               {{199.4, 59.4}, true}, {{200, 30}, false}, {{30, 100}, false}};
  for (const auto& c : cases) {
    EXPECT_EQ(gauge.OverlapsWithPoint(c.point), c.hit) << c.point.x << ", " << c.point.y;
  }
}

TEST_F(HudGroupEditing, SelectionByPointAndThroughNestedGroups) {
  EXPECT_TRUE(root->SelectExclusive({100, 30}, shown));  // the topmost of the two
  EXPECT_EQ(root->GetSelected(), (Selected_t{b}));
  EXPECT_FALSE(root->SelectAppend(b));
  EXPECT_FALSE(root->SelectAppend({100, 90}, shown));  // nothing there: kept
  EXPECT_EQ(root->GetSelected(), (Selected_t{b}));
  EXPECT_TRUE(root->SelectAppend({10, 30}, shown));
  EXPECT_EQ(root->GetSelected(), (Selected_t{b, a}));

  // The nested group's selection comes first.
  EXPECT_TRUE(root->SelectAppend({10, 90}, shown));
  EXPECT_EQ(nested->GetSelected(), (Selected_t{c}));
  EXPECT_EQ(root->GetSelected(), (Selected_t{c, b, a}));
  EXPECT_TRUE(root->Deselect({10, 90}, shown));
  EXPECT_TRUE(root->Deselect(b));
  EXPECT_FALSE(root->Deselect(std::make_shared<BoxComponent_t>(Rect_t(0, 0, 1, 1))));
  EXPECT_EQ(root->GetSelected(), (Selected_t{a}));

  root->NeedsDisplay(false);
  EXPECT_FALSE(root->SelectExclusive({100, 90}, shown));  // nothing there: cleared
  EXPECT_EQ(root->GetSelected(), Selected_t{});
  EXPECT_TRUE(root->NeedsDisplay());
}

TEST_F(HudGroupEditing, SelectedComponentsAreOutlined) {
  hud::Widget_t gauge(*root);
  const auto alphaBelowB = [&gauge] {
    auto bitmap = hud::GraphicsFactory().CreateBitmap(200, 100);
    if (auto render = bitmap->RenderLock()) gauge.Draw(render->Renderer(), Rect_t(0, 0, 200, 100));
    return bitmap->PixelLock()->ColorAt(100, 66).a;
  };
  EXPECT_EQ(alphaBelowB(), 0);
  ASSERT_TRUE(gauge.Group().SelectExclusive({100, 30}, shown));
  EXPECT_EQ(alphaBelowB(), 255);  // the outline runs a few pixels outside the frame
}

TEST_F(HudGroupEditing, MovingAndDeletingChildren) {
  std::wstringstream errors;
  hud::GroupComponent_t group(ParseJson(R"({"minValue": 0, "maxValue": 200, "components": []})"), L"", errors);
  EXPECT_EQ(group.AddComponent(L"group"), nullptr);  // no such kind word: nothing added
  std::vector<hud::Component_t*> made;
  for (const wchar_t* kind : {L"text", L"intervals", L"image", L"intervals", L"intervals"}) {
    made.push_back(group.AddComponent(kind));
    EXPECT_EQ(made.back(), group.Children().back().get());
    EXPECT_EQ(made.back()->Parent(), &group);
    EXPECT_EQ(made.back()->ValueDataType(), T::generic);
  }
  EXPECT_EQ(group.AddComponent(L"nosuch"), made.back());
  EXPECT_EQ(group.IntervalTable().at(T::generic).numberOfMarkings, 3u);
  const auto order = [&group] {
    std::vector<hud::Component_t*> children;
    for (const auto& child : group.Children()) children.push_back(child.get());
    return children;
  };
  group.MoveComponent(0, 4);  // to the end
  EXPECT_EQ(order(), (std::vector<hud::Component_t*>{made[1], made[2], made[3], made[4], made[0]}));
  group.MoveComponent(3, 1);
  EXPECT_EQ(order(), (std::vector<hud::Component_t*>{made[1], made[4], made[2], made[3], made[0]}));

  // Deleting a marking recounts the markings and numbers the others afresh.
  group.DeleteComponent(0);
  EXPECT_EQ(order(), (std::vector<hud::Component_t*>{made[4], made[2], made[3], made[0]}));
  EXPECT_EQ(group.IntervalTable().at(T::generic).numberOfMarkings, 2u);
  EXPECT_EQ(static_cast<hud::TextComponent_t*>(made[4])->IntervalIndex(), 0u);
  EXPECT_EQ(static_cast<hud::TextComponent_t*>(made[3])->IntervalIndex(), 1u);
  // Two markings span 0 ... 200 in one step.
  EXPECT_EQ(static_cast<hud::TextComponent_t*>(made[3])->IntervalData().interval, 200);
}

TEST(HudGroupParts, TrackAndLogoPartsReachTheGauge) {
  auto track = std::make_shared<TrackPart_t>(Rect_t(0, 0, 10, 10));
  auto inner = std::make_shared<hud::GroupComponent_t>(Rect_t(0, 0, 10, 10), hud::GroupComponent_t::Children_t{track});
  hud::GroupComponent_t group(Rect_t(0, 0, 10, 10), {inner});
  EXPECT_TRUE(group.HasTrack());
  EXPECT_FALSE(group.HasLogo());
  hud::Widget_t gauge(group);
  auto& copied = dynamic_cast<TrackPart_t&>(
      *dynamic_cast<hud::GroupComponent_t&>(*gauge.Group().Children().front()).Children().front());
  gauge.Track(hud::Polylines_t(2));
  gauge.TrackDistancePercentage(0.25);
  EXPECT_EQ(copied.tracks, 2u);
  EXPECT_EQ(copied.knob, 0.25);
  EXPECT_EQ(track->tracks, 0u);  // the gauge holds copies

  // A gauge of auxiliary parts only: a speed text and a logo offer just those.
  std::wstringstream errors;
  const hud::Widget_t logo(ParseJson(R"({"supportedTypes": ["cadence"], "components": [
      {"type": "text", "auxiliaryType": "speed"},
      {"type": "group", "components": [{"type": "image", "isLogo": true}]}]})"),
                           L"", errors);
  EXPECT_TRUE(logo.Group().HasLogo());
  const hud::Widget_t::WidgetTypes_t expected{hud::WidgetType_t(T::speed),
                                              hud::WidgetType_t(hud::NonDataWidgetType_t::logo)};
  EXPECT_EQ(logo.AuxiliaryTypes(), expected);
  EXPECT_EQ(logo.SupportedTypes(), expected);
}

TEST(HudGroupParts, DefaultTypeLists) {
  using Types_t = hud::Widget_t::WidgetTypes_t;
  const auto read = [](const std::string& text) {
    std::wstringstream errors;
    return hud::Widget_t(ParseJson(text), L"", errors).SupportedTypes();
  };
  const std::string manipulated = R"({"type": "text", "manipulation": {"type": "dynamicRotate", "maxAngle": 90}})";
  const Types_t dynamic = read(R"({"components": [)" + manipulated + "]}");
  Types_t expected;
  for (T type : {T::speed, T::cadence, T::power, T::heartRate, T::elevation, T::temperature, T::distance}) {
    expected.insert(hud::WidgetType_t(type));
  }
  EXPECT_EQ(dynamic, expected);
  expected.erase(hud::WidgetType_t(T::power));
  EXPECT_EQ(read(R"({"unsupportedTypes": ["power", "grade"], "components": [)" + manipulated + "]}"), expected);

  const Types_t text = read(R"({"components": [{"type": "text", "textValue": "x"}]})");
  EXPECT_EQ(text.size(), 27u);
  for (T type : {T::speed, T::time, T::compass, T::grade, T::temperature, T::duration, T::totalLapCount,
                 T::currentLapNumberOverTotalLapCount}) {
    EXPECT_EQ(text.count(hud::WidgetType_t(type)), 1u) << static_cast<int>(type);
  }
  for (T type : {T::generic, T::timePrecise, T::distance, T::positionLat, T::currentLapNumber}) {
    EXPECT_EQ(text.count(hud::WidgetType_t(type)), 0u) << static_cast<int>(type);
  }
}

// A group hands its one value map to every component, nested groups included, and a
// component recomputes once per new map and not at all when nothing it shows changed; a
// changed value still reaches the text.
TEST_F(HudGroupEditing, ChildrenShareTheMapAndRecomputeOnlyOnChange) {
  auto text = std::make_shared<hud::TextComponent_t>(Rect_t(0, 0, 50, 20), hud::TextComponent_t::AutoTextType_t::value);
  nested = std::make_shared<hud::GroupComponent_t>(Rect_t(0, 0, 200, 100), hud::GroupComponent_t::Children_t{c, text});
  root = std::make_shared<hud::GroupComponent_t>(Rect_t(0, 0, 200, 100), hud::GroupComponent_t::Children_t{a, b, nested});
  hud::ValueDataMap_t values;
  values[T::none].Value(3);
  root->ValueDataMap(values);
  const auto& shared = root->SharedValueDataMap();
  const std::vector<const hud::Component_t*> children{a.get(), b.get(), c.get(), nested.get(), text.get()};
  for (const hud::Component_t* child : children) {
    EXPECT_EQ(child->SharedValueDataMap(), shared);
  }
  EXPECT_EQ(text->TextValue(), L"3.0");
  const int before = a->updates;
  const int nestedBefore = c->updates;
  root->Update();  // same map, same intervals
  EXPECT_EQ(a->updates, before);
  EXPECT_EQ(c->updates, nestedBefore);

  values[T::none].Value(4);
  root->ValueDataMap(values);
  EXPECT_EQ(a->updates, before + 1);
  EXPECT_EQ(c->updates, nestedBefore + 1);
  EXPECT_EQ(text->TextValue(), L"4.0");
  EXPECT_EQ(dynamic_cast<const graphics::Label_t&>(text->Label()).Text(), L"4.0");
}

}  // namespace hud_groupcomponent_tests
