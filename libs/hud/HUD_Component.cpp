/*
 * Loads, copies, recolours, updates and draws a gauge component, and writes it back to JSON. New
 * values or interval data are stored first, then the kind's Update runs and the component is
 * marked for display. To draw, the manipulations first act on the renderer, then decide whether
 * the component shows at all, and then whether it renders straight to the target or through a
 * bitmap whose pixels they alter. The value map is never null, but the manipulation list may hold
 * null entries, so each loop over it tests for them.
 */
#include "HUD_Component.h"

#include <json/value.h>

#include <algorithm>
#include <ostream>

#include "BASE_String.h"
#include "BASE_System.h"
#include "BASE_Utf.h"
#include "GRAPHICS_RenderIntf.h"
#include "HUD_DrawingModifiers.h"
#include "HUD_GraphicsFactory.h"
#include "HUD_ImageHelpers.h"
#include "HUD_JsonValue.h"

namespace hud {

namespace hud_component {

const std::string cFrameKey = "frame";
const std::string cAuxiliaryTypeKey = "auxiliaryType";
const std::string cColorStyleKey = "colorStyle";
const std::string cColorKey = "color";
// Both keys are read, the single manipulation ahead of the list, but only the list form is
// written.
const std::string cManipulationKey = "manipulation";
const std::string cManipulationsKey = "manipulations";
const std::string cHideWhenUnknownKey = "hideWhenUnknown";
// Written only for a component that is not fully opaque, so that every other gauge file
// stays as it was; a reader that does not know the key reads the component as opaque.
const std::string cTransparencyKey = "transparency";

using Style_t = Component_t::ColorStyle_t;

// The styles with a JSON text, in the order they are tried.
struct StyleText_t {
  Style_t style;
  const wchar_t* text;
};
// The style none has no entry, because it is expressed by leaving the key out. The entry for
// custom serves reading only; ColorStyleString passes over it.
constexpr StyleText_t cStyleTexts[] = {{Style_t::background, L"background"},
                                       {Style_t::accent, L"accent"},
                                       {Style_t::accent2, L"accent2"},
                                       {Style_t::autoForeground, L"autoForeground"},
                                       {Style_t::custom, L"custom"}};

// The member of an object, or null when the holder is no object or has none.
const Json::Value* Member(const Json::Value& json, const std::string& key) {
  // JsonCpp's find asserts on a value that is neither an object nor null, so other kinds are
  // turned away first.
  if (!json.isObject()) return nullptr;
  return json.find(key.data(), key.data() + key.size());
}

void Append(Component_t::Manipulations_t& list, const Json::Value& json, std::wostream& errors) {
  // A null result adds nothing, so reading a file puts no null entries in the list.
  if (std::unique_ptr<Manipulation_t> made = MakeManipulation(json, errors)) list.emplace_back(std::move(made));
}

// The map of a component that was handed none; shared by all of them.
const std::shared_ptr<const ValueDataMap_t>& EmptyValueDataMap() {
  static const std::shared_ptr<const ValueDataMap_t> empty = std::make_shared<const ValueDataMap_t>();
  return empty;
}

bool SameIntervals(const IntervalData_t& a, const IntervalData_t& b) {
  return a.numberOfMarkings == b.numberOfMarkings && a.interval == b.interval && a.firstMarking == b.firstMarking &&
         a.lastMarking == b.lastMarking;
}

}  // namespace hud_component

// The order of reading matters: "color" is applied before "colorStyle", so a colour given inside
// the style replaces it, while the text "custom" keeps it. Manipulations are appended in file
// order, which is also the order in which they later run.
Component_t::Component_t(const Json::Value& json, std::wostream& errors)
    : mValueDataMap(hud_component::EmptyValueDataMap()) {
  using namespace hud_component;
  // A component read from JSON starts as generic, unlike one made from a frame alone, which stays
  // at none.
  mValueDataType = ValueDataType_t::generic;
  mFrame = GfxRectValue(cFrameKey, json, mFrame, errors);
  if (Member(json, cColorKey) != nullptr) Color(GfxColorValue(cColorKey, json, gcDefaultColor, errors));
  const Json::Value* auxiliary = Member(json, cAuxiliaryTypeKey);
  if (auxiliary != nullptr && !auxiliary->isNull()) {
    const ValueDataType_t type =
        ValueData_t::TypeFromString(WStringValue(cAuxiliaryTypeKey, json, L"", errors), errors);
    // An unrecognised type leaves generic in place instead of overwriting it with none.
    if (type != ValueDataType_t::none) mValueDataType = type;
  }
  const Json::Value* style = Member(json, cColorStyleKey);
  // An object under the style key is itself the custom colour; anything else is read as the name
  // of a style.
  if (style != nullptr && style->isObject()) {
    Color(GfxColorValue(cColorStyleKey, json, gcDefaultColor, errors));
    mColorStyle = ColorStyle_t::custom;
  } else {
    mColorStyle = ColorStyleFromString(WStringValue(cColorStyleKey, json, L"", errors), errors);
  }
  if (const Json::Value* single = Member(json, cManipulationKey)) {
    if (single->isObject()) {
      Append(mManipulations, *single, errors);
    } else {
      errors << L"\"manipulation\" key requires an object";
    }
  }
  if (const Json::Value* list = Member(json, cManipulationsKey)) {
    if (list->isArray()) {
      for (const Json::Value& element : *list) Append(mManipulations, element, errors);
    } else {
      errors << L"\"manipulations\" key requires an array value\n";
    }
  }
  mHideWhenUnknown = BoolValue(cHideWhenUnknownKey, json, false, errors);
  // A fraction from 0 (opaque) to 1; the panels show it in whole percent, so a value
  // from outside that range is held at its nearer end.
  const double transparency = DoubleValue(cTransparencyKey, json, 0, errors);
  // For example, 1.5 becomes 1 and -0.2 becomes 0. The test is written as "greater than 0" so that
  // a NaN, which fails every comparison, also ends as 0.
  mTransparency = transparency > 0 ? std::min(transparency, 1.0) : 0;
}

Component_t::Component_t(const base::graphics::Rect_t& frame)
    : View_t(frame), mValueDataMap(hud_component::EmptyValueDataMap()) {}

Component_t::Component_t(const Component_t& other)
    : View_t(other),
      GraphicalSelectableIntf_t(),
      mIntervalData(other.mIntervalData),
      mColor(other.mColor),
      mValueDataType(other.mValueDataType),
      mValueDataMap(other.mValueDataMap),
      mColorStyle(other.mColorStyle),
      mHideWhenUnknown(other.mHideWhenUnknown),
      mTransparency(other.mTransparency) {
  for (const auto& manipulation : other.mManipulations) {
    // A null entry is copied as null, so the copy's list has the same length and order as the
    // source's.
    mManipulations.push_back(manipulation ? std::shared_ptr<Manipulation_t>(manipulation->Clone()) : nullptr);
  }
}

Component_t::~Component_t() = default;

std::unique_ptr<View_t> Component_t::Clone() const { return CloneComponent(); }

void Component_t::ColorStyle(ColorStyle_t style) {
  mColorStyle = style;
  // Only none resets the colour. A palette style keeps the present colour until the setter for
  // that style is next called, so a change of style has to be followed by handing out the palette
  // again.
  if (style == ColorStyle_t::none) Color(gcDefaultColor);
  NeedsDisplay(true);
}

void Component_t::BackgroundColor(const base::graphics::Color_t& color) {
  if (mColorStyle == ColorStyle_t::background) Color(color);
  NeedsDisplay(true);
}

void Component_t::AccentColor(const base::graphics::Color_t& color) {
  if (mColorStyle == ColorStyle_t::accent) Color(color);
  NeedsDisplay(true);
}

void Component_t::Accent2Color(const base::graphics::Color_t& color) {
  if (mColorStyle == ColorStyle_t::accent2) Color(color);
  NeedsDisplay(true);
}

void Component_t::AutoForegroundColor(const base::graphics::Color_t& color) {
  if (mColorStyle == ColorStyle_t::autoForeground) Color(color);
  NeedsDisplay(true);
}

void Component_t::CustomColor(const base::graphics::Color_t& color) {
  if (mColorStyle == ColorStyle_t::custom) Color(color);
  NeedsDisplay(true);
}

base::graphics::Color_t Component_t::Color() const { return mColor; }

// Stores the colour without marking the component for display; ColorStyle and the palette setters
// do that themselves after calling it.
void Component_t::Color(const base::graphics::Color_t& color) { mColor = color; }

Component_t::Keys_t Component_t::SupportedKeys() const {
  using namespace hud_component;
  return {gcComponentTypeKey, cFrameKey,        cAuxiliaryTypeKey, cColorStyleKey,     cColorKey,
          cManipulationKey,   cManipulationsKey, cHideWhenUnknownKey, cTransparencyKey};
}

// Writes a value mostly where it differs from what the constructor would assume, which keeps files
// short. For a palette style only the name is written, not the colour last applied, since the
// palette supplies that again.
std::unique_ptr<Json::Value> Component_t::JsonRepresentation() const {
  using namespace hud_component;
  auto json = std::make_unique<Json::Value>(Json::objectValue);
  Json::Value& object = *json;
  object[cFrameKey] = ValueFromGfxRect(mFrame);
  // Relies on the order of the enum: generic and whatever is numbered below it are left out, and
  // the constructor falls back to generic when the key is absent.
  if (static_cast<int>(mValueDataType) > static_cast<int>(ValueDataType_t::generic)) {
    object[cAuxiliaryTypeKey] = base::string::ToUtf8(ValueData_t::StringFromType(mValueDataType));
  }
  if (mColorStyle == ColorStyle_t::custom) {
    object[cColorStyleKey] = ValueFromGfxColor(Color());
  } else if (mColorStyle != ColorStyle_t::none) {
    object[cColorStyleKey] = base::string::ToUtf8(ColorStyleString());
  }
  Json::Value manipulations(Json::arrayValue);
  for (const auto& manipulation : mManipulations) {
    if (!manipulation) continue;
    // A manipulation that gives no JSON is skipped, and if none remain the key is not written at
    // all.
    if (std::unique_ptr<Json::Value> written = manipulation->JsonRepresentation()) {
      manipulations.append(std::move(*written));
    }
  }
  if (!manipulations.empty()) object[cManipulationsKey] = std::move(manipulations);
  if (mHideWhenUnknown) object[cHideWhenUnknownKey] = true;
  if (mTransparency > 0) object[cTransparencyKey] = mTransparency;
  return json;
}

bool Component_t::ExecuteOnAllComponents(const std::function<bool(Component_t&)>& function) {
  return function(*this);
}

void Component_t::DrawSelectionRect(graphics::RenderIntf_t& renderer, const base::graphics::Rect_t& bounds,
                                    double scale) const {
  // Running the manipulations first puts the outline under the same renderer changes as the
  // drawing itself.
  Manipulate(renderer, Frame());
  // The qualifier is needed: inside the class the bare name finds this member and not the free
  // function.
  hud::DrawSelectionRect(SelectionFrame(), renderer, bounds, scale);
}

base::graphics::Rect_t Component_t::SelectionFrame() const { return Frame(); }

// Draws the component into a single pixel and looks at its alpha. The drawing is shifted so that
// the tested point lands on that pixel: for the point (30, 12) everything moves by (-30, -12), and
// what was at (30, 12) falls on (0, 0). Any alpha above 0 counts as a hit, so a faint part is hit
// and a fully transparent gap is not. Without a bitmap or a pixel lock the answer is false.
bool Component_t::HitTest(const base::graphics::Point_t& point) const {
  std::unique_ptr<graphics::BitmapIntf_t> bitmap = GraphicsFactory().CreateBitmap(1, 1);
  if (!bitmap) return false;
  // The render lock lives only as long as this block, so it is released before the pixel lock is
  // taken.
  if (auto render = bitmap->RenderLock()) {
    graphics::RenderIntf_t& renderer = render->Renderer();
    renderer.TranslateContext(static_cast<float>(-point.x), static_cast<float>(-point.y));
    DrawForHitTesting(renderer, Frame());
  }
  auto pixels = bitmap->PixelLock();
  return pixels && pixels->ColorAt(0, 0).a > 0;
}

std::shared_ptr<DrawingModifiersIntf_t> Component_t::DrawingModifiers() const { return nullptr; }

void Component_t::DrawForHitTesting(graphics::RenderIntf_t& renderer, const base::graphics::Rect_t& rect) const {
  Draw(renderer, rect);
}

void Component_t::Frame(const base::graphics::Rect_t& frame) {
  // The shift must be worked out before mFrame is overwritten. A move from x 10 to x 25 gives dx
  // 15; a change of size alone gives 0 for both, and the manipulations are still told.
  const double dx = frame.x - mFrame.x;
  const double dy = frame.y - mFrame.y;
  mFrame = frame;
  for (const auto& manipulation : mManipulations) {
    if (manipulation) manipulation->UpdateForFramePositionChange(dx, dy);
  }
  NeedsDisplay(true);
}

void Component_t::ValueDataType(ValueDataType_t type) {
  mValueDataType = type;
  // The type selects which entry of the map ValueData returns, so what is shown has to be
  // recomputed even though the map is the same.
  Update();
  NeedsDisplay(true);
}

// The reference points into the current map, so it must not be kept across a call that replaces
// the map.
const ValueData_t& Component_t::ValueData() const {
  static const ValueData_t empty{};
  const auto found = mValueDataMap->find(mValueDataType);
  return found != mValueDataMap->end() ? found->second : empty;
}

void Component_t::ValueDataMap(const ValueDataMap_t& values) {
  // The copy is a new map object, so a later call of Values with the caller's own shared map will
  // not count as unchanged.
  SharedValueDataMap(std::make_shared<const ValueDataMap_t>(values));
}

void Component_t::SharedValueDataMap(std::shared_ptr<const ValueDataMap_t> values) {
  mValueDataMap = values ? std::move(values) : hud_component::EmptyValueDataMap();
  Update();
  NeedsDisplay(true);
}

void Component_t::Values(std::shared_ptr<const ValueDataMap_t> values, const IntervalData_t& data) {
  // Null is replaced before the comparison, so handing in null twice running is recognised as the
  // same empty map.
  if (!values) values = hud_component::EmptyValueDataMap();
  // The maps are compared by pointer, not by content. That is cheap and holds because a map is not
  // altered once set: a caller with new values must pass a new map, as changes made inside the old
  // one would be skipped here.
  if (UpdatesOnlyFromValues() && values == mValueDataMap && hud_component::SameIntervals(data, mIntervalData)) {
    return;
  }
  mValueDataMap = std::move(values);
  mIntervalData = data;
  Update();
  NeedsDisplay(true);
}

void Component_t::IntervalData(const IntervalData_t& data) {
  mIntervalData = data;
  Update();
  NeedsDisplay(true);
}

// Neither Update nor a redraw is triggered here. Because the objects are shared, two components
// given the same list shift the same positions whenever either frame moves.
void Component_t::Manipulations(const Manipulations_t& manipulations) { mManipulations = manipulations; }

std::wstring Component_t::ColorStyleString() const {
  for (const auto& entry : hud_component::cStyleTexts) {
    if (entry.style == mColorStyle && entry.style != ColorStyle_t::custom) return entry.text;
  }
  return std::wstring();
}

Component_t::ColorStyle_t Component_t::ColorStyleFromString(const std::wstring& text, std::wostream& errors) {
  for (const auto& entry : hud_component::cStyleTexts) {
    if (text == entry.text) return entry.style;
  }
  // The match is exact and case-sensitive. The word "none" is not in the table either, so it is
  // reported like any unknown text, although the result is the same.
  if (!text.empty()) errors << L"Invalid color style specified: '" << text << L"'\n";
  return ColorStyle_t::none;
}

const Component_t::ColorStyleMap_t& Component_t::ColorStyleToLocalizedStringMap() {
  // The names are looked up on the first call and kept, so a later change of language would not
  // alter them.
  static const ColorStyleMap_t map = [] {
    const auto text = [](const wchar_t* key) { return base::string::Resource(L"hud", key, __FILE__, __LINE__); };
    return ColorStyleMap_t{{ColorStyle_t::none, text(L"none")},
                           {ColorStyle_t::background, text(L"background")},
                           {ColorStyle_t::accent, text(L"accent")},
                           {ColorStyle_t::accent2, text(L"accent2")},
                           {ColorStyle_t::autoForeground, text(L"auto_foreground")},
                           {ColorStyle_t::custom, text(L"custom")}};
  }();
  return map;
}

Component_t::ColorStyle_t Component_t::ColorStyleFromLocalizedString(const std::wstring& text) {
  for (const auto& [style, name] : ColorStyleToLocalizedStringMap()) {
    if (name == text) return style;
  }
  return ColorStyle_t::none;
}

void Component_t::Manipulate(graphics::RenderIntf_t& renderer, const base::graphics::Rect_t& rect) const {
  ManipulatePass(renderer, rect);
}

std::shared_ptr<DrawingModifiers_t> Component_t::ManipulatePass(graphics::RenderIntf_t& renderer,
                                                                const base::graphics::Rect_t& rect) const {
  if (mManipulations.empty()) return nullptr;
  // A copy is taken because the limits may be replaced for this pass. With markings from 0 to 60,
  // the manipulations receive 0 and 60 as minimum and maximum in place of the value's own limits;
  // the map they also receive is unchanged.
  ValueData_t value = ValueData();
  if (mIntervalData.numberOfMarkings != 0) {
    value.minimum = mIntervalData.firstMarking;
    value.maximum = mIntervalData.lastMarking;
  }
  std::shared_ptr<DrawingModifiersIntf_t> modifiers = DrawingModifiers();
  // A pass starts from the base opacity. Copies of a component may share its modifiers and
  // be drawn on other threads, so the pass runs on modifiers of its own, and its result is
  // recorded in the shared ones afterwards.
  const auto shared = std::dynamic_pointer_cast<DrawingModifiers_t>(modifiers);
  std::shared_ptr<DrawingModifiers_t> pass;
  // Modifiers of another kind, or none, are handed to the manipulations as they are; the result is
  // then null and RenderWithModifiers gets no pass.
  if (shared) {
    pass = shared->BeginPass();
    modifiers = pass;
  }
  for (const auto& manipulation : mManipulations) {
    if (manipulation) manipulation->Manipulate(renderer, modifiers, rect, value, *mValueDataMap);
  }
  if (shared) shared->EndPass(*pass);
  return pass;
}

bool Component_t::IsVisiblePostManipulation(const base::graphics::Rect_t& rect) const {
  if (mManipulations.empty()) return true;
  const ValueData_t value = ValueData();
  for (const auto& manipulation : mManipulations) {
    // One manipulation that says no is enough to hide the component; the rest are not asked.
    if (manipulation && !manipulation->IsVisiblePostManipulation(rect, value, *mValueDataMap)) return false;
  }
  return true;
}

bool Component_t::ShouldDrawManipulatedBitmap() const {
  if (mManipulations.empty()) return false;
  const ValueData_t value = ValueData();
  for (const auto& manipulation : mManipulations) {
    if (manipulation && manipulation->ShouldDrawManipulatedBitmap(value, *mValueDataMap)) return true;
  }
  return false;
}

void Component_t::ManipulateBitmap(graphics::BitmapPixelLockIntf_t& pixels) const {
  const ValueData_t value = ValueData();
  for (const auto& manipulation : mManipulations) {
    if (manipulation) manipulation->ManipulateBitmap(pixels, value, *mValueDataMap);
  }
}

void Component_t::RenderWithModifiers(graphics::RenderIntf_t& renderer, const base::graphics::Rect_t& rect,
                                      const DrawingModifiers_t*) const {
  Render(renderer, rect);
}

void Component_t::ManipulateAndRender(graphics::RenderIntf_t& renderer, const base::graphics::Rect_t& rect) const {
  // This comes before the visibility test, so the renderer may already be changed when the
  // function returns without drawing.
  const std::shared_ptr<DrawingModifiers_t> pass = ManipulatePass(renderer, rect);
  if (!IsVisiblePostManipulation(rect)) return;
  if (!ShouldDrawManipulatedBitmap()) {
    RenderWithModifiers(renderer, rect, pass.get());
    return;
  }
  // A negative size is refused with the zero one: no bitmap can be made for it.
  if (!(rect.width > 0 && rect.height > 0)) {
    base::system::Log(1, std::string("WARNING: attempted to manipulate bitmap for frame of 0 width and/or height."));
    return;
  }
  std::unique_ptr<graphics::BitmapIntf_t> bitmap = BitmapOfSize(rect.width, rect.height);
  if (!bitmap) {
    base::system::Log(1, std::string("WARNING: failed to render component's manipulated bitmap."));
    return;
  }
  if (auto render = bitmap->RenderLock()) {
    // The bitmap has its own origin, so the content is rendered at (0, 0) and the position is
    // applied when the bitmap is drawn. For a rectangle at (40, 20) sized 100 by 50, rendering
    // fills (0, 0, 100, 50) and the result is placed at (40, 20).
    RenderWithModifiers(render->Renderer(), base::graphics::Rect_t(0, 0, rect.width, rect.height), pass.get());
  }
  // The pixels are altered only once rendering has finished and its lock is gone. The finished
  // bitmap is then drawn through the renderer that the manipulations have already changed, so both
  // kinds of effect combine.
  if (auto pixels = bitmap->PixelLock()) ManipulateBitmap(*pixels);
  renderer.DrawBitmap(*bitmap, rect.TopLeft());
}

}  // namespace hud
