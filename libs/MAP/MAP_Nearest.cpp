/*
 * Finds the points, lines, areas and road crossings nearest a position in a set of maps and gives
 * each a name and a global id. A query walks the maps, skips those not marked for its kind, sets
 * level, circle and type filter on a map and lets the engine search; a guard object then puts the
 * map's settings back. Areas clipped at tile edges get a second pass that joins them with their
 * neighbours. A line result can be handed on to the crossing query that picks a road by heading.
 */
#include "MAP_Nearest.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "BASE_Exception.h"
#include "GEO_Box.h"
#include "GLO_WString.h"
#include "MAP_FilterTypes.h"
#include "MAP_GeoRegion.h"
#include "MAP_MapLines.h"
#include "MAP_MapPoints.h"
#include "MDB_ChartMeta.h"
#include "MDB_Fields.h"
#include "MDB_LineCrossings.h"
#include "MDB_MarineData.h"
#include "MDB_NearestPoints.h"
#include "MDB_MapIds.h"
#include "MEASUREMENT_UnitConverter.h"
#include "MEASUREMENT_Units.h"
#include "MPL_CustomDrawTypes.h"
#include "MPL_MapCaching.h"
#include "MPL_MapFactory.h"
#include "MPL_MapReference.h"
#include "MPL_MapsDataFactory.h"
#include "MPL_SpatialIndex.h"
#include "MPL_Exception.h"
#include "MPL_Filter.h"
#include "MPL_HostPort.h"
#include "MPL_SearchCriteria.h"
#include "MTH_FixedPoint.h"
#include "TDB_ProductDir.h"
#include "WIN_ResourceString.h"

namespace map_nearest {

// The engine's mark for "none" in line ids, link offsets and street labels; the same value stands
// for an unset feature or region number in a result.
constexpr uint32_t kNone = 0xFFFFFFFFu;
constexpr uint16_t kRead = 257;  // every vertex, as the map layer reads lines
// Sizes the record array in NearestLineList and is also the count given to the engine, so the two
// cannot drift apart.
constexpr uint16_t kLinesPerMap = 25;
constexpr unsigned kLineLabelFlags = 0x1886C;
constexpr unsigned kAreaLabelFlags = 0x10808;
constexpr uint8_t kLineIdKind = 13;
constexpr uint8_t kAreaIdKind = 3;
constexpr uint8_t kAddressIdKind = 1;
constexpr uint8_t kCrossingIdKind = 15;

// An id with all bytes 0xFF means that no global id was built. Feature infos start with it, and
// the query that creates one replaces it.
MDB_tmap_id_type NoId() {
  MDB_tmap_id_type id;
  id.bytes.fill(0xFF);
  return id;
}

// The position is part of the id's input. Lines pass the engine's nearest position on the line and
// areas pass the search centre, so the input changes with the place of the search. The casts keep
// the bits of negative coordinates.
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

// The global id of an address result: the map, the engine's nearest position and the road
// link, then the chosen side's slot, whether it has a number format, the side, the address
// segment and the offset along it.
MDB_tmap_id_type AddressId(uint32_t mapId, MDB_nrst_linfo_type const& record, MDB_nrst_adrs_type const& address,
                           uint8_t side) {
  MDB_bld_tmap_id_input_type input;
  input.map_id = mapId;
  input.val_a = static_cast<uint32_t>(record.posn.lat);
  input.val_b = static_cast<uint32_t>(record.posn.lon);
  input.feat_ref = static_cast<int32_t>(record.lnk_ofs);
  MDB_nrst_adr_side_type const& chosen = address.side[side];
  input.x[0] = chosen.slot;
  input.x[1] = 0;
  input.x[2] = chosen.fmt != 0 ? 1 : 0;
  input.x[3] = side;
  mdb_tmap_id_set_x45(input, static_cast<int16_t>(address.seg));
  // The offset goes into f0-f3, where the address kind reads its 32-bit field: x0-x3 hold
  // the slot, format and side bytes above and stay as set.
  for (int i = 0; i < 4; ++i) input.f[i] = static_cast<uint8_t>(address.ofs >> (8 * i));
  MDB_tmap_id_type id;
  MDB_bld_tmap_id(kAddressIdKind, &id, &input);
  return id;
}

// The nearest-line records of the map's current search (at most count, ended by a line
// id of 0xFFFFFFFF), the first line in line; false when none was found.
bool GetNrstLines(mpl::Map_t const& map, geo::Position_t const& position, MDB_uline_type& line,
                  MDB_nrst_linfo_type* infos, uint16_t count) {
  scposn_type p;
  p.cvt(position);
  unsigned const status = MDB_get_nrst_lines(&map.WorkArea(), &p, &line, kRead, infos, count, nullptr);
  // Running out of lines is an accepted status here and becomes the false return below; other
  // failures are raised by the assertion with the map's id.
  mpl::MdbAssert(static_cast<int>(status), __FILE__, __LINE__, mpl::MdbSuccessOrEnd, map.Id());
  return status == MDB_OK;
}

// Radius of the first ring of the point search, in the units of the circle's radius. Later rings
// double it until the full radius is reached.
constexpr uint32_t kFirstRing = 46;

// The global id kind of a point by its type.
uint8_t PointIdKind(uint16_t type) {
  // The ranges do not overlap, so the order of the tests does not matter. Types in the gaps fall
  // through to 18: 0x0D gives 5, 0x0E gives 18, 0x12 gives 20 and 0x28 gives 18.
  if ((type >= 0x01 && type <= 0x0D) || type == 0x114) return 5;
  if (type >= 0x20 && type <= 0x27) return 8;
  if (type == 0x12 || (type >= 0x29 && type <= 0x32) || (type >= 0x10B && type <= 0x111)) return 20;
  if (type == 0x1D) return 32;
  return 18;
}

// A point's global id: the map and the feature index, no position.
MDB_tmap_id_type PointId(uint32_t mapId, uint16_t type, uint32_t feature) {
  // With no position in the input, the same point gets the same input wherever the search was
  // centred, unlike lines and areas.
  MDB_bld_tmap_id_input_type input;
  input.map_id = mapId;
  input.feat_ref = static_cast<int32_t>(feature);
  MDB_tmap_id_type id;
  MDB_bld_tmap_id(PointIdKind(type), &id, &input);
  return id;
}

// The value text of a height or depth in the user's unit; none when no unit is chosen or
// the converter refuses the value.
glo::Optional_t<std::wstring> ValueText(measurement::UnitConverter_t const* converter,
                                        glo::Optional_t<double> const& value, unsigned decimals) {
  // The converter is null when no unit is chosen, so it is tested before use. Callers treat the
  // empty answer as a sign to use their own fallback text.
  if (!value.IsKnown() || converter == nullptr) return {};
  try {
    return glo::Optional_t<std::wstring>(converter->AsString(value.Value(), true, decimals));
  } catch (base::except::InvalidUserInput_t const&) {
    return {};
  }
}

glo::Optional_t<std::wstring> HeightText(glo::Optional_t<double> const& value, unsigned decimals) {
  return ValueText(measurement::Units().ElevationConverter(), value, decimals);
}

glo::Optional_t<std::wstring> DepthText(glo::Optional_t<double> const& value, unsigned decimals) {
  return ValueText(measurement::Units().DepthConverter(), value, decimals);
}

std::wstring const& ElevationContourFallback() {
  static std::wstring const text = win::ResourceString(L"mpl", L"IDS_MPL_208", __FILE__, __LINE__);
  return text;
}

// These are class numbers from the MapLines lookup, not feature types: 24, 25, 26 and 39 are depth
// contours, 21 to 23 elevation contours.
bool IsDepthContour(uint32_t c) { return c == 24 || c == 25 || c == 26 || c == 39; }
bool IsElevationContour(uint32_t c) { return c == 21 || c == 22 || c == 23; }

// Contour lines are named by their value (depths with one decimal, heights with none, in
// the user's units), else by their class's text.
void NameContour(uint32_t lineClass, glo::Optional_t<double> const& height, glo::Optional_t<double> const& depth,
                 std::wstring& name) {
  if (IsDepthContour(lineClass)) {
    glo::Optional_t<std::wstring> const text = DepthText(depth, 1);
    // A known value replaces whatever label the line had. Without one the label stays, and the
    // class's text on the next line is used only if the label is empty too.
    if (text.IsKnown()) name = win::ResourceString(L"map", L"IDS_MAP_33", __FILE__, __LINE__, text.Value());
    if (name.empty()) name = win::ResourceString(L"mpl", L"IDS_MPL_211", __FILE__, __LINE__);
  } else if (IsElevationContour(lineClass)) {
    measurement::UnitConverter_t const* const converter = measurement::Units().ElevationConverter();
    if (height.IsKnown() && converter != nullptr) {
      name = win::ResourceString(L"map", L"IDS_MAP_34", __FILE__, __LINE__, converter->AsString(height.Value(), true, 0));
    }
    // Reached with an empty name only when the line had no label and no height could be shown, so
    // a contour is not left nameless.
    if (name.empty()) name = ElevationContourFallback();
  }
}

// The built-in drawing order of areas for nearest queries, first layer first.
std::vector<mpl::Filter_t> const& AreaZOrderFilters() {
  // Fourteen layers, built on the first call. NearestAreaList searches them one after another, so
  // this order is also the order of the areas in its answer for each map.
  static std::vector<mpl::Filter_t> const filters = [] {
    using mpl::FilterElement_t;
    using mpl::Filter_t;
    // Builds an element for a type with one subtype, then widens it to all subtypes of that type.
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
  // An empty filter from the caller means no restriction, so the layers pass through unchanged.
  if (filter.empty()) return layers;
  // The elements of an exclusive filter are the types it rejects, so matching elements against
  // elements would give the opposite of what the caller asked. Both kinds of input are therefore
  // asserted.
  if (filter.exclusive()) base::except::Assert_t(__FILE__, static_cast<uint16_t>(__LINE__));
  std::vector<mpl::Filter_t> out;
  for (mpl::Filter_t const& layer : layers) {
    if (layer.exclusive()) base::except::Assert_t(__FILE__, static_cast<uint16_t>(__LINE__));
    mpl::Filter_t narrowed(mpl::Filter_t::Inclusive);
    for (mpl::FilterElement_t const& element : layer) {
      // Only the type is compared; the subtypes kept are those of the layer. With a caller filter
      // that holds type 0x89, the fourth built-in layer stays as 0x89 with subtype 0x0F.
      if (filter.has(element.Type())) narrowed.insert(element);
    }
    if (!narrowed.empty()) out.push_back(narrowed);
  }
  return out;
}

// The auxiliary kinds that name an area without a label.
constexpr uint8_t kAuxDepth = 2;
// The three depth kinds read the same depth record and differ in the text made from it: kind 3
// shows the value alone, kind 13 a lower and an upper value with a dash between, and kind 2 sets
// the value into a resource string.
constexpr uint8_t kAuxDepthValue = 3;
constexpr uint8_t kAuxChart = 11;
constexpr uint8_t kAuxDepthRange = 13;

// Converts the map's unit to metres first, since DepthText starts from metres and goes to the
// user's unit. The text is empty when no depth unit is chosen.
std::wstring AuxDepthText(double value, uint8_t unit) {
  glo::Optional_t<std::wstring> const text = DepthText(glo::Optional_t<double>(mpl::MdbUnitsToMeters(value, unit)), 1);
  return text.IsKnown() ? text.Value() : std::wstring();
}

// The name of an area: a chart's name for a chart-metadata area; else its label,
// upper-cased in the map's locale for the area types 0x93/0x08-0x09; a depth area without a
// label is named by its depths.
std::wstring AreaName(mpl::Area_t const& area, mpl::Map_t const& map) {
  MDB_aux_info_tag_type const& aux = area.aux;
  // Tested before the label, so a chart-metadata area is named by its chart even if it has a label
  // of its own.
  if (aux.aux_class == kAuxChart) {
    if (!map.IsOpen()) base::except::Assert_t(__FILE__, static_cast<uint16_t>(__LINE__));
    MDB_chart_meta_tag_type meta;
    meta.cm_index = aux.data.value.aux_value;
    // Only full success passes here, unlike the nearest-line read, because the label taken from
    // the record below is meaningful only if the record was filled.
    mpl::MdbAssert(static_cast<int>(MDB_get_chart_metadata(&map.WorkArea(), &meta)), __FILE__, __LINE__,
                   mpl::MdbSuccessOnly, map.Id());
    return win::ResourceString(L"map", L"IDS_MAP_31", __FILE__, __LINE__, map.GetLabel(meta.cm_name_lbl, 0x800));
  }
  std::wstring const label = map.GetLabel(area.record, kAreaLabelFlags);
  if (!label.empty()) {
    // The result of this rule is also what FindSiblingAreaRegion compares, so both halves of a
    // clipped area must get their names through this function.
    bool const upper = area.record.type == 0x93 && (area.record.subtype == 0x08 || area.record.subtype == 0x09);
    return upper ? glo::toupperstr(label, map.Locale()) : label;
  }
  mdb_aux_depth_type const& depth = aux.data.depth;
  switch (aux.aux_class) {
    case kAuxDepthRange:
      return AuxDepthText(static_cast<double>(static_cast<uint32_t>(depth.dh_value)), depth.dh_unit) + L" - " +
             AuxDepthText(static_cast<double>(depth.dh_max), depth.dh_unit);
    case kAuxDepthValue: return AuxDepthText(static_cast<double>(depth.dh_value), depth.dh_unit);
    case kAuxDepth:
      return win::ResourceString(L"map", L"IDS_MAP_32", __FILE__, __LINE__,
                                 AuxDepthText(static_cast<double>(depth.dh_value), depth.dh_unit));
    default: return std::wstring();
  }
}

// Room for the roads through one crossing, and the crossing query's options: that room
// with the query's mode bit.
constexpr uint16_t kCrossingLines = 5;
// Works out as 0x8005: the mode bit with the room of five roads in the low bits. The room must
// match the length of the array handed over.
constexpr unsigned short kCrossingOptions = 0x8000 | kCrossingLines;
constexpr unsigned kCrossingLabelFlags = 0x886C;
constexpr unsigned kAheadLabelFlags = 0x86C;

// A road has no neighbour point on one side when that point's latitude is the engine's "no
// position" value; the longitude is not looked at.
bool Absent(scposn_type const& p) { return p.lat == kMdbNoPosnLat; }

std::wstring const& AndText() {
  static std::wstring const text = win::ResourceString(L"map", L"IDS_MAP_40", __FILE__, __LINE__);
  return text;
}

// The road crossing nearest the position within the circle at the level, its roads in the
// caller's room; the map's search settings are put back. False when there is none.
bool RoadCrossing(mpl::Map_t map, uint8_t level, geo::Circle_t const& circle, geo::Position_t const& position,
                  MDB_nrst_xline_type (&roads)[kCrossingLines], MDB_nrst_xinfo_type& crossing) {
  // Must be made before the settings below are changed, since it remembers the ones in force and
  // restores them when the function returns.
  mpl::SearchCriteria_t const keep(map);
  map.Resolution(level);
  map.SearchCircle(circle);
  map.ValidLineTypes(map::RoadFilter());
  MDB_uline_type lineA, lineB;
  // The record only points at the caller's array, so that array must live as long as the record is
  // read. Both callers declare the two side by side.
  crossing.lines = roads;
  return map.GetNrstXLines(position, lineA, lineB, crossing, kCrossingOptions);
}

// The intersection of the engine's crossing record: the first road gives the feature info
// and whether it starts or ends there; every road its distinct name.
map::Nearest_t::NearestIntersection_t BuildNearestIntersection(mpl::Map_t const& map, uint32_t regionId,
                                                               MDB_nrst_xinfo_type const& crossing) {
  map::Nearest_t::NearestIntersection_t out;
  out.position = static_cast<geo::Position_t>(crossing.posn);
  out.distance = crossing.metric;
  for (uint16_t i = 0; i < crossing.count; ++i) {
    MDB_nrst_xline_type const& road = crossing.lines[i];
    mpl::Line_t const line = map.Line(road.line_id);
    // The first entry stands for the whole crossing. The query with a heading relies on this and
    // moves its chosen road to the front before calling here.
    if (i == 0) {
      out.info = map::Nearest_t::FeatureInfo_t(road.line_id, glo::Optional_t<mpl::Map_t>(map), regionId,
                                               line.record.ual.type, line.record.ual.subtype,
                                               glo::Optional_t<mdb_ual_type_tag>());
      // The id is built from the crossing's position and the first road's line id, so another road
      // in front gives another input for the same crossing.
      MDB_bld_tmap_id_input_type input;
      input.map_id = map.Id();
      input.val_a = static_cast<uint32_t>(crossing.posn.lat);
      input.val_b = static_cast<uint32_t>(crossing.posn.lon);
      input.feat_ref = static_cast<int32_t>(road.line_id);
      input.wa = &map.WorkArea();
      MDB_bld_tmap_id(kCrossingIdKind, &out.info.tmapId, &input);
      // No previous point means the road begins at the crossing, no next point that it ends there.
      // When both exist the road runs through and the flag is left unset.
      if (Absent(road.prev)) {
        out.firstRoadStarts = glo::Optional_t<bool>(true);
      } else if (Absent(road.next)) {
        out.firstRoadStarts = glo::Optional_t<bool>(false);
      }
    }
    std::wstring const name = map.GetLabelAndId(line.record, kCrossingLabelFlags).first;
    // Two pieces of one road often meet at a crossing, so a name is taken once, in the order first
    // seen: roads A, B, A give the names A, B.
    if (std::find(out.names.begin(), out.names.end(), name) == out.names.end()) out.names.push_back(name);
  }
  // The roads' names joined by the "and" text, a blank on each side of it.
  for (std::size_t i = 0; i < out.names.size(); ++i) {
    if (i != 0) out.name += L" " + AndText() + L" ";
    out.name += out.names[i];
  }
  return out;
}

// Areas of these kinds are clipped at map-tile edges and joined again for a nearest answer.
bool IsClippedKind(uint16_t type, uint8_t subtype) { return type == 0x93 && subtype >= 0x07 && subtype <= 0x0A; }

// Box units are semicircles, 2^31 to a half turn, so 2000 is about 19 metres of latitude and 5000
// about 47. The first is how near an edge an area must come to count as clipped, the second how
// far beyond its box a neighbour is sought.
constexpr int32_t kEdgeStrip = 2000;
constexpr int32_t kNeighbourDepth = 5000;
constexpr unsigned long kJoinMaps = 40;

MDB_bbox_type Box(int32_t north, int32_t east, int32_t south, int32_t west) { return MDB_bbox_type{north, east, south, west}; }

// The outline of the first area of the area's type, subtype and name in the first map
// (whose tile box holds the box's centre) that can be opened; none when there is none.
glo::Optional_t<geo::Region_t> FindSiblingAreaRegion(uint8_t level, MDB_bbox_type const& box,
                                                     mdb_ual_type_tag const& area, std::wstring const& name,
                                                     mpl::MapCaching_t& cache) {
  scposn_type centre;
  // The sum is made in 64 bits because two longitudes can exceed 32: 2,000,000,000 and
  // 1,900,000,000 add up to 3,900,000,000, and the half, 1,950,000,000, fits again.
  centre.lat = static_cast<int32_t>((int64_t{box.north} + box.south) / 2);
  centre.lon = static_cast<int32_t>((int64_t{box.east} + box.west) / 2);
  geo::Position_t const at = static_cast<geo::Position_t>(centre);
  mpl::MapFactory_t const& factory = cache.MapFactory();
  auto const candidates = factory.BoundingBoxes().find(geo::Box_t(at, at));
  if (candidates.get() == nullptr || candidates->empty()) return {};
  mpl::MapReference_t* reference = nullptr;
  // Stops at the first tile that is already cached or can be opened. Only that one map is searched
  // below, even if it turns out to hold no matching area.
  for (auto const& candidate : *candidates) {
    unsigned int const regionId = candidate->first;
    auto const held = cache.find_region(regionId);
    // A tile already in the cache is used as it is, which spares opening it again for each of the
    // up to eight boxes of an area.
    if (held != cache.end()) {
      reference = *held;
      break;
    }
    try {
      // The smart pointer owns the new reference until the cache takes it. If opening the tile
      // throws, nothing has been inserted and the loop goes on with the next candidate.
      glo::AutoPtr<mpl::MapReference_t> made(
          new mpl::MapReference_t(cache, tdb::ProductDir().FindProduct(factory.ProductId()), regionId, level));
      reference = *cache.Insert(made, true);
      break;
    } catch (mpl::Exception_t const&) {
      // Not at hand: the next tile.
    }
  }
  if (reference == nullptr) return {};
  // Borrowed from the cache, which must keep the entry while the search runs; nothing is inserted
  // between here and the return.
  mpl::Map_t& map = reference->Map();
  mpl::Criteria_t criteria;
  criteria.resolution = level;
  criteria.box = static_cast<geo::Box_t>(box);
  criteria.types = mpl::Filter_t(mpl::Filter_t::Inclusive);
  // The search asks for exactly the type and subtype of the clipped area, so only the name is left
  // to compare.
  criteria.types.insert(mpl::FilterElement_t(area.type, area.subtype));
  for (mpl::Area_t const& found : map.FindAreas(criteria)) {
    // AreaName is used on both sides of the comparison, so upper-casing and depth texts are alike.
    // The first match wins and its outline is copied into a region.
    if (AreaName(found, map) == name) return glo::Optional_t<geo::Region_t>(geo::Region_t(found.record.pnts));
  }
  return {};
}

// Joins an area clipped at its tile's edge with its namesakes just beyond the edge.
void JoinClippedArea(map::Nearest_t::NearestArea_t& result, uint8_t level, mpl::MapCaching_t& cache) {
  // A reference into the result: the outline stored at the end changes the caller's area in place.
  mdb_ual_type_tag& record = result.area.record;
  mpl::Map_t const& map = result.info.map.Value();
  MDB_bbox_type const a = record.bbox;
  MDB_bbox_type t;
  // The tile's edges start as the map's own extents. If the region is known and the product has
  // clip areas at this level, the box of the first clip area that meets this area replaces them.
  t.cvt(map.Extents());
  if (result.info.regionId != kNone) {
    mpl::SpatialAreaIndex_t clip;
    mpl::MapsDataFactory().LoadProductClipRegion(map.ProductId(), level, map, result.info.regionId, clip);
    if (!clip.empty()) {
      auto const met = clip.find(static_cast<geo::Box_t>(record.bbox));
      if (met.get() != nullptr && !met->empty()) t = met->front()->second.bbox;
    }
  }
  auto overlaps = [&a](MDB_bbox_type const& strip) {
    return static_cast<geo::Box_t>(a).Overlaps(static_cast<geo::Box_t>(strip));
  };
  // Each strip lies just inside one edge of the tile. With the north edge at 100,000 the strip
  // runs from 98,000 up to it, so an area reaching 99,000 is taken as clipped there and one ending
  // at 97,000 is not.
  bool const north = overlaps(Box(t.north, t.east, t.north - kEdgeStrip, t.west));
  bool const south = overlaps(Box(t.south + kEdgeStrip, t.east, t.south, t.west));
  bool const east = overlaps(Box(t.north, t.east, t.south, t.east - kEdgeStrip));
  bool const west = overlaps(Box(t.north, t.west + kEdgeStrip, t.south, t.west));
  int32_t const d = kNeighbourDepth;
  struct Try_t {
    bool wanted;
    MDB_bbox_type box;
  } const tries[] = {
      {north, Box(a.north + d, a.east, a.north, a.west)},
      {south, Box(a.south, a.east, a.south - d, a.west)},
      {east, Box(a.north, a.east + d, a.south, a.east)},
      {west, Box(a.north, a.west, a.south, a.west - d)},
      {north && east, Box(a.north + d, a.east + d, a.north, a.east)},
      {south && east, Box(a.south, a.east + d, a.south - d, a.east)},
      {south && west, Box(a.south, a.west, a.south - d, a.west - d)},
      {north && west, Box(a.north + d, a.west, a.north, a.west - d)},
  };
  geo::Region_t joined;
  for (Try_t const& attempt : tries) {
    if (!attempt.wanted) continue;
    glo::Optional_t<geo::Region_t> const sibling = FindSiblingAreaRegion(level, attempt.box, record, result.name, cache);
    if (sibling.IsKnown()) joined += sibling.Value();
  }
  // The area's own outline goes in first and the neighbours' are merged into it, so without any
  // neighbour the region is just the original area.
  geo::Region_t whole(record.pnts);
  whole += joined;
  auto const outlines = whole.CreateMdbPolylineList();
  // Takes the first outline of the merged region. If the region gives no outline, the area keeps
  // the one it had.
  if (!outlines->empty()) record.pnts = outlines->front();
}

}  // namespace map_nearest

namespace map {

Nearest_t::MapInfo_t::MapInfo_t(mpl::Map_t const& map, unsigned int regionId, bool areas, bool lines, bool points)
    : map(map), regionId(regionId), searchAreas(areas), searchLines(lines), searchPoints(points) {}

// The state of a result that found nothing: index and region are 0xFFFFFFFF and no map is set.
// NearestPoint and NearestLine return results left in their default state when their list is
// empty.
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

// Searches in growing rings so that near points are found without reading the full circle. The
// count limits one map in one ring, so the list can grow longer than maxCount, and it is ordered
// by ring and map rather than strictly by distance.
std::vector<Nearest_t::NearestPoint_t> Nearest_t::NearestPointList(mpl::Filter_t const& filter, std::wstring const& name,
                                                                   unsigned short maxCount) const {
  using namespace map_nearest;
  std::vector<NearestPoint_t> result;
  uint32_t const radius = mCircle.Radius.Value();
  uint32_t outer = std::min(radius, kFirstRing);
  uint32_t inner = 0;
  bool filledBefore = false;
  // With a radius of 200 the rings end at 46, 92, 184 and 200; with a radius of 30 there is one
  // ring, ending at 30.
  for (;;) {
    for (MapInfo_t const& info : mMaps) {
      if (!info.searchPoints) continue;
      mpl::Map_t map = info.map;
      mpl::SearchCriteria_t const keep(map);  // puts the map's search settings back
      map.Resolution(mLevel);
      map.SearchCircle(geo::Circle_t(mCircle.Center, geo::Semidiff_t(outer)));
      // From the second ring on, the circle already searched is excluded; otherwise its points
      // would be found and added again.
      if (inner != 0) {
        map.ExclusionarySearchCircle(glo::Optional_t<geo::Circle_t>(geo::Circle_t(mCircle.Center, geo::Semidiff_t(inner))));
      }
      map.ValidPointTypes(filter);
      std::vector<MDB_nrst_pinfo_type> slots(maxCount);
      MDB_upnt_type first;
      if (!map.GetNrstPoints(mCircle.Center, first, slots, name)) continue;
      for (std::size_t i = 0; i < slots.size(); ++i) {
        MDB_nrst_pinfo_type const& slot = slots[i];
        // A point id of 0 marks the end of the filled slots. A distance beyond the radius ends the
        // map's list as well.
        if (slot.point_id == 0 || slot.distance > radius) break;
        NearestPoint_t& found = result.emplace_back();
        // The first point's index comes from the record the engine returned, the others' from
        // their slots.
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
        // Height and depth are asked with the label as just built, so these calls must come after
        // the name is set and before the class rules below change it.
        found.height = map.GetPointHeight(found.point, found.name);
        found.depth = map.GetPointDepth(found.point, found.name);
        // Classes 28 and 29 are named by their depth or height alone, replacing the label, with a
        // fixed text if there is no value. Class 32 keeps its label and gets the value added,
        // height before depth.
        if (pointClass == 28) {
          glo::Optional_t<std::wstring> const text = DepthText(found.depth, 1);
          found.name = text.IsKnown() ? text.Value() : win::ResourceString(L"map", L"IDS_MAP_300", __FILE__, __LINE__);
        } else if (pointClass == 29) {
          glo::Optional_t<std::wstring> const text = HeightText(found.height, 0);
          found.name = text.IsKnown() ? text.Value() : win::ResourceString(L"map", L"IDS_MAP_299", __FILE__, __LINE__);
        } else if (pointClass == 32) {
          glo::Optional_t<std::wstring> const text =
              found.height.IsKnown() ? HeightText(found.height, 1) : DepthText(found.depth, 1);
          if (text.IsKnown()) found.name += L" - " + text.Value();
        }
      }
    }
    if (outer >= radius) break;
    // A full list does not stop the search at once: one more ring is searched, and the loop ends
    // after it. If the ring to 46 fills the list, the ring to 92 is still read and the one to 184
    // is not.
    if (result.size() >= maxCount) {
      if (filledBefore) break;
      filledBefore = true;
    }
    // Keeps the doubling below within 32 bits: once the top bit is set, twice the value would wrap
    // round to a smaller ring.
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
    // The list is not sorted by distance, so every entry is compared. The strict test keeps the
    // earlier of two equally near points.
    if (best == nullptr || point.distance < best->distance) best = &point;
  }
  return best != nullptr ? *best : NearestPoint_t();
}

std::vector<Nearest_t::NearestLine_t> Nearest_t::NearestLineList(bool addresses, mpl::Filter_t const& filter) const {
  using namespace map_nearest;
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
      // Unused records are marked by this line id, so the scan ends here; a line that is merely
      // too far is skipped and the scan goes on.
      if (record.line_id == kNone) break;
      if (record.metric > radius) continue;
      NearestLine_t line;
      line.line = map.Line(record.line_id);
      // The engine's record is kept unchanged even when the distance is refined below.
      // NearestIntersection needs its line id to recognise the road it comes from.
      line.lineInfo = record;
      line.mapId = map.Id();
      MDB_uline_type const& r = line.line.record;
      line.info = FeatureInfo_t(r.ual.lctn, glo::Optional_t<mpl::Map_t>(map), info.regionId, r.ual.type, r.ual.subtype,
                                glo::Optional_t<mdb_ual_type_tag>());
      MDB_nrst_adrs_type address;
      // The status of the address read is ignored, so the record must be cleared first; after a
      // failed read the tests on the house numbers then see a cleared record.
      mdb_clear_nrst_adr(&address);
      (void)map.GetNrstAddressInfo(r, record, address);
      line.distance = record.metric;
      line.position = record.posn;
      if (record.lnk_ofs != kNone) {
        // A road: the distance to the road itself, through its network link.
        MDB_uline_type road;
        // Works on a copy, because the original record is still needed for the side and the global
        // id. If the link cannot be followed, the first distance and position stand.
        MDB_nrst_linfo_type cross = record;
        if (map.XrefLine(mCircle.Center, road, cross)) {
          line.distance = cross.metric;
          line.position = cross.posn;
        }
      }
      // The side the position lies on, else the other side when only it has a number.
      uint8_t side = record.side == 0 ? 0 : 1;
      // Example: the position lies on side 1, which has number 0, while side 0 has number 12, so
      // side 0 is chosen. If neither has a number the side stays and the line gets no address.
      if (address.side[side].nmbr == 0 && address.side[1 - side].nmbr != 0) side = static_cast<uint8_t>(1 - side);
      MDB_nrst_adr_side_type const& chosen = address.side[side];
      // An address needs all three: the caller asked for addresses, the side has a number and it
      // has a street label. Otherwise the line is named as a plain line.
      line.hasAddress = addresses && chosen.nmbr != 0 && chosen.street != kNone;
      if (line.hasAddress) {
        line.info.tmapId = AddressId(map.Id(), record, address, side);
        line.street = map.GetLabel(chosen.street, kLineLabelFlags);
        line.name = map.MakeAddress(chosen.nmbr, chosen.fmt, line.street);
        line.address = glo::Optional_t<MDB_nrst_adr_side_type>(chosen);
      } else {
        line.info.tmapId = GlobalId(kLineIdKind, map.Id(), record.posn, r.ual.lctn);
        line.name = map.GetLabelAndId(r, kLineLabelFlags).first;
        line.height = map.GetLineHeight(line.line, line.name);
        line.depth = map.GetLineDepth(line.line, line.name);
        // Comes last because it needs the height and depth and may replace the label that was used
        // to ask for them.
        NameContour(MapLines().Lookup(r.ual.type, r.ual.subtype), line.height, line.depth, line.name);
      }
      bool named = false;
      // Results are unique by name over all maps, and the first one stays. Further pieces of the
      // same road are dropped, and lines without a name count as one, since they share the empty
      // name.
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
    // The strict comparison keeps the first of equally near lines. The winner is copied out before
    // the list it points into is destroyed.
    if (best == nullptr || line.distance < best->distance) best = &line;
  }
  return best != nullptr ? *best : NearestLine_t();
}

std::vector<Nearest_t::NearestArea_t> Nearest_t::NearestAreaList(mpl::Filter_t const& filter) const {
  using namespace map_nearest;
  std::vector<NearestArea_t> result;
  // Must come first, since the product of the first map decides the drawing order below. That
  // order is then used for all maps.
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
      // Copies the level, circle and layer filter just set on the map into the common part of the
      // criteria, so it must follow ValidAreaTypes. The position belongs to the nearest search
      // alone and is set separately.
      static_cast<mpl::Criteria_t&>(criteria) = map.AreaCriteria();
      criteria.position = mCircle.Center;
      for (mpl::Area_t const& area : map.FindNrstAreas(criteria)) {
        // Areas are added map by map and, within a map, layer by layer; the answer is not sorted
        // by distance.
        NearestArea_t& found = result.emplace_back();
        found.area = area;
        found.name = AreaName(area, map);
        mdb_ual_type_tag const& r = area.record;
        found.info = FeatureInfo_t(r.lctn, glo::Optional_t<mpl::Map_t>(map), info.regionId, r.type, r.subtype,
                                   glo::Optional_t<mdb_ual_type_tag>(r));
        found.info.tmapId = GlobalId(kAreaIdKind, map.Id(), centre, r.lctn);
        found.depth = map.GetAreaDepth(area);
        found.height = map.GetAreaHeight(area);
      }
    }
  }
  // One cache of neighbouring maps serves the join of every clipped area of the answer.
  std::unique_ptr<mpl::MapCaching_t> cache;
  // Runs after all maps are searched, since the join compares finished names and writes the joined
  // outline back into the answer. The cache is created for the first clipped area only, so other
  // answers open no neighbouring tiles.
  for (NearestArea_t& found : result) {
    // The join reads the map out of the optional without a test of its own, so a result without a
    // map must be skipped here.
    if (!found.info.map.IsKnown() || !IsClippedKind(found.area.record.type, found.area.record.subtype)) continue;
    if (!cache) cache = std::make_unique<mpl::MapCaching_t>(mpl::MapFactory(), kJoinMaps);
    JoinClippedArea(found, mLevel, *cache);
  }
  return result;
}

glo::Optional_t<Nearest_t::NearestIntersection_t> Nearest_t::NearestIntersection() const {
  using namespace map_nearest;
  glo::Optional_t<NearestIntersection_t> result;
  for (MapInfo_t const& info : mMaps) {
    if (!info.searchLines) continue;
    mpl::Map_t map = info.map;
    MDB_nrst_xline_type roads[kCrossingLines];
    MDB_nrst_xinfo_type crossing;
    if (!RoadCrossing(map, mLevel, mCircle, mCircle.Center, roads, crossing)) continue;
    // The engine's distance is checked again against the radius before the names and the id are
    // built.
    if (crossing.metric > mCircle.Radius.Value()) continue;
    NearestIntersection_t built = BuildNearestIntersection(map, info.regionId, crossing);
    // A later map's crossing wins: distances are not compared.
    if (!built.names.empty()) result = glo::Optional_t<NearestIntersection_t>(std::move(built));
  }
  return result;
}

glo::Optional_t<Nearest_t::NearestIntersection_t> Nearest_t::NearestIntersection(NearestLine_t const& line,
                                                                                 geo::Position_t const& position,
                                                                                 double heading) const {
  using namespace map_nearest;
  constexpr double kPi = 3.14159265358979;
  // Degrees to radians: a heading of 90 becomes about 1.5708.
  double const h = heading / 57.29577951308238;
  // The search circle keeps its centre while distances are measured from the given position. If
  // that position is inside the circle, a crossing in it can be up to one diameter away, hence
  // twice the radius.
  uint32_t const limit = 2 * mCircle.Radius.Value();
  glo::Optional_t<NearestIntersection_t> result;
  for (MapInfo_t const& info : mMaps) {
    if (!info.searchLines) continue;
    mpl::Map_t map = info.map;
    MDB_nrst_xline_type roads[kCrossingLines];
    MDB_nrst_xinfo_type crossing;
    if (!RoadCrossing(map, mLevel, mCircle, position, roads, crossing)) continue;
    if (crossing.metric > limit) continue;
    // The largest delta CalculateXRoadDelta gives for a heading within one turn is a quarter turn,
    // about 1.5708. Starting at a half turn lets the first labelled road win, and -1 tells that
    // none did.
    double best = kPi;
    int chosen = -1;
    geo::Position_t const at = static_cast<geo::Position_t>(crossing.posn);
    for (uint16_t i = 0; i < crossing.count; ++i) {
      MDB_nrst_xline_type const& road = roads[i];
      if (Absent(road.prev) && Absent(road.next)) break;
      // The road being travelled also passes through the crossing and must not be offered as its
      // own cross road.
      if (road.line_id == line.lineInfo.line_id) continue;
      // Takes the road's neighbour point before the crossing, or the one after it if the road
      // starts there, as the far end for the bearing towards the crossing.
      geo::Position_t const from = static_cast<geo::Position_t>(Absent(road.prev) ? road.next : road.prev);
      double const delta = CalculateXRoadDelta(h, from, at);
      std::wstring const label = map.GetLabelAndId(map.Line(road.line_id).record, kAheadLabelFlags).first;
      // A road without a label cannot be chosen, however well it fits. Of two equal deltas the
      // earlier road stays.
      if (delta < best && !label.empty()) {
        best = delta;
        chosen = i;
      }
    }
    if (chosen < 0) continue;
    // Puts the chosen road first, where BuildNearestIntersection takes the feature info and the
    // leading name from. The crossing record points at this same array, so it sees the swap.
    std::swap(roads[0], roads[chosen]);
    NearestIntersection_t built = BuildNearestIntersection(map, info.regionId, crossing);
    // As in the other overload, the last map with a usable crossing gives the answer.
    if (!built.names.empty()) result = glo::Optional_t<NearestIntersection_t>(std::move(built));
  }
  return result;
}

// Gives an angle in fixed point, 2^31 to a half turn, from a flat approximation: the longitude
// difference is shrunk by the cosine of the mean latitude, then both differences go to the
// arctangent.
int32_t LineBearing(geo::Position_t const& from, geo::Position_t const& to) {
  scposn_type a, b;
  a.cvt(from);
  b.cvt(to);
  auto const sum = static_cast<int32_t>(static_cast<uint32_t>(b.lat) + static_cast<uint32_t>(a.lat));
  int64_t const c = MTH_fixd_cos_s32(sum >> 1);
  // Unsigned subtraction wraps, so a step across the 180th meridian stays short: from 0x7FFFFFF0
  // to 0x80000010 the difference is 32.
  auto const dlon = static_cast<int32_t>(static_cast<uint32_t>(b.lon) - static_cast<uint32_t>(a.lon));
  // The cosine has 31 fraction bits, so the product needs 64 bits before the shift. Near latitude
  // 60, where it is about 2^30, a difference of 1000 becomes 500 and is then negated.
  auto const y = static_cast<int32_t>(-((int64_t{dlon} * c) >> 31));
  auto const x = static_cast<int32_t>(static_cast<uint32_t>(b.lat) - static_cast<uint32_t>(a.lat));
  // Takes off a quarter turn, 2^30. Unsigned arithmetic lets the result wrap within one full turn
  // instead of overflowing.
  return static_cast<int32_t>(static_cast<uint32_t>(MTH_atan4_l(y, x)) - (1u << 30));
}

double CalculateXRoadDelta(double heading, geo::Position_t const& from, geo::Position_t const& to) {
  constexpr double kPi = 3.14159265358979;
  // The factor is pi divided by 2^31 and turns the fixed-point angle into radians.
  double b = LineBearing(from, to) * 1.4629180792671582e-9;
  double h = heading;
  // Negative angles are moved up by one full turn, so both values can be compared from 0 upwards;
  // for the heading this holds if it is above minus one turn.
  if (b < 0) b += 6.28318530717958;
  if (h < 0) h += 6.28318530717958;
  double const m = std::fabs(b - h);
  // Differences over a half turn are folded back by a half turn, so a road at a right angle gives
  // the same value from either side: 4.7124 becomes 1.5708.
  double const folded = m > kPi ? m - kPi : m;
  // Measures how far the road is from a right angle to the heading: 0 for a square crossing, up to
  // 1.5708 for a road in line with it.
  double const v = std::fabs(1.570796326794895 - folded);
  // Roads on one side get a bonus of 0.261799, which is 15 degrees, and so win over equally square
  // ones on the other side. Bearing 0 with heading 1.5708 gives -0.261799; bearing 1.5708 with
  // heading 0 gives 0. The result can therefore be negative.
  return (b > h) == (m > kPi) ? v - 0.261799 : v;
}

}  // namespace map
