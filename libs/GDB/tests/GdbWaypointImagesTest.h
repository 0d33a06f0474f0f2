// Custom-symbol image files for the waypoint image list tests: PNG files of one colour
// with chosen pixels, written into a test folder.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "CG_Image.h"
#include "CG_ImageCodec.h"
#include "TLX_TestFolder.h"

namespace gdb_test {

// A PNG of width x height pixels of `fill` (0xAARRGGBB, premultiplied), with the given
// pixels (x, y, colour) set on top.
inline tlx::test::Bytes SymbolPng(int width, int height, uint32_t fill,
                                  const std::vector<std::pair<std::pair<int, int>, uint32_t>>& pixels = {}) {
  cg::Image_t image(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) image.Row(y)[x] = fill;
  }
  for (const auto& [at, colour] : pixels) image.Row(at.second)[at.first] = colour;
  const std::vector<uint8_t> bytes = cg::EncodePNG(image);
  return tlx::test::Bytes(bytes.begin(), bytes.end());
}



}  // namespace gdb_test
