// The manipulation that turns a component about a pivot (a needle) or moves it along a
// direction and two ranges (a marker on a scale) as its value grows.
#pragma once

#include <set>
#include <string>

#include "HUD_Manipulation.h"

namespace hud {

class TransformManipulation_t : public Manipulation_t {
 public:
  enum class TransformType_t { none = 0, dynamicTranslate = 1, dynamicRotate = 2 };

  // Reads the base keys, then the transform's; problems become lines in `errors`.
  TransformManipulation_t(const Json::Value& json, std::wostream& errors);
  TransformManipulation_t(const TransformManipulation_t&) = default;
  TransformManipulation_t& operator=(const TransformManipulation_t&) = default;
  ~TransformManipulation_t() override;

  std::unique_ptr<Manipulation_t> Clone() const override;

  // "dynamicTranslate" or "dynamicRotate"; empty for none.
  std::wstring TypeString() const;
  // {"dynamicTranslate", "dynamicRotate"}.
  static const std::set<std::wstring>& SupportedManipulationTypes();

  void Manipulate(graphics::RenderIntf_t& renderer, std::shared_ptr<DrawingModifiersIntf_t> modifiers,
                  const base::graphics::Rect_t& frame, const ValueData_t& value,
                  const ValueDataMap_t& values) const override;
  void UpdateForFramePositionChange(double dx, double dy) override;
  Keys_t SupportedKeys() const override;
  std::unique_ptr<Json::Value> JsonRepresentation() const override;

  TransformType_t TransformType() const { return mTransformType; }
  const base::graphics::Point_t& PivotPoint() const { return mPivotPoint; }
  // As stored: swapped for maxToMin, so that the first end is where the minimum value puts
  // the component.
  double MinX() const { return mMinX; }
  double MaxX() const { return mMaxX; }
  double MinY() const { return mMinY; }
  double MaxY() const { return mMaxY; }
  const base::graphics::Rect_t& ClipRect() const { return mClipRect; }

 private:
  TransformType_t mTransformType = TransformType_t::none;
  double mMinAngle = 0.0;
  double mMaxAngle = 0.0;
  base::graphics::Point_t mPivotPoint;
  double mMaxRadius = 0.0;
  double mMinX = 0.0;
  double mMaxX = 0.0;
  double mMinY = 0.0;
  double mMaxY = 0.0;
  base::graphics::Rect_t mClipRect;
  bool mInvertXAxis = false;
  bool mInvertYAxis = false;
};

}  // namespace hud
