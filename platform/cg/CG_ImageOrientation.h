// The orientation a photo's metadata gives for showing its stored pixels, and the
// upright picture made from them. Values as cameras record them in their EXIF data:
//   1 as stored; 2 mirrored left to right; 3 turned half way; 4 mirrored top to bottom;
//   5 mirrored along the top-left to bottom-right diagonal; 6 turned a quarter clockwise;
//   7 mirrored along the other diagonal; 8 turned a quarter counter-clockwise.
#pragma once

#include <cstddef>
#include <cstdint>

namespace cg {

class Image_t;

inline constexpr int gcUprightOrientation = 1;

// The orientation recorded in the image file's metadata; 1 when the data holds none, a
// value outside 1 to 8, or cannot be read.
int ImageOrientation(const uint8_t* bytes, size_t size);

// The stored pixels turned and mirrored so that they show upright; an orientation outside
// 2 to 8 gives an unchanged copy.
Image_t Oriented(const Image_t& image, int orientation);

}  // namespace cg
