// The distance between two positions in metres: the central angle on a sphere of radius
// 6378137 m, corrected to first order for the flattening of the WGS 84 ellipsoid
// (Lambert's formula). The correction brings the sphere's error of up to 0.7 % down to
// about 1 mm per km on the legs of a track and a few metres over thousands of
// kilometres; only nearly antipodal pairs are off by more (a few hundred metres).
#pragma once

namespace geo {

class Position_t;

double Distance(Position_t const& a, Position_t const& b);

}  // namespace geo
