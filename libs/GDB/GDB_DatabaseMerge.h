// Merging one geodata database into another: the driver that takes over every item of a
// source database and settles the name clashes the database members leave open, and the
// helpers that store a waypoint or a route under a key free of clashes.
//
// The merge also renames items in the source, so that afterwards each source item carries
// the key under which it lives in the destination.
#pragma once

#include <memory>

#include "GDB_Database.h"
#include "GLO_Exception.h"

namespace gdb {

class Route_t;
class RouteId_t;
class Waypoint_t;
class WaypointId_t;

// A side file of an item could not be copied while the item was merged; the merge skips
// that item and goes on.
class FileCopyFailed_t : public glo::Exception_t {
 public:
  FileCopyFailed_t(std::wstring const& path, char const* file, uint16_t line);
};

// Stores the waypoint in the destination under the key, or under the first numbered form
// of it that neither clashes with a different waypoint here nor belongs to another source
// waypoint still to be merged. A like waypoint already stored under a candidate stands in
// for it (nothing inserted). Records key -> chosen key in the map unless the plain key was
// free. Gives the key under which the waypoint lives in the destination.
WaypointId_t MergeWaypointUniqueKey(WaypointId_t const& key, Waypoint_t waypoint, Database_t const& source,
                                    Database_t& destination, Database_t::WaypointRemap_t& map);

// The same for a route, after the route's waypoints were merged into the destination and
// its via points pointed at their keys there. No map entry is written for routes.
RouteId_t MergeRouteUniqueKey(RouteId_t const& key, Route_t route, Database_t const& source,
                              Database_t& destination, Database_t::WaypointRemap_t& map);

// Merges every item of the source into the destination. Whether the destination changed;
// with `complete` the destination's transaction is completed.
bool MergeDatabase(Database_t& source, Database_t& destination, bool complete);

// Copies every item of the source whose key the destination lacks, under the same key;
// items whose key the destination holds are left alone, without comparison. Waypoints go
// in before routes, which need their waypoints. Whether the destination changed; with
// `complete` the destination's transaction is completed.
bool CopyDbIntoDestination(Database_t const& source, Database_t& destination, bool complete);

// A new database (named and sized by the geodata settings) holding the waypoints, the
// routes and the tracks of the database that lie in the box; a route brings along every
// waypoint it visits, also those outside the box. Overlays are not carried over. Throws
// KeyNotFound_t when a route visits a waypoint the database does not hold.
std::unique_ptr<Database_t> DatabaseForBox(Database_t const& database, geo::Box_t const& box);

}  // namespace gdb
