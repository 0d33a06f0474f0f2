/*
 * Projects an activity's track into the component's frame, hands the line to a draw strategy and
 * draws knob components at one point of it. Track sets the projection (scale, offsets, origin,
 * length), and both ways of placing the knob depend on it: TrackKnobDistancePercentage walks the
 * projected points, while TrackKnobPosition projects one latitude and longitude. Neither moves the
 * knob without a projected track. A change of line or colour has to go through
 * UpdateTrackLineDrawStrategy, because Render draws what the strategy was last given.
 */
#include "HUD_TrackLineComponent.h"

#include <json/value.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>
#include <ostream>

#include "GRAPHICS_RenderIntf.h"
#include "HUD_BitmapLineDraw.h"
#include "HUD_ComponentFactory.h"
#include "HUD_JsonValue.h"

namespace hud {

namespace hud_tracklinecomponent {

const std::string cPaddingKey = "padding";
const std::string cThicknessKey = "thickness";
const std::string cTrackColorKey = "trackColor";
const std::string cKnobComponentsKey = "trackKnobComponents";

std::unique_ptr<LineDrawStrategyIntf_t> TrackLineDrawStrategy() { return std::make_unique<BitmapLineDraw_t>(); }

// Tells an absent key from a present one. The object test comes first because JsonCpp's find
// accepts only objects and null values.
bool HasMember(const Json::Value& json, const std::string& key) {
  return json.isObject() && json.find(key.data(), key.data() + key.size()) != nullptr;
}

// a - b as a signed 32-bit difference, wrapping as semicircle arithmetic does.
int32_t SemicircleDifference(int32_t a, int32_t b) {
  // Signed overflow would be undefined, so the subtraction runs on unsigned numbers. Across the
  // 180th meridian, -2147483647 minus 2147483647 gives 2, the short way round.
  return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}

// A value-map coordinate rounded half away from zero into 32 bits; 0 without a value.
int32_t RoundedSemicircles(const ValueDataMap_t& values, ValueDataType_t type) {
  const auto found = values.find(type);
  if (found == values.end() || !found->second.value) return 0;
  const double v = std::round(found->second.value.value());
  // NaN would fail both range tests below and reach the cast, which is undefined for it; the two
  // limits keep numbers too large for 32 bits away from the same cast.
  if (std::isnan(v)) return 0;
  if (v >= static_cast<double>(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
  if (v <= static_cast<double>(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(v);
}

}  // namespace hud_tracklinecomponent

TrackLineComponent_t::TrackLineComponent_t(const Json::Value& json, const std::wstring& folder, std::wostream& errors)
    : Component_t(json, errors), mDrawStrategy(hud_tracklinecomponent::TrackLineDrawStrategy()) {
  using namespace hud_tracklinecomponent;
  mPadding = DoubleValue(cPaddingKey, json, 1.0, errors);
  mThickness = DoubleValue(cThicknessKey, json, 1.0, errors);
  // Read only when present, so that a file without the key keeps the member's initial colour.
  if (HasMember(json, cTrackColorKey)) mTrackColor = GfxColorValue(cTrackColorKey, json, gcDefaultColor, errors);
  if (HasMember(json, cKnobComponentsKey)) {
    const Json::Value& knobs = json[cKnobComponentsKey];
    if (!knobs.isArray()) {
      errors << L"Invalid value for key '" << cKnobComponentsKey.c_str() << L"', expected an array.\n";
    } else {
      for (const Json::Value& element : knobs) {
        if (std::unique_ptr<Component_t> knob = MakeComponent(element, folder, errors)) {
          // File order is kept, and Render draws in that order.
          mKnobComponents.push_back(std::shared_ptr<Component_t>(std::move(knob)));
        }
      }
    }
  }
}

TrackLineComponent_t::TrackLineComponent_t(const base::graphics::Rect_t& frame)
    : Component_t(frame), mDrawStrategy(hud_tracklinecomponent::TrackLineDrawStrategy()) {}

TrackLineComponent_t::TrackLineComponent_t(const TrackLineComponent_t& other)
    : Component_t(other),
      mDrawStrategy(hud_tracklinecomponent::TrackLineDrawStrategy()),
      mTrackColor(other.mTrackColor),
      mPadding(other.mPadding),
      mThickness(other.mThickness),
      mTrackLength(other.mTrackLength),
      mKnobX(other.mKnobX),
      mKnobY(other.mKnobY),
      mKnobFraction(other.mKnobFraction),
      mOffsetX(other.mOffsetX),
      mOffsetY(other.mOffsetY),
      mScale(other.mScale),
      mOriginLat(other.mOriginLat),
      mOriginLon(other.mOriginLon) {
  // Knobs hold a value map and colours of their own. If they were shared, an Update or a palette
  // change on the copy would reach the original's knobs too.
  for (const std::shared_ptr<Component_t>& knob : other.mKnobComponents) {
    mKnobComponents.push_back(std::shared_ptr<Component_t>(knob->CloneComponent()));
  }
  if (other.mPolylines) mPolylines = std::make_shared<LinePaths_t>(*other.mPolylines);
  // The new strategy has not been given a line yet; without this call it would wait for the next
  // Track or a matching palette change.
  UpdateTrackLineDrawStrategy();
}

TrackLineComponent_t::~TrackLineComponent_t() = default;

std::unique_ptr<Component_t> TrackLineComponent_t::CloneComponent() const {
  return std::make_unique<TrackLineComponent_t>(*this);
}

// Works in two passes: the first joins the boxes of the polylines, since the scale needs the
// extent of the whole track, and the second projects the points and adds up their distances. The
// old line is dropped at the start, so a track that projects nothing leaves no stale line.
void TrackLineComponent_t::Track(const Polylines_t& polylines) {
  mPolylines.reset();
  base::containers::optional<base::location::Box_t> box;
  for (const base::location::Polyline_t& polyline : polylines) {
    const base::containers::optional<base::location::Box_t> own = base::location::BoundingBox(polyline);
    if (!own) continue;
    box = box ? box.value().Union(own.value()) : own.value();
  }
  double length = 0.0;
  // A box of no extent on one axis (a straight ride along one meridian or one parallel) is
  // scaled by the other axis alone and centred on the flat one, so that it is drawn as the
  // line it is; only a track without extent on both axes (one place) projects nothing.
  if (box && (box.value().Width() != 0 || box.value().Height() != 0)) {
    mPolylines = std::make_shared<LinePaths_t>();
    const base::graphics::Rect_t frame = Frame();
    const double w = static_cast<double>(box.value().Width());
    const double h = static_cast<double>(box.value().Height());
    // A frame of 104 by 104 with thickness 2 and padding 1 leaves 100 by 100. A box 1000 wide and
    // 500 high gives scales of 0.1 and 0.2, and the smaller fits both axes. The line is then 100
    // by 50, so mOffsetX is 0 and mOffsetY is 25.
    const double availableWidth = frame.width - mThickness - 2 * mPadding;
    const double availableHeight = frame.height - mThickness - 2 * mPadding;
    // One scale for both axes keeps the track's proportions (in semicircles).
    if (w == 0) {
      mScale = availableHeight / h;
    } else if (h == 0) {
      mScale = availableWidth / w;
    } else {
      mScale = availableHeight / h < availableWidth / w ? availableHeight / h : availableWidth / w;
    }
    mOffsetX = (availableWidth - mScale * w) / 2;
    mOffsetY = (availableHeight - mScale * h) / 2;
    // Distances are taken from the south-west corner and grow northwards, while y grows downwards,
    // hence h - dy below. In the example above the northern edge lands at y 27 and the southern at
    // 77.
    mOriginLat = box.value().South();
    mOriginLon = box.value().West();
    const double left = mPadding + mOffsetX + mThickness / 2;
    const double top = mPadding + mOffsetY + mThickness / 2;
    bool havePrevious = false;
    base::graphics::Point_t previous;
    for (const base::location::Polyline_t& polyline : polylines) {
      if (polyline.empty()) continue;
      graphics::PointList_t& points = mPolylines->emplace_back();
      points.reserve(polyline.size());
      for (const base::location::Position_t& p : polyline) {
        const double dx = hud_tracklinecomponent::SemicircleDifference(p.Lon(), mOriginLon);
        const double dy = hud_tracklinecomponent::SemicircleDifference(p.Lat(), mOriginLat);
        const base::graphics::Point_t point(left + dx * mScale, top + (h - dy) * mScale);
        // The gap to the previous polyline counts as if it were drawn.
        if (havePrevious) length += std::hypot(point.x - previous.x, point.y - previous.y);
        points.push_back(point);
        previous = point;
        havePrevious = true;
      }
    }
  }
  mTrackLength = length;
  // Needs the new points and length, so it follows both. It also applies a fraction that arrived
  // before the track did.
  TrackKnobDistancePercentage(mKnobFraction);
  // Runs with a null mPolylines too, so that the strategy learns that the former line is gone.
  UpdateTrackLineDrawStrategy();
  NeedsDisplay(true);
}

// Adds up leg lengths until the wanted distance falls within a leg, then interpolates there. The
// fraction is stored before the test for a track, so that Track can apply it later. Gaps between
// polylines are walked as legs, which must match how Track measures mTrackLength.
void TrackLineComponent_t::TrackKnobDistancePercentage(double fraction) {
  mKnobFraction = fraction;
  if (!mPolylines) return;
  // Held in single precision; a fraction far beyond the track stays a finite float.
  const double wanted = fraction * mTrackLength;
  const float target = static_cast<float>(std::clamp(wanted, -static_cast<double>(FLT_MAX), static_cast<double>(FLT_MAX)));
  double walked = 0.0;
  bool havePrevious = false;
  base::graphics::Point_t p;
  for (const graphics::PointList_t& points : *mPolylines) {
    for (const base::graphics::Point_t& q : points) {
      // Set before the leg is tested, so that the knob rests on the last point when the walk runs
      // out, as with a fraction of 1.5 or a target that single precision rounded up past the end.
      mKnobX = q.x;
      mKnobY = q.y;
      if (havePrevious) {
        const double d = std::hypot(q.x - p.x, q.y - p.y);
        if (walked + d >= target) {
          // A leg of no length (repeated points) holds the knob on its point.
          if (d > 0.0) {
            // With legs of 3 and 5, a fraction of 0.5 wants 4 of 8. The first leg ends at 3, so
            // the knob goes (4 - 3) / 5, a fifth of the way, along the second.
            mKnobX = p.x + (q.x - p.x) * (target - walked) / d;
            mKnobY = p.y + (q.y - p.y) * (target - walked) / d;
          }
          NeedsDisplay(true);
          return;
        }
        walked += d;
      }
      p = q;
      havePrevious = true;
    }
  }
  NeedsDisplay(true);
}

// Leaves mKnobFraction alone, so a later Track puts the knob at the stored fraction until the next
// position arrives. A position outside the track's box is not held to it and may land outside the
// frame.
void TrackLineComponent_t::TrackKnobPosition(const base::location::Position_t& position) {
  if (!mPolylines) return;
  using hud_tracklinecomponent::SemicircleDifference;
  const base::graphics::Rect_t frame = Frame();
  mKnobX = mPadding + mThickness / 2 + mOffsetX + SemicircleDifference(position.Lon(), mOriginLon) * mScale;
  // Measured from the bottom edge, yet equal to the y that Track computes from the top, because
  // the frame's height is the scaled box plus twice the offset, padding and half thickness. In
  // Track's example the southern edge gives 104 - (0 + 1 + 1 + 25), again 77.
  mKnobY = frame.height -
           (SemicircleDifference(position.Lat(), mOriginLat) * mScale + mThickness / 2 + mPadding + mOffsetY);
  NeedsDisplay(true);
}

void TrackLineComponent_t::UpdateTrackLineDrawStrategy() const {
  mDrawStrategy->UpdateLine(mPolylines, Frame(), mTrackColor, mThickness);
}

void TrackLineComponent_t::Update() {
  using hud_tracklinecomponent::RoundedSemicircles;
  for (const std::shared_ptr<Component_t>& knob : mKnobComponents) knob->SharedValueDataMap(SharedValueDataMap());
  const int32_t lat = RoundedSemicircles(ValueDataMap(), ValueDataType_t::positionLat);
  const int32_t lon = RoundedSemicircles(ValueDataMap(), ValueDataType_t::positionLon);
  TrackKnobPosition(base::location::Position_t(lat, lon));
}

void TrackLineComponent_t::Draw(graphics::RenderIntf_t& renderer, const base::graphics::Rect_t& rect) const {
  renderer.TranslateContext(static_cast<float>(rect.x), static_cast<float>(rect.y));
  const base::graphics::Rect_t frame = Frame();
  // The line and knob are laid out in frame units: a different rectangle stretches them.
  if (frame.width > 0 && frame.height > 0) {
    // A rectangle 200 wide for a frame 100 wide scales by 2. A frame without width or height is
    // left unscaled, as it cannot be divided by.
    renderer.ScaleContext(static_cast<float>(rect.width / frame.width),
                          static_cast<float>(rect.height / frame.height));
  }
  ManipulateAndRender(renderer, rect);
}

// The line's points are already in frame units, so it is drawn before the move to the knob point;
// the knobs follow and lie on top of it. A knob frame at -5, -5 of size 10 by 10 is centred on the
// point.
void TrackLineComponent_t::Render(graphics::RenderIntf_t& renderer, const base::graphics::Rect_t&) const {
  mDrawStrategy->Draw(renderer);
  renderer.TranslateContext(static_cast<float>(mKnobX), static_cast<float>(mKnobY));
  for (const std::shared_ptr<Component_t>& knob : mKnobComponents) knob->Draw(renderer, knob->Frame());
}

void TrackLineComponent_t::UnloadDrawCaches() const { mDrawStrategy->UnloadDrawCache(); }

// The strategy was handed the colour, so changing the member alone would not reach the drawn line.
// The palette setters that call this flag the redraw.
void TrackLineComponent_t::PaletteColor(ColorStyle_t style, const base::graphics::Color_t& color) {
  if (ColorStyle() == style) {
    mTrackColor = color;
    UpdateTrackLineDrawStrategy();
  }
}

// Like the other palette setters, flags a redraw even when the line keeps its colour, since the
// knobs were given the new one.
void TrackLineComponent_t::BackgroundColor(const base::graphics::Color_t& color) {
  PaletteColor(ColorStyle_t::background, color);
  for (const std::shared_ptr<Component_t>& knob : mKnobComponents) knob->BackgroundColor(color);
  NeedsDisplay(true);
}

void TrackLineComponent_t::AccentColor(const base::graphics::Color_t& color) {
  PaletteColor(ColorStyle_t::accent, color);
  for (const std::shared_ptr<Component_t>& knob : mKnobComponents) knob->AccentColor(color);
  NeedsDisplay(true);
}

void TrackLineComponent_t::Accent2Color(const base::graphics::Color_t& color) {
  PaletteColor(ColorStyle_t::accent2, color);
  for (const std::shared_ptr<Component_t>& knob : mKnobComponents) knob->Accent2Color(color);
  NeedsDisplay(true);
}

void TrackLineComponent_t::AutoForegroundColor(const base::graphics::Color_t& color) {
  PaletteColor(ColorStyle_t::autoForeground, color);
  for (const std::shared_ptr<Component_t>& knob : mKnobComponents) knob->AutoForegroundColor(color);
  NeedsDisplay(true);
}

void TrackLineComponent_t::CustomColor(const base::graphics::Color_t& color) {
  PaletteColor(ColorStyle_t::custom, color);
  for (const std::shared_ptr<Component_t>& knob : mKnobComponents) knob->CustomColor(color);
  NeedsDisplay(true);
}

Component_t::Keys_t TrackLineComponent_t::SupportedKeys() const {
  using namespace hud_tracklinecomponent;
  Keys_t keys = Component_t::SupportedKeys();
  keys.insert({cKnobComponentsKey, cPaddingKey, cThicknessKey, cTrackColorKey});
  return keys;
}

std::unique_ptr<Json::Value> TrackLineComponent_t::JsonRepresentation() const {
  using namespace hud_tracklinecomponent;
  std::unique_ptr<Json::Value> json = Component_t::JsonRepresentation();
  // The base's result may be null, and the writes below need an object.
  if (!json) json = std::make_unique<Json::Value>(Json::objectValue);
  (*json)[gcComponentTypeKey] = "trackLine";
  (*json)[cPaddingKey] = mPadding;
  (*json)[cThicknessKey] = mThickness;
  // Written so that a saved gauge keeps the line's colour; a colour style that the
  // template sets replaces it again when the gauge is read.
  (*json)[cTrackColorKey] = ValueFromGfxColor(mTrackColor);
  // Without knobs the key is left out, which the constructor reads back as no knobs. A knob that
  // gives no JSON is dropped from the array.
  if (!mKnobComponents.empty()) {
    Json::Value knobs(Json::arrayValue);
    for (const std::shared_ptr<Component_t>& knob : mKnobComponents) {
      if (std::unique_ptr<Json::Value> knobJson = knob->JsonRepresentation()) knobs.append(*knobJson);
    }
    (*json)[cKnobComponentsKey] = knobs;
  }
  return json;
}

// A false from one knob does not end the loop: the remaining knobs are still visited, and only the
// call on this component is withheld.
bool TrackLineComponent_t::ExecuteOnAllComponents(const std::function<bool(Component_t&)>& function) {
  bool result = true;
  for (const std::shared_ptr<Component_t>& knob : mKnobComponents) {
    if (!knob->ExecuteOnAllComponents(function)) result = false;
  }
  if (!result) return false;
  return function(*this);
}

}  // namespace hud
