/*
 * Derives the end, containment, overlap and union of ranges from Add and Compare, so mixed
 * timescales need no conversion first. Ends are recomputed through GetEnd on each use.
 */
#include "AV_TimeRange.h"

namespace av {

Time_t GetEnd(TimeRange_t range) {
  if (!range.IsValid()) return gcTimeInvalid;
  return Add(range.start, range.duration);
}

bool Equal(TimeRange_t a, TimeRange_t b) {
  return Compare(a.start, b.start) == 0 && Compare(a.duration, b.duration) == 0;
}

bool ContainsTime(TimeRange_t range, Time_t time) {
  if (!range.IsValid() || !time.IsValid()) return false;
  // An empty range contains no time, since its end equals its start.
  return Compare(range.start, time) <= 0 && Compare(time, GetEnd(range)) < 0;
}

bool ContainsTimeRange(TimeRange_t outer, TimeRange_t inner) {
  if (!outer.IsValid() || !inner.IsValid()) return false;
  return Compare(outer.start, inner.start) <= 0 && Compare(GetEnd(inner), GetEnd(outer)) <= 0;
}

TimeRange_t GetIntersection(TimeRange_t a, TimeRange_t b) {
  if (!a.IsValid() || !b.IsValid()) return gcTimeRangeZero;
  const Time_t start = Maximum(a.start, b.start);
  const Time_t end = Minimum(GetEnd(a), GetEnd(b));
  // Ranges that only touch count as disjoint.
  if (Compare(end, start) <= 0) return gcTimeRangeZero;
  return TimeRange_t::FromTimeToTime(start, end);
}

TimeRange_t GetUnion(TimeRange_t a, TimeRange_t b) {
  if (!a.IsValid() || !b.IsValid()) return gcTimeRangeInvalid;
  // A gap is covered too: 0-2 s and 5-6 s give 0-6 s.
  return TimeRange_t::FromTimeToTime(Minimum(a.start, b.start), Maximum(GetEnd(a), GetEnd(b)));
}

}  // namespace av
