/*
 * Builds a gauge from its JSON document and passes drawing, data and track changes on to the one
 * group that holds its components. The constructor creates that group first, because the kinds the
 * gauge is offered for and the keys it accepts are worked out from it. The data setters hand their
 * argument to the group and then mark the widget for redraw. Normal, highlighted and hit-test
 * drawing meet in the Draw overload that scales the group to the target rectangle; the last two
 * draw into a bitmap of their own first.
 */
#include "HUD_Widget.h"

#include <json/value.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <ostream>
#include <sstream>

#include "BASE_Path.h"
#include "BASE_Utf.h"
#include "GRAPHICS_RenderIntf.h"
#include "HUD_Component.h"
#include "HUD_GraphicsFactory.h"
#include "HUD_GroupComponent.h"
#include "HUD_ImageHelpers.h"
#include "HUD_JsonValue.h"

namespace hud {

namespace hud_widget {

const std::string cSupportedTypesKey = "supportedTypes";
const std::string cUnsupportedTypesKey = "unsupportedTypes";
const std::string cThumbnailPathKey = "thumbnailPath";
const std::string cUnlistedKey = "unlisted";
const std::wstring cDefaultDynamicWord = L"defaultDynamic";
const std::wstring cDefaultTextWord = L"defaultText";

using Types_t = std::set<ValueDataType_t>;

// Every keyed kind but generic and the excluded numbers.
Types_t AllKindsBut(std::initializer_list<std::pair<int, int>> excluded) {
  Types_t types;
  for (const ValueDataType_t type : ValueData_t::Types()) {
    const int number = static_cast<int>(type);
    bool out = number == 1;
    for (const auto& [first, last] : excluded) out = out || (number >= first && number <= last);
    if (!out) types.insert(type);
  }
  return types;
}

// Kinds a gauge that moves with its value is offered for.
const Types_t& DefaultDynamicImageTypes() {
  static const Types_t types = AllKindsBut({{3, 3}, {7, 19}, {21, 22}, {24, 29}, {31, 31}, {34, 40}});
  return types;
}

// Kinds a gauge that only shows text is offered for.
const Types_t& DefaultTextOnlyTypes() {
  static const Types_t types = AllKindsBut({{24, 25}, {28, 29}, {32, 32}, {34, 38}});
  return types;
}

void Insert(Widget_t::WidgetTypes_t& set, const Types_t& types) {
  for (const ValueDataType_t type : types) set.insert(WidgetType_t(type));
}

// False for none (0) as well as generic (1), so a failed key lookup never enters the supported
// set.
bool AboveGeneric(ValueDataType_t type) { return static_cast<int>(type) > static_cast<int>(ValueDataType_t::generic); }

// The document as an object: anything else reads as empty.
const Json::Value& AsObject(const Json::Value& json) {
  // Static because the function returns a reference, which must outlive the call.
  static const Json::Value empty(Json::objectValue);
  return json.isObject() ? json : empty;
}

}  // namespace hud_widget

// Works out the supported kinds in a fixed order: the listed ones, then the replacements that
// depend on the group's components, then the removals. The removals come last, so they also apply
// to default sets and win over a kind named in both lists.
Widget_t::Widget_t(const Json::Value& document, const std::wstring& folder, std::wostream& errors) {
  using namespace hud_widget;
  // A null document stays null, while an array, number or string is read as an object without
  // members.
  const Json::Value& json = document.isNull() ? document : AsObject(document);
  mGroup = std::make_shared<GroupComponent_t>(json, folder, errors);
  mUnlisted = BoolValue(cUnlistedKey, json, false, errors);
  // The presence of the key is what counts: an empty list still keeps the default sets from being
  // used further down.
  const bool hasSupported = json.isObject() && json.isMember(cSupportedTypesKey);
  if (hasSupported) {
    const Json::Value& list = json[cSupportedTypesKey];
    mStoredSupported = std::make_shared<const Json::Value>(list);
    if (list.isArray()) {
      for (const Json::Value& element : list) {
        const std::wstring word = element.isString() ? base::string::FromUtf8(element.asString()) : std::wstring();
        // The two default words stand for whole sets and can be mixed with single keys; the
        // results are merged and duplicates collapse.
        if (word == cDefaultDynamicWord) {
          Insert(mSupportedTypes, DefaultDynamicImageTypes());
        } else if (word == cDefaultTextWord) {
          Insert(mSupportedTypes, DefaultTextOnlyTypes());
        } else {
          const ValueDataType_t type = ValueData_t::TypeFromString(word, errors);
          if (AboveGeneric(type)) mSupportedTypes.insert(WidgetType_t(type));
        }
      }
    }
  }
  mThumbnailPath = FilePathValue(cThumbnailPathKey, json, folder, L"", errors);
  for (const ValueDataType_t type : mGroup->AuxiliaryValueDataTypes()) mAuxiliaryTypes.insert(WidgetType_t(type));
  if (mGroup->HasTrack()) mAuxiliaryTypes.insert(WidgetType_t(NonDataWidgetType_t::track));
  if (mGroup->HasLogo()) mAuxiliaryTypes.insert(WidgetType_t(NonDataWidgetType_t::logo));
  bool hasTextOnly = false;
  bool hasDynamic = false;
  mGroup->HasNonAuxiliaryComponents(hasTextOnly, hasDynamic);
  // Without components of its own that show a value, the gauge supports exactly its auxiliary
  // kinds, and the list read above is discarded.
  if (!hasTextOnly && !hasDynamic) {
    mSupportedTypes = mAuxiliaryTypes;
  } else if (!hasSupported) {
    mSupportedTypes.clear();
    // A gauge with both sorts of component gets the narrower dynamic set.
    Insert(mSupportedTypes, hasDynamic ? DefaultDynamicImageTypes() : DefaultTextOnlyTypes());
  }
  if (json.isObject() && json.isMember(cUnsupportedTypesKey)) {
    const Json::Value& list = json[cUnsupportedTypesKey];
    mStoredUnsupported = std::make_shared<const Json::Value>(list);
    if (list.isArray()) {
      for (const Json::Value& element : list) {
        const std::wstring word = element.isString() ? base::string::FromUtf8(element.asString()) : std::wstring();
        const ValueDataType_t type = ValueData_t::TypeFromString(word, errors);
        if (type != ValueDataType_t::none) mSupportedTypes.erase(WidgetType_t(type));
      }
    }
  }
  if (json.isObject()) {
    // Needs mGroup, since most accepted names may come from the group; unknown names are reported
    // but do not stop the load.
    const Keys_t supported = SupportedKeys();
    for (const std::string& name : json.getMemberNames()) {
      if (supported.count(name) == 0) errors << L"Unknown widget key: '" << base::string::FromUtf8(name) << L"'\n";
    }
  }
}

Widget_t::Widget_t(const GroupComponent_t& group) : mGroup(std::make_shared<GroupComponent_t>(group)) {}

// The copy gets a group object of its own, while the stored JSON lists are shared, which works
// because they are const. The redraw flag is not taken over: the View_t copy starts with it set.
Widget_t::Widget_t(const Widget_t& other)
    : View_t(other),
      GraphDataIntf_t(),
      mGroup(std::make_shared<GroupComponent_t>(*other.mGroup)),
      mValueDataType(other.mValueDataType),
      mSupportedTypes(other.mSupportedTypes),
      mStoredSupported(other.mStoredSupported),
      mStoredUnsupported(other.mStoredUnsupported),
      mAuxiliaryTypes(other.mAuxiliaryTypes),
      mThumbnailPath(other.mThumbnailPath),
      mOrigin(other.mOrigin),
      mUnlisted(other.mUnlisted) {}

Widget_t::~Widget_t() = default;

std::unique_ptr<View_t> Widget_t::Clone() const { return CloneWidget(); }

std::unique_ptr<Widget_t> Widget_t::CloneWidget() const { return std::make_unique<Widget_t>(*this); }

// The group's frame is the widget's frame; the mFrame inherited from View_t is not used here.
base::graphics::Rect_t Widget_t::Frame() const { return mGroup->Frame(); }

void Widget_t::Draw(graphics::RenderIntf_t& renderer, const base::graphics::Rect_t& rect) const {
  ComponentList_t all;
  for (const auto& child : mGroup->Children()) all.push_back(child.get());
  Draw(renderer, rect, all, false);
}

void Widget_t::Draw(graphics::RenderIntf_t& renderer, const base::graphics::Rect_t& rect,
                    const ComponentList_t& components) const {
  Draw(renderer, rect, components, false);
}

void Widget_t::DrawForHitTesting(graphics::RenderIntf_t& renderer, const base::graphics::Rect_t& rect) const {
  ComponentList_t all;
  for (const auto& child : mGroup->Children()) all.push_back(child.get());
  Draw(renderer, rect, all, true);
}

// Stretches the group from its own frame to `rect`, each axis by itself: a 200 by 100 frame drawn
// into 400 by 100 gets factors 2 and 1. A frame side of zero gives factor 1 instead of a division
// by zero.
void Widget_t::Draw(graphics::RenderIntf_t& renderer, const base::graphics::Rect_t& rect,
                    const ComponentList_t& components, bool forHitTesting) const {
  auto state = renderer.CreateSmartState();
  renderer.SetClip(rect);
  const base::graphics::Rect_t frame = Frame();
  const double sx = frame.width != 0 ? rect.width / frame.width : 1.0;
  const double sy = frame.height != 0 ? rect.height / frame.height : 1.0;
  renderer.TranslateContext(static_cast<float>(rect.x), static_cast<float>(rect.y));
  renderer.ScaleContext(static_cast<float>(sx), static_cast<float>(sy));
  mGroup->Draw(renderer, rect, components, forHitTesting);
  // The outlines of the components selected in the designer.
  for (const auto& selected : mGroup->GetSelected()) selected->DrawSelectionRect(renderer, frame, sy);
}

void Widget_t::DrawWithoutText(graphics::RenderIntf_t& renderer, const base::graphics::Rect_t& rect) const {
  mGroup->DrawWithoutText(renderer, rect);
}

// Draws at the origin of a scratch bitmap, colours the pixels there and then places the result at
// the top left of `rect`, so the overlay works on the gauge's pixels alone. An empty or negative
// rectangle draws nothing.
void Widget_t::DrawHighlighted(graphics::RenderIntf_t& renderer, const base::graphics::Rect_t& rect,
                               const base::graphics::Color_t& color) const {
  if (!(rect.width > 0 && rect.height > 0)) return;
  std::unique_ptr<graphics::BitmapIntf_t> bitmap = BitmapOfSize(rect.width, rect.height);
  if (!bitmap) return;
  if (auto render = bitmap->RenderLock()) Draw(render->Renderer(), base::graphics::Rect_t(0, 0, rect.width, rect.height));
  if (auto pixels = bitmap->PixelLock()) ColorOverlay(color, *pixels);
  renderer.DrawBitmap(*bitmap, rect.TopLeft());
}

// A hit needs a pixel that is not fully transparent, so gaps between components do not count. The
// gauge is drawn at its own size, which lets the offset from the frame's corner serve as the pixel
// position.
bool Widget_t::OverlapsWithPoint(const base::graphics::Point_t& point) const {
  const base::graphics::Rect_t frame = Frame();
  // Negative differences wrap to huge unsigned values: a point left of or above the frame
  // is outside. A size beyond any whole number (a damaged gauge file) counts as the largest,
  // which no bitmap can hold.
  const auto toUnsigned = [](double v) {
    const double rounded = std::round(v);
    // The negated comparison also catches NaN, for which every comparison is false.
    if (!(std::fabs(rounded) < 9.0e18)) return std::numeric_limits<uint32_t>::max();
    // Going through int64_t makes the wrap well defined, as converting a negative double straight
    // to unsigned is not: -5 becomes 4294967291.
    return static_cast<uint32_t>(static_cast<int64_t>(rounded));
  };
  const uint32_t x = toUnsigned(point.x - frame.x);
  const uint32_t y = toUnsigned(point.y - frame.y);
  const uint32_t w = toUnsigned(frame.width);
  const uint32_t h = toUnsigned(frame.height);
  if (w == 0 || h == 0 || x >= w || y >= h) return false;
  std::unique_ptr<graphics::BitmapIntf_t> bitmap = BitmapOfSize(w, h);
  if (!bitmap) return false;
  {
    // The inner block ends the render lock before the pixels are locked.
    auto render = bitmap->RenderLock();
    if (!render) return false;
    DrawForHitTesting(render->Renderer(), base::graphics::Rect_t(0, 0, w, h));
  }
  auto pixels = bitmap->PixelLock();
  if (!pixels) return false;
  try {
    return pixels->ColorAt(static_cast<int>(x), static_cast<int>(y)).a != 0;
  } catch (...) {
    return false;
  }
}

void Widget_t::UnloadDrawCaches() const { mGroup->UnloadDrawCaches(); }

// Setting the flag marks only the widget, but clearing it must reach the group too, because the
// getter reports true while either one is set.
void Widget_t::NeedsDisplay(bool needsDisplay) const {
  View_t::NeedsDisplay(needsDisplay);
  if (!needsDisplay) mGroup->NeedsDisplay(false);
}

bool Widget_t::NeedsDisplay() const { return View_t::NeedsDisplay() || mGroup->NeedsDisplay(); }

Widget_t::Keys_t Widget_t::SupportedKeys() const {
  using namespace hud_widget;
  Keys_t keys = mGroup->SupportedKeys();
  keys.insert({cSupportedTypesKey, cUnsupportedTypesKey, cThumbnailPathKey, cUnlistedKey});
  return keys;
}

// Writes the two lists as they were read, not the computed set, so a word such as defaultDynamic
// survives loading and saving. The group's members are added last and replace any of the same
// name.
std::unique_ptr<Json::Value> Widget_t::JsonRepresentation() const {
  using namespace hud_widget;
  auto json = std::make_unique<Json::Value>(Json::objectValue);
  (*json)[cUnlistedKey] = mUnlisted;
  if (mStoredSupported) (*json)[cSupportedTypesKey] = *mStoredSupported;
  if (mStoredUnsupported) (*json)[cUnsupportedTypesKey] = *mStoredUnsupported;
  if (!mThumbnailPath.empty()) (*json)[cThumbnailPathKey] = base::string::ToUtf8(mThumbnailPath);
  if (std::unique_ptr<Json::Value> group = mGroup->JsonRepresentation()) {
    for (const std::string& name : group->getMemberNames()) (*json)[name] = (*group)[name];
  }
  return json;
}

void Widget_t::CacheGraphDataRenderings(const GraphPointsFactories_t& factories,
                                        const measurement::UnitsIntf_t& units) {
  mGroup->CacheGraphDataRenderings(factories, units);
  NeedsDisplay(true);
}

void Widget_t::GraphData(std::shared_ptr<GraphPointsFactoryIntf_t> factory, const measurement::UnitsIntf_t& units) {
  mGroup->GraphData(std::move(factory), units);
  NeedsDisplay(true);
}

// The kind also becomes the group's default for graphs and is counted by UsedTypes from then on.
void Widget_t::ValueDataType(ValueDataType_t type) {
  mValueDataType = type;
  mGroup->DefaultGraphValueDataType(type);
  NeedsDisplay(true);
}

// Works on a copy of the map, so the caller's stays unchanged. The gauge's own value is stored
// under generic, replacing an entry already there, and the other kinds remain reachable under
// their own numbers.
void Widget_t::ValueData(const ValueData_t& value, const ValueDataMap_t& values) {
  auto copy = std::make_shared<ValueDataMap_t>(values);
  (*copy)[ValueDataType_t::generic] = value;
  mGroup->SharedValueDataMap(std::move(copy));
  NeedsDisplay(true);
}

void Widget_t::Track(const Polylines_t& track) {
  mGroup->Track(track);
  NeedsDisplay(true);
}

void Widget_t::TrackDistancePercentage(double percentage) {
  mGroup->TrackDistancePercentage(percentage);
  NeedsDisplay(true);
}

Widget_t::WidgetTypes_t Widget_t::UsedTypes() const {
  WidgetTypes_t types = mAuxiliaryTypes;
  // Skips none and generic, which are not real kinds of data.
  if (static_cast<int>(mValueDataType) >= 2) types.insert(WidgetType_t(mValueDataType));
  return types;
}

// Both sides must be under the limits of a class: 239 by 199 gives 0, 240 by 100 gives 1, and 100
// by 300 gives 2.
int Widget_t::WidgetSize() const {
  const base::graphics::Rect_t frame = Frame();
  if (frame.width < 240 && frame.height < 200) return 0;
  if (frame.width < 350 && frame.height < 300) return 1;
  return 2;
}

std::unique_ptr<Widget_t> MakeWidget(const std::wstring& path, std::wostream& errors) {
  const std::wstring::size_type slash = path.rfind(L'/');
  // The folder keeps its final slash: "gauges/a.json" gives "gauges/". A bare file name gives an
  // empty folder.
  const std::wstring folder = slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1);
  const Json::Value document = ReadJsonFile(path, errors);
  return std::make_unique<Widget_t>(document, folder, errors);
}

// The messages are collected in a local stream and dropped; use the other overload to see them.
std::unique_ptr<Widget_t> MakeWidget(const std::wstring& path) {
  std::wstringstream errors;
  return MakeWidget(path, errors);
}

}  // namespace hud
