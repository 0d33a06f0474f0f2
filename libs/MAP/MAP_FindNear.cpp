/*
 * Fills a queue with results near a position, drawn from the queries of a Nearest_t. FindNear
 * pushes points first, then the nearest crossing, then addresses and other lines, and areas last.
 * Contour lines wait in two slots until the line loop ends, because only the nearest elevation
 * contour and the nearest depth contour are kept. FindInArea uses just the point and area steps.
 * The line and area result classes are also instantiated here from one template.
 */
#include "MAP_FindNear.h"

#include <memory>
#include <utility>

#include "BASE_Exception.h"
#include "GEO_Line.h"
#include "GEO_Vector.h"
#include "MAP_MapAddressNearestResult.h"
#include "MAP_MapIntersectionNearestResult.h"
#include "MAP_MapLines.h"
#include "MAP_MapPointNearestResult.h"
#include "MAP_Nearest.h"
#include "MAP_PropertiesDisplay.h"
#include "MDB_NearestAddress.h"

namespace map_find_near {

// Failed requests name the header that declares them.
constexpr char const kSource[] = "libs/MAP/MAP_FindNear.h";

// Ends the process for a request these results never answer. A plain function, so that the
// compiler sees the member templates calling it never return (inside a template GCC does not
// see that the temporary's constructor never returns, and would take the call for a fall-through).
[[noreturn]] void Unanswered(uint16_t line) { ::base::except::Assert_t(kSource, line); }

// Class 7 falls between the two ranges, so such a line is still reported when a crossing is known.
bool IsRoad(uint32_t c) { return (c >= 1 && c <= 6) || (c >= 8 && c <= 11); }
bool IsDepthContour(uint32_t c) { return c == 24 || c == 25 || c == 26 || c == 39; }
bool IsElevationContour(uint32_t c) { return c == 21 || c == 22 || c == 23; }

double Metres(geo::Position_t const& a, geo::Position_t const& b) { return geo::Vector_t(geo::Line_t(a, b)).Distance(); }

using Slot_t = std::unique_ptr<map::MapLineNearestResult_t>;

// Keeps the line in the contour slot when the slot is empty or the line lies strictly
// nearer the position than the slot's.
void Keep(Slot_t& slot, map::Nearest_t::NearestLine_t const& line, geo::Position_t const& position) {
  // Only a strictly smaller distance replaces the slot: after a line at 80, one at 120 or another
  // at 80 changes nothing. The caller must have checked that the line's map is known, since its
  // value is read below.
  if (slot && !(Metres(line.position, position) < Metres(slot->NearestPosition().Value(), position))) return;
  slot = std::make_unique<map::MapLineNearestResult_t>(line.info.map.Value(), line.name, line.line, line.position,
                                                       line.height, line.depth, line.info.tmapId);
}

void Points(map::Nearest_t& nearest, glo::PointerQueue_t<map::NearestResultIntf_t>& queue, mpl::Filter_t const& filter) {
  for (map::Nearest_t::NearestPoint_t const& point : nearest.NearestPointList(filter, std::wstring(), 25)) {
    // The result takes the map's value, so a point without a known map is dropped.
    if (!point.info.map.IsKnown()) continue;
    queue.push(new map::MapPointNearestResult_t(point.info.map.Value(), point.name, point.point, point.height,
                                                point.depth, point.info.tmapId));
  }
}

void Areas(map::Nearest_t& nearest, geo::Position_t const& position, glo::PointerQueue_t<map::NearestResultIntf_t>& queue,
           mpl::Filter_t const& filter) {
  for (map::Nearest_t::NearestArea_t const& area : nearest.NearestAreaList(filter)) {
    if (!area.info.map.IsKnown()) continue;
    // An area result gets the search position itself, where a line result gets the line's own
    // position.
    queue.push(new map::MapAreaNearestResult_t(area.info.map.Value(), area.name, area.area, position, area.height,
                                               area.depth, area.info.tmapId));
  }
}

}  // namespace map_find_near

namespace map {

template <class Feature>
MapFeatureNearestResult_t<Feature>::MapFeatureNearestResult_t(mpl::Map_t const& map, std::wstring name,
                                                              Feature const& feature, geo::Position_t const& position,
                                                              glo::Optional_t<double> const& elevation,
                                                              glo::Optional_t<double> const& depth,
                                                              MDB_tmap_id_type const& mapId)
    : mMap(map),
      mName(std::move(name)),
      mFeature(feature),
      mPosition(position),
      mElevation(elevation),
      mDepth(depth),
      mMapId(mapId) {}

template <class Feature>
void MapFeatureNearestResult_t<Feature>::DisplayProperties() const {
  PropertiesDisplay().DisplayProperties(mName, mFeature, mMap, mPosition);
}
template <class Feature>
bool MapFeatureNearestResult_t<Feature>::HasProperties() const {
  return PropertiesDisplay().HasProperties(mFeature, mMap);
}
template <class Feature>
gdi::CoreGraphicsImage_t const& MapFeatureNearestResult_t<Feature>::Image() const {
  // The number goes out with the header's name from kSource, not with this place. No return is
  // needed, as Unanswered never comes back.
  map_find_near::Unanswered(37);
}
template <class Feature>
gdi::Rect_t MapFeatureNearestResult_t<Feature>::ImageRect() const {
  map_find_near::Unanswered(38);
}

// The two records hold this tag differently: a line has it in the member ual, while an area's
// record serves as the tag itself. C++ wants a specialisation declared before anything
// instantiates it, so both stay above the explicit instantiations.
template <>
mdb_ual_type_tag const& MapFeatureNearestResult_t<mpl::Line_t>::Fixed() const {
  return mFeature.record.ual;
}
template <>
mdb_ual_type_tag const& MapFeatureNearestResult_t<mpl::Area_t>::Fixed() const {
  return mFeature.record;
}

// The members are defined in this source file, so these instantiations supply them to code
// elsewhere; another feature type would need its own line here and its own Fixed.
template class MapFeatureNearestResult_t<mpl::Line_t>;
template class MapFeatureNearestResult_t<mpl::Area_t>;

void FindNear(Nearest_t& nearest, geo::Position_t const& position, glo::PointerQueue_t<NearestResultIntf_t>& queue,
              mpl::Filter_t const& areaFilter, mpl::Filter_t const& lineFilter, mpl::Filter_t const& pointFilter) {
  using namespace map_find_near;
  Points(nearest, queue, pointFilter);
  glo::Optional_t<Nearest_t::NearestIntersection_t> const crossing = nearest.NearestIntersection();
  if (crossing.IsKnown()) {
    Nearest_t::NearestIntersection_t const& x = crossing.Value();
    queue.push(new MapIntersectionNearestResult_t(x.names, x.position, x.info.tmapId));
  }
  Slot_t elevation, depth;
  for (Nearest_t::NearestLine_t const& line : nearest.NearestLineList(true, lineFilter)) {
    if (!line.info.map.IsKnown()) continue;
    uint32_t const lineClass = MapLines().Lookup(line.info.type, line.info.subtype);
    if (crossing.IsKnown() && IsRoad(lineClass)) continue;  // the crossing names the roads
    // A road gets here only when no crossing is known, so a crossing also suppresses road
    // addresses. A line with an address is never held back as a contour.
    if (line.hasAddress) {
      // The address result reads its place from the first side of its record.
      MDB_nrst_adrs_type address;
      // Only side 0 is filled below, so the record is cleared first rather than left with
      // uninitialised parts.
      mdb_clear_nrst_adr(&address);
      address.side[0] = line.address.Value();
      queue.push(new MapAddressNearestResult_t(line.info.map.Value(), line.name, address, line.lineInfo, line.line,
                                               line.info.tmapId));
    } else if (IsDepthContour(lineClass)) {
      // A depth contour without a known depth is dropped here and does not become a plain line
      // result; elevation contours have no such check.
      if (line.depth.IsKnown()) Keep(depth, line, position);
    } else if (IsElevationContour(lineClass)) {
      Keep(elevation, line, position);
    } else {
      queue.push(new MapLineNearestResult_t(line.info.map.Value(), line.name, line.line, line.position, line.height,
                                            line.depth, line.info.tmapId));
    }
  }
  // release gives up the slot's ownership, so the pushed object is not deleted when the slots go
  // out of scope.
  if (elevation) queue.push(elevation.release());
  if (depth) queue.push(depth.release());
  Areas(nearest, position, queue, areaFilter);
}

void FindInArea(Nearest_t& nearest, geo::Position_t const& position, glo::PointerQueue_t<NearestResultIntf_t>& queue,
                mpl::Filter_t const& areaFilter, mpl::Filter_t const& lineFilter, mpl::Filter_t const& pointFilter) {
  using namespace map_find_near;
  (void)lineFilter;
  // Lines and crossings are not queried here, so lineFilter has no effect on the result.
  Points(nearest, queue, pointFilter);
  Areas(nearest, position, queue, areaFilter);
}

}  // namespace map
