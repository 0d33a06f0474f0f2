// Reading a record file of the older layout (data versions 100 to 143) into a geodata
// database. Database_t::read hands such inputs here, on a scratch database that it takes
// over only when the whole import succeeded.
//
// The records are taken as they come: tracks, the route-0 entry, maps, the volume, raster
// tiles and overlays, KML ground overlays and overlays go into the database at once;
// waypoints and routes are collected in old form and converted at the end. Every old
// waypoint gets in: the first one of a name (upper-cased) keeps it, a later one whose full
// old key differs is renamed ("<name>-1", ... or a four-digit number for an unnamed one),
// and the routes read after the renaming are re-pointed at the new keys. A route whose
// name is taken is renamed "<name>-1", "<name>-2", ...
#pragma once

#include <map>

#include "GDB_OldRoute.h"
#include "GDB_OldWaypointTable.h"
#include "GDB_RouteId.h"

namespace doc {
class Input_t;
}

namespace gdb {

class Database_t;

// Old keys mapped to the unique keys that replaced them, in the full old-style order.
struct NewWaypointIdsTable_t : std::map<WaypointId100to143_t, WaypointId100to143_t, OldStyleLessThan_t> {
  // Whether some entry's new name differs from its old one (names compared as written).
  bool HasConvertedPoints() const;
};

class Import100to143_t {
 public:
  struct RouteNameLess_t {
    bool operator()(RouteId_t const& a, RouteId_t const& b) const { return a.Name().LessThan(b.Name()); }
  };
  using RouteTable_t = std::map<RouteId_t, Route100to143_t, RouteNameLess_t>;
  // Waypoints whose names collide with a key of the waypoint table, in old-style order.
  using ConflictMap_t = std::map<WaypointId100to143_t, Waypoint100to143_t, OldStyleLessThan_t>;

  explicit Import100to143_t(Database_t& database);

  // The whole import. A damaged or inconsistent file throws BadStream_t, also one whose
  // colliding waypoint follows the route that renamed the earlier collisions; a data
  // version above 143 is a broken precondition (base::except::Assert_t). What was
  // inserted before a failure stays in the database: the caller imports into a scratch
  // database.
  void read(doc::Input_t& in);
  // The record loop, its end checks and the overlay repairs; fills the database's other
  // tables and the importer's waypoint and route tables.
  void Read100to143(doc::Input_t& in);

  void wpt_insert_cnvrt(WaypointId100to143_t const& key, Waypoint100to143_t const& waypoint,
                        ConflictMap_t& conflicts);
  void rte_insert_cnvrt(ConflictMap_t& conflicts, NewWaypointIdsTable_t& newIds, RouteId_t& key,
                        Route100to143_t& route);
  // Renames the conflicts once; a second batch read from the file throws BadStream_t.
  void ResolveConflicts(ConflictMap_t& conflicts, NewWaypointIdsTable_t& newIds);
  // Preconditions (base::except::Assert_t): conflicts pending, no renaming done yet.
  void ConvertBadWaypointIds(ConflictMap_t& conflicts, NewWaypointIdsTable_t& newIds);
  static void ConvertRoute(NewWaypointIdsTable_t& newIds, Route100to143_t& route);
  void rte_unique_key(RouteId_t& key) const;

  // The overlay repairs after the record loop, in this order. Tile paths (version 131
  // only): each tile's image under "GcsOverlays/<overlay folder text>/<tile key>" of the
  // first overlay that has it there, else of its first overlay. Tile counts (every
  // version, on the mended paths): counts each raster-tile overlay's tiles, downloaded and
  // failed ones, and returns a completed tile whose image file is gone (and its overlays)
  // to state 0. KML overlay boxes (up to 137): an overlay with a rotated ground overlay is made anew
  // with the box enclosing its ground overlays. Draw orders (up to 139): every ground
  // overlay gets the first stored draw order (0 to 100), or 20. A tile that no overlay
  // lists, a path that would leave the tile folder, or a listed ground overlay that is
  // missing or has no box is a damaged file (BadStream_t).
  void RepairTilePaths();
  void RepairTileCounts();
  void RepairKmlOverlayBoxes();
  void RepairDrawOrders();
  void wpt_unique_key(WaypointId100to143_t& key) const { mWaypoints.UniqueKey(key); }

  WaypointTable100to143_t const& Waypoints() const { return mWaypoints; }
  RouteTable_t const& Routes() const { return mRoutes; }

 private:
  WaypointTable100to143_t mWaypoints;
  RouteTable_t mRoutes;
  Database_t& mDatabase;
};

}  // namespace gdb
