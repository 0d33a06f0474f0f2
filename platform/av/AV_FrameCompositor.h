// Draws decoded video frames, each with a transform (from the frame's pixels to the output's,
// y down) and an opacity, bottom layer first, over black into a premultiplied ARGB32 image.
// Each frame's pixel format is converted once, straight to the size it is shown at when the
// transform only scales and moves it. One compositor per thread: it keeps its converters
// and scratch pictures between frames.
#pragma once

#include <memory>
#include <vector>

#include "CG_AffineTransform.h"

struct AVFrame;

namespace cg {
class Image_t;
}

namespace av::ffmpeg {

// Whether the frame's samples span the full range (0 to 255) rather than video range: the
// JPEG-range pixel formats and frames marked as full range.
bool IsFullRange(const AVFrame* frame);
// The colour matrix swscale is told for the frame: the frame's own, or swscale's default
// when the frame names none that swscale knows.
int SwsColorspace(const AVFrame* frame);

struct LayerFrame_t {
  const AVFrame* frame = nullptr;
  cg::AffineTransform_t transform;
  float opacity = 1.0f;
};

class FrameCompositor_t {
 public:
  FrameCompositor_t();
  ~FrameCompositor_t();
  FrameCompositor_t(const FrameCompositor_t&) = delete;
  FrameCompositor_t& operator=(const FrameCompositor_t&) = delete;

  // Fills `output` (of the size it has) with the layers over opaque black.
  void Composite(const std::vector<LayerFrame_t>& layers, cg::Image_t& output);

 private:
  struct Impl_t;
  std::unique_ptr<Impl_t> mImpl;
};

}  // namespace av::ffmpeg
