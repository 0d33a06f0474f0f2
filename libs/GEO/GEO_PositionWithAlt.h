// A position with an optional altitude in metres.
#pragma once

#include "GEO_Position.h"
#include "GLO_Optional.h"

namespace geo {

class PositionWithAlt_t {
 public:
  PositionWithAlt_t() = default;
  PositionWithAlt_t(Position_t const& position, glo::Optional_t<double> const& altitude)
      : mPosition(position), mAltitude(altitude) {}

  // The position without altitude.
  Position_t const& Position() const { return mPosition; }
  glo::Optional_t<double> const& Altitude() const { return mAltitude; }

  bool operator==(PositionWithAlt_t const& other) const;

 private:
  Position_t mPosition;
  glo::Optional_t<double> mAltitude;
};

// Stream form: i32 latitude, i32 longitude, then the altitude as an optional double: a
// presence byte and the value; an absent value is followed by an 8-byte placeholder 0.0
// only when the header version is 101 or lower. Reading a latitude beyond a pole, or a
// short stream, fails the stream and leaves the target unchanged.
doc::Output_t& operator<<(doc::Output_t& out, PositionWithAlt_t const& position);
doc::Input_t& operator>>(doc::Input_t& in, PositionWithAlt_t& position);

}  // namespace geo
