// The markings of an interval scale (a dial's numbers, a graph's grid): how many there
// are, the step between them and the values of the first and the last.
#pragma once

#include <cstdint>

#include "BASE_Optional.h"

namespace hud {

class IntervalData_t {
 public:
  // Chooses a round step (0.01 ... 10000) so that the stored number of markings, starting
  // at a multiple of the step at or below the minimum, reaches the maximum. With fewer
  // than two markings, or a minimum above the maximum, the markings are the two ends.
  void SetInterval(double minimum, double maximum, const base::containers::optional<double>& smallestInterval);

  uint32_t numberOfMarkings = 0;
  double interval = 0.0;
  double firstMarking = 0.0;
  double lastMarking = 0.0;
};

}  // namespace hud
