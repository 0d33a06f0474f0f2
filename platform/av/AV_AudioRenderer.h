// Rendering a composition's sound: every audio track's segments decoded, resampled to one
// rate and channel count, scaled by the audio mix's volume at each sample's movie time and
// summed, as interleaved 32-bit float samples. A segment whose target range is longer or
// shorter than its source plays slower or faster (its pitch moves with it). Read in time
// order; Seek to start elsewhere. Not for use by two threads at once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "AV_Time.h"

namespace av {

class MutableComposition_t;
struct AudioMix_t;

class AudioRenderer_t {
 public:
  // Copies the composition and the mix (none: every track at volume 1). MediaError_t
  // invalidComposition for a rate or channel count out of range (8000..384000 Hz, 1..8
  // channels) or a segment outside its source track; unreadable when a source file is
  // missing. A composition without sound gives silence of its duration.
  AudioRenderer_t(const MutableComposition_t& composition, const AudioMix_t* mix, int sampleRate = 48000,
                  int channels = 2);
  ~AudioRenderer_t();
  AudioRenderer_t(const AudioRenderer_t&) = delete;
  AudioRenderer_t& operator=(const AudioRenderer_t&) = delete;

  int sampleRate() const;
  int channelCount() const;
  // The composition's duration in sample frames (rounded to the nearest frame).
  int64_t frameCount() const;

  // Goes to the sample frame at the time (clamped to the composition).
  void Seek(Time_t time);
  // Up to `frames` sample frames (frames x channels floats) from the current position; the
  // number written, 0 at the end. MediaError_t damaged when a source cannot be decoded.
  std::size_t Read(float* samples, std::size_t frames);

 private:
  struct Impl_t;
  std::unique_ptr<Impl_t> mImpl;
};

}  // namespace av
