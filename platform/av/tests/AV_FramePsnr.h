// Peak signal-to-noise ratio of a rendered frame (premultiplied ARGB32 in native-endian
// words) against packed reference bytes from ffmpeg, over the colour channels; 99 for
// identical pictures.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "CG_Image.h"

namespace av_test {

// The byte order of the reference pixels: "bgra" (4 bytes, alpha ignored) or "rgb24".
enum class ReferenceLayout_t { bgra, rgb24 };

inline double FramePsnr(const cg::Image_t& frame, const std::string& reference, ReferenceLayout_t layout) {
  const std::size_t stride = layout == ReferenceLayout_t::bgra ? 4 : 3;
  const std::size_t pixels = std::size_t(frame.Width()) * frame.Height();
  EXPECT_EQ(reference.size(), pixels * stride);
  if (reference.size() != pixels * stride) return 0;
  double sum = 0;
  for (int y = 0; y < frame.Height(); ++y) {
    const uint32_t* row = frame.Row(y);
    for (int x = 0; x < frame.Width(); ++x) {
      const uint32_t p = row[x];
      const int r = int((p >> 16) & 255), g = int((p >> 8) & 255), b = int(p & 255);
      const auto* ref = reinterpret_cast<const unsigned char*>(reference.data()) +
                        (std::size_t(y) * frame.Width() + x) * stride;
      const int want[3] = {layout == ReferenceLayout_t::bgra ? ref[2] : ref[0], ref[1],
                           layout == ReferenceLayout_t::bgra ? ref[0] : ref[2]};
      const int got[3] = {r, g, b};
      for (int c = 0; c < 3; ++c) sum += double(got[c] - want[c]) * double(got[c] - want[c]);
    }
  }
  const double mse = sum / (pixels * 3.0);
  return mse == 0 ? 99.0 : 10 * std::log10(255.0 * 255.0 / mse);
}

}  // namespace av_test
