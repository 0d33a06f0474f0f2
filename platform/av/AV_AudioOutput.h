// Where the player's sound goes, and the player's clock while it plays: an output pulls
// interleaved 32-bit float samples from the player on a thread of its own and tells how
// many sample frames it has played (what it took less what it still holds in its buffer).
// The null output stands in where there is no sound device: it takes the samples at the
// pace of the steady clock and plays them nowhere.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

namespace av {

class AudioOutput_t {
 public:
  // Fills up to `frames` sample frames (frames x channels floats); returns how many it
  // filled (the output plays silence for the rest). Called on the output's own thread.
  using Pull_t = std::function<std::size_t(float* samples, std::size_t frames)>;

  virtual ~AudioOutput_t();
  // Starts playing from a played count of zero; a running output is stopped first. False
  // when the device cannot play (the caller then times itself by the steady clock).
  virtual bool start(int sampleRate, int channels, Pull_t pull) = 0;
  // Stops pulling and waits until no pull runs any more.
  virtual void stop() = 0;
  // The sample frames played since start: the clock of the player while it plays. Safe
  // from any thread; it grows steadily between the output's own updates.
  virtual int64_t framesPlayed() const = 0;
  // The output's gain, 0 to 1.
  virtual void setVolume(float volume) = 0;
};

// An output without a device, paced by the steady clock.
std::unique_ptr<AudioOutput_t> MakeNullAudioOutput();

}  // namespace av
