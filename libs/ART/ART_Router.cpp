#include "ART_Router.h"

#include <cmath>
#include <iterator>
#include <mutex>

#include "GDB_Database.h"
#include "GDB_DatabaseWaypointPosition.h"
#include "GDB_Path.h"
#include "GDB_RouteNode.h"
#include "GDB_RouteWaypoint.h"
#include "GDB_WaypointId.h"
#include "MPL_MapFactory.h"
#include "WIN_SystemInfo.h"

namespace art {

namespace art_router {

std::mutex& CalculatorLock() {
  static std::mutex lock;
  return lock;
}

LegCalculator_t& Calculator() {
  static LegCalculator_t calculator;
  return calculator;
}

glo::TimeSpan_t DefaultTravelTime(gdb::Path_t const& leg, int profile) {
  return glo::TimeSpan_t(leg.Length() / AutoRouter_t::DefaultSpeed(profile));
}

// Lays auto-routed points along the straight leg from the segment's via point to `to`, one
// at the end of every full hour of travel, each carrying the time of the piece that leads
// to it; a leg of an hour or less gets none. Where the daily travel time of a trip runs
// out can then be found along a long leg, as along a road route of the map products.
void PlaceLegNodes(gdb::Route_t::Segment_t& from, gdb::WaypointId_t const& to, glo::TimeSpan_t const& time,
                   gdb::Database_t const& database) {
  constexpr double cPiece = 3600.0;
  const double total = time.Seconds();
  if (!(total > cPiece)) return;
  const gdb::DatabaseWaypointPosition_t positions(database);
  const geo::Position_t a = positions.Position(from.via.WaypointId());
  const geo::Position_t b = positions.Position(to);
  const int pieces = static_cast<int>(std::ceil(total / cPiece));
  for (int i = 1; i < pieces; ++i) {
    const double f = static_cast<double>(i) * cPiece / total;
    const geo::Position_t at(
        static_cast<geo::Semicircle_t>(a.Lat() + std::llround(f * (static_cast<double>(b.Lat()) - a.Lat()))),
        static_cast<geo::Semicircle_t>(a.Lon() + std::llround(f * (static_cast<double>(b.Lon()) - a.Lon()))));
    from.nodes.emplace_back(at, glo::Optional_t<double>(), gdb::RouteNode_t::gcDefaultType, 0u, gdb::RouteNode_t::gcNoId,
                            gdb::RouteNode_t::gcNoId, gdb::ExtFeatureId_t(), uint16_t(0), glo::TimeSpan_t(cPiece),
                            std::wstring(), gdb::Maneuver_t());
  }
}

}  // namespace art_router

RouteAborted_t::RouteAborted_t(char const* file, uint16_t line)
    : glo::Exception_t(file, line, std::wstring(L"The route calculation was aborted.")) {}

// ---- Direct router --------------------------------------------------------------------

DirectRouter_t::DirectRouter_t(gdb::Route_t& route, gdb::Database_t& database) : mRoute(route), mDatabase(database) {}

DirectRouter_t::~DirectRouter_t() = default;

void DirectRouter_t::push_back(gdb::WaypointId_t const& waypoint) {
  mRoute.push_back(gdb::RouteWaypoint_t(waypoint, gdb::Path_t()), gdb::Path_t(), false);
  auto last = std::prev(mRoute.via_end());
  if (last != mRoute.via_begin()) BuildRoute(std::prev(last), last);
  mRoute.UpdateBoundingBox();
}

gdb::Route_t::via_iterator DirectRouter_t::insert(gdb::Route_t::via_iterator position,
                                                  gdb::WaypointId_t const& waypoint) {
  auto inserted = mRoute.insert(position, gdb::RouteWaypoint_t(waypoint, gdb::Path_t()), gdb::Path_t(), false);
  if (inserted != mRoute.via_begin()) BuildRoute(std::prev(inserted), inserted);
  if (std::next(inserted) != mRoute.via_end()) BuildRoute(inserted, std::next(inserted));
  mRoute.UpdateBoundingBox();
  return inserted;
}

gdb::Route_t::via_iterator DirectRouter_t::erase(gdb::Route_t::via_iterator first, gdb::Route_t::via_iterator last) {
  if (first == last) return last;
  const bool hasBefore = first != mRoute.via_begin();
  gdb::Route_t::via_iterator before = hasBefore ? std::prev(first) : mRoute.via_end();
  // The leg that led into the range goes with it: the point before keeps no nodes.
  if (hasBefore) mRoute.erase_nodes(before);
  mRoute.erase(gdb::Route_t::iterator(&mRoute, first), last, gdb::Path_t());
  if (hasBefore && last != mRoute.via_end()) BuildRoute(before, last);
  mRoute.UpdateBoundingBox();
  return last;
}

void DirectRouter_t::regenerate() {
  for (auto via = mRoute.via_begin(); via != mRoute.via_end(); ++via) {
    auto next = std::next(via);
    if (next == mRoute.via_end()) {
      mRoute.erase_nodes(via);
    } else {
      BuildRoute(via, next);
    }
  }
  mRoute.UpdateBoundingBox();
}

void DirectRouter_t::BuildRoute(gdb::Route_t::via_iterator from, gdb::Route_t::via_iterator to) {
  mRoute.erase_nodes(from);
  const gdb::DatabaseWaypointPosition_t positions(mDatabase);
  from->via.Path(gdb::Path_t(from->via.WaypointId(), to->via.WaypointId(), positions));
}

// ---- Automatic router -----------------------------------------------------------------

AutoRouter_t::AutoRouter_t(gdb::Route_t& route, mpl::MapFactory_t const& factory, gdb::Database_t& database)
    : DirectRouter_t(route, database), mFactory(factory) {}

AutoRouter_t::~AutoRouter_t() = default;

void AutoRouter_t::SetLegCalculator(LegCalculator_t calculator) {
  const std::lock_guard<std::mutex> lock(art_router::CalculatorLock());
  art_router::Calculator() = std::move(calculator);
}

double AutoRouter_t::DefaultSpeed(int profile) {
  // Metres per second: walking and hiking profiles, cycling, and road vehicles.
  switch (profile) {
    case 3:
    case 4:
      return 5.0 / 3.6;
    case 5:
      return 18.0 / 3.6;
    default:
      return 60.0 / 3.6;
  }
}

void AutoRouter_t::BuildRoute(gdb::Route_t::via_iterator from, gdb::Route_t::via_iterator to) {
  if (!mFactory.HasBaseMap()) {
    static std::once_flag logged;
    std::call_once(logged, [] { win::Log(L"No map products are installed: routes get direct legs."); });
  }
  DirectRouter_t::BuildRoute(from, to);
  LegCalculator_t calculator;
  {
    const std::lock_guard<std::mutex> lock(art_router::CalculatorLock());
    calculator = art_router::Calculator();
  }
  const int profile = from->via.ProfileId().IsKnown() ? from->via.ProfileId().Value() : mRoute.ProfileId();
  const gdb::Path_t& leg = from->via.Path();
  // A via point carries the travel time of the leg that arrives at it; the times of the
  // points from there on follow.
  const glo::TimeSpan_t time = calculator ? calculator(leg, profile) : art_router::DefaultTravelTime(leg, profile);
  to->via.TravelTime(time);
  art_router::PlaceLegNodes(*from, to->via.WaypointId(), time, mDatabase);
  for (auto via = to; via != mRoute.via_end(); ++via) mRoute.UpdateViaCalculatedTimes(via);
}

}  // namespace art
