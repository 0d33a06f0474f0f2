/*
 * Keeps each track's volume changes as one list sorted by start time and answers volume queries
 * from it by binary search. Both setters go through Insert, which keeps the order that the search
 * relies on. A query uses just the last entry starting at or before the time, so a new entry cuts
 * short a ramp still running.
 */
#include "AV_AudioMix.h"

#include <algorithm>

#include "AV_MutableComposition.h"

namespace av {

std::shared_ptr<AudioMixInputParameters_t> AudioMixInputParameters_t::audioMixInputParametersWithTrack(
    const MutableCompositionTrack_t& track) {
  return std::make_shared<AudioMixInputParameters_t>(track.trackID());
}

void AudioMixInputParameters_t::Insert(const VolumeRamp_t& ramp) {
  // After every entry that starts at or before it: a later call for the same time wins.
  auto after = std::upper_bound(mRamps.begin(), mRamps.end(), ramp.timeRange.start,
                                [](Time_t t, const VolumeRamp_t& r) { return Compare(t, r.timeRange.start) < 0; });
  mRamps.insert(after, ramp);
}

void AudioMixInputParameters_t::setVolume(float volume, Time_t atTime) {
  // A time that is not numeric has no place in the sorted list, so the call changes nothing.
  if (!atTime.IsNumeric()) return;
  Insert(VolumeRamp_t{volume, volume, TimeRange_t::Make(atTime, gcTimeZero)});
}

void AudioMixInputParameters_t::setVolumeRampFromStartVolume(float startVolume, float endVolume,
                                                             TimeRange_t timeRange) {
  if (!timeRange.IsValid() || !timeRange.start.IsNumeric() || !timeRange.duration.IsNumeric()) return;
  Insert(VolumeRamp_t{startVolume, endVolume, timeRange});
}

float AudioMixInputParameters_t::volumeAtTime(Time_t time) const { return volumeAtSeconds(GetSeconds(time)); }

float AudioMixInputParameters_t::volumeAtSeconds(double seconds) const {
  auto after = std::upper_bound(mRamps.begin(), mRamps.end(), seconds, [](double t, const VolumeRamp_t& r) {
    return t < GetSeconds(r.timeRange.start);
  });
  if (after == mRamps.begin()) return 1.0f;
  const VolumeRamp_t& ramp = *std::prev(after);
  const double start = GetSeconds(ramp.timeRange.start);
  const double length = GetSeconds(ramp.timeRange.duration);
  // Handles set volumes too, and keeps a zero length out of the division below.
  if (length <= 0 || seconds >= start + length) return ramp.endVolume;
  // For a ramp from 1 to 0 starting at 2 s and lasting 4 s, 3 s gives fraction 0.25 and volume
  // 0.75.
  const double fraction = (seconds - start) / length;
  return static_cast<float>(ramp.startVolume + (ramp.endVolume - ramp.startVolume) * fraction);
}

const AudioMixInputParameters_t* AudioMix_t::parametersForTrackID(int32_t trackID) const {
  for (const auto& parameters : inputParameters) {
    // Null entries are skipped; the returned pointer stays owned by the mix.
    if (parameters != nullptr && parameters->trackID() == trackID) return parameters.get();
  }
  return nullptr;
}

}  // namespace av
