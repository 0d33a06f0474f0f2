#include "GDB_TrackTimeIndex.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "BASE_Exception.h"
#include "GEO_Distance.h"

namespace gdb {

// ---- Run totals ----

void RunTotals_t::AddLeg(Trackpoint_t const& a, Trackpoint_t const& b) {
  Distance += geo::Distance(a.Position, b.Position);
  if (a.Time.IsKnown() && b.Time.IsKnown()) AddElapsed(std::fabs((b.Time.Value() - a.Time.Value()).Seconds()));
}

void RunTotals_t::Add(TrackSegment_t::Stats_t const& stats) {
  Distance += stats.Distance;
  if (stats.ElapsedTime.IsKnown()) AddElapsed(stats.ElapsedTime.Value().Seconds());
}

void RunTotals_t::Add(RunTotals_t const& other) {
  Distance += other.Distance;
  if (other.Elapsed.IsKnown()) AddElapsed(other.Elapsed.Value());
}

RunTotals_t RunTotals_t::Of(TrackSegment_t::Stats_t const& stats) {
  RunTotals_t totals;
  totals.Distance = stats.Distance;
  if (stats.ElapsedTime.IsKnown()) totals.Elapsed.Value(stats.ElapsedTime.Value().Seconds());
  return totals;
}

bool RunTotals_t::Same(RunTotals_t const& other) const {
  if (Distance != other.Distance || Elapsed.IsKnown() != other.Elapsed.IsKnown()) return false;
  return !Elapsed.IsKnown() || Elapsed.Value() == other.Elapsed.Value();
}

// ---- Index ----

TrackTimeIndex_t::TrackTimeIndex_t(Track_t::Segments_t const& segments) {
  const std::size_t count = segments.size();
  mSegments.reserve(count);
  mIndexOf.reserve(count);
  mElapsed.reserve(count);
  for (SegCIt s = segments.begin(); s != segments.end(); ++s) {
    mIndexOf.emplace(&*s, mSegments.size());
    mSegments.push_back(s);
    glo::Optional_t<double> elapsed;
    if (s->stats().ElapsedTime.IsKnown()) elapsed.Value(s->stats().ElapsedTime.Value().Seconds());
    mElapsed.push_back(elapsed);
  }
  mElapsedEnd.resize(count);
  mNextTimed.assign(count, count);
  SumFrom(0);
}

void TrackTimeIndex_t::SumFrom(std::size_t first) {
  const std::size_t count = mElapsed.size();
  double sum = first == 0 ? 0.0 : mElapsedEnd[first - 1];
  for (std::size_t i = first; i < count; ++i) {
    if (mElapsed[i].IsKnown()) sum = sum + mElapsed[i].Value();
    mElapsedEnd[i] = sum;
  }
  // The first timed storage segment from each one on, back from the end up to first.
  std::size_t next = count;
  for (std::size_t i = count; i-- > 0;) {
    if (mElapsed[i].IsKnown()) next = i;
    if (i < first && mNextTimed[i] == next) break;
    mNextTimed[i] = next;
  }
}

bool TrackTimeIndex_t::SegmentChanged(TrackSegment_t const* segment) {
  const auto found = mIndexOf.find(segment);
  if (found == mIndexOf.end()) return false;
  const std::size_t index = found->second;
  glo::Optional_t<double> elapsed;
  if (segment->stats().ElapsedTime.IsKnown()) elapsed.Value(segment->stats().ElapsedTime.Value().Seconds());
  mElapsed[index] = elapsed;
  SumFrom(index);
  mLatestTime.clear();
  // Totals[m] of a run holds the storage segments from + 1 to from + m: those from the
  // changed one on go. A run from the changed storage segment itself starts from a point
  // of it, and its caller's start no longer matches when that point's part changed.
  for (Run_t& run : mRuns) {
    if (index > run.From && run.Totals.size() > index - run.From) run.Totals.resize(index - run.From);
  }
  return true;
}

std::size_t TrackTimeIndex_t::FirstSegmentReaching(long seconds) {
  if (mLatestTime.size() != mSegments.size()) {
    mLatestTime.clear();
    mLatestTime.reserve(mSegments.size());
    long latest = std::numeric_limits<long>::min();
    for (SegCIt segment : mSegments) {
      for (Trackpoint_t const& point : *segment) {
        if (point.Time.IsKnown()) latest = std::max(latest, point.Time.Value().Seconds());
      }
      mLatestTime.push_back(latest);
    }
  }
  // The running latest times never decrease.
  return static_cast<std::size_t>(std::lower_bound(mLatestTime.begin(), mLatestTime.end(), seconds) -
                                  mLatestTime.begin());
}

std::size_t TrackTimeIndex_t::IndexOf(SegCIt segment) const {
  const auto found = mIndexOf.find(&*segment);
  BASE_ASSERT(found != mIndexOf.end());
  return found->second;
}

bool TrackTimeIndex_t::FindOffsetSegment(double offset, std::size_t& index, double& start) const {
  // The accumulated ends never decrease (elapsed times are not negative). The first end
  // after offset belongs to a segment with a known elapsed time, or else lies at the
  // very start (offset below 0), where the first timed segment is the answer.
  const auto after = std::upper_bound(mElapsedEnd.begin(), mElapsedEnd.end(), offset);
  if (after == mElapsedEnd.end()) return false;
  const std::size_t timed = mNextTimed[static_cast<std::size_t>(after - mElapsedEnd.begin())];
  if (timed == mSegments.size()) return false;
  index = timed;
  start = timed == 0 ? 0.0 : mElapsedEnd[timed - 1];
  return true;
}

RunTotals_t TrackTimeIndex_t::RunOn(void const* key, std::size_t from, RunTotals_t const& start, std::size_t to) {
  BASE_ASSERT(from < to && to <= mSegments.size());
  ++mUses;
  Run_t* run = nullptr;
  for (Run_t& candidate : mRuns) {
    if (candidate.Key == key && candidate.From == from && candidate.Totals.front().Same(start)) {
      run = &candidate;
      break;
    }
  }
  if (run == nullptr) {
    if (mRuns.size() < mcRuns) {
      run = &mRuns.emplace_back();
    } else {
      run = &*std::min_element(mRuns.begin(), mRuns.end(),
                               [](Run_t const& a, Run_t const& b) { return a.LastUse < b.LastUse; });
    }
    run->Key = key;
    run->From = from;
    // One allocation for the longest run from here, rather than one per doubling.
    run->Totals.clear();
    run->Totals.reserve(mSegments.size() - from);
    run->Totals.push_back(start);
  }
  run->LastUse = mUses;
  // Totals[m] holds the storage segments up to from + m; the run ends before `to`.
  const std::size_t needed = to - 1 - from;
  while (run->Totals.size() <= needed) {
    RunTotals_t next = run->Totals.back();
    next.Add(mSegments[from + run->Totals.size()]->stats());
    run->Totals.push_back(next);
  }
  return run->Totals[needed];
}

}  // namespace gdb
