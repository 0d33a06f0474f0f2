/*
 * Does double-precision arithmetic on points and vectors: distances, moves, rotations, normals and
 * angles. The Transform methods that take a std::vector share Rotate and ignore translation, while
 * the raw-pointer overload also adds it, so one matrix can move a point differently depending on
 * the overload. Normals come from Cross and keep its length until Normalize is called.
 */
#include "GLO_Point3D.h"

#include <algorithm>
#include <cmath>

#include "BASE_Exception.h"

namespace glo {

namespace {

constexpr double kRadiansPerDegree = 0.017453292519943278;
constexpr double kDegreesPerRadian = 57.29577951308238;

Vector3_t Cross(double ax, double ay, double az, double bx, double by, double bz) {
  return Vector3_t(ay * bz - az * by, az * bx - ax * bz, ax * by - ay * bx);
}

// Applies the rotation part of the column-major 4x4 matrix m (m[0] ... m[10]) to the
// coordinates; the translation is left out.
void Rotate(const std::vector<double>& m, double& x, double& y, double& z) {
  BASE_ASSERT(m.size() >= 11);
  const double nx = x * m[0] + y * m[4] + z * m[8];
  const double ny = x * m[1] + y * m[5] + z * m[9];
  const double nz = x * m[2] + y * m[6] + z * m[10];
  // The parameters are references, so they are written only after all three sums have used the old
  // values.
  x = nx;
  y = ny;
  z = nz;
}

}  // namespace

double Point3_t::Distance(const Point3_t& o) const {
  const double dx = x - o.x, dy = y - o.y, dz = z - o.z;
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

void Point3_t::Translation(const Vector3_t& v) {
  x += v.x;
  y += v.y;
  z += v.z;
}

Point3_t Point3_t::RotateX(double degrees) const {
  const double a = degrees * kRadiansPerDegree;
  const double c = std::cos(a), s = std::sin(a);
  return Point3_t(x, y * c - z * s, y * s + z * c);
}

void Point3_t::Transform(const double* m) {
  const double nx = x * m[0] + y * m[4] + z * m[8] + m[12];
  const double ny = x * m[1] + y * m[5] + z * m[9] + m[13];
  const double nz = x * m[2] + y * m[6] + z * m[10] + m[14];
  x = nx;
  y = ny;
  z = nz;
}

void Point3_t::Transform(const std::vector<double>& m) {
  Rotate(m, x, y, z);
}

Vector3_t& Vector3_t::operator/=(double d) {
  x /= d;
  y /= d;
  z /= d;
  return *this;
}

// The order of the points sets the sign: (0,0,0), (1,0,0), (0,1,0) give (0,0,-1). Points on one
// line give the zero vector.
void Vector3_t::Normal(const Point3_t& p1, const Point3_t& p2, const Point3_t& p3) {
  *this = Cross(p3.x - p1.x, p3.y - p1.y, p3.z - p1.z, p2.x - p1.x, p2.y - p1.y, p2.z - p1.z);
}

void Vector3_t::Normal(const Point3_t& p1, const Point3_t& p2, const Point3_t& p3, const Point3_t& p4) {
  *this = Cross(p2.x - p1.x, p2.y - p1.y, p2.z - p1.z, p4.x - p3.x, p4.y - p3.y, p4.z - p3.z);
}

void Vector3_t::Normalize() {
  const double length = std::sqrt(x * x + y * y + z * z);
  if (length != 0.0) *this /= length;
}

void Vector3_t::Transform(const std::vector<double>& m) {
  Rotate(m, x, y, z);
}

double Vector3_t::AngleDegrees(const Vector3_t& other) const {
  Vector3_t a(*this);
  Vector3_t b(other);
  a.Normalize();
  b.Normalize();
  // Equal directions return exactly 0; a dot product rounded just below 1 would give a tiny angle
  // instead.
  if (a.x == b.x && a.y == b.y && a.z == b.z) return 0.0;
  // Rounding can push the dot product just past 1 or -1, where acos yields NaN. A zero vector
  // against a non-zero one gives 0 here, hence 90 degrees.
  const double dot = std::clamp(a.x * b.x + a.y * b.y + a.z * b.z, -1.0, 1.0);
  return std::acos(dot) * kDegreesPerRadian;
}

}  // namespace glo
