// One engine route search for one leg over a product's maps: the request filled from the two
// ends (or from a line to follow), the shared calculation buffer around the engine call, and
// the route-node work area helpers used around the search. The route record comes back at
// the start of the shared buffer; it stays valid until the next search.
#pragma once

#include <cstdint>

#include "MDB_Coordinates.h"
#include "MDB_Frame.h"
#include "MDB_RouteConfig.h"
#include "RTE_EndMaps.h"
#include "RTE_MapCache.h"
#include "RTE_RouteFinder.h"

struct MDB_rte_type;
struct MDB_jcv_wa_type;
struct MDB_nrst_linfo_type;

namespace geo {
class Polyline_t;
class Position_t;
}

namespace mpl {
class Map_t;
class MapCachingIntf_t;
}

namespace art {

class AutoRoute_t;

// The junction-view callback: open flag, work area, user data; the engine's return code.
using JcvMapsCallback_t = uint32_t (*)(uint8_t open, MDB_jcv_wa_type* area, void* user);

// Owns one routing-node work area: prepared (zeroed) on construction, destroyed on
// destruction (an exception there is swallowed).
class RouteNodeWorkArea_t {
 public:
  RouteNodeWorkArea_t();
  ~RouteNodeWorkArea_t();
  RouteNodeWorkArea_t(RouteNodeWorkArea_t const&) = delete;
  RouteNodeWorkArea_t& operator=(RouteNodeWorkArea_t const&) = delete;
  MDB_rte_nod_wa_type& Area() { return mArea; }

 private:
  MDB_rte_nod_wa_type mArea;
};

// Opens the map's routing-node work area; `ownFiles` is passed for both of the engine's
// flags. A failure raises the map library's error.
void OpenRteNodWorkArea(mpl::Map_t const& map, MDB_rte_nod_wa_type& area, bool ownFiles);

// Stores the node-id bit width of the map's product in the configuration; card products and
// products without a width leave it as it is. The map's routing graph must open.
void SetMaxNodeBits(mpl::Map_t const& map, MDB_rte_cfg_type& cfg);

// The engine callbacks a search calls, each with its user data.
struct RouteCallbacks_t {
  MDB_rte_map_enum_cb_type routeMaps = nullptr;
  void* routeMapsData = nullptr;
  RTE_map_nod_cb_type findMaps = nullptr;
  void* findMapsData = nullptr;
  RTE_progress_cb_type progress = nullptr;
  void* progressData = nullptr;
  JcvMapsCallback_t jcvMaps = nullptr;  // the product's junction-view file for the manoeuvres
  void* jcvMapsData = nullptr;
};

// The search between two positions. The route record, or null for no route (the engine found
// none, or no buffer could be had or grown). `growing`: the buffer starts at 2 MiB and doubles
// while too small, else 64 MiB once. Engine errors raise mpl::MdbException_t with the code; a
// closed base map is a failed assertion.
MDB_rte_type const* SearchRoute(mpl::Map_t const& baseMap, geo::Position_t const& start, geo::Position_t const& goal,
                                MDB_rte_cfg_type& cfg, RouteCallbacks_t const& callbacks, uint32_t radius,
                                bool growing);

// The search that follows a line: its positions rounded down to multiples of 64 units, the
// request's ends the unrounded first and last positions, node-search radius 50. Results as
// for SearchRoute; an empty line is a failed assertion.
MDB_rte_type const* SearchAlongLine(mpl::Map_t const& baseMap, geo::Polyline_t const& line, MDB_rte_cfg_type& cfg,
                                    RouteCallbacks_t const& callbacks, bool growing);

// The changes that following a given line makes to a configuration: no carpool-lane or
// ferry avoidance, U-turns allowed, toll and unpaved roads plain, seasonal closures allowed
// (with the flag before it), the four old-form road-class avoidances back to 0x80.
void FollowLineConfig(MDB_rte_cfg_type& cfg);

// One route search between two positions for one leg, read back as a calculated route with
// its directions (an empty route when there is no route: no points, all totals 0). Growing
// buffer mode when the configuration's search-level value (max_lvl) is not 0. The route-maps,
// progress and junction-view callbacks get `user`; the find-maps callback gets the map
// cache. The engine's request has no start heading, nearest-line information, junction-view
// callback or goal value: those arguments are taken and not passed on.
AutoRoute_t CalcRoute(mpl::Map_t const& baseMap, bool firstLeg, geo::Position_t const& start,
                      geo::Position_t const& goal, MDB_rte_cfg_type& cfg, bool useStartHeading,
                      MDB_rte_map_enum_cb_type routeMaps, RTE_map_nod_cb_type findMaps, JcvMapsCallback_t jcvMaps,
                      mpl::MapCachingIntf_t const& maps, RTE_progress_cb_type progress, void* user, uint32_t radius,
                      MDB_nrst_linfo_type const* nearestLine, uint32_t goalValue);

// The route that follows a polyline (its positions rounded down to multiples of 64 units),
// read back without goals. The configuration is changed for following a given line, and the
// changes stay in it. A one-position line routes from that position to itself.
AutoRoute_t CalcRoute(mpl::Map_t const& baseMap, bool firstLeg, geo::Polyline_t const& line, MDB_rte_cfg_type& cfg,
                      MDB_rte_map_enum_cb_type routeMaps, RTE_map_nod_cb_type findMaps, JcvMapsCallback_t jcvMaps,
                      mpl::MapCachingIntf_t const& maps, RTE_progress_cb_type progress, void* user,
                      uint32_t goalValue);

}  // namespace art
