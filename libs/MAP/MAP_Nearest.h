// What lies on the map near a position: the nearest points and lines and the areas
// covering it, found in a caller-chosen list of opened maps inside a search circle at one
// map detail level, with display names made for them. Every query is const and can be repeated.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "GEO_Circle.h"
#include "GEO_Position.h"
#include "GLO_Optional.h"
#include "MDB_Geometry.h"
#include "MDB_Lines.h"
#include "MDB_NearestAddress.h"
#include "MDB_NearestLines.h"
#include "MDB_TmapId.h"
#include "MPL_Map.h"
#include "MPL_MapFeatures.h"

namespace mpl {
class Filter_t;
}

namespace map {

class Nearest_t {
 public:
  // One map to search and which of its features.
  struct MapInfo_t {
    MapInfo_t(mpl::Map_t const& map, unsigned int regionId, bool areas, bool lines, bool points);
    mpl::Map_t map;
    uint32_t regionId;  // within the map's product; 0xFFFFFFFF for none
    bool searchAreas;
    bool searchLines;
    bool searchPoints;
  };

  // What every result carries about its feature.
  struct FeatureInfo_t {
    FeatureInfo_t();
    FeatureInfo_t(unsigned int featureIndex, glo::Optional_t<mpl::Map_t> const& map, unsigned int regionId,
                  unsigned short type, unsigned char subtype, glo::Optional_t<mdb_ual_type_tag> const& feature);
    uint32_t featureIndex;
    glo::Optional_t<mpl::Map_t> map;
    uint32_t regionId;
    uint16_t type;
    uint8_t subtype;
    MDB_tmap_id_type tmapId;  // all bits set for none
    glo::Optional_t<mdb_ual_type_tag> feature;
  };

  struct NearestPoint_t {
    std::wstring name;
    uint32_t distance = 0;
    mpl::Point_t point;  // the point as read from the map
    glo::Optional_t<double> height;
    glo::Optional_t<double> depth;
    FeatureInfo_t info;
    // Equal names at equal positions.
    bool operator==(NearestPoint_t const& other) const {
      return name == other.name && point.record.posn.lat == other.point.record.posn.lat &&
             point.record.posn.lon == other.point.record.posn.lon;
    }
  };

  struct NearestLine_t {
    std::wstring name;  // road name or contour value
    geo::Position_t position;  // the nearest position on the line
    uint32_t distance = 0;
    bool hasAddress = false;
    glo::Optional_t<double> height;
    glo::Optional_t<double> depth;
    FeatureInfo_t info;
    mpl::Line_t line;
    MDB_nrst_linfo_type lineInfo;
    uint32_t mapId = 0;
    std::wstring street;
    // The side of the street the address was taken from, for an address result.
    glo::Optional_t<MDB_nrst_adr_side_type> address;
  };

  struct NearestArea_t {
    std::wstring name;
    glo::Optional_t<double> height;
    glo::Optional_t<double> depth;
    FeatureInfo_t info;
    mpl::Area_t area;
  };

  struct NearestIntersection_t {
    std::vector<std::wstring> names;  // the distinct names of the crossing roads, in engine order
    geo::Position_t position;
    uint32_t distance = 0;
    FeatureInfo_t info;  // the first road's line
    // True when the first road begins at the crossing, false when it ends there.
    glo::Optional_t<bool> firstRoadStarts;
    std::wstring name;  // the names joined by the "and" text
  };

  Nearest_t(geo::Circle_t const& circle, std::vector<MapInfo_t>& maps, unsigned char level);

  // The points of the filtered types (holding the name, when one is given) of every map that
  // searches points, within the circle: searched in rings from 46 semicircles that double
  // up to the radius, each leaving out the circle searched before, at most maxCount a map
  // and ring, until the radius is reached or one ring after maxCount points were found (so
  // the list can hold more). In the order found: ring by ring, map by map, nearest first
  // within a map; not deduplicated across maps.
  std::vector<NearestPoint_t> NearestPointList(mpl::Filter_t const& filter, std::wstring const& name,
                                               unsigned short maxCount) const;
  // The nearest of NearestPointList(filter, name, 25), the first of equals; a default
  // result for none.
  NearestPoint_t NearestPoint(mpl::Filter_t const& filter, std::wstring const& name) const;
  // The nearest lines of the filtered types of every map that searches lines, at most 25 a
  // map, within the circle, in engine order map by map; of lines with equal names the
  // first found stays.
  std::vector<NearestLine_t> NearestLineList(bool addresses, mpl::Filter_t const& filter) const;
  // The nearest of NearestLineList(addresses, AllLineFilter()), the first of equals; a
  // default result for none.
  NearestLine_t NearestLine(bool addresses) const;
  // The areas covering the centre, map by map and drawing layer by layer (the built-in
  // area drawing order, narrowed to the filter's types when it is not empty: then it and
  // every layer must be inclusive, else base::except::Assert_t).
  // Areas of the map-tile clipped kinds (0x93, subtypes 7-10) that reach a tile edge come
  // back joined with their namesakes just beyond it.
  std::vector<NearestArea_t> NearestAreaList(mpl::Filter_t const& filter) const;
  // The road crossing nearest the centre within the radius, from the last map that reports
  // one with named roads.
  glo::Optional_t<NearestIntersection_t> NearestIntersection() const;
  // The crossing nearest the position (within twice the radius) of the road best at right
  // angles to the heading (degrees) among those crossing the given line.
  glo::Optional_t<NearestIntersection_t> NearestIntersection(NearestLine_t const& line, geo::Position_t const& position,
                                                             double heading) const;

 private:
  std::vector<MapInfo_t> mMaps;
  geo::Circle_t mCircle;
  uint8_t mLevel;
};

// The bearing from one position to another in semicircles (0 north, clockwise).
int32_t LineBearing(geo::Position_t const& from, geo::Position_t const& to);
// How far a crossing road's direction from one position to another lies from the right
// angle to the heading (radians; 0 at right angles).
double CalculateXRoadDelta(double heading, geo::Position_t const& from, geo::Position_t const& to);

}  // namespace map
