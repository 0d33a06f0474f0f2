#include "GEO_Position.h"

#include <cmath>
#include <string>

#include "BASE_Exception.h"
#include "BIN_Stream.h"
#include "DOC_Document.h"
#include "THR_Stack.h"

namespace geo {

namespace geo_position {

[[noreturn]] void ThrowLatitudeOutOfRange() {
  throw base::except::OutOfRange_t("../GEO/GEO_Position", 119, std::wstring());
}

// Degrees wrapped into [-180, 180), in semicircles rounded half away from zero. The
// result may be 2^31 when rounding carries a value just short of 180 degrees.
bool DegreesToSemicircles(double degrees, long long& semicircles) {
  if (!std::isfinite(degrees)) return false;
  const double wrapped = degrees - std::floor((180.0 + degrees) / 360.0) * 360.0;
  semicircles = std::llround(wrapped * gcSemicirclesPerDegree);
  return true;
}

}  // namespace geo_position

Position_t::Position_t(Semicircle_t const& latitude, Semicircle_t const& longitude) : mLon(longitude) {
  Lat(latitude);
}

void Position_t::Lat(Semicircle_t latitude) {
  if (!IsValidLat(latitude)) geo_position::ThrowLatitudeOutOfRange();
  mLat = latitude;
}

void Position_t::LatDegrees(double degrees) {
  long long semicircles = 0;
  if (!geo_position::DegreesToSemicircles(degrees, semicircles) || semicircles < gcMinLat ||
      semicircles > gcMaxLat) {
    geo_position::ThrowLatitudeOutOfRange();
  }
  mLat = static_cast<Semicircle_t>(semicircles);
}

void Position_t::LonDegrees(double degrees) {
  long long semicircles = 0;
  if (!geo_position::DegreesToSemicircles(degrees, semicircles)) {
    BASE_THROW(base::except::OutOfRange_t, L"The longitude is not a number.");
  }
  // 180 degrees east is the same meridian as 180 degrees west.
  mLon = static_cast<Semicircle_t>(static_cast<std::uint32_t>(static_cast<unsigned long long>(semicircles)));
}

doc::Output_t& operator<<(doc::Output_t& out, Position_t const& position) {
  out.Stream() << position.Lat() << position.Lon();
  return out;
}

doc::Input_t& operator>>(doc::Input_t& in, Position_t& position) {
  bin::istream& s = in.Stream();
  Semicircle_t lat = 0;
  Semicircle_t lon = 0;
  s >> lat >> lon;
  if (!s.good()) return in;
  // A latitude beyond the poles is damaged data, not a position to clamp.
  if (!Position_t::IsValidLat(lat)) {
    s.setstate(bin::ios::errorbit);
    return in;
  }
  position = Position_t(lat, lon);
  return in;
}

thr::Stack_t& operator<<(thr::Stack_t& stack, Position_t const& position) {
  stack << static_cast<int>(position.Lat()) << static_cast<int>(position.Lon());
  return stack;
}

thr::Stack_t& operator>>(thr::Stack_t& stack, Position_t& position) {
  int lon = 0;
  int lat = 0;
  stack >> lon >> lat;
  position = Position_t(lat, lon);
  return stack;
}

}  // namespace geo
