// Pictures made smaller: a copy that fits a square of a given size, aspect kept.
#pragma once

namespace cg {

class Image_t;

// The sides of an image of width x height scaled so that its longer side is `maxPixelSize`
// (each side rounded, at least 1); the sides unchanged when the image already fits or the
// size is 0 or less.
void FittedSize(int width, int height, int maxPixelSize, int& fittedWidth, int& fittedHeight);

// A copy of the image at its FittedSize, drawn with Cairo's smoothing filter (an area
// average when shrinking a lot). An image that already fits comes back as an exact copy.
Image_t ScaledToFit(const Image_t& image, int maxPixelSize);

}  // namespace cg
