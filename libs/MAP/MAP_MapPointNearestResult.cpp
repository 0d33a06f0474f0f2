/*
 * Answers for one point feature out of copies taken at construction. The symbol is looked up once
 * in the constructor and kept as a list item, which both image methods read. The address follows
 * another path: each of its accessors goes through one read-once step that fills all six strings
 * together, then returns a reference that lives as long as the result. Properties are left to the
 * shared properties display, which gets the kept point and map.
 */
#include "MAP_MapPointNearestResult.h"

#include "GDI_DynamicImageList.h"
#include "MAP_ImageBroadcaster.h"
#include "MAP_PropertiesDisplay.h"
#include "MAP_Symbol.h"
#include "MDB_PointInfo.h"
#include "MPL_Exception.h"

namespace map_map_point_nearest_result {

// The options of the extended-point read: title case and shield texts, in wide text.
constexpr unsigned int kExtendedPointOptions = 0x804;

}  // namespace map_map_point_nearest_result

namespace map {

MapPointNearestResult_t::MapPointNearestResult_t(mpl::Map_t const& map, std::wstring const& name, mpl::Point_t const& point,
                                                 glo::Optional_t<double> const& elevation,
                                                 glo::Optional_t<double> const& depth, MDB_tmap_id_type const& mapId)
    : mMap(map), mPoint(point), mName(name), mElevation(elevation), mDepth(depth), mMapId(mapId) {
  // The index counts within this one list, so the item must be fetched from the same list object
  // that gave the index.
  ImageList_t& list = ImageBroadcaster().GetMapImageList();
  mSymbolIndex = static_cast<uint64_t>(static_cast<int64_t>(LookupSymbolImage(map, point, list)));
  mImageItem = list.ImageItem(static_cast<unsigned long>(mSymbolIndex));
}

MapPointNearestResult_t::~MapPointNearestResult_t() = default;

void MapPointNearestResult_t::DisplayProperties() const { PropertiesDisplay().DisplayProperties(mName, mPoint, mMap); }

bool MapPointNearestResult_t::HasProperties() const { return PropertiesDisplay().HasProperties(mPoint, mMap); }

gdi::CoreGraphicsImage_t const& MapPointNearestResult_t::Image() const { return mImageItem->Image(); }

gdi::Rect_t MapPointNearestResult_t::ImageRect() const { return mImageItem->ImageRect(); }

glo::Optional_t<geo::Position_t> MapPointNearestResult_t::NearestPosition() const {
  return geo::Position_t(geo::Semicircle_t(mPoint.record.posn.lat), geo::Semicircle_t(mPoint.record.posn.lon));
}

void MapPointNearestResult_t::ReadExtendedInfo() const {
  if (mExtendedInfoRead) return;
  // The value 0xFFFFFFFF means the point has no extended record, the same test HasExtendedInfo
  // makes; the six strings then stay empty.
  if (mPoint.record.pinfo != 0xFFFFFFFF) {
    try {
      MDB_upinfo_tag_type const info =
          mMap.ExtendedPoint(mPoint.record, map_map_point_nearest_result::kExtendedPointOptions);
      mMap.LocationInfo(info, mStreet, mCity, mState, mZip, mCountry, mPhone);
    } catch (mpl::MdbException_t const&) {
      // The parts read so far stay; the map is not asked again.
    }
  }
  // Set after the handler, so a map failure also counts as read; an exception of another type
  // leaves it false and the next request tries again.
  mExtendedInfoRead = true;
}

std::wstring const& MapPointNearestResult_t::Street() const {
  ReadExtendedInfo();
  return mStreet;
}
std::wstring const& MapPointNearestResult_t::City() const {
  ReadExtendedInfo();
  return mCity;
}
std::wstring const& MapPointNearestResult_t::State() const {
  ReadExtendedInfo();
  return mState;
}
std::wstring const& MapPointNearestResult_t::Zip() const {
  ReadExtendedInfo();
  return mZip;
}
std::wstring const& MapPointNearestResult_t::Country() const {
  ReadExtendedInfo();
  return mCountry;
}
std::wstring const& MapPointNearestResult_t::Phone() const {
  ReadExtendedInfo();
  return mPhone;
}

}  // namespace map
