// mpl::Map_t's elevation model: whether the tile has a DEM, preparing the engine's elevation
// reader for a level, the elevation at a position, the tile's elevation range from its layer
// descriptions, and whether any level holds contour lines or spot elevations.
#include <cstdint>
#include <vector>

#include "GEO_Position.h"
#include "MDB_Coordinates.h"
#include "MDB_Dem.h"
#include "MDB_FeatureLists.h"
#include "MDB_MapInfo.h"
#include "MPL_Exception.h"
#include "MPL_Filter.h"
#include "MPL_Map.h"

namespace mpl_map_marine_data {

char const* const kSource = "libs/MPL/MPL_MapMarineData";

// Elevations at or below this are the engine's "no data".
constexpr int32_t kNoData = -0x7FFFFFFF;

// The type-list capacities of the line and point queries.
constexpr uint16_t kLineTypes = 320;
constexpr uint16_t kPointTypes = 512;

// Whether a level takes part in queries: it has subdivisions and is not inherited.
bool Qualifies(MDB_work_area_tag_type const& wa, int level) {
  return wa.lvl_first_subdiv[level] != 0 && ((wa.inherited_lvls >> level) & 1) == 0;
}

// A layer height in the DEM's unit as 1/256 metre: metres times 256, or feet times
// 0.3048 x 256 rounded (19975 / 128 / 2, the half added away from zero).
int32_t To256thMetre(int32_t value, bool inMetres) {
  if (inMetres) return value * 256;
  int32_t const scaled = (value * 19975) >> 7;
  return (scaled + (value >= 0 ? 1 : -1)) >> 1;
}

// Whether the engine's feature-type list of the kind, at the current level and through the
// work area's filter of the kind, holds a type: status 3 and 4 say no, other failures throw.
template <typename List>
bool HaveData(MDB_work_area_tag_type& wa, List list, uint16_t capacity, unsigned int mapId) {
  std::vector<uint16_t> types(capacity);
  std::vector<uint32_t> masks(capacity);
  uint16_t count = 0, filterCount = 0;
  int const status = static_cast<int>(list(&wa, types.data(), capacity, &count, masks.data(), nullptr, 0, &filterCount));
  mpl::MdbAssert(status, __FILE__, static_cast<unsigned short>(__LINE__), mpl::MdbSuccessOrEnd, mapId);
  return status == 0 && count != 0;
}

// The query state of a work area that a probe changes: level, boxes and filters, put back
// when the saver goes.
class SearchStateSaver_t {
 public:
  explicit SearchStateSaver_t(MDB_work_area_tag_type& wa)
      : mArea(wa),
        mLevel(wa.cur_lvl),
        mSearch(wa.srch_bbox),
        mExclusion(wa.excl_bbox),
        mActive(wa.active_filter),
        mPoints(wa.point_filter),
        mLines(wa.line_filter),
        mAreas(wa.area_filter) {}
  ~SearchStateSaver_t() {
    mArea.cur_lvl = mLevel;
    mArea.srch_bbox = mSearch;
    mArea.excl_bbox = mExclusion;
    mArea.point_filter = mPoints;
    mArea.line_filter = mLines;
    mArea.area_filter = mAreas;
    mArea.active_filter = mActive;
  }
  SearchStateSaver_t(SearchStateSaver_t const&) = delete;
  SearchStateSaver_t& operator=(SearchStateSaver_t const&) = delete;

 private:
  MDB_work_area_tag_type& mArea;
  uint8_t mLevel;
  MDB_bbox_type mSearch, mExclusion;
  mpl::Filter_t const* mActive;
  mpl::Filter_t mPoints, mLines, mAreas;
};

}  // namespace mpl_map_marine_data

namespace mpl {

bool Map_t::HaveDemData() const { return WorkArea().dem.file != nullptr; }

void Map_t::InitializeDem(unsigned char resolution) const {
  using namespace mpl_map_marine_data;
  MDB_work_area_tag_type& wa = WorkArea();
  if (wa.dem.file == nullptr) return;
  uint8_t level = wa.min_lvl;
  for (int l = wa.min_lvl; l <= wa.max_lvl && l < 9; ++l) {
    if (wa.lvl_bits[l] == resolution) {
      level = static_cast<uint8_t>(l);
      break;
    }
  }
  uint32_t size = MDB_dem_get_min_mem_size(&wa, level);
  if (size == 0) {
    size = MDB_dem_get_min_mem_size(&wa, 0);
    if (size == 0) ::base::except::Assert_t(kSource, static_cast<uint16_t>(__LINE__));
    level = 0;
  }
  if (demBuffer.size() < size) demBuffer.resize(size);
  uint32_t used = 0;
  int const status = static_cast<int>(
      MDB_dem_init_read(&wa, level, demBuffer.data(), static_cast<uint32_t>(demBuffer.size()), &used));
  MdbAssert(status, __FILE__, static_cast<unsigned short>(__LINE__), MdbSuccessOnly, Id());
}

glo::Optional_t<double> Map_t::GetDemElevation(geo::Position_t const& position) const {
  using namespace mpl_map_marine_data;
  glo::Optional_t<double> result;
  if (!HaveDemData()) return result;
  InitializeDem(Resolution());
  scposn_type point;
  point.cvt(position);
  int32_t value = 0;
  if (MDB_dem_get_pnt(&WorkArea(), &point, 1, &value) != 0 || value <= kNoData) return result;
  result.Value(value / 256.0);
  return result;
}

void Map_t::GetDemElevationRange(glo::Optional_t<int>& minimum, glo::Optional_t<int>& maximum, bool reset) const {
  using namespace mpl_map_marine_data;
  if (reset) {
    minimum.MakeUnknown();
    maximum.MakeUnknown();
  }
  MDB_work_area_tag_type const& wa = WorkArea();
  if (wa.dem.file == nullptr) return;
  bool found = false;
  int16_t low = 0, high = 0;
  for (int level = wa.min_lvl; level <= wa.max_lvl && level < 9; ++level) {
    MDB_dem_layer_info_t const& layer = wa.dem.layers[0][level];
    if (layer.cols == 0 || (layer.min_hgt == 0 && layer.max_hgt == 0)) continue;
    auto const candidateLow = static_cast<int16_t>(layer.min_hgt - layer.near);
    auto const candidateHigh = static_cast<int16_t>(layer.max_hgt + layer.near);
    if (!found || candidateLow < low) low = candidateLow;
    if (!found || candidateHigh > high) high = candidateHigh;
    found = true;
  }
  if (!found) return;
  bool const inMetres = wa.dem.in_metres != 0;
  int const lowValue = To256thMetre(low, inMetres), highValue = To256thMetre(high, inMetres);
  if (minimum.IsKnown() && maximum.IsKnown()) {
    if (lowValue < minimum.Value()) minimum.Value(lowValue);
    if (highValue > maximum.Value()) maximum.Value(highValue);
  } else {
    minimum.Value(lowValue);
    maximum.Value(highValue);
  }
}

bool Map_t::HaveElevationData() const {
  using namespace mpl_map_marine_data;
  RequireOpen(__LINE__);
  MDB_work_area_tag_type& wa = WorkArea();
  SearchStateSaver_t const saver(wa);
  wa.line_filter = AllContourLineFilter();
  Filter_t spots(Filter_t::Inclusive);
  FilterElement_t spot(0x63, 0);
  spot.All();
  spots.insert(spot);
  wa.point_filter = spots;
  for (int level = wa.min_lvl; level <= wa.max_lvl && level < 9; ++level) {
    if (!Qualifies(wa, level)) continue;
    MDB_set_rsltn(&wa, wa.lvl_bits[level], 0);
    if (HaveData(wa, MDB_get_line_flist, kLineTypes, Id()) || HaveData(wa, MDB_get_pnt_flist, kPointTypes, Id()))
      return true;
  }
  return false;
}

}  // namespace mpl
