// An amount of semicircles: a distance along the earth held as whole semicircles of the
// equator (0.009330691929342794 m each), used as the half-extents of boxes and as the
// radius of circles.
#pragma once

#include <cstdint>

namespace geo {

class Position_t;

class Semidiff_t {
 public:
  Semidiff_t() = default;
  explicit Semidiff_t(std::uint32_t semicircles) : mValue(semicircles) {}
  // The distance between the positions (geo::Distance) in whole semicircles, truncated.
  Semidiff_t(Position_t const& a, Position_t const& b);
  // Metres in whole semicircles, truncated; negative amounts become 0 and amounts
  // beyond the 32-bit range its largest value.
  static Semidiff_t FromMeters(double meters);

  std::uint32_t Value() const { return mValue; }
  double Meters() const;

  bool operator==(Semidiff_t const& other) const { return mValue == other.mValue; }

 private:
  std::uint32_t mValue = 0;
};

}  // namespace geo
