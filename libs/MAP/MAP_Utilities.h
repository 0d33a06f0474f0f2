// Plane geometry helpers of the map layer over map::Point_t: point symbol sizes, the
// orientation of three points, segment crossings and crossing points, a segment against a
// box and a segment against the outlines of a region.
#pragma once

#include <vector>

#include "GLO_Optional.h"
#include "MAP_Point.h"

namespace geo {
class Box_t;
class Line_t;
class Polyline_t;
}  // namespace geo

namespace map {

// 3.0 for lines wider than 5, else 2.0.
float MaxPointDiameterForLineWidth(float width);
// The pixels that 100 metres cover at the scale (semicircles per pixel), at least 1 when
// the scale is 0 and at most maxDiameter.
float DrawnPointDiameter(double const& scale, float maxDiameter);
// Positive when c lies left of the directed line a->b (y north), negative right, 0 on it.
double CrossProd2D(Point_t const& a, Point_t const& b, Point_t const& c);
// Whether segment a-b meets segment c-d. Collinear segments meet only where they overlap
// by more than an end point.
bool SegmentIntersect(Point_t const& a, Point_t const& b, Point_t const& c, Point_t const& d);
// Where segments p1-p2 and p3-p4 cross (ends included); empty for parallel lines or a
// crossing outside either segment.
glo::Optional_t<Point_t> IntersectionPoint(Point_t const& p1, Point_t const& p2, Point_t const& p3,
                                           Point_t const& p4);
// Whether any part of the segment lies in the box.
bool SegmentInBox(geo::Box_t const& box, geo::Line_t const& line);
bool SegmentInBox(geo::Box_t const& box, Point_t const& p, Point_t const& q);
// Every crossing of segment a-b with an edge of the outlines, in outline and edge order,
// duplicates kept. An outline is closed only when it repeats its first position at the end.
std::vector<Point_t> IntersectionPoints(Point_t const& a, Point_t const& b, std::vector<geo::Polyline_t> const& outlines);
// The factor by which drawing sizes change with the scale: factor / q² with
// q = ln scale / ln referenceScale, bounded to [minimum, maximum].
float CalculateZoomMultiplier(double const& scale, double const& factor, double const& maximum, double const& minimum,
                              double const& referenceScale);

}  // namespace map
