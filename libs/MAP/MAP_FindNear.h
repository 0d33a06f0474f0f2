// What lies near a position, as one queue of result objects: points, the nearest road
// crossing, street addresses, lines and the areas covering the position, in that order.
// Roads give way to a crossing and only the nearest contour line of each kind stays.
#pragma once

#include <string>

#include "GLO_PointerContainers.h"
#include "MAP_MapNearestResultIntf.h"
#include "MPL_Map.h"
#include "MPL_MapFeatures.h"

namespace mpl {
class Filter_t;
}

namespace map {

class Nearest_t;

// A line or area found near the position: its name, record, position and values. Lines
// report the nearest position on them, areas the position searched from. Neither has a
// symbol or address parts.
template <class Feature>
class MapFeatureNearestResult_t : public MapNearestResultIntf_t {
 public:
  MapFeatureNearestResult_t(mpl::Map_t const& map, std::wstring name, Feature const& feature,
                            geo::Position_t const& position, glo::Optional_t<double> const& elevation,
                            glo::Optional_t<double> const& depth, MDB_tmap_id_type const& mapId);

  glo::Optional_t<double> Depth() const override { return mDepth; }
  void DisplayProperties() const override;
  glo::Optional_t<double> Elevation() const override { return mElevation; }
  bool HasProperties() const override;
  bool HasImage() const override { return false; }
  // No symbol: base::except::Assert_t.
  gdi::CoreGraphicsImage_t const& Image() const override;
  gdi::Rect_t ImageRect() const override;
  std::wstring Name() const override { return mName; }
  glo::Optional_t<geo::Position_t> NearestPosition() const override { return mPosition; }
  uint32_t FeatureId() const override { return Fixed().lctn; }
  uint16_t Type() const override { return Fixed().type; }
  uint8_t SubType() const override { return Fixed().subtype; }
  MDB_tmap_id_type TmapId() const override { return mMapId; }

 private:
  // The record's fixed part (location, type and subtype).
  mdb_ual_type_tag const& Fixed() const;

  mpl::Map_t mMap;
  std::wstring mName;
  Feature mFeature;
  geo::Position_t mPosition;
  glo::Optional_t<double> mElevation;
  glo::Optional_t<double> mDepth;
  MDB_tmap_id_type mMapId;
};

class MapLineNearestResult_t : public MapFeatureNearestResult_t<mpl::Line_t> {
 public:
  using MapFeatureNearestResult_t<mpl::Line_t>::MapFeatureNearestResult_t;
};

class MapAreaNearestResult_t : public MapFeatureNearestResult_t<mpl::Area_t> {
 public:
  using MapFeatureNearestResult_t<mpl::Area_t>::MapFeatureNearestResult_t;
};

// Appends the results near the query's circle to the queue (not emptied first): points of
// the point filter, the nearest crossing, addresses and lines of the line filter, then the
// areas of the area filter covering the position (the circle's centre, which they report).
// The queries' errors pass out; results appended before stay in the queue.
void FindNear(Nearest_t& nearest, geo::Position_t const& position, glo::PointerQueue_t<NearestResultIntf_t>& queue,
              mpl::Filter_t const& areaFilter, mpl::Filter_t const& lineFilter, mpl::Filter_t const& pointFilter);
// The same for points and areas only; the line filter is not used.
void FindInArea(Nearest_t& nearest, geo::Position_t const& position, glo::PointerQueue_t<NearestResultIntf_t>& queue,
                mpl::Filter_t const& areaFilter, mpl::Filter_t const& lineFilter, mpl::Filter_t const& pointFilter);

}  // namespace map
