#include "ART_AutoRouteWorker.h"
#include "ART_AutoRouterImpl.h"
#include "ART_RouteWaypoints.h"

namespace art {

void RunAutoRouteBuilder(AutoRouterImplIntf_t& router, AutoRouteRequest_t& request, thr::CancelRequested_t& cancel) {
  if (cancel()) return;
  router.RouteCompleted(request.route.release(), request.waypoints.release());
}

}  // namespace art
