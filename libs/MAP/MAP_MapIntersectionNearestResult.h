// The road intersection found near a position, named by its roads joined with the
// conjunction text ("Main St and Elm St").
#pragma once

#include <string>
#include <vector>

#include "MAP_MapNearestResultIntf.h"

namespace map {

class MapIntersectionNearestResult_t : public MapNearestResultIntf_t {
 public:
  // The name is the road names in order, each after the first preceded by a blank, the
  // conjunction text (table "map", key "IDS_MAP_40", looked up once per process) and a
  // blank.
  MapIntersectionNearestResult_t(std::vector<std::wstring> const& roadNames, geo::Position_t const& position,
                                 MDB_tmap_id_type const& mapId);

  glo::Optional_t<double> Depth() const override { return {}; }
  // Intersections have no properties window: base::except::Assert_t.
  void DisplayProperties() const override;
  glo::Optional_t<double> Elevation() const override { return {}; }
  bool HasProperties() const override { return false; }
  bool HasImage() const override { return false; }
  // No symbol: base::except::Assert_t.
  gdi::CoreGraphicsImage_t const& Image() const override;
  gdi::Rect_t ImageRect() const override;
  std::wstring Name() const override { return mName; }
  glo::Optional_t<geo::Position_t> NearestPosition() const override { return mPosition; }
  uint32_t FeatureId() const override { return 0xFFFFFFFF; }
  uint16_t Type() const override { return 0; }
  uint8_t SubType() const override { return 0; }
  MDB_tmap_id_type TmapId() const override { return mMapId; }

 private:
  std::wstring mName;
  geo::Position_t mPosition;
  MDB_tmap_id_type mMapId;
};

}  // namespace map
