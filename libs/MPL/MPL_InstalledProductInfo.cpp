/*
 * Collects the outlines, clip regions and boxes of a product's maps. FindAreas runs one filtered
 * search on a map, FindBoundingPolys repeats it at finer resolutions, and RegionId turns a found
 * area's label into the id results are matched by. Copies of a map share one work area, so each
 * loader that searches holds a SavedSearch_t from before its first search until its last. Clip
 * regions fall back to a bounding polygon from the base map, while the boxes come from the region
 * directory without a search.
 */
#include "MPL_InstalledProductInfo.h"

#include <cctype>
#include <cstdint>
#include <vector>

#include "BASE_Exception.h"
#include "GEO_Box.h"
#include "MDB_Areas.h"
#include "MDB_Labels.h"
#include "MPL_Exception.h"
#include "MPL_Filter.h"
#include "MPL_Map.h"
#include "MPL_MapFactory.h"
#include "TDB_Product.h"
#include "TDB_RegionDir.h"
#include "TDB_Utilities.h"

namespace mpl {

namespace mpl_installed_product_info {

// The search settings of a map's work area, put back when the search is over, also when
// an error passes.
class SavedSearch_t {
 public:
  // Keeps a reference to the work area but copies of its settings, so the work area must outlive
  // this object.
  explicit SavedSearch_t(MDB_work_area_tag_type& wa)
      : mArea(wa), mLevel(wa.cur_lvl), mSearch(wa.srch_bbox), mExcluded(wa.excl_bbox), mFilter(wa.area_filter) {}
  ~SavedSearch_t() {
    mArea.cur_lvl = mLevel;
    mArea.srch_bbox = mSearch;
    mArea.excl_bbox = mExcluded;
    mArea.area_filter = mFilter;
  }
  // A copy would restore the settings a second time and could undo a search set up in between.
  SavedSearch_t(SavedSearch_t const&) = delete;
  SavedSearch_t& operator=(SavedSearch_t const&) = delete;

 private:
  MDB_work_area_tag_type& mArea;
  uint8_t mLevel;
  MDB_bbox_type mSearch;
  MDB_bbox_type mExcluded;
  Filter_t mFilter;
};

// The areas that pass the filter at the resolution whose boxes meet the box, in the
// engine's order.
std::vector<mdb_ual_type_tag> FindAreas(Map_t& map, geo::Box_t const& box, uint8_t resolution,
                                        Filter_t const& filter) {
  map.Resolution(resolution);
  map.BoundingBox(box);
  MDB_work_area_tag_type& wa = map.WorkArea();
  wa.area_filter = filter;
  std::vector<mdb_ual_type_tag> found;
  mdb_ual_type_tag record;
  unsigned status = MDB_get_1st_area(&wa, &record, 0x101, nullptr);
  for (; status == MDB_OK; status = MDB_get_nxt_area(&wa, &record, 0x101, nullptr)) found.push_back(record);
  // MDB_NONE is the normal end of the results. With another status the areas gathered so far are
  // dropped and the error is thrown, so a caller doesn't take a partial list for a full one.
  if (status != MDB_NONE) BASE_THROW(MdbException_t, static_cast<int>(status), L"Finding areas\n");
  return found;
}

// The bounding-polygon areas of the box, searched at resolution 24 and, while none is
// found, at each finer resolution up to the map's finest.
std::vector<mdb_ual_type_tag> FindBoundingPolys(Map_t& map, geo::Box_t const& box) {
  // With a finest resolution of 26 and no polygons, 24, 25 and 26 are searched; with 24 or less
  // there is just the one search at 24.
  uint8_t resolution = 24;
  uint8_t const finest = map.MaxResolution();
  std::vector<mdb_ual_type_tag> found = FindAreas(map, box, resolution, BoundingPolyFilter());
  while (found.empty() && resolution < finest) found = FindAreas(map, box, ++resolution, BoundingPolyFilter());
  return found;
}

unsigned int RegionId(Map_t& map, mdb_ual_type_tag& area) {
  // Zero-filled, so a buffer left untouched reads as an empty text, which gives id 0.
  char text[256] = {};
  MDB_get_lbl_id_ex(&map.WorkArea(), &area, 0, text, sizeof text, MDB_LBL_SECOND_OR_WHOLE | MDB_LBL_MAP_CODE_PAGE,
                    nullptr);
  text[sizeof text - 1] = 0;
  return LoadInstalledProductInfoStrategy_t::RegionIdFromLabel(text);
}

}  // namespace mpl_installed_product_info

// Text after the digits is ignored: " 12 x" gives 12, and "-1" gives 4294967295.
unsigned int LoadInstalledProductInfoStrategy_t::RegionIdFromLabel(std::string const& label) {
  std::size_t i = 0;
  while (i < label.size() && std::isspace(static_cast<unsigned char>(label[i]))) ++i;
  bool negative = false;
  if (i < label.size() && (label[i] == '+' || label[i] == '-')) negative = label[i++] == '-';
  uint64_t value = 0;
  for (; i < label.size() && label[i] >= '0' && label[i] <= '9'; ++i) {
    value = value * 10 + static_cast<uint64_t>(label[i] - '0');
    // Checked after each digit, so the 64-bit value can't wrap however long the number is:
    // 4294967295 passes, 4294967296 throws.
    if (value > UINT32_MAX) BASE_THROW(::base::except::OutOfRange_t, std::wstring());
  }
  uint32_t const id = static_cast<uint32_t>(value);
  return negative ? 0u - id : id;
}

void LoadInstalledProductInfoStrategy_t::LoadProductBoundingPolys(tdb::Product_t const&, Map_t const& map,
                                                                  BoundingPolys_t& polys) const {
  using namespace mpl_installed_product_info;
  if (!map.IsOpen()) return;
  Map_t search = map;  // shares the work area
  // Declared after the map copy, so it is destroyed first and restores the work area while that
  // copy still exists.
  SavedSearch_t const saved(search.WorkArea());
  for (mdb_ual_type_tag& area : FindBoundingPolys(search, search.Extents())) {
    unsigned int const id = RegionId(search, area);
    auto const entry = polys.find(id);
    // Entries the caller passed in compete as well. On equal point counts the polygon already
    // stored stays.
    if (entry == polys.end()) {
      polys.emplace(id, area);
    } else if (area.pnts.size() > entry->second.pnts.size()) {
      entry->second = area;
    }
  }
}

void LoadInstalledProductInfoStrategy_t::LoadMapBoundingPoly(tdb::Product_t const&, Map_t const& map,
                                                             geo::Box_t const& box, unsigned int regionId,
                                                             mdb_ual_type_tag& area) const {
  using namespace mpl_installed_product_info;
  if (!map.IsOpen()) return;
  Map_t search = map;
  SavedSearch_t const saved(search.WorkArea());
  for (mdb_ual_type_tag& found : FindBoundingPolys(search, ExpandByResolution(box, search.MaxResolution()))) {
    if (RegionId(search, found) != regionId) continue;
    // An empty area takes the first match; after that only a polygon with more points replaces it.
    if (area.pnts.empty() || found.pnts.size() > area.pnts.size()) area = found;
  }
}

void LoadInstalledProductInfoStrategy_t::LoadProductClipRegions(tdb::Product_t const& product,
                                                                unsigned char resolution, Map_t const& map,
                                                                unsigned int regionId,
                                                                SpatialAreaIndex_t& index) const {
  using namespace mpl_installed_product_info;
  Map_t search = map;
  geo::Box_t const extents = search.Extents();
  std::vector<mdb_ual_type_tag> found;
  {
    // The inner block restores the work area before the fallback below starts its own search,
    // which saves and restores for itself.
    SavedSearch_t const saved(search.WorkArea());
    found = FindAreas(search, extents, resolution, ClipRegionFilter());
  }
  // The map's own clip regions go in without a check of regionId, which matters only for the
  // fallback.
  if (!found.empty()) {
    index.insert(found);
    return;
  }
  MapFactory_t const factory = MapFactory();
  mdb_ual_type_tag polygon;
  // The polygon starts empty, so the region's largest one is taken. It stays empty when the base
  // map is closed or has no match, and the index is then left as it was.
  LoadMapBoundingPoly(product, factory.BaseMap(), extents, regionId, polygon);
  if (!polygon.pnts.empty()) index.emplace(polygon.lctn, polygon);
}

void LoadInstalledProductInfoStrategy_t::LoadProductBoundingBoxes(tdb::Product_t const& product,
                                                                  SpatialBoxIndex_t& index) const {
  std::vector<uint32_t> ids;
  tdb::GetRegions(product, ids);
  for (uint32_t const id : ids) {
    tdb::Region_t const* region = &product.Regions().Region(id);
    // Each id listed for the product must lead to a leaf region in the directory.
    BASE_ASSERT(region != nullptr && dynamic_cast<tdb::LeafRegion_t const*>(region) != nullptr);
    MDB_bbox_type box;
    box.cvt(region->BoundingBox().Box());
    index.emplace(id, box);
  }
}

geo::Box_t LoadInstalledProductInfoStrategy_t::ProductExtents(tdb::Product_t const&) const {
  ::base::except::Assert_t(__FILE__, static_cast<uint16_t>(__LINE__));
}

bool LoadInstalledProductInfoStrategy_t::SupportsProduct(tdb::Product_t const& product) const {
  return !product.IsCardProduct();
}

}  // namespace mpl
