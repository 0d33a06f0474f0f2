// Inside the drawing layer only: the Pango layout of a text for the calling thread.
#pragma once

#include <pango/pangocairo.h>

#include <string>
#include <vector>

#include "CG_Text.h"
#include "CG_TextLines.h"

namespace cg::text_private {

// A layout of the text made with the calling thread's font map, with one reference
// that the caller releases (g_object_unref).
PangoLayout* AcquireLayout(const TextLayout_t& text);
// The same for the broken lines, set to break at their width.
PangoLayout* AcquireLines(const TextLines_t& lines);

}  // namespace cg::text_private

namespace cg {

struct TextLines_t::Impl {
  TextLayout_t text;
  double width;
  std::vector<TextLineMetrics_t> lines;
  Impl(const std::string& utf8Text, const std::string& face, double pointSize, double w)
      : text(utf8Text, face, pointSize), width(w) {}
};

}  // namespace cg
