// Drawn gauges blended into a frame of 4:2:0 video: the result of converting the frame to
// RGB (each chroma sample shared by its 2x2 pixels), compositing the premultiplied overlay
// over it and converting back by the BT.601 matrix of video range (each chroma sample from
// the mean of its 2x2 pixels), computed on the YUV samples directly. The matrix is affine,
// so that round trip equals the blend, up to rounding and to colours outside the RGB cube,
// which the round trip clips. Only the overlay's drawn tiles are touched.
#pragma once

#include <cstdint>
#include <functional>

namespace cg {
class Context_t;
class DrawnTiles_t;
class Image_t;
}  // namespace cg

namespace av {

struct SampleBuffer_t;

// Blends the drawn tiles of `overlay` (the frame's size) over the frame's 4:2:0 picture;
// false, leaving the frame as it was, when the frame has none or another size.
bool BlendOverlay(const cg::Image_t& overlay, const cg::DrawnTiles_t& tiles, SampleBuffer_t& frame);

// Draws over the frame's 4:2:0 picture: `overlay`, kept by the caller from frame to frame
// with its `tiles`, is made the frame's size and cleared where it held drawn pixels, `draw`
// draws into it through a context that marks the tiles it draws in, and those tiles are
// blended into the picture. False, without calling `draw`, when the frame has no 4:2:0
// picture. What `draw` throws goes to the caller, the picture as it was.
bool DrawOverlay(SampleBuffer_t& frame, cg::Image_t& overlay, cg::DrawnTiles_t& tiles,
                 const std::function<void(cg::Context_t& overlay)>& draw);

namespace ffmpeg {

// The rectangle [left, right) x [top, bottom) of the overlay (left and top even) blended over
// planes Y, Cb, Cr of a `width` x `height` picture (chroma (width + 1) / 2 x (height + 1) / 2).
void BlendRgb32OverYuv420(const uint8_t* pixels, int stride, int left, int top, int right, int bottom, int width,
                          int height, uint8_t* const planes[3], const int strides[3]);

// The blend's instruction sets; `best` is the one the blend uses (AVX2 where the processor has
// it, else SSE2, else scalar code). Every path gives the same samples.
enum class BlendPath_t { best, scalar, sse2, avx2 };

// Whether this processor (and build) runs the path.
bool BlendPathAvailable(BlendPath_t path);

// As above on the given path; with `clear` every overlay pixel read is made transparent.
// Throws std::invalid_argument for a path the processor cannot run.
void BlendRgb32OverYuv420(uint8_t* pixels, int stride, int left, int top, int right, int bottom, int width, int height,
                          uint8_t* const planes[3], const int strides[3], BlendPath_t path, bool clear);

}  // namespace ffmpeg

}  // namespace av
