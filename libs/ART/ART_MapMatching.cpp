/*
 * Carries a waypoint's references over to another map by searching a small circle around its
 * position. The update function decides whether matching is due, the key's type picks the search,
 * and the first acceptable hit is written into the waypoint. Changes are made just before success
 * is returned, so a failed search leaves the waypoint intact and the caller then clears its ids.
 * The entry point lookup comes last because it needs the feature the waypoint refers to after
 * matching.
 */
#include "ART_MapMatching.h"

#include <vector>

#include "GDB_MapIds.h"
#include "GDB_Waypoint.h"
#include "GDB_WaypointId.h"
#include "GDB_WaypointType.h"
#include "GEO_Circle.h"
#include "GEO_Semidiff.h"
#include "MAP_FilterTypes.h"
#include "MAP_Nearest.h"
#include "MDB_MapIds.h"
#include "MPL_Map.h"
#include "MPL_MapFeatures.h"

namespace art {

namespace art_map_matching {

// About 15 metres around the waypoint, searched at the most detailed resolution.
constexpr uint32_t kRadius = 1607;
constexpr unsigned char kResolution = 24;
constexpr uint32_t kNoId = 0xFFFFFFFF;
// The global map id kind of a position on a line.
constexpr uint8_t kLinePositionKind = 13;

// Compared with the raw type number of the waypoint's key, so the values cannot be renumbered here
// alone.
enum Kind_t : int32_t { ePoint = 8, eArea = 9, eIntersection = 10, eAddress = 11, eRoad = 12 };

map::Nearest_t Finder(mpl::Map_t const& map, unsigned region, geo::Position_t const& position) {
  std::vector<map::Nearest_t::MapInfo_t> maps{map::Nearest_t::MapInfo_t(map, region, true, true, true)};
  return map::Nearest_t(geo::Circle_t(position, geo::Semidiff_t(kRadius)), maps, kResolution);
}

gdb::MapIds_t IdsOf(map::Nearest_t::FeatureInfo_t const& info) {
  return gdb::MapIds_t(info.type, info.subtype, info.featureIndex, info.tmapId);
}

// Class and subclass 0 with index kNoId: the result names no feature of the map by index, just the
// global id.
gdb::MapIds_t GlobalOnly(MDB_tmap_id_type const& id) { return gdb::MapIds_t(0, 0, kNoId, id); }

// Matches by the key's type; false when nothing near qualifies (or the type has no kind).
bool Match(mpl::Map_t const& map, unsigned region, int32_t type, gdb::Waypoint_t& waypoint) {
  map::Nearest_t const finder = Finder(map, region, waypoint.Position());
  switch (type) {
    case ePoint:
      // The filter is built from the ids brought from the old map, so a hit keeps the feature
      // class. Ids of class 5, subclass 2 accept that pair; with subclass 0 the whole of class 5
      // qualifies.
      for (auto const& found : finder.NearestPointList(MapIdsFilter(waypoint.DestinationMapIds()), L"", 25)) {
        if (!found.info.map.IsKnown()) continue;
        waypoint.DestinationMapIds(IdsOf(found.info));
        waypoint.Position(static_cast<geo::Position_t>(found.point.record.posn));
        waypoint.UpdateTimeStamp();
        return true;
      }
      return false;
    case eArea:
      for (auto const& found : finder.NearestAreaList(MapIdsFilter(waypoint.DestinationMapIds()))) {
        if (!found.info.map.IsKnown()) continue;
        // Unlike the other kinds, an area match leaves the position and the time stamp as they
        // were.
        waypoint.DestinationMapIds(IdsOf(found.info));
        return true;
      }
      return false;
    case eIntersection: {
      auto const found = finder.NearestIntersection();
      if (!found.IsKnown()) return false;
      waypoint.ShapingMapIds(GlobalOnly(found.Value().info.tmapId));
      waypoint.Position(found.Value().position);
      waypoint.UpdateTimeStamp();
      return true;
    }
    case eAddress:
      for (auto const& found : finder.NearestLineList(true, map::AllLineFilter())) {
        if (!found.info.map.IsKnown() || !found.hasAddress) continue;
        waypoint.DestinationMapIds(GlobalOnly(found.info.tmapId));
        waypoint.Position(found.position);
        waypoint.UpdateTimeStamp();
        // The shaping id is built anew from the map, the matched coordinates and the feature
        // index, so it stands for a place on the line; the destination ids set above carry the
        // line's own global id.
        MDB_bld_tmap_id_input_type input;
        input.map_id = map.Id();
        input.val_a = static_cast<uint32_t>(found.position.Lat());
        input.val_b = static_cast<uint32_t>(found.position.Lon());
        input.feat_ref = static_cast<int32_t>(found.info.featureIndex);
        MDB_tmap_id_type id;
        MDB_bld_tmap_id(kLinePositionKind, &id, &input);
        waypoint.ShapingMapIds(gdb::MapIds_t(found.info.type, found.info.subtype, found.info.featureIndex, id));
        return true;
      }
      return false;
    case eRoad:
      for (auto const& found : finder.NearestLineList(false, MapIdsFilter(waypoint.ShapingMapIds()))) {
        if (!found.info.map.IsKnown()) continue;
        waypoint.ShapingMapIds(IdsOf(found.info));
        waypoint.Position(found.position);
        waypoint.UpdateTimeStamp();
        return true;
      }
      return false;
    default:
      // Other types have nothing to search for. Answering true keeps their ids, since the caller
      // clears them on false.
      return true;
  }
}

}  // namespace art_map_matching

mpl::Filter_t MapIdsFilter(gdb::MapIds_t const& ids) {
  mpl::FilterElement_t element(ids.FeatureClass(), ids.FeatureSubClass());
  if (ids.FeatureSubClass() == 0) element.All();
  return mpl::Filter_t(element, mpl::Filter_t::Inclusive);
}

void UpdateWaypointMapMatching(mpl::Map_t const& map, unsigned region, gdb::WaypointId_t const& key,
                               gdb::Waypoint_t& waypoint, geo::Position_t& routePosition) {
  using namespace art_map_matching;
  int32_t const type = key.Type().Type();
  bool const referenced = waypoint.DestinationMapIds().IsValid() || waypoint.ShapingMapIds().IsValid();
  // A waypoint already on this map, or without valid ids, skips matching but still reaches the
  // entry point step below.
  if (referenced && waypoint.MapId() != map.Id()) {
    if (!Match(map, region, type, waypoint)) {
      waypoint.DestinationMapIds(gdb::MapIds_t());
      waypoint.ShapingMapIds(gdb::MapIds_t());
    }
  }
  if (type != ePoint || waypoint.FeatureId() == kNoId) return;
  std::vector<mpl::EntryPoint_t> const entries = map.GetEntryPoints(map.Point(waypoint.FeatureId()));
  if (!entries.empty()) routePosition = entries.front().position;
}

}  // namespace art
