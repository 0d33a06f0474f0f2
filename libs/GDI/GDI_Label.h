// A text in one font broken into lines at a width, that measures itself and draws itself
// as glyph outlines: filled with the context's fill colour, with an optional halo (the
// outlines stroked in a second colour first, so that the text reads over a map or a
// picture) and the font's optional underline.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "GDI_Color.h"
#include "GDI_Rect.h"
#include "GLO_NonCopyable.h"
#include "GLO_SmartPtr.h"

namespace cg {
class TextLines_t;
}

namespace gdi {

class CoreGraphicsContext_t;
class Font_t;
class RenderIntf_t;

class Label_t : public glo::RefCounter_t, public glo::NonCopyable_t {
 public:
  // Without a font the text is laid out in the system face at the default size.
  Label_t(glo::SmartPtr_t<Font_t> font, const std::wstring& text, double lineWidth,
          std::optional<Color_t> haloColor);
  ~Label_t() override;

  // The box the lines take by their font metrics, y down, relative to the start of the
  // first baseline: (0, -ascent) and as wide as the widest line. All zero for an empty
  // text, or through an interface that is not a drawing context of this layer.
  Rect_t TypographicBounds(const CoreGraphicsContext_t& context) const;
  Rect_t TypographicBounds(const RenderIntf_t& context) const;
  // The first line's ink in the same frame, widened and heightened for further lines.
  Rect_t ImageBounds(const CoreGraphicsContext_t& context) const;
  // Draws the lines left-aligned with the first baseline starting at the point of a y-up
  // space (later lines lower, at smaller y).
  void Render(CoreGraphicsContext_t& context, const Point_t& point) const;

 private:
  glo::SmartPtr_t<Font_t> mFont;
  std::unique_ptr<cg::TextLines_t> mLines;
  double mLineWidth;
  std::optional<Color_t> mHaloColor;
};

}  // namespace gdi
