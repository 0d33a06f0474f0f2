// mpl::Map_t's elevation model (whether the tile has a DEM, preparing the engine's elevation
// reader for a level, the elevation at a position, the tile's elevation range from its layer
// descriptions, whether any level holds contour lines or spot elevations), the heights and
// depths of features from their auxiliary records, local fields and labels, and the photo
// indexes of point information and photo bytes, and the local clearance, navaid, symbol and
// style fields of features.
#include "MPL_MapMarineData.h"

#include <cstdint>
#include <locale>
#include <sstream>
#include <vector>

#include "BASE_Exception.h"
#include "GEO_Position.h"
#include "GLO_LookupTables.h"
#include "MDB_Coordinates.h"
#include "MDB_Dem.h"
#include "MDB_Geometry.h"
#include "MDB_Fields.h"
#include "MDB_HostPort.h"
#include "MDB_Lines.h"
#include "MDB_LocalFields.h"
#include "MDB_Marine.h"
#include "MDB_MapInfo.h"
#include "MDB_Photos.h"
#include "MDB_PointInfo.h"
#include "MDB_Points.h"
#include "MPL_Exception.h"
#include "MPL_Filter.h"
#include "MPL_HostPort.h"
#include "MPL_LabelValues.h"
#include "MPL_Map.h"
#include "MPL_MapFeatures.h"

namespace mpl_map_marine_data {

char const* const kSource = "libs/MPL/MPL_MapMarineData";

// Elevations at or below this are the engine's "no data".
constexpr int32_t kNoData = -0x7FFFFFFF;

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

constexpr uint32_t kAbsent = 0xFFFFFFFF;

// Local-field classes of the feature kinds.
constexpr uint8_t kLocalArea = 0;
constexpr uint8_t kLocalLine = 2;
constexpr uint8_t kLocalPoint = 4;

// A clearance record at the fields' clearance position: true when the engine read it.
bool ReadClearance(mpl::Map_t const& map, MDB_lcl_field_type const& fields, MDB_lcl_clear_info_tag_type& clearance) {
  return MDB_get_lcl_clear_info(&map.WorkArea(), fields.clear_pos, &clearance) == 0;
}

// Auxiliary record kinds that carry a depth or a height (a range gives its low end).
constexpr uint8_t kAuxDepth = 2;
constexpr uint8_t kAuxHeight = 3;
constexpr uint8_t kAuxRange = 13;

// Isolated dangers: the point type, the danger class that carries a value, its sub-kinds.
constexpr uint16_t kDangerType = 0x104;
constexpr uint8_t kDangerWithValue = 5;
constexpr uint8_t kDangerDepth = 1;
constexpr uint8_t kDangerHeight = 2;

// The character that separates a spot point's name from its height in its own label.
constexpr wchar_t kHeightSeparator = L'\x1F';

using Metres_t = glo::Optional_t<double>;

Metres_t Known(double value) {
  Metres_t result;
  result.Value(value);
  return result;
}

// The auxiliary value in its unit, when the record is of one of the two kinds.
Metres_t AuxMetres(MDB_aux_info_tag_type const& aux, uint8_t kind, uint8_t other = 0xFF) {
  if (aux.aux_class != kind && aux.aux_class != other) return {};
  return Known(mpl::MdbUnitsToMeters(static_cast<double>(aux.data.depth.dh_value), aux.data.depth.dh_unit));
}

// An isolated danger's value in its own unit.
Metres_t DangerMetres(MDB_aux_info_tag_type const& aux) {
  return Known(mpl::MdbUnitsToMeters(static_cast<double>(aux.data.danger.dg_value), aux.data.danger.dg_unit));
}

// A local height/depth record in metres when it is a height (wantHeight) or a depth.
Metres_t LocalMetres(MDB_lcl_hgtdepth_type const& record, bool wantHeight) {
  bool const height = (record.hd_flags & 1) != 0;
  if (height != wantHeight) return {};
  auto const unit = static_cast<uint8_t>((record.hd_flags >> 1) & 3);
  return Known(mpl::MdbUnitsToMeters(static_cast<double>(record.hd_value), unit));
}

// The number of a depth label written "Fc <number> Meters", read as a C-locale wide scan
// reads it: "Fc", blanks, then the number; none when the label does not start so.
Metres_t FathomChartMetres(std::wstring const& label) {
  if (label.compare(0, 2, L"Fc") != 0) return {};
  std::wistringstream in(label.substr(2));
  in.imbue(std::locale::classic());
  double number = 0;
  in >> number;
  if (in.fail()) return {};
  return Known(number);
}

// The local height/depth record of the fields (the map must be open); an engine failure
// throws.
MDB_lcl_hgtdepth_type LocalHeightDepth(mpl::Map_t const& map, MDB_lcl_field_type const& fields) {
  unsigned int const id = map.Id();
  MDB_lcl_hgtdepth_type record;
  int const status = static_cast<int>(MDB_get_lcl_hgtdepth(&map.WorkArea(), fields.hgtdepth_pos, &record));
  mpl::MdbAssert(status, __FILE__, static_cast<unsigned short>(__LINE__), mpl::MdbSuccessOnly, id);
  return record;
}

// The first step of a light walk: a new copy of what the engine filled, or null at the end.
template <typename Item, typename State, typename First>
Item* FirstStep(mpl::Map_t const& map, MDB_aux_info_tag_type const& aux, State& state, First first) {
  Item item;
  int const status = static_cast<int>(first(&map.WorkArea(), &aux, &state, &item));
  mpl::MdbAssert(status, __FILE__, static_cast<unsigned short>(__LINE__), mpl::MdbSuccessOrEnd, map.Id());
  return status == 0 ? new Item(item) : nullptr;
}

// The next step: the item refilled, or deleted and null at the end.
template <typename Item, typename State, typename Next>
void NextStep(mpl::Map_t const& map, Item*& item, State& state, Next next) {
  int const status = static_cast<int>(next(&map.WorkArea(), &state, item));
  if (status != 0) {
    delete item;
    item = nullptr;
  }
  mpl::MdbAssert(status, __FILE__, static_cast<unsigned short>(__LINE__), mpl::MdbSuccessOrEnd, map.Id());
}

// Runs a height or depth lookup, any exception giving no value.
template <typename F>
Metres_t Guarded(F const& lookup) {
  try {
    return lookup();
  } catch (...) {
    return {};
  }
}

}  // namespace mpl_map_marine_data

namespace mpl {

bool IsIsoDangerHeight(Point_t const& point) {
  using namespace mpl_map_marine_data;
  MDB_upnt_type const& record = point.record;
  if (record.type != kDangerType) return false;
  mdb_aux_danger_type const& danger = point.aux.data.danger;
  if (danger.dg_class == kDangerWithValue && danger.dg_subkind == kDangerHeight) return true;
  return record.subtype <= 12 && ((0x110Fu >> record.subtype) & 1) != 0;
}

bool IsIsoDangerDepth(Point_t const& point) {
  using namespace mpl_map_marine_data;
  mdb_aux_danger_type const& danger = point.aux.data.danger;
  return point.record.type == kDangerType && danger.dg_class == kDangerWithValue && danger.dg_subkind == kDangerDepth;
}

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
  // A property of the open map's files alone (its levels' contour lines and spot heights):
  // asked once per opening, as the climbing of a route asks it for every point.
  if (elevationData < 0) elevationData = FindElevationData() ? 1 : 0;
  return elevationData != 0;
}

bool Map_t::FindElevationData() const {
  using namespace mpl_map_marine_data;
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
    if (HaveLineData() || HavePointData()) return true;
  }
  return false;
}

}  // namespace mpl

namespace mpl {

bool Map_t::HasLocalHeightDepth(Line_t const& line) const {
  using namespace mpl_map_marine_data;
  MDB_lcl_field_type const& fields = line.record.ual.lcl_flds;
  return fields.mode == kLocalLine && fields.hgtdepth_pos != kAbsent;
}

bool Map_t::HasLocalHeightDepth(Area_t const& area) const {
  using namespace mpl_map_marine_data;
  MDB_lcl_field_type const& fields = area.record.lcl_flds;
  return fields.mode == kLocalArea && fields.hgtdepth_pos != kAbsent;
}

MDB_lcl_hgtdepth_type Map_t::GetLocalHeightDepth(Line_t const& line) const {
  return mpl_map_marine_data::LocalHeightDepth(*this, line.record.ual.lcl_flds);
}

MDB_lcl_hgtdepth_type Map_t::GetLocalHeightDepth(Area_t const& area) const {
  return mpl_map_marine_data::LocalHeightDepth(*this, area.record.lcl_flds);
}

glo::Optional_t<double> Map_t::GetPointHeight(Point_t const& item, std::wstring const& label) const {
  using namespace mpl_map_marine_data;
  MDB_upnt_type const& point = item.record;
  MDB_aux_info_tag_type const& aux = item.aux;
  return Guarded([&]() -> Metres_t {
    if (aux.aux_class == kAuxHeight) return AuxMetres(aux, kAuxHeight);
    if (label.empty()) return {};
    if (point.type == 0x63) return GetElevationFromLabel(label);
    if (point.type < 0x64 || point.type > 0x66) return IsIsoDangerHeight(item) ? DangerMetres(aux) : Metres_t{};
    std::wstring const own = GetLabelAndId(point, 1).first;
    std::size_t const separator = own.find(kHeightSeparator);
    if (separator == std::wstring::npos) return {};
    return GetElevationFromLabel(own.substr(separator + 1));
  });
}

glo::Optional_t<double> Map_t::GetPointDepth(Point_t const& item, std::wstring const& label) const {
  using namespace mpl_map_marine_data;
  MDB_upnt_type const& point = item.record;
  MDB_aux_info_tag_type const& aux = item.aux;
  return Guarded([&]() -> Metres_t {
    if (aux.aux_class == kAuxDepth) return AuxMetres(aux, kAuxDepth);
    if (point.type == 0x62 && !label.empty()) return GetDepthFromLabel(label);
    if (IsIsoDangerDepth(item)) return DangerMetres(aux);
    return {};
  });
}

glo::Optional_t<double> Map_t::GetLineHeight(Line_t const& line, std::wstring const& label) const {
  using namespace mpl_map_marine_data;
  MDB_aux_info_tag_type const& aux = line.aux;
  return Guarded([&]() -> Metres_t {
    if (aux.aux_class == kAuxHeight) return AuxMetres(aux, kAuxHeight);
    if (HasLocalHeightDepth(line)) return LocalMetres(GetLocalHeightDepth(line), true);
    uint16_t const type = line.record.ual.type;
    bool const contour = (type >= 0x20 && type <= 0x25) || (type == 0x49 && line.record.ual.subtype <= 2);
    if (!label.empty() && contour) return GetElevationFromLabel(label);
    return {};
  });
}

glo::Optional_t<double> Map_t::GetLineDepth(Line_t const& line, std::wstring const& label) const {
  using namespace mpl_map_marine_data;
  MDB_aux_info_tag_type const& aux = line.aux;
  return Guarded([&]() -> Metres_t {
    if (aux.aux_class == kAuxDepth) return AuxMetres(aux, kAuxDepth);
    if (HasLocalHeightDepth(line)) return LocalMetres(GetLocalHeightDepth(line), false);
    uint16_t const type = line.record.ual.type;
    bool const depth = (type >= 0x23 && type <= 0x25) || type == 0x43 ||
                       (type == 0x49 && line.record.ual.subtype >= 3 && line.record.ual.subtype <= 5);
    if (label.empty() || !depth) return {};
    Metres_t const chart = FathomChartMetres(label);
    return chart.IsKnown() ? chart : GetDepthFromLabel(label);
  });
}

glo::Optional_t<double> Map_t::GetAreaHeight(Area_t const& area) const {
  using namespace mpl_map_marine_data;
  MDB_aux_info_tag_type const& aux = area.aux;
  return Guarded([&]() -> Metres_t {
    if (aux.aux_class == kAuxHeight) return AuxMetres(aux, kAuxHeight);
    if (HasLocalHeightDepth(area)) return LocalMetres(GetLocalHeightDepth(area), true);
    return {};
  });
}

glo::Optional_t<double> Map_t::GetAreaDepth(Area_t const& area) const {
  using namespace mpl_map_marine_data;
  MDB_aux_info_tag_type const& aux = area.aux;
  return Guarded([&]() -> Metres_t {
    if (aux.aux_class == kAuxRange || aux.aux_class == kAuxDepth) return AuxMetres(aux, kAuxRange, kAuxDepth);
    if (HasLocalHeightDepth(area)) return LocalMetres(GetLocalHeightDepth(area), false);
    return {};
  });
}

std::vector<unsigned int> Map_t::GetExtendedInfoPhotoIndices(MDB_upinfo_tag_type const& information) const {
  std::vector<unsigned int> indices;
  MDB_work_area_tag_type& wa = WorkArea();
  unsigned const count = information.photo_info & 7u;
  for (unsigned i = 0; i < count; ++i) {
    uint32_t value = 0;
    auto const at = static_cast<int32_t>(information.photo_pos + 4 * i);
    if (mdb_fread(wa.lbl_file, at, &value, 4, nullptr) != 0) continue;
    MDB_upnt_type point;
    point.lctn = value | kMdbLctnExt;
    MDB_aux_info_tag_type aux;
    MDB_get_pnt(&wa, &point, &aux);  // its status is not looked at: a failed read gives 0
    indices.push_back(aux.data.value.aux_value);
  }
  return indices;
}

}  // namespace mpl

namespace mpl {

Map_t::LightFlashItems_t Map_t::FindLightFlashes(MDB_aux_info_tag_type const& aux) const {
  return LightFlashItems_t(aux, const_cast<Map_t*>(this), &Map_t::GetFirstLightFlash, &Map_t::GetNextLightFlash);
}

Map_t::LightSectorItems_t Map_t::FindLightSectors(MDB_aux_info_tag_type const& aux) const {
  return LightSectorItems_t(aux, const_cast<Map_t*>(this), &Map_t::GetFirstLightSector, &Map_t::GetNextLightSector);
}

MDB_light_flash_type* Map_t::GetFirstLightFlash(MDB_light_flash_sws_type& state, MDB_aux_info_tag_type const& aux) {
  return mpl_map_marine_data::FirstStep<MDB_light_flash_type>(*this, aux, state, MDB_get_1st_light_flash);
}

void Map_t::GetNextLightFlash(MDB_light_flash_type*& item, MDB_light_flash_sws_type& state) {
  mpl_map_marine_data::NextStep(*this, item, state, MDB_get_nxt_light_flash);
}

MDB_light_sctr_type* Map_t::GetFirstLightSector(MDB_light_sctr_sws_type& state, MDB_aux_info_tag_type const& aux) {
  return mpl_map_marine_data::FirstStep<MDB_light_sctr_type>(*this, aux, state, MDB_get_1st_light_sctr);
}

void Map_t::GetNextLightSector(MDB_light_sctr_type*& item, MDB_light_sctr_sws_type& state) {
  mpl_map_marine_data::NextStep(*this, item, state, MDB_get_nxt_light_sctr);
}

}  // namespace mpl

namespace mpl {

bool Map_t::GetPhotoData(uint32_t photoIndex, std::vector<uint8_t>& data) const {
  data.clear();
  try {
    MDB_work_area_tag_type& wa = WorkArea();
    MDB_photo_info_type information;
    if (MDB_get_photo_info(&wa, photoIndex, &information) != 0) return false;
    if (information.data_len <= 0) return false;
    data.resize(static_cast<std::size_t>(information.data_len));
    if (mdb_fread(wa.lbl_file, information.data_off, data.data(), static_cast<uint32_t>(data.size()), nullptr) != 0) {
      data.clear();
      return false;
    }
    return true;
  } catch (...) {
    data.clear();
    return false;
  }
}

bool Map_t::HasLocalClearance(Point_t const& point) const {
  return point.record.lcl_flds.clear_pos != mpl_map_marine_data::kAbsent;
}

bool Map_t::HasLocalClearance(Line_t const& line) const {
  return line.record.ual.lcl_flds.clear_pos != mpl_map_marine_data::kAbsent;
}

bool Map_t::HasLocalClearance(Area_t const& area) const {
  return area.record.lcl_flds.clear_pos != mpl_map_marine_data::kAbsent;
}

bool Map_t::GetLocalPointClearance(Point_t const& point, MDB_lcl_clear_info_tag_type& clearance) const {
  RequireOpen(__LINE__);
  return mpl_map_marine_data::ReadClearance(*this, point.record.lcl_flds, clearance);
}

bool Map_t::GetLocalLineClearance(Line_t const& line, MDB_lcl_clear_info_tag_type& clearance) const {
  RequireOpen(__LINE__);
  return mpl_map_marine_data::ReadClearance(*this, line.record.ual.lcl_flds, clearance);
}

bool Map_t::GetLocalAreaClearance(Area_t const& area, MDB_lcl_clear_info_tag_type& clearance) const {
  RequireOpen(__LINE__);
  return mpl_map_marine_data::ReadClearance(*this, area.record.lcl_flds, clearance);
}

bool Map_t::HasLocalNavaid(Point_t const& point) const {
  using namespace mpl_map_marine_data;
  MDB_lcl_field_type const& fields = point.record.lcl_flds;
  return fields.mode == kLocalPoint && fields.style_pos != kAbsent;
}

bool Map_t::GetLocalPointSymbol(Point_t const& point, unsigned int& symbol) const {
  using namespace mpl_map_marine_data;
  MDB_lcl_field_type const& fields = point.record.lcl_flds;
  // A point's symbol lies in the slot that areas and lines use for heights and depths.
  if (fields.mode != kLocalPoint || fields.hgtdepth_pos == kAbsent) return false;
  uint32_t value = 0;
  if (MDB_get_lcl_pnt_symbol(&WorkArea(), fields.hgtdepth_pos, &value) != 0) return false;
  symbol = value;
  return true;
}

bool Map_t::GetLocalAreaFillStyle(Area_t const& area, unsigned char& style) const {
  using namespace mpl_map_marine_data;
  MDB_lcl_field_type const& fields = area.record.lcl_flds;
  if (fields.mode != kLocalArea || fields.style_pos == kAbsent) return false;
  uint8_t high = 0, low = 0, middle = 0;
  if (MDB_get_lcl_fill_style(&WorkArea(), fields.style_pos, &high, &low, &middle) != 0) return false;
  style = high;
  return true;
}

bool Map_t::LineStyleOverride(Line_t& line) const {
  using namespace mpl_map_marine_data;
  RequireOpen(__LINE__);
  uint32_t const position = line.record.ual.lcl_flds.style_pos;
  if (position == kAbsent) ::base::except::Assert_t(kSource, static_cast<uint16_t>(__LINE__));
  uint8_t first = 0, second = 0;
  if (MDB_get_lcl_color_style(&WorkArea(), position, &first, &second) != 0) return false;
  // The override goes into the auxiliary record's unit byte and the byte after it; a failed
  // read leaves the record as it was.
  line.aux.data.raw[0] = first;
  line.aux.data.raw[1] = second;
  return true;
}

}  // namespace mpl
