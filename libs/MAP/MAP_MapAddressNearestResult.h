// An address on a road found near a position: its name (the street's), where it lies, and
// its city, state, postal code and country, read from the map when first asked for.
#pragma once

#include <string>

#include "MAP_MapNearestResultIntf.h"
#include "MDB_NearestAddress.h"
#include "MDB_NearestLines.h"
#include "MPL_Map.h"
#include "MPL_MapFeatures.h"

namespace map {

class MapAddressNearestResult_t : public MapNearestResultIntf_t {
 public:
  // Copies the arguments; the position is the nearest-line answer's nearest point.
  MapAddressNearestResult_t(mpl::Map_t const& map, std::wstring const& name, MDB_nrst_adrs_type const& address,
                            MDB_nrst_linfo_type const& line, mpl::Line_t const& road, MDB_tmap_id_type const& mapId);

  glo::Optional_t<double> Depth() const override { return {}; }
  void DisplayProperties() const override;
  glo::Optional_t<double> Elevation() const override { return {}; }
  bool HasProperties() const override { return true; }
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
  bool HasExtendedInfo() const override { return true; }
  // The street is the name and the phone is empty; city, state, postal code and country are
  // read from the map on the first request of any part. A map failure passes to the caller
  // and the next request reads again.
  std::wstring const& Street() const override;
  std::wstring const& City() const override;
  std::wstring const& State() const override;
  std::wstring const& Zip() const override;
  std::wstring const& Country() const override;
  std::wstring const& Phone() const override;
  bool PostalCodeIsBeforeCity() const override { return mMap.PostalCodeIsBeforeCity(); }

 private:
  void ReadExtendedInfo() const;

  mpl::Map_t mMap;
  std::wstring mName;
  MDB_nrst_adrs_type mAddress;
  geo::Position_t mPosition;
  MDB_tmap_id_type mMapId;
  mpl::Line_t mRoad;
  mutable bool mExtendedInfoRead = false;
  mutable std::wstring mStreet, mCity, mState, mZip, mCountry, mPhone;
};

}  // namespace map
