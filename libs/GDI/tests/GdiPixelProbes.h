// Pixel probes of the drawing tests: a bitmap's pixel words, one or all, and the colours
// the tests draw in.
#pragma once

#include <cstdint>
#include <vector>

#include "GDI_Bitmap.h"

namespace gdi_pixel_probes {

// Opaque pixel words.
constexpr uint32_t gcRed = 0xFFFF0000u;
constexpr uint32_t gcGreen = 0xFF00FF00u;
constexpr uint32_t gcBlue = 0xFF0000FFu;
constexpr uint32_t gcBlack = 0xFF000000u;

inline uint32_t Pixel(const gdi::Bitmap_t& bitmap, unsigned long x, unsigned long y) { return *bitmap.At(x, y); }

// Every pixel, top row first.
inline std::vector<uint32_t> Pixels(const gdi::Bitmap_t& bitmap) {
  std::vector<uint32_t> pixels;
  for (unsigned long y = 0; y < bitmap.Height(); ++y) {
    for (unsigned long x = 0; x < bitmap.Width(); ++x) pixels.push_back(Pixel(bitmap, x, y));
  }
  return pixels;
}

}  // namespace gdi_pixel_probes
