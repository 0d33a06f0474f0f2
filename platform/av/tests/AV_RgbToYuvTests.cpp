// The conversion of frames to 4:2:0 for the encoder, on made-up pixels of any size (odd
// widths and heights, widths below and between vector steps, rows wider than the picture):
// within one step of the BT.601 conversion of video range computed in floating point, each
// chroma sample from the mean of its 2x2 pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "AV_RgbToYuv.h"

namespace av_rgb_to_yuv_tests {

TEST(AvRgbToYuv, AnySizeIsWithinOneStepOfTheExactConversion) {
  const double kr = 0.299, kb = 0.114, kg = 1 - kr - kb;
  std::mt19937 random(11);
  for (const auto& [width, height] :
       std::vector<std::pair<int, int>>{{37, 5}, {16, 2}, {1, 1}, {64, 4}, {33, 7}, {48, 3}, {2, 9}}) {
    SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
    const int stride = width * 4 + 20;
    std::vector<uint8_t> pixels(std::size_t(stride) * height);
    for (uint8_t& byte : pixels) byte = static_cast<uint8_t>(random() & 255);
    const int cw = (width + 1) / 2, ch = (height + 1) / 2;
    const int strides[3] = {width + 7, cw + 3, cw + 5};
    std::vector<uint8_t> y(std::size_t(strides[0]) * height), cb(std::size_t(strides[1]) * ch), cr(std::size_t(strides[2]) * ch);
    uint8_t* const planes[3] = {y.data(), cb.data(), cr.data()};
    av::ffmpeg::ConvertRgb32ToYuv420(pixels.data(), stride, width, height, planes, strides);

    auto channel = [&](int x, int row, int c) { return double(pixels[std::size_t(row) * stride + x * 4 + c]); };
    auto luma = [&](double r, double g, double b) { return kr * r + kg * g + kb * b; };
    double largest = 0;
    for (int row = 0; row < height; ++row) {
      for (int x = 0; x < width; ++x) {
        const double exact = 16 + 219.0 / 255 * luma(channel(x, row, 2), channel(x, row, 1), channel(x, row, 0));
        largest = std::max(largest, std::fabs(y[std::size_t(row) * strides[0] + x] - exact));
      }
    }
    for (int row = 0; row < ch; ++row) {
      for (int x = 0; x < cw; ++x) {
        double r = 0, g = 0, b = 0;
        for (int dy = 0; dy < 2; ++dy) {
          for (int dx = 0; dx < 2; ++dx) {
            const int px = std::min(2 * x + dx, width - 1), py = std::min(2 * row + dy, height - 1);
            r += channel(px, py, 2) / 4, g += channel(px, py, 1) / 4, b += channel(px, py, 0) / 4;
          }
        }
        const double l = luma(r, g, b);
        const double exactCb = 128 + 224.0 / 255 * (b - l) / (2 * (1 - kb));
        const double exactCr = 128 + 224.0 / 255 * (r - l) / (2 * (1 - kr));
        largest = std::max(largest, std::fabs(cb[std::size_t(row) * strides[1] + x] - exactCb));
        largest = std::max(largest, std::fabs(cr[std::size_t(row) * strides[2] + x] - exactCr));
      }
    }
    EXPECT_LE(largest, 1.0);
  }
}

}  // namespace av_rgb_to_yuv_tests
