#include "CG_Context.h"

#include <cairo.h>

#include <cmath>
#include <stdexcept>
#include <vector>

#include "CG_Image.h"
#include "CG_TextPrivate.h"

namespace cg {

namespace cg_context {

struct State_t {
  Rgba_t stroke;
  Rgba_t fill;
  // A transformation that cannot be inverted is in force: nothing is drawn.
  bool degenerate = false;
};

cairo_surface_t* SurfaceFor(const Image_t& image) {
  // The surface only borrows the pixels; sources are never written through it.
  return cairo_image_surface_create_for_data(const_cast<unsigned char*>(image.Data()), CAIRO_FORMAT_ARGB32,
                                             image.Width(), image.Height(), image.Stride());
}

bool Finite(double a) { return std::isfinite(a); }

}  // namespace cg_context

struct Context_t::Impl {
  cairo_surface_t* surface = nullptr;
  cairo_t* cr = nullptr;
  int width = 0;
  int height = 0;
  std::vector<cg_context::State_t> states{cg_context::State_t{}};

  cg_context::State_t& Top() { return states.back(); }

  void SetSource(const Rgba_t& c) { cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a); }

  // Applies a transformation unless it would leave the space not invertible.
  void Transform(const cairo_matrix_t& m) {
    if (Top().degenerate) return;
    cairo_matrix_t current;
    cairo_get_matrix(cr, &current);
    cairo_matrix_t result;
    cairo_matrix_multiply(&result, &m, &current);
    cairo_matrix_t inverse = result;
    const bool finite = cg_context::Finite(result.xx) && cg_context::Finite(result.yx) &&
                        cg_context::Finite(result.xy) && cg_context::Finite(result.yy) &&
                        cg_context::Finite(result.x0) && cg_context::Finite(result.y0);
    if (!finite || cairo_matrix_invert(&inverse) != CAIRO_STATUS_SUCCESS) {
      Top().degenerate = true;
      return;
    }
    cairo_set_matrix(cr, &result);
  }
};

Context_t::Context_t(Image_t& target) : mImpl(std::make_unique<Impl>()) {
  mImpl->width = target.Width();
  mImpl->height = target.Height();
  if (target.Empty()) {
    // Nothing to draw into: a tiny scratch surface keeps every operation valid.
    mImpl->surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
  } else {
    mImpl->surface = cg_context::SurfaceFor(target);
  }
  mImpl->cr = cairo_create(mImpl->surface);
  cairo_set_fill_rule(mImpl->cr, CAIRO_FILL_RULE_WINDING);
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  cairo_set_font_options(mImpl->cr, options);
  cairo_font_options_destroy(options);
  if (target.Empty()) {
    // Clip everything away so that nothing lands on the scratch pixel.
    cairo_rectangle(mImpl->cr, 0, 0, 0, 0);
    cairo_clip(mImpl->cr);
  }
}

Context_t::~Context_t() {
  cairo_destroy(mImpl->cr);
  cairo_surface_flush(mImpl->surface);
  cairo_surface_destroy(mImpl->surface);
}

int Context_t::Width() const { return mImpl->width; }
int Context_t::Height() const { return mImpl->height; }

void Context_t::Save() {
  cairo_save(mImpl->cr);
  mImpl->states.push_back(mImpl->Top());
}

void Context_t::Restore() {
  if (mImpl->states.size() <= 1) throw std::logic_error("Drawing state restored without a save");
  mImpl->states.pop_back();
  cairo_restore(mImpl->cr);
}

int Context_t::SaveDepth() const { return static_cast<int>(mImpl->states.size()) - 1; }

void Context_t::Translate(double dx, double dy) {
  cairo_matrix_t m;
  cairo_matrix_init_translate(&m, dx, dy);
  mImpl->Transform(m);
}

void Context_t::Scale(double sx, double sy) {
  cairo_matrix_t m;
  cairo_matrix_init_scale(&m, sx, sy);
  mImpl->Transform(m);
}

void Context_t::Rotate(double radians) {
  if (!cg_context::Finite(radians)) {
    mImpl->Top().degenerate = true;
    return;
  }
  cairo_matrix_t m;
  cairo_matrix_init_rotate(&m, radians);
  mImpl->Transform(m);
}

Point_t Context_t::UserToDevice(const Point_t& p) const {
  double x = p.x;
  double y = p.y;
  cairo_user_to_device(mImpl->cr, &x, &y);
  return Point_t{x, y};
}

void Context_t::SetStrokeColor(const Rgba_t& c) { mImpl->Top().stroke = c; }
void Context_t::SetFillColor(const Rgba_t& c) { mImpl->Top().fill = c; }

void Context_t::SetLineWidth(double width) {
  if (!cg_context::Finite(width)) return;
  cairo_set_line_width(mImpl->cr, width < 0 ? 0 : width);
}

void Context_t::NewPath() { cairo_new_path(mImpl->cr); }

void Context_t::MoveTo(const Point_t& p) {
  if (cg_context::Finite(p.x) && cg_context::Finite(p.y)) cairo_move_to(mImpl->cr, p.x, p.y);
}

void Context_t::LineTo(const Point_t& p) {
  if (cg_context::Finite(p.x) && cg_context::Finite(p.y)) cairo_line_to(mImpl->cr, p.x, p.y);
}

void Context_t::ClosePath() { cairo_close_path(mImpl->cr); }

void Context_t::AddRect(const Rect_t& r) {
  if (cg_context::Finite(r.origin.x) && cg_context::Finite(r.origin.y) && cg_context::Finite(r.size.width) &&
      cg_context::Finite(r.size.height)) {
    cairo_rectangle(mImpl->cr, r.origin.x, r.origin.y, r.size.width, r.size.height);
  }
}

void Context_t::StrokePath() {
  if (mImpl->Top().degenerate) {
    cairo_new_path(mImpl->cr);
    return;
  }
  mImpl->SetSource(mImpl->Top().stroke);
  cairo_stroke(mImpl->cr);
}

void Context_t::FillPath() {
  if (mImpl->Top().degenerate) {
    cairo_new_path(mImpl->cr);
    return;
  }
  mImpl->SetSource(mImpl->Top().fill);
  cairo_fill(mImpl->cr);
}

void Context_t::ClipToPath() {
  if (mImpl->Top().degenerate) {
    cairo_new_path(mImpl->cr);
    return;
  }
  cairo_clip(mImpl->cr);
}

void Context_t::DrawImage(const Image_t& image, const Rect_t& destination) {
  const Rect_t& d = destination;
  if (mImpl->Top().degenerate || image.Empty() || !(d.size.width != 0) || !(d.size.height != 0) ||
      !cg_context::Finite(d.origin.x) || !cg_context::Finite(d.origin.y) || !cg_context::Finite(d.size.width) ||
      !cg_context::Finite(d.size.height)) {
    return;
  }
  cairo_t* cr = mImpl->cr;
  cairo_surface_t* source = cg_context::SurfaceFor(image);
  cairo_save(cr);
  cairo_new_path(cr);
  cairo_translate(cr, d.origin.x, d.origin.y);
  cairo_scale(cr, d.size.width / image.Width(), d.size.height / image.Height());
  cairo_set_source_surface(cr, source, 0, 0);
  // The edge pixels continue outwards, so a scaled image does not fade at its border;
  // the rectangle keeps it to exactly its place.
  cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
  cairo_rectangle(cr, 0, 0, image.Width(), image.Height());
  cairo_fill(cr);
  cairo_restore(cr);
  cairo_surface_destroy(source);
}

void Context_t::ClearRect(const Rect_t& r) {
  if (mImpl->Top().degenerate) return;
  cairo_t* cr = mImpl->cr;
  cairo_save(cr);
  cairo_new_path(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
  AddRect(r);
  cairo_fill(cr);
  cairo_restore(cr);
}

void Context_t::DrawText(const TextLayout_t& text, const Point_t& topLeft, const Rgba_t& color) {
  if (mImpl->Top().degenerate || text.Text().empty()) return;
  if (!cg_context::Finite(topLeft.x) || !cg_context::Finite(topLeft.y)) return;
  cairo_t* cr = mImpl->cr;
  PangoLayout* layout = text_private::AcquireLayout(text);
  cairo_save(cr);
  cairo_new_path(cr);
  mImpl->SetSource(color);
  cairo_move_to(cr, topLeft.x, topLeft.y);
  pango_cairo_show_layout(cr, layout);
  cairo_restore(cr);
  g_object_unref(layout);
}

}  // namespace cg
