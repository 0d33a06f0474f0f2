// A target bitmap with its context and renderer, and pixel helpers, for the renderer tests.
#pragma once

#include <memory>

#include "BASE_Geometry.h"
#include "CG_Context.h"
#include "CG_Image.h"
#include "GRAPHICS_Renderer.h"

namespace graphics_test {

struct Target_t {
  explicit Target_t(int width = 100, int height = 100)
      : image(width, height), context(image), renderer(&context, base::graphics::Size_t(width, height)) {}
  cg::Pixel_t At(int x, int y) const { return cg::UnpackPixel(image.Row(y)[x]); }
  // The smallest rectangle of pixels with alpha above the threshold; empty when none.
  base::graphics::Rect_t Inked(int threshold = 0) const {
    int left = image.Width(), top = image.Height(), right = -1, bottom = -1;
    for (int y = 0; y < image.Height(); ++y)
      for (int x = 0; x < image.Width(); ++x)
        if (At(x, y).a > threshold) {
          left = std::min(left, x);
          right = std::max(right, x);
          top = std::min(top, y);
          bottom = std::max(bottom, y);
        }
    if (right < 0) return base::graphics::Rect_t();
    return base::graphics::Rect_t(left, top, right - left + 1, bottom - top + 1);
  }
  int Count(int threshold = 0) const {
    int n = 0;
    for (int y = 0; y < image.Height(); ++y)
      for (int x = 0; x < image.Width(); ++x) n += At(x, y).a > threshold;
    return n;
  }
  cg::Image_t image;
  cg::Context_t context;
  graphics::Renderer_t renderer;
};

}  // namespace graphics_test
