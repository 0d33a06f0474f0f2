#include "GDB_LapDetection.h"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <list>
#include <memory>
#include <vector>

#include "GDB_InterpolatedTrackStats.h"
#include "GDB_Track.h"
#include "GDB_TrackAlgorithms.h"
#include "GEO_Circle.h"
#include "GEO_Distance.h"
#include "TELEMETRY_Laps.h"

namespace gdb {

using geo::Position_t;
using CIt = Track_t::const_iterator;

namespace gdb_lapdetection {

// The lap type of laps found by this detection.
constexpr telemetry::LapType_t gcAutoDetectedLapType = 1;

struct Crossing_t {
  Position_t Position;
  CIt Leg;  // the first point of the leg that holds the crossing
  double Fraction = 0.0;
};
using Crossings_t = std::list<Crossing_t>;

// A range of points still to search, [First, Last), with the indexes of both ends, and
// the place in the crossings list before which its crossings belong.
struct Pending_t {
  CIt First;
  CIt Last;
  std::size_t FirstIndex = 0;
  std::size_t LastIndex = 0;
  Crossings_t::iterator Place;
};

}  // namespace gdb_lapdetection

void AutoDetectLaps(Track_t& track, glo::TimeSpan_t const& startOffset, double startRadius, double exitRadius) {
  using namespace gdb_lapdetection;
  const glo::Optional_t<Position_t> start = InterpolatePositionFromElapsedTime(track, startOffset);
  if (!start.IsKnown()) return;
  Position_t const& centre = start.Value();

  // A radius that is no number of semicircles finds nothing.
  const double radius = startRadius / geo::gcMetersPerSemicircle;
  if (!(radius >= 0) || radius > std::numeric_limits<int32_t>::max()) return;
  const geo::Circle_t circle(centre, geo::Semidiff_t(static_cast<uint32_t>(radius)));

  Track_t const& points = track;
  const CIt begin = points.begin();
  const CIt end = points.end();
  Crossings_t crossings;
  std::vector<Pending_t> stack;
  stack.push_back(Pending_t{begin, end, 0, Track_t::distance(begin, end), crossings.end()});

  while (!stack.empty()) {
    const Pending_t range = stack.back();
    stack.pop_back();
    if (range.FirstIndex >= range.LastIndex) continue;

    Position_t position;
    CIt leg = end;
    double fraction = 0.0;
    if (!ClosestPosition(points, range.First, range.Last, circle, position, leg, fraction)) continue;
    const Crossings_t::iterator crossing = crossings.insert(range.Place, Crossing_t{position, leg, fraction});

    // The exclusion walks start from the crossing's point, held inside the range: the
    // search may report the point that ends the range's last leg, and a walk from outside
    // the range would never meet its ends. Every range pushed is strictly smaller than
    // this one, so the search ends.
    CIt p = leg;
    std::size_t index = leg.IsEnd() ? range.LastIndex : Track_t::distance(begin, leg);
    if (index >= range.LastIndex) {
      p = range.Last - 1;
      index = range.LastIndex - 1;
    } else if (index < range.FirstIndex) {
      p = range.First;
      index = range.FirstIndex;
    }

    // Forward: the points after the crossing that still lie within the exit radius.
    CIt forward = p + 1;
    std::size_t forwardIndex = index + 1;
    while (forwardIndex < range.LastIndex && geo::Distance(forward->Position, centre) < exitRadius) {
      ++forward;
      ++forwardIndex;
    }
    if (forwardIndex < range.LastIndex) {
      stack.push_back(Pending_t{forward, range.Last, forwardIndex, range.LastIndex, std::next(crossing)});
    }

    // Backward: the crossing's point and those before it within the exit radius.
    CIt backward = p;
    std::size_t backwardIndex = index;
    while (backwardIndex > range.FirstIndex && geo::Distance(backward->Position, centre) < exitRadius) {
      --backward;
      --backwardIndex;
    }
    if (backwardIndex > range.FirstIndex) {
      stack.push_back(Pending_t{range.First, backward, range.FirstIndex, backwardIndex, crossing});
    }
  }

  auto laps = std::make_shared<telemetry::LapsData_t>(gcAutoDetectedLapType);
  bool havePrevious = false;
  double previous = 0.0;
  for (Crossing_t const& crossing : crossings) {
    if (crossing.Leg.IsEnd()) continue;
    const CIt next = crossing.Leg + 1;
    glo::Optional_t<glo::Time_t> const& t = crossing.Leg->Time;
    glo::Optional_t<glo::Time_t> const& tn = next.IsEnd() ? t : next->Time;
    if (!t.IsKnown() || !tn.IsKnown()) continue;
    const double t0 = static_cast<double>(t.Value().Seconds());
    const double t1 = static_cast<double>(tn.Value().Seconds());
    const double time = t0 + crossing.Fraction * (t1 - t0);
    if (havePrevious) laps->AddLap(telemetry::Lap_t(previous, time));
    previous = time;
    havePrevious = true;
  }
  if (!laps->Laps().empty()) track.Extensions().AddOrReplaceExtension(laps, 0);
}

}  // namespace gdb
