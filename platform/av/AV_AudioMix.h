// How loud each audio track of a composition plays: per track, volumes set from a time on
// and linear volume ramps over time ranges. Plain data; AudioRenderer_t applies it.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "AV_Time.h"
#include "AV_TimeRange.h"

namespace av {

class MutableCompositionTrack_t;

struct VolumeRamp_t {
  float startVolume = 1.0f;
  float endVolume = 1.0f;
  // A volume set at a time is a ramp of zero duration there.
  TimeRange_t timeRange = gcTimeRangeInvalid;
};

class AudioMixInputParameters_t {
 public:
  explicit AudioMixInputParameters_t(int32_t trackID) : mTrackID(trackID) {}
  // The parameters of the composition track.
  static std::shared_ptr<AudioMixInputParameters_t> audioMixInputParametersWithTrack(
      const MutableCompositionTrack_t& track);

  int32_t trackID() const { return mTrackID; }

  // The volume from the time on, until the next volume or ramp.
  void setVolume(float volume, Time_t atTime);
  // From startVolume at the range's start to endVolume at its end, holding endVolume after.
  void setVolumeRampFromStartVolume(float startVolume, float endVolume, TimeRange_t timeRange);

  // The ramps and set volumes in time order (a set volume has a zero duration).
  const std::vector<VolumeRamp_t>& volumeRamps() const { return mRamps; }
  // The volume at the time: 1 before the first entry, interpolated inside a ramp, the ramp's
  // end volume after it until the next entry.
  float volumeAtTime(Time_t time) const;
  // The same at a time in seconds, for the per-sample loop of the mixer.
  float volumeAtSeconds(double seconds) const;

 private:
  void Insert(const VolumeRamp_t& ramp);

  int32_t mTrackID;
  std::vector<VolumeRamp_t> mRamps;
};

struct AudioMix_t {
  // At most one entry per track; tracks without an entry play at volume 1.
  std::vector<std::shared_ptr<AudioMixInputParameters_t>> inputParameters;

  // The entry of the track, nullptr when none.
  const AudioMixInputParameters_t* parametersForTrackID(int32_t trackID) const;
};

}  // namespace av
