#include "GDB_OptimizeRoute.h"

#include <cstddef>
#include <iterator>
#include <list>
#include <vector>

#include "GDB_Database.h"
#include "GDB_DatabaseWaypointPosition.h"
#include "GDB_Path.h"
#include "GDB_Route.h"
#include "GDB_RouteId.h"
#include "GDB_RouteWaypoint.h"
#include "GDB_WaypointId.h"
#include "GEO_Distance.h"

namespace gdb {

void OptimizeRoute(RouteId_t key, Database_t& database, bool keepLast) {
  auto const stored = database.rte_find(key);
  if (stored == database.rte_end()) return;
  Route_t const original = (*stored).second;
  if (original.empty()) return;

  DatabaseWaypointPosition_t const positions(database);
  RouteWaypoint_t const& first = original.via_begin()->via;
  WaypointId_t current = first.WaypointId();

  std::vector<RouteWaypoint_t> result{first};
  std::list<RouteWaypoint_t> candidates;
  auto const last = std::prev(original.via_end());
  for (auto via = original.via_begin(); via != original.via_end(); ++via) {
    if (keepLast && via == last) continue;
    if (via->via.WaypointId().Name().Equals(first.WaypointId().Name())) continue;
    candidates.push_back(via->via);
  }

  while (!candidates.empty()) {
    geo::Position_t const from = positions.Position(current);
    auto best = candidates.begin();
    double bestDistance = geo::Distance(from, positions.Position(best->WaypointId()));
    for (auto candidate = std::next(candidates.begin()); candidate != candidates.end(); ++candidate) {
      double const distance = geo::Distance(from, positions.Position(candidate->WaypointId()));
      // Strictly nearer only: among equal distances the earliest in route order wins.
      if (distance < bestDistance) {
        bestDistance = distance;
        best = candidate;
      }
    }
    result.push_back(*best);
    current = best->WaypointId();
    candidates.erase(best);
  }
  if (keepLast) result.push_back(last->via);

  // Route-level properties stay; the via points are chained anew with direct legs. Each
  // via point keeps its old leg until the next one replaces it, so the last one keeps its
  // own.
  Route_t rebuilt = original;
  rebuilt.clear();
  rebuilt.push_front(result.front(), false);
  for (std::size_t i = 1; i < result.size(); ++i) {
    rebuilt.push_back(result[i], Path_t(result[i - 1].WaypointId(), result[i].WaypointId(), positions), false);
  }
  std::prev(rebuilt.via_end())->via.Type(RouteWaypoint_t::Via);
  rebuilt.UpdateRouteStats();
  database.rte_update(key, rebuilt);
}

}  // namespace gdb
