// Reading and writing image files: PNG through libpng and JPEG through libjpeg-turbo;
// BMP, TIFF and TGA read through FFmpeg's image decoders. Always into or out of the
// drawing layer's pixel format (premultiplied, 32 bits a pixel). Grey, palette, 16-bit
// and alpha-less files all become that format, opaque where the file has no alpha.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "CG_Image.h"

namespace cg {

// Why an image could not be had.
class ImageError_t : public std::runtime_error {
 public:
  enum class Kind_t { unreadable, undecodable };
  ImageError_t(Kind_t kind, const std::string& message) : std::runtime_error(message), mKind(kind) {}
  Kind_t Kind() const { return mKind; }

 private:
  Kind_t mKind;
};

// The whole file; ImageError_t(unreadable) when it cannot be opened or read.
std::vector<uint8_t> ReadFileBytes(const std::string& utf8Path);

// Decoded images hold at most this many pixels (512 MiB of ARGB32): above any camera's
// photo, and far below what a few bytes of a hostile header can claim (32767 x 32767).
constexpr long long MaxDecodedPixels = 1LL << 27;

// Decoders; ImageError_t(undecodable) when the bytes are not an image of that kind, are
// damaged or describe an image larger than Image_t::MaxDimension on a side or than
// MaxDecodedPixels in all.
Image_t DecodePNG(const uint8_t* bytes, size_t size);
// With `longerSideAtLeast` above 0, a JPEG image may come out at one to seven eighths of
// its size, decoded that way by libjpeg: the smallest such size whose longer side keeps at
// least that many pixels. A thumbnail of a large photo then never holds all its pixels.
// A progressive JPEG is decoded from the coefficients of its whole stored picture, so it is
// refused when its stored size passes MaxDecodedPixels, however much the output is reduced.
Image_t DecodeJPEG(const uint8_t* bytes, size_t size, int longerSideAtLeast = 0);
// The first picture of a TIFF file.
Image_t DecodeBMP(const uint8_t* bytes, size_t size);
Image_t DecodeTIFF(const uint8_t* bytes, size_t size);
// TGA has no signature: only bytes known to be TGA (by their file's extension) are
// decoded as TGA.
Image_t DecodeTGA(const uint8_t* bytes, size_t size);
// PNG, JPEG, BMP or TIFF, told apart by their signatures.
Image_t DecodeImage(const uint8_t* bytes, size_t size, int longerSideAtLeast = 0);
bool LooksLikePNG(const uint8_t* bytes, size_t size);
bool LooksLikeJPEG(const uint8_t* bytes, size_t size);
bool LooksLikeBMP(const uint8_t* bytes, size_t size);
bool LooksLikeTIFF(const uint8_t* bytes, size_t size);
// True for the bytes of a file whose name ends in ".tga", in any letter case, when they
// bear none of the other kinds' signatures: a name says nothing against a signature.
bool IsTGAFile(const std::string& utf8Path, const uint8_t* bytes, size_t size);

// The image as PNG data with alpha (8 bits a channel, not premultiplied). An empty image
// throws ImageError_t(undecodable).
std::vector<uint8_t> EncodePNG(const Image_t& image);

// The image as baseline JPEG data (8-bit colour, 4:2:0) at the given quality (1 to 100,
// clamped) with a JFIF resolution of the given dots per inch. JPEG has no alpha: the
// stored colour is the premultiplied one, that is the image over black. An empty image
// throws ImageError_t(undecodable).
std::vector<uint8_t> EncodeJPEG(const Image_t& image, int quality, int dotsPerInch = 72);

}  // namespace cg
