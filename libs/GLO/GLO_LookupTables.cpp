#include "GLO_LookupTables.h"

#include "BASE_Geometry.h"

namespace glo {

double AdjustToRange(double value, const Optional_t<double>& lower, const Optional_t<double>& upper) {
  base::containers::optional<double> minimum;
  base::containers::optional<double> maximum;
  if (lower.IsKnown()) minimum = lower.Value();
  if (upper.IsKnown()) maximum = upper.Value();
  return base::math::AdjustToRange(value, minimum, maximum);
}

}  // namespace glo
