/*
 * Settles the target size first, then draws the picture through a context into a new image of that
 * size. An image that is empty or already fits is copied without drawing.
 */
#include "CG_ImageScaling.h"

#include <algorithm>
#include <cmath>

#include "CG_Context.h"
#include "CG_Image.h"

namespace cg {

void FittedSize(int width, int height, int maxPixelSize, int& fittedWidth, int& fittedHeight) {
  fittedWidth = width;
  fittedHeight = height;
  const int longer = std::max(width, height);
  if (maxPixelSize <= 0 || longer <= maxPixelSize) return;
  const double scale = static_cast<double>(maxPixelSize) / longer;
  // The longer side takes the limit itself, so rounding cannot move it: 4000 x 3000 at 1000 gives
  // 1000 x 750. A strip of 5000 x 2 at 100 would round to a height of 0 and is held at 1.
  fittedWidth = width >= height ? maxPixelSize : std::max(1, static_cast<int>(std::lround(width * scale)));
  fittedHeight = height > width ? maxPixelSize : std::max(1, static_cast<int>(std::lround(height * scale)));
}

Image_t ScaledToFit(const Image_t& image, int maxPixelSize) {
  int width = 0;
  int height = 0;
  FittedSize(image.Width(), image.Height(), maxPixelSize, width, height);
  if (image.Empty() || (width == image.Width() && height == image.Height())) return image.Copy();
  Image_t out(width, height);
  Context_t context(out);
  context.DrawImage(image, Rect_t{{0, 0}, {static_cast<double>(width), static_cast<double>(height)}});
  return out;
}

}  // namespace cg
