// A circle on the earth: a centre and a radius in semicircles.
#pragma once

#include "GEO_Position.h"
#include "GEO_Semidiff.h"

namespace geo {

struct Circle_t {
  Circle_t() = default;
  Circle_t(Position_t const& centre, Semidiff_t const& radius) : Center(centre), Radius(radius) {}

  Position_t Center;
  Semidiff_t Radius;
};

}  // namespace geo
