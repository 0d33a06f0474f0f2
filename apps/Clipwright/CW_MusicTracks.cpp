/*
 * Turns a list of track durations and a movie time into positions, shares and seek targets,
 * keeping no state of its own. A caller finds the track with TrackIndexAtTime, gets its start from
 * StartOfTrack, and hands that start and the track's duration to the other functions. Steps and
 * seeks return movie times, not times within the track.
 */
#include "CW_MusicTracks.h"

#include <algorithm>

namespace cw::music {

namespace cw_music_tracks {
constexpr int32_t kNanoseconds = 1000000000;
}

av::Time_t StartOfTrack(const std::vector<av::Time_t>& durations, std::size_t index) {
  av::Time_t start = av::gcTimeZero;
  // An index past the list adds up all durations, so it gives the end of the last track.
  for (std::size_t i = 0; i < index && i < durations.size(); ++i) start = av::Add(start, durations[i]);
  return start;
}

std::size_t TrackIndexAtTime(const std::vector<av::Time_t>& durations, av::Time_t time) {
  if (durations.empty()) return 0;
  // The probe, a 70th of a second on, as the time's value plus its timescale / 70 cut to
  // a whole number, so that a time just before a boundary already shows the next track.
  av::Time_t probe = time;
  // With a timescale of 600 this adds 8 units (8.57 cut), so 2992/600 already counts a track
  // ending at 3000/600 as over. A timescale below 70 adds nothing.
  probe.value += static_cast<int64_t>(static_cast<float>(time.timescale) * (1.0f / 70.0f));
  std::size_t index = 0;
  av::Time_t end = av::gcTimeZero;
  for (const av::Time_t& duration : durations) {
    end = av::Add(end, duration);
    if (av::Compare(end, probe) <= 0) ++index;
  }
  // Past the last track the count equals the list's size, which is no valid index.
  return std::min(index, durations.size() - 1);
}

TrackPosition_t PositionInTrack(av::Time_t time, av::Time_t start, av::Time_t duration, bool isLastTrack) {
  TrackPosition_t result;
  result.position = av::Subtract(time, start);
  if (isLastTrack && av::Compare(result.position, duration) > 0) result.position = duration;
  const double seconds = av::GetSeconds(duration);
  result.fraction = seconds > 0 ? av::GetSeconds(result.position) / seconds : 0;
  return result;
}

double VideoSectionEnd(av::Time_t start, av::Time_t duration, av::Time_t movieDuration) {
  const av::Time_t end = av::Add(start, duration);
  if (av::Compare(end, movieDuration) <= 0) return 1.0;
  const double length = av::GetSeconds(duration);
  if (length <= 0) return 0.0;
  // A 20 s track starting at 50 s under a 60 s movie overruns by 10 s: (20 - 10) / 20 = 0.5. A
  // track that starts after the movie's end would go negative, hence the floor of 0.
  return std::max(0.0, (length - av::GetSeconds(av::Subtract(end, movieDuration))) / length);
}

av::Time_t StepDuration() { return av::Time_t::MakeWithSeconds(5, cw_music_tracks::kNanoseconds); }

av::Time_t StepBack(av::Time_t current, av::Time_t start) {
  const av::Time_t next = av::Subtract(current, StepDuration());
  return av::Compare(start, next) <= 0 ? next : start;
}

av::Time_t StepForward(av::Time_t current, av::Time_t start, av::Time_t duration, av::Time_t frame) {
  const av::Time_t next = av::Add(current, StepDuration());
  const av::Time_t end = av::Add(start, duration);
  return av::Compare(end, next) < 0 ? av::Subtract(end, frame) : next;
}

av::Time_t ScrubTime(av::Time_t start, av::Time_t duration, double value, av::Time_t frame) {
  const av::Time_t end = av::Add(start, duration);
  av::Time_t next = av::Add(start, av::MultiplyByFloat64(duration, value));
  // A value of 1 lands on the track's end, where the next track begins, so the seek is held one
  // frame back.
  if (av::Compare(next, end) >= 0) next = av::Subtract(end, frame);
  return next;
}

}  // namespace cw::music
