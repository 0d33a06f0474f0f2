/*
 * Picks the step of a scale by trying a rising table of round numbers until the markings span the
 * range.
 */
#include "HUD_IntervalData.h"

#include <cmath>
#include <string>

#include "BASE_System.h"

namespace hud {

namespace hud_intervaldata {

constexpr double cCandidates[] = {0.01, 0.02, 0.025, 0.05, 0.1, 0.2, 0.25, 0.5,  1,    2,    5,    10,   15,
                                  20,   25,   50,    100,  200, 250,  500, 1000, 2000, 2500, 5000, 10000};

}  // namespace hud_intervaldata

void IntervalData_t::SetInterval(double minimum, double maximum,
                                 const base::containers::optional<double>& smallestInterval) {
  const uint32_t n = numberOfMarkings;
  if (n == 1) {
    base::system::Log(1, std::string("WARNING hud::IntervalData_t::SetInterval: Unable to determine intended "
                                     "interval given one interval marking."));
  }
  // The count must be set before the call.
  if (n <= 1 || minimum > maximum) {
    interval = maximum - minimum;
    firstMarking = minimum;
    lastMarking = maximum;
    return;
  }
  double raw = (maximum - minimum) / n;
  if (smallestInterval && smallestInterval.value() > raw) raw = smallestInterval.value();
  for (const double d : hud_intervaldata::cCandidates) {
    // For 0 to 100 with 5 markings, raw is 20. Step 20 ends at 80, short of the maximum, so the
    // loop goes on; step 25 ends at 100 and stops it. The table must stay in rising order.
    if (d < raw) continue;
    interval = d;
    firstMarking = std::floor(minimum / d) * d;
    lastMarking = firstMarking + d * (n - 1);
    if (lastMarking >= maximum) break;
  }
}

}  // namespace hud
