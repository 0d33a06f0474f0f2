// One sample of a movie on its way from a reader to a writer: a video frame (premultiplied
// 32-bit BGRA, the drawing layer's format, so gauges are drawn into it in place; or planar
// 4:2:0 of video range, the encoder's format, into which drawn gauges are blended) or a run
// of sound (interleaved 32-bit float samples), with its presentation time and duration.
// Shared by pointer: the writer keeps a sample until it has converted it, and a reader's
// samples go back to the reader's pool when the last pointer is dropped.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "AV_Asset.h"
#include "AV_Time.h"
#include "CG_Image.h"

struct AVFrame;

namespace av {

struct SampleBuffer_t {
  MediaType_t mediaType = MediaType_t::video;
  Time_t presentationTime = gcTimeInvalid;
  Time_t duration = gcTimeInvalid;
  // Video: the frame in BGRA, or (when `yuv` is set) empty.
  cg::Image_t image;
  // Video in 4:2:0 (BT.601, video range): a writable frame of the sample's own, which the
  // reader reuses once the writer has encoded it.
  std::shared_ptr<AVFrame> yuv;
  // Sound: frameCount() x channels samples.
  std::vector<float> samples;
  int sampleRate = 0;
  int channels = 0;

  std::size_t frameCount() const { return channels > 0 ? samples.size() / static_cast<std::size_t>(channels) : 0; }
};

using SampleBufferPtr_t = std::shared_ptr<SampleBuffer_t>;

}  // namespace av
