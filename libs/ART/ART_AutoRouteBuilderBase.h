// The base of the auto-route builder: what one routing request works with (the router that
// hears progress, the map factory and cache, the product, the route copy and the waypoint
// copies), the map descriptions offered to the engine, the four callbacks a route search
// hands to the engine (maps to route over, maps at a position, the junction-view file,
// progress with cancel), and the insertion of a calculated route into the geodata route.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "GDB_Route.h"
#include "GDB_Waypoint.h"
#include "GDB_WaypointId.h"
#include "GLO_AutoPtr.h"
#include "MDB_Frame.h"

struct MDB_bbox_type;
struct MDB_jcv_wa_type;
struct MDB_rte_cfg_type;
struct MDB_rte_nod_wa_type;
struct RTE_map_cache_node_type;
struct scposn_type;

namespace fil {
class FileIntf_t;
}

namespace gdb {
class RoutePointPositionIntf_t;
class RoutePreferencesIntf_t;
}

namespace mpl {
class MapCaching_t;
class MapFactory_t;
}

namespace tdb {
class Product_t;
}

namespace thr {
class CancelRequested_t;
}

namespace art {

class AbstNode_t;
class AutoRouterImplIntf_t;
class NodeList_t;

class AutoRouteBuilderBase_t {
 public:
  class Progress_t;
  // The waypoint copies of a calculation, by key.
  using Waypoints_t = std::map<gdb::WaypointId_t, gdb::Waypoint_t>;

  // Takes the route copy and the waypoint set (the positions the vias ask for while the
  // calculation runs).
  AutoRouteBuilderBase_t(AutoRouterImplIntf_t& router, mpl::MapFactory_t& factory, mpl::MapCaching_t& cache,
                         glo::AutoPtr<gdb::Route_t>& route, glo::AutoPtr<gdb::RoutePointPositionIntf_t>& waypoints,
                         gdb::RoutePreferencesIntf_t* preferences, uint32_t productId);
  virtual ~AutoRouteBuilderBase_t();
  AutoRouteBuilderBase_t(AutoRouteBuilderBase_t const&) = delete;
  AutoRouteBuilderBase_t& operator=(AutoRouteBuilderBase_t const&) = delete;

  virtual void Calculate(thr::CancelRequested_t& cancel) = 0;

  // Appends one description per map of the product, in map number order: its number, the
  // capability flags 0x4000, its box and the product's family; no map is opened.
  void CreateAvailableMapsList(tdb::Product_t const& product);
  std::vector<MDB_rte_map_info_type> const& MapDescriptions() const { return mMaps; }
  void ClearMapDescriptions() { mMaps.clear(); mCursor = 0; }

  // Inserts the route points of the list before `position`, each with its leg (the first
  // from the via waypoint); the last element inserted, or the element before the position
  // when nothing was. A list of one point is a broken precondition; a cancel between two
  // points throws glo::Terminate_t.
  gdb::Route_t::iterator ProcessRoute(thr::CancelRequested_t& cancel, NodeList_t const& nodes,
                                      Waypoints_t::const_iterator via, gdb::Route_t::iterator position);
  // The geodata route node of a route point.
  gdb::RouteNode_t BuildRouteNode(AbstNode_t const& node) const;

  // The engine callbacks. Route maps (user data: the builder): 0 with a description, 1 when
  // there are no more. Find maps (user data: the map cache): the number of work areas
  // opened. Junction view (user data: the builder): the engine's code, 3 for none.
  // Progress (user data: the builder): 1 to go on, 0 to stop.
  static uint8_t RouteMapsCallback(uint8_t first, MDB_rte_map_info_type* info, MDB_bbox_type const* startBox,
                                   MDB_bbox_type const* goalBox, MDB_rte_cfg_type const* cfg, void* user);
  static uint8_t FindMapsCallback(scposn_type const* position, RTE_map_cache_node_type* known,
                                  MDB_rte_nod_wa_type* areas, uint8_t count, uint16_t series, void* user);
  static uint32_t JcvMapsCallback(uint8_t open, MDB_jcv_wa_type* area, void* user);
  static uint8_t ProgressCallback(uint8_t kind, uint32_t first, uint32_t second, uint8_t percent, void* user);

  Progress_t* Progress() const { return mProgress.get(); }
  void Progress(glo::AutoPtr<Progress_t>& progress);
  gdb::Route_t& Route() const { return *mRoute; }
  gdb::RoutePointPositionIntf_t const& Waypoints() const { return *mWaypoints; }
  mpl::MapFactory_t& MapFactory() const { return mFactory; }
  mpl::MapCaching_t& MapCache() const { return mCache; }
  uint32_t ProductId() const { return mProductId; }
  gdb::RoutePreferencesIntf_t* Preferences() const { return mPreferences; }
  AutoRouterImplIntf_t& Router() const { return mRouter; }

 protected:
  AutoRouterImplIntf_t& mRouter;
  std::vector<MDB_rte_map_info_type> mMaps;
  std::size_t mCursor = 0;
  mpl::MapFactory_t& mFactory;
  mpl::MapCaching_t& mCache;
  uint32_t mProductId;
  glo::AutoPtr<gdb::Route_t> mRoute;
  glo::AutoPtr<gdb::RoutePointPositionIntf_t> mWaypoints;
  gdb::RoutePreferencesIntf_t* mPreferences;
  glo::AutoPtr<Progress_t> mProgress;
  glo::AutoPtr<fil::FileIntf_t> mJcvFile;
};

}  // namespace art
