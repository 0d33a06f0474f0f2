/*
 * Thins a polyline while it grows, by overwriting its last position.
 */
#include "GEO_FilteredPolyline.h"

#include <cstddef>

#include "GEO_Distance.h"

namespace geo {

void FilteredPolyline_t::push_back(Position_t const& position) {
  const std::size_t n = size();
  // Measures the two held positions, not the new one: with spacing 10 and 0, 4, 12 m along a line,
  // 12 replaces 4.
  if (n >= 2 && Distance((*this)[n - 2], (*this)[n - 1]) < mSpacing) {
    back() = position;
  } else {
    Polyline_t::push_back(position);
  }
}

FilteredPolyline_t& FilteredPolyline_t::operator+=(Polyline_t const& other) {
  if (&other == this) {
    const Polyline_t copy(other);
    for (Position_t const& position : copy) push_back(position);
  } else {
    for (Position_t const& position : other) push_back(position);
  }
  return *this;
}

}  // namespace geo
