// The box that the area finds ask the spatial index for around a circle.
#pragma once

#include <cmath>
#include <cstdint>

#include "GEO_Box.h"
#include "GEO_Circle.h"
#include "GEO_Semicircle.h"

namespace gdb {

// The box around the centre with the radius as half-height and, as half-width, the
// radius widened by the convergence of the meridians at the box's latitude farthest from
// the equator (a degree of longitude there is shorter than one on the equator). A box
// that reaches a pole, or would reach round the earth, takes every longitude. The finds
// test each candidate's distance afterwards, so the box only has to hold every candidate.
inline geo::Box_t CircleQueryBox(geo::Circle_t const& circle) {
  geo::Box_t box;
  box.InitBox(circle.Center, circle.Radius, circle.Radius);
  double const farthest = std::max(std::abs(double(box.North())), std::abs(double(box.South())));
  double const cosine = std::cos(farthest / 2147483648.0 * M_PI);
  double const halfWidth = circle.Radius.Value() / std::max(cosine, 1e-12);
  if (box.North() >= geo::gcMaxLat || box.South() <= geo::gcMinLat || halfWidth >= 2147483647.0) {
    return geo::Box_t(geo::Position_t(box.North(), geo::gcMaxLon), geo::Position_t(box.South(), geo::gcMinLon));
  }
  box.InitBox(circle.Center, circle.Radius, geo::Semidiff_t(static_cast<std::uint32_t>(std::ceil(halfWidth))));
  return box;
}

}  // namespace gdb
