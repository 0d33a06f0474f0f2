// The clip manipulation (bars and wedges revealed with the value) and the animation strip
// (a frame of a strip stepped with the movie time), through the manipulation factory.
#include <gtest/gtest.h>

#include <json/reader.h>
#include <json/value.h>
#include <json/writer.h>

#include <cmath>
#include <sstream>

#include "HUD_AnimationStripManipulation.h"
#include "HUD_ClipManipulation.h"
#include "HUD_Manipulation.h"
#include "HUD_TestComponents.h"

namespace hud_clipmanipulation_tests {

using base::graphics::Point_t;
using base::graphics::Rect_t;
using hud::test::MatrixRenderer_t;

// Records the polygon clips as well.
class ClipRenderer_t : public MatrixRenderer_t {
 public:
  using MatrixRenderer_t::SetClip;
  // The using declaration above keeps the other SetClip overloads visible, which this override
  // would otherwise hide. The polygon is only recorded and not passed on to the base class.
  void SetClip(const graphics::PointList_t& points) override { polygons.push_back(points); }
  std::vector<graphics::PointList_t> polygons;
};

// A parse failure is recorded with the text, and the test then goes on with whatever value the
// reader left.
Json::Value Parse(const std::string& text) {
  Json::Value value;
  Json::Reader reader;
  EXPECT_TRUE(reader.parse(text, value)) << text;
  return value;
}

// Returns a value, so only the EXPECT forms can be used here; the ASSERT macros need a function
// returning void. After a failure the pointer may therefore be null.
std::unique_ptr<hud::Manipulation_t> Make(const std::string& text) {
  std::wstringstream errors;
  auto manipulation = hud::MakeManipulation(Parse(text), errors);
  EXPECT_TRUE(manipulation) << text;
  EXPECT_EQ(errors.str(), L"") << text;
  return manipulation;
}

// With limits of 0 and 100 the number given is directly the percentage of the way from minimum to
// maximum.
hud::ValueData_t Percent(double p) {
  hud::ValueData_t value;
  value.Value(p);
  value.minimum = 0;
  value.maximum = 100;
  return value;
}

// The polygon clip of one manipulation pass over the drawing rectangle.
graphics::PointList_t ClipOf(const hud::Manipulation_t& manipulation, double percent,
                             const Rect_t& drawing = Rect_t(0, 0, 200, 20)) {
  ClipRenderer_t renderer;
  manipulation.Manipulate(renderer, nullptr, drawing, Percent(percent), {});
  EXPECT_EQ(renderer.polygons.size(), 1u);
  // Without a clip an empty list goes back in place of front() on an empty vector, and the size
  // check in ExpectPolygon then fails cleanly.
  return renderer.polygons.empty() ? graphics::PointList_t() : renderer.polygons.front();
}

// Compares point by point, so the starting corner and the direction of the outline count as well
// as its shape. The size check must stop the function before the loop indexes the actual points.
void ExpectPolygon(const graphics::PointList_t& actual, const graphics::PointList_t& expected) {
  ASSERT_EQ(actual.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_NEAR(actual[i].x, expected[i].x, 1e-9) << "point " << i;
    EXPECT_NEAR(actual[i].y, expected[i].y, 1e-9) << "point " << i;
  }
}

TEST(HudClipManipulation, BarsFillFromTheirStartEdge) {
  // Padding is the length left at zero, and the value fills the rest: 4 + 0.5 * (100 - 4) = 52, so
  // the bar ends at 10 + 52 = 62, or at 110 - 52 = 58 when it fills from the right. A 45 degree
  // slant over the height of 20 moves one end of each slanted edge by 20 * tan 45 = 20, as from 10
  // to 30. The height bar at half is 2 + 16 / 2 = 10.
  struct Case_t {
    const char* name;
    std::string json;
    double percent;
    // Corners begin on the edge where the bar starts. Width bars list the start edge from top to
    // bottom and then the moving edge from bottom to top.
    graphics::PointList_t polygon;
  };
  // The drawing is 200 x 20 at the origin; bars span x 10 ... 110 or y 2 ... 18.
  const Case_t cases[] = {
      {"width, half", R"({"type": "dynamicWidthClip", "minX": 10, "maxX": 110, "padding": 4})", 50,
       {{10, 0}, {10, 20}, {62, 20}, {62, 0}}},
      {"width, empty keeps the padding", R"({"type": "dynamicWidthClip", "minX": 10, "maxX": 110, "padding": 4})", 0,
       {{10, 0}, {10, 20}, {14, 20}, {14, 0}}},
      {"width, backwards bar fills from 110", R"({"type": "dynamicWidthClip", "minX": 110, "maxX": 10, "padding": 4})",
       50, {{110, 0}, {110, 20}, {58, 20}, {58, 0}}},
      {"width, maxToMin fills from the right",
       R"({"type": "dynamicWidthClip", "minX": 10, "maxX": 110, "padding": 4, "moveDirection": "maxToMin"})", 50,
       {{110, 0}, {110, 20}, {58, 20}, {58, 0}}},
      {"width, slanted 45 at full",
       R"({"type": "dynamicWidthClip", "minX": 10, "maxX": 110, "clipAngle": 45})", 100,
       {{30, 0}, {10, 20}, {90, 20}, {110, 0}}},
      {"width, slanted -45 at full",
       R"({"type": "dynamicWidthClip", "minX": 10, "maxX": 110, "clipAngle": -45})", 100,
       {{10, 0}, {30, 20}, {110, 20}, {90, 0}}},
      {"height, down from the top", R"({"type": "dynamicHeightClip", "minY": 2, "maxY": 18})", 50,
       {{0, 2}, {0, 10}, {200, 10}, {200, 2}}},
      {"height, reversed up from the bottom",
       R"({"type": "dynamicHeightClip", "minY": 2, "maxY": 18, "moveDirection": "maxToMin"})", 50,
       {{0, 18}, {0, 10}, {200, 10}, {200, 18}}},
  };
  for (const Case_t& c : cases) {
    SCOPED_TRACE(c.name);
    const auto manipulation = Make(c.json);
    ASSERT_TRUE(manipulation);
    ExpectPolygon(ClipOf(*manipulation, c.percent), c.polygon);
  }
}

// The wedge's arc ends, as dial angles (clockwise from straight up) about the pivot.
std::pair<double, double> WedgeEnds(const graphics::PointList_t& polygon, const Point_t& pivot) {
  // The y axis points down, so the vertical distance is negated to make straight up 0 degrees; the
  // horizontal distance as first argument makes angles grow clockwise. A point straight left of
  // the pivot gives -90, which becomes 270. The small tolerance keeps a rounded zero from turning
  // into almost 360.
  auto angle = [&](const Point_t& p) {
    double a = std::atan2(p.x - pivot.x, -(p.y - pivot.y)) * 180.0 / 3.141592653589793;
    return a < -1e-9 ? a + 360.0 : a;
  };
  // The outline is the centre, the arc, the centre again.
  EXPECT_GE(polygon.size(), 4u);
  // The check above only records a failure, so this return is what keeps the indexing below within
  // the list.
  if (polygon.size() < 4) return {0, 0};
  return {angle(polygon[1]), angle(polygon[polygon.size() - 2])};
}

TEST(HudClipManipulation, WedgeOpensClockwiseAndBackForMaxToMin) {
  // The closing brace is left off so that each use can end the object itself or add a key first.
  const std::string wedge =
      R"({"type": "dynamicRadialClip", "pivotPointX": 50, "pivotPointY": 50, "minAngle": 0, "maxAngle": 270)";
  const Rect_t drawing(0, 0, 100, 100);
  const auto forward = Make(wedge + "}");
  const auto [start, end] = WedgeEnds(ClipOf(*forward, 50, drawing), Point_t(50, 50));
  EXPECT_NEAR(start, 0, 1e-6);
  // Half of the 270 degree span is 135, measured from the minimum.
  EXPECT_NEAR(end, 135, 1e-6);

  const auto backward = Make(wedge + R"(, "moveDirection": "maxToMin"})");
  const auto [from, to] = WedgeEnds(ClipOf(*backward, 50, drawing), Point_t(50, 50));
  // The reversed wedge covers 270 - 135 = 135 up to 270. Taking the smaller and the larger end
  // leaves open in which direction the arc is listed.
  EXPECT_NEAR(std::min(from, to), 135, 1e-6);
  EXPECT_NEAR(std::max(from, to), 270, 1e-6);
  // The arc reaches every corner of the drawing.
  const graphics::PointList_t polygon = ClipOf(*forward, 50, drawing);
  // In a 100 x 100 drawing with a central pivot the corners lie about 70.71 away, so a radius of
  // 50 would cut them off.
  EXPECT_NEAR(std::hypot(polygon[1].x - 50, polygon[1].y - 50), std::hypot(50, 50), 1e-9);

  const Json::Value json = *backward->JsonRepresentation();
  // The reversed direction must not show up as swapped angles: both are written as they were read.
  EXPECT_EQ(json["minAngle"].asDouble(), 0);
  EXPECT_EQ(json["maxAngle"].asDouble(), 270);
}

TEST(HudClipManipulation, WritesBackWhatItRead) {
  const auto bar = Make(R"({"type": "dynamicWidthClip", "minX": 110, "maxX": 10, "padding": 4, "radius": 9})");
  const Json::Value json = *bar->JsonRepresentation();
  EXPECT_EQ(json["type"].asString(), "dynamicWidthClip");
  EXPECT_EQ(json["padding"].asDouble(), 4);
  // The larger minimum is kept as it is. Sorting the two would turn a bar that fills from 110 into
  // one that fills from 10.
  EXPECT_EQ(json["minX"].asDouble(), 110);
  EXPECT_EQ(json["maxX"].asDouble(), 10);
  // The radius was in the input but plays no part in a width bar, so it is dropped; the two keys
  // below were never given and must not appear with made-up values.
  EXPECT_FALSE(json.isMember("radius"));
  EXPECT_FALSE(json.isMember("clipAngle"));
  EXPECT_FALSE(json.isMember("minY"));
  // Read back, the bar clips as before.
  const auto again = Make(Json::FastWriter().write(json));
  ExpectPolygon(ClipOf(*again, 50), ClipOf(*bar, 50));
}

TEST(HudClipManipulation, FollowsFrameMovesAndReportsUnknownTypes) {
  auto bar = Make(R"({"type": "dynamicWidthClip", "minX": 10, "maxX": 110})");
  bar->UpdateForFramePositionChange(5, 7);
  // Both x limits move by 5, to 15 and 115. The vertical move of 7 leaves no trace, because a
  // width bar spans the height of the drawing rectangle.
  ExpectPolygon(ClipOf(*bar, 100), {{15, 0}, {15, 20}, {115, 20}, {115, 0}});

  std::wstringstream errors;
  // Built directly, as Make expects an empty error stream. The constructor reports the bad type
  // and still leaves a usable object of type none, which clips nothing.
  hud::ClipManipulation_t unknown(Parse(R"({"type": "dynamicSideClip"})"), errors);
  EXPECT_EQ(errors.str(), L"Invalid clip image type 'dynamicSideClip'\n");
  EXPECT_EQ(unknown.ClipType(), hud::ClipManipulation_t::ClipType_t::none);
  ClipRenderer_t renderer;
  unknown.Manipulate(renderer, nullptr, Rect_t(0, 0, 10, 10), Percent(50), {});
  EXPECT_TRUE(renderer.polygons.empty());
}

// ---- Animation strip ----

hud::ValueDataMap_t AtMovieTime(double seconds) {
  hud::ValueDataMap_t values;
  values[hud::ValueDataType_t::movieTime].Value(seconds);
  return values;
}

// One pass at the movie time; gives the renderer for the shift and the clip.
MatrixRenderer_t Step(const hud::Manipulation_t& strip, double seconds, double percent = 50) {
  MatrixRenderer_t renderer;
  strip.Manipulate(renderer, nullptr, Rect_t(0, 0, 10, 10), Percent(percent), AtMovieTime(seconds));
  return renderer;
}

// At 50 % the rate is 1 + 0.5 * (11 - 1) = 6 frames per second, and 1000 / 6 is cut to a period of
// 166 whole milliseconds.
const std::string cStrip =
    R"({"type": "animationStrip", "minFramesPerSecond": 1, "maxFramesPerSecond": 11, "numberOfFrames": 10,
        "frameRect": {"x": 4, "y": 2, "width": 20, "height": 30}})";

TEST(HudAnimationStrip, StepsWholeFramePeriodsAndCarriesTheRest) {
  const auto manipulation = Make(cStrip);
  // The static cast checks nothing; it rests on the type named in the JSON.
  const auto& strip = static_cast<const hud::AnimationStripManipulation_t&>(*manipulation);
  // 50 %: 6 frames per second, a period of 166 ms.
  struct Case_t {
    double time;
    int index;
    double lastStep;
    double tolerance;  // the later steps carry what truncating a sum of decimals leaves
  };
  // The steps run on one strip and build on each other, so they cannot be reordered. At 3.0 the
  // index goes from 6 by 12 steps to 18, which wraps to 8 in ten frames.
  const Case_t steps[] = {
      {0.1, 0, 0.0, 1e-12},        // below one period: nothing moves
      {0.5, 3, 0.498, 1e-12},      // 500 / 166 = 3, 2 ms carried
      {0.6, 3, 0.498, 1e-12},      // 102 ms since the last step
      {1.0, 6, 0.996, 1.1e-3},     // 502 ms: 3 more, 4 ms carried
      {3.0, 8, 2.988, 1.1e-3},     // 2004 ms: 12 more, wrapped; 12 ms carried
      {0.0005, 0, 0.0, 1e-12},     // the start of the movie resets
  };
  for (const Case_t& c : steps) {
    SCOPED_TRACE(c.time);
    const MatrixRenderer_t renderer = Step(strip, c.time);
    EXPECT_EQ(strip.FrameIndex(), c.index);
    EXPECT_NEAR(strip.LastStepTime(), c.lastStep, c.tolerance);
    // Frame k of the strip is drawn into the frame rectangle.
    const Point_t shown = renderer.Map(Point_t(4 + 20 * c.index, 2));
    // For frame 3 the strip is shifted left by 60, so its x of 64 lands on 4.
    EXPECT_NEAR(shown.x, 4, 1e-4);
    ASSERT_EQ(renderer.clips.size(), 1u);
    // The clip is recorded in the shifted coordinates of the strip, so it moves along with the
    // frame and covers the same place on the target.
    EXPECT_EQ(renderer.clips[0].x, 4 + 20 * c.index);
    EXPECT_EQ(renderer.clips[0].width, 20);
  }
}

TEST(HudAnimationStrip, StepsBackwardsFromTheEndAndHoldsWithoutMovieTime) {
  // Equal limits fix the rate at one frame per second whatever the value, so each second of movie
  // time is one step.
  const auto manipulation =
      Make(R"({"type": "animationStrip", "minFramesPerSecond": 1, "maxFramesPerSecond": 1, "numberOfFrames": 10})");
  const auto& strip = static_cast<const hud::AnimationStripManipulation_t&>(*manipulation);
  Step(strip, 20.0);
  EXPECT_EQ(strip.FrameIndex(), 0);  // 20 steps wrap to frame 0
  Step(strip, 19.0);
  // The remainder of a negative number is negative in C++, so -1 has to be brought back into 0 to
  // 9 explicitly.
  EXPECT_EQ(strip.FrameIndex(), 9);  // -1 is the last frame
  Step(strip, 20.0);
  Step(strip, 10.0);
  EXPECT_EQ(strip.FrameIndex(), 0);  // -10 is frame 0 again

  MatrixRenderer_t renderer;
  // The empty map has no movie time, so neither the frame nor the time of the last step may
  // change.
  strip.Manipulate(renderer, nullptr, Rect_t(), Percent(50), {});
  EXPECT_EQ(strip.FrameIndex(), 0);
  EXPECT_EQ(strip.LastStepTime(), 10.0);
}

TEST(HudAnimationStrip, FastRatesAndEmptyStripsDoNotDivideByZero) {
  // Above 1000 frames per second the period is below a millisecond: one step per millisecond.
  const auto fast = Make(R"({"type": "animationStrip", "minFramesPerSecond": 5000, "maxFramesPerSecond": 5000,
                             "numberOfFrames": 7})");
  const auto& fastStrip = static_cast<const hud::AnimationStripManipulation_t&>(*fast);
  Step(fastStrip, 0.010);
  EXPECT_EQ(fastStrip.FrameIndex(), 3);  // 10 steps in 7 frames

  // With no frames there is nothing to wrap by, and a remainder by zero would be undefined; the
  // index stays at 0. The rates are left out as well, which Make expects to pass without an error.
  const auto empty = Make(R"({"type": "animationStrip", "numberOfFrames": 0})");
  const auto& emptyStrip = static_cast<const hud::AnimationStripManipulation_t&>(*empty);
  Step(emptyStrip, 5.0);
  EXPECT_EQ(emptyStrip.FrameIndex(), 0);
}

TEST(HudAnimationStrip, JsonKeepsSettingsNotState) {
  const auto manipulation = Make(cStrip);
  // Stepping first puts the strip on frame 3, so state leaking into the JSON would have something
  // to show.
  Step(*manipulation, 0.5);
  manipulation->UpdateForFramePositionChange(1, 1);
  const Json::Value json = *manipulation->JsonRepresentation();
  EXPECT_EQ(json["type"].asString(), "animationStrip");
  EXPECT_EQ(json["numberOfFrames"].asUInt(), 10u);
  EXPECT_EQ(json["minFramesPerSecond"].asDouble(), 1);
  EXPECT_EQ(json["maxFramesPerSecond"].asDouble(), 11);
  EXPECT_EQ(json["frameRect"]["x"].asDouble(), 5);
  EXPECT_EQ(json["frameRect"]["y"].asDouble(), 3);
  // The type, the frame count, the two rates and the rectangle make five keys, which leaves no
  // room for a frame index or a step time.
  EXPECT_EQ(json.getMemberNames().size(), 5u);
  EXPECT_EQ(manipulation->SupportedKeys().count("frameRect"), 1u);
}

}  // namespace hud_clipmanipulation_tests
