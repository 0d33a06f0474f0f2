/*
 * Turns a current route into the flat point list of the old layout and moves that list to and from
 * a stream. Construction also fills the waypoint table with the route's nodes, so the table holds
 * them only once the constructor has run. The route's Read and Write set the text encoding before
 * handing over to the points' own Read and Write, which rely on it. The same version constants
 * gate both directions, so a field changed on one side needs the same change on the other.
 */
#include "GDB_OldRoute.h"

#include <cstdint>
#include <utility>

#include "BASE_Exception.h"
#include "DOC_Document.h"
#include "GDB_DatabaseExceptions.h"
#include "GDB_OldWaypointTable.h"
#include "GDB_OptionalTime.h"
#include "GDB_Route.h"
#include "GDB_RouteNode.h"
#include "GDB_RouteWaypoint.h"
#include "GDB_String.h"
#include "GDB_Versioned.h"

namespace gdb {

namespace gdb_old_route {

constexpr unsigned short gcFirstCurrentVersion = 144;
// The groups add up: at 116 a point carries its two fixed times but no stop duration or aux value,
// at 117 the stop duration and first aux value join them, and at 118 the rest.
constexpr Versions_t gcFixedTimes = Since(109);
constexpr Versions_t gcStopAndFirstAux = Since(117);
constexpr Versions_t gcSecondAuxAndFlag = Since(118);
constexpr Versions_t gcColorPreferencesComment = Since(109);
constexpr Versions_t gcDirectRoute = Since(113);
constexpr Versions_t gcSecondLine = Since(115);
constexpr Versions_t gcVehicle = Since(118);


}  // namespace gdb_old_route

// ---- Route waypoint ----

RouteWaypoint100to143_t::RouteWaypoint100to143_t(RouteWaypoint_t const& via, WaypointId100to143_t const& aKey)
    : key(aKey),
      path(via.Path()),
      arrivalTime(via.ArrivalTime()),
      stopDuration(via.StopDuration()),
      departureTime(via.DepartureTime()),
      auxValue1(via.AuxValue1()),
      auxValue2(via.AuxValue2()),
      auxFlag(via.AuxFlag()) {}

void RouteWaypoint100to143_t::Write(doc::Output_t& out) const {
  using namespace gdb_old_route;
  BASE_ASSERT(DataVersion(out) < gcFirstCurrentVersion);
  key.Write(out);
  path.Write(out);
  if (Stores(out, gcFixedTimes)) out << arrivalTime << departureTime;
  if (Stores(out, gcStopAndFirstAux)) {
    // The span goes out as a number of seconds, or as an absent optional when no stop is set; Read
    // turns it back with SecondsSpan.
    WriteOptional(out, SpanSeconds(stopDuration));
    WriteOptional(out, auxValue1);
  }
  if (Stores(out, gcSecondAuxAndFlag)) {
    WriteOptional(out, auxValue2);
    WriteOptional(out, auxFlag);
  }
}

void RouteWaypoint100to143_t::Read(doc::Input_t& in) {
  using namespace gdb_old_route;
  BASE_ASSERT(DataVersion(in) < gcFirstCurrentVersion);
  if (!in.Stream().good()) return;
  RouteWaypoint100to143_t fresh;
  fresh.key.Read(in);
  fresh.path.Read(in);
  if (Stores(in, gcFixedTimes)) in >> fresh.arrivalTime >> fresh.departureTime;
  if (Stores(in, gcStopAndFirstAux)) {
    glo::Optional_t<double> seconds;
    ReadOptional(in, seconds);
    fresh.stopDuration = SecondsSpan(seconds);
    ReadOptional(in, fresh.auxValue1);
  }
  if (Stores(in, gcSecondAuxAndFlag)) {
    ReadOptional(in, fresh.auxValue2);
    ReadOptional(in, fresh.auxFlag);
  }
  CommitIfGood(in, *this, std::move(fresh));
}

// ---- Route ----

Route100to143_t::Route100to143_t(Route_t const& route, WaypointTable100to143_t& table)
    : box(route.BoundingBox()),
      links(route.Links()),
      color(route.Color()),
      description(route.Description()),
      preferences(route.Preferences()),
      vehicleId(route.VehicleId()) {
  for (auto point = route.begin(); point != route.end(); ++point) {
    if (point->IsRouteNode()) {
      RouteNode_t const& node = point->RouteNode();
      WaypointId100to143_t key(node);
      // A key made from a node has no name yet. It must get one before the two lines below,
      // because the table entry and the route point have to hold the same key.
      table.UniqueKey(key);
      table.insert({key, Waypoint100to143_t(node)});
      waypoints.emplace_back(key, node.Path());
    } else {
      RouteWaypoint_t const& via = point->RouteWaypoint();
      Name_t const name = via.WaypointId().Name();
      // The lookup key has only its name filled in; the point then stores found->first, the key as
      // the table holds it.
      auto const found = table.find(WaypointId100to143_t(name));
      if (found == table.end()) throw KeyNotFound_t(name.Str(), "GDB_OldRoute", 130);
      waypoints.emplace_back(via, found->first);
    }
  }
}

void Route100to143_t::Write(doc::Output_t& out) const {
  using namespace gdb_old_route;
  BASE_ASSERT(DataVersion(out) < gcFirstCurrentVersion);
  bin::ostream& s = out.Stream();
  SetTextEncoding(out);
  out << box;
  // Without this check 2^32 points would be cast to a count of 0, with the points still following
  // it.
  if (waypoints.size() > UINT32_MAX) throw base::except::OutOfRange_t("GDB_OldRoute", 140, L"");
  s << static_cast<uint32_t>(waypoints.size());
  for (RouteWaypoint100to143_t const& point : waypoints) point.Write(out);
  links.Write(out);
  if (Stores(out, gcColorPreferencesComment)) {
    out << color;
    WriteOptional(out, preferences);
    String_t(description).Write(out);
  }
  if (Stores(out, gcDirectRoute)) s << directRoute;
  if (Stores(out, gcSecondLine)) out << secondPolyline << secondBox;
  if (Stores(out, gcVehicle)) WriteOptional(out, vehicleId);
}

void Route100to143_t::Read(doc::Input_t& in) {
  using namespace gdb_old_route;
  BASE_ASSERT(DataVersion(in) < gcFirstCurrentVersion);
  bin::istream& s = in.Stream();
  if (!s.good()) return;
  SetTextEncoding(in);
  // Fields the version does not store keep their defaults: a route read at 108 ends up with colour
  // 14, an empty description and no preferences.
  Route100to143_t fresh;
  in >> fresh.box;
  uint32_t count = 0;
  s >> count;
  // Each point takes bytes of its own: the list grows as points arrive.
  for (uint32_t i = 0; i < count && s.good(); ++i) {
    RouteWaypoint100to143_t point;
    point.Read(in);
    if (s.good()) fresh.waypoints.push_back(std::move(point));
  }
  // A point list cut short ends here, with this route still unchanged.
  if (!s.good()) return;
  fresh.links.Read(in);
  if (Stores(in, gcColorPreferencesComment)) {
    in >> fresh.color;
    ReadOptional(in, fresh.preferences);
    String_t comment;
    comment.Read(in);
    fresh.description = comment.Str();
  }
  if (Stores(in, gcDirectRoute)) s >> fresh.directRoute;
  // Import has no use for these two, but they must be read to bring the stream to the vehicle id
  // behind them.
  if (Stores(in, gcSecondLine)) in >> fresh.secondPolyline >> fresh.secondBox;
  if (Stores(in, gcVehicle)) ReadOptional(in, fresh.vehicleId);
  CommitIfGood(in, *this, std::move(fresh));
}

}  // namespace gdb
