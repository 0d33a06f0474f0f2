// The manipulation that reveals a growing part of a component as its value grows: a bar
// filling from one side (optionally with slanted ends), or a pie wedge opening clockwise
// about a pivot. It only sets the renderer's clip; the component draws as usual.
#pragma once

#include <set>
#include <string>

#include "HUD_Manipulation.h"

namespace hud {

class ClipManipulation_t : public Manipulation_t {
 public:
  enum class ClipType_t { none = 0, dynamicWidthClip = 1, dynamicHeightClip = 2, dynamicRadialClip = 3 };

  // Reads the base keys, then the clip's; an unknown "type" leaves the kind none with a
  // line in `errors`. A bar that runs backwards (minimum above maximum) keeps its padding
  // negated, and maxToMin keeps the two angles swapped; JsonRepresentation undoes both.
  ClipManipulation_t(const Json::Value& json, std::wostream& errors);
  ClipManipulation_t(const ClipManipulation_t&) = default;
  ClipManipulation_t& operator=(const ClipManipulation_t&) = default;
  ~ClipManipulation_t() override;

  std::unique_ptr<Manipulation_t> Clone() const override;

  // "dynamicWidthClip", "dynamicHeightClip" or "dynamicRadialClip"; empty for none.
  std::wstring TypeString() const;
  static const std::set<std::wstring>& SupportedManipulationTypes();

  void Manipulate(graphics::RenderIntf_t& renderer, std::shared_ptr<DrawingModifiersIntf_t> modifiers,
                  const base::graphics::Rect_t& frame, const ValueData_t& value,
                  const ValueDataMap_t& values) const override;
  void UpdateForFramePositionChange(double dx, double dy) override;
  Keys_t SupportedKeys() const override;
  std::unique_ptr<Json::Value> JsonRepresentation() const override;

  ClipType_t ClipType() const { return mClipType; }

 private:
  // Whether the bar's extent is given from its far end back to its near end.
  bool RunsBackwards() const;

  ClipType_t mClipType = ClipType_t::none;
  double mPivotX = 0.0;
  double mPivotY = 0.0;
  double mMinAngle = 0.0;
  double mMaxAngle = 0.0;
  double mRadius = 0.0;  // read and kept; the wedge always covers the whole drawing
  double mMinX = 0.0;
  double mMaxX = 0.0;
  double mMinY = 0.0;
  double mMaxY = 0.0;
  double mClipAngle = 0.0;
  double mPadding = 0.0;
};

}  // namespace hud
