// Inside the drawing layer only: the Cairo pattern behind a paint.
#pragma once

#include <cairo.h>

#include <memory>

#include "CG_Image.h"
#include "CG_Pattern.h"

namespace cg {

struct Pattern_t::Impl {
  cairo_pattern_t* pattern = nullptr;
  // Image tiles: the pixels the pattern's surface borrows, and where its tiles lie on
  // the target (the pattern's matrix is set for the context's transformation when it is
  // installed).
  std::shared_ptr<const Image_t> image;
  bool tiles = false;
  cairo_matrix_t tilesToTarget{};

  ~Impl() {
    if (pattern != nullptr) cairo_pattern_destroy(pattern);
  }
  // Makes the pattern the context's source.
  void Install(cairo_t* cr) const;
};

}  // namespace cg
