/*
 * Turns a value into its share of the value range and applies that share to the renderer, either
 * as a rotation about a pivot or as a move along a direction plus an x and a y range. The
 * constructor stores the ranges already turned round for maxToMin, so Manipulate interpolates
 * without looking at the move direction, and JsonRepresentation has to turn them back.
 */
#include "HUD_TransformManipulation.h"

#include <json/value.h>

#include <ostream>
#include <utility>

#include "BASE_Utf.h"
#include "GRAPHICS_RenderIntf.h"
#include "GRAPHICS_RenderUtilities.h"
#include "HUD_JsonValue.h"

namespace hud {

namespace hud_transformmanipulation {

const wchar_t* const cTranslate = L"dynamicTranslate";
const wchar_t* const cRotate = L"dynamicRotate";

}  // namespace hud_transformmanipulation

TransformManipulation_t::TransformManipulation_t(const Json::Value& json, std::wostream& errors)
    : Manipulation_t(json, errors) {
  using namespace hud_transformmanipulation;
  const std::wstring type = WStringValue("type", json, L"", errors);
  if (type == cTranslate) {
    mTransformType = TransformType_t::dynamicTranslate;
  } else if (type == cRotate) {
    mTransformType = TransformType_t::dynamicRotate;
  } else {
    // The type stays none, so Manipulate applies no more than the clip; the keys below are read
    // regardless.
    errors << L"Unknown transform type: '" << type << L"'\n";
  }
  mMinAngle = DoubleValue("minAngle", json, 0.0, errors);
  mMaxAngle = DoubleValue("maxAngle", json, 0.0, errors);
  mClipRect = GfxRectValue("clipRect", json, base::graphics::Rect_t(), errors);
  mPivotPoint.x = DoubleValue("pivotPointX", json, 0.0, errors);
  mPivotPoint.y = DoubleValue("pivotPointY", json, 0.0, errors);
  mMaxRadius = DoubleValue("maxRadius", json, 0.0, errors);
  mMinX = DoubleValue("minX", json, 0.0, errors);
  mMaxX = DoubleValue("maxX", json, 0.0, errors);
  mMinY = DoubleValue("minY", json, 0.0, errors);
  mMaxY = DoubleValue("maxY", json, 0.0, errors);
  mInvertXAxis = BoolValue("invertXAxis", json, false, errors);
  mInvertYAxis = BoolValue("invertYAxis", json, false, errors);
  // Growing values move from the file's maximum towards its minimum. Rotation keeps its
  // angles: the move direction does not apply to it.
  if (mMoveDirection == MoveDirection_t::maxToMin) {
    // With minX 10 and maxX 110 the stored ends become 110 and 10, and a share of 0.25 gives 110 -
    // 100 * 0.25, which is 85 instead of 35.
    std::swap(mMinX, mMaxX);
    std::swap(mMinY, mMaxY);
  }
}

TransformManipulation_t::~TransformManipulation_t() = default;

std::unique_ptr<Manipulation_t> TransformManipulation_t::Clone() const {
  return std::make_unique<TransformManipulation_t>(*this);
}

std::wstring TransformManipulation_t::TypeString() const {
  using namespace hud_transformmanipulation;
  switch (mTransformType) {
    case TransformType_t::dynamicTranslate:
      return cTranslate;
    case TransformType_t::dynamicRotate:
      return cRotate;
    case TransformType_t::none:
      break;
  }
  return std::wstring();
}

const std::set<std::wstring>& TransformManipulation_t::SupportedManipulationTypes() {
  using namespace hud_transformmanipulation;
  static const std::set<std::wstring> types{cTranslate, cRotate};
  return types;
}

void TransformManipulation_t::Manipulate(graphics::RenderIntf_t& renderer, std::shared_ptr<DrawingModifiersIntf_t>,
                                         const base::graphics::Rect_t&, const ValueData_t& value,
                                         const ValueDataMap_t&) const {
  // Set before the rotation or translation, while these have not yet altered the renderer's
  // coordinates.
  if (!mClipRect.IsEmptyArea()) renderer.SetClip(mClipRect);
  // Normally 0 to 1, but a wrapped value below the minimum gives a negative share, and the
  // interpolations below then run past their first end.
  const double p = RangedValue(value).PercentageValue(mWrapValue);
  switch (mTransformType) {
    case TransformType_t::dynamicRotate:
      // From -120 to 120, a share of 0.75 gives 60.
      base::graphics::PivotRotate(renderer, mPivotPoint, mMinAngle + (mMaxAngle - mMinAngle) * p);
      break;
    case TransformType_t::dynamicTranslate: {
      // Taken from the value as passed in, not from the ranged one. An angle of 30 becomes -30
      // with x inverted, 150 with y inverted and 210 with both.
      double direction = value.angle;
      if (mInvertXAxis) direction = -direction;
      if (mInvertYAxis) direction = 180.0 - direction;
      // The radial move and the two range moves add up; with the default radius of 0 only the
      // ranges count.
      base::graphics::RadialTranslate(renderer, p * mMaxRadius, direction);
      renderer.TranslateContext(static_cast<float>(mMinX + (mMaxX - mMinX) * p), 0.0f);
      renderer.TranslateContext(0.0f, static_cast<float>(mMinY + (mMaxY - mMinY) * p));
      break;
    }
    case TransformType_t::none:
      break;
  }
}

// Shifts what is a position. Both ends of a range move by the same amount, so its length and a
// swapped order are kept; angles and the radius are no positions and stay.
void TransformManipulation_t::UpdateForFramePositionChange(double dx, double dy) {
  mPivotPoint.x += dx;
  mPivotPoint.y += dy;
  mMinX += dx;
  mMaxX += dx;
  mMinY += dy;
  mMaxY += dy;
  mClipRect.x += dx;
  mClipRect.y += dy;
}

Manipulation_t::Keys_t TransformManipulation_t::SupportedKeys() const {
  Keys_t keys = Manipulation_t::SupportedKeys();
  keys.insert({"type", "minAngle", "maxAngle", "pivotPointX", "pivotPointY", "maxRadius", "minX", "maxX", "minY",
               "maxY", "clipRect", "invertXAxis", "invertYAxis"});
  return keys;
}

std::unique_ptr<Json::Value> TransformManipulation_t::JsonRepresentation() const {
  std::unique_ptr<Json::Value> json = Manipulation_t::JsonRepresentation();
  Json::Value& object = *json;
  if (mTransformType != TransformType_t::none) object["type"] = base::string::ToUtf8(TypeString());
  // Only the keys of the current type are written, whatever else was read.
  if (mTransformType == TransformType_t::dynamicTranslate) {
    if (mMaxRadius != 0.0) object["maxRadius"] = mMaxRadius;
    // The ranges as they were read: the swap for maxToMin undone.
    const bool swapped = mMoveDirection == MoveDirection_t::maxToMin;
    // Stored ends of 110 and 10 are written as 10 and 110. Written as stored, they would be
    // swapped once more by the next read, and the motion would run backwards.
    object["minX"] = swapped ? mMaxX : mMinX;
    object["maxX"] = swapped ? mMinX : mMaxX;
    object["minY"] = swapped ? mMaxY : mMinY;
    object["maxY"] = swapped ? mMinY : mMaxY;
    if (mInvertXAxis) object["invertXAxis"] = true;
    if (mInvertYAxis) object["invertYAxis"] = true;
  } else if (mTransformType == TransformType_t::dynamicRotate) {
    object["minAngle"] = mMinAngle;
    object["maxAngle"] = mMaxAngle;
    object["pivotPointX"] = mPivotPoint.x;
    object["pivotPointY"] = mPivotPoint.y;
  }
  if (!mClipRect.IsEmptyArea()) object["clipRect"] = ValueFromGfxRect(mClipRect);
  return json;
}

}  // namespace hud
