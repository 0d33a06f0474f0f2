// Image files as the drawing layer opens them: the whole picture, or an upright thumbnail
// of a photo; and PNG data that states its resolution.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace cg {

class Image_t;

// The picture in the file. With a maximum size of 0 the pixels as stored; otherwise a
// thumbnail whose longer side is at most that many pixels, turned upright as the file's
// metadata says. PNG, JPEG, BMP and TIFF are told by their signatures, TGA by the name's
// extension ".tga". ImageError_t when the file cannot be read (unreadable) or is no such
// image (undecodable).
Image_t LoadImageFile(const std::string& utf8Path, int maxPixelSize);

// PNG data of the image (as EncodePNG) that records its resolution in dots an inch.
std::vector<uint8_t> EncodePNGWithResolution(const Image_t& image, double dotsPerInch);

}  // namespace cg
