// A routing double for the collection's tests, installed behind the auto-route manager
// from the tests only: the worker runs it in place of the auto-route builder over a
// generated product whose base map is open, so that the automatic routers of the trips and
// of the list edits hand their legs to the manager as over real maps.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "ART_AutoRouteManager.h"
#include "ART_AutoRouteWorker.h"
#include "ART_AutoRouterImpl.h"
#include "ART_RouteDisplay.h"
#include "ART_RouteWaypoints.h"
#include "GDB_Path.h"
#include "GDB_Route.h"
#include "GDB_RouteNode.h"
#include "GLO_AutoPtr.h"
#include "THR_Cancel.h"
#include "TLX_MapDrawFixture.h"
#include "ThrTestSupport.h"

namespace gfitrip {

// Stands for the road network behind the auto-route manager: every leg of the range is
// driven along its straight line (its path stays the straight one) at one kilometre per
// hour, with a route node at the end of every full hour and one at the leg's end, each
// carrying the time of the piece that leads to it; the statistics then time the legs by
// their nodes, as the builder's do.
inline void KilometrePerHourRoads(art::AutoRouterImplIntf_t& router, art::AutoRouteRequest_t& request,
                                  thr::CancelRequested_t&) {
  constexpr double kHour = 3600.0;
  gdb::Route_t& route = *request.route;
  art::RouteWaypoints_t& waypoints = *request.waypoints;
  for (auto via = request.first; via != request.last && std::next(via) != route.via_end(); ++via) {
    geo::Position_t const a = waypoints.Position(via->via.WaypointId());
    geo::Position_t const b = waypoints.Position(std::next(via)->via.WaypointId());
    double const total = gdb::Path_t(a, b).Length() / 1000.0 * kHour;
    route.erase_nodes(via);
    auto const pieces = static_cast<int>(std::ceil(total / kHour));
    for (int i = 1; i <= pieces; ++i) {
      double const f = std::min(1.0, i * kHour / total);
      geo::Position_t const at(
          static_cast<geo::Semicircle_t>(a.Lat() + std::llround(f * (static_cast<double>(b.Lat()) - a.Lat()))),
          static_cast<geo::Semicircle_t>(a.Lon() + std::llround(f * (static_cast<double>(b.Lon()) - a.Lon()))));
      via->nodes.emplace_back(at, glo::Optional_t<double>(), gdb::RouteNode_t::gcDefaultType, 0u,
                              gdb::RouteNode_t::gcNoId, gdb::RouteNode_t::gcNoId, gdb::ExtFeatureId_t(), uint16_t(0),
                              glo::TimeSpan_t(std::min(kHour, total - (i - 1) * kHour)), std::wstring(),
                              gdb::Maneuver_t());
    }
  }
  route.UpdateRouteStats();
  router.RouteCompleted(request.route.release(), request.waypoints.release());
}

// While it lives: a generated product with an elevation model and its base map open (so the
// automatic routers hand their legs to the manager), a display on the manager and a routing
// double on the worker (by default the kilometre-per-hour roads). Calculations still under
// way at its end are given up.
class RoadLegs_t {
 public:
  static constexpr std::uint32_t kProduct = 0x5448;
  explicit RoadLegs_t(art::AutoRouteWorker_t::Calculation_t roads = &KilometrePerHourRoads) {
    std::vector<tlx::mapbuild::DemTileSpec_t> tiles(1);
    tiles[0].regionId = 1;
    tiles[0].heights =
        std::vector<int32_t>(std::size_t(tlx::mapbuild::kDemSamples) * tlx::mapbuild::kDemSamples, 200);
    tlx::mapbuild::ProductHeader_t header;
    header.hasDem = true;
    mProduct = std::make_unique<tlx::mapbuild::drawfixture::DrawProduct_t>(kProduct, tiles, header);
    art::AutoRouteWorker_t::SetCalculation(roads);
    mDisplay = new art::RouteStatusDisplay_t;
    art::AutoRouteManager().SetDisplay(glo::AutoPtr<art::RouteDisplayIntf_t>(mDisplay));
  }
  ~RoadLegs_t() {
    Settle();
    art::AutoRouteManager().AbortRouting();
    art::AutoRouteWorker_t::SetCalculation(nullptr);
  }
  // Handles this thread's messages until no calculation runs or waits (bounded): the
  // results on their way are written back rather than left in the port.
  static bool Settle() {
    art::AutoRouteManager_t const& manager = art::AutoRouteManager();
    return thr::test::PumpUntil([&] {
      return manager.Waiting() == 0 && (manager.Impl() == nullptr || !manager.Impl()->Running());
    });
  }
  bool Ready() const { return mProduct->factory.HasBaseMap(); }
  // The manager's display (owned by the manager).
  art::RouteStatusDisplay_t const& Display() const { return *mDisplay; }

 private:
  std::unique_ptr<tlx::mapbuild::drawfixture::DrawProduct_t> mProduct;
  art::RouteStatusDisplay_t* mDisplay = nullptr;
};

}  // namespace gfitrip
