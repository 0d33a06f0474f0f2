// Reordering of a stored route's via points into a short visiting order.
#pragma once

namespace gdb {

class Database_t;
class RouteId_t;

// Reorders the via points of the route stored under `key` by nearest neighbour: from the
// first via point the route always goes on to the nearest via point not yet visited
// (the earliest in route order among equally near ones). Via points that name the first
// via point's waypoint again are dropped; with `keepLast` the last via point stays at the
// end. The route is rebuilt with direct legs (route nodes go, the last via point becomes
// a Via), its statistics are recomputed and it replaces the stored one. A key that the
// database does not hold, or a route without via points, leaves the database unchanged.
// Failures of the database pass to the caller with the stored route unchanged.
void OptimizeRoute(RouteId_t key, Database_t& database, bool keepLast);

}  // namespace gdb
