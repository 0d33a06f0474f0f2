// Opaque 32-bit RGB pixels (B, G, R, A bytes in memory, the drawing layer's format) converted
// to planar 4:2:0 YUV of video range by the BT.601 matrix, as swscale converts RGB for the
// encoder by default: each chroma sample from the mean of its 2x2 pixels. Frames on their way
// to the encoder are converted on every frame of an export, so the rows go 16 pixels at a
// time with vector instructions where the processor has them.
#pragma once

#include <cstdint>

struct AVFrame;

namespace av::ffmpeg {

// A new writable frame of planar 4:2:0 of the size, for frames on their way to the encoder;
// std::bad_alloc when its memory cannot be had.
AVFrame* NewYuv420Frame(int width, int height);

// `planes` and `strides`: Y, Cb and Cr (chroma of (width + 1) / 2 x (height + 1) / 2
// samples). Alpha is ignored.
void ConvertRgb32ToYuv420(const uint8_t* pixels, int stride, int width, int height, uint8_t* const planes[3],
                          const int strides[3]);

}  // namespace av::ffmpeg
