/*
 * Computes box and ring geometry on semicircle coordinates. The arc methods measure longitude with
 * Diff, whose result modulo 2^32 is the eastward distance from its second argument to its first,
 * so an arc across the 180-degree meridian needs no case of its own. LonSpans builds on it, and
 * containment, overlap and union build on LonSpans. Both BoundingBox functions gather their result
 * through Union, while PolylineArea works on the raw coordinates in double.
 */
#include "BASE_Location.h"

#include <algorithm>
#include <cmath>

namespace base::location {

namespace {

uint32_t Diff(int32_t a, int32_t b) { return static_cast<uint32_t>(a) - static_cast<uint32_t>(b); }
int32_t Add(int32_t a, uint32_t d) { return static_cast<int32_t>(static_cast<uint32_t>(a) + d); }

}  // namespace

// For an arc 10 to 20, longitude 15 gives 5 < 2^32 - 5 and is inside; 25 gives 15 < 5 and is
// outside. East itself gives a right side of 0, hence the separate equality test.
bool Box_t::LonSpans(int32_t lon) const { return Diff(lon, West()) < Diff(lon, East()) || lon == East(); }

uint32_t Box_t::Width() const { return Diff(East(), West()); }

uint32_t Box_t::Height() const { return Diff(North(), South()); }

Position_t Box_t::Center() const { return Position_t(Add(South(), Height() / 2), Add(West(), Width() / 2)); }

bool Box_t::Contains(const Position_t& p) const {
  return South() <= p.Lat() && p.Lat() <= North() && LonSpans(p.Lon());
}

bool Box_t::Contains(const Box_t& other) const { return Contains(other.mNE) && Contains(other.mSW); }

bool Box_t::Overlaps(const Box_t& other) const {
  return other.South() <= North() && other.North() >= South() && LonOverlaps(other);
}

bool Box_t::LonOverlaps(const Box_t& other) const {
  // Both directions are needed: with this arc 10 to 30 and the other 0 to 40, neither end of the
  // other lies on this one, yet the arcs overlap.
  return LonSpans(other.East()) || LonSpans(other.West()) || other.LonSpans(East()) || other.LonSpans(West());
}

Box_t Box_t::Union(const Box_t& o) const {
  const int32_t north = std::max(North(), o.North());
  const int32_t south = std::min(South(), o.South());
  int32_t west;
  int32_t east;
  if (LonSpans(o.East()) && LonSpans(o.West()) && o.LonSpans(East()) && o.LonSpans(West())) {
    // Each arc holds the other's ends: together they cover every longitude unless they
    // are the same arc.
    if (East() == West() && o.East() == o.West() && East() == o.East()) {
      west = east = East();
    } else if (East() == o.East() && West() == o.West()) {
      west = West();
      east = East();
    } else {
      west = gcMinLon;
      east = gcMaxLon;
    }
  } else if (LonOverlaps(o)) {
    // Distances are taken back from this east and forward from this west, so the farther end wins.
    // Arcs 10 to 30 and 20 to 40 give 10 <= 20, which keeps west 10, and 30 > 20, which takes east
    // 40.
    west = Diff(East(), o.West()) > Diff(East(), West()) ? o.West() : West();
    east = Diff(o.East(), West()) <= Diff(East(), West()) ? East() : o.East();
  } else if (Diff(West(), o.East()) <= Diff(o.West(), East())) {
    // Apart: bridge the shorter eastward gap.
    west = o.West();
    east = East();
  } else {
    west = West();
    east = o.East();
  }
  return Box_t(Position_t(north, east), Position_t(south, west));
}

void Box_t::Expand(uint32_t latDelta, uint32_t lonDelta) {
  // Done in double because a 32-bit sum could overflow before the limit is applied.
  const double north = std::min(static_cast<double>(North()) + latDelta, static_cast<double>(gcMaxLat));
  const double south = std::max(static_cast<double>(South()) - latDelta, static_cast<double>(gcMinLat));
  mNE.Lat(static_cast<int32_t>(north));
  mSW.Lat(static_cast<int32_t>(south));

  const int32_t oldEast = East();
  const int32_t oldWest = West();
  bool wrapped = false;
  double east = static_cast<double>(oldEast) + lonDelta;
  if (east > gcMaxLon) {
    east -= gcSemisRange;
    wrapped = true;
  }
  double west = static_cast<double>(oldWest) - lonDelta;
  if (west < gcMinLon) {
    west += gcSemisRange;
    wrapped = !wrapped;
  }
  // A box of a single longitude does not cross the meridian: when one of its ends wraps,
  // the new range does, which is consistent.
  const bool orderChanged = (west > east && oldEast >= oldWest) || (east > west && oldWest > oldEast);
  // An order of the ends that does not match the wrapping means the grown ends have met. The arc
  // from 100 eastward to -100, grown by 200, becomes -100 to 100 without a wrap, although its
  // order changed.
  if (orderChanged != wrapped) {
    // The grown range would overlap itself: take every longitude, starting opposite the
    // middle of the old range.
    const int32_t sum = static_cast<int32_t>(static_cast<uint32_t>(oldEast) + static_cast<uint32_t>(oldWest));
    const int32_t middle = sum / 2;
    if (middle == 0) {
      west = gcMinLon;
      east = gcMaxLon;
    } else {
      const int32_t w = Add(middle, 0x80000000u);
      west = w;
      east = Add(w, 0xFFFFFFFFu);
    }
  }
  // Position_t has no longitude setter, so the corners are rebuilt around the latitudes stored
  // above.
  mNE = Position_t(North(), static_cast<int32_t>(east));
  mSW = Position_t(South(), static_cast<int32_t>(west));
}

base::containers::optional<Box_t> BoundingBox(const Polyline_t& polyline) {
  if (polyline.empty()) return {};
  Box_t box(polyline.front(), polyline.front());
  for (size_t i = 1; i < polyline.size(); ++i) {
    const Position_t& a = polyline[i];
    const Position_t& b = polyline[i - 1];
    // Longitudes are put in numeric order, so the box of a step never has its east below its west.
    const Box_t step(Position_t(std::max(a.Lat(), b.Lat()), std::max(a.Lon(), b.Lon())),
                     Position_t(std::min(a.Lat(), b.Lat()), std::min(a.Lon(), b.Lon())));
    box = box.Union(step);
  }
  return box;
}

base::containers::optional<Box_t> BoundingBox(const std::vector<Polyline_t>& polylines) {
  base::containers::optional<Box_t> result;
  for (const Polyline_t& p : polylines) {
    base::containers::optional<Box_t> box = BoundingBox(p);
    if (!box.has_value()) continue;
    if (result.has_value()) {
      result = result.value().Union(box.value());
    } else {
      result = box;
    }
  }
  return result;
}

double PolylineArea(const Polyline_t& polyline) {
  if (polyline.empty()) return 0.0;
  double sum = 0.0;
  int32_t minLat = polyline.front().Lat();
  int32_t maxLat = minLat;
  for (size_t i = 1; i < polyline.size(); ++i) {
    const Position_t& prev = polyline[i - 1];
    const Position_t& cur = polyline[i];
    sum += static_cast<double>(cur.Lat()) * prev.Lon() - static_cast<double>(prev.Lat()) * cur.Lon();
    minLat = std::min(minLat, cur.Lat());
    maxLat = std::max(maxLat, cur.Lat());
  }
  const Position_t& first = polyline.front();
  const Position_t& last = polyline.back();
  // Closes the ring from the last point to the first; with one or two points the terms cancel to
  // 0.
  sum += static_cast<double>(first.Lat()) * last.Lon() - static_cast<double>(last.Lat()) * first.Lon();
  // A degree of longitude shrinks with the cosine of the latitude; the middle latitude stands for
  // the whole ring.
  const double middle = (static_cast<double>(minLat) + maxLat) / 2.0 / gcSemisPerRadian;
  return std::fabs(sum / 2.0 * std::cos(middle) * gcMetersPerSemi * gcMetersPerSemi);
}

}  // namespace base::location
