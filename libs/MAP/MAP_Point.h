// A point of the map layer's plane geometry: semicircle coordinates held as doubles (x the
// longitude, y the latitude), on the plate carree plane with no scaling of longitude and
// no wrapping at 180 degrees. Converts to and from the integer position types.
#pragma once

struct scposn_type;

namespace geo {
class Position_t;
}

namespace map {

class Point_t {
 public:
  Point_t(double const& x, double const& y) : x(x), y(y) {}
  explicit Point_t(geo::Position_t const& position);
  explicit Point_t(scposn_type const& position);

  bool Equals(Point_t const& other) const { return x == other.x && y == other.y; }
  void X(double const& value) { x = value; }
  void Y(double const& value) { y = value; }
  void Translate(double const& dx, double const& dy) {
    x += dx;
    y += dy;
  }
  // Turns the point about the centre by the angle of sine s and cosine c, clockwise in the
  // y-north plane.
  void Rotate(Point_t const& centre, double const& s, double const& c);

  // Rounded half away from zero; the latitude is kept to the poles.
  operator geo::Position_t() const;  // NOLINT: the geometry hands points back as positions
  // Rounded half away from zero, not clamped.
  operator scposn_type() const;  // NOLINT: as above

  double x;
  double y;
};

}  // namespace map
