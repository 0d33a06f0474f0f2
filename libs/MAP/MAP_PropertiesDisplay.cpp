/*
 * Works out from the map data which kind of properties a feature has and passes the feature to the
 * one provider operation for that kind. The HasProperties overloads and the DisplayProperties
 * overloads for map features look at the sources in the same order, class fields first, so a
 * change to one side usually needs the same change on the other. Class fields are routed further
 * by their kind in DisplayClassFields. The shared state is the installed provider, which is tested
 * before map data is read for a display.
 */
#include "MAP_PropertiesDisplay.h"

#include "FIL_Exception.h"
#include "GEO_Position.h"
#include "MDB_Fields.h"
#include "MDB_LocalFields.h"
#include "MDB_PointInfo.h"
#include "MPL_Exception.h"
#include "MPL_Map.h"
#include "MPL_MapFeatures.h"

namespace map {

namespace map_properties_display {

// The class-field kinds (bit n for kind n, kinds 0 to 15) that count as marine properties
// of lines and areas (6 to 12 and 15), and of points (also 2 and 3: depth and height).
constexpr uint32_t kFeatureKinds = 0x9FC0;
constexpr uint32_t kPointKinds = 0x9FCC;
// Points of this type never have properties, nor is their depth shown.
constexpr uint16_t kNoPropertiesPointType = 315;
// Areas of this type with these subtypes show their own properties.
constexpr uint16_t kSpecialAreaType = 147;
// Extended information without its option for the map's code page.
constexpr unsigned int kExtendedPointOptions = 0x804;
// The pinfo value of a point record that refers to no extended information; it has to be ruled out
// before ExtendedPoint() is asked.
constexpr uint32_t kNoReference = 0xFFFFFFFF;

// The range test comes first because a shift by the width of the mask or more is undefined. For
// 0x9FC0, kind 6 shifts to 0x27F, whose low bit is set, so it counts; kind 13 shifts to 4, so it
// does not.
bool Counts(uint32_t mask, unsigned kind) { return kind < 16 && ((mask >> kind) & 1u) != 0; }

// Both subtype limits are included: type 147 with subtype 7 or 10 qualifies, with 6 or 11 it does
// not.
bool IsSpecialArea(mpl::Area_t const& area) {
  return area.record.type == kSpecialAreaType && area.record.subtype >= 7 && area.record.subtype <= 10;
}

// Runs a display; a medium that has gone shows nothing.
template <class F>
void Guarded(F const& display) {
  // Only this exception ends here; others go on to the caller. It may come from reading the map or
  // from the provider itself, and whatever was shown before it is not undone.
  try {
    display();
  } catch (fil::MediaUnavailable_t const&) {
  }
}

}  // namespace map_properties_display

// Classes 0 to 4 are those the switch in the point display has a case for; a new class needs both
// places changed.
bool HasProperties(MDB_upinfo_tag_type const& info) { return info.poi_class < 5; }

PropertiesDisplay_t::~PropertiesDisplay_t() = default;

bool PropertiesDisplay_t::HasProperties(bool isPoint, unsigned char classFieldKind) const {
  using namespace map_properties_display;
  return Counts(isPoint ? kPointKinds : kFeatureKinds, classFieldKind);
}

// The sources that need no extended record are asked first, so that record is read only when
// neither class fields nor a navaid have settled the answer.
bool PropertiesDisplay_t::HasProperties(mpl::Point_t const& point, mpl::Map_t const& map) const {
  using namespace map_properties_display;
  // This test precedes the others, so even a class field or a local navaid does not give such a
  // point properties.
  if (point.record.type == kNoPropertiesPointType) return false;
  if (HasProperties(true, point.aux.aux_class) || map.HasLocalNavaid(point)) return true;
  // A point with neither reference nor clearance answers false here, although DisplayProperties
  // still shows its type.
  if (point.record.pinfo == kNoReference) return map.HasLocalClearance(point);
  try {
    // The qualification is needed: inside the class the member overloads hide the namespace
    // function of the same name.
    return map::HasProperties(map.ExtendedPoint(point.record, kExtendedPointOptions));
  } catch (mpl::MdbException_t const&) {
    // An extended record that cannot be read counts as no properties, so the question itself does
    // not fail for this exception.
    return false;
  }
}

bool PropertiesDisplay_t::HasProperties(mpl::Line_t const& line, mpl::Map_t const& map) const {
  return HasProperties(false, line.aux.aux_class) || map.HasLocalClearance(line);
}

// The special-area rule is the last resort here as in the display, where class fields or a
// clearance take precedence over it.
bool PropertiesDisplay_t::HasProperties(mpl::Area_t const& area, mpl::Map_t const& map) const {
  return HasProperties(false, area.aux.aux_class) || map.HasLocalClearance(area) ||
         map_properties_display::IsSpecialArea(area);
}

void PropertiesDisplay_t::DisplayClassFields(std::wstring const& title, geo::Position_t const& position, bool isPoint,
                                             uint16_t type, uint8_t subtype, MDB_aux_info_tag_type const& aux,
                                             mpl::Map_t const& map) const {
  // Dereferenced without a test: the callers return early when no provider is installed. The cases
  // match the bits of the two kind masks, so a kind added to a mask shows nothing until it has a
  // case here.
  PropertiesDisplayProviderIntf_t& p = *mProvider;
  switch (aux.aux_class) {
    case 2:
    case 3:
      // The kind test made by the caller does not look at the point type, so the excluded type is
      // stopped here for depths and heights.
      if (isPoint && type != map_properties_display::kNoPropertiesPointType) {
        p.ShowDepthHeightProperties(title, position, aux, map);
      }
      break;
    case 6: p.ShowRecommendedRouteProperties(title, position, aux, map); break;
    case 7: p.ShowMarineLightProperties(title, position, aux, map); break;
    case 8: p.ShowMarineBuoyProperties(title, position, aux, map); break;
    // Kind 9 can come from a point, line or area, and this operation is also told which type and
    // subtype it was.
    case 9: p.ShowIsolatedDangerProperties(title, position, isPoint, type, subtype, aux, map); break;
    case 10: p.ShowClassFields10Properties(title, position, aux, map); break;
    case 11: p.ShowChartIdProperties(title, position, aux, map); break;
    case 12: p.ShowClassFields12Properties(title, position, aux, map); break;
    case 15: p.ShowClassFields15Properties(title, position, aux, map); break;
    default: break;
  }
}

void PropertiesDisplay_t::DisplayProperties(std::wstring const& title, mpl::Point_t const& point,
                                            mpl::Map_t const& map) const {
  using namespace map_properties_display;
  if (!mProvider) return;
  map_properties_display::Guarded([&] {
    geo::Position_t const position = point.record.posn;
    PropertiesDisplayProviderIntf_t& p = *mProvider;
    // The first matching source wins: a point with both a counted class field and a navaid shows
    // only the class field.
    if (HasProperties(true, point.aux.aux_class)) {
      DisplayClassFields(title, position, true, point.record.type, point.record.subtype, point.aux, map);
    } else if (map.HasLocalNavaid(point)) {
      p.ShowNavaidProperties(title, point, map);
    } else if (point.record.pinfo == kNoReference) {
      MDB_lcl_clear_info_tag_type clearance;
      if (!map.HasLocalClearance(point)) {
        // The fallback for a point with nothing else to tell: its type and subtype with an empty
        // text.
        p.ShowTypeProperties(title, position, point.record.type, point.record.subtype, std::wstring());
      } else if (map.GetLocalPointClearance(point, clearance)) {
        p.ShowClearanceProperties(title, clearance, position);
      }
    } else {
      MDB_upinfo_tag_type const info = map.ExtendedPoint(point.record, kExtendedPointOptions);
      switch (info.poi_class) {
        case 0:
        case 2: p.ShowPointInfoProperties(title, point, info, map); break;
        case 1: p.ShowPointInfo1Properties(title, position, info, map); break;
        // Class 3 passes the record's lctn value on in place of the extended information already
        // read.
        case 3: p.ShowPointInfo3Properties(title, position, point.record.lctn, map); break;
        case 4: p.ShowPointInfo4Properties(title, position, info, map); break;
        default: break;
      }
    }
  });
}

// The picked position stands for the line, as the place its properties are shown for. Without a
// counted class field or a clearance that can be read, nothing is shown.
void PropertiesDisplay_t::DisplayProperties(std::wstring const& title, mpl::Line_t const& line, mpl::Map_t const& map,
                                            geo::Position_t const& picked) const {
  if (!mProvider) return;
  map_properties_display::Guarded([&] {
    MDB_lcl_clear_info_tag_type clearance;
    if (HasProperties(false, line.aux.aux_class)) {
      DisplayClassFields(title, picked, false, line.record.ual.type, line.record.ual.subtype, line.aux, map);
    } else if (map.HasLocalClearance(line) && map.GetLocalLineClearance(line, clearance)) {
      mProvider->ShowClearanceProperties(title, clearance, picked);
    }
  });
}

void PropertiesDisplay_t::DisplayProperties(std::wstring const& title, mpl::Area_t const& area, mpl::Map_t const& map,
                                            geo::Position_t const& picked) const {
  if (!mProvider) return;
  map_properties_display::Guarded([&] {
    MDB_lcl_clear_info_tag_type clearance;
    if (HasProperties(false, area.aux.aux_class)) {
      DisplayClassFields(title, picked, false, area.record.type, area.record.subtype, area.aux, map);
    } else if (map.HasLocalClearance(area)) {
      // The inner test is kept apart from the branch condition: an area that has a clearance which
      // cannot be fetched shows nothing and does not fall through to the special-area display.
      if (map.GetLocalAreaClearance(area, clearance)) mProvider->ShowClearanceProperties(title, clearance, picked);
    } else if (map_properties_display::IsSpecialArea(area)) {
      mProvider->ShowSpecialAreaProperties(title, picked, area);
    }
  });
}

void PropertiesDisplay_t::DisplayProperties(std::wstring const& title, MDB_nrst_adr_tag_type const& address,
                                            mpl::Map_t const& map, geo::Position_t const& position) const {
  if (!mProvider) return;
  map_properties_display::Guarded([&] { mProvider->ShowAddressProperties(title, position, address, map); });
}

void PropertiesDisplay_t::DisplayProperties(std::wstring const& title, std::wstring const& text,
                                            geo::Position_t const& position) const {
  if (!mProvider) return;
  map_properties_display::Guarded([&] { mProvider->ShowTextProperties(title, position, text); });
}

// Reads no map data and runs outside Guarded, so an exception from the provider reaches the
// caller.
void PropertiesDisplay_t::DisplayYelpProperties(fnd::YelpResult_t const& result) const {
  if (mProvider) mProvider->ShowYelpProperties(result);
}

void PropertiesDisplay_t::HideProperties() const {
  if (mProvider) mProvider->HideProperties();
}

PropertiesDisplay_t& PropertiesDisplay() {
  // The language makes this first construction thread-safe. The object starts without a provider,
  // so displays do nothing until SetProvider() is called.
  static PropertiesDisplay_t display;
  return display;
}

}  // namespace map
