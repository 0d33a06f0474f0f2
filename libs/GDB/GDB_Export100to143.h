// Writing a geodata database as a record file of the older layout (data versions 100 to
// 143). Database_t::write hands such outputs here.
//
// write converts every waypoint (in the database's order) into an old key and waypoint
// and every route into an old route, which adds the route's auto-routed nodes to the
// waypoint table as waypoints of their own; then Write100to143 writes the records: all
// "W" (waypoint-table order: upper-cased names), all "R" (route-table order), one "T"
// per track (in its old form, written straight from the track's points), the route-0
// record "0", the maps "L", the volume "V" (unless it is the fresh volume: no label,
// labelled from the maps) and, above data version 128, the end record "X" holding
// "EndOfFile". Overlays, geocache visits, vehicles and extension records have no place in
// these files. A waypoint or route whose name (upper-cased) is already in its table is
// left out.
//
// Database_t::write uses WriteDatabase, which keeps no tables: a database without routes
// has its "W" records encoded straight from its waypoints (the database's order is the
// table's), in pieces on a few threads, each into a buffer of its own, written in order.
//
// The track records are encoded ahead on a few worker threads, each into a buffer of its
// own, while the saving thread converts and writes the waypoints and routes; the saving
// thread writes them in the tracks' order, so the bytes are those of a plain walk. At
// most a few tracks are in flight at once. The tracks are only read meanwhile (their
// points loaded on the saving thread first); an error in a worker is thrown by the
// saving thread when it comes to that track's record, as a plain walk would throw it.
#pragma once

#include <map>

#include "GDB_OldRoute.h"
#include "GDB_OldWaypointTable.h"
#include "GDB_RouteId.h"

namespace doc {
class Info_t;
class Output_t;
}  // namespace doc

namespace gdb {

class Database_t;
class OldTrackRecords_t;

class Export100to143_t {
 public:
  struct RouteNameLess_t {
    bool operator()(RouteId_t const& a, RouteId_t const& b) const { return a.Name().LessThan(b.Name()); }
  };
  using RouteTable_t = std::map<RouteId_t, Route100to143_t, RouteNameLess_t>;

  explicit Export100to143_t(Database_t const& database);

  // Fills both tables from the database and writes the records. Errors of a conversion
  // (KeyNotFound_t for a via point whose waypoint is missing) or of a payload writer
  // propagate; the records already written stay in the stream.
  doc::Info_t const& write(doc::Output_t& out);
  // Writes the records of the tables and of the database; data version 144 or higher is
  // a broken precondition (base::except::Assert_t). The header is the output's business.
  doc::Info_t const& Write100to143(doc::Output_t& out) const;

  // write for a database whose tables are not wanted afterwards (Database_t::write). A
  // database without routes has its "W" records encoded straight from its waypoints, in
  // pieces on a few threads, with no table kept; the bytes are those of write.
  static void WriteDatabase(Database_t const& database, doc::Output_t& out);

  WaypointTable100to143_t const& Waypoints() const { return mWaypoints; }
  RouteTable_t const& Routes() const { return mRoutes; }

 private:
  // Write100to143 with the track records already under way.
  void WriteRecords(doc::Output_t& out, OldTrackRecords_t& tracks) const;
  // The records after the routes': tracks, route 0, maps, volume, end record.
  static void WriteOtherRecords(Database_t const& database, doc::Output_t& out, OldTrackRecords_t& tracks);

  WaypointTable100to143_t mWaypoints;
  RouteTable_t mRoutes;
  Database_t const& mDatabase;
};

}  // namespace gdb
