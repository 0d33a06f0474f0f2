// The component base: reading and writing its JSON, colour styles and palette broadcasts,
// the drawing pipeline through a real renderer into a bitmap, hit testing, trimming, copy
// rules, interval markings and the component factory.
#include <gtest/gtest.h>

#include <json/reader.h>
#include <json/value.h>

#include <map>
#include <sstream>

#include "BASE_Utf.h"
#include "GRAPHICS_Factory.h"
#include "HUD_Component.h"
#include "HUD_ComponentFactory.h"
#include "HUD_ComponentJsonSamples.h"
#include "HUD_GraphComponent.h"
#include "HUD_GraphicsFactory.h"
#include "HUD_ImageHelpers.h"
#include "HUD_IntervalData.h"
#include "HUD_MovieTimeOpacityManipulation.h"
#include "HUD_TestComponents.h"
#include "HUD_TextComponent.h"
#include "HUD_TransformManipulation.h"

namespace hud_component_tests {

using base::graphics::Color_t;
using base::graphics::Point_t;
using base::graphics::Rect_t;
using hud::Component_t;
using hud::test::BoxComponent_t;
using Style_t = Component_t::ColorStyle_t;

// Parses a JSON literal of a test. A syntax error is recorded with the text itself but does not
// stop the test, which goes on with whatever the reader left in the value.
Json::Value Parse(const std::string& text) {
  Json::Value value;
  Json::Reader reader;
  EXPECT_TRUE(reader.parse(text, value)) << text;
  return value;
}

// Builds a box from JSON and hands back what its constructor reported. The string is assigned, not
// appended to, so after several reads with one string it holds the lines of the last read alone.
std::unique_ptr<BoxComponent_t> Read(const std::string& text, std::wstring& errors) {
  std::wstringstream stream;
  auto box = std::make_unique<BoxComponent_t>(Parse(text), stream);
  errors = stream.str();
  return box;
}

// The packed colour as an unsigned number, so that it compares with literals without sign trouble.
// Alpha sits in the top byte, then red, green and blue: opaque red is 0xFFFF0000.
uint32_t Argb(const Color_t& c) { return static_cast<uint32_t>(c.ARGB()); }

// Tests that draw need a graphics factory, so this fixture installs a new one before each test
// body and takes it away afterwards. Tests declared with plain TEST run without one; a test that
// starts to draw has to move to TEST_F.
class HudComponent : public testing::Test {
 protected:
  void SetUp() override { hud::InitializeGraphicsFactory(std::make_shared<graphics::Factory_t>()); }
  void TearDown() override { hud::DestroyGraphicsFactory(); }

  // The component drawn into a fresh transparent bitmap, read back pixel by pixel.
  struct Drawn_t {
    // Declared before the pixel lock on purpose: members are destroyed in reverse order, so the
    // lock goes first, while the bitmap it was taken from still exists.
    std::unique_ptr<graphics::BitmapIntf_t> bitmap;
    std::unique_ptr<graphics::BitmapPixelLockIntf_t> pixels;
    // Gives the colour as the bitmap stores it, so a place nothing was drawn on reads as 0.
    uint32_t At(int x, int y) const { return Argb(pixels->ColorAt(x, y)); }
  };
  // Draws with the component's own frame as the target, so the bitmap has to be large enough for
  // that frame and for whatever its manipulations do to it.
  Drawn_t DrawInto(const Component_t& component, int w = 60, int h = 60) {
    Drawn_t drawn;
    drawn.bitmap = hud::GraphicsFactory().CreateBitmap(w, h);
    {
      // The inner block ends the render lock before the pixel lock below is taken, so the pixels
      // are read after drawing has finished.
      auto render = drawn.bitmap->RenderLock();
      component.Draw(render->Renderer(), component.Frame());
    }
    drawn.pixels = drawn.bitmap->PixelLock();
    return drawn;
  }
};

// The two reported lines belong to entries that could not be made into manipulations. They are
// left out, and reading goes on with the rest.
TEST(HudComponentJson, ReadsEveryKeyAndWritesItBack) {
  std::wstring errors;
  auto box = Read(hud::test::ComponentJsonSamples().front().second, errors);
  EXPECT_EQ(errors,
            L"Could not make manipulation of type \"nope\"\nManipulations require the key \"type\"\n");
  EXPECT_TRUE(box->Frame().Equals(Rect_t(10, 20, 30, 40)));
  EXPECT_EQ(Argb(box->Color()), Argb(Color_t(1, 2, 3, 4)));
  EXPECT_EQ(box->ValueDataType(), hud::ValueDataType_t::speed);
  EXPECT_EQ(box->ColorStyle(), Style_t::accent2);
  EXPECT_EQ(box->ColorStyleString(), L"accent2");
  // Asserted rather than expected, since front() on an empty list below would be undefined.
  ASSERT_EQ(box->Manipulations().size(), 2u);  // the single one first, then the list
  EXPECT_EQ(static_cast<hud::TransformManipulation_t&>(*box->Manipulations().front()).TypeString(), L"dynamicRotate");
  EXPECT_TRUE(box->HideWhenUnknown());
  EXPECT_EQ(box->Transparency(), 0.25);

  // The expected text has a "manipulations" list and no "manipulation" key: the single form is
  // accepted on input, but writing puts its entry first in the list.
  const Json::Value written = *box->JsonRepresentation();
  EXPECT_TRUE(hud::test::SameJson(written, Parse(R"({
      "frame": {"x": 10.0, "y": 20.0, "width": 30.0, "height": 40.0},
      "auxiliaryType": "speed",
      "colorStyle": "accent2",
      "manipulations": [
          {"type": "dynamicRotate", "minAngle": 0, "maxAngle": 90, "pivotPointX": 0, "pivotPointY": 0},
          {"type": "dynamicTranslate", "minX": 0, "maxX": 5, "minY": 0, "maxY": 0}],
      "hideWhenUnknown": true,
      "transparency": 0.25})")))
      << written.toStyledString();
  // Read back, the component writes the same again.
  std::wstringstream again;
  // Plain == is strict about number types in JsonCpp, where an integer 0 differs from a real 0.0.
  // It fits here because both sides were written by the component, not typed by hand as the
  // literal above was.
  EXPECT_EQ(*BoxComponent_t(written, again).JsonRepresentation(), written);
  EXPECT_EQ(again.str(), L"");
}

// The lines of the first read are not compared, as samples may hold bad input. What counts is that
// the written form reads without a line and writes the same content again.
TEST(HudComponentJson, EverySampleWritesWhatItReadsBack) {
  for (const auto& [name, text] : hud::test::ComponentJsonSamples()) {
    SCOPED_TRACE(name);
    std::wstring errors;
    // The JSON is copied into a value of its own because the box that Read returns is destroyed at
    // the end of this statement.
    const Json::Value written = *Read(text, errors)->JsonRepresentation();
    std::wstringstream again;
    const BoxComponent_t reread(written, again);
    EXPECT_EQ(again.str(), L"");
    EXPECT_TRUE(hud::test::SameJson(*reread.JsonRepresentation(), written)) << written.toStyledString();
  }
}

// Bad values are reported and leave the default in place; they do not stop the component from
// being made. Null and the empty string count as not given and produce no line, while style names
// are matched with their case, so "Accent" is refused.
TEST(HudComponentJson, DefaultsAndTheLinesOfBadInput) {
  struct Case_t {
    std::string json;
    std::wstring errors;
    Style_t style;
    hud::ValueDataType_t type;
    size_t manipulations;
  };
  using T = hud::ValueDataType_t;
  // Two rows hold more than one point. An array under "manipulation" is refused, yet the
  // "manipulations" list beside it is still read, hence a count of 1. A frame that is a number
  // gives one line for each of its four keys, while the text given for "hideWhenUnknown" adds
  // none.
  const Case_t cases[] = {
      {R"({})", L"", Style_t::none, T::generic, 0},
      {R"({"auxiliaryType": null, "colorStyle": ""})", L"", Style_t::none, T::generic, 0},
      {R"({"colorStyle": "Accent"})", L"Invalid color style specified: 'Accent'\n", Style_t::none, T::generic, 0},
      {R"({"colorStyle": "custom"})", L"", Style_t::custom, T::generic, 0},
      {R"({"colorStyle": 4})", L"Invalid value for key 'colorStyle', expected a string.\n", Style_t::none,
       T::generic, 0},
      {R"({"auxiliaryType": "warp"})", L"Invalid data type specified: 'warp'\n", Style_t::none, T::generic, 0},
      {R"({"manipulations": {}})", L"\"manipulations\" key requires an array value\n", Style_t::none, T::generic,
       0},
      {R"({"manipulations": []})", L"", Style_t::none, T::generic, 0},
      {R"({"manipulation": [{"type": "dynamicRotate"}], "manipulations": [{"type": "dynamicRotate"}]})",
       L"\"manipulation\" key requires an object", Style_t::none, T::generic, 1},
      {R"({"frame": 7, "hideWhenUnknown": "yes"})",
       L"Invalid value for key 'x', expected an object with keys and values.\n"
       L"Invalid value for key 'y', expected an object with keys and values.\n"
       L"Invalid value for key 'width', expected an object with keys and values.\n"
       L"Invalid value for key 'height', expected an object with keys and values.\n",
       Style_t::none, T::generic, 0},
  };
  for (const Case_t& c : cases) {
    SCOPED_TRACE(c.json);
    std::wstring errors;
    std::unique_ptr<BoxComponent_t> box;
    // Asserted, because after a throw the box would still be null and the checks below would
    // dereference it.
    ASSERT_NO_THROW(box = Read(c.json, errors));
    EXPECT_EQ(errors, c.errors);
    EXPECT_EQ(box->ColorStyle(), c.style);
    EXPECT_EQ(box->ValueDataType(), c.type);
    EXPECT_EQ(box->Manipulations().size(), c.manipulations);
  }
  // An empty manipulation list is not written back; a component made from a rectangle
  // shows no kind and writes only its frame.
  std::wstring errors;
  EXPECT_FALSE(Read(R"({"manipulations": []})", errors)->JsonRepresentation()->isMember("manipulations"));
  // The two ways of making a component differ in their default kind: from a rectangle it is none,
  // while the empty JSON object above gave generic.
  BoxComponent_t made(Rect_t(1, 2, 3, 4));
  EXPECT_EQ(made.ValueDataType(), hud::ValueDataType_t::none);
  // Comparing the whole list of names also proves that no default, such as the kind or the
  // transparency, is written.
  EXPECT_EQ(made.JsonRepresentation()->getMemberNames(), std::vector<std::string>{"frame"});
  // Input that is no object at all is only reported.
  std::wstringstream stream;
  EXPECT_NO_THROW(BoxComponent_t(Parse("[1, 2]"), stream));
  EXPECT_NE(stream.str(), L"");
}

// Follows a colour through its two sources, the component's own JSON and the palette setters, and
// shows which of them wins for a given style.
TEST(HudComponentJson, ColoursAndStyles) {
  std::wstring errors;
  // A colour object as the style: custom, written back as the same object.
  auto custom = Read(R"({"colorStyle": {"r": 10, "g": 20, "b": 30, "a": 40}})", errors);
  EXPECT_EQ(custom->ColorStyle(), Style_t::custom);
  EXPECT_EQ(Argb(custom->Color()), Argb(Color_t(10, 20, 30, 40)));
  EXPECT_TRUE(hud::test::SameJson((*custom->JsonRepresentation())["colorStyle"],
                                  Parse(R"({"r": 10, "g": 20, "b": 30, "a": 40})")));
  // A custom style made from a colour object has no name to show; the object takes the place of
  // the name in the JSON.
  EXPECT_EQ(custom->ColorStyleString(), L"");
  // Style none with its own colour writes neither key.
  auto plain = Read(R"({"color": {"r": 200, "g": 0, "b": 0, "a": 255}})", errors);
  EXPECT_EQ(Argb(plain->Color()), Argb(Color_t(200, 0, 0, 255)));
  EXPECT_EQ(plain->JsonRepresentation()->getMemberNames(), std::vector<std::string>{"frame"});
  EXPECT_EQ(errors, L"");

  // Palette broadcasts reach only the matching style, and every component redraws.
  auto accent = Read(R"({"colorStyle": "accent", "color": {"r": 1, "g": 1, "b": 1, "a": 255}})", errors);
  const Color_t red(255, 0, 0, 255), blue(0, 0, 255, 255);
  // Cleared first, so that the flag found set below must come from the broadcast, even though that
  // broadcast leaves this component's colour alone.
  accent->NeedsDisplay(false);
  accent->BackgroundColor(red);
  EXPECT_EQ(Argb(accent->Color()), Argb(Color_t(1, 1, 1, 255)));
  EXPECT_TRUE(accent->NeedsDisplay());
  // The matching setter replaces the colour read from JSON. The three setters after it belong to
  // other styles, so the red they carry must not show and blue stays.
  accent->AccentColor(blue);
  EXPECT_EQ(Argb(accent->Color()), Argb(blue));
  accent->Accent2Color(red);
  accent->AutoForegroundColor(red);
  accent->CustomColor(red);
  EXPECT_EQ(Argb(accent->Color()), Argb(blue));
  custom->CustomColor(red);
  EXPECT_EQ(Argb(custom->Color()), Argb(red));
  // Choosing no style goes back to the default colour.
  accent->ColorStyle(Style_t::none);
  // The colour 1, 1, 1 from the JSON does not come back: the palette's blue is replaced by the
  // default, not by an earlier colour.
  EXPECT_EQ(Argb(accent->Color()), Argb(hud::gcDefaultColor));
  accent->ColorStyle(Style_t::autoForeground);
  EXPECT_EQ((*accent->JsonRepresentation())["colorStyle"].asString(), "autoForeground");

  // Localised names from the "hud" table, found again by their text.
  const Component_t::ColorStyleMap_t& names = Component_t::ColorStyleToLocalizedStringMap();
  // Asserted so that the loop below cannot pass by running over an empty map.
  ASSERT_EQ(names.size(), 6u);
  EXPECT_EQ(names.at(Style_t::accent2), L"Accent 2");
  for (const auto& [style, name] : names) EXPECT_EQ(Component_t::ColorStyleFromLocalizedString(name), style);
  // The lookup respects case, and a text it does not find gives none instead of an error.
  EXPECT_EQ(Component_t::ColorStyleFromLocalizedString(L"accent 2"), Style_t::none);
}

// A component receives the whole map and takes from it the entry of its own kind. The update
// counter of the test box shows which calls tell the component that its data changed.
TEST(HudComponentJson, ValuesOfTheComponentsKind) {
  std::wstring errors;
  auto generic = Read(R"({})", errors);
  auto speed = Read(R"({"auxiliaryType": "speed"})", errors);
  hud::ValueDataMap_t values;
  values[hud::ValueDataType_t::generic].Value(1);
  values[hud::ValueDataType_t::speed].Value(2);
  for (auto* box : {generic.get(), speed.get()}) {
    EXPECT_FALSE(box->ValueData().value);  // nothing before a map arrives
    // Cleared so that the check after the map arrives sees a flag set by that call.
    box->NeedsDisplay(false);
    box->ValueDataMap(values);
    EXPECT_EQ(box->updates, 1);
    EXPECT_TRUE(box->NeedsDisplay());
  }
  EXPECT_EQ(generic->ValueData().value.value(), 1);
  EXPECT_EQ(speed->ValueData().value.value(), 2);
  // The map holds no entry for power, so the value becomes empty instead of keeping the speed of
  // 2. The change of kind counts as an update of its own, raising the counter from 1 to 2.
  speed->ValueDataType(hud::ValueDataType_t::power);
  EXPECT_FALSE(speed->ValueData().value);
  EXPECT_EQ(speed->updates, 2);
  hud::IntervalData_t markings;
  markings.numberOfMarkings = 3;
  // Interval data notifies the component in the same way as a new value does, which brings the
  // counter to 3.
  speed->IntervalData(markings);
  EXPECT_EQ(speed->updates, 3);
  EXPECT_EQ(speed->IntervalData().numberOfMarkings, 3u);
}

// Pivot points are stored in the same coordinates as the frame, so moving the frame must carry
// them along or the component would turn about its old place.
TEST_F(HudComponent, FrameMovesTheManipulations) {
  std::wstring errors;
  auto box = Read(R"({"frame": {"x": 10, "y": 10, "width": 5, "height": 5},
      "manipulations": [{"type": "dynamicRotate", "pivotPointX": 12, "pivotPointY": 12}]})",
                  errors);
  box->NeedsDisplay(false);
  // The origin moves by (10, 5), which takes the pivot from (12, 12) to (22, 17). The size grows
  // from 5 to 8 as well, and that does not scale the pivot.
  box->Frame(Rect_t(20, 15, 8, 8));
  EXPECT_TRUE(box->NeedsDisplay());
  const auto& rotate = static_cast<const hud::TransformManipulation_t&>(*box->Manipulations().front());
  EXPECT_EQ(rotate.PivotPoint().x, 22);
  EXPECT_EQ(rotate.PivotPoint().y, 17);
}

TEST_F(HudComponent, DrawsThroughTheManipulations) {
  std::wstring errors;
  // A 20 x 4 bar at (20, 28) turned by its value about its own centre (30, 30): at the
  // maximum it stands upright.
  auto bar = Read(R"({"frame": {"x": 20, "y": 28, "width": 20, "height": 4},
      "color": {"r": 255, "g": 0, "b": 0, "a": 255},
      "manipulations": [{"type": "dynamicRotate", "minAngle": 0, "maxAngle": 90,
                         "pivotPointX": 30, "pivotPointY": 30}]})",
                  errors);
  ASSERT_EQ(errors, L"");
  const uint32_t red = 0xFFFF0000u;
  hud::ValueDataMap_t values;
  values[hud::ValueDataType_t::generic] = hud::ValueData_t();
  values[hud::ValueDataType_t::generic].Value(0);
  // The angle follows the value's share of its range: with a maximum of 10, the value 0 gives 0
  // degrees and 10 gives the full 90.
  values[hud::ValueDataType_t::generic].maximum = 10;
  bar->ValueDataMap(values);
  {
    // Lying flat, the bar covers x from 20 to 40 and y from 28 to 32, so (22, 30) is inside and
    // (30, 22) is above it.
    const Drawn_t flat = DrawInto(*bar);
    EXPECT_EQ(flat.At(22, 30), red);
    EXPECT_EQ(flat.At(30, 22), 0u);
  }
  values[hud::ValueDataType_t::generic].Value(10);
  bar->ValueDataMap(values);
  {
    // Upright about (30, 30), it covers x from 28 to 32 and y from 20 to 40. The point (33, 30) is
    // just past its side, which shows that the width turned with it.
    const Drawn_t upright = DrawInto(*bar);
    EXPECT_EQ(upright.At(22, 30), 0u);
    EXPECT_EQ(upright.At(30, 22), red);
    EXPECT_EQ(upright.At(30, 38), red);
    EXPECT_EQ(upright.At(33, 30), 0u);
  }
  // Interval markings replace the value's range: 10 of 0 ... 20 is half way, 45 degrees.
  hud::IntervalData_t markings;
  markings.numberOfMarkings = 5;
  markings.firstMarking = 0;
  markings.lastMarking = 20;
  bar->IntervalData(markings);
  {
    // The bar now runs from upper left to lower right. (25, 25) and (35, 35) lie on its axis about
    // 7 from the centre, within the half length of 10, while (22, 30) is nearly 6 off the axis,
    // beyond the half thickness of 2.
    const Drawn_t diagonal = DrawInto(*bar);
    EXPECT_EQ(diagonal.At(25, 25), red);
    EXPECT_EQ(diagonal.At(35, 35), red);
    EXPECT_EQ(diagonal.At(22, 30), 0u);
  }
  // The drawing leaves the renderer as it found it (the kind's smart state).
  hud::test::MatrixRenderer_t renderer;
  bar->Draw(renderer, bar->Frame());
}

TEST_F(HudComponent, FadesAndHidesWithTheMovieTime) {
  BoxComponent_t box(Rect_t(5, 5, 10, 10), true);
  box.Color(Color_t(0, 0, 255, 255));
  // The cases show how {10, 5, 1} is read. Half opacity at 9.5 means that the fade of length 1
  // comes before 10 and is complete there; 12 lies inside the span, and 20 is past its end.
  box.Manipulations({std::make_shared<hud::MovieTimeOpacityManipulation_t>(
      hud::MovieTimeOpacityManipulation_t::DisplayTimes_t{{10, 5, 1}})});
  // Half of 255 is stored as 127, or 0x7F. Since the colour is premultiplied, blue drops to the
  // same 0x7F as alpha.
  const std::pair<double, uint32_t> cases[] = {
      {9.5, 0x7F00007Fu},  // half opacity, premultiplied as stored
      {12, 0xFF0000FFu},
      {20, 0u},
  };
  for (const auto& [t, pixel] : cases) {
    SCOPED_TRACE(t);
    // The map carries a movie time and no entry for another kind, so the fade does not depend on
    // the component having a value of its own.
    hud::ValueDataMap_t values;
    values[hud::ValueDataType_t::movieTime].Value(t);
    box.ValueDataMap(values);
    const Drawn_t drawn = DrawInto(box, 20, 20);
    EXPECT_EQ(drawn.At(10, 10), pixel);
    // This point lies outside the box and must stay clear at each of the times.
    EXPECT_EQ(drawn.At(2, 2), 0u);
  }
}

// A manipulation that works on finished pixels needs the component drawn into a bitmap first. The
// box covers the pixels 10 to 14 both ways, so (14, 14) is its last one and (15, 15) is already
// outside.
TEST_F(HudComponent, DrawsThroughABitmapWhenAManipulationAsks) {
  BoxComponent_t box(Rect_t(10, 10, 5, 5));
  box.Color(Color_t(0, 255, 0, 255));
  box.Manipulations({std::make_shared<hud::test::CornerCutManipulation_t>()});
  {
    const Drawn_t drawn = DrawInto(box, 20, 20);
    EXPECT_EQ(drawn.At(10, 10), 0u);  // the pixel the manipulation cleared
    EXPECT_EQ(drawn.At(11, 10), 0xFF00FF00u);
    EXPECT_EQ(drawn.At(14, 14), 0xFF00FF00u);
    EXPECT_EQ(drawn.At(15, 15), 0u);
  }
  // Nothing is drawn for a rectangle without area, nor for one larger than any bitmap (a
  // damaged gauge file's frame), and the drawing of the frame goes on.
  auto bitmap = hud::GraphicsFactory().CreateBitmap(20, 20);
  {
    auto render = bitmap->RenderLock();
    // The rectangle is passed in directly, so the box keeps its valid frame. The three calls try
    // no width, a negative height and a width of 40000.
    box.ManipulateAndRender(render->Renderer(), Rect_t(10, 10, 0, 5));
    box.ManipulateAndRender(render->Renderer(), Rect_t(10, 10, 5, -5));
    EXPECT_NO_THROW(box.ManipulateAndRender(render->Renderer(), Rect_t(10, 10, 40000, 5)));
  }
  // One check covers the three calls: a trimmed width of 0 means that no visible pixel was found
  // in the bitmap.
  EXPECT_EQ(hud::TrimmedImageFrame(*bitmap->PixelLock()).width, 0);
}

// Hit testing and trimming both go by what the component draws, not by its frame alone, so colour
// and alpha matter to them.
TEST_F(HudComponent, HitTestTrimAndSelection) {
  BoxComponent_t box(Rect_t(3, 7, 2, 2));
  box.Color(Color_t(0, 0, 0, 255));
  EXPECT_TRUE(box.HitTest(Point_t(3, 7)));
  EXPECT_TRUE(box.HitTest(Point_t(4.5, 8.5)));
  // The right edge does not belong to the box: from x = 3 with a width of 2 it covers x from 3 up
  // to, but not including, 5.
  EXPECT_FALSE(box.HitTest(Point_t(5, 7)));
  EXPECT_FALSE(box.HitTest(Point_t(2, 8)));
  box.Color(Color_t(0, 0, 0, 0));  // drawn, but fully transparent
  EXPECT_FALSE(box.HitTest(Point_t(3, 7)));
  // Visible again, since trimming a fully transparent box would find nothing to trim to.
  box.Color(Color_t(9, 9, 9, 255));

  box.NeedsDisplay(false);
  // Within the 20 x 20 area offered, the visible pixels are the box itself. The call also leaves
  // the component marked for redraw, which is why the flag was cleared before it.
  EXPECT_TRUE(box.TrimmedFrame(Rect_t(0, 0, 20, 20)).Equals(Rect_t(3, 7, 2, 2)));
  EXPECT_TRUE(box.NeedsDisplay());
  // An area without width cannot be drawn and trimmed, so the answer falls back to the component's
  // own frame.
  EXPECT_TRUE(box.TrimmedFrame(Rect_t(0, 0, 0, 20)).Equals(box.Frame()));

  // The selection outline is drawn around the selection frame, after the manipulations.
  BoxComponent_t moved(Rect_t(20, 20, 10, 10));
  std::wstringstream errors;
  // With minX equal to maxX, the shift is 10 whatever the value is, so no value map is needed.
  moved.Manipulations(
      {std::make_shared<hud::TransformManipulation_t>(Parse(R"({"type": "dynamicTranslate", "minX": 10, "maxX": 10})"),
                                                      errors)});
  auto bitmap = hud::GraphicsFactory().CreateBitmap(60, 60);
  {
    auto render = bitmap->RenderLock();
    moved.DrawSelectionRect(render->Renderer(), Rect_t(0, 0, 60, 60), 1.0);
  }
  const Rect_t outline = hud::TrimmedImageFrame(*bitmap->PixelLock());
  // The box lands at x from 30 to 40. An outline around it is wider than 10, starts somewhat left
  // of 30 and, with no vertical shift, above 20. Bounds are used so that the line width of the
  // outline may change.
  EXPECT_GT(outline.width, 10);
  EXPECT_GT(outline.x, 20);  // moved right by the manipulation
  EXPECT_LT(outline.x, 30);
  EXPECT_LT(outline.y, 20);
}

// A copy has to carry the state over and yet share nothing that can be changed through either
// side. The three manipulations each hold coordinates of a different sort: a pivot, a clip
// rectangle and a horizontal range.
TEST(HudComponentCopy, CopiesFieldsAndManipulations) {
  std::wstring errors;
  auto source = Read(R"({"frame": {"x": 1, "y": 2, "width": 3, "height": 4}, "auxiliaryType": "power",
      "colorStyle": "accent", "color": {"r": 5, "g": 6, "b": 7, "a": 8}, "hideWhenUnknown": true,
      "manipulations": [{"type": "dynamicRotate", "pivotPointX": 2, "pivotPointY": 3, "maxAngle": 90},
          {"type": "dynamicTranslate", "minX": 1, "maxX": 5, "clipRect": {"x": 1, "y": 2, "width": 3, "height": 4}},
          {"type": "dynamicWidthClip", "minX": 1, "maxX": 4}]})",
                       errors);
  hud::ValueDataMap_t values;
  // Set before cloning, because the copy is expected to bring the value along with the fields that
  // appear in the JSON.
  values[hud::ValueDataType_t::power].Value(250);
  source->ValueDataMap(values);
  source->Parent(reinterpret_cast<hud::GroupComponent_t*>(source.get()));

  std::unique_ptr<hud::View_t> view = source->Clone();
  // The cast proves that cloning kept the real type. The pointer is borrowed; the view above still
  // owns the copy.
  auto* copy = dynamic_cast<BoxComponent_t*>(view.get());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(*copy->JsonRepresentation(), *source->JsonRepresentation());
  EXPECT_EQ(copy->ValueData().value.value(), 250);
  EXPECT_EQ(Argb(copy->Color()), Argb(source->Color()));
  EXPECT_EQ(copy->Parent(), nullptr);  // adopted by no group yet
  EXPECT_TRUE(copy->NeedsDisplay());
  ASSERT_EQ(copy->Manipulations().size(), 3u);
  // Equal content but separate objects. With shared manipulations, moving one frame would shift
  // the pivots of both components.
  EXPECT_NE(copy->Manipulations().front(), source->Manipulations().front());

  // Pivot, ranges and clips move with the frame of the copy that moves, and only with it.
  const Json::Value before = *source->JsonRepresentation();
  // The frame moves by (10, 20) and keeps its size: the pivot goes from x 2 to 12, the clip
  // rectangle from y 2 to 22 and the end of the width range from 4 to 14.
  copy->Frame(Rect_t(11, 22, 3, 4));
  EXPECT_EQ(*source->JsonRepresentation(), before);
  const Json::Value moved = *copy->JsonRepresentation();
  EXPECT_EQ(moved["manipulations"][0]["pivotPointX"].asDouble(), 12);
  EXPECT_EQ(moved["manipulations"][1]["clipRect"]["y"].asDouble(), 22);
  EXPECT_EQ(moved["manipulations"][2]["maxX"].asDouble(), 14);
  // The same check the other way round: moving the source must leave the copy's JSON as it was.
  source->Frame(Rect_t(0, 0, 3, 4));
  EXPECT_EQ(*copy->JsonRepresentation(), moved);

  // Setting a list shares its manipulations; the copy's own list stays apart.
  auto shared = std::make_shared<hud::MovieTimeOpacityManipulation_t>(
      hud::MovieTimeOpacityManipulation_t::DisplayTimes_t{{0, 1, 0}});
  source->Manipulations({shared});
  EXPECT_EQ(source->Manipulations().front(), shared);
  EXPECT_NE(copy->Manipulations().front(), shared);
  // The copy's values are its own.
  values[hud::ValueDataType_t::power].Value(1);
  source->ValueDataMap(values);
  EXPECT_EQ(copy->ValueData().value.value(), 250);
  int calls = 0;
  // A component without children visits itself once. A second visit, or a visit to another object,
  // would make the callback answer false.
  EXPECT_TRUE(copy->ExecuteOnAllComponents([&](Component_t& c) { return ++calls == 1 && &c == copy; }));
}

// The raw step is the range divided by the number of markings, raised to a round number. The first
// marking is the minimum rounded down to a multiple of that step, and the last lies (markings - 1)
// steps further. If it falls short of the maximum, the next round step is tried.
TEST(HudIntervalData, ChoosesARoundStepThatReachesTheMaximum) {
  struct Case_t {
    uint32_t markings;
    double minimum, maximum;
    base::containers::optional<double> smallest;
    double interval, first, last;
  };
  // The fifth row in full: -7 to 13 is a range of 20, and 20 / 4 gives 5. Rounding -7 down gives
  // -10, and three steps of 5 end at 5, short of 13. With a step of 10 the first stays at -10 and
  // the last is 20, which reaches it.
  const Case_t cases[] = {
      {5, 0, 95, {}, 25, 0, 100},      // 19 -> 20 stops at 80, 25 reaches 100
      {5, 10, 5, {}, -5, 10, 5},       // reversed range: the ends
      {0, 3, 7, {}, 4, 3, 7},
      {1, 3, 7, {}, 4, 3, 7},          // one marking: the ends, with a warning
      {4, -7, 13, {}, 10, -10, 20},    // raw 5 reaches only 5 from -10; 10 reaches 20
      {3, 0, 1, 2.0, 2, 0, 4},         // the smallest interval wins over the raw 0.33
      {2, 0, 1e9, {}, 7, 1, 2},        // raw above 10000: the previous values stay
      {2, 0, 20000, {}, 10000, 0, 10000},  // no step reaches: the last one tried stays
  };
  for (const Case_t& c : cases) {
    SCOPED_TRACE(c.maximum);
    hud::IntervalData_t data;
    data.numberOfMarkings = c.markings;
    // These starting values match no computed result in the table, so finding them afterwards
    // shows that SetInterval left the fields alone.
    data.interval = 7;
    data.firstMarking = 1;
    data.lastMarking = 2;
    data.SetInterval(c.minimum, c.maximum, c.smallest);
    EXPECT_EQ(data.interval, c.interval);
    EXPECT_EQ(data.firstMarking, c.first);
    EXPECT_EQ(data.lastMarking, c.last);
  }
}

// A kind the factory does not know gives a null result and a line naming it, not an exception. The
// name is matched with its case, and a missing type is reported as an empty one.
TEST(HudComponentFactory, RefusesUnknownKinds) {
  struct Case_t {
    std::string json;
    std::wstring errors;
  };
  // "intervals" is refused as a type in JSON, although the overload that takes just a kind name
  // does make it. Input that is no object gives two lines, one for the failed lookup and one for
  // the empty type that results.
  const Case_t cases[] = {
      {R"({"frame": {}})", L"Invalid widget type specified: ''\n"},
      {R"({"type": "intervals"})", L"Invalid widget type specified: 'intervals'\n"},
      {R"({"type": "Text"})", L"Invalid widget type specified: 'Text'\n"},
      {R"("text")", L"Invalid value for key 'type', expected an object with keys and values.\n"
                    L"Invalid widget type specified: ''\n"},
  };
  for (const Case_t& c : cases) {
    std::wstringstream errors;
    EXPECT_EQ(hud::MakeComponent(Parse(c.json), L"/tmp", errors), nullptr) << c.json;
    EXPECT_EQ(errors.str(), c.errors);
  }
  // Asking by name alone has no stream to report to, so null is the one sign of a refusal.
  EXPECT_EQ(hud::MakeComponent(hud::gcComponentTypeGroup), nullptr);
  EXPECT_EQ(hud::MakeComponent(L"dial"), nullptr);
}

// An unknown key is reported but does not cost the component: it is still made from the keys it
// does know.
TEST(HudComponentFactory, MakesTheKindsAndReportsKeysTheyDoNotKnow) {
  using Kind_t = hud::TextComponent_t::AutoTextType_t;
  {
    auto text = hud::MakeComponent(hud::gcComponentTypeText);
    auto* made = dynamic_cast<hud::TextComponent_t*>(text.get());
    ASSERT_NE(made, nullptr);
    EXPECT_FALSE(made->AutoTextType());
    EXPECT_TRUE(made->Frame().Equals(Rect_t()));
  }
  {
    // Intervals are no class of their own. They are text components whose automatic text is set to
    // the interval marking, and that field is what tells them from plain text.
    auto intervals = hud::MakeComponent(hud::gcComponentTypeIntervals);
    auto* made = dynamic_cast<hud::TextComponent_t*>(intervals.get());
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->AutoTextType().value(), Kind_t::intervalMarking);
  }
  // The temporary owner lives until the end of the full expression, so the cast pointer is still
  // valid when it is compared.
  EXPECT_NE(dynamic_cast<hud::GraphComponent_t*>(hud::MakeComponent(hud::gcComponentTypeGraphLine).get()), nullptr);

  struct Case_t {
    std::string json;
    std::wstring kind;
    std::wstring errors;
  };
  // The order of the lines is that of JsonCpp's sorted member names, not that of the text, and
  // capitals sort before small letters: 'Color', 'fontsize', 'lineWidth'. In the last row the
  // marker inside the graph is checked first, so its line precedes the graph's own.
  const Case_t cases[] = {
      {R"({"type": "text", "fontSize": 9, "textValue": "a"})", L"text", L""},
      // Keys of another kind are foreign too; names are reported in order.
      {R"({"type": "text", "lineWidth": 2, "frame": {}, "Color": {}, "fontsize": 9})", L"text",
       L"Unknown text key: 'Color'\nUnknown text key: 'fontsize'\nUnknown text key: 'lineWidth'\n"},
      {R"({"type": "graphLine", "lineWidth": 2, "xAxisMarkerComponent": {"type": "text", "bogus": 1},
           "fontSize": 3})",
       L"graphLine", L"Unknown text key: 'bogus'\nUnknown graphLine key: 'fontSize'\n"},
  };
  for (const Case_t& c : cases) {
    SCOPED_TRACE(c.json);
    std::wstringstream errors;
    const std::unique_ptr<Component_t> made = hud::MakeComponent(Parse(c.json), L"/tmp", errors);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(base::string::FromUtf8((*made->JsonRepresentation())["type"].asString()), c.kind);
    EXPECT_EQ(errors.str(), c.errors);
  }
}

TEST(HudComponentFactory, SamplesOfTheKindsWriteWhatTheyReadBack) {
  // Expected lines by sample name, in the order the keys are read, with the unknown keys last. A
  // change in the reading order of a component changes these texts.
  const std::map<std::string, std::wstring> lines = {
      {"damaged_text.cwg",
       L"Invalid value for key 'r', expected an object with keys and values.\n"
       L"Invalid value for key 'g', expected an object with keys and values.\n"
       L"Invalid value for key 'b', expected an object with keys and values.\n"
       L"Invalid value for key 'a', expected an object with keys and values.\n"
       L"Unknown auto text type 'Value'\n"
       L"Invalid value for key 'fontFamily', expected a string.\n"
       L"Invalid value for key 'fontSize', expected a number.\n"
       L"Invalid value for key 'textValue', expected a string.\n"
       L"Invalid value for key 'valuePrecision', expected a number.\n"
       L"Invalid value for key 'horizontalAlign', expected a string.\n"
       L"Invalid vertical text alignment option 'middle'\n"
       L"Invalid value for key 'x', expected an object with keys and values.\n"
       L"Invalid value for key 'y', expected an object with keys and values.\n"
       L"Unknown text key: 'fontsize'\n"},
      {"damaged_graph.cwg",
       L"Invalid value for key 'lineWidth', expected a number.\n"
       L"Invalid value for key 'r', expected an object with keys and values.\n"
       L"Invalid value for key 'g', expected an object with keys and values.\n"
       L"Invalid value for key 'b', expected an object with keys and values.\n"
       L"Invalid value for key 'a', expected an object with keys and values.\n"
       L"Unknown color key: 'x'\n"
       L"Invalid value for key 'r', expected a number.\n"
       L"Invalid value for key 'type', expected an object with keys and values.\n"  // the marker 3
       L"Invalid widget type specified: ''\n"
       L"Invalid widget type specified: 'dial'\n"
       L"Invalid widget type specified: ''\n"  // the null marker
       L"Unknown graphLine key: 'markers'\n"},
  };
  int made = 0;
  for (const auto& [name, text] : hud::test::ComponentJsonSamples()) {
    SCOPED_TRACE(name);
    std::wstringstream errors;
    const std::unique_ptr<Component_t> component = hud::MakeComponent(Parse(text), L"/tmp", errors);
    // Samples that the factory makes no component from are passed over here; the count at the end
    // keeps this from hiding a kind that is no longer made.
    if (!component) continue;
    ++made;
    const auto expected = lines.find(name);
    if (expected != lines.end()) {
      EXPECT_EQ(errors.str(), expected->second);
    }
    // Written once, even a damaged sample is repaired: bad values were replaced by defaults and
    // unknown keys dropped, so the second read must report nothing and write exactly the same.
    const Json::Value written = *component->JsonRepresentation();
    std::wstringstream again;
    const std::unique_ptr<Component_t> reread = hud::MakeComponent(written, L"/tmp", again);
    ASSERT_NE(reread, nullptr);
    EXPECT_EQ(again.str(), L"");
    EXPECT_EQ(*reread->JsonRepresentation(), written) << written.toStyledString();
  }
  // The number of samples that yield a component. Adding such a sample means raising it.
  EXPECT_EQ(made, 5);
}

}  // namespace hud_component_tests
