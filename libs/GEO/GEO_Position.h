// A position on the earth: latitude and longitude in semicircles, latitude first.
#pragma once

#include "GEO_Semicircle.h"

namespace doc {
class Input_t;
class Output_t;
}  // namespace doc
namespace thr {
class Stack_t;
}

namespace geo {

class Position_t {
 public:
  Position_t() = default;
  // Throws base::except::OutOfRange_t when the latitude lies beyond a pole; the
  // longitude is kept as given.
  Position_t(Semicircle_t const& latitude, Semicircle_t const& longitude);

  Semicircle_t Lat() const { return mLat; }
  Semicircle_t Lon() const { return mLon; }
  // Throws base::except::OutOfRange_t, position unchanged, for a latitude beyond a pole.
  void Lat(Semicircle_t latitude);
  void Lon(Semicircle_t longitude) { mLon = longitude; }

  // From decimal degrees: the value is wrapped into [-180, 180), converted and rounded
  // to the nearest semicircle, halves away from zero. A latitude beyond a pole, or a
  // value that is not a finite number, throws base::except::OutOfRange_t and leaves the
  // position unchanged.
  void LatDegrees(double degrees);
  void LonDegrees(double degrees);

  bool Equals(Position_t const& other) const { return mLat == other.mLat && mLon == other.mLon; }
  // By latitude, then by longitude.
  bool LessThan(Position_t const& other) const {
    return mLat < other.mLat || (mLat == other.mLat && mLon < other.mLon);
  }
  bool operator==(Position_t const& other) const { return Equals(other); }
  bool operator<(Position_t const& other) const { return LessThan(other); }

  // Whether the latitude lies between the poles.
  static bool IsValidLat(Semicircle_t latitude) { return latitude >= gcMinLat && latitude <= gcMaxLat; }

 private:
  Semicircle_t mLat = 0;
  Semicircle_t mLon = 0;
};

// Stream form: i32 latitude, i32 longitude. Reading a latitude beyond a pole (or from a
// short stream) fails the stream and leaves the target unchanged.
doc::Output_t& operator<<(doc::Output_t& out, Position_t const& position);
doc::Input_t& operator>>(doc::Input_t& in, Position_t& position);

// On a thread stack: latitude, then longitude, 4 raw bytes each; popped longitude first.
thr::Stack_t& operator<<(thr::Stack_t& stack, Position_t const& position);
thr::Stack_t& operator>>(thr::Stack_t& stack, Position_t& position);

}  // namespace geo
