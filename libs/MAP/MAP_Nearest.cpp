#include "MAP_Nearest.h"

#include <algorithm>
#include <cmath>

#include "BASE_Exception.h"
#include "GEO_Box.h"
#include "GLO_WString.h"
#include "MAP_FilterTypes.h"
#include "MAP_MapLines.h"
#include "MAP_MapPoints.h"
#include "MDB_NearestPoints.h"
#include "MDB_MapIds.h"
#include "MEASUREMENT_UnitConverter.h"
#include "MEASUREMENT_Units.h"
#include "MPL_CustomDrawTypes.h"
#include "MPL_Exception.h"
#include "MPL_Filter.h"
#include "MPL_SearchCriteria.h"
#include "MTH_FixedPoint.h"
#include "WIN_ResourceString.h"

namespace map_nearest {

constexpr uint32_t kNone = 0xFFFFFFFFu;
constexpr uint16_t kRead = 257;  // every vertex, as the map layer reads lines
constexpr uint16_t kLinesPerMap = 25;
constexpr unsigned kLineLabelFlags = 0x1886C;
constexpr unsigned kAreaLabelFlags = 0x10808;
constexpr uint8_t kLineIdKind = 13;
constexpr uint8_t kAreaIdKind = 3;

MDB_tmap_id_type NoId() {
  MDB_tmap_id_type id;
  id.bytes.fill(0xFF);
  return id;
}

MDB_tmap_id_type GlobalId(uint8_t kind, uint32_t mapId, scposn_type const& position, uint32_t feature) {
  MDB_bld_tmap_id_input_type input;
  input.map_id = mapId;
  input.val_a = static_cast<uint32_t>(position.lat);
  input.val_b = static_cast<uint32_t>(position.lon);
  input.feat_ref = static_cast<int32_t>(feature);
  MDB_tmap_id_type id;
  MDB_bld_tmap_id(kind, &id, &input);
  return id;
}

// The nearest-line records of the map's current search (at most count, ended by a line
// id of 0xFFFFFFFF), the first line in line; false when none was found.
bool GetNrstLines(mpl::Map_t const& map, geo::Position_t const& position, MDB_uline_type& line,
                  MDB_nrst_linfo_type* infos, uint16_t count) {
  scposn_type p;
  p.cvt(position);
  unsigned const status = MDB_get_nrst_lines(&map.WorkArea(), &p, &line, kRead, infos, count, nullptr);
  mpl::MdbAssert(static_cast<int>(status), __FILE__, __LINE__, mpl::MdbSuccessOrEnd, map.Id());
  return status == MDB_OK;
}

constexpr uint32_t kFirstRing = 46;

// The global id kind of a point by its type.
uint8_t PointIdKind(uint16_t type) {
  if ((type >= 0x01 && type <= 0x0D) || type == 0x114) return 5;
  if (type >= 0x20 && type <= 0x27) return 8;
  if (type == 0x12 || (type >= 0x29 && type <= 0x32) || (type >= 0x10B && type <= 0x111)) return 20;
  if (type == 0x1D) return 32;
  return 18;
}

// A point's global id: the map and the feature index, no position.
MDB_tmap_id_type PointId(uint32_t mapId, uint16_t type, uint32_t feature) {
  MDB_bld_tmap_id_input_type input;
  input.map_id = mapId;
  input.feat_ref = static_cast<int32_t>(feature);
  MDB_tmap_id_type id;
  MDB_bld_tmap_id(PointIdKind(type), &id, &input);
  return id;
}

// The value text of a height or depth in the user's elevation unit; none when no unit is
// chosen or the converter refuses the value. The unit settings choose no depth unit of
// their own, so depths are not shown as values.
glo::Optional_t<std::wstring> HeightText(glo::Optional_t<double> const& value, unsigned decimals) {
  measurement::UnitConverter_t const* const converter = measurement::Units().ElevationConverter();
  if (!value.IsKnown() || converter == nullptr) return {};
  try {
    return glo::Optional_t<std::wstring>(converter->AsString(value.Value(), true, decimals));
  } catch (base::except::InvalidUserInput_t const&) {
    return {};
  }
}

std::wstring const& ElevationContourFallback() {
  static std::wstring const text = win::ResourceString(L"mpl", L"IDS_MPL_208", __FILE__, __LINE__);
  return text;
}

bool IsDepthContour(uint32_t c) { return c == 24 || c == 25 || c == 26 || c == 39; }
bool IsElevationContour(uint32_t c) { return c == 21 || c == 22 || c == 23; }

// Contour lines are named by their value (heights in the user's elevation unit, no
// decimals), else by their class's text.
void NameContour(uint32_t lineClass, glo::Optional_t<double> const& height, std::wstring& name) {
  if (IsDepthContour(lineClass)) {
    if (name.empty()) name = win::ResourceString(L"mpl", L"IDS_MPL_211", __FILE__, __LINE__);
  } else if (IsElevationContour(lineClass)) {
    measurement::UnitConverter_t const* const converter = measurement::Units().ElevationConverter();
    if (height.IsKnown() && converter != nullptr) {
      name = win::ResourceString(L"map", L"IDS_MAP_34", __FILE__, __LINE__, converter->AsString(height.Value(), true, 0));
    }
    if (name.empty()) name = ElevationContourFallback();
  }
}

// The built-in drawing order of areas for nearest queries, first layer first.
std::vector<mpl::Filter_t> const& AreaZOrderFilters() {
  static std::vector<mpl::Filter_t> const filters = [] {
    using mpl::FilterElement_t;
    using mpl::Filter_t;
    auto all = [](uint16_t type) {
      FilterElement_t e(type, 0);
      e.All();
      return e;
    };
    Filter_t const first({FilterElement_t(0x81, 0x05)}, Filter_t::Inclusive);
    Filter_t const second({all(0x4D), all(0x4E), all(0x4F), all(0x51), all(0x52), all(0x53),
                           FilterElement_t(0x8C, {0x00, 0x01, 0x02, 0x04, 0x05, 0x06, 0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D}),
                           all(0x84), all(0x85), FilterElement_t(0x87, {0x01, 0x02, 0x03, 0x04}),
                           FilterElement_t(0x86, {0x00, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0B, 0x0C, 0x0D,
                                                  0x0E, 0x0F, 0x10, 0x11})},
                          Filter_t::Inclusive);
    Filter_t const fourth({FilterElement_t(0x89, 0x0F)}, Filter_t::Inclusive);
    Filter_t const twelfth({FilterElement_t(0x93, {0x07, 0x08, 0x09, 0x0A})}, Filter_t::Inclusive);
    return std::vector<Filter_t>{first,
                                 second,
                                 map::MiscAreaFilter(),
                                 fourth,
                                 map::RunwayAreaFilter(),
                                 map::WaterAreaFilter(),
                                 map::ManMadeBuildingFilter(),
                                 map::ManMadeAreaFilter(),
                                 map::WoodsAreaFilter(),
                                 map::ParkAreaFilter(),
                                 map::CityAreaFilter(),
                                 twelfth,
                                 map::LandAreaFilter(),
                                 map::IsoAreaFilter()};
  }();
  return filters;
}

// The layers narrowed to the caller's types: each keeps its elements whose type the
// caller's filter has. Both sides must be inclusive. A layer left with no element is
// dropped: an empty filter would let every type through.
std::vector<mpl::Filter_t> Narrowed(std::vector<mpl::Filter_t> const& layers, mpl::Filter_t const& filter) {
  if (filter.empty()) return layers;
  if (filter.exclusive()) base::except::Assert_t(__FILE__, static_cast<uint16_t>(__LINE__));
  std::vector<mpl::Filter_t> out;
  for (mpl::Filter_t const& layer : layers) {
    if (layer.exclusive()) base::except::Assert_t(__FILE__, static_cast<uint16_t>(__LINE__));
    mpl::Filter_t narrowed(mpl::Filter_t::Inclusive);
    for (mpl::FilterElement_t const& element : layer) {
      if (filter.has(element.Type())) narrowed.insert(element);
    }
    if (!narrowed.empty()) out.push_back(narrowed);
  }
  return out;
}

// The label of the area, upper-cased in the map's locale for the area types 0x93/0x08-0x09.
std::wstring AreaName(mpl::Area_t const& area, mpl::Map_t const& map) {
  std::wstring const label = map.GetLabel(area.record, kAreaLabelFlags);
  bool const upper = area.record.type == 0x93 && (area.record.subtype == 0x08 || area.record.subtype == 0x09);
  return upper && !label.empty() ? glo::toupperstr(label, map.Locale()) : label;
}

}  // namespace map_nearest

namespace map {

Nearest_t::MapInfo_t::MapInfo_t(mpl::Map_t const& map, unsigned int regionId, bool areas, bool lines, bool points)
    : map(map), regionId(regionId), searchAreas(areas), searchLines(lines), searchPoints(points) {}

Nearest_t::FeatureInfo_t::FeatureInfo_t()
    : featureIndex(map_nearest::kNone), regionId(map_nearest::kNone), type(0), subtype(0), tmapId(map_nearest::NoId()) {}

Nearest_t::FeatureInfo_t::FeatureInfo_t(unsigned int featureIndex, glo::Optional_t<mpl::Map_t> const& map,
                                        unsigned int regionId, unsigned short type, unsigned char subtype,
                                        glo::Optional_t<mdb_ual_type_tag> const& feature)
    : featureIndex(featureIndex),
      map(map),
      regionId(regionId),
      type(type),
      subtype(subtype),
      tmapId(map_nearest::NoId()),
      feature(feature) {}

Nearest_t::Nearest_t(geo::Circle_t const& circle, std::vector<MapInfo_t>& maps, unsigned char level)
    : mMaps(maps), mCircle(circle), mLevel(level) {}

std::vector<Nearest_t::NearestPoint_t> Nearest_t::NearestPointList(mpl::Filter_t const& filter, std::wstring const& name,
                                                                   unsigned short maxCount) const {
  using namespace map_nearest;
  std::vector<NearestPoint_t> result;
  uint32_t const radius = mCircle.Radius.Value();
  uint32_t outer = std::min(radius, kFirstRing);
  uint32_t inner = 0;
  bool filledBefore = false;
  for (;;) {
    for (MapInfo_t const& info : mMaps) {
      if (!info.searchPoints) continue;
      mpl::Map_t map = info.map;
      mpl::SearchCriteria_t const keep(map);  // puts the map's search settings back
      map.Resolution(mLevel);
      map.SearchCircle(geo::Circle_t(mCircle.Center, geo::Semidiff_t(outer)));
      if (inner != 0) {
        map.ExclusionarySearchCircle(glo::Optional_t<geo::Circle_t>(geo::Circle_t(mCircle.Center, geo::Semidiff_t(inner))));
      }
      map.ValidPointTypes(filter);
      std::vector<MDB_nrst_pinfo_type> slots(maxCount);
      MDB_upnt_type first;
      if (!map.GetNrstPoints(mCircle.Center, first, slots, name)) continue;
      for (std::size_t i = 0; i < slots.size(); ++i) {
        MDB_nrst_pinfo_type const& slot = slots[i];
        if (slot.point_id == 0 || slot.distance > radius) break;
        NearestPoint_t found;
        found.point = map.Point(i == 0 ? first.lctn : slot.point_id);
        found.distance = slot.distance;
        MDB_upnt_type const& r = found.point.record;
        found.info = FeatureInfo_t(r.lctn, glo::Optional_t<mpl::Map_t>(map), info.regionId, r.type, r.subtype,
                                   glo::Optional_t<mdb_ual_type_tag>());
        found.info.tmapId = PointId(map.Id(), r.type, r.lctn);
        // The class sets the label flags and a prefix.
        uint32_t const pointClass = MapPoints().Lookup(r.type, r.subtype);
        unsigned flags = 0x1080A;
        std::wstring prefix;
        if (pointClass == 22) {
          prefix = win::ResourceString(L"map", L"IDS_MAP_35", __FILE__, __LINE__) + L" ";
          flags = 0x1000A;
        } else if (pointClass == 17 || pointClass == 18 || pointClass == 34) {
          flags = 0x1000A;
        } else if (pointClass == 36) {
          flags = r.subtype == 0x01 ? 0x1001A : 0x1080A;
        } else if (pointClass == 38) {
          prefix = win::ResourceString(L"map", L"IDS_MAP_FED_MIN_BLK", __FILE__, __LINE__) + L" - ";
        }
        found.name = prefix + map.GetLabel(r, flags);
        found.height = map.GetPointHeight(found.point, found.name);
        found.depth = map.GetPointDepth(found.point, found.name);
        if (pointClass == 28) {
          glo::Optional_t<std::wstring> const text = HeightText(found.depth, 1);
          found.name = text.IsKnown() ? text.Value() : win::ResourceString(L"map", L"IDS_MAP_300", __FILE__, __LINE__);
        } else if (pointClass == 29) {
          glo::Optional_t<std::wstring> const text = HeightText(found.height, 0);
          found.name = text.IsKnown() ? text.Value() : win::ResourceString(L"map", L"IDS_MAP_299", __FILE__, __LINE__);
        } else if (pointClass == 32) {
          glo::Optional_t<std::wstring> const text =
              found.height.IsKnown() ? HeightText(found.height, 1) : HeightText(found.depth, 1);
          if (text.IsKnown()) found.name += L" - " + text.Value();
        }
        result.push_back(std::move(found));
      }
    }
    if (outer >= radius) break;
    if (result.size() >= maxCount) {
      if (filledBefore) break;
      filledBefore = true;
    }
    if (static_cast<int32_t>(outer) < 0) base::except::Assert_t(__FILE__, static_cast<uint16_t>(__LINE__));
    inner = outer;
    outer = std::min(2 * outer, radius);
  }
  return result;
}

Nearest_t::NearestPoint_t Nearest_t::NearestPoint(mpl::Filter_t const& filter, std::wstring const& name) const {
  std::vector<NearestPoint_t> const points = NearestPointList(filter, name, 25);
  NearestPoint_t const* best = nullptr;
  for (NearestPoint_t const& point : points) {
    if (best == nullptr || point.distance < best->distance) best = &point;
  }
  return best != nullptr ? *best : NearestPoint_t();
}

std::vector<Nearest_t::NearestLine_t> Nearest_t::NearestLineList(bool addresses, mpl::Filter_t const& filter) const {
  using namespace map_nearest;
  // Address results need the address sides of a line at its nearest point, which the map
  // engine does not read yet: every line is named by its label.
  (void)addresses;
  std::vector<NearestLine_t> result;
  uint32_t const radius = mCircle.Radius.Value();
  for (MapInfo_t const& info : mMaps) {
    if (!info.searchLines) continue;
    mpl::Map_t map = info.map;
    mpl::SearchCriteria_t const keep(map);  // puts the map's search settings back
    map.Resolution(mLevel);
    map.SearchCircle(mCircle);
    map.ValidLineTypes(filter);
    MDB_uline_type first;
    MDB_nrst_linfo_type records[kLinesPerMap];
    if (!GetNrstLines(map, mCircle.Center, first, records, kLinesPerMap)) continue;
    for (MDB_nrst_linfo_type const& record : records) {
      if (record.line_id == kNone) break;
      if (record.metric > radius) continue;
      NearestLine_t line;
      line.line = map.Line(record.line_id);
      line.lineInfo = record;
      line.mapId = map.Id();
      MDB_uline_type const& r = line.line.record;
      line.info = FeatureInfo_t(r.ual.lctn, glo::Optional_t<mpl::Map_t>(map), info.regionId, r.ual.type, r.ual.subtype,
                                glo::Optional_t<mdb_ual_type_tag>());
      line.distance = record.metric;
      line.position = record.posn;
      line.info.tmapId = GlobalId(kLineIdKind, map.Id(), record.posn, r.ual.lctn);
      line.name = map.GetLabelAndId(r, kLineLabelFlags).first;
      line.height = map.GetLineHeight(line.line, line.name);
      line.depth = map.GetLineDepth(line.line, line.name);
      NameContour(MapLines().Lookup(r.ual.type, r.ual.subtype), line.height, line.name);
      bool named = false;
      for (NearestLine_t const& kept : result) named = named || kept.name == line.name;
      if (!named) result.push_back(std::move(line));
    }
  }
  return result;
}

Nearest_t::NearestLine_t Nearest_t::NearestLine(bool addresses) const {
  std::vector<NearestLine_t> const lines = NearestLineList(addresses, AllLineFilter());
  NearestLine_t const* best = nullptr;
  for (NearestLine_t const& line : lines) {
    if (best == nullptr || line.distance < best->distance) best = &line;
  }
  return best != nullptr ? *best : NearestLine_t();
}

std::vector<Nearest_t::NearestArea_t> Nearest_t::NearestAreaList(mpl::Filter_t const& filter) const {
  using namespace map_nearest;
  std::vector<NearestArea_t> result;
  if (mMaps.empty()) return result;
  // The drawing order of the first map's product: its type file's, else the built-in one.
  std::vector<mpl::Filter_t> order;
  mpl::CustomDrawTypes_t const& custom = mpl::CustomDrawTypes(mMaps.front().map.ProductId());
  if (custom.HasTypeFile() && custom.HasAreaZOrder()) {
    custom.GetAreaNearestZOrder(order);
  } else {
    order = AreaZOrderFilters();
  }
  std::vector<mpl::Filter_t> const layers = Narrowed(order, filter);
  scposn_type centre;
  centre.cvt(mCircle.Center);
  for (MapInfo_t const& info : mMaps) {
    if (!info.searchAreas) continue;
    mpl::Map_t map = info.map;
    mpl::SearchCriteria_t const keep(map);  // puts the map's search settings back
    map.Resolution(mLevel);
    map.SearchCircle(mCircle);
    for (mpl::Filter_t const& layer : layers) {
      map.ValidAreaTypes(layer);
      mpl::NrstCriteria_t criteria;
      static_cast<mpl::Criteria_t&>(criteria) = map.AreaCriteria();
      criteria.position = mCircle.Center;
      for (mpl::Area_t const& area : map.FindNrstAreas(criteria)) {
        NearestArea_t found;
        found.area = area;
        found.name = AreaName(area, map);
        mdb_ual_type_tag const& r = area.record;
        found.info = FeatureInfo_t(r.lctn, glo::Optional_t<mpl::Map_t>(map), info.regionId, r.type, r.subtype,
                                   glo::Optional_t<mdb_ual_type_tag>(r));
        found.info.tmapId = GlobalId(kAreaIdKind, map.Id(), centre, r.lctn);
        found.depth = map.GetAreaDepth(area);
        found.height = map.GetAreaHeight(area);
        result.push_back(std::move(found));
      }
    }
  }
  return result;
}

int32_t LineBearing(geo::Position_t const& from, geo::Position_t const& to) {
  scposn_type a, b;
  a.cvt(from);
  b.cvt(to);
  auto const sum = static_cast<int32_t>(static_cast<uint32_t>(b.lat) + static_cast<uint32_t>(a.lat));
  int64_t const c = MTH_fixd_cos_s32(sum >> 1);
  auto const dlon = static_cast<int32_t>(static_cast<uint32_t>(b.lon) - static_cast<uint32_t>(a.lon));
  auto const y = static_cast<int32_t>(-((int64_t{dlon} * c) >> 31));
  auto const x = static_cast<int32_t>(static_cast<uint32_t>(b.lat) - static_cast<uint32_t>(a.lat));
  return static_cast<int32_t>(static_cast<uint32_t>(MTH_atan4_l(y, x)) - (1u << 30));
}

double CalculateXRoadDelta(double heading, geo::Position_t const& from, geo::Position_t const& to) {
  constexpr double kPi = 3.14159265358979;
  double b = LineBearing(from, to) * 1.4629180792671582e-9;
  double h = heading;
  if (b < 0) b += 6.28318530717958;
  if (h < 0) h += 6.28318530717958;
  double const m = std::fabs(b - h);
  double const folded = m > kPi ? m - kPi : m;
  double const v = std::fabs(1.570796326794895 - folded);
  return (b > h) == (m > kPi) ? v - 0.261799 : v;
}

}  // namespace map
