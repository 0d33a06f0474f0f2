/*
 * Breaks a text into lines and records the metrics of each. AcquireLines sets up the layout, and
 * the constructor copies the measurements out of it, so Lines answers later without Pango.
 */
#include "CG_TextLines.h"

#include <cmath>

#include "CG_Text.h"
#include "CG_TextPrivate.h"

namespace cg {

TextLines_t::TextLines_t(const std::string& utf8Text, const std::string& face, double pointSize, double width)
    : mImpl(std::make_unique<Impl>(utf8Text, face, pointSize, width)) {
  // Pango would give an empty text one empty line; leaving here keeps the list empty.
  if (mImpl->text.Text().empty()) return;
  PangoLayout* layout = text_private::AcquireLines(*this);
  for (GSList* l = pango_layout_get_lines_readonly(layout); l != nullptr; l = l->next) {
    PangoRectangle ink{}, logical{};
    pango_layout_line_get_extents(static_cast<PangoLayoutLine*>(l->data), &ink, &logical);
    const double scale = PANGO_SCALE;
    TextLineMetrics_t line;
    line.width = logical.width / scale;
    // Line extents are measured from the baseline with y down, so the top is negative: y -12288
    // and height 15360 give an ascent of 12 and a descent of 3.
    line.ascent = -logical.y / scale;
    line.descent = (logical.y + logical.height) / scale;
    // The line box holds the font's whole line height; Pango adds no gap between lines.
    line.leading = 0;
    line.ink = Rect_t{{ink.x / scale, ink.y / scale}, {ink.width / scale, ink.height / scale}};
    mImpl->lines.push_back(line);
  }
  // Released after the loop because the list of lines belongs to the layout.
  g_object_unref(layout);
}

TextLines_t::~TextLines_t() = default;

const std::vector<TextLineMetrics_t>& TextLines_t::Lines() const { return mImpl->lines; }

namespace text_private {

// Applies the settings at each call, since another thread gets a fresh single-line layout. The
// caller releases the result.
PangoLayout* AcquireLines(const TextLines_t& lines) {
  const TextLines_t::Impl& impl = lines.Implementation();
  PangoLayout* layout = AcquireLayout(impl.text);
  pango_layout_set_single_paragraph_mode(layout, FALSE);
  // Below 1e6 the width in 1024ths still fits an int; larger widths count as unlimited.
  const bool wraps = std::isfinite(impl.width) && impl.width > 0 && impl.width < 1e6;
  pango_layout_set_width(layout, wraps ? static_cast<int>(std::lround(impl.width * PANGO_SCALE)) : -1);
  pango_layout_set_wrap(layout, PANGO_WRAP_WORD);
  pango_layout_set_alignment(layout, PANGO_ALIGN_LEFT);
  return layout;
}

}  // namespace text_private

}  // namespace cg
