/*
 * Turns two positions or a line into one engine search and hands back either the raw route record
 * or a finished AutoRoute_t. The public functions own the request and call SearchPositions or
 * SearchLine, which check the base map, adjust the configuration, fill the request and give
 * SearchWithBuffer a lambda around the engine call. The request dies with the public function, but
 * the record it points to lies in the shared buffer, so it must be read or converted before
 * another search runs. The caller's configuration is passed by reference throughout and can come
 * back changed.
 */
#include "ART_CalcRoute.h"

#include <vector>

#include "ART_AutoRoute.h"
#include "ART_CalcBuffer.h"
#include "BASE_Exception.h"
#include "GEO_Polyline.h"
#include "GEO_Position.h"
#include "MDB_NodeAccess.h"
#include "MDB_RouteRecord.h"
#include "MDB_TrackToRoute.h"
#include "MPL_Exception.h"
#include "MPL_Map.h"
#include "MPL_MapCaching.h"
#include "RTE_CalcRoute.h"
#include "TDB_Product.h"
#include "TDB_ProductDir.h"

namespace art {

namespace art_calc_route {

constexpr uint32_t kLineRadius = 50;

// Fills the parts of the request both forms share and prepares its node work areas.
void Prepare(MDB_rte_srch_wa_type& req, scposn_type const& start, scposn_type const& goal, uint32_t radius,
             MDB_rte_cfg_type& cfg, RouteCallbacks_t const& callbacks) {
  // Initialisation has to come before the assignments, because the callers hand over a request
  // they have only declared.
  MDB_init_rte_srch_wa(&req);
  req.start_posn = start;
  req.start_radius = radius;
  req.goal_posn = goal;
  // The request keeps a pointer to the configuration, not a copy, so the caller's object must live
  // until the engine call has returned.
  req.cfg = &cfg;
  req.map_enum_cb = callbacks.routeMaps;
  req.map_enum_ud = callbacks.routeMapsData;
  req.map_nod_cb = callbacks.findMaps;
  req.map_nod_ud = callbacks.findMapsData;
  req.progress_cb = callbacks.progress;
  req.progress_ud = callbacks.progressData;
  req.jcv_cb = callbacks.jcvMaps;
  req.jcv_ud = callbacks.jcvMapsData;
  MDB_create_rte_nod_wa(&req.start_nod_wa);
  MDB_create_rte_nod_wa(&req.goal_nod_wa);
}

// The route at the start of the buffer the successful search wrote, or null.
MDB_rte_type const* Found(bool found, MDB_rte_srch_wa_type const& req) { return found ? req.rte : nullptr; }

// The search between two positions into the request.
bool SearchPositions(mpl::Map_t const& baseMap, scposn_type const& from, scposn_type const& to, MDB_rte_cfg_type& cfg,
                     RouteCallbacks_t const& callbacks, uint32_t radius, bool growing, MDB_rte_srch_wa_type& req) {
  // Checked first because SetMaxNodeBits opens a work area on this map.
  if (!baseMap.IsOpen()) ::base::except::Assert_t("libs/ART/impl/ART_CalcRoute", 265);
  // Must run before the search, since the engine gets the node-id width through the configuration
  // that the request points to.
  SetMaxNodeBits(baseMap, cfg);
  Prepare(req, from, to, radius, cfg, callbacks);
  uint8_t* buffer = nullptr;
  // The lambda can run more than once in growing mode, so it writes the buffer and its size into
  // the request on every attempt. The local `buffer` is not used afterwards: the callers reach the
  // result through req.rte.
  return SearchWithBuffer(
      growing,
      [&req](uint8_t* data, uint32_t size) {
        req.buf = data;
        req.buf_size = size;
        return MDB_calc_route(&req);
      },
      buffer);
}

// The search along a line into the request.
bool SearchLine(mpl::Map_t const& baseMap, geo::Polyline_t const& line, MDB_rte_cfg_type& cfg,
                RouteCallbacks_t const& callbacks, bool growing, bool forLine, MDB_rte_srch_wa_type& req) {
  if (line.size() == 0) ::base::except::Assert_t("libs/ART/impl/ART_CalcRoute", 419);
  if (!baseMap.IsOpen()) ::base::except::Assert_t("libs/ART/impl/ART_CalcRoute", 420);
  // Only the track is rounded; the two ends below come from the line itself. A coordinate of 1000
  // becomes 960 in the track (15 times 64), while the request's start or goal keeps 1000.
  std::vector<scposn_type> track = RoundedTrack(line);
  scposn_type from{}, to{};
  from.cvt(line[0]);
  // The unsigned size() - 1 relies on the assertion above that the line is not empty. For a line
  // of one position it gives index 0, so both ends are equal.
  to.cvt(line[line.size() - 1]);
  SetMaxNodeBits(baseMap, cfg);
  // Only the CalcRoute overload for a line asks for this. SearchAlongLine passes false, so its
  // search keeps the avoidances the caller configured.
  if (forLine) FollowLineConfig(cfg);
  Prepare(req, from, to, kLineRadius, cfg, callbacks);
  uint8_t* buffer = nullptr;
  return SearchWithBuffer(
      growing,
      [&req, &track](uint8_t* data, uint32_t size) {
        req.buf = data;
        req.buf_size = size;
        // A line of one position routes from that position to itself: the line conversion
        // refuses a line of fewer than two positions, so the request's ends (both that
        // position) are searched.
        if (track.size() == 1) return MDB_calc_route(&req);
        // The engine may change the positions it is given: each attempt gets a fresh copy.
        std::vector<scposn_type> points = track;
        // The options are set up anew on each attempt, like the copied points, so a retry with a
        // larger buffer starts from the same input as the first.
        MDB_rte_trk_2_arte_opts_type opts;
        MDB_trk_2_arte_init_opts(&opts);
        return static_cast<uint32_t>(
            MDB_trk_2_arte_opt(&req, points.data(), static_cast<uint32_t>(points.size()), &opts));
      },
      buffer);
}

// Bundles the callbacks for CalcRoute. Three of them share the caller's `user` pointer, while
// findMaps gets the map cache as its data, so a findMaps callback must cast its pointer to that
// type and not to the caller's.
RouteCallbacks_t Callbacks(MDB_rte_map_enum_cb_type routeMaps, RTE_map_nod_cb_type findMaps,
                           mpl::MapCachingIntf_t const& maps, RTE_progress_cb_type progress, void* user,
                           JcvMapsCallback_t jcvMaps) {
  RouteCallbacks_t callbacks;
  callbacks.routeMaps = routeMaps;
  callbacks.routeMapsData = user;
  callbacks.findMaps = findMaps;
  // The data slot is a plain void pointer, so const has to be cast away. Only the address is kept,
  // and the cache must outlive the search.
  callbacks.findMapsData = const_cast<mpl::MapCachingIntf_t*>(&maps);
  callbacks.progress = progress;
  callbacks.progressData = user;
  callbacks.jcvMaps = jcvMaps;
  callbacks.jcvMapsData = user;
  return callbacks;
}

}  // namespace art_calc_route

RouteNodeWorkArea_t::RouteNodeWorkArea_t() { MDB_create_rte_nod_wa(&mArea); }

RouteNodeWorkArea_t::~RouteNodeWorkArea_t() {
  try {
    // Destructors are noexcept by default, so an exception that left this one would end the
    // process.
    MDB_destroy_rte_nod_wa(&mArea);
  } catch (...) {
  }
}

void OpenRteNodWorkArea(mpl::Map_t const& map, MDB_rte_nod_wa_type& area, bool ownFiles) {
  uint8_t const flag = ownFiles ? 1 : 0;
  unsigned const code = MDB_open_rte_nod_work_area(&map.WorkArea(), &area, flag, flag);
  // Any code other than success raises an error that carries the map's id, so code after a call to
  // this function can count on an open area.
  mpl::MdbAssert(static_cast<int>(code), "libs/ART/impl/ART_RouteWorkArea", 38, mpl::MdbSuccessOnly, map.Id());
}

void SetMaxNodeBits(mpl::Map_t const& map, MDB_rte_cfg_type& cfg) {
  tdb::Product_t const& product = tdb::ProductDir().FindProduct(map.ProductId());
  // Card products leave before anything is opened, so for them neither the graph nor the
  // configuration is touched.
  if (product.IsCardProduct()) return;
  // The owner object destroys the area on every way out, including when the open below throws.
  RouteNodeWorkArea_t area;
  OpenRteNodWorkArea(map, area.Area(), false);
  // The engine's node work area keeps no node count, so the product's width stands; a
  // product that names no width (0) keeps the configuration's, which the search needs.
  if (product.MaxNodeBits() != 0) cfg.node_index_bits = product.MaxNodeBits();
  // Closes what the open call above opened, while the area still exists; the owner's destructor
  // destroys it right after.
  MDB_close_rte_nod_work_area(&area.Area());
}

MDB_rte_type const* SearchRoute(mpl::Map_t const& baseMap, geo::Position_t const& start, geo::Position_t const& goal,
                                MDB_rte_cfg_type& cfg, RouteCallbacks_t const& callbacks, uint32_t radius,
                                bool growing) {
  scposn_type from{}, to{};
  from.cvt(start);
  to.cvt(goal);
  MDB_rte_srch_wa_type req;
  bool const found = art_calc_route::SearchPositions(baseMap, from, to, cfg, callbacks, radius, growing, req);
  // The returned pointer leads into the shared buffer and not into the local request, which is why
  // it can outlive this function.
  return art_calc_route::Found(found, req);
}

MDB_rte_type const* SearchAlongLine(mpl::Map_t const& baseMap, geo::Polyline_t const& line, MDB_rte_cfg_type& cfg,
                                    RouteCallbacks_t const& callbacks, bool growing) {
  MDB_rte_srch_wa_type req;
  bool const found = art_calc_route::SearchLine(baseMap, line, cfg, callbacks, growing, false, req);
  return art_calc_route::Found(found, req);
}

// Overwrites the caller's preferences in place and keeps no old values. A caller that needs them
// for a later search must work on a copy.
void FollowLineConfig(MDB_rte_cfg_type& cfg) {
  cfg.avoid_carpool = 0;
  cfg.avoid_ferries = 0;
  cfg.allow_uturns = 1;
  cfg.toll_factor = 1;
  cfg.unpaved_factor = 1;
  cfg.ignore_type10 = 1;
  cfg.ignore_seasonal = 1;
  for (uint8_t& level : cfg.road_class_avoid) level = 0x80;
}

AutoRoute_t CalcRoute(mpl::Map_t const& baseMap, bool firstLeg, geo::Position_t const& start,
                      geo::Position_t const& goal, MDB_rte_cfg_type& cfg, bool /*useStartHeading*/,
                      MDB_rte_map_enum_cb_type routeMaps, RTE_map_nod_cb_type findMaps, JcvMapsCallback_t jcvMaps,
                      mpl::MapCachingIntf_t const& maps, RTE_progress_cb_type progress, void* user, uint32_t radius,
                      MDB_nrst_linfo_type const* /*nearestLine*/, uint32_t /*goalValue*/) {
  scposn_type from{}, to{};
  from.cvt(start);
  to.cvt(goal);
  MDB_rte_srch_wa_type req;
  RouteCallbacks_t const callbacks = art_calc_route::Callbacks(routeMaps, findMaps, maps, progress, user, jcvMaps);
  // A max_lvl of 0 means a single attempt with 64 MiB; any other value allows up to four, with 2,
  // 4, 8 and 16 MiB. The record pointer is looked at only after a successful search, and a null
  // one counts as no route.
  if (!art_calc_route::SearchPositions(baseMap, from, to, cfg, callbacks, radius, cfg.max_lvl != 0, req) ||
      req.rte == nullptr)
    return AutoRoute_t();
  unsigned char vehicle = cfg.vehicle_kind;
  // The route is built from the record while that still lies in the shared buffer, so no other
  // search may come between the two steps.
  return AutoRoute_t(firstLeg, *req.rte, vehicle, req.start_goal, maps, req.dest_goal);
}

AutoRoute_t CalcRoute(mpl::Map_t const& baseMap, bool firstLeg, geo::Polyline_t const& line, MDB_rte_cfg_type& cfg,
                      MDB_rte_map_enum_cb_type routeMaps, RTE_map_nod_cb_type findMaps, JcvMapsCallback_t jcvMaps,
                      mpl::MapCachingIntf_t const& maps, RTE_progress_cb_type progress, void* user,
                      uint32_t /*goalValue*/) {
  MDB_rte_srch_wa_type req;
  RouteCallbacks_t const callbacks = art_calc_route::Callbacks(routeMaps, findMaps, maps, progress, user, jcvMaps);
  // Passing true for `forLine` applies FollowLineConfig, and those changes stay in the caller's
  // configuration even when no route is found.
  if (!art_calc_route::SearchLine(baseMap, line, cfg, callbacks, cfg.max_lvl != 0, true, req) || req.rte == nullptr)
    return AutoRoute_t();
  return AutoRoute_t(firstLeg, *req.rte, cfg.vehicle_kind, maps);
}

}  // namespace art
