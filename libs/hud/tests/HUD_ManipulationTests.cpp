// Manipulations: the base's value range keys, the factory, and the transform manipulation
// turning and moving the renderer at the ends and the middle of a value's range.
#include <gtest/gtest.h>

#include <json/reader.h>
#include <json/value.h>

#include <sstream>

#include "HUD_Manipulation.h"
#include "HUD_TestComponents.h"
#include "HUD_TransformManipulation.h"

namespace hud_manipulation_tests {

using base::graphics::Point_t;
using base::graphics::Rect_t;
using hud::Manipulation_t;
using hud::TransformManipulation_t;
using hud::test::MatrixRenderer_t;

// A text that does not parse fails the test but does not stop it; the caller goes on with whatever
// value was read.
Json::Value Parse(const std::string& text) {
  Json::Value value;
  Json::Reader reader;
  EXPECT_TRUE(reader.parse(text, value)) << text;
  return value;
}

// The angle matters only to radial moves, so the other tests leave it at 0.
hud::ValueData_t Value(double v, double minimum, double maximum, double angle = 0.0) {
  hud::ValueData_t data;
  data.Value(v, angle);
  data.minimum = minimum;
  data.maximum = maximum;
  return data;
}

// Runs the manipulation of the object on a fresh renderer and gives that renderer.
MatrixRenderer_t Apply(const std::string& object, const hud::ValueData_t& value) {
  // Meant for objects that load cleanly: any line in the stream fails the test.
  std::wstringstream errors;
  auto manipulation = hud::MakeManipulation(Parse(object), errors);
  EXPECT_TRUE(manipulation) << object;
  EXPECT_EQ(errors.str(), L"");
  MatrixRenderer_t renderer;
  // The checks above do not stop the function, so a null pointer has to be caught here. The
  // renderer then comes back untouched.
  if (manipulation) manipulation->Manipulate(renderer, nullptr, Rect_t(0, 0, 100, 100), value, {});
  return renderer;
}

// Sends the point through the transforms gathered by the renderer. The tolerance is needed because
// sines and cosines rarely give whole numbers.
void ExpectAt(const MatrixRenderer_t& renderer, const Point_t& from, const Point_t& to) {
  const Point_t p = renderer.Map(from);
  EXPECT_NEAR(p.x, to.x, 1e-4);
  EXPECT_NEAR(p.y, to.y, 1e-4);
}

// The angle is minAngle plus the value's share of its range times the span. Halfway that makes -90
// + 0.5 * 180 = 0.
TEST(HudTransformManipulation, RotatesAboutThePivotBetweenItsAngles) {
  // The closing brace is left out, so each row can add keys before the loop closes the object.
  const std::string needle =
      R"({"type": "dynamicRotate", "minAngle": -90, "maxAngle": 90, "pivotPointX": 50, "pivotPointY": 50)";
  struct Case_t {
    std::string extra;
    hud::ValueData_t value;
    Point_t tipLandsAt;  // where the point straight above the pivot, (50, 0), is drawn
  };
  // Without wrapping, a value beyond the range is held at its end: 500 acts like 100. Keys of the
  // manipulation replace the range of the value one at a time: with 0 to 200 the value 100 is only
  // halfway, and with maxValue alone the minimum still comes from the value. Wrapped, 125 becomes
  // 25, the angle -90 + 45 = -45, and the tip lands near (14.6, 14.6).
  const Case_t cases[] = {
      {"", Value(0, 0, 100), {0, 50}},            // -90: pointing left
      {"", Value(50, 0, 100), {50, 0}},           // 0: straight up
      {"", Value(100, 0, 100), {100, 50}},        // +90: pointing right
      {"", Value(500, 0, 100), {100, 50}},        // held at the end
      {R"(, "minValue": 0, "maxValue": 200)", Value(100, 0, 100), {50, 0}},  // its own range
      {R"(, "maxValue": 200)", Value(200, 0, 100), {100, 50}},
      {R"(, "moveDirection": "maxToMin")", Value(100, 0, 100), {100, 50}},  // ignored by rotation
      // Wraps to 25 %: -45 degrees, up and to the left.
      {R"(, "wrapValue": true)", Value(125, 0, 100), {50 - 50 / std::sqrt(2.0), 50 - 50 / std::sqrt(2.0)}},
  };
  for (const Case_t& c : cases) {
    // ExpectAt reports its own lines, so the trace is what tells which row failed.
    SCOPED_TRACE(c.extra + " value " + std::to_string(c.value.value.value()));
    const MatrixRenderer_t renderer = Apply(needle + c.extra + "}", c.value);
    ExpectAt(renderer, Point_t(50, 0), c.tipLandsAt);
    ExpectAt(renderer, Point_t(50, 50), Point_t(50, 50));  // the pivot stays
  }
}

// On each axis the offset is the minimum plus the share times the span, and maxToMin turns the
// share around. A range may run downwards: from 20 to -20 the middle is 0. With equal ends the
// offset is fixed, here 5.
TEST(HudTransformManipulation, TranslatesAlongItsRangesAndDirection) {
  struct Case_t {
    std::string object;
    hud::ValueData_t value;
    Point_t offset;
  };
  // In the radial rows the share scales maxRadius, giving a length r. The offset is (r * sin, -r *
  // cos) of the angle, with a minus because y grows downwards. Value 1 of 2 at angle 0 gives (0,
  // -5). At 30 degrees and r = 10 the move is (5, -8.66). Inverting y makes it (5, 8.66), and
  // inverting both axes (-5, 8.66), the same as turning to 210 degrees, as the last row writes it.
  const Case_t cases[] = {
      {R"({"type": "dynamicTranslate", "minX": 0, "maxX": 100})", Value(0, 0, 10), {0, 0}},
      {R"({"type": "dynamicTranslate", "minX": 0, "maxX": 100})", Value(10, 0, 10), {100, 0}},
      {R"({"type": "dynamicTranslate", "minX": 0, "maxX": 100, "moveDirection": "maxToMin"})", Value(0, 0, 10),
       {100, 0}},
      {R"({"type": "dynamicTranslate", "minX": 0, "maxX": 100, "moveDirection": "maxToMin"})", Value(10, 0, 10),
       {0, 0}},
      {R"({"type": "dynamicTranslate", "minY": 20, "maxY": -20, "minX": 5, "maxX": 5})", Value(5, 0, 10), {5, 0}},
      // Radial: the value's angle is the direction (0 up, 90 right).
      {R"({"type": "dynamicTranslate", "maxRadius": 10})", Value(2, 0, 2, 90), {10, 0}},
      {R"({"type": "dynamicTranslate", "maxRadius": 10})", Value(1, 0, 2, 0), {0, -5}},
      {R"({"type": "dynamicTranslate", "maxRadius": 10, "invertXAxis": true})", Value(2, 0, 2, 90), {-10, 0}},
      {R"({"type": "dynamicTranslate", "maxRadius": 10, "invertYAxis": true})", Value(2, 0, 2, 30),
       {5, 10 * std::sqrt(3.0) / 2}},
      {R"({"type": "dynamicTranslate", "maxRadius": 10, "invertXAxis": true, "invertYAxis": true})",
       Value(2, 0, 2, 30), {10 * std::sin(210 * 3.141592653589793 / 180), -10 * std::cos(210 * 3.141592653589793 / 180)}},
  };
  for (const Case_t& c : cases) {
    SCOPED_TRACE(c.object + " value " + std::to_string(c.value.value.value()));
    // The origin lands exactly on the offset, so no other arithmetic enters the comparison.
    ExpectAt(Apply(c.object, c.value), Point_t(0, 0), c.offset);
  }
}

TEST(HudTransformManipulation, ClipsOnlyWithARealClipRectangle) {
  const hud::ValueData_t half = Value(5, 0, 10);
  const MatrixRenderer_t clipped =
      Apply(R"({"type": "dynamicRotate", "clipRect": {"x": 1, "y": 2, "width": 30, "height": 40}})", half);
  // Stops on a wrong count, since the first clip is read next.
  ASSERT_EQ(clipped.clips.size(), 1u);
  EXPECT_TRUE(clipped.clips[0].Equals(Rect_t(1, 2, 30, 40)));
  // A width of 1e-7 is treated as no rectangle at all. Clipping to such a sliver would hide
  // practically the whole drawing.
  EXPECT_TRUE(Apply(R"({"type": "dynamicRotate", "clipRect": {"x": 1, "y": 2, "width": 1e-7, "height": 40}})", half)
                  .clips.empty());
  EXPECT_TRUE(Apply(R"({"type": "dynamicRotate"})", half).clips.empty());
}

TEST(HudTransformManipulation, MovesWithTheFrame) {
  std::wstringstream errors;
  TransformManipulation_t rotate(Parse(R"({"type": "dynamicRotate", "pivotPointX": 50, "pivotPointY": 60,
      "minAngle": 10, "maxAngle": 20, "clipRect": {"x": 1, "y": 2, "width": 3, "height": 4}})"),
                                 errors);
  // The pivot and the clip's corner are positions and move by (10, 5). The clip's size and the
  // angles are not positions and stay.
  rotate.UpdateForFramePositionChange(10, 5);
  EXPECT_EQ(rotate.PivotPoint().x, 60);
  EXPECT_EQ(rotate.PivotPoint().y, 65);
  EXPECT_TRUE(rotate.ClipRect().Equals(Rect_t(11, 7, 3, 4)));
  const Json::Value rotated = *rotate.JsonRepresentation();
  EXPECT_EQ(rotated["minAngle"].asDouble(), 10);  // angles stay
  EXPECT_EQ(rotated["maxAngle"].asDouble(), 20);

  TransformManipulation_t slide(
      Parse(R"({"type": "dynamicTranslate", "minX": 0, "maxX": 100, "minY": -4, "maxY": 4, "maxRadius": 7,
                "moveDirection": "maxToMin"})"),
      errors);
  // The limits of both axes are positions as well: x moves by 10 and y by 5, so -4 to 4 becomes 1
  // to 9. The radius is a length and stays 7.
  slide.UpdateForFramePositionChange(10, 5);
  const Json::Value moved = *slide.JsonRepresentation();
  EXPECT_EQ(moved["minX"].asDouble(), 10);
  EXPECT_EQ(moved["maxX"].asDouble(), 110);
  EXPECT_EQ(moved["minY"].asDouble(), 1);
  EXPECT_EQ(moved["maxY"].asDouble(), 9);
  EXPECT_EQ(moved["maxRadius"].asDouble(), 7);
  // Both objects wrote to this stream, so one check covers the two.
  EXPECT_EQ(errors.str(), L"");
}

TEST(HudTransformManipulation, WritesWhatItReadsBack) {
  struct Case_t {
    std::string in;
    std::string out;  // the expected JSON written
  };
  // The type decides which keys are written. Its own angles, pivot or limits appear even at zero,
  // while keys that belong to the other type are dropped, such as minX for a rotation. Left out as
  // well are flags that are false, a radius of 0, the direction minToMax and a clip without width.
  const Case_t cases[] = {
      {R"({"type": "dynamicRotate", "minAngle": -90, "maxAngle": 90, "pivotPointX": 50, "pivotPointY": 50})",
       R"({"type": "dynamicRotate", "minAngle": -90, "maxAngle": 90, "pivotPointX": 50, "pivotPointY": 50})"},
      {R"({"type": "dynamicRotate", "minX": 3, "maxRadius": 4, "invertXAxis": true, "moveDirection": "minToMax"})",
       R"({"type": "dynamicRotate", "minAngle": 0, "maxAngle": 0, "pivotPointX": 0, "pivotPointY": 0})"},
      {R"({"type": "dynamicTranslate", "minX": 0, "maxX": 100, "moveDirection": "maxToMin"})",
       R"({"type": "dynamicTranslate", "minX": 0, "maxX": 100, "minY": 0, "maxY": 0, "moveDirection": "maxToMin"})"},
      {R"({"type": "dynamicTranslate", "maxRadius": 0, "minAngle": 5, "invertYAxis": true, "wrapValue": true,
           "minValue": -1, "maxValue": 1.5})",
       R"({"type": "dynamicTranslate", "minX": 0, "maxX": 0, "minY": 0, "maxY": 0, "invertYAxis": true,
           "wrapValue": true, "minValue": -1, "maxValue": 1.5})"},
      {R"({"type": "dynamicTranslate", "maxRadius": 2.5, "invertXAxis": true, "wrapValue": false,
           "clipRect": {"x": 1, "y": 2, "width": 3, "height": 4}})",
       R"({"type": "dynamicTranslate", "maxRadius": 2.5, "minX": 0, "maxX": 0, "minY": 0, "maxY": 0,
           "invertXAxis": true, "clipRect": {"x": 1.0, "y": 2.0, "width": 3.0, "height": 4.0}})"},
      {R"({"type": "dynamicRotate", "clipRect": {"x": 1, "y": 2, "width": 0, "height": 4}})",
       R"({"type": "dynamicRotate", "minAngle": 0, "maxAngle": 0, "pivotPointX": 0, "pivotPointY": 0})"},
  };
  for (const Case_t& c : cases) {
    SCOPED_TRACE(c.in);
    std::wstringstream errors;
    auto manipulation = hud::MakeManipulation(Parse(c.in), errors);
    ASSERT_TRUE(manipulation);
    const Json::Value written = *manipulation->JsonRepresentation();
    // JsonCpp treats the integer 1 and the real 1.0 as unequal, and the expected texts hold both
    // forms, so plain equality would not do.
    EXPECT_TRUE(hud::test::SameJson(written, Parse(c.out))) << written.toStyledString();
    // Read again, the manipulation writes the same.
    auto again = hud::MakeManipulation(written, errors);
    ASSERT_TRUE(again);
    // Plain equality works here, because the same code wrote both sides.
    EXPECT_EQ(*again->JsonRepresentation(), written);
    EXPECT_EQ(errors.str(), L"");
  }
  // A transform of no type (made directly) keeps only the base keys and its clip.
  std::wstringstream errors;
  // Built directly, since MakeManipulation refuses an unknown type. The constructor only reports
  // it and goes on without a type, so minX is not written back.
  TransformManipulation_t none(Parse(R"({"type": "spin", "minX": 3, "wrapValue": true,
                                        "clipRect": {"x": 0, "y": 0, "width": 2, "height": 2}})"),
                               errors);
  EXPECT_EQ(errors.str(), L"Unknown transform type: 'spin'\n");
  EXPECT_EQ(none.TypeString(), L"");
  EXPECT_TRUE(hud::test::SameJson(*none.JsonRepresentation(),
                                  Parse(R"({"wrapValue": true, "clipRect": {"x": 0, "y": 0, "width": 2, "height": 2}})")));
}

TEST(HudManipulation, ReportsBadInputAndGoesOnWithDefaults) {
  struct Case_t {
    std::string json;
    bool made;
    std::wstring errors;
  };
  // Without a usable type nothing is made. Any other bad value costs a line and falls back to its
  // default. A number or an array as the whole text counts as having no type, even if the array
  // holds a valid object. The type 5 gives two lines, because it is refused as a text and then
  // looked up as an empty one. The last row has no line for invertXAxis, as any value can be read
  // as true or false.
  const Case_t cases[] = {
      {R"({"minAngle": 4})", false, L"Manipulations require the key \"type\"\n"},
      {R"(17)", false, L"Manipulations require the key \"type\"\n"},
      {R"([{"type": "dynamicRotate"}])", false, L"Manipulations require the key \"type\"\n"},
      {R"({"type": "wobble"})", false, L"Could not make manipulation of type \"wobble\"\n"},
      {R"({"type": 5})", false,
       L"Invalid value for key 'type', expected a string.\nCould not make manipulation of type \"\"\n"},
      {R"({"type": "dynamicRotate", "moveDirection": "MaxToMin"})", true,
       L"Invalid move direction specified: 'MaxToMin'\n"},
      {R"({"type": "dynamicRotate", "minAngle": "ten", "invertXAxis": [1], "clipRect": 3})", true,
       L"Invalid value for key 'minAngle', expected a number.\n"
       L"Invalid value for key 'x', expected an object with keys and values.\n"
       L"Invalid value for key 'y', expected an object with keys and values.\n"
       L"Invalid value for key 'width', expected an object with keys and values.\n"
       L"Invalid value for key 'height', expected an object with keys and values.\n"},
  };
  for (const Case_t& c : cases) {
    SCOPED_TRACE(c.json);
    std::wstringstream errors;
    std::unique_ptr<Manipulation_t> made;
    // Declared outside the macro, so the result can still be checked after the call.
    EXPECT_NO_THROW(made = hud::MakeManipulation(Parse(c.json), errors));
    EXPECT_EQ(static_cast<bool>(made), c.made);
    EXPECT_EQ(errors.str(), c.errors);
  }
  // A bad move direction behaves as minToMax.
  std::wstringstream errors;
  auto slide = hud::MakeManipulation(
      Parse(R"({"type": "dynamicTranslate", "minX": 0, "maxX": 100, "moveDirection": "upwards"})"), errors);
  // Checked by the getter and again by the movement: at the top of the range minToMax ends at 100,
  // where maxToMin would end at 0.
  EXPECT_EQ(slide->MoveDirection(), Manipulation_t::MoveDirection_t::minToMax);
  MatrixRenderer_t renderer;
  slide->Manipulate(renderer, nullptr, Rect_t(), Value(10, 0, 10), {});
  ExpectAt(renderer, Point_t(0, 0), Point_t(100, 0));
}

TEST(HudManipulation, MoveDirectionTextsAndKeys) {
  std::wstringstream errors;
  EXPECT_EQ(Manipulation_t::MoveDirectionFromString(L"maxToMin", errors), Manipulation_t::MoveDirection_t::maxToMin);
  EXPECT_EQ(Manipulation_t::MoveDirectionFromString(L"minToMax", errors), Manipulation_t::MoveDirection_t::minToMax);
  // An empty text means the default and is not reported; an unknown word gives the same direction
  // but leaves a line.
  EXPECT_EQ(Manipulation_t::MoveDirectionFromString(L"", errors), Manipulation_t::MoveDirection_t::minToMax);
  EXPECT_EQ(errors.str(), L"");
  EXPECT_EQ(Manipulation_t::StringFromMoveDirection(Manipulation_t::MoveDirection_t::maxToMin), L"maxToMin");
  // A number that matches no direction gives an empty text.
  EXPECT_EQ(Manipulation_t::StringFromMoveDirection(static_cast<Manipulation_t::MoveDirection_t>(7)), L"");

  TransformManipulation_t transform(Parse(R"({"type": "dynamicRotate"})"), errors);
  // The list does not depend on the type: this rotation also names maxRadius and minY, which it
  // neither uses nor writes.
  const Manipulation_t::Keys_t keys = transform.SupportedKeys();
  // The exact count catches a key that is added or lost but not named in the loop below.
  EXPECT_EQ(keys.size(), 17u);
  for (const char* key : {"moveDirection", "minValue", "maxValue", "wrapValue", "type", "clipRect", "invertYAxis",
                          "pivotPointX", "maxRadius", "minY"}) {
    EXPECT_EQ(keys.count(key), 1u) << key;
  }
  EXPECT_EQ(TransformManipulation_t::SupportedManipulationTypes(),
            (std::set<std::wstring>{L"dynamicTranslate", L"dynamicRotate"}));
}

}  // namespace hud_manipulation_tests
