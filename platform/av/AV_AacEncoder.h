// Sound encoded to AAC with FFmpeg's own encoder, shared by the movie writer and the sound
// conversion: interleaved float samples of any rate and channel count go in (resampled and
// remixed when they differ from the encoder's), packets of 1024 sample frames come out,
// stamped in samples from the first sample given. Internal to this folder; one thread at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

struct AVCodecContext;
struct AVPacket;

namespace av::ffmpeg {

class AacEncoder_t {
 public:
  using Sink_t = std::function<void(AVPacket*)>;

  // Failure_t when the encoder cannot be opened with these settings. `globalHeader`: the
  // codec's set-up goes into the container's header (QuickTime and MPEG-4 files want it).
  AacEncoder_t(int sampleRate, int channels, int64_t bitRate, bool globalHeader);
  ~AacEncoder_t();
  AacEncoder_t(const AacEncoder_t&) = delete;
  AacEncoder_t& operator=(const AacEncoder_t&) = delete;

  // The open encoder, for the muxer's stream.
  const AVCodecContext* Codec() const;
  // Encodes `frames` sample frames of `channels` interleaved floats at `rate`; each packet
  // made goes to the sink, which takes its data. Failure_t when encoding fails.
  void Encode(const float* samples, std::size_t frames, int rate, int channels, const Sink_t& sink);
  // Encodes what is left (padded with silence to a whole packet) and drains the encoder.
  void Finish(const Sink_t& sink);

 private:
  struct Impl_t;
  std::unique_ptr<Impl_t> mImpl;
};

}  // namespace av::ffmpeg
