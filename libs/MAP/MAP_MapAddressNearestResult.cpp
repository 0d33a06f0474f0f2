/*
 * Keeps what a nearest-address search found and fills in the address parts lazily. The constructor
 * only stores its inputs. The first call of any address getter goes through ReadExtendedInfo,
 * which reads the parts from the map once and keeps them in mutable members. The getters return
 * references to those members, so a reference must not outlive the result object.
 */
#include "MAP_MapAddressNearestResult.h"

#include "BASE_Exception.h"
#include "MAP_PropertiesDisplay.h"

namespace map_map_address_nearest_result {

// Passed to Assert_t with a different fixed number in each method, so that a report tells Image
// (127) from ImageRect (136).
constexpr char const* kSource = "MAP_MapAddressNearestResult";

}  // namespace map_map_address_nearest_result

namespace map {

MapAddressNearestResult_t::MapAddressNearestResult_t(mpl::Map_t const& map, std::wstring const& name,
                                                     MDB_nrst_adrs_type const& address, MDB_nrst_linfo_type const& line,
                                                     mpl::Line_t const& road, MDB_tmap_id_type const& mapId)
    : mMap(map),
      mName(name),
      mAddress(address),
      mPosition(static_cast<geo::Position_t>(line.posn)),
      mMapId(mapId),
      mRoad(road) {}

void MapAddressNearestResult_t::DisplayProperties() const {
  PropertiesDisplay().DisplayProperties(mName, mAddress, mMap, mPosition);
}

gdi::CoreGraphicsImage_t const& MapAddressNearestResult_t::Image() const {
  ::base::except::Assert_t(map_map_address_nearest_result::kSource, 127);
}

gdi::Rect_t MapAddressNearestResult_t::ImageRect() const {
  ::base::except::Assert_t(map_map_address_nearest_result::kSource, 136);
}

void MapAddressNearestResult_t::ReadExtendedInfo() const {
  if (mExtendedInfoRead) return;
  // The map call works on copies and the flag is set last, so an exception from LocationInfo
  // leaves the members as they were and the next getter starts over.
  std::wstring city = mCity, state = mState, zip = mZip, country = mCountry;
  mMap.LocationInfo(mAddress, city, state, zip, country);  // a failure leaves the result unread
  mCity = city, mState = state, mZip = zip, mCountry = country;
  mStreet = mName;
  mPhone.clear();
  mExtendedInfoRead = true;
}

std::wstring const& MapAddressNearestResult_t::Street() const {
  ReadExtendedInfo();
  return mStreet;
}
std::wstring const& MapAddressNearestResult_t::City() const {
  ReadExtendedInfo();
  return mCity;
}
std::wstring const& MapAddressNearestResult_t::State() const {
  ReadExtendedInfo();
  return mState;
}
std::wstring const& MapAddressNearestResult_t::Zip() const {
  ReadExtendedInfo();
  return mZip;
}
std::wstring const& MapAddressNearestResult_t::Country() const {
  ReadExtendedInfo();
  return mCountry;
}
std::wstring const& MapAddressNearestResult_t::Phone() const {
  ReadExtendedInfo();
  return mPhone;
}

}  // namespace map
