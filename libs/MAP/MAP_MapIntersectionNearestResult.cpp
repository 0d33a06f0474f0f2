/*
 * Joins the road names into the intersection's name once, in the constructor, and keeps it with
 * the position and map id. The properties and image methods only raise an assertion, so callers
 * must ask HasProperties and HasImage first.
 */
#include "MAP_MapIntersectionNearestResult.h"

#include "BASE_Exception.h"
#include "WIN_ResourceString.h"

namespace map_map_intersection_nearest_result {

constexpr char const* kSource = "MAP_MapIntersectionNearestResult";

// The conjunction between road names, loaded on the first construction (a function-static
// initialisation, so a concurrent first construction waits for it) and kept until exit.
std::wstring const& AndText() {
  static std::wstring const theAndStr = win::ResourceString(L"map", L"IDS_MAP_40", __FILE__, __LINE__);
  return theAndStr;
}

}  // namespace map_map_intersection_nearest_result

namespace map {

MapIntersectionNearestResult_t::MapIntersectionNearestResult_t(std::vector<std::wstring> const& roadNames,
                                                               geo::Position_t const& position,
                                                               MDB_tmap_id_type const& mapId)
    : mPosition(position), mMapId(mapId) {
  std::wstring const& conjunction = map_map_intersection_nearest_result::AndText();
  // The conjunction goes before each name but the first: A, B and C with the text "and" become "A
  // and B and C". A single name stands alone, and an empty list leaves the name empty.
  for (std::size_t i = 0; i < roadNames.size(); ++i) {
    if (i > 0) mName += L" " + conjunction + L" ";
    mName += roadNames[i];
  }
}

void MapIntersectionNearestResult_t::DisplayProperties() const {
  ::base::except::Assert_t(map_map_intersection_nearest_result::kSource, 40);
}

gdi::CoreGraphicsImage_t const& MapIntersectionNearestResult_t::Image() const {
  ::base::except::Assert_t(map_map_intersection_nearest_result::kSource, 67);
}

gdi::Rect_t MapIntersectionNearestResult_t::ImageRect() const {
  ::base::except::Assert_t(map_map_intersection_nearest_result::kSource, 76);
}

}  // namespace map
