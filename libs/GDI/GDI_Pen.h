// Pens (stroke colour, width, dash and an optional image pattern) and brushes (fill
// colour or image pattern), each able to install itself into a drawing context.
#pragma once

#include <memory>
#include <string>

#include "GDI_Color.h"
#include "GDI_Geometry.h"
#include "GDI_LineDash.h"
#include "GDI_Pattern.h"
#include "GLO_AutoPtr.h"
#include "GLO_SmartPtr.h"

namespace cg {
class Context_t;
class Pattern_t;
}  // namespace cg

namespace gdi {

class CoreGraphicsBrush_t;
class CoreGraphicsImage_t;

class CoreGraphicsPen_t : public glo::RefCounter_t {
 public:
  // Solid, width 1, opaque black, no pattern.
  CoreGraphicsPen_t();
  // The colour of the value's low 24 bits, opaque.
  CoreGraphicsPen_t(const CoreGraphicsLineDash_t& dash, double width, unsigned int colorValue);
  CoreGraphicsPen_t(const CoreGraphicsLineDash_t& dash, double width, const Color_t& color);
  // Solid.
  CoreGraphicsPen_t(const Color_t& color, double width);
  CoreGraphicsPen_t(const Color_t& color, LineStyle_t style, double width);
  // Solid, with a new copy of the pattern.
  CoreGraphicsPen_t(const CoreGraphicsPattern_t& pattern, double width, const Color_t& color);
  // Solid, the default colour, the pattern taken over.
  CoreGraphicsPen_t(glo::AutoPtr<CoreGraphicsPattern_t> pattern, double width);
  // Solid, width 1, the colour; the PNG picture `imageName` of the resource folder "map"
  // as its pattern when there is one (none otherwise).
  CoreGraphicsPen_t(const std::wstring& imageName, const Color_t& color);
  // Solid, width 1, the brush's colour and pattern (shared).
  explicit CoreGraphicsPen_t(const CoreGraphicsBrush_t& brush);
  ~CoreGraphicsPen_t() override;

  // Copies share the pattern.
  CoreGraphicsPen_t(const CoreGraphicsPen_t&) = default;
  CoreGraphicsPen_t& operator=(const CoreGraphicsPen_t&) = default;

  const CoreGraphicsLineDash_t& Dash() const { return mDash; }
  void SetDash(const CoreGraphicsLineDash_t& dash) { mDash = dash; }
  void SetLineStyle(LineStyle_t style) { mDash = CoreGraphicsLineDash_t::ForStyle(style); }
  double Width() const { return mWidth; }
  void SetWidth(double width) { mWidth = width; }
  const Color_t& Color() const { return mColor; }
  void SetColor(const Color_t& color) { mColor = color; }
  const glo::SmartPtr_t<CoreGraphicsPattern_t>& Pattern() const { return mPattern; }

  // Stroke colour and width; a dash scaled by the larger of the width and 1 with butt
  // caps, or round caps for a solid line; the pattern when there is one; round joins.
  void SetForContext(cg::Context_t& context) const;
  // The pattern's rotated form (none without a pattern).
  std::shared_ptr<const cg::Pattern_t> GetRotatedPattern(double angle, const Point_t& point) const;

 private:
  CoreGraphicsLineDash_t mDash;
  double mWidth = 1.0;
  Color_t mColor;
  glo::SmartPtr_t<CoreGraphicsPattern_t> mPattern;
};

class CoreGraphicsBrush_t : public glo::RefCounter_t {
 public:
  // The default colour, attribute true, no pattern.
  CoreGraphicsBrush_t();
  CoreGraphicsBrush_t(const Color_t& color, bool attribute);
  // Pattern fills, fully transparent colour and attribute true: the pattern taken over,
  // shared, or a new pattern of the image drawn upside down in each tile.
  explicit CoreGraphicsBrush_t(glo::AutoPtr<CoreGraphicsPattern_t> pattern);
  explicit CoreGraphicsBrush_t(glo::SmartPtr_t<CoreGraphicsPattern_t> pattern);
  explicit CoreGraphicsBrush_t(glo::AutoPtr<CoreGraphicsImage_t> image);
  ~CoreGraphicsBrush_t() override;
  CoreGraphicsBrush_t(const CoreGraphicsBrush_t&) = default;
  CoreGraphicsBrush_t& operator=(const CoreGraphicsBrush_t&) = default;

  const Color_t& Color() const { return mColor; }
  bool Attribute() const { return mAttribute; }
  const glo::SmartPtr_t<CoreGraphicsPattern_t>& Pattern() const { return mPattern; }

  // The fill colour, or the pattern when there is one.
  void SetForContext(cg::Context_t& context) const;

 private:
  Color_t mColor;
  bool mAttribute = true;
  glo::SmartPtr_t<CoreGraphicsPattern_t> mPattern;
};

}  // namespace gdi
