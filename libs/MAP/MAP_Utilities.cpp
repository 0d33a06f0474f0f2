/*
 * Helpers for drawing and searching a map: plane geometry on points and segments, sizes and
 * resolutions derived from the scale, and the filters that pick the features of a tile. The
 * geometry builds up from CrossProd2D through SegmentIntersect to SegmentInBox, while
 * IntersectionPoint serves the callers that need the place of a crossing. GenerateFilters joins
 * the z-order lists of a tile type with the display settings, and GenerateNearestFilters folds its
 * result into one filter per kind of feature. The functions keep no state of their own, but the
 * filters and CalculateResolution depend on the current display settings.
 */
#include "MAP_Utilities.h"

#include <algorithm>
#include <cmath>

#include "BASE_Exception.h"
#include "GEO_Box.h"
#include "GEO_Line.h"
#include "GEO_Polyline.h"
#include "GEO_Position.h"
#include "MAP_GeoRegion.h"
#include "MAP_DisplaySettings.h"
#include "MAP_FilterTypes.h"
#include "MAP_ZOrderFilters.h"
#include "MPL_CustomDrawTypes.h"
#include "MPL_Filter.h"
#include "TDB_Product.h"
#include "TDB_ProductDir.h"

namespace map {

namespace map_utilities {

// The length in metres of one semicircle along the equator.
constexpr double kMetersPerSemicircle = 0.009330691929342794;

// The resolution step of one unit of the "Detail" setting: log2(1.5), each step reads the
// map as if the scale were 1.5 times finer.
constexpr double scDetailIncrement = 0.5849625007211562;

// Zero is on neither side, so a point exactly on the line never rules out an intersection.
bool SameSide(double d1, double d2) { return (d1 < 0 && d2 < 0) || (d1 > 0 && d2 > 0); }

// v lies within [min(a, b), max(a, b)].
bool Within(double v, double a, double b) { return std::min(a, b) <= v && v <= std::max(a, b); }

}  // namespace map_utilities

float MaxPointDiameterForLineWidth(float width) { return width > 5.0f ? 3.0f : 2.0f; }

float DrawnPointDiameter(double const& scale, float maxDiameter) {
  float d = 0.0f;
  if (scale != 0.0) d = static_cast<float>((1.0 / (scale * map_utilities::kMetersPerSemicircle)) * 100.0);
  if (d == 0.0f) d = 1.0f;
  return d < maxDiameter ? d : maxDiameter;
}

// Twice the signed area of the triangle a, b, c. With y pointing up it is positive when c lies
// left of the way from a to b: (0,0), (2,0), (0,1) gives 2. It is 0 when the three are in line.
double CrossProd2D(Point_t const& a, Point_t const& b, Point_t const& c) {
  return (c.y - a.y) * (b.x - a.x) - (c.x - a.x) * (b.y - a.y);
}

bool SegmentIntersect(Point_t const& a, Point_t const& b, Point_t const& c, Point_t const& d) {
  // Both ends of one segment strictly on one side of the other's line rule out a meeting; the same
  // is then asked with the segments swapped.
  if (map_utilities::SameSide(CrossProd2D(a, b, c), CrossProd2D(a, b, d))) return false;
  double const d3 = CrossProd2D(c, d, a);
  double const d4 = CrossProd2D(c, d, b);
  if (map_utilities::SameSide(d3, d4)) return false;
  if (d3 != 0 && d4 != 0) return true;
  // An end of a-b lies on the line through c-d: decide on one axis, strictly.
  bool const useY = a.x == b.x;
  // A vertical a-b has no extent in x, so its y range is compared instead.
  double const a1 = useY ? a.y : a.x, b1 = useY ? b.y : b.x;
  double const a2 = useY ? c.y : c.x, b2 = useY ? d.y : d.x;
  // For segments on one line this asks for a real overlap: x ranges 0 to 2 and 1 to 3 intersect,
  // but 0 to 1 and 1 to 2, which share just an end, do not.
  return std::max(a1, b1) > std::min(a2, b2) && std::max(a2, b2) > std::min(a1, b1);
}

// Intersects the two infinite lines by determinants, then accepts the point only if it lies within
// both segments, ends included. (0,0)-(2,2) and (0,2)-(2,0) give den -8, u 0 and v -4, hence the
// point (1,1).
glo::Optional_t<Point_t> IntersectionPoint(Point_t const& p1, Point_t const& p2, Point_t const& p3,
                                           Point_t const& p4) {
  double const x1 = p1.x, y1 = p1.y, x2 = p2.x, y2 = p2.y, x3 = p3.x, y3 = p3.y, x4 = p4.x, y4 = p4.y;
  double const den = (x1 - x2) * (y3 - y4) - (x3 - x4) * (y1 - y2);
  // Parallel lines have no single crossing, so the result is empty even for segments that overlap
  // on one line.
  if (den == 0) return glo::Optional_t<Point_t>();
  double const u = x1 * y2 - x2 * y1;
  double const v = x3 * y4 - x4 * y3;
  double const X = ((x3 - x4) * u - (x1 - x2) * v) / den;
  double const Y = (u * (y3 - y4) - (y1 - y2) * v) / den;
  // A coordinate in which a segment is constant is exact by construction and not tested.
  using map_utilities::Within;
  if (x1 != x2 && !Within(X, x1, x2)) return glo::Optional_t<Point_t>();
  if (y1 != y2 && !Within(Y, y1, y2)) return glo::Optional_t<Point_t>();
  if (x3 != x4 && !Within(X, x3, x4)) return glo::Optional_t<Point_t>();
  if (y3 != y4 && !Within(Y, y3, y4)) return glo::Optional_t<Point_t>();
  return glo::Optional_t<Point_t>(Point_t(X, Y));
}

bool SegmentInBox(geo::Box_t const& box, geo::Line_t const& line) {
  return SegmentInBox(box, Point_t(line.A()), Point_t(line.B()));
}

bool SegmentInBox(geo::Box_t const& box, Point_t const& p, Point_t const& q) {
  // An end inside the box settles it, also for a segment lying wholly inside, which would cross no
  // side.
  if (box.Contains(static_cast<geo::Position_t>(p)) || box.Contains(static_cast<geo::Position_t>(q))) return true;
  if (box.IsEmpty()) return false;
  Point_t const sw(box.West(), box.South()), nw(box.West(), box.North());
  Point_t const ne(box.East(), box.North()), se(box.East(), box.South());
  // With both ends outside, the segment can reach the inside only across a side, so the four sides
  // are tried in turn until one is hit.
  return SegmentIntersect(sw, nw, p, q) || SegmentIntersect(nw, ne, p, q) || SegmentIntersect(ne, se, p, q) ||
         SegmentIntersect(se, sw, p, q);
}

std::vector<Point_t> IntersectionPoints(Point_t const& a, Point_t const& b, geo::Region_t const& region) {
  auto const listed = region.CreatePolylineList();
  std::vector<geo::Polyline_t> outlines;
  outlines.reserve(listed->size());
  // The flag paired with each outline is not looked at: every outline of the region takes part.
  for (auto const& [outline, outer] : *listed) outlines.push_back(outline);
  return IntersectionPoints(a, b, outlines);
}

// Crossings come in the order of the outlines and their edges, not along a-b. Since segment ends
// count, a line through a vertex can report that point twice, once for each edge that meets there.
std::vector<Point_t> IntersectionPoints(Point_t const& a, Point_t const& b,
                                        std::vector<geo::Polyline_t> const& outlines) {
  std::vector<Point_t> crossings;
  for (geo::Polyline_t const& outline : outlines) {
    // Written as i + 1 < size because size() - 1 would wrap around for an empty outline.
    for (std::size_t i = 0; i + 1 < outline.size(); ++i) {
      glo::Optional_t<Point_t> const at = IntersectionPoint(Point_t(outline[i]), Point_t(outline[i + 1]), a, b);
      if (at.IsKnown()) crossings.push_back(at.Value());
    }
  }
  return crossings;
}

float CalculateZoomMultiplier(double const& scale, double const& factor, double const& maximum, double const& minimum,
                              double const& referenceScale) {
  // The factor falls with the square of the ratio of the logarithms: at the reference scale the
  // ratio is 1 and the factor stands, at the square of the reference it is 2 and a quarter
  // remains.
  double const q = std::log(scale) / std::log(referenceScale);
  double const v = factor / (q * q);
  double const bounded = maximum < v ? maximum : v;
  // The lower bound is applied last, so it wins should minimum exceed maximum.
  return static_cast<float>(minimum > bounded ? minimum : bounded);
}

void GenerateFilters(tdb::ProductSelection_t const& selection, std::vector<mpl::Filter_t>& areaFilters,
                     std::vector<mpl::Filter_t>& lineFilters, mpl::Filter_t& pointFilter, TileType_t tileType) {
  areaFilters.clear();
  lineFilters.clear();
  pointFilter.clear();
  std::vector<mpl::Filter_t> const* lines = nullptr;
  switch (tileType) {
    case StandardTile: {
      // The product must be selected; its family's type file sets the area order when it has one.
      uint32_t product = 0;
      try {
        product = selection.CurrentProduct().ProductId();
      } catch (tdb::NoProductSelected_t const&) {
        BASE_THROW(base::except::Assert_t);
      }
      // The upper 16 bits of the product id choose the draw types: 0x00120003 would give 0x0012.
      mpl::CustomDrawTypes_t const& custom = mpl::CustomDrawTypes(static_cast<unsigned short>(product >> 16));
      if (custom.HasTypeFile()) custom.GetAreaRenderZOrder(areaFilters);
      // Covers both a family without a type file and a type file that supplied no area order.
      if (areaFilters.empty()) {
        areaFilters.insert(areaFilters.end(), DefaultAreaZOrderFilters().begin(), DefaultAreaZOrderFilters().end());
      }
      lines = &DefaultLineZOrderFilters();
      break;
    }
    case MarineTile:
      areaFilters = MarineAreaZOrderFilters();
      lines = &MarineLineZOrderFilters();
      break;
    case FishingTile:
      areaFilters = FishingAreaZOrderFilters();
      lines = &FishingLineZOrderFilters();
      break;
    default:
      BASE_THROW(base::except::Assert_t);
  }

  DisplayFeatureSettings_t const& features = DisplaySettings().FeatureSettings();
  // Entries left without types stay: an area's place in the order is its layer.
  for (mpl::Filter_t& filter : areaFilters) filter += features.AreaExclusiveFilter();
  mpl::Filter_t const& hiddenLines = features.LineExclusiveFilter();
  // Copied by value, because lines points at a shared default list that must not take on the
  // current settings.
  for (mpl::Filter_t filter : *lines) {
    filter += hiddenLines;
    // Unlike areas, lines that end up with an empty filter are dropped, so positions in
    // lineFilters need not match the default list.
    if (!filter.empty()) lineFilters.push_back(filter);
  }

  // Fishing tiles begin by excluding all points and then name the kinds to include; the other
  // tiles begin with an empty filter and name only what to leave out.
  if (tileType == FishingTile) {
    pointFilter += ExcludeAllPointsFilter();
    pointFilter += IncludeTideStationsFilter();
    pointFilter += IncludeCurrentStationsFilter();
    pointFilter += IncludeNavaidPointsFilter();
    pointFilter += features.PointExclusiveFilter();
    pointFilter += IncludeContourPointsFilter();
    pointFilter += IncludeFishingPointsFilter();
  } else {
    pointFilter += features.PointExclusiveFilter();
    pointFilter += ExcludeContourPointsFilter();
    pointFilter += ExcludeFishingPointsFilter();
  }
}

void GenerateNearestFilters(tdb::ProductSelection_t const& selection, mpl::Filter_t& areaFilter,
                            mpl::Filter_t& lineFilter, mpl::Filter_t& pointFilter, TileType_t tileType) {
  for (mpl::Filter_t* filter : {&areaFilter, &lineFilter, &pointFilter}) {
    filter->clear();
    filter->make_inclusive();
  }
  std::vector<mpl::Filter_t> areas;
  std::vector<mpl::Filter_t> lines;
  GenerateFilters(selection, areas, lines, pointFilter, tileType);
  if (tileType == StandardTile) {
    // The survey filter is not part of what GenerateFilters returns, so the hidden area types are
    // added to it separately here.
    mpl::Filter_t survey = PublicLandSurveyFilter();
    survey += DisplaySettings().FeatureSettings().AreaExclusiveFilter();
    areas.push_back(survey);
  }
  for (mpl::Filter_t const& filter : areas) areaFilter += filter;
  for (mpl::Filter_t const& filter : lines) lineFilter += filter;
}

// Computes 31 - log2(scale) plus the detail steps, limits it to 0 to 32 and rounds up. Scale 1000
// gives about 21.03 and so 22; with detail 2 it is about 22.2 and so 23.
unsigned char ResolutionForDetail(double const& scale, int detail) {
  double x = std::log(scale) / (-0.6931471805599453);
  x = x + 32;
  x = x + (-1);
  x = x + detail * map_utilities::scDetailIncrement;
  // Not a number compares false and gives 32.
  x = x < 32.0 ? x : 32.0;
  x = x > 0.0 ? x : 0.0;
  // The limits come before the cast, so the value is known to fit an unsigned char.
  return static_cast<unsigned char>(static_cast<int>(std::ceil(x)));
}

unsigned char CalculateResolution(double const& scale) {
  return ResolutionForDetail(scale, DisplaySettings().DetailLevel());
}

unsigned char CalculateResolution(GeoProjectorIntf_t const& projector) {
  return CalculateResolution(projector.PixelScale());
}

// Passes detail 0, so the result follows the projector's scale alone and ignores the Detail
// setting.
unsigned char CalculateRawResolution(GeoProjectorIntf_t const& projector) {
  return ResolutionForDetail(projector.PixelScale(), 0);
}

}  // namespace map
