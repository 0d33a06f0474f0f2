// The arithmetic of the music panel over the project's music tracks, which play one after
// the other from movie time 0 without gaps: which track plays at a time, where in it, the
// share that plays under the video, the 5 s steps and the scrubber's seeks, and reordering
// by index or by dragged rows. Plain functions over the tracks' durations, tested alone.
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "AV_Time.h"

namespace cw::music {

// The start of the track at the index: the sum of the durations before it.
av::Time_t StartOfTrack(const std::vector<av::Time_t>& durations, std::size_t index);
// The track that plays at the time: the number of tracks that end at or before the time
// plus 1/70 s (in the time's own timescale), at most the last index; 0 without tracks.
std::size_t TrackIndexAtTime(const std::vector<av::Time_t>& durations, av::Time_t time);

struct TrackPosition_t {
  av::Time_t position = av::gcTimeZero;  // into the track
  double fraction = 0;                   // of its duration, for the position scrubber
};
// Where the time lies in the track; past the end of the last track, its end.
TrackPosition_t PositionInTrack(av::Time_t time, av::Time_t start, av::Time_t duration, bool isLastTrack);
// The end of the video section of the position scrubber (0 to 1): 1 when the track ends
// at or before the movie, else the share of the track that plays under the video.
double VideoSectionEnd(av::Time_t start, av::Time_t duration, av::Time_t movieDuration);

// The step of the back and forward buttons.
av::Time_t StepDuration();
// Back 5 s, but not before the track's start.
av::Time_t StepBack(av::Time_t current, av::Time_t start);
// Forward 5 s, but not past one frame before the track's end.
av::Time_t StepForward(av::Time_t current, av::Time_t start, av::Time_t duration, av::Time_t frame);
// The time at the scrubber's value (0 to 1), at most one frame before the track's end.
av::Time_t ScrubTime(av::Time_t start, av::Time_t duration, double value, av::Time_t frame);

// Moves the element at `from` to stand before the element that was at `to`; nothing (no
// value) when it would stay where it is or an index is out of range. The element's new
// index otherwise.
template <class T>
std::optional<std::size_t> MoveAtIndexToIndex(std::vector<T>& list, std::size_t from, std::size_t to) {
  if (to == from || to == from + 1 || from >= list.size() || to > list.size()) return std::nullopt;
  T moved = list[from];
  list.erase(list.begin() + static_cast<std::ptrdiff_t>(from));
  const std::size_t at = from < to ? to - 1 : to;
  list.insert(list.begin() + static_cast<std::ptrdiff_t>(at), moved);
  return at;
}

// Moves the rows (ascending, each in range) to the drop row, keeping their order; the
// index of the first of them afterwards.
template <class T>
std::size_t DropRows(std::vector<T>& list, const std::vector<std::size_t>& rows, std::size_t dropRow) {
  std::size_t k = std::min(dropRow, list.size());
  std::size_t m = 0;
  for (std::size_t x : rows) {
    if (x >= list.size()) continue;
    if (x < k) {
      --k;
      x -= m;
      ++m;
    }
    T moved = list[x];
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(x));
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(k), moved);
    ++k;
  }
  return std::min(dropRow, list.size()) - m;
}

}  // namespace cw::music
