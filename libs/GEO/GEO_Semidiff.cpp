/*
 * Both the position constructor and direct callers go through FromMeters, so each amount is
 * truncated and limited alike.
 */
#include "GEO_Semidiff.h"

#include <cmath>

#include "GEO_Distance.h"
#include "GEO_Position.h"

namespace geo {

Semidiff_t::Semidiff_t(Position_t const& a, Position_t const& b) : mValue(FromMeters(Distance(a, b)).mValue) {}

Semidiff_t Semidiff_t::FromMeters(double meters) {
  const double semicircles = std::trunc(meters / gcMetersPerSemicircle);
  // Written as a negated test so that NaN also gives 0 instead of reaching the cast.
  if (!(semicircles > 0.0)) return Semidiff_t(0);
  if (semicircles >= 4294967295.0) return Semidiff_t(UINT32_MAX);
  return Semidiff_t(static_cast<std::uint32_t>(semicircles));
}

double Semidiff_t::Meters() const { return mValue * gcMetersPerSemicircle; }

}  // namespace geo
