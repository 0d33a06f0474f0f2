// Angles in semicircles: a signed 32-bit count with 2^31 semicircles per 180 degrees.
// Latitudes run from -2^30 (south pole) to 2^30 (north pole); longitudes use the whole
// 32-bit range and wrap around at the 180-degree meridian, so every longitude difference
// is taken as an unsigned 32-bit difference.
#pragma once

#include <cstdint>

namespace geo {

using Semicircle_t = std::int32_t;

// The latitude limits (the poles) and the longitude limits (just short of 180 degrees
// east, and 180 degrees west).
inline constexpr Semicircle_t gcMaxLat = 0x40000000;
inline constexpr Semicircle_t gcMinLat = -0x40000000;
inline constexpr Semicircle_t gcMaxLon = 0x7FFFFFFF;
inline constexpr Semicircle_t gcMinLon = -0x7FFFFFFF - 1;

// The sphere every distance of this library is measured on (the WGS 84 semi-major axis)
// and the WGS 84 flattening used by the ellipsoidal correction of distances.
inline constexpr double gcEarthRadius = 6378137.0;
inline constexpr double gcWGS84Flattening = 1.0 / 298.257223563;

inline constexpr double gcPi = 3.141592653589793;
inline constexpr double gcSemicirclesPerDegree = 11930464.711111112;
inline constexpr double gcSemicirclesPerRadian = 683565275.5764323;
// Metres per semicircle along the equator of the sphere (its circumference over 2^32).
inline constexpr double gcMetersPerSemicircle = 0.009330691929342794;

// The eastward distance from `from` to `to` as an unsigned 32-bit difference.
inline std::uint32_t LonDiff(Semicircle_t to, Semicircle_t from) {
  return static_cast<std::uint32_t>(to) - static_cast<std::uint32_t>(from);
}
// The longitude `amount` semicircles east of `lon`, wrapped at the 180-degree meridian.
inline Semicircle_t LonAdd(Semicircle_t lon, std::uint32_t amount) {
  return static_cast<Semicircle_t>(static_cast<std::uint32_t>(lon) + amount);
}

}  // namespace geo
