// The track line: projecting a track into the frame, placing the knob by distance and by
// position, palette colours, JSON and copies, and the pixels it draws.
#include <gtest/gtest.h>

#include <json/reader.h>
#include <json/value.h>

#include <sstream>

#include "GRAPHICS_Factory.h"
#include "GRAPHICS_RenderIntf.h"
#include "HUD_ComponentFactory.h"
#include "HUD_GraphicsFactory.h"
#include "HUD_TestComponents.h"
#include "HUD_TrackLineSamples.h"
#include "HUD_TrackLineComponent.h"
#include "HUD_GroupComponent.h"
#include "HUD_Widget.h"

namespace hud_tracklinecomponent_tests {

using base::graphics::Color_t;
using base::graphics::Point_t;
using base::graphics::Rect_t;
using base::location::Polyline_t;
using base::location::Position_t;
using hud::TrackLineComponent_t;

Json::Value Parse(const std::string& text) {
  Json::Value value;
  Json::Reader reader;
  EXPECT_TRUE(reader.parse(text, value)) << text;
  return value;
}

// (latitude, longitude) pairs in semicircles.
Polyline_t Line(std::initializer_list<std::pair<int32_t, int32_t>> points) {
  Polyline_t line;
  for (const auto& [lat, lon] : points) line.emplace_back(lat, lon);
  return line;
}

void ExpectPoint(const Point_t& actual, double x, double y) {
  EXPECT_NEAR(actual.x, x, 1e-4);
  EXPECT_NEAR(actual.y, y, 1e-4);
}

// A 100 x 100 frame without padding or thickness over a 10,000-semicircle box: one frame
// unit per 100 semicircles. Two polylines with a gap of 10 units between them; lengths
// 50 + 10 (gap) + 40 + 100 = 200.
std::unique_ptr<TrackLineComponent_t> GappedTrack() {
  std::wstringstream errors;
  auto track = std::make_unique<TrackLineComponent_t>(
      Parse(R"({"type": "trackLine", "frame": {"x": 0, "y": 0, "width": 100, "height": 100},
                "padding": 0, "thickness": 0})"),
      L"/", errors);
  EXPECT_EQ(errors.str(), L"");
  track->Track({Line({{0, 0}, {0, 5000}}), Line({{0, 6000}, {0, 10000}, {10000, 10000}})});
  return track;
}

TEST(HudTrackLine, ProjectsIntoTheFrameKeepingProportions) {
  // 200 x 100 with padding 1 and thickness 1 leaves 197 x 97; a box twice as wide as high
  // is limited by the height.
  TrackLineComponent_t track(Rect_t(0, 0, 200, 100));
  track.Track({Line({{0, 0}, {1000, 2000}}), Polyline_t()});
  EXPECT_DOUBLE_EQ(track.Scale(), 97.0 / 1000);
  ExpectPoint(track.Offset(), 1.5, 0);
  ASSERT_TRUE(track.ProjectedPolylines());
  ASSERT_EQ(track.ProjectedPolylines()->size(), 1u);  // the empty polyline is skipped
  const graphics::PointList_t& line = track.ProjectedPolylines()->front();
  ExpectPoint(line[0], 3, 98.5);         // south-west corner, clear of padding and half the line
  ExpectPoint(line[1], 3 + 194, 1.5);    // north-east corner
  EXPECT_EQ(track.OriginLat(), 0);
  EXPECT_EQ(track.OriginLon(), 0);
}

TEST(HudTrackLine, KnobWalksTheLengthIncludingGaps) {
  const auto track = GappedTrack();
  EXPECT_NEAR(track->TrackLength(), 200, 1e-9);
  struct Case_t {
    double fraction;
    Point_t knob;
  };
  const Case_t cases[] = {
      {0.0, {0, 100}},     // the first point
      {0.1, {20, 100}},    // on the first line
      {0.275, {55, 100}},  // in the gap between the lines
      {0.5, {100, 100}},   // the corner
      {1.0, {100, 0}},     // the last point
      {1.7, {100, 0}},     // held at the last point
  };
  for (const Case_t& c : cases) {
    SCOPED_TRACE(c.fraction);
    track->TrackKnobDistancePercentage(c.fraction);
    ExpectPoint(track->KnobPosition(), c.knob.x, c.knob.y);
  }
  // A new track keeps the fraction.
  track->TrackKnobDistancePercentage(0.5);
  track->Track({Line({{0, 0}, {10000, 10000}})});
  ExpectPoint(track->KnobPosition(), 50, 50);
}

TEST(HudTrackLine, KnobFollowsTheValueMapPosition) {
  const auto track = GappedTrack();
  hud::ValueDataMap_t values;
  values[hud::ValueDataType_t::positionLat].Value(2499.5);  // rounds half away from zero
  values[hud::ValueDataType_t::positionLon].Value(7000);
  track->ValueDataMap(values);
  ExpectPoint(track->KnobPosition(), 70, 75);

  // Outside the box the knob leaves the line (and the frame).
  track->TrackKnobPosition(Position_t(-1000, 20000));
  ExpectPoint(track->KnobPosition(), 200, 110);

  // Without a position in the map the knob goes to the origin of the coordinates.
  track->ValueDataMap({});
  ExpectPoint(track->KnobPosition(), 0, 100);
}

// A straight ride along one parallel or one meridian has a box of no extent on one axis: it
// is scaled by the other axis and centred on the flat one, and drawn as the line it is.
TEST(HudTrackLine, AStraightTrackAlongAMeridianOrAParallelIsALine) {
  TrackLineComponent_t track(Rect_t(0, 0, 100, 100));  // padding 1, thickness 1: 97 x 97
  struct Case_t {
    std::list<Polyline_t> polylines;
    Point_t first, last;
  };
  const Case_t cases[] = {
      {{Line({{500, 0}, {500, 9700}})}, {1.5, 50}, {98.5, 50}},           // one parallel, west to east
      {{Line({{0, 700}}), Line({{9700, 700}})}, {50, 98.5}, {50, 1.5}},   // one meridian, south to north
  };
  for (const Case_t& c : cases) {
    track.Track(c.polylines);
    ASSERT_TRUE(track.ProjectedPolylines());
    EXPECT_DOUBLE_EQ(track.Scale(), 97.0 / 9700);
    ExpectPoint(track.ProjectedPolylines()->front().front(), c.first.x, c.first.y);
    ExpectPoint(track.ProjectedPolylines()->back().back(), c.last.x, c.last.y);
    EXPECT_NEAR(track.TrackLength(), 97, 1e-9);
    track.TrackKnobDistancePercentage(0.5);
    ExpectPoint(track.KnobPosition(), 50, 50);
  }
}

TEST(HudTrackLine, TrackWithoutExtentProjectsNothing) {
  TrackLineComponent_t track(Rect_t(0, 0, 100, 100));
  const std::list<Polyline_t> flat[] = {
      {},                                       // no polylines
      {Polyline_t()},                           // no positions
      {Line({{500, 700}, {500, 700}})},         // one place
      {Line({{500, 700}}), Line({{500, 700}})}, // one place in two polylines
  };
  for (const auto& polylines : flat) {
    track.Track(polylines);
    EXPECT_FALSE(track.ProjectedPolylines());
    EXPECT_EQ(track.TrackLength(), 0);
  }
  track.TrackKnobDistancePercentage(0.4);
  track.TrackKnobPosition(Position_t(100, 100));
  ExpectPoint(track.KnobPosition(), 0, 0);
  EXPECT_EQ(track.KnobDistanceFraction(), 0.4);
}

using hud::test::gcTrackLineWithKnobs;

TEST(HudTrackLine, PaletteRecoloursTheLineOfItsStyleAndEveryKnob) {
  std::wstringstream errors;
  auto component = hud::MakeComponent(Parse(gcTrackLineWithKnobs), L"/", errors);
  ASSERT_TRUE(component);
  EXPECT_NE(errors.str().find(L"Invalid widget type specified: 'dial'"), std::wstring::npos) << errors.str();
  auto& track = dynamic_cast<TrackLineComponent_t&>(*component);
  ASSERT_EQ(track.KnobComponents().size(), 2u);
  EXPECT_EQ(track.TrackColor().ARGB(), Color_t(10, 20, 30, 255).ARGB());

  const Color_t red(255, 0, 0, 255);
  const Color_t blue(0, 0, 255, 255);
  const uint32_t ownColor = track.Color().ARGB();
  track.BackgroundColor(blue);
  EXPECT_EQ(track.TrackColor().ARGB(), Color_t(10, 20, 30, 255).ARGB());
  EXPECT_EQ(track.KnobComponents()[1]->Color().ARGB(), blue.ARGB());
  track.AccentColor(red);
  EXPECT_EQ(track.TrackColor().ARGB(), red.ARGB());
  EXPECT_EQ(track.Color().ARGB(), ownColor);
  EXPECT_EQ(track.KnobComponents()[0]->Color().ARGB(), red.ARGB());
}

TEST(HudTrackLine, JsonKeepsKnobsAndTheTrackColour) {
  std::wstringstream errors;
  const TrackLineComponent_t track(Parse(gcTrackLineWithKnobs), L"/", errors);
  const Json::Value json = *track.JsonRepresentation();
  EXPECT_EQ(json["type"].asString(), "trackLine");
  EXPECT_EQ(json["padding"].asDouble(), 3);
  EXPECT_EQ(json["thickness"].asDouble(), 2.5);
  ASSERT_EQ(json["trackKnobComponents"].size(), 2u);
  EXPECT_EQ(json["trackKnobComponents"][0]["type"].asString(), "text");
  // The line's colour survives a save: the written JSON reads back with it.
  std::wstringstream again;
  const TrackLineComponent_t reread(json, L"/", again);
  EXPECT_EQ(reread.TrackColor().ARGB(), Color_t(10, 20, 30, 255).ARGB());

  // Unknown keys are reported by the factory; the empty kind comes from its name alone.
  std::wstringstream unknown;
  EXPECT_TRUE(hud::MakeComponent(Parse(R"({"type": "trackLine", "knob": 1})"), L"/", unknown));
  EXPECT_EQ(unknown.str(), L"Unknown trackLine key: 'knob'\n");
  const auto empty = hud::MakeComponent(L"trackLine");
  ASSERT_TRUE(dynamic_cast<TrackLineComponent_t*>(empty.get()));
  EXPECT_TRUE(empty->Frame().Equals(Rect_t()));
}

TEST(HudTrackLine, CopiesAreDeepAndVisitKnobsFirst) {
  std::wstringstream errors;
  TrackLineComponent_t track(Parse(gcTrackLineWithKnobs), L"/", errors);
  track.Track({Line({{0, 0}, {100, 100}})});
  track.TrackKnobDistancePercentage(0.5);
  const auto copy = track.CloneComponent();
  auto& clone = dynamic_cast<TrackLineComponent_t&>(*copy);
  ASSERT_TRUE(clone.ProjectedPolylines());
  EXPECT_NE(clone.ProjectedPolylines(), track.ProjectedPolylines());
  const graphics::PointList_t& cloned = clone.ProjectedPolylines()->front();
  const graphics::PointList_t& source = track.ProjectedPolylines()->front();
  ASSERT_EQ(cloned.size(), source.size());
  for (size_t i = 0; i < source.size(); ++i) ExpectPoint(cloned[i], source[i].x, source[i].y);
  EXPECT_NE(clone.KnobComponents()[0], track.KnobComponents()[0]);
  ExpectPoint(clone.KnobPosition(), track.KnobPosition().x, track.KnobPosition().y);
  EXPECT_EQ(clone.TrackColor().ARGB(), track.TrackColor().ARGB());

  std::vector<const hud::Component_t*> visited;
  EXPECT_TRUE(track.ExecuteOnAllComponents([&](hud::Component_t& c) {
    visited.push_back(&c);
    return true;
  }));
  ASSERT_EQ(visited.size(), 3u);
  EXPECT_EQ(visited[0], track.KnobComponents()[0].get());
  EXPECT_EQ(visited[2], &track);
  visited.clear();
  EXPECT_FALSE(track.ExecuteOnAllComponents([&](hud::Component_t& c) {
    visited.push_back(&c);
    return &c != track.KnobComponents()[0].get();
  }));
  EXPECT_EQ(visited.size(), 2u);  // both knobs, not the track line itself
}

class HudTrackLineDrawing : public testing::Test {
 protected:
  void SetUp() override { hud::InitializeGraphicsFactory(std::make_shared<graphics::Factory_t>()); }
  void TearDown() override { hud::DestroyGraphicsFactory(); }
  // A 100 x 100 track line without padding, 4 units thick, drawn in red (its accent colour).
  static std::unique_ptr<TrackLineComponent_t> RedLine() {
    std::wstringstream errors;
    auto track = std::make_unique<TrackLineComponent_t>(
        Parse(R"({"type": "trackLine", "frame": {"x": 0, "y": 0, "width": 100, "height": 100},
                  "padding": 0, "thickness": 4, "colorStyle": "accent"})"),
        L"/", errors);
    EXPECT_EQ(errors.str(), L"");
    track->AccentColor(Color_t(255, 0, 0, 255));
    return track;
  }
};

TEST_F(HudTrackLineDrawing, DrawsTheLineScaledIntoTheRectangle) {
  auto line = RedLine();
  TrackLineComponent_t& track = *line;
  // A diagonal from the bottom-left to the top-right corner, less half the thickness.
  track.Track({Line({{0, 0}, {1000, 1000}})});
  // Drawn at (10, 20) and twice the size.
  auto target = hud::GraphicsFactory().CreateBitmap(220, 220);
  {
    auto lock = target->RenderLock();
    lock->Renderer().Clear(Color_t(0, 0, 0, 0));
    track.Draw(lock->Renderer(), Rect_t(10, 20, 200, 200));
  }
  auto pixels = target->PixelLock();
  // Frame point (50, 50) is on the line: (10 + 100, 20 + 100) on the target.
  EXPECT_GT(pixels->ColorAt(110, 120).a, 200);
  EXPECT_GT(pixels->ColorAt(110, 120).r, 200);
  // Off the line, and outside the rectangle.
  EXPECT_EQ(pixels->ColorAt(40, 180).a, 0);
  EXPECT_EQ(pixels->ColorAt(215, 5).a, 0);
  // Frame point (90, 10) lies on the line too.
  EXPECT_GT(pixels->ColorAt(10 + 180, 20 + 20).a, 200);
}

// The issue's ride straight north: drawn as a vertical line through the frame's middle from
// the bottom to the top (before, only the knob was drawn: a dot).
TEST_F(HudTrackLineDrawing, AStraightTrackIsDrawnAsALineNotADot) {
  auto line = RedLine();
  TrackLineComponent_t& track = *line;
  track.Track({Line({{0, 5000}, {3000, 5000}, {6000, 5000}})});
  auto target = hud::GraphicsFactory().CreateBitmap(100, 100);
  {
    auto lock = target->RenderLock();
    lock->Renderer().Clear(Color_t(0, 0, 0, 0));
    track.Draw(lock->Renderer(), Rect_t(0, 0, 100, 100));
  }
  auto pixels = target->PixelLock();
  int painted = 0;
  for (int y = 0; y < 100; ++y) painted += pixels->ColorAt(50, y).a > 200 ? 1 : 0;
  EXPECT_GE(painted, 90) << "rows of the middle column on the line";
  for (int y : {5, 50, 95}) {
    EXPECT_GT(pixels->ColorAt(50, y).r, 200) << y;
    EXPECT_EQ(pixels->ColorAt(20, y).a, 0) << y;  // beside the line
    EXPECT_EQ(pixels->ColorAt(80, y).a, 0) << y;
  }
}

// A gauge hands its track and the knob's place to the track lines of its groups.
TEST(HudTrackLine, TheGaugeHandsItsTrackToItsTrackLines) {
  std::wstringstream errors;
  hud::Widget_t gauge(Parse(R"({"components": [{"type": "group", "frame": {"x": 0, "y": 0, "width": 100, "height": 100},
      "components": [{"type": "trackLine", "frame": {"x": 0, "y": 0, "width": 100, "height": 100},
                      "padding": 0, "thickness": 0}]}]})"),
                      L"/", errors);
  EXPECT_EQ(errors.str(), L"");
  EXPECT_TRUE(gauge.Group().HasTrack());
  gauge.Track({Line({{0, 0}, {0, 10000}, {10000, 10000}})});
  gauge.TrackDistancePercentage(0.75);
  const auto& inner = dynamic_cast<const hud::GroupComponent_t&>(*gauge.Group().Children().front());
  const auto& line = dynamic_cast<const TrackLineComponent_t&>(*inner.Children().front());
  ExpectPoint(line.KnobPosition(), 100, 50);
}

}  // namespace hud_tracklinecomponent_tests
