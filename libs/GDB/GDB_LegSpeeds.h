// The speeds over one leg of a track, from its length, its duration and its climb.
#pragma once

#include "GLO_Optional.h"

namespace gdb {

// The speeds in metres per second over a leg of `distance` metres that took `seconds`
// (not 0): along the ground, and along the slope given the climb in metres (the same as
// along the ground when the climb is unknown).
struct LegSpeeds_t {
  double Ground = 0.0;
  double Slope = 0.0;
};
LegSpeeds_t LegSpeeds(double distance, double seconds, glo::Optional_t<double> const& climb);
// The altitude change from one altitude to another; unset unless both are known.
glo::Optional_t<double> Climb(glo::Optional_t<double> const& from, glo::Optional_t<double> const& to);

}  // namespace gdb
