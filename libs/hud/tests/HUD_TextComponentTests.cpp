// The text component: automatic texts from the value, its gauge-file object, the geometry
// of aligned text, and drawing, fading and hit testing through real labels.
#include <gtest/gtest.h>

#include <json/value.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <sstream>

#include "BASE_Utf.h"
#include "GRAPHICS_Factory.h"
#include "GRAPHICS_Label.h"
#include "GRAPHICS_RenderUtilities.h"
#include "HUD_ComponentFactory.h"
#include "HUD_DrawingModifiers.h"
#include "HUD_FontFamilies.h"
#include "HUD_GraphicsFactory.h"
#include "HUD_MovieTimeOpacityManipulation.h"
#include "HUD_TestComponents.h"
#include "HUD_TextComponent.h"

namespace hud_textcomponent_tests {

using base::graphics::Color_t;
using base::graphics::HorizontalAlignment_t;
using base::graphics::Point_t;
using base::graphics::Rect_t;
using base::graphics::VerticalAlignment_t;
using hud::TextComponent_t;
using Kind_t = TextComponent_t::AutoTextType_t;
using hud::test::ParseJson;
using hud::test::SameJson;

// The constructor writes its complaints to a stream instead of throwing. The collected lines
// replace whatever errors held, so one variable can serve several reads, and an empty string
// afterwards means that the JSON was accepted without a remark.
std::unique_ptr<TextComponent_t> Read(const std::string& text, std::wstring& errors) {
  std::wstringstream stream;
  auto component = std::make_unique<TextComponent_t>(ParseJson(text), stream);
  errors = stream.str();
  return component;
}

// A label of a fixed size, to check the geometry without a font.
class BoxLabel_t : public graphics::LabelIntf_t {
 public:
  // The numbers in AlignsTheTextBoxAtTheAnchor derive from this box: centring moves the text by 20
  // and 5, right and bottom alignment by 40 and 10.
  Rect_t TypographicsBounds() const override { return Rect_t(0, 0, 40, 10); }
  // Smaller than the typographic box and off the origin, so geometry computed from the wrong one
  // of the two boxes gives other numbers.
  Rect_t GlyphBounds() const override { return Rect_t(1, 2, 38, 7); }
  const graphics::LabelAttributes_t& Attributes() const override { return mAttributes; }
  void Color(const Color_t&) override {}

 private:
  graphics::LabelAttributes_t mAttributes;
};

// Text, font, colour and attributes are ignored, so a component measures 40 x 10 even before it is
// given a text.
class BoxLabelFactory_t : public graphics::Factory_t {
 public:
  std::unique_ptr<graphics::LabelIntf_t> CreateLabel(const std::wstring&, const graphics::FontIntf_t&,
                                                     const Color_t&,
                                                     const graphics::LabelAttributes_t&) const override {
    return std::make_unique<BoxLabel_t>();
  }
};

// Labels and bitmaps come from the factory installed globally in hud, so tests that lay out or
// draw text need it in place first. It is installed before each test and destroyed after it, which
// keeps one test's factory out of the next.
class HudTextComponent : public testing::Test {
 protected:
  void SetUp() override { hud::InitializeGraphicsFactory(std::make_shared<graphics::Factory_t>()); }
  void TearDown() override { hud::DestroyGraphicsFactory(); }
};

// The bounds of the pixels a drawing covered, and the highest alpha among them.
struct Ink_t {
  // The start values lie outside any bitmap used here, so the first covered pixel replaces all
  // four through min and max.
  int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
  int maxAlpha = 0;
  // A covered pixel sets right to x + 1, which is at least 1. A negative value therefore means
  // that nothing was drawn.
  bool Empty() const { return right < 0; }
};

// Draws the component into a fresh bitmap and scans every pixel for alpha above zero. The bitmap
// comes from the installed graphics factory, so a factory must be set up first. The rect is where
// the component is asked to draw; width and height are the size of the bitmap and should leave
// room for the ink, as pixels outside are not counted.
Ink_t InkOf(const hud::Component_t& component, const Rect_t& rect, int width, int height) {
  auto bitmap = hud::GraphicsFactory().CreateBitmap(width, height);
  {
    // The inner block ends the render lock before the pixel lock is taken, so drawing is finished
    // when the pixels are read.
    auto render = bitmap->RenderLock();
    component.Draw(render->Renderer(), rect);
  }
  auto pixels = bitmap->PixelLock();
  Ink_t ink;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const int a = pixels->ColorAt(x, y).a;
      if (a == 0) continue;
      ink.left = std::min(ink.left, x);
      ink.top = std::min(ink.top, y);
      // Right and bottom are one past the last covered pixel, so a difference is a size: ink in
      // columns 3 to 5 gives left 3, right 6 and a width of 3.
      ink.right = std::max(ink.right, x + 1);
      ink.bottom = std::max(ink.bottom, y + 1);
      ink.maxAlpha = std::max(ink.maxAlpha, a);
    }
  }
  return ink;
}

// Each row builds its own component, feeds it one value entry and compares the composed text. The
// rows differ in which parts are present, because an absent part also changes the punctuation
// around it.
TEST(HudTextComponentText, AutomaticTextsFromTheValue) {
  struct Case_t {
    const char* name;
    std::string json;  // the component's object
    double value;      // NaN: no value
    double minimum, maximum;
    std::wstring label, separator, unit;
    bool formatter;  // "F<value>" for a value, the placeholder twice for none
    std::wstring text;
  };
  const double none = std::numeric_limits<double>::quiet_NaN();
  // A read component has precision 1, so 12.3 within 0 to 200 shows one decimal, while 7.26 within
  // 0 to 8 gains one and stays 7.26. With precision 0 the range -9.5 to 0 still gives one decimal;
  // -3.25 is an exact tie in binary and is expected as -3.2. An empty label drops its colon and an
  // empty unit drops the separator, yet label and unit without a value keep both, hence the two
  // spaces in "Speed:  km/h".
  const Case_t cases[] = {
      {"value and unit", R"({"autoTextType": "valueAndUnit"})", 12.3, 0, 200, L"Speed", L" ", L"km/h", false,
       L"12.3 km/h"},
      {"value and empty unit", R"({"autoTextType": "valueAndUnit"})", 12.3, 0, 200, L"Speed", L" ", L"", false,
       L"12.3"},
      {"label and value", R"({"autoTextType": "labelAndValue"})", 12.3, 0, 200, L"Speed", L" ", L"km/h", false,
       L"Speed: 12.3"},
      {"empty label and value", R"({"autoTextType": "labelAndValue"})", 12.3, 0, 200, L"", L" ", L"km/h", false,
       L"12.3"},
      {"label and unit", R"({"autoTextType": "labelAndUnit"})", 12.3, 0, 200, L"Speed", L" ", L"km/h", false,
       L"Speed:  km/h"},
      {"label, value, unit", R"({"autoTextType": "labelValueUnit"})", 12.3, 0, 200, L"Speed", L"", L"%", false,
       L"Speed: 12.3%"},
      {"unit", R"({"autoTextType": "unit"})", 12.3, 0, 200, L"Speed", L" ", L"km/h", false, L"km/h"},
      {"label", R"({"autoTextType": "label"})", 12.3, 0, 200, L"Speed", L" ", L"km/h", false, L"Speed"},
      {"small range: one decimal more", R"({"autoTextType": "value"})", 7.26, 0, 8, L"", L"", L"", false, L"7.26"},
      {"large range", R"({"autoTextType": "value"})", 7.26, 0, 200, L"", L"", L"", false, L"7.3"},
      {"negative small range", R"({"autoTextType": "value", "valuePrecision": 0})", -3.25, -9.5, 0, L"", L"", L"",
       false, L"-3.2"},
      {"no value, no formatter", R"({"autoTextType": "valueAndUnit"})", none, 0, 8, L"", L" ", L"m", false, L" m"},
      {"formatter", R"({"autoTextType": "value"})", 5, 0, 8, L"", L"", L"", true, L"F5"},
      {"placeholder", R"({"autoTextType": "value"})", none, 0, 8, L"", L"", L"", true, L"\u2212\u2212"},
      {"Verdana placeholder", R"({"autoTextType": "value", "fontFamily": "Verdana"})", none, 0, 8, L"", L"", L"",
       true, L"\u2012\u2012"},
      {"verdana is not Verdana", R"({"autoTextType": "value", "fontFamily": "verdana"})", none, 0, 8, L"", L"", L"",
       true, L"\u2212\u2212"},
      {"fixed caption", R"({"textValue": "Title"})", 5, 0, 8, L"Speed", L" ", L"m", false, L"Title"},
  };
  for (const Case_t& c : cases) {
    SCOPED_TRACE(c.name);
    std::wstring errors;
    auto text = Read(c.json, errors);
    ASSERT_EQ(errors, L"");
    hud::ValueDataMap_t values;
    // A component read from JSON without a data type finds its value under generic, whereas the
    // one made in code in UnchangedTextKeepsTheLabel finds it under none. The reference points
    // into the map, so the entry must be filled before the map is handed over below.
    hud::ValueData_t& data = values[hud::ValueDataType_t::generic];
    // Leaving out the call is what makes an entry without a value; storing NaN would be a value.
    if (!std::isnan(c.value)) data.Value(c.value);
    data.minimum = c.minimum;
    data.maximum = c.maximum;
    data.label = c.label;
    data.separator = c.separator;
    data.unit = c.unit;
    if (c.formatter) {
      // The last argument is the component's placeholder. Returning it twice shows that the text
      // comes from the formatter and reveals which character was passed: U+2212 by default, U+2012
      // for the family Verdana, matched with its capital letter.
      data.formatter = [](const base::containers::optional<double>& v, double, double, const std::wstring& p) {
        if (!v) return p + p;
        std::wostringstream out;
        out << L"F" << v.value();
        return out.str();
      };
    }
    text->ValueDataMap(values);
    // For the fixed caption no automatic type is set, so the delivered value must leave "Title"
    // alone.
    EXPECT_EQ(text->TextValue(), c.text);
  }
}

// A marking shows firstMarking + index * interval, and its text is compared once the values, the
// intervals and the index have all been delivered.
TEST(HudTextComponentText, IntervalMarkings) {
  struct Case_t {
    double interval, first;
    unsigned index;
    bool formatter;
    std::wstring text;
  };
  // Worked rows: 1 + 3 * 0.5 = 2.5, 10 + 2 * 2.5 = 15 and -50 + 1 * 25 = -25. An interval of zero
  // or below gives an empty text instead of a number. With 0.05 a second decimal is needed to show
  // 0.15.
  const Case_t cases[] = {
      {0.05, 0, 3, false, L"0.15"}, {0.5, 1, 3, false, L"2.5"},  {2.5, 10, 2, false, L"15"},
      {25, -50, 1, false, L"-25"},  {0.05, 0, 3, true, L"<0.15>"}, {0, 10, 3, false, L""},
      {-1, 10, 3, false, L""},
  };
  for (const Case_t& c : cases) {
    SCOPED_TRACE(c.interval);
    // Made by type through the component factory, which sets the component up as an interval
    // marking. The cast to a reference throws if another class comes back, so the test fails
    // instead of using a wrong object.
    std::unique_ptr<hud::Component_t> made = hud::MakeComponent(hud::gcComponentTypeIntervals);
    auto& marking = dynamic_cast<TextComponent_t&>(*made);
    // A text to be replaced: without it, the empty result expected for intervals of 0 and -1 would
    // also pass if nothing had been updated.
    marking.TextValue(L"old");
    hud::ValueDataMap_t values;
    if (c.formatter) {
      // For a marking the formatter is looked up under none, and the value it receives is the
      // computed marking, 0.15 in this row, not a value from the map.
      values[hud::ValueDataType_t::none].formatter = [](const base::containers::optional<double>& v, double,
                                                        double, const std::wstring&) {
        // The lambda's return type is deduced, so both returns have to be std::wstring; a bare
        // literal here would not compile.
        if (!v) return std::wstring();
        std::wostringstream out;
        out << L"<" << v.value() << L">";
        return out.str();
      };
    }
    marking.ValueDataMap(values);
    hud::IntervalData_t intervals;
    // With five markings the indexes run from 0 to 4, so the indexes in the rows are in range.
    intervals.numberOfMarkings = 5;
    intervals.interval = c.interval;
    intervals.firstMarking = c.first;
    marking.IntervalData(intervals);
    marking.IntervalIndex(c.index);
    EXPECT_EQ(marking.TextValue(), c.text);
  }
}

// Laying out text is work worth avoiding, so the component caches its label. The test tells a kept
// label from a rebuilt one by its address.
TEST_F(HudTextComponent, UnchangedTextKeepsTheLabel) {
  TextComponent_t text(Rect_t(), Kind_t::value);
  hud::ValueDataMap_t values;
  values[hud::ValueDataType_t::none].Value(3);
  text.ValueDataMap(values);
  // The first call to Label creates the label through the installed factory. The pointer is meant
  // for comparison while the text is unchanged; after a change the object behind it may be gone.
  const graphics::LabelIntf_t* label = &text.Label();
  text.ValueDataMap(values);
  EXPECT_EQ(&text.Label(), label);
  // Setting a property to its present value must not discard the label either.
  text.FontSize(22);  // the size it has
  EXPECT_EQ(&text.Label(), label);
  // The flag is cleared first, so that finding it set below can only come from the changed value.
  text.NeedsDisplay(false);
  values[hud::ValueDataType_t::none].Value(4);
  text.ValueDataMap(values);
  // A component made in code has precision 0; the decimal in 4.0 is the extra one for a small
  // range, as the entry's limits were left untouched.
  EXPECT_EQ(text.TextValue(), L"4.0");
  EXPECT_TRUE(text.NeedsDisplay());
  // TextValue alone would also pass with an outdated label, so the text held by the label itself
  // is checked.
  EXPECT_EQ(dynamic_cast<const graphics::Label_t&>(text.Label()).Text(), L"4.0");  // laid out again
}

// Reads two keys that are not written back under the same name, fontColor and textPosition, then
// checks that the written form is stable when it is read once more.
TEST(HudTextComponentJson, ReadsEveryKeyAndWritesItBack) {
  std::wstring errors;
  auto text = Read(R"({"type": "text", "frame": {"x": 0, "y": 0, "width": 80, "height": 20},
      "fontColor": {"r": 10, "g": 20, "b": 30, "a": 40}, "autoTextType": "labelAndValue",
      "fontFamily": "serif", "fontSize": 30.5, "textValue": "Speed: 3", "valuePrecision": 2,
      "horizontalAlign": "right", "verticalAlign": "bottom", "textPosition": {"x": 100, "y": 50}})",
                   errors);
  EXPECT_EQ(errors, L"");
  // The point in textPosition replaces the origin of the frame, while the size stays: (0, 0, 80,
  // 20) with (100, 50) becomes (100, 50, 80, 20).
  EXPECT_TRUE(text->Frame().Equals(Rect_t(100, 50, 80, 20)));
  EXPECT_EQ(text->Color().ARGB(), Color_t(10, 20, 30, 40).ARGB());
  // A colour given as fontColor counts as a custom colour style, which is why it is written under
  // colorStyle below.
  EXPECT_EQ(text->ColorStyle(), hud::Component_t::ColorStyle_t::custom);
  EXPECT_EQ(text->AutoTextType().value(), Kind_t::labelAndValue);
  EXPECT_EQ(text->AutoTextTypeString(), L"labelAndValue");
  EXPECT_EQ(text->FontFamily(), L"serif");
  // The font names are not in the JSON; they have to be derived from the family while reading.
  EXPECT_EQ(text->FontNames(), hud::FontNamesForFamily(L"serif"));
  EXPECT_EQ(text->FontSize(), 30.5);
  EXPECT_EQ(text->TextValue(), L"Speed: 3");
  EXPECT_EQ(text->ValuePrecision(), 2);
  EXPECT_EQ(text->HorizontalAlignment(), HorizontalAlignment_t::right);
  EXPECT_EQ(text->VerticalAlignment(), VerticalAlignment_t::bottom);
  EXPECT_TRUE(text->NeedsDisplay());

  const Json::Value written = *text->JsonRepresentation();
  // The text position has gone into the frame and the colour into colorStyle. If textPosition were
  // written as well, the same point would be stored twice.
  EXPECT_TRUE(SameJson(written, ParseJson(R"({"type": "text",
      "frame": {"x": 100, "y": 50, "width": 80, "height": 20},
      "colorStyle": {"r": 10, "g": 20, "b": 30, "a": 40}, "autoTextType": "labelAndValue",
      "fontFamily": "serif", "fontSize": 30.5, "textValue": "Speed: 3", "valuePrecision": 2,
      "horizontalAlign": "right", "verticalAlign": "bottom"})")))
      << written.toStyledString();
  auto again = Read(written.toStyledString(), errors);
  EXPECT_EQ(errors, L"");
  // A second pass must change nothing, or files would drift each time they are loaded and saved.
  EXPECT_EQ(*again->JsonRepresentation(), written);
}

TEST(HudTextComponentJson, DefaultsAndWhatIsWritten) {
  // A file without the keys and a component made in code differ in size, precision and
  // alignment.
  std::wstring errors;
  auto read = Read(R"({"type": "text"})", errors);
  EXPECT_EQ(errors, L"");
  // The braces matter: with parentheses the two empty argument pairs would be parsed as a function
  // declaration and no component would be made.
  const TextComponent_t made{Rect_t(), base::containers::optional<Kind_t>()};
  EXPECT_EQ(read->FontSize(), 12);
  EXPECT_EQ(made.FontSize(), 22);
  EXPECT_EQ(read->ValuePrecision(), 1);
  EXPECT_EQ(made.ValuePrecision(), 0);
  EXPECT_EQ(read->FontFamily(), L"Arial");
  EXPECT_EQ(made.FontFamily(), L"Arial");
  EXPECT_EQ(read->HorizontalAlignment(), HorizontalAlignment_t::left);
  EXPECT_EQ(read->VerticalAlignment(), VerticalAlignment_t::top);
  EXPECT_EQ(made.HorizontalAlignment(), HorizontalAlignment_t::center);
  EXPECT_EQ(made.VerticalAlignment(), VerticalAlignment_t::center);
  EXPECT_FALSE(read->AutoTextType());
  EXPECT_EQ(read->ColorStyle(), hud::Component_t::ColorStyle_t::none);
  const TextComponent_t titled(Rect_t(1, 2, 30, 40), Point_t(7, 8), HorizontalAlignment_t::right);
  // The point replaces the frame's origin (1, 2) and the size 30 x 40 stays, as with textPosition
  // in JSON.
  EXPECT_TRUE(titled.Frame().Equals(Rect_t(7, 8, 30, 40)));
  EXPECT_EQ(titled.HorizontalAlignment(), HorizontalAlignment_t::right);
  EXPECT_EQ(titled.VerticalAlignment(), VerticalAlignment_t::center);

  // The precision is written only for the kinds that show the value; each kind reads back.
  struct Case_t {
    const char* kind;
    bool precision;
  };
  const Case_t cases[] = {{"", false},
                          {"value", true},
                          {"unit", false},
                          {"label", false},
                          {"labelAndValue", true},
                          {"labelAndUnit", false},
                          {"valueAndUnit", true},
                          {"labelValueUnit", true},
                          {"intervalMarking", false}};
  for (const Case_t& c : cases) {
    SCOPED_TRACE(c.kind);
    // The empty kind produces "autoTextType": "", which is read without a complaint as no
    // automatic type.
    auto text = Read(std::string(R"({"valuePrecision": 3, "autoTextType": ")") + c.kind + "\"}", errors);
    EXPECT_EQ(errors, L"");
    const Json::Value written = *text->JsonRepresentation();
    EXPECT_EQ(written.isMember("valuePrecision"), c.precision);
    // True for a kind with at least one character. For the empty one the key is left out instead
    // of being written as an empty string.
    EXPECT_EQ(written.isMember("autoTextType"), *c.kind != 0);
    EXPECT_FALSE(written.isMember("textValue"));
    EXPECT_FALSE(written.isMember("textPosition"));
    auto again = Read(written.toStyledString(), errors);
    EXPECT_EQ(again->AutoTextTypeString(), base::string::FromUtf8(c.kind));
    // Where the precision is not written, the 3 is lost on the way and the second read falls back
    // to the default 1.
    EXPECT_EQ(again->ValuePrecision(), c.precision ? 3 : 1);
  }
}

// A bad value costs one line and leaves its field at the default, and reading goes on with the
// next key. That is why the row with two bad values expects two lines, in the order in which the
// keys are read.
TEST(HudTextComponentJson, LinesOfBadInput) {
  struct Case_t {
    std::string json;
    std::wstring errors;
  };
  // Type names are case-sensitive, so 'Value' is unknown. A wrong JSON type and an unknown word
  // get different messages. The precision 300 is refused with the same line as a wrong type and is
  // not cut down to a smaller number.
  const Case_t cases[] = {
      {R"({"autoTextType": "Value"})", L"Unknown auto text type 'Value'\n"},
      {R"({"autoTextType": 3})", L"Invalid value for key 'autoTextType', expected a string.\n"},
      {R"({"fontSize": "big", "valuePrecision": 300})",
       L"Invalid value for key 'fontSize', expected a number.\n"
       L"Invalid value for key 'valuePrecision', expected a number.\n"},
      {R"({"horizontalAlign": "middle"})", L"Invalid horizontal text alignment option 'middle'\n"},
  };
  for (const Case_t& c : cases) {
    SCOPED_TRACE(c.json);
    std::wstring errors;
    auto text = Read(c.json, errors);
    EXPECT_EQ(errors, c.errors);
    // These defaults hold for every row, because none of them contains a valid value for the three
    // fields.
    EXPECT_FALSE(text->AutoTextType());
    EXPECT_EQ(text->FontSize(), 12);
    EXPECT_EQ(text->ValuePrecision(), 1);
  }
}

// Compares a clone with its source in three ways: through the JSON, through fields the JSON does
// not carry, and through the identity of the modifiers.
TEST(HudTextComponentCopy, CopiesFieldsAndSharesTheModifiers) {
  std::wstring errors;
  auto text = Read(R"({"autoTextType": "valueAndUnit", "fontFamily": "monospace", "fontSize": 9,
                       "textValue": "x", "valuePrecision": 4, "horizontalAlign": "center"})",
                   errors);
  text->IntervalIndex(6);
  const std::unique_ptr<hud::Component_t> copy = text->CloneComponent();
  const auto& same = dynamic_cast<const TextComponent_t&>(*copy);
  EXPECT_EQ(*same.JsonRepresentation(), *text->JsonRepresentation());
  // Font names and the interval index are not part of the written JSON, so the comparison above
  // would not notice if the copy lost them.
  EXPECT_EQ(same.FontNames(), hud::FontNamesForFamily(L"monospace"));
  EXPECT_EQ(same.IntervalIndex(), 6u);
  // Pointer equality: the clone uses the same modifiers object as its source, so a change made
  // through one is seen by the other.
  EXPECT_EQ(same.DrawingModifiers(), text->DrawingModifiers());
  // Two null pointers would be equal as well, so the line above proves sharing only together with
  // this one.
  EXPECT_NE(same.DrawingModifiers(), nullptr);
}

// Replaces the real factory with one whose labels have a fixed size, so the expected numbers are
// exact on every machine. The test has no fixture and therefore installs and destroys the factory
// itself.
TEST(HudTextComponentGeometry, AlignsTheTextBoxAtTheAnchor) {
  hud::InitializeGraphicsFactory(std::make_shared<BoxLabelFactory_t>());
  using H = HorizontalAlignment_t;
  using V = VerticalAlignment_t;
  struct Case_t {
    H h;
    V v;
    Point_t topLeft;
  };
  // The anchor (100, 50) minus the aligned share of the 40 x 10 box: centred gives 100 - 20 = 80
  // and 50 - 5 = 45, right and bottom give 60 and 40. The mixed rows show that the two directions
  // are independent.
  const Case_t cases[] = {
      {H::left, V::top, {100, 50}}, {H::center, V::center, {80, 45}}, {H::right, V::bottom, {60, 40}},
      {H::right, V::top, {60, 50}}, {H::left, V::bottom, {100, 40}},
  };
  for (const Case_t& c : cases) {
    TextComponent_t text(Rect_t(0, 0, 10, 10), Point_t(100, 50), c.h);
    text.VerticalAlignment(c.v);
    EXPECT_EQ(text.GetTopLeftPoint().x, c.topLeft.x);
    EXPECT_EQ(text.GetTopLeftPoint().y, c.topLeft.y);
    // The selection frame has the size of the label's typographic box, not that of the 10 x 10
    // frame or of the glyph box.
    EXPECT_TRUE(text.SelectionFrame().Equals(Rect_t(c.topLeft.x, c.topLeft.y, 40, 10)));
    // The anchors under which the text would stay where it is.
    EXPECT_EQ(text.PositionForHorizontalAlignment(H::left), c.topLeft.x);
    // The inverse of the calculation above, whatever the present alignment is. Right-aligned text
    // has its left edge at 60, so the anchors that keep it there are 60, 80 and 100.
    EXPECT_EQ(text.PositionForHorizontalAlignment(H::center), c.topLeft.x + 20);
    EXPECT_EQ(text.PositionForHorizontalAlignment(H::right), c.topLeft.x + 40);
    EXPECT_EQ(text.PositionForVerticalAlignment(V::top), c.topLeft.y);
    EXPECT_EQ(text.PositionForVerticalAlignment(V::center), c.topLeft.y + 5);
    EXPECT_EQ(text.PositionForVerticalAlignment(V::bottom), c.topLeft.y + 10);
  }
  // The checks above are EXPECTs, which let the test run on to this line. A failing ASSERT would
  // return early and leave the fixed-size factory installed for later tests.
  hud::DestroyGraphicsFactory();
}

// Compares real pixels with the glyph box computed from the label, first unscaled, then scaled,
// and finally uses the same box to place hits and misses.
TEST_F(HudTextComponent, DrawsAlignedScaledAndHitTestsTheGlyphBox) {
  // The frame is given no size, so there is no designed box to scale by and the text is drawn at
  // its own size around the anchor.
  TextComponent_t text(Rect_t(0, 0, 0, 0), Point_t(60, 25), HorizontalAlignment_t::center);
  text.Color(Color_t(255, 0, 0, 255));
  text.FontSize(24);
  text.TextValue(L"OHO");
  const Rect_t glyphs = base::graphics::AlignedLabelGlyphFrame(text.Label(), Point_t(60, 25),
                                                               HorizontalAlignment_t::center,
                                                               VerticalAlignment_t::center);
  // Without glyphs of a sensible size the comparisons and the hit points below would say nothing,
  // so the test stops here if the font gave none.
  ASSERT_GT(glyphs.width, 20);
  ASSERT_GT(glyphs.height, 10);
  const Ink_t ink = InkOf(text, text.Frame(), 120, 50);
  ASSERT_FALSE(ink.Empty());
  // Antialiasing and rounding to whole pixels can shift an edge, hence the tolerance of one and a
  // half pixels.
  EXPECT_NEAR(ink.left, glyphs.Left(), 1.5);
  EXPECT_NEAR(ink.right, glyphs.Right(), 1.5);
  EXPECT_NEAR(ink.top, glyphs.Top(), 1.5);
  EXPECT_NEAR(ink.bottom, glyphs.Bottom(), 1.5);
  EXPECT_NEAR((ink.left + ink.right) / 2.0, 60, 1.5);  // centred on the anchor
  EXPECT_EQ(ink.maxAlpha, 255);

  // The designed box scales the drawing: a frame of 100 x 20 drawn into 200 x 40.
  text.Frame(Rect_t(60, 25, 100, 20));
  // Both directions scale by 2, and the anchor scales with the text: x goes from 60 to 120 and y
  // from 25 to 50. The larger bitmap keeps the doubled text from being clipped.
  const Ink_t scaled = InkOf(text, Rect_t(0, 0, 200, 40), 240, 100);
  EXPECT_NEAR(scaled.right - scaled.left, 2.0 * (ink.right - ink.left), 3);
  EXPECT_NEAR((scaled.left + scaled.right) / 2.0, 120, 2);
  // The glyphs need not be centred on the anchor vertically, so the expected middle is twice the
  // middle measured before, not twice 25.
  EXPECT_NEAR((scaled.top + scaled.bottom) / 2.0, 2.0 * (ink.top + ink.bottom) / 2.0, 3);

  // A hit test covers the glyph box, holes of the letters included, and nothing beside it.
  text.Frame(Rect_t(60, 25, 0, 0));
  // Three letters of similar width share the box, so a sixth of the width is about the middle of
  // the first one, and half the height is inside its opening.
  const Point_t hole(glyphs.x + glyphs.width / 6, glyphs.y + glyphs.height / 2);  // inside the first O
  EXPECT_TRUE(text.HitTest(hole));
  EXPECT_TRUE(text.HitTest(Point_t(glyphs.x + 1, glyphs.y + 1)));
  // Three units outside the box is more than rounding can bridge, so the two misses do not depend
  // on the font.
  EXPECT_FALSE(text.HitTest(Point_t(glyphs.x - 3, glyphs.y + glyphs.height / 2)));
  EXPECT_FALSE(text.HitTest(Point_t(glyphs.x + glyphs.width / 2, glyphs.Bottom() + 3)));
  // Hit testing leaves no box behind in ordinary drawing.
  EXPECT_EQ(InkOf(text, text.Frame(), 120, 50).maxAlpha, 255);
  // Besides the alpha, the extent must match the first drawing; a filled glyph box could change
  // the edges.
  const Ink_t again = InkOf(text, text.Frame(), 120, 50);
  EXPECT_EQ(again.left, ink.left);
  EXPECT_EQ(again.bottom, ink.bottom);
}

// The movie time reaches the opacity manipulation through the value map. The test follows that
// opacity first into the pixels and then into the colour of the cached label.
TEST_F(HudTextComponent, FadesWithTheMovieTimeAndRecolours) {
  TextComponent_t text(Rect_t(), Point_t(30, 20), HorizontalAlignment_t::center);
  text.FontSize(30);
  text.TextValue(L"HI");
  text.Color(Color_t(0, 0, 255, 255));
  text.Manipulations({std::make_shared<hud::MovieTimeOpacityManipulation_t>(
      hud::MovieTimeOpacityManipulation_t::DisplayTimes_t{{10, 5, 1}})});
  // With start 10 and fade 1 the text fades in from 9 to 10. At 9.5 the opacity is 0.5 and 127.5
  // is cut to 127; at 9.75 it is 0.75 and 191.25 is cut to 191; at 12 it is full. The order
  // counts, since the checks after the loop rely on 9.75 being last.
  const std::pair<double, int> cases[] = {{9.5, 127}, {12, 255}, {9.75, 191}};
  for (const auto& [t, alpha] : cases) {
    SCOPED_TRACE(t);
    hud::ValueDataMap_t values;
    values[hud::ValueDataType_t::movieTime].Value(t);
    text.ValueDataMap(values);
    EXPECT_EQ(InkOf(text, text.Frame(), 60, 40).maxAlpha, alpha);
  }
  // The last pass's opacity stays with the modifiers and colours the cached label.
  auto modifiers = std::dynamic_pointer_cast<hud::DrawingModifiers_t>(text.DrawingModifiers());
  ASSERT_NE(modifiers, nullptr);
  EXPECT_EQ(modifiers->CurrentOpacity(), 0.75);
  EXPECT_TRUE(modifiers->ModifiersChanged());
  // The text alpha is multiplied by the remaining opacity, 200 * 0.75 = 150, while red, green and
  // blue stay as given.
  text.Color(Color_t(0, 255, 0, 200));
  const auto* label = dynamic_cast<const graphics::Label_t*>(&text.Label());
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->TextColor().ARGB(), Color_t(0, 255, 0, 150).ARGB());
}

}  // namespace hud_textcomponent_tests
