// The vector conversion of 4:2:0 pictures to RGB on made-up samples of any size (odd widths
// and heights, widths below one vector step): within one step of the exact conversion by
// the matrix's weights in floating point.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "AV_YuvToRgb.h"

namespace av_yuv_to_rgb_tests {

using av::ffmpeg::YuvMatrix_t;

TEST(AvYuvToRgb, AnySizeIsWithinOneStepOfTheExactConversion) {
  if (!av::ffmpeg::FastYuv420ToRgb32Available()) GTEST_SKIP() << "no vector conversion on this processor";
  // BT.709: the luma weights of red and blue; chroma of video range stretched to full.
  const double kr = 0.2126, kb = 0.0722, stretch = 255.0 / 224;
  const double crRed = 2 * (1 - kr) * stretch, cbBlue = 2 * (1 - kb) * stretch;
  const double cbGreen = cbBlue * kb / (1 - kr - kb), crGreen = crRed * kr / (1 - kr - kb);
  auto fixed = [](double w) { return static_cast<int>(std::lround(w * 65536)); };
  const YuvMatrix_t matrix{fixed(crRed), fixed(cbBlue), fixed(cbGreen), fixed(crGreen)};
  std::mt19937 random(7);
  for (const auto& [width, height] : std::vector<std::pair<int, int>>{{37, 5}, {15, 3}, {1, 1}, {64, 4}, {100, 7}}) {
    SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
    const int cw = (width + 1) / 2, ch = (height + 1) / 2;
    // Strides wider than the rows, and samples over the whole byte range (beyond video range).
    const int strides[3] = {width + 9, cw + 5, cw + 3};
    std::vector<uint8_t> y(std::size_t(strides[0]) * height), cb(std::size_t(strides[1]) * ch), cr(std::size_t(strides[2]) * ch);
    for (auto* plane : {&y, &cb, &cr}) {
      for (uint8_t& sample : *plane) sample = static_cast<uint8_t>(random() & 255);
    }
    const int outStride = width * 4 + 12;
    std::vector<uint8_t> out(std::size_t(outStride) * height, 0);
    const uint8_t* planes[3] = {y.data(), cb.data(), cr.data()};
    av::ffmpeg::ConvertYuv420ToRgb32(planes, strides, width, height, matrix, out.data(), outStride);
    double largest = 0;
    for (int row = 0; row < height; ++row) {
      for (int x = 0; x < width; ++x) {
        const double l = (y[row * strides[0] + x] - 16) * 255.0 / 219;
        const double u = cb[(row / 2) * strides[1] + x / 2] - 128.0, v = cr[(row / 2) * strides[2] + x / 2] - 128.0;
        const double exact[3] = {l + cbBlue * u, l - cbGreen * u - crGreen * v, l + crRed * v};
        const uint8_t* pixel = &out[std::size_t(row) * outStride + 4 * x];
        for (int channel = 0; channel < 3; ++channel) {
          largest = std::max(largest, std::fabs(pixel[channel] - std::clamp(exact[channel], 0.0, 255.0)));
        }
        ASSERT_EQ(pixel[3], 255) << x << "," << row;
      }
      // Nothing is written past the row's pixels.
      for (int x = width * 4; x < outStride; ++x) ASSERT_EQ(out[std::size_t(row) * outStride + x], 0) << row;
    }
    EXPECT_LE(largest, 1.0);
  }
}

}  // namespace av_yuv_to_rgb_tests
