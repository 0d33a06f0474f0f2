/*
 * Limits drawing to the part of a bar or wedge that the current value fills, by setting a clip on
 * the renderer. The constructor turns the file's keys into the form the drawing uses, negating the
 * padding of a backwards bar and swapping the angles for the maxToMin direction. Manipulate turns
 * the value into a fraction and passes a bar to one of two polygon builders, or sets a wedge path
 * itself. JsonRepresentation undoes both changes, so reading, drawing and writing must be altered
 * together.
 */
#include "HUD_ClipManipulation.h"

#include <json/value.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <utility>

#include "BASE_Utf.h"
#include "GRAPHICS_RenderIntf.h"
#include "GRAPHICS_RenderUtilities.h"
#include "HUD_JsonValue.h"

namespace hud {

namespace hud_clipmanipulation {

const wchar_t* const cWidthClip = L"dynamicWidthClip";
const wchar_t* const cHeightClip = L"dynamicHeightClip";
const wchar_t* const cRadialClip = L"dynamicRadialClip";

using base::graphics::Point_t;
using base::graphics::Rect_t;

// The run of a slanted end across a bar of the given thickness: the clip angle is measured
// from the perpendicular, so 0 gives no slant (tan of -90 degrees is huge, the run nearly 0).
double SlantRun(double clipAngle, double thickness) {
  // At 45 degrees a bar 20 thick gives 20 / |tan(-45)| = 20. The sign of the clip angle is lost in
  // the result, so the callers choose which way the ends lean.
  const double a = clipAngle - 90.0;
  // A clip angle of 90 would otherwise divide by tan(0), which is zero.
  if (a == 0.0) return 0.0;
  return std::fabs(thickness / std::tan(a * base::math::gcPi / 180.0));
}

// The filled part of a horizontal bar: from its left edge, or from its right edge when
// reversed, with both ends slanted by the clip angle.
void SetHorizontalClip(graphics::RenderIntf_t& renderer, const Rect_t& bar, double p, double padding, float clipAngle,
                       bool reversed) {
  const double lf = bar.x;
  const double rt = bar.x + bar.width;
  const double t = bar.y;
  const double b = bar.y + bar.height;
  const double o = SlantRun(clipAngle, bar.height);
  // The run is taken off the length so that a full bar ends at its edge: 200 wide with padding 10
  // and run 20 gives w = 10 + 0.5 * 170 = 95 at half and 180 at full, where w + o is 200. At p = 0
  // the padding still shows.
  const double w = padding + p * (bar.width - padding - o);
  graphics::PointList_t points;
  if (!reversed) {
    // A negative angle moves the bottom edge right by the run, any other angle the top edge; the
    // reversed shapes keep the same lean.
    if (clipAngle < 0) {
      points = {Point_t(lf, t), Point_t(lf + o, b), Point_t(lf + w + o, b), Point_t(lf + w, t)};
    } else {
      points = {Point_t(lf + o, t), Point_t(lf, b), Point_t(lf + w, b), Point_t(lf + w + o, t)};
    }
  } else {
    if (clipAngle < 0) {
      points = {Point_t(rt - w - o, t), Point_t(rt - w, b), Point_t(rt, b), Point_t(rt - o, t)};
    } else {
      points = {Point_t(rt, t), Point_t(rt - o, b), Point_t(rt - w - o, b), Point_t(rt - w, t)};
    }
  }
  renderer.SetClip(points);
}

// The filled part of a vertical bar: from its top edge, or from its bottom edge when
// reversed.
void SetVerticalClip(graphics::RenderIntf_t& renderer, const Rect_t& bar, double p, double padding, float clipAngle,
                     bool reversed) {
  const double lf = bar.x;
  const double rt = bar.x + bar.width;
  const double t = bar.y;
  const double b = bar.y + bar.height;
  const double o = SlantRun(clipAngle, bar.width);
  // The run now lies along the height: 100 high with no padding and no slant gives h = 25 at p =
  // 0.25.
  const double h = padding + p * (bar.height - padding - o);
  graphics::PointList_t points;
  if (!reversed) {
    // A negative angle puts the right side lower by the run, any other angle the left side, in
    // both directions.
    if (clipAngle < 0) {
      points = {Point_t(lf, t), Point_t(lf, t + h), Point_t(rt, t + h + o), Point_t(rt, t + o)};
    } else {
      points = {Point_t(lf, t + o), Point_t(lf, t + h + o), Point_t(rt, t + h), Point_t(rt, t)};
    }
  } else {
    if (clipAngle < 0) {
      points = {Point_t(lf, b - h - o), Point_t(lf, b - o), Point_t(rt, b), Point_t(rt, b - h)};
    } else {
      points = {Point_t(lf, b), Point_t(lf, b - h), Point_t(rt, b - h - o), Point_t(rt, b - o)};
    }
  }
  renderer.SetClip(points);
}

}  // namespace hud_clipmanipulation

ClipManipulation_t::ClipManipulation_t(const Json::Value& json, std::wostream& errors)
    : Manipulation_t(json, errors) {
  using namespace hud_clipmanipulation;
  const std::wstring type = WStringValue("type", json, L"", errors);
  if (type == cWidthClip) {
    mClipType = ClipType_t::dynamicWidthClip;
  } else if (type == cHeightClip) {
    mClipType = ClipType_t::dynamicHeightClip;
  } else if (type == cRadialClip) {
    mClipType = ClipType_t::dynamicRadialClip;
  } else {
    // An unknown type only adds this line; construction carries on with the remaining keys.
    errors << L"Invalid clip image type '" << type << L"'\n";
  }
  mPivotX = DoubleValue("pivotPointX", json, 0.0, errors);
  mPivotY = DoubleValue("pivotPointY", json, 0.0, errors);
  mMinAngle = DoubleValue("minAngle", json, 0.0, errors);
  mMaxAngle = DoubleValue("maxAngle", json, 0.0, errors);
  mRadius = DoubleValue("radius", json, 0.0, errors);
  mMinX = DoubleValue("minX", json, 0.0, errors);
  mMaxX = DoubleValue("maxX", json, 0.0, errors);
  mMinY = DoubleValue("minY", json, 0.0, errors);
  mMaxY = DoubleValue("maxY", json, 0.0, errors);
  mClipAngle = DoubleValue("clipAngle", json, 0.0, errors);
  mPadding = DoubleValue("padding", json, 0.0, errors);
  // A backwards bar measures its always-shown part backwards too.
  if (RunsBackwards()) mPadding = -mPadding;
  // Growing values open the wedge back from the file's maximum angle.
  if (mMoveDirection == MoveDirection_t::maxToMin) std::swap(mMinAngle, mMaxAngle);
}

ClipManipulation_t::~ClipManipulation_t() = default;

std::unique_ptr<Manipulation_t> ClipManipulation_t::Clone() const {
  return std::make_unique<ClipManipulation_t>(*this);
}

// Equal ends count as forwards, and a wedge never runs backwards. The answer needs the clip type
// and both ends, so the constructor must read those before it asks. Moving both ends by the same
// distance does not change it.
bool ClipManipulation_t::RunsBackwards() const {
  return (mClipType == ClipType_t::dynamicWidthClip && mMinX > mMaxX) ||
         (mClipType == ClipType_t::dynamicHeightClip && mMinY > mMaxY);
}

std::wstring ClipManipulation_t::TypeString() const {
  using namespace hud_clipmanipulation;
  switch (mClipType) {
    case ClipType_t::dynamicWidthClip:
      return cWidthClip;
    case ClipType_t::dynamicHeightClip:
      return cHeightClip;
    case ClipType_t::dynamicRadialClip:
      return cRadialClip;
    case ClipType_t::none:
      break;
  }
  return std::wstring();
}

const std::set<std::wstring>& ClipManipulation_t::SupportedManipulationTypes() {
  using namespace hud_clipmanipulation;
  static const std::set<std::wstring> types{cWidthClip, cHeightClip, cRadialClip};
  return types;
}

void ClipManipulation_t::Manipulate(graphics::RenderIntf_t& renderer, std::shared_ptr<DrawingModifiersIntf_t>,
                                    const base::graphics::Rect_t& frame, const ValueData_t& value,
                                    const ValueDataMap_t&) const {
  using namespace hud_clipmanipulation;
  // The clip follows the value's own range; the manipulation's range keys do not apply.
  const double p = value.PercentageValue(false);
  const bool reversed = mMoveDirection == MoveDirection_t::maxToMin;
  const float clipAngle = static_cast<float>(mClipAngle);
  switch (mClipType) {
    case ClipType_t::dynamicWidthClip:
      // The horizontal extent comes from the file, the vertical one from the frame. A backwards
      // bar has a negative width: from 200 to 0 with padding 10, no slant and not reversed, w goes
      // from -10 to -200, so the fill grows leftwards.
      SetHorizontalClip(renderer, Rect_t(mMinX, frame.y, mMaxX - mMinX, frame.height), p, mPadding, clipAngle,
                        reversed);
      break;
    case ClipType_t::dynamicHeightClip:
      SetVerticalClip(renderer, Rect_t(frame.x, mMinY, frame.width, mMaxY - mMinY), p, mPadding, clipAngle,
                      reversed);
      break;
    case ClipType_t::dynamicRadialClip: {
      // Long enough to reach every corner of the drawing from the pivot.
      const Point_t pivot(mPivotX, mPivotY);
      double radius = 0.0;
      // The farthest corner sets the radius: for a 300 by 400 frame at the origin, a pivot at (0,
      // 0) gives 500 and one at the centre 250.
      for (const Point_t& corner : {frame.TopLeft(), frame.TopRight(), frame.BottomLeft(), frame.BottomRight()}) {
        radius = std::max(radius, std::hypot(corner.x - pivot.x, corner.y - pivot.y));
      }
      const double start = mMinAngle;
      // The padding is the part of the wedge open at p = 0: from 0 to 180 degrees with padding 20,
      // the end is at 20, then at 100 for p = 0.5, and at 180 for p = 1.
      const double end = start + mPadding + (mMaxAngle - start - mPadding) * p;
      renderer.SetClip(base::graphics::RadialClipPath(pivot, radius, start, end));
      break;
    }
    case ClipType_t::none:
      break;
  }
}

// Only positions move; the angles and the padding do not depend on where the frame is.
void ClipManipulation_t::UpdateForFramePositionChange(double dx, double dy) {
  mPivotX += dx;
  mMinX += dx;
  mMaxX += dx;
  mPivotY += dy;
  mMinY += dy;
  mMaxY += dy;
}

Manipulation_t::Keys_t ClipManipulation_t::SupportedKeys() const {
  Keys_t keys = Manipulation_t::SupportedKeys();
  keys.insert({"type", "pivotPointX", "pivotPointY", "radius", "minAngle", "maxAngle", "minX", "maxX", "minY", "maxY",
               "clipAngle", "padding"});
  return keys;
}

std::unique_ptr<Json::Value> ClipManipulation_t::JsonRepresentation() const {
  std::unique_ptr<Json::Value> json = Manipulation_t::JsonRepresentation();
  if (!json) json = std::make_unique<Json::Value>(Json::objectValue);
  Json::Value& object = *json;
  if (mClipType != ClipType_t::none) {
    object["type"] = base::string::ToUtf8(TypeString());
    if (mClipType == ClipType_t::dynamicRadialClip) {
      object["pivotPointX"] = mPivotX;
      object["pivotPointY"] = mPivotY;
    } else if (mClipType == ClipType_t::dynamicWidthClip) {
      object["minX"] = mMinX;
      object["maxX"] = mMaxX;
    } else if (mClipType == ClipType_t::dynamicHeightClip) {
      object["minY"] = mMinY;
      object["maxY"] = mMaxY;
    }
  }
  // Left out when zero, which is what the constructor takes for an absent key.
  if (mClipAngle != 0.0) object["clipAngle"] = mClipAngle;
  // A bar from 200 to 0 read with padding 10 holds -10, and 10 is written again; otherwise the
  // next reading would flip the sign once more.
  object["padding"] = RunsBackwards() ? -mPadding : mPadding;
  const bool swapped = mMoveDirection == MoveDirection_t::maxToMin;
  // For maxToMin, angles 0 and 180 are held as 180 and 0. They are written in the file's order
  // because the constructor swaps them at each reading.
  object["minAngle"] = swapped ? mMaxAngle : mMinAngle;
  object["maxAngle"] = swapped ? mMinAngle : mMaxAngle;
  return json;
}

}  // namespace hud
