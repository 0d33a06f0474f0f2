// A point feature found near a position: its name, heights, symbol image and, read from
// the map when first asked for, the six parts of its address.
#pragma once

#include <cstdint>
#include <string>

#include "MAP_MapNearestResultIntf.h"
#include "MPL_Map.h"
#include "MPL_MapFeatures.h"

namespace gdi {
class DynamicImageListItem_t;
}

namespace map {

class MapPointNearestResult_t : public MapNearestResultIntf_t {
 public:
  // Copies the arguments and looks up the point's symbol in the calling thread's map image
  // list.
  MapPointNearestResult_t(mpl::Map_t const& map, std::wstring const& name, mpl::Point_t const& point,
                          glo::Optional_t<double> const& elevation, glo::Optional_t<double> const& depth,
                          MDB_tmap_id_type const& mapId);
  ~MapPointNearestResult_t() override;

  glo::Optional_t<double> Depth() const override { return mDepth; }
  void DisplayProperties() const override;
  glo::Optional_t<double> Elevation() const override { return mElevation; }
  bool HasProperties() const override;
  bool HasImage() const override { return mSymbolIndex != 0; }
  // Ask HasImage first: without a symbol they fail with base::except::Assert_t.
  gdi::CoreGraphicsImage_t const& Image() const override;
  gdi::Rect_t ImageRect() const override;
  std::wstring Name() const override { return mName; }
  glo::Optional_t<geo::Position_t> NearestPosition() const override;
  uint32_t FeatureId() const override { return mPoint.record.lctn; }
  uint16_t Type() const override { return mPoint.record.type; }
  uint8_t SubType() const override { return mPoint.record.subtype; }
  MDB_tmap_id_type TmapId() const override { return mMapId; }
  bool HasExtendedInfo() const override { return mPoint.record.pinfo != 0xFFFFFFFF; }
  // The address parts, read from the map on the first request of any of them; a map
  // failure while reading keeps what was read before it, and nothing is read again.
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
  mpl::Point_t mPoint;
  std::wstring mName;
  glo::Optional_t<double> mElevation;
  glo::Optional_t<double> mDepth;
  MDB_tmap_id_type mMapId;
  uint64_t mSymbolIndex = 0;
  glo::SmartPtr_t<gdi::DynamicImageListItem_t> mImageItem;
  // The address parts, filled by the first request (one thread reads a result at a time).
  mutable bool mExtendedInfoRead = false;
  mutable std::wstring mStreet, mCity, mState, mZip, mCountry, mPhone;
};

}  // namespace map
