// Plane geometry helpers of the map layer over map::Point_t: point symbol sizes, the
// orientation of three points, segment crossings and crossing points, a segment against a
// box and a segment against the outlines of a region. And what drawing and the nearest
// query of a tile start from: the area, line and point filters of the tile less what the
// user hides, the engine resolution of a view's scale, and the zoom multiplier of drawing
// sizes.
#pragma once

#include <cstdint>
#include <vector>

#include "GLO_Optional.h"
#include "MAP_Point.h"

namespace geo {
class Box_t;
class Line_t;
class Polyline_t;
class Region_t;
}  // namespace geo

namespace mpl {
class Filter_t;
}
namespace tdb {
class ProductSelection_t;
}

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
// The same over a region's outlines (which do not repeat their first position).
std::vector<Point_t> IntersectionPoints(Point_t const& a, Point_t const& b, geo::Region_t const& region);
// The factor by which drawing sizes change with the scale: factor / q² with
// q = ln scale / ln referenceScale, bounded to [minimum, maximum].
float CalculateZoomMultiplier(double const& scale, double const& factor, double const& maximum, double const& minimum,
                              double const& referenceScale);


// The kind of map tile, which chooses the drawing orders.
enum TileType_t : int32_t { StandardTile = 0, FishingTile = 1, MarineTile = 2 };

// The projection of a map view, as far as the resolution needs it.
class GeoProjectorIntf_t {
 public:
  virtual ~GeoProjectorIntf_t() = default;
  // The position units (semicircles) that one screen pixel spans; larger is coarser.
  virtual double PixelScale() const = 0;
};

// The area filters and the line filters in drawing order and the point filter of a tile,
// less the hidden display features. A standard tile takes the area order of the product's
// type file when it has one. pointFilter keeps its mode, which decides what the point steps
// do. A standard tile without a selected product, or another tile type, is a failed
// assertion.
void GenerateFilters(tdb::ProductSelection_t const& selection, std::vector<mpl::Filter_t>& areaFilters,
                     std::vector<mpl::Filter_t>& lineFilters, mpl::Filter_t& pointFilter, TileType_t tileType);
// The same folded into one inclusive area, line and point filter for the nearest-feature
// query; a standard tile adds the public land survey areas.
void GenerateNearestFilters(tdb::ProductSelection_t const& selection, mpl::Filter_t& areaFilter,
                            mpl::Filter_t& lineFilter, mpl::Filter_t& pointFilter, TileType_t tileType);

// The engine resolution (0 to 32) of a scale: ceil(31 - log2(scale) + detail * log2(1.5)),
// with the "Detail" setting of the display settings; 32 for a scale of 0 or below.
unsigned char CalculateResolution(double const& scale);
unsigned char CalculateResolution(GeoProjectorIntf_t const& projector);
// The same without the "Detail" setting.
unsigned char CalculateRawResolution(GeoProjectorIntf_t const& projector);
// The resolution of a scale with the given detail level.
unsigned char ResolutionForDetail(double const& scale, int detail);

}  // namespace map
