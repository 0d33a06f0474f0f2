#include "GEO_Distance.h"

#include <cmath>

#include "GEO_Sphere.h"

namespace geo {

double Distance(Position_t const& a, Position_t const& b) {
  if (a == b) return 0.0;
  constexpr double f = gcWGS84Flattening;
  // Reduced (parametric) latitudes.
  const double lat1 = sphere::LatRadians(a);
  const double lat2 = sphere::LatRadians(b);
  const double beta1 = std::atan2((1.0 - f) * std::sin(lat1), std::cos(lat1));
  const double beta2 = std::atan2((1.0 - f) * std::sin(lat2), std::cos(lat2));
  const double dLon = sphere::LonDelta(a, b);

  // The central angle between the reduced positions.
  const double y = std::hypot(std::cos(beta2) * std::sin(dLon), std::cos(beta1) * std::sin(beta2) -
                                                                   std::sin(beta1) * std::cos(beta2) * std::cos(dLon));
  const double x = std::sin(beta1) * std::sin(beta2) + std::cos(beta1) * std::cos(beta2) * std::cos(dLon);
  const double sigma = std::atan2(y, x);
  if (sigma == 0.0) return 0.0;

  const double p = (beta1 + beta2) / 2.0;
  const double q = (beta2 - beta1) / 2.0;
  const double sinP = std::sin(p);
  const double cosP = std::cos(p);
  const double sinQ = std::sin(q);
  const double cosQ = std::cos(q);
  const double cosHalf = std::cos(sigma / 2.0);
  const double sinHalf = std::sin(sigma / 2.0);
  const double sinSigma = std::sin(sigma);
  // At exactly antipodal points the first term has no defined value; its numerator
  // vanishes with its denominator there, and it is left out.
  const double termX =
      cosHalf == 0.0 ? 0.0 : (sigma - sinSigma) * (sinP * sinP) * (cosQ * cosQ) / (cosHalf * cosHalf);
  const double termY = (sigma + sinSigma) * (cosP * cosP) * (sinQ * sinQ) / (sinHalf * sinHalf);
  return gcEarthRadius * (sigma - f / 2.0 * (termX + termY));
}

}  // namespace geo
