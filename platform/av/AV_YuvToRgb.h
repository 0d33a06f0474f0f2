// Decoded pictures in planar 4:2:0 YUV of video range (luma 16-235) converted to opaque
// 32-bit RGB pixels (B, G, R, A bytes in memory, as AV_PIX_FMT_RGB32 on this machine) of
// the same size, each chroma sample shared by its 2x2 pixels, as swscale's unscaled
// conversion does: the pictures of camera footage, converted on every frame of a render,
// with vector instructions of 16 pixels at a time. The renderers of this folder use
// swscale for every other picture.
#pragma once

#include <cstdint>

namespace av::ffmpeg {

// The conversion matrix as swscale gives it (sws_getCoefficients): the weights of Cr in
// red, of Cb in blue, of Cb and of Cr in green, each times 65536, for chroma of video range.
struct YuvMatrix_t {
  int crToRed = 0;
  int cbToBlue = 0;
  int cbToGreen = 0;
  int crToGreen = 0;
};

// True when this processor runs the vector conversion; else the caller converts otherwise.
bool FastYuv420ToRgb32Available();

// Converts `width` x `height` pixels; `planes` and `strides` are Y, Cb and Cr (chroma of
// (width + 1) / 2 x (height + 1) / 2 samples). Only to be called when available.
void ConvertYuv420ToRgb32(const uint8_t* const planes[3], const int strides[3], int width, int height,
                          const YuvMatrix_t& matrix, uint8_t* out, int outStride);

}  // namespace av::ffmpeg
