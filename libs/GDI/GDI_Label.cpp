/*
 * Lays a text out once, in the constructor, and then measures or draws the stored lines. The
 * bounds methods and Render walk the same lines and advance by LineStep, so a change to that step
 * affects measuring and drawing alike. Render works line by line inside a saved graphics state,
 * first the halo, then the fill, then the underline.
 */
#include "GDI_Label.h"

#include <algorithm>

#include "BASE_Utf.h"
#include "CG_Context.h"
#include "CG_Text.h"
#include "CG_TextLines.h"
#include "GDI_CoreGraphicsContext.h"
#include "GDI_Font.h"
#include "GLO_Blackbox.h"
#include "WIN_SystemInfo.h"

namespace gdi {

namespace gdi_label {

// Ascent 9, descent 3 and leading 1 make a step of 13.
double LineStep(const cg::TextLineMetrics_t& line) { return line.ascent + line.descent + line.leading; }

// A line from (x, y) to (x + length, y) with round caps.
void StrokeUnderline(cg::Context_t& native, double x, double y, double length, double width) {
  native.NewPath();
  native.MoveTo(cg::Point_t{x, y});
  native.LineTo(cg::Point_t{x + length, y});
  native.SetLineWidth(width);
  native.SetLineCap(cg::LineCap_t::round);
  // Dash and stroke pattern are reset because the context may still carry those of an earlier
  // drawing.
  native.SetLineDash(0, {});
  native.SetStrokePattern(nullptr);
  native.StrokePath();
}

}  // namespace gdi_label

Label_t::Label_t(glo::SmartPtr_t<Font_t> font, const std::wstring& text, double lineWidth,
                 std::optional<Color_t> haloColor)
    : mFont(std::move(font)), mLineWidth(lineWidth), mHaloColor(haloColor) {
  // The parameter has been moved from by now, so only mFont may be read. A label without a font
  // can be measured, but Render skips it.
  const std::string face = mFont ? mFont->Face() : cg::SystemFontFace();
  const double size = mFont ? mFont->Size() : 0.0;
  mLines = std::make_unique<cg::TextLines_t>(base::string::ToUtf8(text), face, size, lineWidth);
}

Label_t::~Label_t() = default;

Rect_t Label_t::TypographicBounds(const CoreGraphicsContext_t&) const {
  Rect_t bounds;
  const auto& lines = mLines->Lines();
  for (size_t i = 0; i < lines.size(); ++i) {
    const cg::TextLineMetrics_t& line = lines[i];
    if (i == 0) {
      bounds = Rect_t(0, -line.ascent, line.width, line.ascent + line.descent);
    } else {
      bounds.width = std::max(bounds.width, line.width);
      // The first line counts without its leading: two lines of ascent 9, descent 3 and leading 1
      // are 12 + 13 = 25 high.
      bounds.height += gdi_label::LineStep(line);
    }
  }
  return bounds;
}

Rect_t Label_t::TypographicBounds(const RenderIntf_t& context) const {
  const auto* native = dynamic_cast<const CoreGraphicsContext_t*>(&context);
  return native != nullptr ? TypographicBounds(*native) : Rect_t();
}

Rect_t Label_t::ImageBounds(const CoreGraphicsContext_t&) const {
  Rect_t bounds;
  const auto& lines = mLines->Lines();
  for (size_t i = 0; i < lines.size(); ++i) {
    const cg::TextLineMetrics_t& line = lines[i];
    if (i == 0) {
      bounds = Rect_t(line.ink);
    } else {
      bounds.width = std::max(bounds.width, line.ink.size.width);
      // Further lines add their font step, not their ink height, so the box is an estimate below
      // the first line.
      bounds.height += gdi_label::LineStep(line);
    }
  }
  return bounds;
}

void Label_t::Render(CoreGraphicsContext_t& context, const Point_t& point) const {
  if (!mFont) {
    win::Log(L"WARNING: label with null font. Skipping render.\n");
    glo::Blackbox().Add("WARNING: label with null font. Skipping render.");
    return;
  }
  cg::Context_t& native = context.NativeContext();
  const bool underline = mFont->Underline();
  double penY = point.y;
  const auto& lines = mLines->Lines();
  for (size_t i = 0; i < lines.size(); ++i) {
    const cg::TextLineMetrics_t& line = lines[i];
    // Saved for each line, since the shift and flip below would otherwise add up from line to
    // line. The catch block keeps push and pop paired when drawing throws.
    context.PushGraphicsState();
    try {
      // The glyph outlines are y-down: flipped once more about the baseline.
      native.Translate(point.x, penY);
      native.Scale(1, -1);
      // The halo must come before the fill, which then covers the inner half of the 2.5 wide
      // stroke and leaves about 1.25 showing around the glyphs.
      if (mHaloColor) {
        const Color_t& halo = *mHaloColor;
        native.SetStrokeColor(cg::Rgba_t{halo.GetRed() / 255.0, halo.GetGreen() / 255.0, halo.GetBlue() / 255.0,
                                         halo.GetAlpha() / 255.0});
        // After the flip, y = 2 lies below the baseline. Width 2 here against 1 for the final
        // underline leaves a rim of 0.5 on either side.
        if (underline) gdi_label::StrokeUnderline(native, 0, 2, line.width, 2);
        native.NewPath();
        native.AddTextLinePath(*mLines, i, cg::Point_t{0, 0});
        native.SetLineWidth(2.5);
        native.SetLineCap(cg::LineCap_t::square);
        native.SetLineJoin(cg::LineJoin_t::bevel);
        native.SetLineDash(0, {});
        native.SetStrokePattern(nullptr);
        native.StrokePath();
      }
      native.NewPath();
      native.AddTextLinePath(*mLines, i, cg::Point_t{0, 0});
      native.FillPath();
      if (underline) {
        // The underline is opaque black, whatever the fill colour.
        native.SetStrokeColor(cg::Rgba_t{0, 0, 0, 1});
        gdi_label::StrokeUnderline(native, 0, 2, line.width, 1);
      }
    } catch (...) {
      context.PopGraphicsState();
      throw;
    }
    context.PopGraphicsState();
    // Downward is smaller y here: from 100 with a step of 13 the next baseline is at 87.
    penY -= gdi_label::LineStep(line);
  }
}

}  // namespace gdi
