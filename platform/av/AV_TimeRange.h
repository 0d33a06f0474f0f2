// Time ranges (a start and a duration) and the mapping of a source range onto a target
// range that a track segment carries.
#pragma once

#include "AV_Time.h"

namespace av {

struct TimeRange_t {
  Time_t start;
  Time_t duration;

  static constexpr TimeRange_t Make(Time_t start, Time_t duration) { return TimeRange_t{start, duration}; }
  // The range from `start` up to (not including) `end`.
  static TimeRange_t FromTimeToTime(Time_t start, Time_t end) { return TimeRange_t{start, Subtract(end, start)}; }

  // Start and duration valid, the duration of epoch 0 and not negative.
  bool IsValid() const {
    return start.IsValid() && duration.IsValid() && duration.epoch == 0 && duration.value >= 0 &&
           !duration.IsNegativeInfinity();
  }
  // Valid with a start or a duration that is indefinite.
  bool IsIndefinite() const { return IsValid() && (start.IsIndefinite() || duration.IsIndefinite()); }
  // Valid with a zero duration.
  bool IsEmpty() const { return IsValid() && Compare(duration, gcTimeZero) == 0; }
};

inline constexpr TimeRange_t gcTimeRangeInvalid{gcTimeInvalid, gcTimeInvalid};
inline constexpr TimeRange_t gcTimeRangeZero{gcTimeZero, gcTimeZero};

// start + duration; invalid for an invalid range.
Time_t GetEnd(TimeRange_t range);
// Start and duration compare equal.
bool Equal(TimeRange_t a, TimeRange_t b);
// start <= time < end.
bool ContainsTime(TimeRange_t range, Time_t time);
// `inner` lies within `outer` (an empty inner range at outer's end counts as within).
bool ContainsTimeRange(TimeRange_t outer, TimeRange_t inner);
// The overlap of two ranges; the empty range gcTimeRangeZero when they do not overlap or
// either is invalid.
TimeRange_t GetIntersection(TimeRange_t a, TimeRange_t b);
// From the earlier start to the later end; invalid when either range is.
TimeRange_t GetUnion(TimeRange_t a, TimeRange_t b);

// A segment's mapping: the source range of a media track shown over the target range.
// An empty segment has an invalid source start.
struct TimeMapping_t {
  TimeRange_t source;
  TimeRange_t target;
};

}  // namespace av
