/*
 * Builds a two-colour pattern once, at construction, and paints that same pattern on each Draw.
 */
#include "GDI_Gradient.h"

#include "CG_Context.h"
#include "CG_Pattern.h"

namespace gdi {

// Points and colours are copied, so the caller's objects may change or go afterwards. No method
// alters them later, which keeps the stored values and the pattern in step.
CoreGraphicsLinearGradient_t::CoreGraphicsLinearGradient_t(const Point_t& start, const Point_t& end,
                                                           const Color_t& first, const Color_t& second)
    : mStart(start),
      mEnd(end),
      mComponents{first.Red(), first.Green(), first.Blue(), first.Alpha(),
                  second.Red(), second.Green(), second.Blue(), second.Alpha()} {
  const std::array<double, 8>& c = mComponents;
  mGradient = cg::Pattern_t::LinearGradient(cg::Point_t{start.x, start.y}, cg::Point_t{end.x, end.y},
                                            cg::Rgba_t{c[0], c[1], c[2], c[3]}, cg::Rgba_t{c[4], c[5], c[6], c[7]});
}

CoreGraphicsLinearGradient_t::~CoreGraphicsLinearGradient_t() = default;

void CoreGraphicsLinearGradient_t::Draw(cg::Context_t& context) const { context.PaintPattern(*mGradient); }

}  // namespace gdi
