// The graph line component: the line computed from a track's graph points (geometry,
// vertical range and units), drawn through its bitmap, the markers placed at the frame's
// time, palette colours, copies, the gauge-file object and the walk over its components.
#include <gtest/gtest.h>

#include <json/value.h>

#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "GRAPHICS_Factory.h"
#include "HUD_ComponentFactory.h"
#include "HUD_GraphComponent.h"
#include "HUD_GraphicsFactory.h"
#include "HUD_GroupComponent.h"
#include "HUD_JsonValue.h"
#include "HUD_TestComponents.h"
#include "HUD_TextComponent.h"
#include "MEASUREMENT_UnitConverter.h"
#include "MEASUREMENT_Units.h"

namespace hud_graphcomponent_tests {

using base::graphics::Color_t;
using base::graphics::Point_t;
using base::graphics::Rect_t;
using hud::GraphComponent_t;
using hud::test::ParseJson;
using hud::test::SameJson;
using T = hud::ValueDataType_t;

// Graph points per kind, counting how often it is asked.
class Points_t : public hud::GraphPointsFactoryIntf_t {
 public:
  Points_t() = default;
  Points_t(T type, hud::TimeGraphPoints_t points) { byType[type] = std::move(points); }
  // The clone is a full copy, so it takes over the points and also the count in asked as it stands
  // at that moment.
  std::unique_ptr<GraphPointsFactoryIntf_t> CloneGraphPointsFactory() const override {
    return std::make_unique<Points_t>(*this);
  }
  // A kind without an entry gives an empty list rather than an error. The call is counted before
  // the lookup, so a question that finds nothing counts as well.
  hud::TimeGraphPoints_t TimeGraphPointsForValueType(T type) const override {
    ++asked;
    const auto found = byType.find(type);
    return found != byType.end() ? found->second : hud::TimeGraphPoints_t();
  }

  std::map<T, hud::TimeGraphPoints_t> byType;
  // Mutable because the question is asked through a const method. The caching tests read it to
  // tell a kept line from one computed again.
  mutable int asked = 0;
};

// User units whose converters are null until a test sets them; grade and distance stay null. The
// pointers are not owned, so a converter has to outlive the Units_t and its copies.
class Units_t : public measurement::UnitsIntf_t {
 public:
  const measurement::UnitConverter_t* SpeedConverter() const override { return speed; }
  const measurement::UnitConverter_t* PaceConverter() const override { return pace; }
  const measurement::UnitConverter_t* ElevationConverter() const override { return elevation; }
  const measurement::UnitConverter_t* GradeConverter() const override { return nullptr; }
  const measurement::UnitConverter_t* TemperatureConverter() const override { return temperature; }
  const measurement::UnitConverter_t* DistanceConverter() const override { return nullptr; }

  const measurement::UnitConverter_t* speed = nullptr;
  const measurement::UnitConverter_t* pace = nullptr;
  const measurement::UnitConverter_t* elevation = nullptr;
  const measurement::UnitConverter_t* temperature = nullptr;
};

// The scale is major units per base unit: 3.6 turns 10 m/s into 36 km/h. The two labels are
// placeholders that no test reads.
measurement::UnitConverter_t Converter(double majorPerBase) {
  measurement::UnitConverter_t::Scale_t scale;
  scale.majorPerBase = majorPerBase;
  return measurement::UnitConverter_t(L"major", L"minor", scale);
}

// Makes a new factory on each call. The graph's cache is looked up by pointer, so two calls with
// equal points give two different keys, and a test that wants to find its line again has to keep
// the pointer.
std::shared_ptr<Points_t> Track(T type, std::initializer_list<std::pair<double, double>> timesAndValues) {
  hud::TimeGraphPoints_t points;
  for (const auto& [t, v] : timesAndValues) points.push_back({t, v});
  return std::make_shared<Points_t>(type, points);
}

// The one polyline of the factory's cache.
const graphics::PointList_t& LineOf(const GraphComponent_t& graph, const std::shared_ptr<Points_t>& factory) {
  // Static because the function returns a reference; a local list would be gone by the time the
  // caller reads it.
  static const graphics::PointList_t none;
  const auto found = graph.GraphCaches().find(factory);
  // A factory that was never given to the graph and one whose entry is null both come out as an
  // empty line. Tests that care about the difference look into GraphCaches themselves.
  if (found == graph.GraphCaches().end() || !found->second) return none;
  EXPECT_EQ(found->second->points->size(), 1u);
  return found->second->points->front();
}

// Holds the time and nothing else, which is enough to place the markers.
hud::ValueDataMap_t AtTime(double t) {
  hud::ValueDataMap_t values;
  values[T::utcTime].Value(t);
  return values;
}

// The line is inset by half its width at the left, top and bottom but runs to the full width at
// the right. With width 2 in a 200 x 100 frame, x goes from 1 to 200 and y from 99 for the bottom
// of the range up to 1 for its top. Points are spread by time: with width 1, time 101 within 100
// ... 104 lies at 0.5 + 199.5 / 4 = 50.375.
TEST(HudGraphComponentLine, GeometryAndVerticalRange) {
  const measurement::UnitConverter_t same = Converter(1);
  const measurement::UnitConverter_t kmh = Converter(3.6);
  // Given to pace in the speed units below. The expected pace line equals the speed line and ends
  // at 99 - 98 * 0.9 = 10.8, which follows from the speed converter's 3.6 and not from this scale.
  const measurement::UnitConverter_t wrong = Converter(100);
  struct Case_t {
    const char* name;
    // The kind the graph is told to show. It can differ from the kind the points are stored under,
    // as in the row where power is asked for and cadence is there.
    T type;
    std::shared_ptr<Points_t> points;
    double lineWidth;
    uint32_t markings;
    Units_t units;
    // Expected points in the frame's own coordinates, with y growing downwards. Empty means that
    // no line may come out.
    std::vector<Point_t> line;
  };
  Units_t none;
  Units_t elevation;
  elevation.elevation = &same;
  Units_t speed;
  speed.speed = &kmh;
  speed.pace = &wrong;
  // The frame is 200 x 100 throughout.
  const Case_t cases[] = {
      {"from (1, 99) to (200, 1)", T::heartRate, Track(T::heartRate, {{0, 0}, {10, 10}}), 2, 0, none,
       {{1, 99}, {200, 1}}},
      {"a constant value lies at the bottom of the line's range", T::heartRate,
       Track(T::heartRate, {{100, 80}, {101, 80}, {104, 80}}), 1, 0, none, {{0.5, 99.5}, {50.375, 99.5}, {200, 99.5}}},
      {"heart rate spans its data whatever the markings", T::heartRate,
       Track(T::heartRate, {{0, 92}, {5, 171}, {10, 120}}), 2, 5, none, {{1, 99}, {100.5, 1}, {200, 99 - 28.0 / 79 * 98}}},
      {"elevation spans whole markings", T::elevation, Track(T::elevation, {{0, 12}, {10, 96}}), 2, 5, elevation,
       {{1, 99 - 12 * 0.98}, {200, 99 - 96 * 0.98}}},
      {"speed spans whole markings of the user's unit", T::speed, Track(T::speed, {{0, 0}, {10, 10}}), 2, 5, speed,
       // 0 ... 36 km/h spans the markings 0 ... 40 km/h, 0 ... 11.1 m/s
       {{1, 99}, {200, 99 - 98 * 10 / (40 / 3.6)}}},
      {"pace is graphed in the speed unit", T::pace, Track(T::pace, {{0, 0}, {10, 10}}), 2, 5, speed,
       {{1, 99}, {200, 99 - 98 * 10 / (40 / 3.6)}}},
      {"points at one time", T::cadence, Track(T::cadence, {{5, 1}, {5, 3}}), 2, 0, none, {{1, 99}, {1, 1}}},
      {"one point gives no line", T::power, Track(T::power, {{5, 1}}), 2, 0, none, {}},
      {"another kind's points give no line", T::power, Track(T::cadence, {{5, 1}, {6, 2}}), 2, 0, none, {}},
  };
  for (const Case_t& c : cases) {
    SCOPED_TRACE(c.name);
    std::wstringstream errors;
    GraphComponent_t graph(ParseJson(R"({"frame": {"x": 0, "y": 0, "width": 200, "height": 100}, "lineWidth": )" +
                                     std::to_string(c.lineWidth) + "}"),
                           L"/tmp", errors);
    ASSERT_EQ(errors.str(), L"");
    // Kind, markings and line width have to be in place before GraphData, because the line is
    // computed there and then kept; a later change of kind does not touch it.
    graph.DefaultGraphValueDataType(c.type);
    hud::IntervalData_t intervals;
    intervals.numberOfMarkings = c.markings;
    graph.IntervalData(intervals);
    graph.GraphData(c.points, c.units);
    EXPECT_EQ(graph.CurrentFactory(), c.points);
    ASSERT_EQ(graph.GraphCaches().count(c.points), 1u);  // stored even when empty
    const graphics::PointList_t& line = LineOf(graph, c.points);
    // Stops here on a different size, since the loop below indexes both lists with one counter.
    ASSERT_EQ(line.size(), c.line.size());
    for (size_t i = 0; i < line.size(); ++i) {
      EXPECT_NEAR(line[i].x, c.line[i].x, 1e-9) << i;
      EXPECT_NEAR(line[i].y, c.line[i].y, 1e-9) << i;
    }
  }
}

// Two kinds with different numbers of points, two for heart rate and three for cadence, so the
// size of the cached line tells which kind was graphed.
TEST(HudGraphComponentLine, GraphedKindAndCaching) {
  const Units_t units;
  auto heart = std::make_shared<Points_t>();
  heart->byType[T::heartRate] = {{0, 1}, {1, 2}};
  heart->byType[T::cadence] = {{0, 1}, {1, 2}, {2, 3}};
  GraphComponent_t graph(Rect_t(0, 0, 50, 50));
  EXPECT_EQ(graph.GraphedType(), T::generic);
  graph.DefaultGraphValueDataType(T::heartRate);
  EXPECT_EQ(graph.GraphedType(), T::heartRate);
  // The own kind wins over the gauge's once it is above generic.
  graph.ValueDataType(T::cadence);
  EXPECT_EQ(graph.GraphedType(), T::cadence);
  graph.ValueDataType(T::generic);
  EXPECT_EQ(graph.GraphedType(), T::heartRate);

  // A factory is asked once; an empty answer is kept too.
  auto empty = std::make_shared<Points_t>();
  // The two factories alternate, so each is set again after the other was current. One question
  // apiece shows that entries outlive the change of current factory.
  graph.GraphData(heart, units);
  graph.GraphData(empty, units);
  graph.GraphData(heart, units);
  graph.GraphData(empty, units);
  EXPECT_EQ(heart->asked, 1);
  EXPECT_EQ(empty->asked, 1);
  // The entry is there but null, which is how an empty answer is remembered; at() would throw if
  // the key were missing.
  EXPECT_EQ(graph.GraphCaches().at(empty), nullptr);
  EXPECT_EQ(LineOf(graph, heart).size(), 2u);
  // A new kind is not graphed until the renderings are made again.
  graph.DefaultGraphValueDataType(T::cadence);
  EXPECT_EQ(LineOf(graph, heart).size(), 2u);
  // Starts the cache anew from the list. The null is skipped, and heart stands in it twice and is
  // asked twice, which takes its count from 1 to 3 while the map ends with two entries.
  graph.CacheGraphDataRenderings({heart, nullptr, empty, heart}, units);
  EXPECT_EQ(heart->asked, 3);  // a later equal pointer replaces the earlier entry
  EXPECT_EQ(graph.GraphCaches().size(), 2u);
  EXPECT_EQ(LineOf(graph, heart).size(), 3u);
  // Making the renderings again leaves the current factory alone; it is still the last one passed
  // to GraphData.
  EXPECT_EQ(graph.CurrentFactory(), empty);
  // Null unsets the current factory without adding an entry or dropping the lines already cached.
  graph.GraphData(nullptr, units);
  EXPECT_EQ(graph.CurrentFactory(), nullptr);
  EXPECT_EQ(graph.GraphCaches().size(), 2u);
}

// The marker's x is the frame's full width times the share of time passed, plus half the line
// width: time 105 gives 200 * 0.5 + 1 = 101. The line itself spans 199, so its own middle is at
// 100.5, and the marker's height is read off the line at the marker's x.
TEST(HudGraphComponentMarkers, PositionAtTheFramesTime) {
  const Units_t units;
  // Frame 200 x 100, line width 2: the line runs from (1, 99) at time 100 to (200, 1) at 110.
  auto track = Track(T::heartRate, {{100, 0}, {110, 10}});
  std::wstringstream errors;
  GraphComponent_t graph(ParseJson(R"({"frame": {"x": 0, "y": 0, "width": 200, "height": 100},
                                       "lineWidth": 2})"),
                         L"/tmp", errors);
  graph.DefaultGraphValueDataType(T::heartRate);
  graph.ValueDataMap(AtTime(105));
  // The time alone is not enough: without a current factory there is no line to place a marker on.
  EXPECT_FALSE(graph.MarkerPosition()) << "no factory yet";
  graph.GraphData(track, units);
  // GraphData drops the position, and the time given earlier is not applied to the new line.
  // Callers have to send the values again after changing the factory.
  EXPECT_FALSE(graph.MarkerPosition()) << "cleared until the next update";
  struct Case_t {
    double time;
    Point_t marker;
  };
  // The share of the line still to the right of the marker: 99 / 199 = 0.4975. The weights then
  // give y = 0.5025 * 1 + 0.4975 * 99, about 49.75.
  const double f = (200.0 - 101) / 199;  // where x = 101 lies between the line's ends
  const Case_t cases[] = {
      {105, {101, (1 - f) * 1 + f * 99}},  // half the width plus half the line width
      {100, {1, 99}},
      // At the last point the marker runs half a line width beyond the line's end and
      // keeps the line's height there; and so in the track's last moments before it.
      {110, {201, 1}},
      {109.99, {200.8, 1}},
      {120, {401, 99}},  // past the last point: the bottom of the line's range
  };
  for (const Case_t& c : cases) {
    SCOPED_TRACE(c.time);
    graph.ValueDataMap(AtTime(c.time));
    ASSERT_TRUE(graph.MarkerPosition());
    EXPECT_NEAR(graph.MarkerPosition().value().x, c.marker.x, 1e-4);
    EXPECT_NEAR(graph.MarkerPosition().value().y, c.marker.y, 1e-4);
  }
  // The last case left a marker at (401, 99). Values without a time take it away instead of
  // leaving it at the old place.
  graph.ValueDataMap(hud::ValueDataMap_t());
  EXPECT_FALSE(graph.MarkerPosition());
  hud::ValueDataMap_t unset;
  // A time entry that is present but holds no value counts as no time.
  unset[T::utcTime] = hud::ValueData_t();
  graph.ValueDataMap(unset);
  EXPECT_FALSE(graph.MarkerPosition());
}

// Of two points at one time the later one decides the height: values 0 and 10 at time 0 give y =
// 1, the top of the range, and not 99. A time before the start is treated the same way. For x the
// test asks for no more than a finite number.
TEST(HudGraphComponentMarkers, PointsAtOneTimeGiveAFinitePosition) {
  // Logs repeat times; the marker must not divide by the zero distance between such points.
  const Units_t units;
  const struct {
    const char* name;
    std::shared_ptr<Points_t> track;
    double time;
    double y;
  } cases[] = {
      {"at the repeated start", Track(T::heartRate, {{0, 0}, {0, 10}, {10, 5}}), 0, 1},
      {"before the repeated start", Track(T::heartRate, {{0, 0}, {0, 10}, {10, 5}}), -1, 1},
      {"all at one time", Track(T::heartRate, {{3, 0}, {3, 10}}), 3, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::wstringstream errors;
    GraphComponent_t graph(ParseJson(R"({"frame": {"x": 0, "y": 0, "width": 200, "height": 100},
                                         "lineWidth": 2})"),
                           L"/tmp", errors);
    graph.DefaultGraphValueDataType(T::heartRate);
    graph.GraphData(c.track, units);
    // Has to follow GraphData, which would clear the position again.
    graph.ValueDataMap(AtTime(c.time));
    ASSERT_TRUE(graph.MarkerPosition());
    EXPECT_TRUE(std::isfinite(graph.MarkerPosition().value().x));
    EXPECT_NEAR(graph.MarkerPosition().value().y, c.y, 1e-9);
  }
}

// Follows the transformation with its saved states and records where labels are drawn.
class LabelRenderer_t : public hud::test::MatrixRenderer_t {
 public:
  // Keeps the six numbers of the transformation. The states form a stack, so nested saves are
  // restored innermost first.
  void SaveState() override { saved.push_back({a, b, c, d, tx, ty}); }
  // Needs a matching SaveState before it, as back() on an empty vector is undefined. The numbers
  // are copied out before the entry is popped.
  void RestoreState() override {
    const std::vector<double> m = saved.back();
    saved.pop_back();
    a = m[0], b = m[1], c = m[2], d = m[3], tx = m[4], ty = m[5];
  }
  // Records the point after the current transformation, so the translations made around a marker
  // show up in the result. Nothing is painted.
  void DrawLabel(const graphics::LabelIntf_t&, const Point_t& point) override { labels.push_back(Map(point)); }
  void DrawBitmap(const graphics::BitmapIntf_t&, const Point_t& point) override { bitmaps.push_back(Map(point)); }

  std::vector<std::vector<double>> saved;
  std::vector<Point_t> labels;
  std::vector<Point_t> bitmaps;
};

// Sets up the graphics factory before each drawing test and destroys it afterwards. Locals of the
// test body, bitmaps included, are gone before TearDown runs. The plain tests in between compute
// lines and positions without drawing and do without it.
class HudGraphComponent : public testing::Test {
 protected:
  void SetUp() override { hud::InitializeGraphicsFactory(std::make_shared<graphics::Factory_t>()); }
  void TearDown() override { hud::DestroyGraphicsFactory(); }

  // Draws the component at its own frame, so the frame's origin is an offset within the bitmap.
  // The state and then the render lock are released when the function returns, before the caller
  // takes a pixel lock.
  static std::unique_ptr<graphics::BitmapIntf_t> DrawInto(const hud::Component_t& component, int w, int h) {
    auto bitmap = hud::GraphicsFactory().CreateBitmap(w, h);
    auto render = bitmap->RenderLock();
    auto state = render->Renderer().CreateSmartState();
    component.Draw(render->Renderer(), component.Frame());
    return bitmap;
  }

  const Units_t units{};
};

TEST_F(HudGraphComponent, DrawsTheLineAndItsFillThroughTheBitmap) {
  // A frame at (10, 20): the line from (1, 99) to (200, 1) of the frame, red, with a blue
  // fill down to the frame's bottom.
  std::wstringstream errors;
  GraphComponent_t graph(ParseJson(R"({"frame": {"x": 10, "y": 20, "width": 200, "height": 100},
      "lineWidth": 2, "lineColor": {"r": 255, "g": 0, "b": 0, "a": 255},
      "bottomFillColor": {"r": 0, "g": 0, "b": 255, "a": 255}})"),
                         L"/tmp", errors);
  ASSERT_EQ(errors.str(), L"");
  graph.DefaultGraphValueDataType(T::speed);
  graph.GraphData(Track(T::speed, {{0, 0}, {10, 10}}), units);
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass);  // the second after the bitmap was dropped
    // The 230 x 140 bitmap leaves a margin round the frame, which ends at (210, 120), so that
    // pixels outside it can be checked.
    const auto bitmap = DrawInto(graph, 230, 140);
    const auto pixels = bitmap->PixelLock();
    for (int x = 40; x <= 190; x += 30) {
      // The line's height at x within the frame. For x = 100 it is 99 - 99 * 98 / 199 = 50.25,
      // rounded to 50, which is pixel (110, 70) of the bitmap.
      const int y = static_cast<int>(std::lround(99.0 - (x - 1) * 98.0 / 199.0));
      const Color_t on = pixels->ColorAt(10 + x, 20 + y);
      EXPECT_GT(on.r, 100) << x;
      // Six pixels are well clear of a line of width 2 at this slope, so these two checks see the
      // empty background above and the pure fill below.
      EXPECT_EQ(pixels->ColorAt(10 + x, 20 + y - 6).a, 0) << x;      // above the line
      EXPECT_EQ(pixels->ColorAt(10 + x, 20 + y + 6).ARGB(), Color_t(0, 0, 255, 255).ARGB()) << x;  // below
    }
    EXPECT_EQ(pixels->ColorAt(5, 130).a, 0);    // left of the frame
    EXPECT_EQ(pixels->ColorAt(100, 125).a, 0);  // below the frame
    // Drops the bitmap between the passes; the second pass passes only if the graph draws it again
    // from the points it still has.
    graph.UnloadDrawCaches();
  }

  // A copy draws nothing until it is given graph data.
  const std::unique_ptr<hud::Component_t> copy = graph.CloneComponent();
  const auto& clone = dynamic_cast<const GraphComponent_t&>(*copy);
  EXPECT_TRUE(clone.GraphCaches().empty());
  EXPECT_EQ(clone.CurrentFactory(), nullptr);
  {
    const auto bitmap = DrawInto(clone, 230, 140);
    EXPECT_EQ(bitmap->PixelLock()->ColorAt(110, 60).a, 0);
  }
  auto& again = dynamic_cast<GraphComponent_t&>(*copy);
  // Giving the copy the same factory is enough to make it draw. The kind came along with the copy,
  // since speed is not set again here.
  again.GraphData(graph.CurrentFactory(), units);
  const auto bitmap = DrawInto(again, 230, 140);
  // Pixel (110, 110) is (100, 90) within the frame, 40 below the line, so it shows the fill.
  EXPECT_EQ(bitmap->PixelLock()->ColorAt(110, 110).ARGB(), Color_t(0, 0, 255, 255).ARGB());
}

// Each marker follows the position in its own way: the x axis marker in x, the y axis marker in y
// and the line marker in both. Their own frame origins are added on top.
TEST_F(HudGraphComponent, MarkersAreDrawnAtTheMarkerPosition) {
  std::wstringstream errors;
  auto made = hud::MakeComponent(ParseJson(R"({"type": "graphLine",
      "frame": {"x": 0, "y": 0, "width": 200, "height": 100}, "lineWidth": 2,
      "xAxisMarkerComponent": {"type": "text", "frame": {"x": 0, "y": 5, "width": 0, "height": 0},
                               "textValue": "x"},
      "yAxisMarkerComponent": {"type": "text", "frame": {"x": 3, "y": 0, "width": 0, "height": 0},
                               "textValue": "y"},
      "lineMarkerComponent": {"type": "text", "frame": {"x": -2, "y": -2, "width": 0, "height": 0},
                              "autoTextType": "value"}})"),
                                       L"/tmp", errors);
  ASSERT_EQ(errors.str(), L"");
  auto& graph = dynamic_cast<GraphComponent_t&>(*made);
  graph.DefaultGraphValueDataType(T::heartRate);
  graph.GraphData(Track(T::heartRate, {{100, 0}, {110, 10}}), units);
  hud::ValueDataMap_t values = AtTime(105);
  // The line marker's automatic text shows this value, formatted with two decimals.
  values[T::generic].Value(42);
  graph.ValueDataMap(values);
  // The markers show the frame's values.
  EXPECT_EQ(dynamic_cast<const hud::TextComponent_t&>(*graph.LineMarker()).TextValue(), L"42.00");
  // Read after the values were set, because there is no position before that. It is (101, 49.75)
  // for this track, half way through its time.
  const Point_t at = graph.MarkerPosition().value();

  LabelRenderer_t renderer;
  graph.Draw(renderer, graph.Frame());
  ASSERT_EQ(renderer.bitmaps.size(), 1u);  // the line
  EXPECT_EQ(renderer.bitmaps[0].x, 0);
  // The order of the labels is the order of drawing: x axis, y axis, then line marker. Here they
  // land at about (101, 5), (3, 49.75) and (99, 47.75).
  ASSERT_EQ(renderer.labels.size(), 3u);
  EXPECT_NEAR(renderer.labels[0].x, at.x, 1e-4);  // slides with the time
  EXPECT_NEAR(renderer.labels[0].y, 5, 1e-4);
  EXPECT_NEAR(renderer.labels[1].x, 3, 1e-4);  // slides to the line's height
  EXPECT_NEAR(renderer.labels[1].y, at.y, 1e-4);
  EXPECT_NEAR(renderer.labels[2].x, at.x - 2, 1e-4);  // sits on the line
  EXPECT_NEAR(renderer.labels[2].y, at.y - 2, 1e-4);
  // A translation left behind by one marker would shift whatever is drawn next.
  EXPECT_NEAR(renderer.tx, 0, 1e-9);  // every translation undone
  EXPECT_NEAR(renderer.ty, 0, 1e-9);

  // A new factory hides the markers until the next update.
  graph.GraphData(Track(T::heartRate, {{0, 0}, {1, 1}}), units);
  LabelRenderer_t hidden;
  graph.Draw(hidden, graph.Frame());
  EXPECT_TRUE(hidden.labels.empty());
}

// Under the accent style both the line and the fill take the new colour but keep their
// transparency: a fill read with alpha 128 becomes blue with alpha 128, and one read with 0 stays
// invisible. Under the background style an accent colour changes neither.
TEST(HudGraphComponentColors, PaletteColoursKeepTheAlphasAsRead) {
  struct Case_t {
    const char* style;
    Color_t fill;  // as read
    Color_t line;  // as read
    // Line before fill, the other way round from the two fields above; the rows below are filled
    // in by position.
    Color_t lineAfter, fillAfter;
  };
  const Color_t blue(0, 0, 255, 255);
  const Case_t cases[] = {
      {"accent", {255, 0, 0, 128}, {9, 9, 9, 255}, {0, 0, 255, 255}, {0, 0, 255, 128}},
      {"accent", {255, 0, 0, 0}, {9, 9, 9, 51}, {0, 0, 255, 51}, {0, 0, 255, 0}},
      {"background", {255, 0, 0, 128}, {9, 9, 9, 255}, {9, 9, 9, 255}, {255, 0, 0, 128}},
  };
  for (const Case_t& c : cases) {
    SCOPED_TRACE(c.style);
    Json::Value json = ParseJson(R"({"frame": {"x": 0, "y": 0, "width": 10, "height": 10},
        "xAxisMarkerComponent": {"type": "text", "colorStyle": "accent"}})");
    json["colorStyle"] = c.style;
    json["bottomFillColor"] = hud::ValueFromGfxColor(c.fill);
    json["lineColor"] = hud::ValueFromGfxColor(c.line);
    std::wstringstream errors;
    GraphComponent_t graph(json, L"/tmp", errors);
    ASSERT_EQ(errors.str(), L"");
    const Color_t own = graph.Color();
    // Cleared first, so that the flag checked below can only have been set by the colour change.
    graph.NeedsDisplay(false);
    graph.AccentColor(blue);
    EXPECT_EQ(graph.LineColor().ARGB(), c.lineAfter.ARGB());
    EXPECT_EQ(graph.BottomFillColor().ARGB(), c.fillAfter.ARGB());
    // The graph's general colour is separate from its line and fill colours and is not touched by
    // the palette here.
    EXPECT_EQ(graph.Color().ARGB(), own.ARGB());
    EXPECT_EQ(graph.XAxisMarker()->Color().ARGB(), blue.ARGB());  // the marker's style is accent
    EXPECT_TRUE(graph.NeedsDisplay());
    // A second colour under the same style scales the alphas as read, not the current ones.
    graph.AccentColor(Color_t(0, 255, 0, 255));
    EXPECT_EQ(graph.BottomFillColor().a, c.fillAfter.a);
  }
}

// A marker of unknown type is reported and left null, while the rest of the graph is read as
// usual. On writing, its key is missing, and the other markers come out with their defaults filled
// in.
TEST(HudGraphComponentJson, ReadsWritesAndRefuses) {
  std::wstringstream errors;
  GraphComponent_t graph(ParseJson(R"({"type": "graphLine", "frame": {"x": 1, "y": 2, "width": 30, "height": 40},
      "lineWidth": 3.5, "lineColor": {"r": 1, "g": 2, "b": 3, "a": 4},
      "bottomFillColor": {"r": 5, "g": 6, "b": 7, "a": 8},
      "xAxisMarkerComponent": {"type": "text", "textValue": "|"},
      "yAxisMarkerComponent": {"type": "dial"},
      "lineMarkerComponent": {"type": "graphLine", "lineWidth": 1}})"),
                         L"/tmp", errors);
  EXPECT_EQ(errors.str(), L"Invalid widget type specified: 'dial'\n");
  EXPECT_EQ(graph.LineWidth(), 3.5);
  EXPECT_EQ(graph.YAxisMarker(), nullptr);
  ASSERT_NE(graph.XAxisMarker(), nullptr);
  // A marker can be any component, even another graph line.
  ASSERT_NE(graph.LineMarker(), nullptr);
  const Json::Value written = *graph.JsonRepresentation();
  EXPECT_TRUE(SameJson(written, ParseJson(R"({"type": "graphLine",
      "frame": {"x": 1, "y": 2, "width": 30, "height": 40},
      "lineWidth": 3.5, "lineColor": {"r": 1, "g": 2, "b": 3, "a": 4},
      "bottomFillColor": {"r": 5, "g": 6, "b": 7, "a": 8},
      "xAxisMarkerComponent": {"type": "text", "frame": {"x": 0, "y": 0, "width": 0, "height": 0},
          "fontFamily": "Arial", "fontSize": 12, "textValue": "|", "horizontalAlign": "left", "verticalAlign": "top"},
      "lineMarkerComponent": {"type": "graphLine", "frame": {"x": 0, "y": 0, "width": 0, "height": 0},
          "lineWidth": 1, "lineColor": {"r": 0, "g": 0, "b": 0, "a": 255},
          "bottomFillColor": {"r": 0, "g": 0, "b": 0, "a": 0}}})")))
      << written.toStyledString();
  std::wstringstream again;
  // The defaults are spelled out by the first writing, so reading that result and writing it again
  // adds nothing and reports no error.
  EXPECT_EQ(*GraphComponent_t(written, L"/tmp", again).JsonRepresentation(), written);
  EXPECT_EQ(again.str(), L"");
  // A copy writes the same, markers cloned.
  EXPECT_EQ(*graph.CloneComponent()->JsonRepresentation(), written);

  // Without markers, no marker keys; defaults as written.
  const Json::Value plain = *GraphComponent_t(Rect_t(0, 0, 5, 5)).JsonRepresentation();
  EXPECT_TRUE(SameJson(plain, ParseJson(R"({"type": "graphLine", "frame": {"x": 0, "y": 0, "width": 5, "height": 5},
      "lineWidth": 1, "lineColor": {"r": 0, "g": 0, "b": 0, "a": 255},
      "bottomFillColor": {"r": 0, "g": 0, "b": 0, "a": 0}})")))
      << plain.toStyledString();
}

// A marker that answers false does not stop the walk over the other markers, but it keeps the
// graph itself from being visited and makes the result false.
TEST(HudGraphComponentWalk, MarkersFirstThenTheGraphWhenAllAgree) {
  std::wstringstream errors;
  GraphComponent_t graph(ParseJson(R"({"xAxisMarkerComponent": {"type": "text", "textValue": "a"},
                                       "lineMarkerComponent": {"type": "text", "textValue": "b"}})"),
                         L"/tmp", errors);
  struct Case_t {
    // What the callback returns for the marker with the text a. It returns true for b and for the
    // graph.
    bool answerForA;
    std::wstring visited;
    bool result;
  };
  const Case_t cases[] = {{true, L"abG", true}, {false, L"ab", false}};
  for (const Case_t& c : cases) {
    std::wstring visited;
    const bool result = graph.ExecuteOnAllComponents([&](hud::Component_t& component) {
      const auto* text = dynamic_cast<const hud::TextComponent_t*>(&component);
      // The graph is not a text component, so the cast gives null and it is noted as G.
      visited += text != nullptr ? text->TextValue() : L"G";
      return text == nullptr || text->TextValue() != L"a" || c.answerForA;
    });
    EXPECT_EQ(visited, c.visited);
    EXPECT_EQ(result, c.result);
  }
  GraphComponent_t alone(Rect_t(0, 0, 1, 1));
  int calls = 0;
  // With no markers the graph is visited at once, and its own answer becomes the result.
  EXPECT_FALSE(alone.ExecuteOnAllComponents([&](hud::Component_t&) { return ++calls, false; }));
  EXPECT_EQ(calls, 1);
}

// Five markings make four steps: 4 * 25 = 100 or 4 * 100 = 400. At the wider range the value 96
// drops from y = 4.92 to 99 - 96 * 98 / 400 = 75.48.
TEST(HudGraphComponentLine, TheGroupsMinimumIntervalWidensTheMarkings) {
  // Elevation 12 ... 96 over five markings spans 0 ... 100 on its own; in a group whose
  // smallest step is 100 it spans 0 ... 400.
  const measurement::UnitConverter_t same = Converter(1);
  Units_t units;
  units.elevation = &same;
  for (const auto& [extra, top] : {std::pair<std::string, double>{"", 100}, {R"("minInterval": 100,)", 400}}) {
    std::wstringstream errors;
    // The extra text carries its own trailing comma, so the JSON is valid with it and without it.
    hud::GroupComponent_t group(ParseJson("{" + extra + R"("components": [{"type": "graphLine",
        "frame": {"x": 0, "y": 0, "width": 200, "height": 100}, "lineWidth": 2}]})"),
                                L"/tmp", errors);
    ASSERT_EQ(errors.str(), L"");
    // The graph belongs to the group; the reference is good for as long as the group lives.
    auto& graph = dynamic_cast<GraphComponent_t&>(*group.Children().front());
    graph.DefaultGraphValueDataType(T::elevation);
    hud::IntervalData_t intervals;
    // Only the number of markings is given to the graph here. The step of 100 reaches it through
    // the group.
    intervals.numberOfMarkings = 5;
    graph.IntervalData(intervals);
    const auto points = Track(T::elevation, {{0, 12}, {10, 96}});
    graph.GraphData(points, units);
    const graphics::PointList_t& line = LineOf(graph, points);
    ASSERT_EQ(line.size(), 2u);
    EXPECT_NEAR(line[0].y, 99 - 12 * 98 / top, 1e-9) << top;
    EXPECT_NEAR(line[1].y, 99 - 96 * 98 / top, 1e-9) << top;
  }
}

// A new factory of the very same points takes over the line already drawn, also after the
// renderings were dropped; other points, or the same values at other times, get a line
// of their own.
TEST(HudGraphComponentLine, ANewFactoryOfTheSamePointsKeepsTheDrawnLine) {
  const Units_t units;
  GraphComponent_t graph(Rect_t(0, 0, 50, 50));
  graph.DefaultGraphValueDataType(T::heartRate);
  const auto first = Track(T::heartRate, {{0, 1}, {1, 2}});
  const auto same = Track(T::heartRate, {{0, 1}, {1, 2}});
  const auto other = Track(T::heartRate, {{0, 1}, {1, 3}, {2, 2}});
  // The values of other, five seconds later. The line would have the same shape, but the marker is
  // placed by time, so the two cannot share a start time.
  const auto later = Track(T::heartRate, {{5, 1}, {6, 3}, {7, 2}});
  graph.GraphData(first, units);
  graph.GraphData(same, units);
  // Two entries, one for each factory, point to the same rendering.
  EXPECT_EQ(graph.GraphCaches().at(same), graph.GraphCaches().at(first));
  graph.GraphData(other, units);
  EXPECT_NE(graph.GraphCaches().at(other), graph.GraphCaches().at(first));
  EXPECT_EQ(LineOf(graph, other).size(), 3u);
  EXPECT_EQ(LineOf(graph, first).size(), 2u);

  const auto drawn = graph.GraphCaches().at(other);
  // An empty list clears the cache entries. The rendering of other is still found afterwards, by
  // its points, when a factory with equal ones arrives.
  graph.CacheGraphDataRenderings({}, units);
  const auto again = Track(T::heartRate, {{0, 1}, {1, 3}, {2, 2}});
  graph.GraphData(again, units);
  EXPECT_EQ(graph.GraphCaches().at(again), drawn);
  graph.GraphData(later, units);
  EXPECT_NE(graph.GraphCaches().at(later), drawn);
  ASSERT_TRUE(graph.GraphCaches().at(later));
  // The rendering's start time is the time of its first point.
  EXPECT_EQ(graph.GraphCaches().at(later)->startTime, 5);
}

}  // namespace hud_graphcomponent_tests
