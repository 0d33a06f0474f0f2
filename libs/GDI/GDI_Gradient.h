// Gradients: a shared interface that paints into a drawing context, and the two-colour
// linear gradient.
#pragma once

#include <array>
#include <memory>

#include "GDI_Color.h"
#include "GDI_Geometry.h"
#include "GLO_NonCopyable.h"
#include "GLO_SmartPtr.h"

namespace cg {
class Context_t;
class Pattern_t;
}  // namespace cg

namespace gdi {

class CoreGraphicsGradientIntf_t : public glo::RefCounter_t {
 public:
  ~CoreGraphicsGradientIntf_t() override = default;
  virtual void Draw(cg::Context_t& context) const = 0;
};

class CoreGraphicsLinearGradient_t : public CoreGraphicsGradientIntf_t, public glo::NonCopyable_t {
 public:
  CoreGraphicsLinearGradient_t(const Point_t& start, const Point_t& end, const Color_t& first, const Color_t& second);
  ~CoreGraphicsLinearGradient_t() override;
  // Paints the clip with the gradient from the start to the end point, bands across the
  // axis, nothing beyond either end.
  void Draw(cg::Context_t& context) const override;

 private:
  Point_t mStart;
  Point_t mEnd;
  std::array<double, 2> mLocations{0.0, 1.0};
  // Red, green, blue and alpha of the first colour, then of the second.
  std::array<double, 8> mComponents{};
  std::shared_ptr<const cg::Pattern_t> mGradient;
};

}  // namespace gdi
