/*
 * Builds pens and brushes from colours, dashes, patterns and images, and writes their settings
 * into a drawing context. A pen or brush only holds its state until SetForContext passes it on, so
 * a later change to it needs another call to take effect. Patterns are reference-counted, and a
 * pen made from a brush shares the brush's pattern.
 */
#include "GDI_Pen.h"

#include <algorithm>
#include <vector>

#include "CG_Context.h"
#include "CG_Pattern.h"
#include "GDI_CoreGraphicsImage.h"
#include "GDI_ImageFromResource.h"

namespace gdi {

namespace gdi_pen {

const wchar_t* const gcPatternFolder = L"map/";

}  // namespace gdi_pen

CoreGraphicsPen_t::CoreGraphicsPen_t() : mColor(0u, uint8_t{255}) {}

CoreGraphicsPen_t::CoreGraphicsPen_t(const CoreGraphicsLineDash_t& dash, double width, unsigned int colorValue)
    : mDash(dash), mWidth(width), mColor(colorValue, uint8_t{255}) {}

CoreGraphicsPen_t::CoreGraphicsPen_t(const CoreGraphicsLineDash_t& dash, double width, const Color_t& color)
    : mDash(dash), mWidth(width), mColor(color) {}

CoreGraphicsPen_t::CoreGraphicsPen_t(const Color_t& color, double width) : mWidth(width), mColor(color) {}

CoreGraphicsPen_t::CoreGraphicsPen_t(const Color_t& color, LineStyle_t style, double width)
    : mWidth(width), mColor(color) {
  SetLineStyle(style);
}

CoreGraphicsPen_t::CoreGraphicsPen_t(const CoreGraphicsPattern_t& pattern, double width, const Color_t& color)
    : mWidth(width), mColor(color), mPattern(new CoreGraphicsPattern_t(pattern)) {}

CoreGraphicsPen_t::CoreGraphicsPen_t(glo::AutoPtr<CoreGraphicsPattern_t> pattern, double width)
    : mWidth(width), mColor(0u, uint8_t{255}), mPattern(pattern.release()) {}

CoreGraphicsPen_t::CoreGraphicsPen_t(const std::wstring& imageName, const Color_t& color) : mColor(color) {
  // The lookup that reports a missing picture, so that such a pen keeps its colour only.
  glo::AutoPtr<CoreGraphicsImage_t> image(new CoreGraphicsImage_t);
  if (TryImageFromResource(gdi_pen::gcPatternFolder + imageName, gcPngResourceType, *image)) {
    // The new pattern takes the image over. Its tiles stay unflipped here, while a brush made from
    // an image flips them.
    mPattern = glo::SmartPtr_t<CoreGraphicsPattern_t>(new CoreGraphicsPattern_t(image, false));
  }
}

CoreGraphicsPen_t::CoreGraphicsPen_t(const CoreGraphicsBrush_t& brush)
    : mColor(brush.Color()), mPattern(brush.Pattern()) {}

CoreGraphicsPen_t::~CoreGraphicsPen_t() = default;

// Writes each setting on every call, the empty dash and the null pattern included, so that nothing
// of a previously set pen stays behind in the context.
void CoreGraphicsPen_t::SetForContext(cg::Context_t& context) const {
  context.SetStrokeColor(mColor);
  context.SetLineWidth(mWidth);
  if (mDash.IsSolid()) {
    context.SetLineDash(0, {});
    context.SetLineCap(cg::LineCap_t::round);
  } else {
    // The floor of 1 keeps dashes of thin pens from shrinking: {6, 3.5} becomes {12, 7} at width 2
    // but stays {6, 3.5} at width 0.5.
    const double factor = std::max(mWidth, 1.0);
    std::vector<double> lengths = mDash.Lengths();
    for (double& length : lengths) length *= factor;
    context.SetLineDash(mDash.Phase() * factor, lengths);
    // Round caps would lengthen each dash by half the line width at both ends: at width 2 a dot of
    // 4 with a gap of 4 would show as 6 and 2.
    context.SetLineCap(cg::LineCap_t::butt);
  }
  context.SetStrokePattern(mPattern ? mPattern->CGPattern() : nullptr);
  context.SetLineJoin(cg::LineJoin_t::round);
}

// Leaves the pen's own pattern as it is and installs nothing; the caller has to set the result on
// a context itself.
std::shared_ptr<const cg::Pattern_t> CoreGraphicsPen_t::GetRotatedPattern(double angle, const Point_t& point) const {
  if (!mPattern) return nullptr;
  return mPattern->GetRotatedPattern(angle, point);
}

CoreGraphicsBrush_t::CoreGraphicsBrush_t() = default;

CoreGraphicsBrush_t::CoreGraphicsBrush_t(const Color_t& color, bool attribute) : mColor(color), mAttribute(attribute) {}

CoreGraphicsBrush_t::CoreGraphicsBrush_t(glo::AutoPtr<CoreGraphicsPattern_t> pattern)
    : mColor(0u), mPattern(pattern.release()) {}

CoreGraphicsBrush_t::CoreGraphicsBrush_t(glo::SmartPtr_t<CoreGraphicsPattern_t> pattern)
    : mColor(0u), mPattern(pattern) {}

CoreGraphicsBrush_t::CoreGraphicsBrush_t(glo::AutoPtr<CoreGraphicsImage_t> image)
    : mColor(0u), mPattern(new CoreGraphicsPattern_t(image, true)) {}

CoreGraphicsBrush_t::~CoreGraphicsBrush_t() = default;

void CoreGraphicsBrush_t::SetForContext(cg::Context_t& context) const {
  context.SetFillColor(mColor);
  context.SetFillPattern(mPattern ? mPattern->CGPattern() : nullptr);
}

}  // namespace gdi
