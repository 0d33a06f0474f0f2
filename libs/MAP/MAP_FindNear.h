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

// A line found near the position: its name, record, nearest position and values.
class MapLineNearestResult_t : public MapNearestResultIntf_t {
 public:
  MapLineNearestResult_t(mpl::Map_t const& map, std::wstring name, mpl::Line_t const& line,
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
  uint32_t FeatureId() const override { return mLine.record.ual.lctn; }
  uint16_t Type() const override { return mLine.record.ual.type; }
  uint8_t SubType() const override { return mLine.record.ual.subtype; }
  MDB_tmap_id_type TmapId() const override { return mMapId; }

 private:
  mpl::Map_t mMap;
  std::wstring mName;
  mpl::Line_t mLine;
  geo::Position_t mPosition;
  glo::Optional_t<double> mElevation;
  glo::Optional_t<double> mDepth;
  MDB_tmap_id_type mMapId;
};

// An area covering the position searched from, which is its position.
class MapAreaNearestResult_t : public MapNearestResultIntf_t {
 public:
  MapAreaNearestResult_t(mpl::Map_t const& map, std::wstring name, mpl::Area_t const& area,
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
  uint32_t FeatureId() const override { return mArea.record.lctn; }
  uint16_t Type() const override { return mArea.record.type; }
  uint8_t SubType() const override { return mArea.record.subtype; }
  MDB_tmap_id_type TmapId() const override { return mMapId; }

 private:
  mpl::Map_t mMap;
  std::wstring mName;
  mpl::Area_t mArea;
  geo::Position_t mPosition;
  glo::Optional_t<double> mElevation;
  glo::Optional_t<double> mDepth;
  MDB_tmap_id_type mMapId;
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
