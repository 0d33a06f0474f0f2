#include "CG_Context.h"

#include <cairo.h>
#include <sys/mman.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

#include "CG_DrawnTiles.h"
#include "CG_Image.h"
#include "CG_PatternPrivate.h"
#include "CG_TextPrivate.h"

namespace cg {

namespace cg_context {

struct State_t {
  Rgba_t stroke;
  Rgba_t fill;
  // Paints that stand in for the colours while set.
  std::shared_ptr<const Pattern_t> strokePattern;
  std::shared_ptr<const Pattern_t> fillPattern;
  // A transformation that cannot be inverted is in force: nothing is drawn.
  bool degenerate = false;
  // The clip in target pixels while it is an upright rectangle (the intersection of
  // such rectangles); shaped once any other path clipped.
  bool clipShaped = false;
  double clipLeft = -HUGE_VAL, clipTop = -HUGE_VAL, clipRight = HUGE_VAL, clipBottom = HUGE_VAL;
  // The shadow under fills, when its colour is not transparent.
  Size_t shadowOffset;
  double shadowBlur = 0;
  Rgba_t shadowColor{0, 0, 0, 0};
};

// Three passes of a box blur of the radius over an alpha mask, across and then down:
// close to a Gaussian blur.
void BlurMask(unsigned char* data, int width, int height, int stride, int radius) {
  if (radius <= 0) return;
  std::vector<unsigned char> line(static_cast<size_t>(std::max(width, height)));
  const auto pass = [&](unsigned char* start, int count, int step) {
    for (int i = 0; i < count; ++i) line[static_cast<size_t>(i)] = start[static_cast<ptrdiff_t>(i) * step];
    int sum = 0;
    for (int i = -radius; i <= radius; ++i) sum += (i >= 0 && i < count) ? line[static_cast<size_t>(i)] : 0;
    const int window = 2 * radius + 1;
    for (int i = 0; i < count; ++i) {
      start[static_cast<ptrdiff_t>(i) * step] = static_cast<unsigned char>(sum / window);
      const int out = i - radius, in = i + radius + 1;
      if (out >= 0) sum -= line[static_cast<size_t>(out)];
      if (in < count) sum += line[static_cast<size_t>(in)];
    }
  };
  for (int round = 0; round < 3; ++round) {
    for (int y = 0; y < height; ++y) pass(data + static_cast<ptrdiff_t>(y) * stride, width, 1);
    for (int x = 0; x < width; ++x) pass(data + x, height, stride);
  }
}

cairo_surface_t* SurfaceFor(const Image_t& image) {
  // The surface only borrows the pixels; sources are never written through it.
  return cairo_image_surface_create_for_data(const_cast<unsigned char*>(image.Data()), CAIRO_FORMAT_ARGB32,
                                             image.Width(), image.Height(), image.Stride());
}

bool Finite(double a) { return std::isfinite(a); }

// The current path in target pixels when it is one upright rectangle, as AddRect makes
// it under a transformation that neither turns nor shears.
bool PathIsUprightRect(cairo_t* cr, double& left, double& top, double& right, double& bottom) {
  cairo_matrix_t m;
  cairo_get_matrix(cr, &m);
  if (m.xy != 0.0 || m.yx != 0.0) return false;
  cairo_path_t* path = cairo_copy_path(cr);
  double xs[4], ys[4];
  int points = 0;
  bool ok = path->status == CAIRO_STATUS_SUCCESS;
  int step = 0;
  for (int i = 0; ok && i < path->num_data; i += path->data[i].header.length, ++step) {
    const cairo_path_data_t& h = path->data[i];
    if (step == 0 && h.header.type == CAIRO_PATH_MOVE_TO) {
      xs[points] = path->data[i + 1].point.x;
      ys[points++] = path->data[i + 1].point.y;
    } else if (step >= 1 && step <= 3 && h.header.type == CAIRO_PATH_LINE_TO) {
      xs[points] = path->data[i + 1].point.x;
      ys[points++] = path->data[i + 1].point.y;
    } else if (step == 4 && h.header.type == CAIRO_PATH_CLOSE_PATH) {
    } else if (step == 5 && h.header.type == CAIRO_PATH_MOVE_TO) {
    } else {
      ok = false;
    }
  }
  cairo_path_destroy(path);
  if (!ok || points != 4 || step < 5) return false;
  const bool across = ys[0] == ys[1] && xs[1] == xs[2] && ys[2] == ys[3] && xs[3] == xs[0];
  const bool down = xs[0] == xs[1] && ys[1] == ys[2] && xs[2] == xs[3] && ys[3] == ys[0];
  if (!across && !down) return false;
  double x0 = xs[0], y0 = ys[0], x1 = xs[2], y1 = ys[2];
  cairo_user_to_device(cr, &x0, &y0);
  cairo_user_to_device(cr, &x1, &y1);
  left = std::min(x0, x1);
  right = std::max(x0, x1);
  top = std::min(y0, y1);
  bottom = std::max(y0, y1);
  return true;
}

// A zeroed buffer per thread for RenderPlaced's drawing over nothing. Making and zeroing
// an image from the target's origin to the copy's far corner at every call cost more than
// the drawing; this buffer is kept zero between calls instead: a call zeroes again the
// rectangle it drew in (with a pixel's margin), which holds every pixel the drawing touches.
// The buffer is mapped zero pages, so only the pages drawn in become resident (at a full
// frame's size, the rows above and the columns beside the pictures are never touched).
class ZeroScratch_t {
 public:
  ZeroScratch_t() = default;
  ZeroScratch_t(const ZeroScratch_t&) = delete;
  ZeroScratch_t& operator=(const ZeroScratch_t&) = delete;
  ~ZeroScratch_t() { Unmap(); }

  // The buffer of at least `bytes` zero bytes, or null while another call holds it or no
  // memory is left for it.
  unsigned char* Take(size_t bytes) {
    if (mTaken) return nullptr;
    if (bytes > mSize) {
      // At least twice the size before: a picture that moves a pixel a frame asks for a
      // little more each time, and each new buffer faults its pages in again. Pages never
      // drawn in cost nothing.
      const size_t size = std::max(bytes, 2 * mSize);
      Unmap();
      void* data = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
      if (data == MAP_FAILED) return nullptr;
      mData = static_cast<unsigned char*>(data);
      mSize = size;
    }
    mTaken = true;
    return mData;
  }
  // Zeroes the rectangle of an image of that stride laid over the buffer, and lets it go.
  void Give(int left, int top, int right, int bottom, int stride) {
    for (int row = top; row < bottom; ++row) {
      std::memset(mData + static_cast<size_t>(row) * stride + static_cast<size_t>(left) * 4, 0,
                  static_cast<size_t>(right - left) * 4);
    }
    mTaken = false;
  }

 private:
  void Unmap() {
    if (mData != nullptr) ::munmap(mData, mSize);
    mData = nullptr;
    mSize = 0;
  }

  unsigned char* mData = nullptr;
  size_t mSize = 0;
  bool mTaken = false;
};

thread_local ZeroScratch_t tPlacedScratch;

}  // namespace cg_context

struct Context_t::Impl {
  cairo_surface_t* surface = nullptr;
  cairo_t* cr = nullptr;
  int width = 0;
  int height = 0;
  DrawnTiles_t* tracked = nullptr;

  // Marks the tiles under the user-space box (within the clip), a pixel wider on each side.
  void MarkUserBox(double x1, double y1, double x2, double y2) {
    double cx1 = 0, cy1 = 0, cx2 = 0, cy2 = 0;
    cairo_clip_extents(cr, &cx1, &cy1, &cx2, &cy2);
    x1 = std::max(x1, cx1), y1 = std::max(y1, cy1), x2 = std::min(x2, cx2), y2 = std::min(y2, cy2);
    if (!(x1 < x2) || !(y1 < y2)) return;
    double left = 1e300, top = 1e300, right = -1e300, bottom = -1e300;
    for (double x : {x1, x2}) {
      for (double y : {y1, y2}) {
        double dx = x, dy = y;
        cairo_user_to_device(cr, &dx, &dy);
        left = std::min(left, dx), right = std::max(right, dx), top = std::min(top, dy), bottom = std::max(bottom, dy);
      }
    }
    if (!cg_context::Finite(left) || !cg_context::Finite(top) || !cg_context::Finite(right) ||
        !cg_context::Finite(bottom)) {
      tracked->MarkRect(0, 0, width, height);
      return;
    }
    const auto clamp = [](double v) { return static_cast<int>(std::clamp(v, -1e6, 1e6)); };
    tracked->MarkRect(clamp(std::floor(left)) - 1, clamp(std::floor(top)) - 1, clamp(std::ceil(right)) + 1,
                      clamp(std::ceil(bottom)) + 1);
  }
  // Draws the image as DrawImage does when that is a plain copy of its rows, and tells
  // whether it did: at its own size on whole pixels (the transformation only moves it by
  // whole pixels), inside the target and the clip, in the copy blend mode or in the normal
  // one onto pixels known transparent (the source over nothing is the source). Compositing
  // reads and blends every pixel of both; the copy gives the same bytes for less. Gauge
  // faces and panels drawn first into their place of a cleared overlay are such images.
  bool CopyAligned(const Image_t& image) {
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    if (m.xx != 1.0 || m.yy != 1.0 || m.xy != 0.0 || m.yx != 0.0 || !(std::fabs(m.x0) < 1e6) ||
        !(std::fabs(m.y0) < 1e6) || m.x0 != std::floor(m.x0) || m.y0 != std::floor(m.y0)) {
      return false;
    }
    const int left = static_cast<int>(m.x0), top = static_cast<int>(m.y0);
    const int right = left + image.Width(), bottom = top + image.Height();
    if (left < 0 || top < 0 || right > width || bottom > height) return false;
    const cg_context::State_t& state = Top();
    if (state.clipShaped || state.clipLeft > left || state.clipTop > top || state.clipRight < right ||
        state.clipBottom < bottom) {
      return false;
    }
    const cairo_operator_t op = cairo_get_operator(cr);
    if (op == CAIRO_OPERATOR_OVER) {
      if (tracked == nullptr || !tracked->Transparent(left, top, right, bottom, width, height)) return false;
    } else if (op != CAIRO_OPERATOR_SOURCE) {
      return false;
    }
    if (cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE || cairo_image_surface_get_width(surface) != width ||
        cairo_image_surface_get_height(surface) != height ||
        cairo_image_surface_get_format(surface) != CAIRO_FORMAT_ARGB32) {
      return false;
    }
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    if (data == nullptr) return false;
    // A picture over the target's own memory is left to Cairo.
    const unsigned char* from = image.Data();
    const unsigned char* fromEnd = from + static_cast<size_t>(image.Stride()) * static_cast<size_t>(image.Height());
    const unsigned char* targetEnd = data + static_cast<size_t>(stride) * static_cast<size_t>(height);
    if (from < targetEnd && data < fromEnd) return false;
    const size_t bytes = static_cast<size_t>(image.Width()) * sizeof(uint32_t);
    for (int row = 0; row < image.Height(); ++row) {
      std::memcpy(data + static_cast<size_t>(top + row) * stride + static_cast<size_t>(left) * sizeof(uint32_t),
                  image.Row(row), bytes);
    }
    cairo_surface_mark_dirty_rectangle(surface, left, top, image.Width(), image.Height());
    return true;
  }

  // Before filling or stroking the current path.
  void MarkFill() {
    if (tracked == nullptr) return;
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    cairo_fill_extents(cr, &x1, &y1, &x2, &y2);
    MarkUserBox(x1, y1, x2, y2);
  }
  void MarkStroke() {
    if (tracked == nullptr) return;
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    cairo_stroke_extents(cr, &x1, &y1, &x2, &y2);
    MarkUserBox(x1, y1, x2, y2);
  }
  std::vector<cg_context::State_t> states{cg_context::State_t{}};

  cg_context::State_t& Top() { return states.back(); }

  // Paints the shadow of the current path's fill (the path stays).
  void FillShadow(cairo_fill_rule_t rule) {
    const cg_context::State_t& state = Top();
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    cairo_fill_extents(cr, &x1, &y1, &x2, &y2);
    if (!(x1 < x2) || !(y1 < y2)) return;
    double left = HUGE_VAL, top = HUGE_VAL, right = -HUGE_VAL, bottom = -HUGE_VAL;
    for (double x : {x1, x2}) {
      for (double y : {y1, y2}) {
        double dx = x, dy = y;
        cairo_user_to_device(cr, &dx, &dy);
        left = std::min(left, dx), right = std::max(right, dx), top = std::min(top, dy), bottom = std::max(bottom, dy);
      }
    }
    const int radius = static_cast<int>(std::lround(std::max(0.0, state.shadowBlur) / 2));
    const double margin = 3.0 * radius + 1;
    const Size_t& offset = state.shadowOffset;
    // Only the part whose shadow can land on the target.
    left = std::max(left - margin, -offset.width - margin);
    top = std::max(top - margin, -offset.height - margin);
    right = std::min(right + margin, width - offset.width + margin);
    bottom = std::min(bottom + margin, height - offset.height + margin);
    if (!cg_context::Finite(left) || !cg_context::Finite(top) || !(left < right) || !(top < bottom)) return;
    const int maskLeft = static_cast<int>(std::floor(left)), maskTop = static_cast<int>(std::floor(top));
    const int maskWidth = static_cast<int>(std::ceil(right)) - maskLeft;
    const int maskHeight = static_cast<int>(std::ceil(bottom)) - maskTop;
    cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A8, maskWidth, maskHeight);
    cairo_t* m = cairo_create(mask);
    cairo_matrix_t ctm;
    cairo_get_matrix(cr, &ctm);
    ctm.x0 -= maskLeft;
    ctm.y0 -= maskTop;
    cairo_set_matrix(m, &ctm);
    cairo_set_fill_rule(m, rule);
    cairo_set_antialias(m, cairo_get_antialias(cr));
    cairo_path_t* path = cairo_copy_path(cr);
    cairo_append_path(m, path);
    cairo_path_destroy(path);
    cairo_fill(m);
    cairo_destroy(m);
    cairo_surface_flush(mask);
    cg_context::BlurMask(cairo_image_surface_get_data(mask), maskWidth, maskHeight,
                         cairo_image_surface_get_stride(mask), radius);
    cairo_surface_mark_dirty(mask);
    if (tracked != nullptr) tracked->MarkRect(0, 0, width, height);
    cairo_save(cr);
    cairo_identity_matrix(cr);
    SetSource(state.shadowColor);
    cairo_mask_surface(cr, mask, maskLeft + offset.width, maskTop + offset.height);
    cairo_restore(cr);
    cairo_surface_destroy(mask);
  }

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
  // A new context strokes one unit wide, as the stroke settings of a fresh drawing state
  // do everywhere else in the system (Cairo's own default is 2).
  cairo_set_line_width(mImpl->cr, 1);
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

void Context_t::ConcatTransform(const AffineTransform_t& t) {
  cairo_matrix_t m;
  cairo_matrix_init(&m, t.a, t.b, t.c, t.d, t.tx, t.ty);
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

void Context_t::SetLineDash(double phase, const std::vector<double>& lengths) {
  // Cairo puts the context into an error state for a negative length or an all-zero
  // pattern, which would end every later drawing; such patterns draw solid lines.
  bool usable = cg_context::Finite(phase);
  double total = 0;
  for (const double length : lengths) {
    usable = usable && cg_context::Finite(length) && length >= 0;
    total += length;
  }
  if (!usable || total <= 0) {
    cairo_set_dash(mImpl->cr, nullptr, 0, 0);
    return;
  }
  cairo_set_dash(mImpl->cr, lengths.data(), static_cast<int>(lengths.size()), phase);
}

std::vector<double> Context_t::LineDash(double* phase) const {
  const int count = cairo_get_dash_count(mImpl->cr);
  std::vector<double> lengths(static_cast<size_t>(count));
  double offset = 0;
  cairo_get_dash(mImpl->cr, lengths.data(), &offset);
  if (phase != nullptr) *phase = offset;
  return lengths;
}

double Context_t::LineWidth() const { return cairo_get_line_width(mImpl->cr); }

void Context_t::SetLineCap(LineCap_t cap) {
  cairo_set_line_cap(mImpl->cr, cap == LineCap_t::butt    ? CAIRO_LINE_CAP_BUTT
                                : cap == LineCap_t::round ? CAIRO_LINE_CAP_ROUND
                                                          : CAIRO_LINE_CAP_SQUARE);
}

void Context_t::SetLineJoin(LineJoin_t join) {
  cairo_set_line_join(mImpl->cr, join == LineJoin_t::miter   ? CAIRO_LINE_JOIN_MITER
                                 : join == LineJoin_t::round ? CAIRO_LINE_JOIN_ROUND
                                                             : CAIRO_LINE_JOIN_BEVEL);
}

LineCap_t Context_t::LineCap() const {
  switch (cairo_get_line_cap(mImpl->cr)) {
    case CAIRO_LINE_CAP_BUTT:
      return LineCap_t::butt;
    case CAIRO_LINE_CAP_ROUND:
      return LineCap_t::round;
    default:
      return LineCap_t::square;
  }
}

LineJoin_t Context_t::LineJoin() const {
  switch (cairo_get_line_join(mImpl->cr)) {
    case CAIRO_LINE_JOIN_MITER:
      return LineJoin_t::miter;
    case CAIRO_LINE_JOIN_ROUND:
      return LineJoin_t::round;
    default:
      return LineJoin_t::bevel;
  }
}

void Context_t::SetAntialias(bool antialias) {
  cairo_set_antialias(mImpl->cr, antialias ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
}

bool Context_t::Antialias() const { return cairo_get_antialias(mImpl->cr) != CAIRO_ANTIALIAS_NONE; }

void Context_t::SetShadow(const Size_t& offset, double blur, const Rgba_t& color) {
  cg_context::State_t& state = mImpl->Top();
  if (!cg_context::Finite(offset.width) || !cg_context::Finite(offset.height) || !cg_context::Finite(blur)) return;
  state.shadowOffset = offset;
  state.shadowBlur = blur;
  state.shadowColor = color;
}

bool Context_t::HasShadow() const { return mImpl->Top().shadowColor.a > 0; }

void Context_t::SetBlendMode(BlendMode_t mode) {
  cairo_set_operator(mImpl->cr, mode == BlendMode_t::copy ? CAIRO_OPERATOR_SOURCE : CAIRO_OPERATOR_OVER);
}

BlendMode_t Context_t::BlendMode() const {
  return cairo_get_operator(mImpl->cr) == CAIRO_OPERATOR_SOURCE ? BlendMode_t::copy : BlendMode_t::normal;
}

void Context_t::SetStrokePattern(std::shared_ptr<const Pattern_t> pattern) {
  mImpl->Top().strokePattern = std::move(pattern);
}

void Context_t::SetFillPattern(std::shared_ptr<const Pattern_t> pattern) {
  mImpl->Top().fillPattern = std::move(pattern);
}

void Context_t::PaintPattern(const Pattern_t& pattern) {
  if (mImpl->Top().degenerate) return;
  if (mImpl->tracked != nullptr) {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    cairo_clip_extents(mImpl->cr, &x1, &y1, &x2, &y2);
    mImpl->MarkUserBox(x1, y1, x2, y2);
  }
  cairo_save(mImpl->cr);
  pattern.Implementation().Install(mImpl->cr);
  cairo_paint(mImpl->cr);
  cairo_restore(mImpl->cr);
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

void Context_t::AddArc(const Point_t& center, double radius, double startAngle, double endAngle,
                       bool decreasing) {
  if (!cg_context::Finite(center.x) || !cg_context::Finite(center.y) || !cg_context::Finite(radius) ||
      !cg_context::Finite(startAngle) || !cg_context::Finite(endAngle) || radius < 0) {
    return;
  }
  if (decreasing) {
    cairo_arc_negative(mImpl->cr, center.x, center.y, radius, startAngle, endAngle);
  } else {
    cairo_arc(mImpl->cr, center.x, center.y, radius, startAngle, endAngle);
  }
}

void Context_t::AddTextLinePath(const TextLines_t& text, size_t line, const Point_t& baselineStart) {
  if (line >= text.Lines().size() || !cg_context::Finite(baselineStart.x) || !cg_context::Finite(baselineStart.y)) {
    return;
  }
  PangoLayout* layout = text_private::AcquireLines(text);
  PangoLayoutLine* pangoLine = pango_layout_get_line_readonly(layout, static_cast<int>(line));
  if (pangoLine != nullptr) {
    cairo_move_to(mImpl->cr, baselineStart.x, baselineStart.y);
    pango_cairo_layout_line_path(mImpl->cr, pangoLine);
  }
  g_object_unref(layout);
}

void Context_t::TrackDrawnTiles(DrawnTiles_t* tiles) { mImpl->tracked = tiles; }

void Context_t::StrokePath() {
  if (mImpl->Top().degenerate) {
    cairo_new_path(mImpl->cr);
    return;
  }
  if (mImpl->Top().strokePattern) {
    mImpl->Top().strokePattern->Implementation().Install(mImpl->cr);
  } else {
    mImpl->SetSource(mImpl->Top().stroke);
  }
  mImpl->MarkStroke();
  cairo_stroke(mImpl->cr);
}

void Context_t::FillPath(FillRule_t rule) {
  if (mImpl->Top().degenerate) {
    cairo_new_path(mImpl->cr);
    return;
  }
  if (mImpl->Top().fillPattern) {
    mImpl->Top().fillPattern->Implementation().Install(mImpl->cr);
  } else {
    mImpl->SetSource(mImpl->Top().fill);
  }
  cairo_set_fill_rule(mImpl->cr, rule == FillRule_t::evenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
  if (HasShadow()) mImpl->FillShadow(cairo_get_fill_rule(mImpl->cr));
  mImpl->MarkFill();
  cairo_fill(mImpl->cr);
  cairo_set_fill_rule(mImpl->cr, CAIRO_FILL_RULE_WINDING);
}

void Context_t::ClipToPath(FillRule_t rule) {
  if (mImpl->Top().degenerate) {
    cairo_new_path(mImpl->cr);
    return;
  }
  cg_context::State_t& state = mImpl->Top();
  double left = 0, top = 0, right = 0, bottom = 0;
  if (!state.clipShaped && cg_context::PathIsUprightRect(mImpl->cr, left, top, right, bottom)) {
    state.clipLeft = std::max(state.clipLeft, left);
    state.clipTop = std::max(state.clipTop, top);
    state.clipRight = std::min(state.clipRight, right);
    state.clipBottom = std::min(state.clipBottom, bottom);
  } else {
    state.clipShaped = true;
  }
  cairo_set_fill_rule(mImpl->cr, rule == FillRule_t::evenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
  cairo_clip(mImpl->cr);
  cairo_set_fill_rule(mImpl->cr, CAIRO_FILL_RULE_WINDING);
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
  // Asked before this drawing marks its tiles: the copy needs them not drawn in before.
  const bool copied = mImpl->CopyAligned(image);
  mImpl->MarkFill();
  if (copied) {
    cairo_new_path(cr);
  } else {
    cairo_fill(cr);
  }
  cairo_restore(cr);
  cairo_surface_destroy(source);
}

std::optional<ImagePlacement_t> Context_t::Placement(const Image_t& image, const Rect_t& destination) const {
  const Rect_t& d = destination;
  if (mImpl->Top().degenerate || image.Empty() || !(d.size.width > 0) || !(d.size.height > 0) ||
      !cg_context::Finite(d.origin.x) || !cg_context::Finite(d.origin.y) || !cg_context::Finite(d.size.width) ||
      !cg_context::Finite(d.size.height)) {
    return std::nullopt;
  }
  cairo_matrix_t m;
  cairo_get_matrix(mImpl->cr, &m);
  if (m.xy != 0.0 || m.yx != 0.0 || !(m.xx > 0.0) || !(m.yy > 0.0)) return std::nullopt;
  // The same products DrawImage's translation and scale give the matrix.
  const double scaleX = d.size.width / image.Width() * m.xx;
  const double scaleY = d.size.height / image.Height() * m.yy;
  const double left = d.origin.x * m.xx + m.x0;
  const double top = d.origin.y * m.yy + m.y0;
  if (!cg_context::Finite(scaleX) || !cg_context::Finite(scaleY) || !cg_context::Finite(left) ||
      !cg_context::Finite(top) || !(scaleX > 0.0) || !(scaleY > 0.0)) {
    return std::nullopt;
  }
  // Far outside the target: drawn directly (and clipped away) rather than copied.
  if (std::fabs(left) > 1e6 || std::fabs(top) > 1e6) return std::nullopt;
  ImagePlacement_t p;
  p.scaleX = scaleX;
  p.scaleY = scaleY;
  p.x = static_cast<int>(std::floor(left));
  p.y = static_cast<int>(std::floor(top));
  p.fractionX = left - p.x;
  p.fractionY = top - p.y;
  if (scaleX == 1.0 && scaleY == 1.0 && p.fractionX == 0.0 && p.fractionY == 0.0) return std::nullopt;
  const double width = std::ceil(p.fractionX + scaleX * image.Width());
  const double height = std::ceil(p.fractionY + scaleY * image.Height());
  const double target = std::max(1.0, static_cast<double>(mImpl->width) * mImpl->height);
  if (!(width <= Image_t::MaxDimension) || !(height <= Image_t::MaxDimension) || width * height > target) {
    return std::nullopt;
  }
  p.width = static_cast<int>(width);
  p.height = static_cast<int>(height);
  // Only where the whole copy lands inside the target, under at most an upright rectangle
  // clip: the copy is then sampled, clipped and rounded as the drawing would be. A clip
  // of another shape, or the target's edge, makes Cairo set up the sampling for the part
  // drawn, with other rounding.
  const cg_context::State_t& state = mImpl->Top();
  const double right = p.x + width, bottom = p.y + height;
  const bool inside = !state.clipShaped && p.x >= 0 && p.y >= 0 && right <= mImpl->width && bottom <= mImpl->height &&
                      state.clipLeft < right && state.clipTop < bottom && state.clipRight > p.x &&
                      state.clipBottom > p.y;
  if (inside && !(state.clipLeft <= p.x && state.clipTop <= p.y && state.clipRight >= right &&
                  state.clipBottom >= bottom)) {
    p.clipped = true;
    p.clipLeft = state.clipLeft;
    p.clipTop = state.clipTop;
    p.clipRight = state.clipRight;
    p.clipBottom = state.clipBottom;
  }
  if (!inside) return std::nullopt;
  return p;
}

std::shared_ptr<const Image_t> Context_t::RenderPlaced(const Image_t& image, const Rect_t& destination,
                                                       const ImagePlacement_t& placement) const {
  // Drawn over nothing at the very pixels and with the very transformation of the target,
  // so that Cairo sets up the sampling with the same numbers; compositing onto nothing
  // leaves the sampled pixels as they are. Only the placement's area is kept.
  const int width = placement.x + placement.width;
  const int height = placement.y + placement.height;
  const int stride = Image_t::StrideForWidth(width);
  unsigned char* zeroed = cg_context::tPlacedScratch.Take(static_cast<size_t>(stride) * static_cast<size_t>(height));
  Image_t scratch = zeroed ? Image_t::Wrap(zeroed, width, height, stride) : Image_t(width, height);
  struct Release_t {
    unsigned char* zeroed;
    const ImagePlacement_t& p;
    int stride;
    ~Release_t() {
      if (zeroed) cg_context::tPlacedScratch.Give(std::max(0, p.x - 1), std::max(0, p.y - 1), p.x + p.width, p.y + p.height, stride);
    }
  } release{zeroed, placement, stride};
  {
    Context_t context(scratch);
    cairo_t* cr = context.mImpl->cr;
    if (placement.clipped) {
      cairo_rectangle(cr, placement.clipLeft, placement.clipTop, placement.clipRight - placement.clipLeft,
                      placement.clipBottom - placement.clipTop);
      cairo_clip(cr);
    }
    cairo_matrix_t m;
    cairo_get_matrix(mImpl->cr, &m);
    cairo_set_matrix(cr, &m);
    context.DrawImage(image, destination);
  }
  auto placed = std::make_shared<Image_t>(placement.width, placement.height);
  for (int row = 0; row < placement.height; ++row) {
    std::memcpy(placed->Row(row), scratch.Row(placement.y + row) + placement.x,
                static_cast<size_t>(placement.width) * sizeof(uint32_t));
  }
  return placed;
}

void Context_t::DrawPlaced(const Image_t& placed, const ImagePlacement_t& placement) {
  if (mImpl->Top().degenerate || placed.Empty()) return;
  cairo_t* cr = mImpl->cr;
  cairo_surface_t* source = cg_context::SurfaceFor(placed);
  cairo_save(cr);
  cairo_new_path(cr);
  cairo_identity_matrix(cr);
  // Clipping the copy again would cut its edges twice.
  if (placement.clipped) cairo_reset_clip(cr);
  cairo_set_source_surface(cr, source, placement.x, placement.y);
  cairo_rectangle(cr, placement.x, placement.y, placed.Width(), placed.Height());
  mImpl->MarkFill();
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
  if (mImpl->tracked != nullptr) {
    // The ink of the glyphs, with two pixels more for their antialiasing and hinting.
    PangoRectangle ink{}, logical{};
    pango_layout_get_pixel_extents(layout, &ink, &logical);
    const double left = std::min(ink.x, logical.x), top = std::min(ink.y, logical.y);
    const double right = std::max(ink.x + ink.width, logical.x + logical.width);
    const double bottom = std::max(ink.y + ink.height, logical.y + logical.height);
    mImpl->MarkUserBox(topLeft.x + left - 2, topLeft.y + top - 2, topLeft.x + right + 2, topLeft.y + bottom + 2);
  }
  pango_cairo_show_layout(cr, layout);
  cairo_restore(cr);
  g_object_unref(layout);
}

}  // namespace cg
