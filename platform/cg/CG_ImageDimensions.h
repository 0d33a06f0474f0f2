// The pixel size of a PNG, JPEG, BMP, TIFF or TGA image, read from its header without
// decoding the pixels, so that asking for the size of a large overlay image allocates no
// pixel memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace cg {

struct ImageDimensions_t {
  double width = 0;
  double height = 0;
};

// From the image's bytes, told apart by their signatures (the first picture of a TIFF
// file). Throws ImageError_t(undecodable) when the bytes are no PNG, JPEG, BMP or TIFF
// image, or when the header is damaged or states no pixels.
ImageDimensions_t ImageDimensions(const uint8_t* bytes, size_t size);
// From the file at the path, which is also read as TGA when its name says so, as
// LoadImageFile reads it; ImageError_t(unreadable) when it cannot be read.
ImageDimensions_t ImageDimensions(const std::string& utf8Path);

}  // namespace cg
