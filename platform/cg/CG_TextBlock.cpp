/*
 * Wraps a text as a paragraph on top of TextLayout_t. Measuring and drawing both go through
 * Impl::Layout, which takes the text's Pango layout and applies the same width and alignment each
 * time, so the height and line count agree with what is drawn. Each caller releases the layout
 * when done.
 */
#include "CG_TextBlock.h"

#include <cairo.h>

#include <cmath>

#include "CG_Image.h"
#include "CG_TextPrivate.h"

namespace cg {

struct TextBlock_t::Impl {
  TextLayout_t text;
  double width;
  TextAlignment_t alignment;
  Impl(const std::string& utf8Text, const std::string& face, double pointSize, double w, TextAlignment_t a)
      : text(utf8Text, face, pointSize), width(w), alignment(a) {}

  // The text's layout for this thread, set to wrap as a paragraph.
  PangoLayout* Layout() const {
    PangoLayout* layout = text_private::AcquireLayout(text);
    // TextLayout_t makes its layouts for a single line, where line breaks start no new paragraph;
    // this turns that off.
    pango_layout_set_single_paragraph_mode(layout, FALSE);
    const double w = std::isfinite(width) && width > 0 ? width : 0;
    // Pango takes the width in 1024ths, so 100 becomes 102400, and -1 means no wrapping, used for
    // a width that is zero, negative or not finite.
    pango_layout_set_width(layout, w > 0 ? static_cast<int>(std::lround(w * PANGO_SCALE)) : -1);
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
    PangoAlignment a = PANGO_ALIGN_LEFT;
    if (alignment == TextAlignment_t::center) a = PANGO_ALIGN_CENTER;
    if (alignment == TextAlignment_t::right) a = PANGO_ALIGN_RIGHT;
    pango_layout_set_alignment(layout, a);
    return layout;
  }
};

TextBlock_t::TextBlock_t(const std::string& utf8Text, const std::string& face, double pointSize, double width,
                         TextAlignment_t alignment)
    : mImpl(std::make_unique<Impl>(utf8Text, face, pointSize, width, alignment)) {}

TextBlock_t::~TextBlock_t() = default;

double TextBlock_t::Height() const {
  PangoLayout* layout = mImpl->Layout();
  PangoRectangle logical;
  pango_layout_get_extents(layout, nullptr, &logical);
  g_object_unref(layout);
  return logical.height / double(PANGO_SCALE);
}

// An empty text still counts as one line, since Pango lays out an empty one.
int TextBlock_t::LineCount() const {
  PangoLayout* layout = mImpl->Layout();
  const int lines = pango_layout_get_line_count(layout);
  g_object_unref(layout);
  return lines;
}

void TextBlock_t::Draw(Image_t& target, const Rect_t& rect, const Rgba_t& color) const {
  if (target.Empty() || mImpl->text.Text().empty()) return;
  // A NaN or infinite coordinate would otherwise reach Cairo's path and the text position.
  if (!std::isfinite(rect.origin.x) || !std::isfinite(rect.origin.y) || !std::isfinite(rect.size.width) ||
      !std::isfinite(rect.size.height)) {
    return;
  }
  // The surface borrows the target's pixels, so the drawing lands in the image directly and the
  // surface must be gone before those pixels are.
  cairo_surface_t* surface = cairo_image_surface_create_for_data(target.Data(), CAIRO_FORMAT_ARGB32, target.Width(),
                                                                 target.Height(), target.Stride());
  cairo_t* cr = cairo_create(surface);
  cairo_rectangle(cr, rect.origin.x, rect.origin.y, rect.size.width, rect.size.height);
  cairo_clip(cr);
  cairo_set_source_rgba(cr, color.r, color.g, color.b, color.a);
  PangoLayout* layout = mImpl->Layout();
  // Has to follow cairo_clip, which clears the path and with it the current point. Pango puts the
  // layout's top-left corner at this point.
  cairo_move_to(cr, rect.origin.x, rect.origin.y);
  pango_cairo_show_layout(cr, layout);
  g_object_unref(layout);
  cairo_destroy(cr);
  cairo_surface_flush(surface);
  cairo_surface_destroy(surface);
}

}  // namespace cg
