// Three-dimensional points and vectors for distances and projections.
#pragma once

#include <vector>

namespace glo {

class Vector3_t;

class Point3_t {
 public:
  Point3_t() = default;
  Point3_t(double px, double py, double pz) : x(px), y(py), z(pz) {}

  double Distance(const Point3_t& other) const;
  // Moves the point by v.
  void Translation(const Vector3_t& v);
  // A copy rotated about the x axis.
  Point3_t RotateX(double degrees) const;
  // m: a 4 x 4 matrix of 16 doubles in column order, translation in m[12], m[13], m[14].
  void Transform(const double* m);
  // The same layout, rotation part only.
  void Transform(const std::vector<double>& m);

  double x = 0.0;
  double y = 0.0;
  double z = 0.0;
};

class Vector3_t {
 public:
  Vector3_t() = default;
  Vector3_t(double vx, double vy, double vz) : x(vx), y(vy), z(vz) {}

  Vector3_t& operator/=(double d);
  // (p3 - p1) x (p2 - p1), not normalised.
  void Normal(const Point3_t& p1, const Point3_t& p2, const Point3_t& p3);
  // (p2 - p1) x (p4 - p3), not normalised.
  void Normal(const Point3_t& p1, const Point3_t& p2, const Point3_t& p3, const Point3_t& p4);
  // Divides by the length unless the length is exactly 0.
  void Normalize();
  // The rotation part of a 4 x 4 column-order matrix.
  void Transform(const std::vector<double>& m);
  double AngleDegrees(const Vector3_t& other) const;

  double x = 0.0;
  double y = 0.0;
  double z = 0.0;
};

}  // namespace glo
