// Routing doubles that stand for the roads behind the auto-route manager in tests of the
// libraries that route through it (installed with `AutoRouteWorker_t::SetCalculation`).
// Header-only.
#pragma once

#include <iterator>
#include <string>

#include "ART_AutoRouteWorker.h"
#include "ART_AutoRouterImpl.h"
#include "ART_RouteWaypoints.h"
#include "GDB_Route.h"
#include "THR_Cancel.h"

namespace art::test {

// Every leg of the range takes ten minutes, to one route node at its end.
inline void TenMinuteLegs(AutoRouterImplIntf_t& router, AutoRouteRequest_t& request, thr::CancelRequested_t&) {
  gdb::Route_t& route = *request.route;
  for (auto via = request.first; via != request.last && std::next(via) != route.via_end(); ++via) {
    route.erase_nodes(via);
    via->nodes.emplace_back(request.waypoints->Position(std::next(via)->via.WaypointId()), glo::Optional_t<double>(),
                            gdb::RouteNode_t::gcDefaultType, 0u, gdb::RouteNode_t::gcNoId, gdb::RouteNode_t::gcNoId,
                            gdb::ExtFeatureId_t(), uint16_t(0), glo::TimeSpan_t(600.0), std::wstring(),
                            gdb::Maneuver_t());
  }
  route.UpdateRouteStats();
  router.RouteCompleted(request.route.release(), request.waypoints.release());
}

}  // namespace art::test
