// Geographic positions and boxes in signed 32-bit semicircles (2^31 semicircles per 180
// degrees). Longitudes use the whole 32-bit range and wrap around at the 180-degree
// meridian; every longitude test works on unsigned 32-bit differences for that reason.
#pragma once

#include <cstdint>
#include <vector>

#include "BASE_Geometry.h"
#include "BASE_Optional.h"

namespace base::location {

constexpr int32_t gcMaxLon = 2147483647;
constexpr int32_t gcMinLon = -2147483647 - 1;
constexpr int32_t gcMaxLat = 1073741824;
constexpr int32_t gcMinLat = -1073741824;
constexpr double gcWGS84SemiMajorAxis = 6378137.0;
constexpr double gcWGS84Flatness = 0.0033528106647474805;
constexpr double gcSemisRange = 4294967296.0;
constexpr double gcDistanceEpsilon = 0.001;
constexpr double gcAngularEpsilon = gcDistanceEpsilon / gcWGS84SemiMajorAxis;
constexpr double gcWGS84Equator = 2 * base::math::gcPi * gcWGS84SemiMajorAxis;
constexpr double gcMetersPerSemi = gcWGS84Equator / gcSemisRange;
constexpr double gcSemisPerRadian = gcSemisRange / (2 * base::math::gcPi);

class Position_t {
 public:
  Position_t() = default;
  // The latitude is clamped to gcMinLat ... gcMaxLat; the longitude is kept as given.
  Position_t(int32_t lat, int32_t lon) : mLat(Clamp(lat)), mLon(lon) {}

  int32_t Lat() const { return mLat; }
  int32_t Lon() const { return mLon; }
  void Lat(int32_t lat) { mLat = Clamp(lat); }

  bool Equals(const Position_t& other) const { return mLat == other.mLat && mLon == other.mLon; }
  // By latitude, then by longitude.
  bool LessThan(const Position_t& other) const {
    return mLat < other.mLat || (mLat == other.mLat && mLon < other.mLon);
  }

 private:
  static int32_t Clamp(int32_t lat) { return lat > gcMaxLat ? gcMaxLat : lat < gcMinLat ? gcMinLat : lat; }

  int32_t mLat = 0;
  int32_t mLon = 0;
};

// The north-east and the south-west corner. The longitude range is the arc that runs
// eastward from west to east, so a box whose east is less than its west crosses the
// 180-degree meridian.
class Box_t {
 public:
  Box_t() = default;
  Box_t(const Position_t& northEast, const Position_t& southWest) : mNE(northEast), mSW(southWest) {}

  const Position_t& NorthEast() const { return mNE; }
  const Position_t& SouthWest() const { return mSW; }
  int32_t North() const { return mNE.Lat(); }
  int32_t East() const { return mNE.Lon(); }
  int32_t South() const { return mSW.Lat(); }
  int32_t West() const { return mSW.Lon(); }

  // Whether the longitude lies on the arc from west to east.
  bool LonSpans(int32_t lon) const;
  uint32_t Width() const;
  uint32_t Height() const;
  Position_t Center() const;
  bool Contains(const Position_t& p) const;
  bool Contains(const Box_t& other) const;
  bool Overlaps(const Box_t& other) const;
  bool LonOverlaps(const Box_t& other) const;
  // The box crosses the 180-degree meridian.
  bool SpansATM() const { return East() < West(); }

  // The smallest box that covers both (across the shorter gap when they are apart).
  Box_t Union(const Box_t& other) const;
  // Grown by the deltas on every side; a longitude range that would overlap itself
  // becomes every longitude.
  void Expand(uint32_t latDelta, uint32_t lonDelta);

 private:
  Position_t mNE;
  Position_t mSW;
};

class Polyline_t : public std::vector<Position_t> {
 public:
  using std::vector<Position_t>::vector;
};

base::containers::optional<Box_t> BoundingBox(const Polyline_t& polyline);
base::containers::optional<Box_t> BoundingBox(const std::vector<Polyline_t>& polylines);
// The area in square metres of the closed ring through the points.
double PolylineArea(const Polyline_t& polyline);

}  // namespace base::location
