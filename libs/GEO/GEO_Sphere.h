// Unit vectors on the sphere, shared by the distance, vector and line code of this
// library (not a public interface).
#pragma once

#include "GEO_Position.h"

namespace geo::sphere {

struct Vec3_t {
  double x = 0.0;
  double y = 0.0;
  double z = 0.0;
};

inline Vec3_t Cross(Vec3_t const& a, Vec3_t const& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline double Dot(Vec3_t const& a, Vec3_t const& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
double Norm(Vec3_t const& a);
// The vector scaled to length 1 (left as it is when its length is 0).
Vec3_t Normalized(Vec3_t const& a);

inline double LatRadians(Position_t const& p) { return p.Lat() / gcSemicirclesPerRadian; }
inline double LonRadians(Position_t const& p) { return p.Lon() / gcSemicirclesPerRadian; }
// The longitude difference from a to b in radians, in [-pi, pi), wrapped at the
// 180-degree meridian.
double LonDelta(Position_t const& a, Position_t const& b);

Vec3_t UnitVector(Position_t const& p);
// Latitude and longitude of a vector (of any length but 0), rounded to semicircles; a
// longitude of 180 degrees east becomes 180 degrees west.
Position_t ToPosition(Vec3_t const& v);
// Radians to semicircles, rounded, as a longitude (wrapped into the 32-bit range).
Semicircle_t RadiansToLon(double radians);
// Radians to semicircles, rounded and clamped to the poles.
Semicircle_t RadiansToLat(double radians);

// The central angle between two positions in radians, in [0, pi] (accurate for short
// and for nearly antipodal pairs alike).
double CentralAngle(Position_t const& a, Position_t const& b);

// The point reached from `start` by travelling `angle` radians along the great circle
// that leaves it with the given heading (radians clockwise from north).
Position_t Destination(Position_t const& start, double heading, double angle);

}  // namespace geo::sphere
