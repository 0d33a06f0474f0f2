#include "GEO_Line.h"

#include <algorithm>
#include <cmath>

#include "GEO_Distance.h"
#include "GEO_Polyline.h"
#include "GEO_Sphere.h"
#include "GEO_Vector.h"

namespace geo {

namespace geo_line {

// Below this sine of the segment's angle the segment has no direction.
constexpr double gcDegenerate = 1e-12;
constexpr double gcRadiansPerDegree = gcPi / 180.0;

}  // namespace geo_line

Line_t::Line_t(Vector_t const& vector) : mA(vector.Start()), mB(vector.Start()) {
  const double distance = vector.Distance();
  if (!(distance > 0.0) || !std::isfinite(distance)) return;
  const double heading = vector.Heading() * geo_line::gcRadiansPerDegree;
  double angle = distance / gcEarthRadius;
  mB = sphere::Destination(mA, heading, angle);
  // geo::Distance is not the plain angle on the sphere: refine the angle until the
  // destination lies at the vector's distance. Only half way round can a destination be
  // that far; beyond it the plain angle stands.
  if (angle >= gcPi * 0.95) return;
  for (int i = 0; i < 6; ++i) {
    const double reached = Distance(mA, mB);
    if (!(reached > 0.0) || std::fabs(reached - distance) < 1e-4) break;
    angle = std::min(angle * distance / reached, gcPi);
    mB = sphere::Destination(mA, heading, angle);
  }
}

void Line_t::Project(Position_t const& position, double& cross, Position_t& foot, Relation_t& relation) const {
  using namespace sphere;
  const Vec3_t a = UnitVector(mA);
  const Vec3_t b = UnitVector(mB);
  const Vec3_t p = UnitVector(position);
  const Vec3_t normal = Cross(a, b);
  const double sinLength = Norm(normal);
  if (mA == mB || sinLength < geo_line::gcDegenerate) {
    foot = mA;
    relation = Before;
    cross = CentralAngle(mA, position) * gcEarthRadius;
    return;
  }
  const Vec3_t n{normal.x / sinLength, normal.y / sinLength, normal.z / sinLength};
  const double side = std::clamp(Dot(p, n), -1.0, 1.0);
  cross = std::asin(side) * gcEarthRadius;
  const Vec3_t inPlane{p.x - side * n.x, p.y - side * n.y, p.z - side * n.z};
  if (Norm(inPlane) < geo_line::gcDegenerate) {
    // A pole of the great circle: every point of the circle is as near.
    foot = mA;
    relation = Before;
    cross = CentralAngle(mA, position) * gcEarthRadius;
    return;
  }
  const Vec3_t f = Normalized(inPlane);
  const double along = std::atan2(Dot(Cross(a, f), n), Dot(a, f));
  const double length = std::atan2(sinLength, Dot(a, b));
  foot = ToPosition(f);
  relation = along < 0.0 ? Before : along > length ? Beyond : On;
}

Polyline_t Line_t::GreatCircle() const {
  using namespace sphere;
  Polyline_t result;
  const Vec3_t a = UnitVector(mA);
  const Vec3_t b = UnitVector(mB);
  const double sinAngle = Norm(Cross(a, b));
  const double angle = std::atan2(sinAngle, Dot(a, b));
  result.push_back(mA);
  if (!(mA == mB) && sinAngle >= geo_line::gcDegenerate) {
    const int steps = std::max(1, static_cast<int>(std::ceil(angle / geo_line::gcRadiansPerDegree)));
    for (int i = 1; i < steps; ++i) {
      const double t = static_cast<double>(i) / steps;
      const double wa = std::sin((1.0 - t) * angle) / sinAngle;
      const double wb = std::sin(t * angle) / sinAngle;
      result.push_back(ToPosition({wa * a.x + wb * b.x, wa * a.y + wb * b.y, wa * a.z + wb * b.z}));
    }
  }
  result.push_back(mB);
  return result;
}

}  // namespace geo
