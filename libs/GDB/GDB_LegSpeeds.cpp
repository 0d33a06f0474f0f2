/*
 * Computes the ground and slope speeds of a track leg; Climb supplies the altitude difference
 * LegSpeeds takes.
 */
#include "GDB_LegSpeeds.h"

#include <cmath>

namespace gdb {

LegSpeeds_t LegSpeeds(double distance, double seconds, glo::Optional_t<double> const& climb) {
  LegSpeeds_t speeds;
  speeds.Ground = distance / seconds;
  speeds.Slope = speeds.Ground;
  // For distance 30, climb 40 and 10 seconds, Slope is 50 / 10 = 5 and Ground is 3.
  if (climb.IsKnown()) speeds.Slope = std::sqrt(distance * distance + climb.Value() * climb.Value()) / seconds;
  return speeds;
}

glo::Optional_t<double> Climb(glo::Optional_t<double> const& from, glo::Optional_t<double> const& to) {
  glo::Optional_t<double> climb;
  if (from.IsKnown() && to.IsKnown()) climb.Value(to.Value() - from.Value());
  return climb;
}

}  // namespace gdb
