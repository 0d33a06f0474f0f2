/*
 * Builds Cairo patterns and makes them a context's source on demand. Both factories fill an Impl
 * and pass it to the private constructor; Install later sets the pattern on a cairo_t. A gradient
 * is used as built, while tiles get a new pattern matrix at each Install, because that matrix
 * depends on the context's transformation at that moment.
 */
#include "CG_Pattern.h"

#include <stdexcept>
#include <utility>

#include "CG_PatternPrivate.h"

namespace cg {

Pattern_t::Pattern_t(std::unique_ptr<Impl> impl) : mImpl(std::move(impl)) {}
Pattern_t::~Pattern_t() = default;

std::shared_ptr<const Pattern_t> Pattern_t::ImageTiles(std::shared_ptr<const Image_t> image, bool flipped,
                                                       const AffineTransform_t& tilesToTarget) {
  if (!image || image->Empty()) throw std::invalid_argument("A tile pattern needs an image");
  auto impl = std::make_unique<Impl>();
  // The surface only borrows the pixels; sources are never written through it.
  cairo_surface_t* surface = cairo_image_surface_create_for_data(
      const_cast<unsigned char*>(image->Data()), CAIRO_FORMAT_ARGB32, image->Width(), image->Height(), image->Stride());
  impl->pattern = cairo_pattern_create_for_surface(surface);
  // The pattern holds its own reference to the surface, so this gives up only the local one.
  cairo_surface_destroy(surface);
  cairo_pattern_set_extend(impl->pattern, CAIRO_EXTEND_REPEAT);
  impl->image = std::move(image);
  impl->tiles = true;
  cairo_matrix_t placement;
  cairo_matrix_init(&placement, tilesToTarget.a, tilesToTarget.b, tilesToTarget.c, tilesToTarget.d, tilesToTarget.tx,
                    tilesToTarget.ty);
  if (flipped) {
    // Tile point (x, y) shows image point (x, height - y): first mirror, then place.
    cairo_matrix_t mirror;
    cairo_matrix_init(&mirror, 1, 0, 0, -1, 0, impl->image->Height());
    // The first matrix is applied first: with a height of 10, image y 2 goes to tile y 8 and is
    // then placed on the target.
    cairo_matrix_multiply(&impl->tilesToTarget, &mirror, &placement);
  } else {
    impl->tilesToTarget = placement;
  }
  return std::shared_ptr<const Pattern_t>(new Pattern_t(std::move(impl)));
}

std::shared_ptr<const Pattern_t> Pattern_t::LinearGradient(const Point_t& start, const Point_t& end,
                                                           const Rgba_t& first, const Rgba_t& second) {
  auto impl = std::make_unique<Impl>();
  impl->pattern = cairo_pattern_create_linear(start.x, start.y, end.x, end.y);
  cairo_pattern_add_color_stop_rgba(impl->pattern, 0, first.r, first.g, first.b, first.a);
  cairo_pattern_add_color_stop_rgba(impl->pattern, 1, second.r, second.g, second.b, second.a);
  // Cairo's default for gradients is to continue the end colours; this leaves the area beyond both
  // ends transparent.
  cairo_pattern_set_extend(impl->pattern, CAIRO_EXTEND_NONE);
  return std::shared_ptr<const Pattern_t>(new Pattern_t(std::move(impl)));
}

void Pattern_t::Impl::Install(cairo_t* cr) const {
  if (tiles) {
    // Cairo's pattern matrix maps the current user space to tile space: user to target
    // pixels, then target pixels back to tiles.
    cairo_matrix_t userToTarget;
    cairo_get_matrix(cr, &userToTarget);
    cairo_matrix_t targetToTiles = tilesToTarget;
    // A placement that has no inverse leaves the context's source as it was.
    if (cairo_matrix_invert(&targetToTiles) != CAIRO_STATUS_SUCCESS) return;
    cairo_matrix_t userToTiles;
    // With tiles placed 5 pixels to the right and a context scaled by 2, user x 10 is target x 20
    // and tile x 15.
    cairo_matrix_multiply(&userToTiles, &userToTarget, &targetToTiles);
    cairo_pattern_set_matrix(pattern, &userToTiles);
  }
  cairo_set_source(cr, pattern);
}

}  // namespace cg
