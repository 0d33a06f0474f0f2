/*
 * Shows one line of text at an anchor point, either a fixed caption or a text that Update composes
 * from the current data. Text, font family and size feed a cached label that Label() builds on
 * first need; changing one of them drops it, and the next use lays the text out again. Draw scales
 * from the design frame to the target rectangle, and RenderWithModifiers then places the label by
 * its alignments. Measuring goes through the same label, so the selection frame follows the text
 * and not the frame's size.
 */
#include "HUD_TextComponent.h"

#include <json/value.h>

#include <cmath>
#include <iomanip>
#include <locale>
#include <ostream>
#include <sstream>

#include "BASE_Utf.h"
#include "GRAPHICS_RenderIntf.h"
#include "GRAPHICS_RenderUtilities.h"
#include "HUD_DrawingModifiers.h"
#include "HUD_FontFamilies.h"
#include "HUD_GraphicsFactory.h"
#include "HUD_JsonValue.h"

namespace hud {

namespace hud_textcomponent {

using Kind_t = TextComponent_t::AutoTextType_t;
using base::graphics::HorizontalAlignment_t;
using base::graphics::VerticalAlignment_t;

// The keys serve the reading constructor, SupportedKeys and JsonRepresentation; a new key has to
// be considered in all three.
const std::string cAutoTextTypeKey = "autoTextType";
const std::string cFontFamilyKey = "fontFamily";
const std::string cFontSizeKey = "fontSize";
const std::string cFontColorKey = "fontColor";
const std::string cTextValueKey = "textValue";
const std::string cValuePrecisionKey = "valuePrecision";
const std::string cHorizontalAlignKey = "horizontalAlign";
const std::string cVerticalAlignKey = "verticalAlign";
const std::string cTextPositionKey = "textPosition";

const std::wstring cDefaultFontFamily = L"Arial";
// The fallbacks for files differ from the field defaults used by the other constructors: a file
// without a size gets 12, not 22, and one without a precision gets 1, not 0.
constexpr double cFileFontSize = 12;
constexpr uint8_t cFileValuePrecision = 1;

struct KindText_t {
  Kind_t kind;
  const wchar_t* text;
};
// Read in both directions, text to kind in the JSON constructor and kind to text in
// AutoTextTypeString. A kind without a row would be written as an empty string and read back as no
// kind at all.
constexpr KindText_t cKindTexts[] = {
    {Kind_t::value, L"value"},
    {Kind_t::unit, L"unit"},
    {Kind_t::label, L"label"},
    {Kind_t::labelAndValue, L"labelAndValue"},
    {Kind_t::labelAndUnit, L"labelAndUnit"},
    {Kind_t::valueAndUnit, L"valueAndUnit"},
    {Kind_t::labelValueUnit, L"labelValueUnit"},
    {Kind_t::intervalMarking, L"intervalMarking"},
};

// The type is tested first because find raises an error on arrays and plain values. A key that is
// present with a null value counts as a member.
bool HasMember(const Json::Value& json, const std::string& key) {
  return json.isObject() && json.find(key.data(), key.data() + key.size()) != nullptr;
}

// The number in fixed notation with a point as decimal separator, whatever the locale.
std::wstring Fixed(double value, int decimals) {
  std::wostringstream stream;
  stream.imbue(std::locale::classic());
  stream << std::fixed << std::setprecision(decimals) << value;
  return stream.str();
}

// The kinds whose text holds the value, and so whose precision is written.
bool ShowsValue(Kind_t kind) {
  return kind == Kind_t::value || kind == Kind_t::labelAndValue || kind == Kind_t::valueAndUnit ||
         kind == Kind_t::labelValueUnit;
}

// Where the text box starts, relative to the anchor, along one axis of size `size`.
double Offset(int alignment, double size) {
  // GetTopLeftPoint subtracts the result from the anchor. For a size of 40, alignment 1 gives 20
  // and alignment 2 gives 40; other numbers give 0, so the box starts at the anchor.
  if (alignment == 1) return size / 2;
  if (alignment == 2) return size;
  return 0;
}

}  // namespace hud_textcomponent

TextComponent_t::TextComponent_t(const Json::Value& json, std::wostream& errors)
    : Component_t(json, errors), mDrawingModifiers(std::make_shared<DrawingModifiers_t>()) {
  using namespace hud_textcomponent;
  mFontFamily = cDefaultFontFamily;
  mFontNames = FontNamesForFamily(mFontFamily);
  // Only a file that names a colour switches the style to custom; without the key, colour and
  // style stay as the base constructor left them.
  if (HasMember(json, cFontColorKey)) {
    Color(GfxColorValue(cFontColorKey, json, gcDefaultColor, errors));
    ColorStyle(ColorStyle_t::custom);
  }
  const std::wstring kind = WStringValue(cAutoTextTypeKey, json, L"", errors);
  // An absent or empty kind is no error: it means a fixed caption. An unknown one is reported and
  // also leaves the kind unset.
  bool known = kind.empty();
  for (const KindText_t& entry : cKindTexts) {
    if (kind == entry.text) {
      mAutoTextType = entry.kind;
      known = true;
      break;
    }
  }
  if (!known) errors << L"Unknown auto text type '" << kind << L"'\n";
  FontFamily(WStringValue(cFontFamilyKey, json, cDefaultFontFamily, errors));
  FontSize(DoubleValue(cFontSizeKey, json, cFileFontSize, errors));
  TextValue(WStringValue(cTextValueKey, json, L"", errors));
  mValuePrecision = UInt8Value(cValuePrecisionKey, json, cFileValuePrecision, errors);
  mHorizontalAlignment = GfxHorizontalAlignmentValue(cHorizontalAlignKey, json, HorizontalAlignment_t::left, errors);
  mVerticalAlignment = GfxVerticalAlignmentValue(cVerticalAlignKey, json, VerticalAlignment_t::top, errors);
  if (HasMember(json, cTextPositionKey)) {
    // The anchor replaces the frame's origin as read: manipulations keep their positions.
    const base::graphics::Point_t anchor = GfxPointValue(cTextPositionKey, json, mFrame.TopLeft(), errors);
    mFrame.x = anchor.x;
    mFrame.y = anchor.y;
  }
  NeedsDisplay(true);
}

// The font names are built from mFontFamily, which works because the class declares the family
// before the names: declaration order decides, not the order of this list.
TextComponent_t::TextComponent_t(const base::graphics::Rect_t& frame, const base::graphics::Point_t& anchor,
                                 base::graphics::HorizontalAlignment_t horizontal)
    : Component_t(base::graphics::Rect_t(anchor, frame.Size())),
      mFontFamily(hud_textcomponent::cDefaultFontFamily),
      mFontNames(FontNamesForFamily(mFontFamily)),
      mHorizontalAlignment(horizontal),
      mDrawingModifiers(std::make_shared<DrawingModifiers_t>()) {}

TextComponent_t::TextComponent_t(const base::graphics::Rect_t& frame,
                                 const base::containers::optional<AutoTextType_t>& kind)
    : Component_t(frame),
      mAutoTextType(kind),
      mFontFamily(hud_textcomponent::cDefaultFontFamily),
      mFontNames(FontNamesForFamily(mFontFamily)),
      mDrawingModifiers(std::make_shared<DrawingModifiers_t>()) {}

// The label is owned by one component and cannot be copied, so the copy lays out its own on first
// use. A new field has to be added to this list, or copies and clones silently get its default.
TextComponent_t::TextComponent_t(const TextComponent_t& other)
    : Component_t(other),
      mAutoTextType(other.mAutoTextType),
      mText(other.mText),
      mFontFamily(other.mFontFamily),
      mFontNames(FontNamesForFamily(other.mFontFamily)),
      mFontSize(other.mFontSize),
      mValuePrecision(other.mValuePrecision),
      mHorizontalAlignment(other.mHorizontalAlignment),
      mVerticalAlignment(other.mVerticalAlignment),
      mIntervalIndex(other.mIntervalIndex),
      mDrawingModifiers(other.mDrawingModifiers) {}

TextComponent_t::~TextComponent_t() = default;

void TextComponent_t::Draw(graphics::RenderIntf_t& renderer, const base::graphics::Rect_t& rect) const {
  auto state = renderer.CreateSmartState();
  const base::graphics::Rect_t frame = Frame();
  // An empty frame has no scale, and the test avoids dividing by zero. Otherwise a frame 100 wide
  // drawn into a rectangle 200 wide is scaled by 2, and all later drawing uses the frame's own
  // coordinates.
  if (frame.width > 0 && frame.height > 0) {
    renderer.ScaleContext(static_cast<float>(rect.width / frame.width), static_cast<float>(rect.height / frame.height));
  }
  ManipulateAndRender(renderer, rect);
}

void TextComponent_t::DrawWithOpaqueBox(graphics::RenderIntf_t& renderer, const base::graphics::Rect_t& rect) const {
  // The destructor clears the flag even when drawing raises an error; a flag left set would put a
  // filled box behind the text in later normal drawing.
  struct Flag_t {
    bool& flag;
    explicit Flag_t(bool& f) : flag(f) { flag = true; }
    ~Flag_t() { flag = false; }
  } opaqueBox(mOpaqueBox);
  Draw(renderer, rect);
}

void TextComponent_t::UnloadDrawCaches() const {}

std::unique_ptr<Component_t> TextComponent_t::CloneComponent() const {
  return std::make_unique<TextComponent_t>(*this);
}

Component_t::Keys_t TextComponent_t::SupportedKeys() const {
  using namespace hud_textcomponent;
  Keys_t keys = Component_t::SupportedKeys();
  keys.insert({cAutoTextTypeKey, cFontFamilyKey, cFontSizeKey, cFontColorKey, cTextValueKey, cValuePrecisionKey,
               cHorizontalAlignKey, cVerticalAlignKey, cTextPositionKey});
  return keys;
}

std::unique_ptr<Json::Value> TextComponent_t::JsonRepresentation() const {
  using namespace hud_textcomponent;
  std::unique_ptr<Json::Value> json = Component_t::JsonRepresentation();
  Json::Value& object = *json;
  object[gcComponentTypeKey] = base::string::ToUtf8(gcComponentTypeText);
  if (mAutoTextType) object[cAutoTextTypeKey] = base::string::ToUtf8(AutoTextTypeString());
  object[cFontFamilyKey] = base::string::ToUtf8(mFontFamily);
  object[cFontSizeKey] = mFontSize;
  // An automatic text is written too, as it was last composed. Leaving out an empty text loses
  // nothing, since reading falls back to empty.
  if (!mText.empty()) object[cTextValueKey] = base::string::ToUtf8(mText);
  // For kinds that show no value the precision is not written, so reading the file back gives the
  // file default of 1.
  if (mAutoTextType && ShowsValue(mAutoTextType.value())) object[cValuePrecisionKey] = Json::UInt(mValuePrecision);
  object[cHorizontalAlignKey] = ValueFromGfxHorizontalAlignment(mHorizontalAlignment);
  object[cVerticalAlignKey] = ValueFromGfxVerticalAlignment(mVerticalAlignment);
  return json;
}

base::graphics::Rect_t TextComponent_t::SelectionFrame() const {
  const base::graphics::Rect_t bounds = Label().TypographicsBounds();
  return base::graphics::Rect_t(GetTopLeftPoint(), bounds.Size());
}

void TextComponent_t::Update() {
  using hud_textcomponent::Fixed;
  const ValueData_t& data = ValueData();
  // The formatter prints this in place of each digit of a value that is not known.
  const std::wstring placeholder = mFontFamily == L"Verdana" ? L"\u2012" : L"\u2212";
  std::wstring valueText = data.StringValue(placeholder);
  // The data's own formatting comes first; the plain number is used only when that is empty and a
  // value exists.
  if (valueText.empty() && data.value) {
    int decimals = mValuePrecision;
    // Small ranges get one more decimal. With precision 1, the value 3.14159 becomes "3.14" in a
    // range from 0 to 8, but "3.1" in a range from 0 to 120. Both limits must be below 10 in size.
    if (std::fabs(data.minimum) < 10 && std::fabs(data.maximum) < 10) ++decimals;
    valueText = Fixed(data.value.value(), decimals);
  }
  // Without a kind the text is a custom caption and must stay as it was set.
  if (!mAutoTextType) return;

  // The punctuation belongs to the part, so an empty label or unit leaves none behind. Label
  // "Speed", value "42", a space as separator and unit "km/h" give "Speed: 42 km/h"; with no label
  // the text is "42 km/h".
  const std::wstring labelPart = data.label.empty() ? std::wstring() : data.label + L": ";
  const std::wstring unitPart = data.unit.empty() ? std::wstring() : data.separator + data.unit;
  std::wstring text;
  switch (mAutoTextType.value()) {
    case AutoTextType_t::value:
      text = valueText;
      break;
    case AutoTextType_t::unit:
      text = data.unit;
      break;
    case AutoTextType_t::label:
      text = data.label;
      break;
    case AutoTextType_t::labelAndValue:
      text = labelPart + valueText;
      break;
    case AutoTextType_t::labelAndUnit:
      text = labelPart + unitPart;
      break;
    case AutoTextType_t::valueAndUnit:
      text = valueText + unitPart;
      break;
    case AutoTextType_t::labelValueUnit:
      text = labelPart + valueText + unitPart;
      break;
    case AutoTextType_t::intervalMarking: {
      const IntervalData_t& intervals = IntervalData();
      // Without a positive interval there is no scale to mark, and the text becomes empty.
      if (intervals.interval > 0) {
        // Index 3 on a scale with interval 20 and first marking 10 shows 70.
        const double x = mIntervalIndex * intervals.interval + intervals.firstMarking;
        // The decimals follow the step and not the value: an interval of 0.05 gives two, 0.5 gives
        // one and 20 gives none. They matter only when the data's own formatting returns nothing.
        const int decimals = intervals.interval < 0.1 ? 2 : intervals.interval < 1 ? 1 : 0;
        text = data.StringForValue(x, placeholder);
        if (text.empty()) text = Fixed(x, decimals);
      }
      break;
    }
  }
  // Laying out text again is needed only for a real change, so an update that composes the same
  // text keeps the cached label.
  if (text != mText) {
    mText = text;
    DropLabel();
  }
}

void TextComponent_t::Render(graphics::RenderIntf_t& renderer, const base::graphics::Rect_t& rect) const {
  RenderWithModifiers(renderer, rect, nullptr);
}

// The rectangle is unused because Draw has already scaled the context; the position comes from the
// frame's origin alone.
void TextComponent_t::RenderWithModifiers(graphics::RenderIntf_t& renderer, const base::graphics::Rect_t&,
                                          const DrawingModifiers_t* pass) const {
  // A pass's own opacity when the manipulations ran one; the shared modifiers otherwise.
  const DrawingModifiers_t& modifiers = pass != nullptr ? *pass : *mDrawingModifiers;
  graphics::LabelIntf_t& label = Label();
  const base::graphics::Point_t anchor = Frame().TopLeft();
  // The box is filled before the label is drawn, otherwise it would cover the text.
  if (mOpaqueBox) {
    renderer.SetFillColor(gcDefaultColor);
    renderer.FillRect(base::graphics::AlignedLabelGlyphFrame(label, anchor, mHorizontalAlignment, mVerticalAlignment));
  }
  // Set on every draw, since the cached label may still carry the colour of a pass with another
  // opacity.
  label.Color(modifiers.ModifyColor(Color()));
  base::graphics::DrawAlignedLabel(renderer, label, anchor, mHorizontalAlignment, mVerticalAlignment);
}

std::shared_ptr<DrawingModifiersIntf_t> TextComponent_t::DrawingModifiers() const { return mDrawingModifiers; }

void TextComponent_t::DrawForHitTesting(graphics::RenderIntf_t& renderer, const base::graphics::Rect_t& rect) const {
  DrawWithOpaqueBox(renderer, rect);
}

void TextComponent_t::Color(const base::graphics::Color_t& color) {
  Component_t::Color(color);
  // Recolouring needs no new layout. With no label yet there is nothing to do, as Label() takes
  // the current colour when it builds one.
  if (mLabel) mLabel->Color(mDrawingModifiers->ModifyColor(Color()));
}

void TextComponent_t::FontFamily(const std::wstring& family) {
  mFontFamily = family;
  // Label() creates the font from the names and not from the family, so the two have to change
  // together.
  mFontNames = FontNamesForFamily(family);
  DropLabel();
  NeedsDisplay(true);
}

void TextComponent_t::FontSize(const double& size) {
  if (size == mFontSize) return;
  mFontSize = size;
  DropLabel();
  NeedsDisplay(true);
}

// On a component with an automatic kind this text lasts only until the next Update composes
// another.
void TextComponent_t::TextValue(const std::wstring& text) {
  if (text == mText) return;
  mText = text;
  DropLabel();
  NeedsDisplay(true);
}

std::wstring TextComponent_t::AutoTextTypeString() const {
  if (!mAutoTextType) return std::wstring();
  for (const auto& entry : hud_textcomponent::cKindTexts) {
    if (entry.kind == mAutoTextType.value()) return entry.text;
  }
  return std::wstring();
}

void TextComponent_t::IntervalIndex(unsigned int index) {
  // The group hands every marking its index on each update; the text changes only with it.
  if (index == mIntervalIndex) return;
  // Stored before Update, which computes the marking's number from it.
  mIntervalIndex = index;
  Update();
  NeedsDisplay(true);
}

// The label is laid out without regard to alignment, which is applied when drawing and measuring,
// so a redraw is enough and the label stays.
void TextComponent_t::HorizontalAlignment(base::graphics::HorizontalAlignment_t alignment) {
  mHorizontalAlignment = alignment;
  NeedsDisplay(true);
}

void TextComponent_t::VerticalAlignment(base::graphics::VerticalAlignment_t alignment) {
  mVerticalAlignment = alignment;
  NeedsDisplay(true);
}

// The reference is valid only until the label is dropped: a caller must not hold it across a
// change of text, font family or size. Being const, the method can build the label during drawing
// and measuring because the field is mutable.
graphics::LabelIntf_t& TextComponent_t::Label() const {
  if (!mLabel) {
    const graphics::FactoryIntf_t& factory = GraphicsFactory();
    const base::graphics::Color_t color = mDrawingModifiers->ModifyColor(Color());
    const std::unique_ptr<graphics::FontIntf_t> font =
        factory.CreateFont(mFontNames, static_cast<float>(mFontSize));
    mLabel = factory.CreateLabel(mText, *font, color, graphics::LabelAttributes_t());
  }
  return *mLabel;
}

// With the anchor at (100, 50), both alignments centred and a text box of 40 by 10, the corner is
// (80, 45).
base::graphics::Point_t TextComponent_t::GetTopLeftPoint() const {
  using hud_textcomponent::Offset;
  const base::graphics::Rect_t bounds = Label().TypographicsBounds();
  const base::graphics::Rect_t frame = Frame();
  return base::graphics::Point_t(frame.x - Offset(static_cast<int>(mHorizontalAlignment), bounds.width),
                                 frame.y - Offset(static_cast<int>(mVerticalAlignment), bounds.height));
}

// For a box 40 wide centred on an anchor at 100, the left edge is 80, so left gives 80, centre 100
// and right 120. Asking for the present alignment returns the frame's own x. The frame and the
// alignment are not changed; the caller has to set both.
double TextComponent_t::PositionForHorizontalAlignment(base::graphics::HorizontalAlignment_t alignment) const {
  const double width = Label().TypographicsBounds().width;
  return GetTopLeftPoint().x + hud_textcomponent::Offset(static_cast<int>(alignment), width);
}

// The same along the height: a box 10 high centred on 50 gives 45 for top and 55 for bottom.
double TextComponent_t::PositionForVerticalAlignment(base::graphics::VerticalAlignment_t alignment) const {
  const double height = Label().TypographicsBounds().height;
  return GetTopLeftPoint().y + hud_textcomponent::Offset(static_cast<int>(alignment), height);
}

// Each change to the text, the font names or the size must end here, or the old layout would go on
// being drawn and measured.
void TextComponent_t::DropLabel() const { mLabel.reset(); }

}  // namespace hud
